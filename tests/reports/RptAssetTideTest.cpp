// The monthly asset trend on a book written by the program: cash, a dollar account at the rate the
// currency price holds, a share valued at its closing price on or before each month's end, a listed
// bond priced per 100 of face value, and a credit card counted as a debt; the single month with its
// markers and panel, the crosshair, the frame's range, a range that runs backwards and a book
// without transactions.
#include "WrittenBook.h"

#include "AssetSums.h"
#include "RptAssetTideFmUnit.h"
#include "UReportDateSelOptionFrame.h"

#include "ChartSidePanel.h"
#include "LsChart.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>

namespace rptassettide_test {
namespace {

using namespace writtenbook;
using reports::TRptAssetTideFm;

class RptAssetTide : public WrittenBook
{
protected:
    void SetUp() override
    {
        WrittenBook::SetUp();
        if (HasFatalFailure())
            return;
        // 7 yuan a dollar, as the currency page saves a rate.
        TCurrencyPrice rate;
        rate.ObjectID = Usd;
        rate.MessureObjectID = Rmb;
        rate.ObjectQuant = Currency::fromUnits(1);
        rate.MessureQuant = Currency::fromUnits(7);
        ASSERT_TRUE(rate.SaveReplacingInverse());
    }
    void holdings()
    {
        const int cash = account(1, QStringLiteral("钱包"));
        const int card = account(3, QStringLiteral("信用卡"));
        const int dollars = account(2, QStringLiteral("美元户"), Usd);
        const int stocks = account(8, QStringLiteral("股票账户"));
        const int share = security(QStringLiteral("600001"), QStringLiteral("字画股份"), ShanghaiShare);
        for (const auto &[when, price] : {std::pair{day(2024, 3, 1), 100.0}, std::pair{day(2024, 4, 15), 150.0},
                                          std::pair{day(2024, 6, 1), 170.0}})
            closingPrice(share, when, price);
        incExp(cash, Salary, day(2024, 3, 5), 1000);
        incExp(card, Meals, day(2024, 3, 10), 500);
        moveIn(stocks, share, day(2024, 3, 20), 2); // two shares moved in
        incExp(dollars, Bonus, day(2024, 4, 2), 100);
        incExp(cash, Salary, day(2023, 12, 1), 10); // before the range: still held
    }
    TRptAssetTideFm *newTide(TDateTime Begin, TDateTime End)
    {
        auto *page = newPage<TRptAssetTideFm>();
        page->ReportSet->DateSectIndex = 11;
        page->ReportSet->SetBeginDate(Begin);
        page->ReportSet->SetEndDate(End);
        page->OptionsChanged();
        page->show();
        page->RefreshData();
        reporttest::pump();
        return page;
    }
    static QString label(TRptAssetTideFm *Page, const char *Name)
    {
        auto *l = Page->findChild<QLabel *>(QString::fromLatin1(Name));
        return l ? l->text() : QStringLiteral("<none>");
    }
};

TEST_F(RptAssetTide, MonthEndsValueHoldingsAtTheirLastPriceAndDebtsAsDebts)
{
    holdings();
    TRptAssetTideFm *page = newTide(day(2024, 3, 1), day(2024, 6, 30));
    EXPECT_TRUE(page->RzTabControl->isHidden());
    EXPECT_EQ(page->lbRPTCaption->text(), QStringLiteral("月资产变化走势图"));
    EXPECT_EQ(page->Months(),
              (QStringList{QStringLiteral("2024-03"), QStringLiteral("2024-04"), QStringLiteral("2024-05"), QStringLiteral("2024-06")}));
    // March: 1,010 cash and 2 × 100; April on: 700 in dollars and 2 × 150; June: 2 × 170.
    EXPECT_EQ(page->Assets(), (QList<double>{1210, 2010, 2010, 2050}));
    EXPECT_EQ(page->Debts(), (QList<double>{500, 500, 500, 500}));
    EXPECT_EQ(page->NetAssets(), (QList<double>{710, 1510, 1510, 1550}));
    EXPECT_EQ(page->Bar->SeriesNames(), (QStringList{QStringLiteral("资产"), QStringLiteral("负债"), QStringLiteral("净资产")}));
    EXPECT_DOUBLE_EQ(page->Bar->ValueAxisMax(), 2050 / 0.98);
    EXPECT_FALSE(page->Bar->PointsVisible());

    const QRectF plot = page->Bar->PlotRect();
    page->Bar->TrackPointer(QPointF(plot.right(), plot.center().y()));
    EXPECT_EQ(label(page, "Label7"), QStringLiteral("2024-06"));
    EXPECT_EQ(label(page, "Label4"), QStringLiteral("2050.00"));
    EXPECT_EQ(label(page, "Label5"), QStringLiteral("500.00"));
    EXPECT_EQ(label(page, "Label6"), QStringLiteral("1550.00"));
    page->Bar->TrackPointer(QPointF(plot.left(), plot.center().y()));
    EXPECT_EQ(label(page, "Label7"), QStringLiteral("2024-03"));
    reporttest::pump();
    reporttest::saveShot(page, QStringLiteral("assettide"));
}

TEST_F(RptAssetTide, AListedBondIsValuedOncePerUnit)
{
    const int stocks = account(8, QStringLiteral("证券"));
    const int bond = security(QStringLiteral("010301"), QStringLiteral("国债0301"), 3);
    const int share = security(QStringLiteral("600001"), QStringLiteral("股票X"), 1);
    // The bond's closing price is quoted per 100 of face value (the price row says so).
    closingPrice(bond, day(2024, 3, 15), 101);
    closingPrice(share, day(2024, 3, 15), 101);
    moveIn(stocks, bond, day(2024, 3, 2), 1000);
    moveIn(stocks, share, day(2024, 3, 2), 10);
    TRptAssetTideFm *page = newTide(day(2024, 3, 1), day(2024, 3, 31));
    // 1,000 of face value at 101 per 100 are 1,010; 10 shares at 101 are 1,010.
    EXPECT_EQ(page->Assets(), QList<double>{2020});
}

TEST_F(RptAssetTide, OneMonthShowsMarkersAndThePanelAtOnce)
{
    holdings();
    TRptAssetTideFm *page = newTide(day(2024, 4, 1), day(2024, 4, 30));
    EXPECT_EQ(page->Months(), QStringList{QStringLiteral("2024-04")});
    EXPECT_TRUE(page->Bar->PointsVisible());
    EXPECT_EQ(label(page, "Label7"), QStringLiteral("2024-04"));
    EXPECT_EQ(label(page, "Label6"), QStringLiteral("1510.00"));
}

TEST_F(RptAssetTide, TheChartStartsAtTheFirstTransactionAndTheFramesRangeIsStored)
{
    const int cash = account(1, QStringLiteral("钱包"));
    incExp(cash, Salary, day(2024, 2, 10), 300);
    // Years before the book's first transaction add no month.
    TRptAssetTideFm *page = newTide(day(2020, 1, 1), day(2024, 3, 31));
    EXPECT_EQ(page->Months(), (QStringList{QStringLiteral("2024-02"), QStringLiteral("2024-03")}));
    EXPECT_EQ(page->Assets(), (QList<double>{300, 300}));
    EXPECT_TRUE(boxes.empty());
    TLsIniFile ini;
    ini.FileName = rptSetFile();
    // The first build stores the set it was given; a refresh of the same months keeps it stored.
    EXPECT_TRUE(ini.ReadString(QStringLiteral("TRptAssetTideFm"), QStringLiteral("EndDate"), QString()).startsWith(QStringLiteral("2024-03-31")));
    page->Sprefurbish->click();
    EXPECT_TRUE(ini.ReadString(QStringLiteral("TRptAssetTideFm"), QStringLiteral("BeginDate"), QString()).startsWith(QStringLiteral("2020-01-01")));
    page->ReportDateSelOption->cbMonthTypeEndMonth->setCurrentIndex(4); // to May
    page->Sprefurbish->click();
    EXPECT_EQ(page->Months().size(), 4);
    EXPECT_EQ(page->ReportSet->GetEndDate(), day(2024, 5, 31));
    EXPECT_TRUE(ini.ReadString(QStringLiteral("TRptAssetTideFm"), QStringLiteral("EndDate"), QString()).startsWith(QStringLiteral("2024-05-31")));
}

TEST_F(RptAssetTide, ABookWithoutTransactionsDrawsNoMonth)
{
    for (int preset : {0, 11}) {
        auto *page = newPage<TRptAssetTideFm>();
        page->ReportSet->DateSectIndex = preset;
        page->ReportSet->SetBeginDate(day(2024, 1, 1));
        page->ReportSet->SetEndDate(day(2024, 2, 29));
        page->OptionsChanged();
        page->show();
        page->RefreshData();
        reporttest::pump();
        EXPECT_TRUE(page->Months().isEmpty()) << preset << " " << page->Months().size();
        EXPECT_TRUE(page->Assets().isEmpty()) << preset;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RptAssetTide, ARangeThatRunsBackwardsIsRefusedAndNeverStored)
{
    holdings();
    TRptAssetTideFm *page = newTide(day(2024, 3, 1), day(2024, 6, 30));
    reports::TReportDateSelOptionFrame *frame = page->ReportDateSelOption;
    frame->edtMonthTypeBeginYear->setValue(2024);
    frame->cbMonthTypeBeginMonth->setCurrentIndex(5); // June
    frame->edtMonthTypeEndYear->setValue(2023);       // to March of the year before
    page->Sprefurbish->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("开始月份不能晚于结束月份！"));
    // The chart and the stored period stay as they were.
    EXPECT_EQ(page->Months().size(), 4);
    EXPECT_EQ(page->ReportSet->GetBeginDate(), day(2024, 3, 1));
    EXPECT_EQ(page->ReportSet->GetEndDate(), day(2024, 6, 30));
    TLsIniFile ini;
    ini.FileName = rptSetFile();
    EXPECT_TRUE(ini.ReadString(QStringLiteral("TRptAssetTideFm"), QStringLiteral("EndDate"), QString()).startsWith(QStringLiteral("2024-06-30")));
    // The options dialog gets the set's own period, not the frame's.
    page->sbOption->pressed();
    EXPECT_EQ(page->ReportSet->GetEndDate(), day(2024, 6, 30));
}

TEST_F(RptAssetTide, AStoredRangeThatRunsBackwardsOpensOnThePagesOwnPeriod)
{
    holdings();
    {
        // A settings file of an earlier version that kept a reversed custom range.
        TReportSet stored;
        stored.GetIniFile()->FileName = rptSetFile();
        stored.Section = QStringLiteral("TRptAssetTideFm");
        stored.DateSectIndex = 11;
        stored.SetBeginDate(day(2024, 6, 1));
        stored.SetEndDate(day(2024, 3, 31));
        stored.SaveToIni();
    }
    auto *page = newPage<TRptAssetTideFm>();
    page->show();
    page->RefreshData();
    reporttest::pump();
    // The page's own period: this month (today is 2024-05-20), built without a word.
    EXPECT_EQ(page->ReportSet->DateSectIndex, 1);
    EXPECT_EQ(page->ReportSet->GetBeginDate(), day(2024, 5, 1));
    EXPECT_EQ(page->ReportSet->GetEndDate(), day(2024, 5, 31));
    EXPECT_EQ(page->Months(), QStringList{QStringLiteral("2024-05")});
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
}

TEST_F(RptAssetTide, AMissingRateIsNamedOverTheChart)
{
    holdings();
    TCurrencyPrice rate;
    ASSERT_TRUE(rate.LoadRate(Usd, Rmb));
    ASSERT_TRUE(rate.Delete());
    TRptAssetTideFm *page = newTide(day(2024, 4, 1), day(2024, 4, 30));
    EXPECT_EQ(page->Assets(), QList<double>{1410}); // 100 dollars at 1
    EXPECT_EQ(page->Bar->Title(), QStringLiteral("缺少汇率：美元"));
}

TEST_F(RptAssetTide, AShareNeverPricedIsWorthItsLatestDeal)
{
    const int stocks = account(8, QStringLiteral("证券"));
    const int bank = account(2, QStringLiteral("活期"));
    const int share = security(QStringLiteral("600036"), QStringLiteral("招商银行"), ShanghaiShare);
    std::unique_ptr<TStdTransaction> made = TStdTransaction::CreateByTransType(13, TransTableRecorded);
    auto *buy = dynamic_cast<TStockTrans *>(made.get());
    ASSERT_TRUE(buy);
    buy->SetSecuAcct(stocks);
    buy->ObjectID = share;
    buy->CashAcct = bank;
    buy->SetQuantity(Currency::fromUnits(500));
    buy->SetAmount(Currency::fromUnits(19250));
    buy->Price = 38.5;
    buy->SetTransDate(day(2024, 3, 4));
    ASSERT_TRUE(buy->Save());
    TRptAssetTideFm *page = newTide(day(2024, 3, 1), day(2024, 3, 31));
    // 500 at 38.50: 19,250 held, 19,250 owed by the current account.
    EXPECT_EQ(page->Assets(), QList<double>{19250});
    EXPECT_EQ(page->Debts(), QList<double>{19250});
    EXPECT_EQ(page->Bar->Title(), QStringLiteral("按最近成交价计：600036 招商银行"));
}

} // namespace
} // namespace rptassettide_test
