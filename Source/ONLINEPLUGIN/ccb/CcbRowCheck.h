#pragma once
// What a statement row of the bank must carry to reach the book, and the rows that did not: a row whose
// date is no real day (up to tomorrow, inside the dates a book can hold) or whose amount cannot be read
// is left out of the result and named to the user, never booked on another day or as 0.
#include "JetDate.h"
#include "StatementCheck.h"

#include <QString>
#include <QStringList>

namespace ccbcheck {

// The day of a row's date text ("/" or "-" between year, month and day): stmtcheck::ReadDate's rule,
// false for a text that is no date, a day the book cannot hold, or a day after tomorrow.
bool RowDate(const QString &Text, TDateTime &Day);
// Why the text is no such day (stmtcheck::DateFault); empty when it is one, Day then set.
QString RowDateFault(const QString &Text, TDateTime &Day);

// Words of a bank reply that say the bank ended the login's session.
bool SaysSessionEnded(const QString &Text);

} // namespace ccbcheck

// One row of a statement that was not taken.
struct TLeftOutRow
{
    QString Date;   // the date as the bank printed it
    QString Memo;   // the row's kind or memo
    QString Amount; // the amount as the bank printed it
    QString Why;    // stmtcheck::BadDate, LateDate or BadAmount

    // The row as the bank printed it, "2024-13-45 存款 100.00".
    QString Name() const;
    // "2024-13-45 存款 100.00：日期不正确", as every bank's left-out rows are named.
    QString Line() const;
};

inline const QString &BadDateWhy = stmtcheck::BadDate;
inline const QString &BadAmountWhy = stmtcheck::BadAmount;
