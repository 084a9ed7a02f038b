#pragma once
// A cash account and its expenses, made by the program's own saves on the open book.
#include "EntryFixture.h"

#include "IncExp.h"
#include "JetDate.h"
#include "StdAcct.h"

namespace cashbook {

// The cash account "现金" in yuan; its ID (0 when the save failed).
inline int saveCashAccount()
{
    TStdAcct acct;
    acct.Name = QStringLiteral("现金");
    acct.AcctType = 1;
    acct.CurrType = 1;
    return acct.Save() ? acct.ID : 0;
}

// An expense of Amount for meals from the account Acct, described Text; its ID, 0 when the save failed.
inline int storeMeal(int Acct, const QString &Text, double Amount = 5)
{
    TIncExp t;
    t.SetCategory(entrytest::Meals);
    t.SetAcctID(Acct);
    t.SetSum(Currency::fromDouble(Amount));
    t.SetTransDate(jetdate::encodeDate(2026, 11, 20));
    t.Description = Text;
    return t.Save() ? t.ID : 0;
}

} // namespace cashbook
