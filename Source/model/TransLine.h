#pragma once
// A statement line as the transaction kinds write it: (AcctID, CategoryID, TransObjectID, Amount,
// Cost, ESum) with an optional description of its own.
#include "TransStatementList.h"

inline TStatement StatementLine(int AcctID, int CategoryID, int ObjectID, Currency Amount, Currency Cost = Currency(),
                                Currency ESum = Currency(), const QString &Description = QString())
{
    TStatement s;
    s.AcctID = AcctID;
    s.CategoryID = CategoryID;
    s.TransObjectID = ObjectID;
    s.Amount = Amount;
    s.Cost = Cost;
    s.ESum = ESum;
    s.Description = Description;
    return s;
}

// The sum of the Amounts of the lines of AcctID: what the transaction does to that account.
inline Currency LinesSumOfAcct(const TTransStatementList &Lines, int AcctID)
{
    Currency sum;
    for (int i = 0; i < Lines.Count(); ++i)
        if (Lines[i].AcctID == AcctID)
            sum += Lines[i].Amount;
    return sum;
}
