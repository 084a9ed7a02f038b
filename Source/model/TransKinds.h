#pragma once
// The transaction kinds that move money inside and between money accounts: adjustments and
// reconciliation, income and expense (single and split), transfers and exchange, deposits,
// withdrawals and maturities.
#include "BalaAdjust.h"
#include "Deposit.h"
#include "IncExp.h"
#include "LoanAssetKinds.h"
#include "Transfer.h"
