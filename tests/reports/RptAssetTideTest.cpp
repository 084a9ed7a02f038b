// The monthly asset trend on a book made from the template: cash, a dollar account at today's rate,
// a major asset valued at the last price on or before each month's end, and a loan counted as a
// debt; the single month with its markers and panel, the crosshair and the range of the frame.
#include "AssetSums.h"
#include "IncExpFixture.h"
#include "RptAssetTideFmUnit.h"
#include "UReportDateSelOptionFrame.h"

#include "ChartSidePanel.h"
#include "LsChart.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include <tuple>

namespace rptassettide_test {
namespace {

using namespace reporttest;
using reports::TRptAssetTideFm;

constexpr int House = 3, Loan = 4, Goods = 300;

class RptAssetTide : public incexptest::IncExpBook
{
protected:
    void SetUp() override
    {
        IncExpBook::SetUp();
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (3, \"房产\", 7, 1, 0, 0)"));
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (4, \"房贷\", 6, 1, 0, 0)"));
        exec(QStringLiteral("insert into TBStdTransObject (TransObjID, ObjectTypeID, ObjName) values (%1, 2, \"字画\")").arg(Goods));
        for (const auto &[date, price] : {std::pair{"2024-03-01", 100}, std::pair{"2024-04-15", 150}, std::pair{"2024-06-01", 170}})
            exec(QStringLiteral("insert into TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant) "
                                "values (#%1#, %2, 1, 1, %3)")
                     .arg(QString::fromLatin1(date)).arg(Goods).arg(price));
    }
    // One line of Quant units of Object on Acct.
    void line(int Acct, int Object, TDateTime Day, double Quant)
    {
        exec(QStringLiteral("insert into TBTransaction (TransType, TDate, CategoryID, AcctNo1, PersonID, Description) "
                            "values (0, #%1#, 0, %2, 0, \"\")")
                 .arg(dayText(Day)).arg(Acct));
        exec(QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                            "select max(ID), %1, 0, %2, %3, #%4# from TBTransaction")
                 .arg(Acct).arg(Object).arg(Quant).arg(dayText(Day)));
    }
    void holdings()
    {
        line(incexptest::Cash, 1, day(2024, 3, 5), 1000);
        line(Loan, 1, day(2024, 3, 10), -500);
        line(House, Goods, day(2024, 3, 20), 2);
        line(incexptest::Dollars, incexptest::Usd, day(2024, 4, 2), 100);
        line(incexptest::Cash, 1, day(2023, 12, 1), 10); // before the range: still held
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
        pump();
        return page;
    }
    static QString label(TRptAssetTideFm *Page, const char *Name)
    {
        auto *l = Page->findChild<QLabel *>(QString::fromLatin1(Name));
        return l ? l->text() : QStringLiteral("<none>");
    }
};

TEST_F(RptAssetTide, MonthEndsValueHoldingsAtTheirLastPriceAndLoansAsDebts)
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
    pump();
    saveShot(page, QStringLiteral("assettide"));
}

TEST_F(RptAssetTide, AnExchangeBondIsValuedPerHundredOfFaceValue)
{
    constexpr int Stocks = 5, Bond = 310, Share = 311;
    const QString shared = folder.path() + QStringLiteral("/lslink.mdb");
    ASSERT_TRUE(testenv::copyWritable(testenv::dataDir() + QStringLiteral("/lslink.mdb"), shared));
    conn.GetConnection()->attach(shared, QStringLiteral("lslink"));
    exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (%1, \"证券\", 8, 1, 0, 0)").arg(Stocks));
    for (const auto &[id, name, code, type] : {std::tuple{Bond, "国债0301", "010301", 3}, std::tuple{Share, "股票X", "600001", 1}}) {
        exec(QStringLiteral("insert into TBStdTransObject (TransObjID, ObjectTypeID, ObjName) values (%1, 3, \"%2\")")
                 .arg(id).arg(QString::fromUtf8(name)));
        exec(QStringLiteral("insert into TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType, IsOptional) "
                            "values (%1, \"%2\", \"%3\", %4, 1, 0)")
                 .arg(id).arg(QString::fromUtf8(name), QString::fromLatin1(code)).arg(type));
        native(QStringLiteral("INSERT INTO lslink.TBSecuPrice (SecuCode, Pricedate, Price, ObjectQuant, CurrType, ObjType) "
                              "VALUES ('%1', %2, 101, 1, 1, 3)").arg(QString::fromLatin1(code)).arg(day(2024, 3, 15)));
    }
    line(Stocks, Bond, day(2024, 3, 2), 1000);
    line(Stocks, Share, day(2024, 3, 2), 10);
    TRptAssetTideFm *page = newTide(day(2024, 3, 1), day(2024, 3, 31));
    // 1,000 units of the bond at 101 per 100 are 1,010; 10 shares at 101 are 1,010.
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

TEST_F(RptAssetTide, NoLinesPlotZerosAndTheFramesRangeIsStored)
{
    TRptAssetTideFm *page = newTide(day(2024, 1, 1), day(2024, 2, 29));
    EXPECT_EQ(page->Assets(), (QList<double>{0, 0}));
    EXPECT_EQ(page->NetAssets(), (QList<double>{0, 0}));
    EXPECT_TRUE(boxes.empty());
    TLsIniFile ini;
    ini.FileName = rptSetFile();
    // The first build stores the set it was given; a refresh of the same months keeps it stored.
    EXPECT_TRUE(ini.ReadString(QStringLiteral("TRptAssetTideFm"), QStringLiteral("EndDate"), QString()).startsWith(QStringLiteral("2024-02-29")));
    page->Sprefurbish->click();
    EXPECT_TRUE(ini.ReadString(QStringLiteral("TRptAssetTideFm"), QStringLiteral("BeginDate"), QString()).startsWith(QStringLiteral("2024-01-01")));
    page->ReportDateSelOption->cbMonthTypeEndMonth->setCurrentIndex(4); // to May
    page->Sprefurbish->click();
    EXPECT_EQ(page->Months().size(), 5);
    EXPECT_EQ(page->ReportSet->GetEndDate(), day(2024, 5, 31));
    EXPECT_TRUE(ini.ReadString(QStringLiteral("TRptAssetTideFm"), QStringLiteral("EndDate"), QString()).startsWith(QStringLiteral("2024-05-31")));
}

TEST_F(RptAssetTide, AMissingRateIsNamedOverTheChart)
{
    holdings();
    exec(QStringLiteral("delete from TBStdPrice where ObjectID=%1 or MessureObjectID=%1").arg(incexptest::Usd));
    reloadPrices();
    TRptAssetTideFm *page = newTide(day(2024, 4, 1), day(2024, 4, 30));
    EXPECT_EQ(page->Assets(), QList<double>{1410}); // 100 dollars at 1
    EXPECT_EQ(page->Bar->Title(), QStringLiteral("缺少汇率：") + reports::CurrencyName(incexptest::Usd));
}

} // namespace
} // namespace rptassettide_test
