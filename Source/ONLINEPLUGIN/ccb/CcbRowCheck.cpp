/*
 * Judges the date texts of statement rows, recognises replies that announce an ended session, and
 * words the rows left out. RowDate is RowDateFault without the reason, so both accept the same
 * days.
 */
#include "CcbRowCheck.h"

#include "StatementCheck.h"

#include <cmath>

namespace ccbcheck {

bool RowDate(const QString &Text, TDateTime &Day) { return RowDateFault(Text, Day).isEmpty(); }

QString RowDateFault(const QString &Text, TDateTime &Day)
{
    // The day rule every driver shares: a real day the book can hold, no later than tomorrow.
    TDateTime d = 0;
    const QString fault = stmtcheck::DateFault(Text.trimmed(), d);
    // Day is written only on success, without its time of day: 45000.75 becomes 45000.
    if (fault.isEmpty())
        Day = std::floor(d);
    return fault;
}

bool SaysSessionEnded(const QString &Text)
{
    for (const char16_t *words : {u"重新登录", u"会话超时", u"会话已超时", u"登录超时", u"会话已失效", u"会话失效",
                                  u"登录已失效", u"请先登录", u"未登录"})
        if (Text.contains(QString::fromUtf16(words)))
            return true;
    return false;
}

} // namespace ccbcheck

QString TLeftOutRow::Name() const
{
    QStringList parts;
    // Blank parts are skipped, so a row without a memo shows no double space.
    for (const QString &p : {Date.trimmed(), Memo.trimmed(), Amount.trimmed()})
        if (!p.isEmpty())
            parts << p;
    return parts.join(QLatin1Char(' '));
}

QString TLeftOutRow::Line() const { return Name() + QStringLiteral("：") + Why; }
