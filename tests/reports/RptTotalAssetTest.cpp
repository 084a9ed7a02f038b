// The statement of assets, claims and debts and the asset composition pie on a book made from the
// template with known balances: every figure compared with sums taken straight from the book.
#include "ReportFixture.h"

#include "RptTotalAsset.h"

#include "Gbk.h"
#include "HomeCharts.h"
#include "PriceMemory.h"

#include <QFile>

namespace reporttest {
namespace total_asset_test {
namespace {

using namespace reports;

constexpr int Usd = 2;

class TotalAsset : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        if (HasFatalFailure())
            return;
        today = day(2024, 5, 15);
        exec(QStringLiteral("delete from TBStdPrice where ObjectID=%1 or MessureObjectID=%1").arg(Usd));
        exec(QStringLiteral("insert into TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant) "
                            "values (#2024-01-01#, %1, 1, 1, 7)").arg(Usd));
        exec(QStringLiteral("insert into TBPerson (ID, Name, Type) values (901, \"张三\", 0)"));
        m_savedPrices = PriceMemory;
        m_prices = std::make_unique<TPriceMemory>();
        m_prices->Load();
        PriceMemory = m_prices.get();
    }
    void TearDown() override
    {
        page.reset();
        pump();
        PriceMemory = m_savedPrices;
        m_prices.reset();
        ReportTest::TearDown();
    }

    void account(int Id, const QString &Name, int Kind, int Currency = 1)
    {
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, cacct, CurrType, Owner, HideFlag, WriteOff) "
                            "values (%1, \"%2\", %3, 0, %4, 0, 0, 0)").arg(Id).arg(Name).arg(Kind).arg(Currency));
    }
    // One transaction with its line on the account (in Object) and the outside world's counter-line.
    void line(int Acct, double Amount, const QString &Day, int Object = 1, int Person = 0)
    {
        exec(QStringLiteral("insert into TBTransaction (TransType, TDate, CategoryID, AcctNo1, PersonID, Description) "
                            "values (0, #%1#, 0, %2, %3, \"\")").arg(Day).arg(Acct).arg(Person));
        const int trans = value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M")).toInt();
        for (int acct : {Acct, -1})
            exec(QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) "
                                "values (%1, %2, 0, %3, %4, 0, #%5#)")
                     .arg(trans).arg(acct).arg(Object)
                     .arg(QString::number(acct == -1 ? -Amount : Amount, 'f', 2), Day));
    }
    void fixtureBook()
    {
        account(101, QStringLiteral("钱包"), 1);
        account(102, QStringLiteral("美元活期"), 2, Usd);
        account(103, QStringLiteral("信用卡A"), 3);
        account(104, QStringLiteral("借给张三"), 6);
        account(105, QStringLiteral("房贷"), 6);
        account(106, QStringLiteral("活期"), 2);
        line(101, 5000, QStringLiteral("2024-03-01"));
        line(102, 100, QStringLiteral("2024-03-02"), Usd);
        line(103, -1200, QStringLiteral("2024-03-03"));
        line(104, 3000, QStringLiteral("2024-03-04"), 1, 901);
        line(105, -10000, QStringLiteral("2024-03-05"));
        line(106, 250, QStringLiteral("2024-03-06"));
        line(106, -250, QStringLiteral("2024-03-07"));
        line(101, 999, QStringLiteral("2024-04-10")); // after the statement's day
    }

    // The book's own figures: an account's balance up to the day, in the base currency.
    double bookValue(int Acct, const QString &Day = QStringLiteral("2024-03-31"))
    {
        return value(QStringLiteral("select sum(s.Amount * iif(s.TransObjectID=1, 1, "
                                    "(select p.MessureQuant/p.ObjectQuant from TBStdPrice p where p.ObjectID=s.TransObjectID "
                                    "and p.MessureObjectID=1))) as V from TBStatement s where s.AcctID=%1 and s.TransDate<=#%2#")
                         .arg(Acct).arg(Day),
                     QStringLiteral("V")).toDouble();
    }

    TRptTotalAssetFm *openPage(const QString &EndDay = QStringLiteral("2024-03-31"))
    {
        page.reset(NewReportPage<TRptTotalAssetFm>());
        page->resize(900, 650);
        page->ReportSet->DateSectIndex = 11;
        const QDate d = QDate::fromString(EndDay, Qt::ISODate);
        page->ReportSet->SetBeginDate(day(2000, 1, 1));
        page->ReportSet->SetEndDate(day(d.year(), d.month(), d.day()));
        return page.get();
    }

    struct Figure
    {
        QString text;
        bool red = false;
        bool found = false;
    };
    // The amount printed right of Label on the same line of the report.
    Figure figure(const QString &Label)
    {
        Figure f;
        for (int p = 0; p < page->Report.PageCount(); ++p) {
            const QList<TPlacedMemo> memos = page->Report.PageMemos(p);
            for (const TPlacedMemo &m : memos)
                if (m.Memo.Text == Label)
                    for (const TPlacedMemo &a : memos)
                        if (a.Top == m.Top && a.Left > m.Left && (a.Align & Qt::AlignRight)) {
                            f.text = a.Memo.Text;
                            f.red = a.Memo.FontColor == QColor(Qt::red);
                            f.found = true;
                            return f;
                        }
        }
        return f;
    }
    QStringList texts()
    {
        QStringList all;
        for (int p = 0; p < page->Report.PageCount(); ++p)
            for (const TPlacedMemo &m : page->Report.PageMemos(p))
                all << m.Memo.Text;
        return all;
    }

    std::unique_ptr<TRptTotalAssetFm> page;

private:
    TPriceMemory *m_savedPrices = nullptr;
    std::unique_ptr<TPriceMemory> m_prices;
};

QString money(double Value) { return FormatAmount(2, true, std::abs(Value)); }

TEST_F(TotalAsset, StatementAtTheEndDateByKindWithNetWorth)
{
    fixtureBook();
    const double cash = bookValue(101), dollars = bookValue(102), card = bookValue(103), lent = bookValue(104),
                 mortgage = bookValue(105), empty = bookValue(106);
    ASSERT_DOUBLE_EQ(cash, 5000);
    ASSERT_DOUBLE_EQ(dollars, 700);
    ASSERT_DOUBLE_EQ(empty, 0);
    TRptTotalAssetFm *p = openPage();
    EXPECT_EQ(p->GetTitle(), QStringLiteral("资产与负债表"));
    EXPECT_EQ(p->ReportSet->GetReportTitle(), QStringLiteral("资产负债表"));
    for (int build = 0; build < 2; ++build) {
        p->RefreshData();
        ASSERT_TRUE(p->HasData());
        const std::vector<std::tuple<QString, double, bool>> cases{
            {QStringLiteral("现金"), cash, false},
            {QStringLiteral("活期"), dollars, false},
            {QStringLiteral("总资产小计"), cash + dollars, false},
            {QStringLiteral("债权小计"), lent, false},
            {QStringLiteral("债务小计"), card + mortgage, true},
            {QStringLiteral("净资产"), cash + dollars + lent + card + mortgage, true},
        };
        for (const auto &[label, expected, red] : cases) {
            const Figure f = figure(label);
            ASSERT_TRUE(f.found) << label;
            EXPECT_EQ(f.text, money(expected)) << label;
            EXPECT_EQ(f.red, red) << label;
        }
        EXPECT_EQ(figure(QStringLiteral("现金")).text, QStringLiteral("5,000.00"));
        EXPECT_EQ(figure(QStringLiteral("净资产")).text, QStringLiteral("2,500.00"));
        EXPECT_DOUBLE_EQ(p->NetWorth, -2500);
        const QStringList all = texts();
        EXPECT_FALSE(all.contains(QStringLiteral("钱包"))); // no grouping by account
        EXPECT_FALSE(all.contains(QStringLiteral("信用卡")));
        EXPECT_FALSE(all.join(QLatin1Char('|')).contains(QStringLiteral("缺少汇率")));
    }
    EXPECT_TRUE(boxes.empty());

    // Printed to PDF and exported: the same figures.
    ASSERT_TRUE(p->Report.ExportPdf(pdf));
    const QString printed = pdfText(pdf);
    for (const char *figureText : {"5,000.00", "700.00", "5,700.00", "3,000.00", "11,200.00", "2,500.00"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(figureText))) << figureText << printed;
    EXPECT_TRUE(printed.contains(QStringLiteral("净资产")));
    const QString target = folder.path() + QStringLiteral("/asset.xls");
    ASSERT_TRUE(p->ExportToFile(target));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString exported = gbk::decode(f.readAll());
    EXPECT_TRUE(exported.contains(QStringLiteral("#FF0000\" Size=2><b>11,200.00</td>"))) << exported;
    EXPECT_TRUE(exported.contains(QStringLiteral("<b>5,700.00</td>")));
    saveShot(p, QStringLiteral("total-asset"));
}

TEST_F(TotalAsset, GroupingByAccountAndPersonListsAccountsAndOwners)
{
    fixtureBook();
    exec(QStringLiteral("update TBStdAcct set Owner=901 where ID in (101, 104)"));
    account(107, QStringLiteral("零钱"), 1);
    line(107, 20.5, QStringLiteral("2024-03-08"));
    TRptTotalAssetFm *p = openPage();
    p->ReportSet->GroupByAcct = true;
    p->ReportSet->GroupByPerson = true;
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_TRUE(p->ckAcct->isChecked());
    EXPECT_TRUE(p->CkPer->isChecked());
    EXPECT_EQ(figure(QStringLiteral("钱包")).text, QStringLiteral("5,000.00"));
    EXPECT_EQ(figure(QStringLiteral("美元活期")).text, QStringLiteral("100.00")); // in its own currency
    EXPECT_EQ(figure(QStringLiteral("现金小计")).text, QStringLiteral("5,020.50"));
    EXPECT_EQ(figure(QStringLiteral("总资产小计")).text, QStringLiteral("5,720.50"));
    EXPECT_EQ(figure(QStringLiteral("信用卡A")).text, QStringLiteral("1,200.00"));
    EXPECT_TRUE(figure(QStringLiteral("信用卡A")).red);
    const QStringList all = texts();
    EXPECT_TRUE(all.contains(QStringLiteral("张三")));
    EXPECT_TRUE(all.contains(QStringLiteral("账户所有人")));
    EXPECT_TRUE(all.contains(QStringLiteral("账户")));
    saveShot(p, QStringLiteral("total-asset-grouped"));
}

TEST_F(TotalAsset, AmountRangeFiltersOnTheAccountValue)
{
    fixtureBook();
    TRptTotalAssetFm *p = openPage();
    p->ReportSet->EnabledAcctSum = true;
    p->ReportSet->AcctMinSum = QStringLiteral("1000");
    p->ReportSet->AcctMaxSum = QStringLiteral("1;drop table TBStdAcct"); // no number: no upper limit
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_EQ(figure(QStringLiteral("总资产小计")).text, QStringLiteral("5,000.00"));
    EXPECT_EQ(figure(QStringLiteral("债权小计")).text, QStringLiteral("3,000.00"));
    EXPECT_FALSE(figure(QStringLiteral("债务小计")).found);
    EXPECT_GT(count(QStringLiteral("from TBStdAcct")), 0);
    p->ReportSet->AcctMinSum = QStringLiteral("100000");
    p->RefreshData();
    EXPECT_FALSE(p->HasData());
}

TEST_F(TotalAsset, BuildingWritesNothingToTheBook)
{
    fixtureBook();
    const auto tables = [this] {
        jet::Statement st = conn.GetConnection()->prepare(QStringLiteral("select count(*) from sqlite_master"));
        return st.step() ? st.columnText(0).toInt() : -1;
    };
    const int before = tables();
    DataChangeCount = 0;
    TRptTotalAssetFm *p = openPage();
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(DataChangeCount, 0);
}

TEST_F(TotalAsset, ACurrencyWithoutRateIsNamedUnderTheReport)
{
    fixtureBook();
    exec(QStringLiteral("delete from TBStdPrice where ObjectID=%1 or MessureObjectID=%1").arg(Usd));
    PriceMemory->Load();
    TRptTotalAssetFm *p = openPage();
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    const QString all = texts().join(QLatin1Char('|'));
    EXPECT_TRUE(all.contains(QStringLiteral("缺少汇率：") + CurrencyName(Usd))) << all;
}

TEST_F(TotalAsset, RateKnownThroughTheBaseCurrencyCounts)
{
    // Euro priced in yuan only: dollars to euros go through the base currency.
    const int eur = value(QStringLiteral("select TransObjID as T from TBCurrency where TransObjID<>1 and TransObjID<>%1").arg(Usd),
                          QStringLiteral("T")).toInt();
    ASSERT_GT(eur, 0);
    exec(QStringLiteral("delete from TBStdPrice where ObjectID=%1 or MessureObjectID=%1").arg(eur));
    PriceMemory->Load();
    EXPECT_FALSE(PriceMemory->IsRateKnown(Usd, eur));
    exec(QStringLiteral("insert into TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant) "
                        "values (#2024-01-01#, %1, 1, 1, 8)").arg(eur));
    PriceMemory->Load();
    EXPECT_TRUE(PriceMemory->IsRateKnown(Usd, eur));
    EXPECT_TRUE(PriceMemory->IsRateKnown(eur, 1));
    EXPECT_TRUE(PriceMemory->IsRateKnown(1, eur));
    EXPECT_TRUE(PriceMemory->IsRateKnown(eur, eur));
}

TEST_F(TotalAsset, PieByKindOfAssetsAndOfDebts)
{
    fixtureBook();
    TLsChart chart;
    FillAssetChart(&chart, 0, true, nullptr);
    EXPECT_EQ(chart.Title(), QStringLiteral("资产构成图 (人民币)"));
    EXPECT_EQ(chart.MarkTexts().size(), 2);
    ASSERT_EQ(chart.PointCount(), 2);
    EXPECT_TRUE(chart.MarkTexts().at(0).startsWith(QStringLiteral("现金"))) << chart.MarkTexts().join(QLatin1Char('|'));
    FillAssetChart(&chart, 2, false, nullptr);
    EXPECT_EQ(chart.Title(), QStringLiteral("债务构成图 (人民币)"));
    ASSERT_EQ(chart.PointCount(), 2);
    EXPECT_TRUE(chart.MarkTexts().at(0).startsWith(QStringLiteral("房贷")));
    EXPECT_TRUE(chart.MarkTexts().at(1).startsWith(QStringLiteral("信用卡A")));
    // The centers' form without a report set gives the same slices.
    TLsChart center;
    ::FillAssetChart(&center, 2, false);
    EXPECT_EQ(center.MarkTexts(), chart.MarkTexts());
}

TEST_F(TotalAsset, PieShowsEightSlicesAndTheRestAsOther)
{
    for (int i = 1; i <= 10; ++i) {
        account(200 + i, QStringLiteral("账户%1").arg(i), 1);
        line(200 + i, i == 10 ? 0 : 100.0 * i, QStringLiteral("2024-03-01"));
    }
    TLsChart chart;
    FillAssetChart(&chart, 0, false, nullptr);
    ASSERT_EQ(chart.PointCount(), 9);
    EXPECT_TRUE(chart.MarkTexts().last().startsWith(QStringLiteral("其它"))) << chart.MarkTexts().join(QLatin1Char('|'));
    EXPECT_TRUE(chart.MarksVisible());
    account(300, QStringLiteral("一个很长的账户名称"), 1); // 18 GBK bytes
    line(300, 10000, QStringLiteral("2024-03-01"));
    FillAssetChart(&chart, 0, false, nullptr);
    EXPECT_FALSE(chart.MarksVisible());
}

TEST_F(TotalAsset, EmptyBookSaysNoDataOnALineOfItsOwn)
{
    TLsChart chart;
    FillAssetChart(&chart, 0, false, nullptr);
    EXPECT_EQ(chart.Title(), QStringLiteral("资产构成图 (人民币)<br>无数据"));
    EXPECT_EQ(chart.PointCount(), 0);
}

} // namespace
} // namespace total_asset_test
} // namespace reporttest
