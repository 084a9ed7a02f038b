/*
 * Each reader tests the text against a strict pattern first and converts it afterwards, so the
 * conversion meets only text of known form and length.
 */
#include "ReplyNumbers.h"

#include "Currency.h"

#include <QRegularExpression>

namespace market {

bool IsPlainDecimal(const QString &Text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]{1,15}(\\.[0-9]{1,15})?$"));
    return decimal.match(Text.trimmed()).hasMatch();
}

// Value is written on success only; after a refusal it keeps what the caller put there.
bool ReadTenThousandths(const QString &Text, qint64 &Value)
{
    Currency c;
    if (!IsPlainDecimal(Text) || !Currency::parse(Text.trimmed(), c))
        return false;
    Value = c.raw;
    return true;
}

bool ReadWholeNumber(const QString &Text, int &Value)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    const QString t = Text.trimmed();
    if (!whole.match(t).hasMatch())
        return false;
    // Nine digits reach 999999999 at most, which fits an int, so this needs no overflow check.
    Value = t.toInt();
    return true;
}

bool IsAsciiCode(const QString &Text, int Min, int Max)
{
    if (Text.size() < Min || Text.size() > Max)
        return false;
    for (QChar c : Text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')))
            return false;
    }
    return true;
}

} // namespace market
