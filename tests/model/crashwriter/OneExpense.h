#pragma once
// One expense of two lines, saved through the program's own transaction class into the open book.
#include "StdTransaction.h"

namespace killtest {

inline bool SaveOneExpense(int Number)
{
    TStdTransaction t;
    t.Statements.Clear();
    for (int i = 0; i < 2; ++i) {
        TStatement s;
        s.AcctID = 1;
        s.CategoryID = 105;
        s.TransObjectID = 1;
        s.Amount = Currency::fromUnits(-(Number + i + 1));
        t.Statements.Add(s);
    }
    t.Sum1 = Currency::fromUnits(2);
    t.Category.TransType = TTT_Exp;
    t.Description = QStringLiteral("第%1笔").arg(Number);
    t.SetTransDate(jetdate::today());
    return t.Save();
}

} // namespace killtest
