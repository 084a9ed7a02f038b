/*
 * Converts between Qt dates, day serials and text. Serials are counted from epoch(): fromDateTime
 * adds the time of day to fromDate, and toDateTime takes it off again around toDate. Text is read
 * by parseDate through fromDateTime and written by the formatters through toDate and toDateTime.
 * Invalid dates become serial 0, and serials outside inRange become invalid dates.
 */
#include "JetDate.h"

#include <QRegularExpression>
#include <cmath>

namespace jetdate {

QDate epoch() { return QDate(1899, 12, 30); }

TDateTime fromDate(const QDate &date)
{
    if (!date.isValid())
        return 0.0;
    return static_cast<double>(epoch().daysTo(date));
}

TDateTime fromDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0.0;
    const double days = fromDate(dt.date());
    // 1899-12-29 06:00 is day -1 with fraction 0.25, so its serial is -1.25.
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Serials before the epoch carry the time as a positive fraction of a negative day (Jet's rule).
    return days >= 0 ? days + frac : days - frac;
}

TDateTime encodeDate(int year, int month, int day)
{
    const QDate d(year, month, day);
    return d.isValid() ? fromDate(d) : 0.0;
}

QDate toDate(TDateTime d)
{
    if (!inRange(d)) // also NaN; a huge number must never reach the integer conversion
        return {};
    // Cutting toward zero matches that sign rule: -1.25 gives day -1, where rounding down would
    // give -2, a day early.
    return epoch().addDays(static_cast<qint64>(std::trunc(d)));
}

QDateTime toDateTime(TDateTime d)
{
    if (!inRange(d))
        return {};
    const double whole = std::trunc(d);
    const qint64 ms = std::llround(std::fabs(d - whole) * 86400000.0);
    QDate date = toDate(d);
    // Rounding to the millisecond can fill the whole day (a fraction of 0.999999999 gives
    // 86400000), which QTime cannot hold, so it becomes midnight of the next day.
    if (ms >= 86400000)
        return QDateTime(date.addDays(1), QTime(0, 0));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

TDateTime today() { return fromDate(QDate::currentDate()); }
TDateTime now() { return fromDateTime(QDateTime::currentDateTime()); }

QString formatDate(TDateTime d)
{
    return toDate(d).toString(QStringLiteral("yyyy-MM-dd"));
}

QString formatDateTime(TDateTime d)
{
    const QDateTime dt = toDateTime(d);
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

bool parseDate(const QString &text, TDateTime &out)
{
    // The year has its four digits: "06-03-05" is no date (never the year 6, nor a guessed century).
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    // Group 4 is empty when no time was typed, which leaves midnight; seconds left out count as 0.
    if (m.capturedLength(4) > 0) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0);
        if (!time.isValid())
            return false;
    }
    out = fromDateTime(QDateTime(date, time));
    return true;
}

} // namespace jetdate
