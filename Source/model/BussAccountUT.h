#pragma once
// Accounts of every kind: the base (StdAcct.h), the kinds (AcctKinds.h, DepositAcct.h, DebtAcct.h,
// InsureAcct.h) and the kind codes (AcctType.h). TStdAcct::CreateByID, defined with this unit,
// makes the class of a stored account's kind.
#include "AcctKinds.h"
#include "AcctType.h"
#include "DebtAcct.h"
#include "DepositAcct.h"
#include "InsureAcct.h"
#include "StdAcct.h"

// A new cleared account of the class of Kind (1 to 15); nullptr for any other value.
std::unique_ptr<TStdAcct> NewAcctOfType(int Kind);
