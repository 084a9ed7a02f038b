/*
 * Converts between the raw count of ten-thousandths and doubles or decimal text. Reading and
 * printing work on integer magnitudes with the sign held apart, so no binary fraction enters them.
 * Ties go to the even neighbour on the way in, but away from zero when printing. Out-of-range
 * doubles saturate, whereas out-of-range text is refused.
 */
#include "Currency.h"

#include <cmath>
#include <limits>

Currency Currency::fromDouble(double units)
{
    const double scaled = units * static_cast<double>(Scale);
    // Values a double cannot hold to the unit saturate instead of overflowing.
    if (!(std::fabs(scaled) < 9.2e18))
        return fromRaw(scaled < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max());
    return fromRaw(static_cast<qint64>(std::nearbyint(scaled))); // default rounding mode: half to even
}

QString Currency::toString(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    qint64 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    const bool negative = raw < 0;
    // Negating as unsigned keeps the smallest qint64 valid, whose magnitude no qint64 can hold.
    quint64 mag = negative ? (0 - static_cast<quint64>(raw)) : static_cast<quint64>(raw);
    // With 2 decimals step is 100: raw -123450 gives (123450 + 50) / 100 = 1235, printed as
    // "-12.35".
    mag = (mag + static_cast<quint64>(step) / 2) / static_cast<quint64>(step); // half away from zero
    quint64 div = 1;
    for (int i = 0; i < decimals; ++i)
        div *= 10;
    QString text = QString::number(mag / div);
    if (decimals > 0)
        text += QLatin1Char('.') + QString::number(mag % div).rightJustified(decimals, QLatin1Char('0'));
    // Tested after rounding, so raw -40 with 2 decimals prints "0.00" without a sign.
    if (negative && mag != 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

// On false, out keeps its former value.
bool Currency::parse(const QString &input, Currency &out)
{
    QString text = input.trimmed();
    text.remove(QLatin1Char(','));
    if (text.isEmpty())
        return false;
    int pos = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        pos = 1;
    }
    quint64 whole = 0;
    int wholeDigits = 0;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps the subtraction of '0'
    // valid.
    while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) {
        whole = whole * 10 + static_cast<quint64>(text[pos].unicode() - '0');
        // Leading zeros count too. Fifteen digits times Scale stay below 1e19, which a quint64
        // holds.
        if (++wholeDigits > 15)
            return false;
        ++pos;
    }
    QString fraction;
    if (pos < text.size() && text[pos] == QLatin1Char('.')) {
        ++pos;
        while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128)
            fraction += text[pos++];
    }
    // ".5" and "5." pass; a lone sign or point does not.
    if (pos != text.size() || (wholeDigits == 0 && fraction.isEmpty()))
        return false;
    quint64 frac4 = 0;
    // Missing places count as zeros: "1.5" gives 5000.
    for (int i = 0; i < 4; ++i)
        frac4 = frac4 * 10 + static_cast<quint64>(i < fraction.size() ? fraction[i].unicode() - '0' : 0);
    quint64 mag = whole * Scale + frac4;
    if (fraction.size() > 4) {
        // Round the rest half to even.
        const QString rest = fraction.mid(4);
        const int first = rest[0].unicode() - '0';
        bool beyond = false;
        for (int i = 1; i < rest.size(); ++i)
            beyond = beyond || rest[i] != QLatin1Char('0');
        // "0.00005" stays 0, "0.00015" becomes raw 2, and "0.000051" becomes 1 because a digit
        // follows the 5.
        if (first > 5 || (first == 5 && (beyond || (mag % 2) == 1)))
            ++mag;
    }
    // Fifteen whole digits can reach past what a qint64 holds: out of range, never wrapped.
    if (mag > static_cast<quint64>(std::numeric_limits<qint64>::max()))
        return false;
    out = fromRaw(negative ? -static_cast<qint64>(mag) : static_cast<qint64>(mag));
    return true;
}
