// A zero on the stock dealings page prints in its column's format: "0.0000" for a price, "0.00" for
// the amounts, commission, fees and realised profit of a row and for the "实现盈亏" of a footer,
// while the footer sums of "#,##0.##" print "0". The book is written by the program's own writers.
#include "WrittenBook.h"

#include "RptBondInvestDetail.h"

namespace bond_invest_detail_zero_test {
namespace {

using namespace writtenbook;
using namespace reports;

using DealingZeroCells = WrittenBook;

TEST_F(DealingZeroCells, ZeroAmountsPrintWithTheirColumnsDecimals)
{
    const int stocks = account(8, QStringLiteral("股票账户"));
    const int share = security(QStringLiteral("600001"), QStringLiteral("字画股份"), ShanghaiShare);
    // A buy without price, commission or fees: it realises nothing.
    deal(13, stocks, share, day(2024, 3, 6), 100, 1000, 0);
    if (HasFatalFailure())
        return;
    auto *page = newPage<TRptBondInvestDetailFm>();
    page->ReportSet->DateSectIndex = 11;
    page->ReportSet->SetBeginDate(day(2024, 3, 1));
    page->ReportSet->SetEndDate(day(2024, 3, 31));
    page->ReportSet->GroupByAcct = true;
    page->RefreshData();
    ASSERT_TRUE(page->HasData());
    QStringList printed = textsOf(page->Report);
    printed.removeAll(QString());
    const auto after = [&printed](const QString &Text, int From = 0) {
        const qsizetype at = printed.indexOf(Text, From);
        return at < 0 ? QStringList() : printed.mid(at + 1);
    };
    // Date, kind, holding, quantity, price, amount (the money paid, red with its sign), commission, fees,
    // realised profit.
    EXPECT_EQ(after(QStringLiteral("2024-03-06")).mid(2, 6),
              (QStringList{QStringLiteral("100"), QStringLiteral("0.0000"), QStringLiteral("-1,000.00"), QStringLiteral("0.00"),
                           QStringLiteral("0.00"), QStringLiteral("0.00")}))
        << printed.join(QLatin1Char('|')).toStdString();
    // The footers' "#,##0.##" sums print "0"; the realised profit's "#,##0.00" prints "0.00", in the
    // group's "小计" and the report's "总计".
    const int sub = int(printed.indexOf(QStringLiteral("小计"))), total = int(printed.indexOf(QStringLiteral("总计")));
    ASSERT_GT(sub, 0);
    ASSERT_GT(total, sub);
    EXPECT_EQ(after(QStringLiteral("佣金"), sub).value(0), QStringLiteral("0"));
    EXPECT_EQ(after(QStringLiteral("费用"), sub).value(0), QStringLiteral("0"));
    EXPECT_EQ(after(QStringLiteral("实现盈亏"), sub).value(0), QStringLiteral("0.00"));
    EXPECT_EQ(after(QStringLiteral("实现盈亏"), total).value(0), QStringLiteral("0.00"))
        << printed.join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace bond_invest_detail_zero_test
