/*
 * Converts between day numbers counted from 1899-12-30, calendar dates, date values with the time
 * as a fraction of a day, and text. Two integer routines, daysFromCivil and civilFromDays, carry
 * the calendar arithmetic for the rest. parseDateText sorts text into date and time fields, checks
 * their ranges and joins them with makeDateValue; formatDate goes the other way, taking a value
 * apart with splitDateValue before it writes. Nothing is kept between calls, and bad input is
 * answered with false or an empty string.
 */
#include "JetCalendar.h"

#include "JetLexer.h"

#include <cmath>

namespace jet::detail {

namespace {

// 1970-01-01 is day 25569 after 1899-12-30.
constexpr int64_t kUnixEpochDays = 25569;

// Indexed by month less one. The same table serves parsing and formatting, and the three-letter
// forms are cut from its entries.
const char *const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char *const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Accepts the beginning of a month name from three letters up, in either case: "Sept" gives 9,
// "ma" gives 0. Three letters are enough to tell the twelve names apart. 0 means no month.
int monthFromName(QStringView word)
{
    if (word.size() < 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        const QLatin1StringView name(kMonthNames[i]);
        if (word.size() <= name.size() && QLatin1StringView(name.data(), word.size()).compare(word, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

} // namespace

// Counts years from March, so that a leap day falls at the end of its year, in eras of 400 years
// or 146097 days. For 1900-01-01 the year becomes 1899, era 4, year 299 of the era and day 306 of
// the year; the result is 2.
int64_t daysFromCivil(int y, int m, int d)
{
    // Howard Hinnant's days_from_civil, shifted to Jet's epoch.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 first: year -1 belongs
    // to era -1 as its year 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468 + kUnixEpochDays;
}

// The inverse of daysFromCivil. Day 0 gives era 4, year 299, day 304 of a year starting in March,
// and month index 9, hence 1899-12-30.
void civilFromDays(int64_t days, int &y, int &m, int &d)
{
    int64_t z = days - kUnixEpochDays + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    // Month index 0 is March. Indexes 10 and 11 are January and February, which belong to the next
    // calendar year, so the year below goes up by one for them.
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

// February has 29 days in 2000 but 28 in 1900. The month must be at least 1: parseDateText tests
// it before calling.
int daysInMonth(int y, int m)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return kDays[(m - 1) % 12];
}

// The fraction always points away from zero, so that its size is the time of day: day -1 at 06:00
// is -1.25, not -0.75. splitDateValue relies on this when it takes the absolute difference.
double makeDateValue(int64_t days, double timeFraction)
{
    if (days >= 0)
        return double(days) + timeFraction;
    return double(days) - timeFraction;
}

bool splitDateValue(double value, DateParts &out)
{
    // The limits are 0100-01-01, included, and 10000-01-01, excluded. Testing for a finite number
    // first also keeps NaN away from the conversion to an integer.
    if (!std::isfinite(value) || value < -657434.0 || value >= 2958466.0)
        return false;
    double whole = std::trunc(value);
    int64_t days = int64_t(whole);
    long long secs = std::llround(std::fabs(value - whole) * 86400.0);
    // Rounding to whole seconds can reach a full day: 1.999999 gives 86400 seconds, which becomes
    // day 2 at 00:00:00.
    if (secs >= 86400) {
        secs -= 86400;
        days += 1;
    }
    out.days = days;
    civilFromDays(days, out.year, out.month, out.day);
    out.hour = int(secs / 3600);
    out.minute = int(secs / 60 % 60);
    out.second = int(secs % 60);
    return true;
}

// Returns 1 to 7, where 1 is the chosen first day of the week (1 = Sunday). Day 2, a Monday, is 2
// in a week from Sunday and 1 in a week from Monday. The second modulo keeps days before the epoch
// from going negative, and a first day out of range counts as Sunday.
int weekdayOf(int64_t days, int firstDayOfWeek)
{
    // Day 0 (1899-12-30) was a Saturday: Sunday-based weekday 7.
    int64_t sundayBased = ((days + 6) % 7 + 7) % 7; // 0 = Sunday
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7)
        firstDayOfWeek = 1;
    return int((sundayBased - (firstDayOfWeek - 1) + 7) % 7) + 1;
}

// Collects up to three date fields and three time parts in one pass, and only then decides what
// each date field means. Value is written only on success. A time alone belongs to day 0.
bool parseDateText(QStringView text, double &value)
{
    // Fields: numbers and words, with their separators.
    struct Field
    {
        int number = -1;
        int digits = 0;
        int month = 0; // a month name
    };
    Field date[3];
    int nDate = 0;
    int timeParts[3] = {0, 0, 0};
    int nTime = 0;
    int ampm = 0; // 1 am, 2 pm
    bool inTime = false;

    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace() || c == u',') {
            ++i;
            continue;
        }
        if (c.isDigit()) {
            qsizetype j = i;
            int v = 0;
            // Nine digits fit an int without overflow; a longer number is refused just below.
            while (j < n && text[j].isDigit() && j - i < 9) {
                v = v * 10 + (text[j].unicode() - '0');
                ++j;
            }
            if (j < n && text[j].isDigit())
                return false;
            const int digits = int(j - i);
            // A colon after a number makes it a time part, and the number after that colon is one
            // too, even if no other colon follows. In 12:30:45 the 45 is recognised through
            // inTime.
            const bool timeNext = j < n && text[j] == u':';
            if (timeNext || inTime) {
                if (nTime >= 3)
                    return false;
                timeParts[nTime++] = v;
                inTime = timeNext;
                i = timeNext ? j + 1 : j;
                if (!timeNext && j < n && (text[j] == u'-' || text[j] == u'/'))
                    return false;
                continue;
            }
            if (nDate >= 3)
                return false;
            date[nDate].number = v;
            // The number of digits is kept because it decides what is a year: 3 or more digits are
            // taken as written, while 1 or 2 get a century.
            date[nDate].digits = digits;
            ++nDate;
            i = j;
            if (i < n && (text[i] == u'-' || text[i] == u'/' || text[i] == u'.'))
                ++i;
            continue;
        }
        if (c.isLetter()) {
            qsizetype j = i;
            while (j < n && text[j].isLetter())
                ++j;
            const QStringView word = text.mid(i, j - i);
            if (sameName(word, u"am") || sameName(word, u"a")) {
                ampm = 1;
            } else if (sameName(word, u"pm") || sameName(word, u"p")) {
                ampm = 2;
            } else if (word.size() == 1 && (word[0] == u'T' || word[0] == u't') && nDate == 3) {
                // ISO separator between date and time
            } else {
                // Any other word must be a month name. A T that does not follow three date fields
                // ends here as well and is refused for being too short.
                const int month = monthFromName(word);
                if (!month || nDate >= 3)
                    return false;
                date[nDate].month = month;
                ++nDate;
            }
            i = j;
            if (i < n && (text[i] == u'-' || text[i] == u'/' || text[i] == u'.'))
                ++i;
            continue;
        }
        return false;
    }
    // The text ended after a colon with no number to follow it.
    if (inTime)
        return false;

    int y = 1899, m = 12, d = 30;
    if (nDate == 0 && nTime == 0)
        return false;
    // One date field, such as "March" or a bare number, is no date, even with a time beside it.
    if (nDate == 1 || (nDate == 0 && nTime == 0))
        return false;
    if (nDate > 0) {
        // Which field holds the month name, if any.
        int named = -1;
        for (int k = 0; k < nDate; ++k)
            if (date[k].month)
                named = k;
        if (named >= 0) {
            int nums[2] = {-1, -1}, digits[2] = {0, 0}, nn = 0;
            for (int k = 0; k < nDate; ++k) {
                if (k == named)
                    continue;
                // The search above keeps the last month name, so a second name shows up here and
                // the text is refused.
                if (date[k].month)
                    return false;
                nums[nn] = date[k].number;
                digits[nn] = date[k].digits;
                ++nn;
            }
            m = date[named].month;
            if (nn == 2) {
                // A first number of 3 or more digits is the year, as in 2020 March 5. Otherwise
                // the day comes first, as in 5 March 2020 or March 5, 2020.
                if (digits[0] >= 3) {
                    y = nums[0];
                    d = nums[1];
                } else {
                    d = nums[0];
                    y = nums[1];
                    // Two-digit years split at 30: 29 becomes 2029 and 30 becomes 1930.
                    if (digits[1] <= 2)
                        y += y < 30 ? 2000 : 1900;
                }
            } else if (nn == 1) {
                d = nums[0];
                return false; // no year
            } else {
                return false;
            }
        } else if (nDate == 3) {
            if (date[0].digits >= 3) {
                y = date[0].number;
                m = date[1].number;
                d = date[2].number;
            } else {
                m = date[0].number;
                d = date[1].number;
                y = date[2].number;
                if (date[2].digits <= 2)
                    y += y < 30 ? 2000 : 1900;
                // Month before day is the rule, so 5/6/2020 is the 6th of May. Only when that
                // cannot be a month, as in 25/12/2020, are the two exchanged; 13/14/2020 stays and
                // fails the range check.
                if (m > 12 && d <= 12)
                    std::swap(m, d);
            }
        } else { // two numbers
            // A year and a month stand for the first day of that month: 2020-05 is 2020-05-01.
            if (date[0].digits >= 3) {
                y = date[0].number;
                m = date[1].number;
                d = 1;
            } else {
                return false; // a day without a year would take the current one: not a stable value
            }
        }
        // The month is tested before daysInMonth uses it as an index. The years allowed match the
        // range splitDateValue accepts.
        if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m))
            return false;
    }
    int h = 0, mi = 0, s = 0;
    if (nTime > 0) {
        if (nTime < 2)
            return false;
        h = timeParts[0];
        mi = timeParts[1];
        s = nTime > 2 ? timeParts[2] : 0;
        // With am or pm the hour must be 1 to 12: 12 am becomes 0, 12 pm stays 12, and 1 pm
        // becomes 13.
        if (ampm) {
            if (h < 1 || h > 12)
                return false;
            if (ampm == 1 && h == 12)
                h = 0;
            else if (ampm == 2 && h != 12)
                h += 12;
        }
        if (h > 23 || mi > 59 || s > 59)
            return false;
    } else if (ampm) {
        return false;
    }
    const int64_t days = nDate > 0 ? daysFromCivil(y, m, d) : 0;
    // Example: 2020-01-02 06:00 is day 43832 and a fraction of 21600 / 86400, hence 43832.25.
    value = makeDateValue(days, (h * 3600 + mi * 60 + s) / 86400.0);
    return true;
}

// Tries the named formats first and otherwise walks the format by runs of one letter, in either
// case. A value outside the range of splitDateValue gives an empty string.
QString formatDate(double value, QStringView format)
{
    DateParts p;
    if (!splitDateValue(value, p))
        return QString();
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString dateText = QStringLiteral("%1-%2-%3").arg(p.year, 4, 10, QLatin1Char('0')).arg(two(p.month), two(p.day));
    const QString timeText = QStringLiteral("%1:%2:%3").arg(two(p.hour), two(p.minute), two(p.second));
    const QStringView f = format.trimmed();
    if (f.isEmpty() || sameName(f, u"general date") || sameName(f, u"c")) {
        // Midnight is asked first, so the value 0 prints as a date, 1899-12-30, and not as a time.
        if (p.seconds() == 0)
            return dateText;
        if (p.days == 0)
            return timeText;
        return dateText + QLatin1Char(' ') + timeText;
    }
    if (sameName(f, u"short date") || sameName(f, u"medium date"))
        return dateText;
    if (sameName(f, u"long date"))
        return QStringLiteral("%1年%2月%3日").arg(p.year).arg(p.month).arg(p.day);
    if (sameName(f, u"long time") || sameName(f, u"medium time") || sameName(f, u"ttttt"))
        return timeText;
    if (sameName(f, u"short time"))
        return two(p.hour) + QLatin1Char(':') + two(p.minute);

    QString out;
    out.reserve(f.size() + 8);
    const qsizetype n = f.size();
    // Tells whether an m means minutes. It is set by an hour and survives colons, spaces, quoted
    // text and escaped characters.
    bool afterHour = false;
    for (qsizetype i = 0; i < n;) {
        const QChar c = f[i];
        const char16_t lc = c.toLower().unicode();
        qsizetype run = 1;
        while (i + run < n && f[i + run].toLower() == c.toLower())
            ++run;
        switch (lc) {
        case 'y':
            if (run >= 3) {
                out += QString::number(p.year).rightJustified(4, QLatin1Char('0'));
                // At most four letters are used at once: the rest of a longer run is read as a new
                // field. A single y is the day of the year, so 1 February gives 32.
                run = run >= 4 ? 4 : run;
            } else if (run == 2) {
                out += two(p.year % 100);
            } else {
                out += QString::number(p.days - daysFromCivil(p.year, 1, 1) + 1);
            }
            afterHour = false;
            i += run == 4 ? 4 : run;
            continue;
        case 'q':
            // May gives 4 / 3 + 1 = 2. One letter is used at a time, so a second q prints the
            // quarter again.
            out += QString::number((p.month - 1) / 3 + 1);
            i += 1;
            afterHour = false;
            continue;
        case 'm': {
            // m right after an hour is minutes, as in VBA
            if (afterHour && run <= 2) {
                out += run == 2 ? two(p.minute) : QString::number(p.minute);
            } else if (run >= 4) {
                out += QLatin1StringView(kMonthNames[p.month - 1]);
                run = 4;
            } else if (run == 3) {
                out += QLatin1StringView(kMonthNames[p.month - 1], 3);
            } else if (run == 2) {
                out += two(p.month);
            } else {
                out += QString::number(p.month);
            }
            afterHour = false;
            i += run;
            continue;
        }
        case 'd':
            if (run >= 5) {
                out += dateText;
                run = 5;
            } else if (run == 4) {
                out += QLatin1StringView(kDayNames[weekdayOf(p.days, 1) - 1]);
            } else if (run == 3) {
                out += QLatin1StringView(kDayNames[weekdayOf(p.days, 1) - 1], 3);
            } else if (run == 2) {
                out += two(p.day);
            } else {
                out += QString::number(p.day);
            }
            afterHour = false;
            i += run;
            continue;
        case 'w':
            if (run >= 2) {
                // week of the year, weeks starting on Sunday, week 1 holding 1 January
                const int64_t jan1 = daysFromCivil(p.year, 1, 1);
                // The days of week 1 that fall before 1 January. In 2020, which began on a
                // Wednesday, it is 3: Saturday the 4th is still in week 1 and Sunday the 5th
                // starts week 2.
                const int offset = weekdayOf(jan1, 1) - 1;
                out += QString::number(int((p.days - jan1 + offset) / 7) + 1);
                run = 2;
            } else {
                out += QString::number(weekdayOf(p.days, 1));
            }
            afterHour = false;
            i += run;
            continue;
        case 'h':
            out += run >= 2 ? two(p.hour) : QString::number(p.hour);
            afterHour = true;
            i += run >= 2 ? 2 : 1;
            continue;
        case 'n':
            out += run >= 2 ? two(p.minute) : QString::number(p.minute);
            afterHour = false;
            i += run >= 2 ? 2 : 1;
            continue;
        case 's':
            out += run >= 2 ? two(p.second) : QString::number(p.second);
            afterHour = false;
            i += run >= 2 ? 2 : 1;
            continue;
        case '"': {
            // Quoted text is copied as it stands. Without a closing quote it runs to the end of
            // the format, and the index then passes n, which ends the loop.
            qsizetype j = i + 1;
            while (j < n && f[j] != u'"')
                out += f[j++];
            i = j + 1;
            continue;
        }
        case '\\':
            // The character after a backslash is taken literally; a backslash at the very end
            // prints nothing.
            if (i + 1 < n)
                out += f[i + 1];
            i += 2;
            continue;
        case 'a':
            if (f.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
                // The case of the first letter in the format decides the case of the whole mark.
                const bool upper = f[i].isUpper();
                out += p.hour < 12 ? (upper ? u"AM" : u"am") : (upper ? u"PM" : u"pm");
                i += 5;
                continue;
            }
            if (f.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
                const bool upper = f[i].isUpper();
                out += p.hour < 12 ? (upper ? u"A" : u"a") : (upper ? u"P" : u"p");
                i += 3;
                continue;
            }
            out += c;
            ++i;
            continue;
        case ':':
        case ' ':
            out += c;
            ++i;
            continue; // separators keep "afterHour" (h:mm)
        default:
            out += c;
            afterHour = false;
            ++i;
            continue;
        }
    }
    return out;
}

} // namespace jet::detail
