/*
 * Turns typed text into numbers, amounts and dates, answering with an error text or an empty one.
 * ReadNumber decides what counts as a number; CheckAmount and CheckNumber build on it, CheckWhole
 * narrows CheckNumber, and CheckCentAmount joins CheckAmount with CheckCents. Tests run from
 * missing to malformed to out of range, so the first failure picks the message. An output
 * parameter is written only on success, so a refused entry leaves the caller's value as it was.
 */
#include "EntryCheck.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace entrycheck {

namespace {

// Digits, with commas only as group separators every three digits left of the point (Currency::parse
// ignores them); then decimals.
const QRegularExpression &numberPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(?:\d{1,3}(?:,\d{3})+|\d+)?(?:\.\d*)?$)"));
    return re;
}

QString numberText(double Value)
{
    // Whole bounds print without decimals, others with two: 100 gives "100", 0.5 gives "0.50".
    return QLocale::c().toString(Value, 'f', std::floor(Value) == Value ? 0 : 2);
}

QString notANumber(const QString &Field) { return QStringLiteral("%1必须是数字，请重新输入。").arg(Field); }
QString missing(const QString &Field) { return QStringLiteral("请输入%1。").arg(Field); }

} // namespace

Currency MaxAmount() { return Currency::fromRaw(MaxAmountRaw); }

bool ReadNumber(const QString &Text, double &Out)
{
    const QString text = Text.trimmed();
    if (text.isEmpty() || !numberPattern().match(text).hasMatch())
        return false;
    QString plain = text;
    plain.remove(QLatin1Char(','));
    // Every part of the pattern is optional, so a lone "+" or "." matches it and has to be turned
    // away here.
    if (!plain.contains(QRegularExpression(QStringLiteral("\\d"))))
        return false;
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return false;
    Out = value;
    return true;
}

QString CheckAmount(const QString &Text, const QString &Field, TSign Sign, Currency &Out)
{
    if (Text.trimmed().isEmpty())
        return missing(Field);
    double number = 0;
    if (!ReadNumber(Text, number))
        return notANumber(Field);
    Currency value;
    // The coarse bound on the double comes before Currency::parse, so a figure far too large never
    // gets there; the exact limit is then tested on the Currency itself.
    if (std::fabs(number) > 1e13 || !Currency::parse(Text, value) || value > MaxAmount() || value < -MaxAmount())
        return QStringLiteral("%1超出了允许的范围（绝对值不能超过 999,999,999,999.99）。").arg(Field);
    if (const QString sign = CheckAmountValue(value, Field, Sign); !sign.isEmpty())
        return sign;
    Out = value;
    return QString();
}

// Looks only at digits after the point, so "abc" passes: the text must already be known to be a
// number, which is why CheckCentAmount runs CheckAmount first.
QString CheckCents(const QString &Text, const QString &Field)
{
    const QString text = Text.trimmed();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return QString();
    // Starts at the third decimal: "12.340" passes because only a 0 follows the cents, "12.345" is
    // refused for its 5.
    for (qsizetype i = point + 3; i < text.size(); ++i)
        if (text.at(i).isDigit() && text.at(i) != QLatin1Char('0'))
            return QStringLiteral("%1只能精确到分（最多两位小数），请重新输入。").arg(Field);
    return QString();
}

QString CheckCentAmount(const QString &Text, const QString &Field, TSign Sign, Currency &Out)
{
    // A local value, since CheckAmount may accept an amount that CheckCents then refuses, and Out
    // must not change in that case.
    Currency value;
    QString message = CheckAmount(Text, Field, Sign, value);
    if (message.isEmpty())
        message = CheckCents(Text, Field);
    if (message.isEmpty())
        Out = value;
    return message;
}

QString CheckAmountValue(Currency Value, const QString &Field, TSign Sign)
{
    if (Value > MaxAmount() || Value < -MaxAmount())
        return QStringLiteral("%1超出了允许的范围（绝对值不能超过 999,999,999,999.99）。").arg(Field);
    if (Sign == TSign::NotNegative && Value.raw < 0)
        return QStringLiteral("%1不能是负数。").arg(Field);
    if (Sign == TSign::Positive && Value.raw <= 0)
        return QStringLiteral("%1必须大于零。").arg(Field);
    return QString();
}

QString CheckNumber(const QString &Text, const QString &Field, double Min, double Max, double &Out)
{
    if (Text.trimmed().isEmpty())
        return missing(Field);
    double number = 0;
    if (!ReadNumber(Text, number))
        return notANumber(Field);
    if (number < Min || number > Max)
        return QStringLiteral("%1必须在 %2 到 %3 之间。").arg(Field, numberText(Min), numberText(Max));
    Out = number;
    return QString();
}

QString CheckWhole(const QString &Text, const QString &Field, qint64 Min, qint64 Max, qint64 &Out)
{
    double number = 0;
    if (const QString bad = CheckNumber(Text, Field, double(Min), double(Max), number); !bad.isEmpty())
        return bad;
    if (number != std::floor(number))
        return QStringLiteral("%1必须是整数。").arg(Field);
    // The cast is defined because the number has already passed the range check and has no
    // fraction.
    Out = static_cast<qint64>(number);
    return QString();
}

QString CheckDate(const QString &Text, const QString &Field, TDateTime &Out)
{
    const QString text = Text.trimmed();
    if (text.isEmpty())
        return missing(Field);
    TDateTime date = 0;
    // parseDate takes any existing date with a four-digit year; isValidDate then drops serials up
    // to 0 and from 401769 on, so 1899-12-30 and 3000-01-01 are both refused.
    if (!jetdate::parseDate(text, date) || !jetdate::isValidDate(date))
        return QStringLiteral("%1“%2”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。").arg(Field, text);
    Out = date;
    return QString();
}

} // namespace entrycheck
