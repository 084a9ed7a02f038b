/*
 * Turns cell numbers into text and text back into numbers. The parsers give nullopt for text they
 * cannot read, which keeps it apart from a real zero. Dates and booleans lean on parseFloat, and
 * integers round through roundHalfEven; no state is kept between calls.
 */
#include "JetValues.h"

#include "Currency.h"
#include "JetDate.h"

#include <cmath>

namespace jet::detail {

// Ties go to the even neighbour under the default rounding mode: 2.5 gives 2, 3.5 gives 4. The
// value must fit qint64.
qint64 roundHalfEven(double value) { return static_cast<qint64>(std::nearbyint(value)); }

QString formatFloat(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // toInt drops the plus sign and leading zeros: "1e+20" becomes "1E20", "1e-07" becomes "1E-7".
    if (e >= 0)
        text = text.left(e) + QLatin1Char('E') + QString::number(text.mid(e + 1).toInt());
    return text;
}

QString formatMoney(qint64 tenThousandths)
{
    QString text = Currency::fromRaw(tenThousandths).toString(4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

std::optional<qint64> parseInteger(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // Tried before double, which would lose digits above 2^53.
    const qint64 v = t.toLongLong(&ok);
    if (ok)
        return v;
    const double d = t.toDouble(&ok);
    // The bound lies just under 2^63, so the cast cannot overflow.
    if (ok && std::isfinite(d) && std::fabs(d) < 9.2e18)
        return roundHalfEven(d);
    return std::nullopt;
}

std::optional<double> parseFloat(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<qint64> parseMoney(const QString &text)
{
    Currency c;
    if (Currency::parse(text, c))
        return c.raw;
    return std::nullopt;
}

std::optional<double> parseDateTime(const QString &text)
{
    TDateTime d = 0;
    if (jetdate::parseDate(text.trimmed(), d))
        return d;
    return parseFloat(text);
}

std::optional<bool> parseBoolean(const QString &text)
{
    const QString t = text.trimmed();
    // Empty text is false here, not nullopt as in parseFloat.
    if (t.isEmpty())
        return false;
    if (const auto n = parseFloat(t))
        return *n != 0;
    // Only the first letter decides.
    const QChar c = t.at(0).toLower();
    if (c == QLatin1Char('t') || c == QLatin1Char('y'))
        return true;
    if (c == QLatin1Char('f') || c == QLatin1Char('n'))
        return false;
    return std::nullopt;
}

} // namespace jet::detail
