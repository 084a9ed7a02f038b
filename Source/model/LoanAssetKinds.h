#pragma once
// The transaction kinds of loan, major-asset, household-goods and insurance accounts.
#include "AssetTrans.h"
#include "DebtTrans.h"
#include "InsureTrans.h"
#include "PracTrans.h"
