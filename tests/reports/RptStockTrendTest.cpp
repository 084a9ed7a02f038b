// The market value trend on a book of share deals and daily closing prices: the market value,
// cash and total of each price day against sums the test takes from the book, the two indexes
// scaled to the total or raw, the account choice, and the empty cases.
#include "InvestFixture.h"

#include "RptStockTrend.h"

#include "LsChart.h"
#include "tvDatetimePicker.h"

#include "FileChooser.h"
#include "PrintGR.h"

#include <QCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>

#include <tuple>

namespace reporttest {
namespace stock_trend_test {
namespace {

using namespace reports;

constexpr int Ashares = 301, Bshares = 302;
constexpr int X = 5001, Y = 5002;

class StockTrend : public InvestBook
{
protected:
    void TearDown() override
    {
        page.reset();
        InvestBook::TearDown();
    }
    // 20,000 paid in; 1,000 of X bought on 5 March for 10,005; X closes at 10, 11 and 12 on the
    // 4th, 5th and 6th; the indexes on the 4th and 6th.
    void book()
    {
        stockAccount(Ashares, QStringLiteral("A股账户"));
        security(X, QStringLiteral("600001"), QStringLiteral("X股份"));
        cash(4, Ashares, QStringLiteral("2024-03-01"), 20000);
        dealing(13, Ashares, X, QStringLiteral("2024-03-05"), 1000, 10005, -10005);
        closingPrice(QStringLiteral("600001"), 3, QStringLiteral("2024-03-04"), 10);
        closingPrice(QStringLiteral("600001"), 3, QStringLiteral("2024-03-05"), 11);
        closingPrice(QStringLiteral("600001"), 3, QStringLiteral("2024-03-06"), 12);
        closingPrice(QStringLiteral("1A0001"), 1, QStringLiteral("2024-03-04"), 3000);
        closingPrice(QStringLiteral("1A0001"), 1, QStringLiteral("2024-03-06"), 3060);
        closingPrice(QStringLiteral("399001"), 1, QStringLiteral("2024-03-06"), 9000);
    }
    TRptStockTrendFM *openPage(const QString &Begin = QStringLiteral("2024-03-01"), const QString &End = QStringLiteral("2024-03-31"))
    {
        page = std::make_unique<TRptStockTrendFM>();
        TRptStockTrendFM *p = page.get();
        p->resize(1000, 700);
        const QDate b = QDate::fromString(Begin, Qt::ISODate), e = QDate::fromString(End, Qt::ISODate);
        p->edBeginDate->SetDate(day(b.year(), b.month(), b.day()));
        p->edEndDate->SetDate(day(e.year(), e.month(), e.day()));
        return p;
    }
    // The book's own figures of a day: the shares held times the day's price, the cash.
    double heldOn(const QString &Day)
    {
        return sum(QStringLiteral("select sum(Amount) as V from TBStatement where TransObjectID=%1 and TransDate<=#%2#").arg(X).arg(Day));
    }
    double cashOn(const QString &Day)
    {
        return sum(QStringLiteral("select sum(Amount) as V from TBStatement where AcctID=%1 and TransObjectID=1 and TransDate<=#%2#")
                       .arg(Ashares)
                       .arg(Day));
    }
    std::unique_ptr<TRptStockTrendFM> page;
};

TEST_F(StockTrend, EveryPriceDayWithItsValueCashTotalAndScaledIndexes)
{
    book();
    TRptStockTrendFM *p = openPage();
    EXPECT_EQ(p->GetTitle(), QStringLiteral("市值大势分析图"));
    p->Rebuild();
    // The 4th has a price but nothing is held yet.
    ASSERT_EQ(p->Dates.size(), 2);
    const QList<double> values{heldOn(QStringLiteral("2024-03-05")) * 11, heldOn(QStringLiteral("2024-03-06")) * 12};
    const QList<double> cash{cashOn(QStringLiteral("2024-03-05")), cashOn(QStringLiteral("2024-03-06"))};
    EXPECT_EQ(p->MarketValues, values);
    EXPECT_EQ(p->Cash, cash);
    EXPECT_EQ(p->Totals, (QList<double>{values[0] + cash[0], values[1] + cash[1]}));
    EXPECT_EQ(p->Totals, (QList<double>{20995, 21995}));
    // The Shanghai index of the 5th is the 4th's; the Shenzhen index starts on the 6th.
    EXPECT_EQ(p->Shanghai, (QList<double>{3000, 3060}));
    EXPECT_EQ(p->Shenzhen, (QList<double>{0, 9000}));
    EXPECT_DOUBLE_EQ(p->ShanghaiScale, 20995.0 / 3000);
    EXPECT_DOUBLE_EQ(p->ShenzhenScale, 21995.0 / 9000);
    EXPECT_EQ(p->Chart1->SeriesNames(),
              (QStringList{QStringLiteral("资产总值"), QStringLiteral("证券市值"), QStringLiteral("资金余额"), QStringLiteral("沪指"),
                           QStringLiteral("深指")}));
    // The last day's values in the labels.
    EXPECT_EQ(p->Lbzichan->text(), QStringLiteral("21995.00"));
    EXPECT_EQ(p->LbHuzhi->text(), QStringLiteral("3060.00"));
    EXPECT_EQ(p->LbDate->text(), QStringLiteral("2024-03-06"));
    EXPECT_EQ(p->Label3->text(), QStringLiteral("折算成人民币"));
    EXPECT_TRUE(p->UpBtn->isEnabled());
    saveShot(p, QStringLiteral("stock-trend"));
}

TEST_F(StockTrend, OnlyTheShanghaiIndexIsRawWithTheTotalItMeetsIt)
{
    book();
    TRptStockTrendFM *p = openPage();
    p->Rebuild();
    for (QCheckBox *b : {p->CBzichan, p->CBshizhi, p->CByue, p->CBshenzhi})
        b->setChecked(false);
    p->Redraw();
    EXPECT_EQ(p->Chart1->SeriesNames(), QStringList{QStringLiteral("沪指")});
    EXPECT_FALSE(p->Lbzichan->isVisibleTo(p));
    EXPECT_TRUE(p->LbHuzhi->isVisibleTo(p));
    p->CBzichan->setChecked(true);
    p->Redraw();
    EXPECT_EQ(p->Chart1->SeriesNames(), (QStringList{QStringLiteral("资产总值"), QStringLiteral("沪指")}));
    // Scaled: the first index value meets the first total.
    EXPECT_DOUBLE_EQ(std::round(p->Shanghai[0] * p->ShanghaiScale * 100) / 100, p->Totals[0]);
}

TEST_F(StockTrend, OnePriceDayHasNoIndexLines)
{
    book();
    TRptStockTrendFM *p = openPage(QStringLiteral("2024-03-06"), QStringLiteral("2024-03-06"));
    p->Rebuild();
    ASSERT_EQ(p->Dates.size(), 1);
    EXPECT_EQ(p->Chart1->SeriesNames(), (QStringList{QStringLiteral("资产总值"), QStringLiteral("证券市值"), QStringLiteral("资金余额")}));
    EXPECT_FALSE(p->UpBtn->isEnabled());
}

TEST_F(StockTrend, TheBShareChoiceCoversBothBKinds)
{
    book();
    stockAccount(Bshares, QStringLiteral("深B账户"), 3);
    security(Y, QStringLiteral("200001"), QStringLiteral("Y股份"));
    dealing(13, Bshares, Y, QStringLiteral("2024-03-05"), 100, 500, -500);
    closingPrice(QStringLiteral("200001"), 3, QStringLiteral("2024-03-06"), 6);
    TRptStockTrendFM *p = openPage();
    p->AcctTypeCM->setCurrentIndex(2);
    EXPECT_EQ(p->AcctTypeCM->currentText(), QStringLiteral("所有B股账户"));
    p->Rebuild();
    ASSERT_EQ(p->Dates.size(), 1);
    EXPECT_EQ(p->MarketValues, QList<double>{600});
    EXPECT_EQ(p->Cash, QList<double>{-500});
    p->AcctTypeCM->setCurrentIndex(1);
    p->Rebuild();
    EXPECT_EQ(p->MarketValues, (QList<double>{11000, 12000}));
}

// A period that starts after deals, cash in odd ten-thousandths and a dollar account's lines gives
// each of its days the figures the whole month gives them: what lies before the period is read
// summed, the period line by line.
TEST_F(StockTrend, APeriodAfterTheDealsGivesItsDaysTheSameFigures)
{
    book();
    constexpr int Dollars = 303;
    stockAccount(Dollars, QStringLiteral("美元账户"), 1, 2);
    cash(4, Dollars, QStringLiteral("2024-03-01"), 5000.1237, 2);
    dealing(13, Dollars, X, QStringLiteral("2024-03-02"), 100, 1000.3333, -1000.3333, 2);
    cash(4, Ashares, QStringLiteral("2024-03-02"), 0.3333);
    cash(4, Ashares, QStringLiteral("2024-03-03"), -1234.5679);
    dealing(13, Ashares, X, QStringLiteral("2024-03-04"), 200, 2000.0001, -2000.0001);
    cash(4, Ashares, QStringLiteral("2024-03-07"), 10.0007);
    for (const char *d : {"2024-03-07", "2024-03-08", "2024-03-11"})
        closingPrice(QStringLiteral("600001"), 3, QString::fromLatin1(d), 12.3457);
    TRptStockTrendFM *p = openPage();
    p->Rebuild();
    QHash<TDateTime, std::tuple<double, double, double>> month;
    for (qsizetype i = 0; i < p->Dates.size(); ++i)
        month.insert(p->Dates[i], {p->MarketValues[i], p->Cash[i], p->Totals[i]});
    ASSERT_EQ(p->Dates.size(), 6);
    for (const QString &from : {QStringLiteral("2024-03-05"), QStringLiteral("2024-03-06"), QStringLiteral("2024-03-08")}) {
        SCOPED_TRACE(from.toStdString());
        p = openPage(from);
        p->Rebuild();
        ASSERT_FALSE(p->Dates.isEmpty());
        EXPECT_EQ(p->Dates.first(), day(2024, 3, from.right(2).toInt()));
        for (qsizetype i = 0; i < p->Dates.size(); ++i) {
            ASSERT_TRUE(month.contains(p->Dates[i]));
            EXPECT_EQ(std::make_tuple(p->MarketValues[i], p->Cash[i], p->Totals[i]), month.value(p->Dates[i])) << i;
        }
    }
}

// Two months of daily prices: a point for every day, but about a dozen day labels under the plot
// (one per day would overlap), from the first day on; the cursor still reaches every day.
TEST_F(StockTrend, ManyDaysKeepEveryPointUnderADozenLabels)
{
    book();
    const QDate first(2024, 3, 7), last(2024, 4, 30);
    for (QDate d = first; d <= last; d = d.addDays(1))
        closingPrice(QStringLiteral("600001"), 3, d.toString(Qt::ISODate), 10 + d.day() / 10.0);
    TRptStockTrendFM *p = openPage(QStringLiteral("2024-03-01"), QStringLiteral("2024-04-30"));
    p->Rebuild();
    const int days = int(first.daysTo(last)) + 1 + 2; // and the 5th and 6th of the book
    ASSERT_EQ(p->Dates.size(), days);
    EXPECT_EQ(p->Chart1->PointCount(), 5 * days);
    EXPECT_EQ(p->Chart1->PageCategories().size(), days);
    QStringList labels;
    for (QAbstractAxis *a : p->Chart1->chart()->axes(Qt::Horizontal))
        if (auto *x = qobject_cast<QCategoryAxis *>(a))
            labels = x->categoriesLabels();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_LE(labels.size(), 12);
    EXPECT_GE(labels.size(), 10);
    EXPECT_EQ(labels.first(), QStringLiteral("03-05"));
    p->ShowValues(days - 1);
    EXPECT_EQ(p->LbDate->text(), QStringLiteral("2024-04-30"));
    saveShot(p, QStringLiteral("stock-trend-days"));
}

TEST_F(StockTrend, NoStockAccountOrNoPriceLeavesTheChartEmpty)
{
    TRptStockTrendFM *p = openPage();
    p->Rebuild();
    EXPECT_TRUE(p->Dates.isEmpty());
    EXPECT_EQ(p->Chart1->PointCount(), 0);
    EXPECT_TRUE(p->Lbzichan->text().isEmpty());
    EXPECT_TRUE(p->Label3->text().isEmpty());
    book();
    openPage(QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"))->Rebuild();
    EXPECT_TRUE(page->Dates.isEmpty());
    EXPECT_EQ(page->Chart1->PointCount(), 0);
}

TEST_F(StockTrend, PrintsTheChartOnThePrinterOrWithoutOneIntoAPdfFile)
{
    book();
    TRptStockTrendFM *p = openPage();
    p->Rebuild();
    ASSERT_FALSE(p->Dates.isEmpty());
    const QPageLayout::Orientation before = Printer()->pageLayout().orientation();
    p->Print();
    EXPECT_EQ(pdfPages(pdf), 1) << "on the program's printer";
    EXPECT_EQ(Printer()->pageLayout().orientation(), before) << "landscape for the chart only";
    EXPECT_TRUE(boxes.empty());

    printers.clear();
    const QString target = folder.path() + QStringLiteral("/走势.pdf");
    SetFileChooser([&](const TFileChoice &) { return target; });
    p->Print();
    EXPECT_EQ(pdfPages(target), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("没有安装打印机，已打印到PDF文件：") + target);

    // A printer that fails says so.
    printers << QStringLiteral("Office");
    Printer()->setOutputFileName(folder.path() + QStringLiteral("/no/such/folder/print.pdf"));
    p->Print();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].text.contains(QStringLiteral("00401"))) << boxes[1].text.toStdString();
    Printer()->setOutputFileName(pdf);
}

} // namespace
} // namespace stock_trend_test
} // namespace reporttest
