#include "AccountFigure.h"

#include "AcctObjBalance.h"

#include <cmath>
#include <cstdlib>

namespace {

// Half away from zero: Numerator / Denominator (Denominator > 0), both exact.
qint64 roundedQuotient(__int128 Numerator, qint64 Denominator)
{
    const __int128 magnitude = (Numerator < 0 ? -Numerator : Numerator) + Denominator / 2;
    const qint64 quotient = qint64(magnitude / Denominator);
    return Numerator < 0 ? -quotient : quotient;
}

} // namespace

Currency CentsHalfAway(Currency Value)
{
    const qint64 step = Currency::Scale / 100;
    return Currency::fromRaw(roundedQuotient(Value.raw, step) * step);
}

Currency AccountFigure(Currency Own, double Rate)
{
    const Currency own = CentsHalfAway(Own);
    if (Rate == 1.0)
        return own;
    const qint64 step = Currency::Scale / 100;
    // A rate of the book's four places (every stored rate) converts exactly: the product in
    // hundred-millionths, taken to the cent once.
    const Currency rate = Currency::fromDouble(Rate);
    if (rate.toDouble() == Rate)
        return Currency::fromRaw(roundedQuotient(__int128(own.raw) * rate.raw, Currency::Scale * step) * step);
    // A rate worked out through another currency has more places: the product as near as a long
    // double holds it, taken to the cent once.
    const long double cents = std::round(static_cast<long double>(own.raw) / step * Rate);
    return Currency::fromRaw(qint64(cents) * step);
}

Currency AccountFigureIn(int AcctID, double Balance, int CurrType)
{
    if (!AcctObjBalance)
        return {};
    return AccountFigure(Currency::fromDouble(Balance), AcctObjBalance->ConvertAcctSum(AcctID, CurrType, 1.0));
}
