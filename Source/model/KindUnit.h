#pragma once
// A transaction's save or delete together with the changes it makes to its accounts, as one unit.
#include "StdTransaction.h"

#include <functional>

// Runs Steps (the transaction's own save or delete and the account changes around it) inside one
// unit on T's query. False when the unit cannot begin, a step returns false or throws (logged under
// Where), or the unit cannot be stored; then nothing of it stays in the book, T keeps the ID and
// Loaded it had, and the balance cache, which the transaction part may already have moved, is
// reloaded from the book.
bool RunKindUnit(TStdTransaction &T, const std::function<bool()> &Steps, const QString &Where);

// The currency (CurrType) of an account; 0 when the account is not in the book.
int KindAcctCurr(int AcctID);
