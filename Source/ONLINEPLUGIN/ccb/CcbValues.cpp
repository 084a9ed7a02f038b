/*
 * Converts reply texts to amounts, days and numbers, fills an account's currency details from the
 * book's system information, and maps branch codes to regions. The converters never raise: text
 * they cannot read becomes zero, today or the caller's default.
 */
#include "CcbValues.h"

#include "CCBParserUnt.h"
#include "SysInfoUnt.h"

#include <QHash>

namespace ccbval {

// Unreadable text and a real 0 look alike here; MoneyOf tells them apart by its result.
Currency Money(const QString &Text)
{
    Currency value;
    return Currency::parse(Text.trimmed(), value) ? value : Currency();
}

bool MoneyOf(const QString &Text, Currency &Value)
{
    if (Currency::parse(Text.trimmed(), Value))
        return true;
    // On failure the caller's earlier figure is overwritten with zero.
    Value = Currency();
    return false;
}

TDateTime Date(const QString &Text)
{
    QString t = Text.trimmed();
    t.replace(QLatin1Char('/'), QLatin1Char('-'));
    TDateTime d = 0;
    // Text that is no valid day comes back as today, with no sign of the failure.
    return jetdate::parseDate(t, d) && jetdate::isValidDate(d) ? d : jetdate::today();
}

int Int(const QString &Text, int Default)
{
    bool ok = false;
    const int v = Text.trimmed().toInt(&ok);
    return ok ? v : Default;
}

void FillCurrency(TAcctInfo &Acct, const TSysInfoParse *Parse)
{
    if (Acct.CurrName.isEmpty()) {
        Acct.CurrName = QStringLiteral("人民币");
        Acct.CashFlag = QStringLiteral("0");
    }
    // The lookup asks for kind 0 whatever CashFlag holds.
    const TSysCurrencyInfo *c = Parse ? Parse->FindCurrency(Acct.CurrName, 0) : nullptr;
    if (c) {
        Acct.CurrCode = c->EnAbbr;
        Acct.Rate = c->RmbPrice.toDouble();
    } else {
        // Without a book entry the name doubles as the code and the rate is 1.
        Acct.CurrCode = Acct.CurrName;
        Acct.Rate = 1;
    }
}

} // namespace ccbval

QString BranchRegionName(const QString &BranchCode)
{
    static const QHash<QString, QString> regions = [] {
        const char16_t *const items[][2] = {
            {u"110", u"北京市"}, {u"120", u"天津市"}, {u"130", u"河北省"}, {u"140", u"山西省"}, {u"150", u"内蒙古"},
            {u"211", u"辽宁省"}, {u"212", u"大连市"}, {u"220", u"吉林省"}, {u"230", u"黑龙江省"}, {u"310", u"上海市"},
            {u"320", u"江苏省"}, {u"322", u"苏州市"}, {u"330", u"浙江省"}, {u"331", u"宁波市"}, {u"340", u"安徽省"},
            {u"350", u"福建省"}, {u"351", u"厦门市"}, {u"360", u"江西省"}, {u"370", u"山东省"}, {u"371", u"青岛市"},
            {u"410", u"河南省"}, {u"420", u"湖北省"}, {u"430", u"湖南省"}, {u"441", u"广东省"}, {u"442", u"深圳市"},
            {u"450", u"广西省"}, {u"460", u"海南省"}, {u"500", u"重庆市"}, {u"510", u"四川省"}, {u"520", u"贵州省"},
            {u"530", u"云南省"}, {u"540", u"西藏省"}, {u"610", u"陕西省"}, {u"620", u"甘肃省"}, {u"630", u"青海省"},
            {u"640", u"宁夏省"}, {u"650", u"新疆省"}, {u"990", u"特殊分行号"},
        };
        QHash<QString, QString> h;
        for (const auto &item : items)
            h.insert(QString::fromUtf16(item[0]) + QStringLiteral("000000"), QString::fromUtf16(item[1]));
        return h;
    }();
    // Only the first three characters count: "442123456" is looked up as "442000000" and gives
    // 深圳市. An unlisted prefix gives an empty string.
    return regions.value(BranchCode.left(3) + QStringLiteral("000000"));
}
