/*
 * Builds statement lines and one richly filled transaction, and flattens a transaction into
 * strings so that two can be compared entry by entry, a mismatch naming its field. The filler
 * overwrites the object it is given and replaces its lines, while the flattener only reads.
 * Everything is inline, so several test sources can include it.
 */
#pragma once
// Sample transactions and a field-by-field picture of a transaction for the transaction tests.
#include "StdTransaction.h"

#include <string>
#include <vector>

namespace modeltest {

inline TDateTime day(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }
inline Currency units(double value) { return Currency::fromDouble(value); }

// Money arguments are in currency units, not raw values.
inline TStatement makeLine(int acct, int category, int object, double amount, double cost = 0, double esum = 0,
                           const QString &description = QString())
{
    TStatement s;
    s.AcctID = acct;
    s.CategoryID = category;
    s.TransObjectID = object;
    s.Amount = units(amount);
    s.Cost = units(cost);
    s.ESum = units(esum);
    s.Description = description;
    return s;
}

// An expense with every header field set and three lines with their own descriptions.
inline void fillSample(TStdTransaction &t)
{
    t.Category.TransType = TTT_Exp;
    t.Category.CategoryID = 105;
    t.SetTransDate(day(2024, 3, 5));
    t.Price = 12.3456;
    t.PersonID = 3;
    // Double quotes, a percent sign and single quotes can upset SQL literals and format strings
    // when text is not escaped.
    t.Description = QStringLiteral("午餐 \"大\" 100% 'x'");
    t.FIID = QStringLiteral("FI-0001");
    t.Commission = units(1.5);
    t.Commission2 = units(0.25);
    t.TotalFee = units(3.21);
    t.TransBID = 4;
    t.ChargeMode = 1;
    t.FiscalFee = units(0.1);
    t.TransFee = units(0.2);
    t.TackFee = units(0.3);
    t.AcctNo1 = 1;
    t.AcctNo2 = 2;
    t.AssetID1 = 1;
    t.AssetID2 = 3;
    t.Sum1 = units(-100);
    t.Sum2 = units(50);
    t.KeepUpdateTime = true;
    // A date serial counts days, so 14:30:15 is 52215 / 86400, about 0.6043 of a day. The divisor
    // must be floating point, since integer division would give 0.
    t.UpdateTime = day(2024, 3, 5) + (14 * 3600 + 30 * 60 + 15) / 86400.0;
    // Without this, filling the same transaction twice would leave six lines.
    t.Statements.Clear();
    t.Statements.Add(makeLine(1, 105, 1, -100, 0, 0, QStringLiteral("现金")));
    t.Statements.Add(makeLine(2, 105, 1, 60, 1.25, -2.5, QStringLiteral("存款")));
    // Brings the line amounts to zero: -100 + 60 + 40.
    t.Statements.Add(makeLine(-1, 105, 1, 40, 0, 0, QStringLiteral("对方")));
}

// Every stored field, one "name=value" per entry (the kind is decided by the class, not read).
inline std::vector<std::string> fields(const TStdTransaction &t, bool withID = true)
{
    std::vector<std::string> out;
    auto add = [&out](const char *name, const QString &v) { out.push_back(std::string(name) + "=" + v.toStdString()); };
    // Pass false to compare transactions that may differ in ID.
    if (withID)
        add("ID", QString::number(t.ID));
    add("TransTable", t.TransTable);
    add("StatementTable", t.StatementTable);
    add("TDate", jetdate::formatDateTime(t.TDate));
    // Fixed six decimals: 12.3456 becomes 12.345600, and smaller differences disappear.
    add("Price", QString::number(t.Price, 'f', 6));
    add("Commission", t.Commission.toString());
    add("Commission2", t.Commission2.toString());
    add("TotalFee", t.TotalFee.toString());
    add("TransBID", QString::number(t.TransBID));
    add("FiscalFee", t.FiscalFee.toString());
    add("TransFee", t.TransFee.toString());
    add("TackFee", t.TackFee.toString());
    add("ChargeMode", QString::number(t.ChargeMode));
    add("CategoryID", QString::number(t.Category.CategoryID));
    add("UpdateTime", jetdate::formatDateTime(t.UpdateTime));
    add("ItemID", QString::number(t.ItemID));
    add("PersonID", QString::number(t.PersonID));
    add("Description", t.Description);
    add("FIID", t.FIID);
    add("AcctNo1", QString::number(t.AcctNo1));
    add("AcctNo2", QString::number(t.AcctNo2));
    add("AssetID1", QString::number(t.AssetID1));
    add("AssetID2", QString::number(t.AssetID2));
    add("Sum1", t.Sum1.toString());
    add("Sum2", t.Sum2.toString());
    // Lines come last, one entry each in list order, so a missing, extra or reordered line shows
    // in the comparison.
    for (int i = 0; i < t.Statements.Count(); ++i) {
        const TStatement &s = t.Statements[i];
        // The four strings go in through a single arg call, which fills them in one pass, so a
        // description containing %1 is not taken for a placeholder.
        add("Line", QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                        .arg(s.AcctID)
                        .arg(s.CategoryID)
                        .arg(s.TransObjectID)
                        .arg(s.Amount.toString(), s.Cost.toString(), s.ESum.toString(), s.Description));
    }
    return out;
}

} // namespace modeltest
