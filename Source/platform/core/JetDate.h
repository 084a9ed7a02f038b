#pragma once
// Dates and times as the book keeps them: day counts from 1899-12-30 with the time of day as the
// fraction. Shown and parsed as "yyyy-MM-dd".
#include <QDate>
#include <QDateTime>
#include <QString>

using TDateTime = double;

namespace jetdate {

// The last valid date is strictly before 3000-01-01 (serial 401769); 0 is "no date".
constexpr TDateTime MaxValidDate = 401769.0;

inline bool isValidDate(TDateTime d) { return d > 0.0 && d < MaxValidDate; }

// The serials a date can have at all (Jet's range): 0100-01-01 to 9999-12-31 23:59:59. A number
// outside it (or NaN) is no date: toDate gives an invalid QDate, the formatters an empty text.
constexpr TDateTime MinSerial = -657434.0;
constexpr TDateTime MaxSerial = 2958466.0; // 10000-01-01, excluded
inline bool inRange(TDateTime d) { return d >= MinSerial && d < MaxSerial; }

QDate epoch();                               // 1899-12-30
TDateTime fromDate(const QDate &date);       // whole days
TDateTime fromDateTime(const QDateTime &dt); // days plus the time of day
TDateTime encodeDate(int year, int month, int day); // 0 when the date does not exist
QDate toDate(TDateTime d);                   // the whole-day part; invalid outside inRange
QDateTime toDateTime(TDateTime d);           // local time, to the millisecond; invalid outside inRange
TDateTime today();
TDateTime now();

// "yyyy-MM-dd", with " hh:mm:ss" only when the time of day is not midnight.
QString formatDate(TDateTime d);
QString formatDateTime(TDateTime d);

// Reads "yyyy-M-d" (with '-' or '/'), optionally followed by " h:m[:s]". Returns false on anything else.
bool parseDate(const QString &text, TDateTime &out);

// SQLite julianday() of a serial and back: the book stores the serial itself.
inline double toJulianDay(TDateTime d) { return d + 2415018.5; }
inline TDateTime fromJulianDay(double jd) { return jd - 2415018.5; }

} // namespace jetdate
