#pragma once
// A stored transaction as text, for comparing what a kind wrote with what the test expects.
#include "BusinessUT.h"

#include <QStringList>

namespace storedrows {

// The header: "type|category|acct1|acct2|asset1|asset2|sum1|sum2"; "-" when there is none.
inline QString header(TLsQuery &q, int id, const QString &table = QStringLiteral("TBTransaction"))
{
    if (!q.OpenSQL(QStringLiteral("select * from %1 where ID=%2").arg(table).arg(id)) || q.Eof()) {
        q.Close();
        return QStringLiteral("-");
    }
    QStringList cells;
    for (const char *f : {"TransType", "CategoryID", "AcctNo1", "AcctNo2", "AssetID1", "AssetID2"})
        cells << QString::number(q.FieldByName(f)->AsInteger());
    for (const char *f : {"Sum1", "Sum2"})
        cells << q.FieldByName(f)->AsCurrency().toString(2);
    q.Close();
    return cells.join(QLatin1Char('|'));
}

// The lines in order: "acct|category|object|amount|cost|esum".
inline QStringList lines(TLsQuery &q, int id, const QString &table = QStringLiteral("TBStatement"))
{
    QStringList out;
    if (!q.OpenSQL(QStringLiteral("select * from %1 where TransID=%2 order by ID").arg(table).arg(id)))
        return {QStringLiteral("<failed>")};
    while (!q.Eof()) {
        QStringList cells;
        for (const char *f : {"AcctID", "CategoryID", "TransObjectID"})
            cells << QString::number(q.FieldByName(f)->AsInteger());
        for (const char *f : {"Amount", "Cost", "ESum"})
            cells << q.FieldByName(f)->AsCurrency().toString(2);
        out << cells.join(QLatin1Char('|'));
        q.Next();
    }
    q.Close();
    return out;
}

} // namespace storedrows
