#pragma once
// A new account saved together with what belongs to it (its opening-balance transaction, later its
// reminders and plans) as one all-or-nothing unit, and the booking of an opening balance.
#include "StdAcct.h"

#include "JetDate.h"

#include <QString>

#include <functional>

// Saves Acct and then runs Then (which may write further rows for the account, which by then has
// its ID) inside one unit. False when the unit cannot begin, the account's save or Then fails or
// throws (logged under Where), or the unit cannot be stored: the book is then as it was, and so are
// the account's ID and Loaded, the account dictionary, the password store and the balance cache.
// The main window's navigation hears of a stored unit once (UM_REFRESHNAVBAR), not while
// ExchangeBusy.
bool RunNewAcctUnit(TStdAcct &Acct, const std::function<bool()> &Then, const QString &Where);

// Books the opening balance Amount (currency units as typed, may be negative) of the stored
// account Acct on Date for Person, described "新开户[" + name + "]": an adjustment of Acct
// (kind 0) when CapitalAcct is below 1, else a transfer from CapitalAcct into Acct (kind 4) in
// Acct's currency. The amount becomes ten-thousandths rounded half to even. An amount of 0 books
// nothing (true). False when the transaction was not stored.
bool BookOpeningBalance(const TStdAcct &Acct, double Amount, TDateTime Date, int Person, int CapitalAcct);

// Amount in currency units as ten-thousandths, the nearest, a tie to the even one.
Currency OpeningAmount(double Amount);
