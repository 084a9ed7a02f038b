#include "AccountFigure.h"

#include <cstdlib>

Currency RoundToCents(Currency Value)
{
    const qint64 step = Currency::Scale / 100;
    const qint64 cents = (std::abs(Value.raw) + step / 2) / step;
    return Currency::fromRaw((Value.raw < 0 ? -cents : cents) * step);
}

Currency AccountFigure(Currency Own, double Rate)
{
    const Currency own = RoundToCents(Own);
    return RoundToCents(Rate == 1.0 ? own : Currency::fromDouble(own.toDouble() * Rate));
}
