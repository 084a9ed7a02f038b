// A zero on the stock dealings page prints in its column's format: "0.0000" for a price, "0.00" for
// the amounts, commission, fees and realised profit of a row and for the "实现盈亏" of a footer,
// while the footer sums of "#,##0.##" print "0". The book is written by the program's own writers.
#include "WrittenBook.h"

#include "RptBondInvestDetail.h"

#include <map>

namespace bond_invest_detail_zero_test {
namespace {

using namespace writtenbook;
using namespace reports;

// The printed lines: the visible texts of each row, trimmed, joined by "|".
QStringList lines(TReportDoc &Doc)
{
    QStringList out;
    for (int p = 0; p < Doc.PageCount(); ++p) {
        std::map<int, QStringList> rows;
        for (const TPlacedMemo &m : Doc.PageMemos(p))
            if (!m.Memo.Text.trimmed().isEmpty())
                rows[m.Top] << m.Memo.Text.trimmed();
        for (const auto &[top, cells] : rows)
            out << cells.join(QLatin1Char('|'));
    }
    return out;
}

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
    const QStringList printed = lines(page->Report);
    // Date, kind, holding, quantity, price, amount, commission, fees, realised profit.
    const QStringList buy = printed.filter(QStringLiteral("2024-03-06")).value(0).split(QLatin1Char('|'));
    ASSERT_EQ(buy.size(), 9) << printed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(buy.mid(3), (QStringList{QStringLiteral("100"), QStringLiteral("0.0000"), QStringLiteral("1,000.00"),
                                       QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00")}));
    // The footers' "#,##0.##" sums print "0"; the realised profit's "#,##0.00" prints "0.00".
    const QStringList subtotal = printed.filter(QStringLiteral("成交额|")).value(0).split(QLatin1Char('|'));
    EXPECT_EQ(subtotal, (QStringList{QStringLiteral("成交额"), QStringLiteral("1,000"), QStringLiteral("佣金"),
                                     QStringLiteral("0"), QStringLiteral("费用"), QStringLiteral("0")}))
        << printed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(printed.filter(QStringLiteral("实现盈亏|0.00")).size(), 2) << "小计 and 总计";
}

} // namespace
} // namespace bond_invest_detail_zero_test
