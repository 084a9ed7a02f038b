#include "MoneyText.h"

namespace moneytext {

QString Grouped(Currency Value, int Decimals)
{
    QString text = Value.toString(Decimals); // never "-0.00"
    const bool negative = text.startsWith(QLatin1Char('-'));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    qsizetype end = point < 0 ? text.size() : point;
    const qsizetype start = negative ? 1 : 0;
    for (qsizetype at = end - 3; at > start; at -= 3)
        text.insert(at, QLatin1Char(','));
    return text;
}

QString Grouped(double Value, int Decimals) { return Grouped(Currency::fromDouble(Value), Decimals); }

} // namespace moneytext
