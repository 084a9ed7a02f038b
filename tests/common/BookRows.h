#pragma once
// The book's transactions read back for comparing two books typed alike: what a test typed, not
// the IDs the book gave it.
#include "TemplateBook.h"

#include <QStringList>

namespace testenv {

// The book's transactions after the one with ID Since, in ID order: the kind, the day (unless
// WithDay is false: a day the program proposes), the price, the description and each statement
// line (account, object, category, amount), so that two books typed alike compare equal.
inline QStringList TransactionsAfter(jet::Connection &Book, int Since, bool WithDay = true)
{
    QStringList rows;
    const QString heads = rowsText(Book, QStringLiteral("SELECT ID, TransType, %1, Price, Description FROM TBTransaction WHERE ID > %2 ORDER BY ID")
                                             .arg(WithDay ? QStringLiteral("CAST(TDate AS INTEGER)") : QStringLiteral("0"))
                                             .arg(Since));
    for (const QString &head : heads.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString id = head.section(QLatin1Char('|'), 0, 0);
        const QString lines = rowsText(
            Book, QStringLiteral("SELECT AcctID, TransObjectID, CategoryID, Amount FROM TBStatement WHERE TransID=%1 "
                                 "ORDER BY AcctID, TransObjectID, CategoryID, Amount")
                      .arg(id));
        rows << head.section(QLatin1Char('|'), 1) + QStringLiteral(" : ")
                    + lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QStringLiteral(", "));
    }
    return rows;
}

// Whether a transaction after Since has a line on no account (account 0).
inline bool LineOnNoAccount(jet::Connection &Book, int Since)
{
    return rowsText(Book, QStringLiteral("SELECT count(*) FROM TBStatement s JOIN TBTransaction t ON s.TransID=t.ID "
                                                  "WHERE t.ID > %1 AND s.AcctID = 0")
                                       .arg(Since))
               .trimmed()
               .toInt()
           > 0;
}

} // namespace testenv
