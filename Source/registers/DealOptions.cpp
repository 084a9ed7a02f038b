/*
 * Turns a register page's settings into plain values: a title cut to a byte width, and a date
 * range taken either from a preset or from the ini file. LoadDealDateRange reads the stored range
 * name first and hands every name but "CUSTOM" to DealPresetRange.
 */
#include "DealOptions.h"

#include "Gbk.h"
#include "IniUnt.h"

#include <QDate>

#include <cmath>

namespace registers {

QString CutToChars(const QString &Text, int MaxChars)
{
    // The limit counts GBK bytes, and the dots come on top of it: "abcde" with MaxChars 2 has a
    // limit of 4 and gives "abcd...".
    const int limit = 2 * MaxChars;
    QString out;
    int bytes = 0;
    bool cut = false;
    for (qsizetype i = 0; i < Text.size();) {
        const qsizetype len = Text.at(i).isHighSurrogate() && i + 1 < Text.size() ? 2 : 1;
        const QString ch = Text.mid(i, len);
        const int n = gbk::byteLength(ch);
        if (bytes + n > limit) {
            cut = true;
            break;
        }
        bytes += n;
        out += ch;
        i += len;
    }
    if (cut && !out.trimmed().isEmpty())
        out += QStringLiteral("...");
    return out;
}

TDateTime DealNoBegin() { return jetdate::encodeDate(1900, 1, 1); }
TDateTime DealNoEnd() { return jetdate::encodeDate(2500, 1, 1); }

TDealDateRange DealPresetRange(const QString &Sect, TDateTime Today)
{
    TDealDateRange r;
    r.CustomBegin = DealNoBegin();
    r.CustomEnd = DealNoEnd();
    const QDate today = jetdate::toDate(Today);
    if (Sect == QLatin1String("MONTH")) {
        r.DateSect = Sect;
        r.BeginDate = jetdate::encodeDate(today.year(), today.month(), 1);
        r.EndDate = jetdate::fromDate(today);
    } else if (Sect == QLatin1String("WEEK")) {
        r.DateSect = Sect;
        // Wednesday is 3, so the range starts three days back; on a Sunday 7 % 7 is 0 and the
        // range is that one day.
        r.BeginDate = jetdate::fromDate(today.addDays(-(today.dayOfWeek() % 7))); // Sunday is 7
        r.EndDate = jetdate::fromDate(today);
    } else {
        r.DateSect = QStringLiteral("ALL");
        r.BeginDate = DealNoBegin();
        r.EndDate = DealNoEnd();
    }
    return r;
}

TDealDateRange LoadDealDateRange(const QString &IniFile, const QString &Section, TDateTime Today)
{
    TLsIniFile ini;
    ini.FileName = IniFile;
    const QString sect = ini.ReadString(Section, QStringLiteral("DateSect"), QStringLiteral("ALL"));
    if (sect != QLatin1String("CUSTOM"))
        return DealPresetRange(sect, Today);
    TDealDateRange r;
    r.DateSect = sect;
    TDateTime d = 0;
    if (!jetdate::parseDate(ini.ReadString(Section, QStringLiteral("BeginDate"), QStringLiteral("1900-01-01")).trimmed(), d))
        d = 0;
    r.BeginDate = r.CustomBegin = std::floor(d);
    // d is shared with the first day's reading, so a failed reading has to set it anew.
    if (!jetdate::parseDate(ini.ReadString(Section, QStringLiteral("EndDate"), QStringLiteral("2050-01-01")).trimmed(), d))
        d = jetdate::encodeDate(2050, 1, 1);
    // floor drops a time of day, so both ends are whole days.
    r.EndDate = r.CustomEnd = std::floor(d);
    return r;
}

} // namespace registers
