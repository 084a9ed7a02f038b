/*
 * Joins a fixed table of branches into one comma-separated string and serves the same string as
 * GBK bytes, encoded once on first use.
 */
#include "BankBranches.h"

#include "Gbk.h"

#include <QStringList>

QString BranchList()
{
    static const char16_t *const items[] = {
        u"北京分行|110000000", u"四川分行|510000000", u"重庆分行|511000000", u"宁波分行|331000000",
        u"湖南省分行|430000000", u"福建省分行|350000000", u"河南分行|410000000", u"上海市分行|310000000",
        u"厦门分行|351000000", u"深圳分行|442000000", u"广东省分行|441000000", u"大连分行|212000000",
        u"浙江分行|330000000", u"江苏省分行|320000000", u"青岛分行|371000000", u"湖北分行|420000000",
        u"辽宁分行|211000000", u"苏州分行|322000000", u"天津分行|120000000", u"陕西省分行|610000000",
        u"吉林分行|220000000", u"黑龙江分行|230000000", u"河北建行|130000000", u"安徽分行|340000000",
        u"江西分行|360000000", u"山东省分行|370000000", u"山西省分行|140000000", u"新疆分行|650000000",
        u"甘肃省分行|620000000", u"广西分行|450000000", u"云南省分行|530000000", u"青海分行|630000000",
        u"海南|460000000", u"内蒙分行|150000000", u"贵州分行|520000000", u"宁夏|640000000",
    };
    QStringList list;
    for (const char16_t *item : items)
        list.append(QString::fromUtf16(item));
    // The first two items give "北京分行|110000000,四川分行|510000000", with no comma at the end; a name
    // must therefore contain neither separator.
    return list.join(QLatin1Char(','));
}

const char *BranchListText()
{
    // Static, because the returned pointer refers to this array's own bytes and must outlive the
    // call; callers do not free it.
    static const QByteArray text = gbk::encode(BranchList());
    return text.constData();
}
