/*
 * Edits the text Currency::toString returns; the double overloads convert to Currency first, so
 * both types round alike.
 */
#include "MoneyText.h"

namespace moneytext {

QString Grouped(Currency Value, int Decimals)
{
    QString text = Value.toString(Decimals); // never "-0.00"
    const bool negative = text.startsWith(QLatin1Char('-'));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    qsizetype end = point < 0 ? text.size() : point;
    const qsizetype start = negative ? 1 : 0;
    // Right to left, so an insertion never shifts a place still to visit: "-1234567" gets commas
    // at 5, then 2. Stopping above start keeps "-123" from becoming "-,123".
    for (qsizetype at = end - 3; at > start; at -= 3)
        text.insert(at, QLatin1Char(','));
    return text;
}

QString Grouped(double Value, int Decimals) { return Grouped(Currency::fromDouble(Value), Decimals); }

QString Plain(double Value, int Decimals) { return Currency::fromDouble(Value).toString(Decimals); }

QString Trimmed(Currency Value)
{
    QString text = Value.toString(4);
    // "5000.0000" shrinks to "5000.", where the point shields the whole part's zeros.
    while (text.endsWith(QLatin1Char('0')) && text.contains(QLatin1Char('.')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString Trimmed(double Value) { return Trimmed(Currency::fromDouble(Value)); }

} // namespace moneytext
