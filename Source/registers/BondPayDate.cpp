/*
 * Moves both coupon dates into the year of Today and compares whole days to find which comes next;
 * with only one date set, that one is the answer.
 */
#include "BondPayDate.h"

#include "tvUtils.h"

#include <cmath>

namespace {

QString monthDay(TDateTime Date) { return jetdate::toDate(Date).toString(QStringLiteral("MM月dd日")); }

bool isSet(TDateTime Date) { return jetdate::toDate(Date).isValid() && std::floor(Date) != 0; }

} // namespace

QString NextPayDateText(TDateTime PayDate1, TDateTime PayDate2, TDateTime Today)
{
    const bool first = isSet(PayDate1);
    const bool second = isSet(PayDate2);
    if (!first && !second)
        return QString();
    if (!first || !second)
        return monthDay(first ? PayDate1 : PayDate2);
    const TDateTime today = std::floor(Today);
    const int year = jetdate::toDate(today).year();
    const TDateTime d1 = ChangeYear(year, PayDate1);
    const TDateTime d2 = ChangeYear(year, PayDate2);
    if (today <= d1)
        return monthDay(today <= d2 && d2 < d1 ? PayDate2 : PayDate1);
    // With coupons on 15 March and 15 September and 1 June as today, d1 has passed and d2 has not,
    // so the second date is named.
    if (today < d2)
        return monthDay(PayDate2);
    // Both passed this year: the earlier of the two comes first next year.
    return monthDay(d1 < d2 ? PayDate1 : PayDate2);
}
