#pragma once
// What a statement row of the bank must carry to reach the book, and the rows that did not: a row whose
// date is no real day (up to tomorrow, inside the dates a book can hold) or whose amount cannot be read
// is left out of the result and named to the user, never booked on another day or as 0.
#include "JetDate.h"

#include <QString>
#include <QStringList>

namespace ccbcheck {

// The day of a row's date text ("/" or "-" between year, month and day): stmtcheck::ReadDate's rule,
// false for a text that is no date, a day the book cannot hold, or a day after tomorrow.
bool RowDate(const QString &Text, TDateTime &Day);

// Words of a bank reply that say the bank ended the login's session.
bool SaysSessionEnded(const QString &Text);

} // namespace ccbcheck

// One row of a statement that was not taken.
struct TLeftOutRow
{
    QString Date;   // the date as the bank printed it
    QString Memo;   // the row's kind or memo
    QString Amount; // the amount as the bank printed it
    QString Why;    // "日期无效" or "金额无法读取"

    // "2024-13-45 存款 100.00（日期无效）"
    QString Line() const;
};

inline const QString BadDateWhy = QStringLiteral("日期无效");
inline const QString BadAmountWhy = QStringLiteral("金额无法读取");
