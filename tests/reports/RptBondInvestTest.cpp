// The investment overviews on a book of stock, fund and bond deals written line by line: every
// figure of a holding, the groups with the accounts' cash, the totals in the base currency, the
// money footers and the holdings pie, compared with sums the test takes from the book itself.
#include "InvestFixture.h"

#include "RptBondInvest.h"

#include "LsChart.h"
#include "tvDatetimePicker.h"
#include "WindowMessages.h"

#include "Gbk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTabBar>

namespace reporttest {
namespace bond_invest_test {
namespace {

using namespace reports;

constexpr int Ashares = 301, UsShares = 302;
constexpr int X = 5001, Y = 5002;

class Overview : public InvestBook
{
protected:
    void TearDown() override
    {
        page.reset();
        InvestBook::TearDown();
    }
    // The March deals of the A-share account: 1,000 of X bought for 10,005, 400 sold for 4,800,
    // X closing at 12.00 (and at 99 after the month).
    void shares()
    {
        stockAccount(Ashares, QStringLiteral("A股账户"));
        security(X, QStringLiteral("600001"), QStringLiteral("X股份"));
        cash(4, Ashares, QStringLiteral("2024-03-01"), 20000);
        dealing(13, Ashares, X, QStringLiteral("2024-03-05"), 1000, 10005, -10005);
        dealing(14, Ashares, X, QStringLiteral("2024-03-20"), -400, -4002, 4800);
        closingPrice(QStringLiteral("600001"), 3, QStringLiteral("2024-03-25"), 12);
        closingPrice(QStringLiteral("600001"), 3, QStringLiteral("2024-04-10"), 99);
    }
    // A dollar account (an A-share kind account kept in dollars) holding 10 of Y bought for 1,500.
    void dollarShares()
    {
        stockAccount(UsShares, QStringLiteral("美元账户"), 1, Usd);
        security(Y, QStringLiteral("AAPL"), QStringLiteral("苹果"), 10);
        dealing(13, UsShares, Y, QStringLiteral("2024-03-08"), 10, 1500, -1500, Usd);
        closingPrice(QStringLiteral("AAPL"), 3, QStringLiteral("2024-03-28"), 160);
    }
    template <class T = TRptBondInvestFM>
    T *openPage(bool ByAcct = false)
    {
        auto *p = NewReportPage<T>();
        page.reset(p);
        p->resize(1000, 700);
        setPeriod(*p->ReportSet, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
        p->ReportSet->GroupByAcct = ByAcct;
        return p;
    }
    // Sums of X's lines in the account over the period (or, with All, up to its end).
    double xSum(const QString &Expr, const QString &Where = QStringLiteral("1=1"))
    {
        return sum(QStringLiteral("select sum(%1) as V from TBStatement where AcctID=%2 and TransObjectID=%3 and "
                                  "TransDate<=#2024-03-31# and %4")
                       .arg(Expr)
                       .arg(Ashares)
                       .arg(X)
                       .arg(Where));
    }
    static QString two(double V) { return FormatAmount(2, true, std::abs(V)); }
    static QString four(double V) { return FormatAmount(4, true, std::abs(V)); }

    std::unique_ptr<TRptBondInvestFM> page;
};

TEST_F(Overview, OneShareAccountEveryFigureOfTheHolding)
{
    shares();
    const double bought = xSum(QStringLiteral("iif(Amount>0,Amount,0)"));
    const double sold = -xSum(QStringLiteral("iif(Amount<0,Amount,0)"));
    const double held = xSum(QStringLiteral("Amount"));
    const double cost = xSum(QStringLiteral("Cost"));
    const double invested = -xSum(QStringLiteral("iif(ESum<0,ESum,0)"));
    const double returned = xSum(QStringLiteral("iif(ESum>0,ESum,0)"));
    const double realised = xSum(QStringLiteral("iif(ESum>0,ESum+Cost,0)"));
    const double price = sum(QStringLiteral("select Price as V from TBSecuPrice where SecuCode=\"600001\" and "
                                            "Pricedate<=#2024-03-31# order by Pricedate desc"));
    ASSERT_DOUBLE_EQ(price, 12);
    const double avg = cost / held;
    const double value = held * price;
    const QString change = QString::number(std::trunc((price - avg) / avg * 10000) / 100, 'f', 2);

    TRptBondInvestFM *p = openPage();
    EXPECT_EQ(p->GetTitle(), QStringLiteral("股票投资一览表"));
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    ASSERT_EQ(p->AcctTypeCM->count(), 6);
    EXPECT_EQ(p->AcctTypeCM->currentText(), QStringLiteral("A股"));
    EXPECT_EQ(p->ReportSet->SecuTypeStr, QStringLiteral("1"));
    TReportDoc &doc = p->Report;
    // Columns: name, bought, buy average, sold, sell average, realised, held, average cost, price,
    // change, cost, market value, floating gain.
    const QStringList expected{QStringLiteral("600001X股份"), QString::number(bought), four(invested / bought),
                               QString::number(sold),          four(returned / sold),   two(realised),
                               QString::number(held),          four(avg),               four(price),
                               change,                         two(cost),               two(value),
                               two(value - cost)};
    EXPECT_EQ(linesWith(doc, QStringLiteral("600001X股份")).value(0), expected);
    EXPECT_EQ(expected, (QStringList{QStringLiteral("600001X股份"), QStringLiteral("1000"), QStringLiteral("10.0050"),
                                     QStringLiteral("400"), QStringLiteral("12.0000"), QStringLiteral("798.00"),
                                     QStringLiteral("600"), QStringLiteral("10.0050"), QStringLiteral("12.0000"),
                                     QStringLiteral("19.94"), QStringLiteral("6,003.00"), QStringLiteral("7,200.00"),
                                     QStringLiteral("1,197.00")}));
    // One group (the kind): its name heads it, no " 合计", the total and the money footer.
    const QStringList texts = textsIn(doc);
    EXPECT_TRUE(texts.contains(QStringLiteral("沪A股")));
    EXPECT_FALSE(texts.contains(QStringLiteral("合计")));
    EXPECT_EQ(linesWith(doc, QStringLiteral("总计")).value(0),
              (QStringList{QStringLiteral("总计"), two(realised), two(cost), two(value), two(value - cost)}));
    EXPECT_EQ(after(doc, QStringLiteral("投入资金：")), QStringLiteral("10,005.00"));
    EXPECT_EQ(after(doc, QStringLiteral("回笼资金：")), QStringLiteral("4,800.00"));
    EXPECT_EQ(after(doc, QStringLiteral("净回收：")), QStringLiteral("-5,205.00")); // red, and signed
    EXPECT_EQ(two(invested - returned), QStringLiteral("5,205.00"));
    EXPECT_TRUE(texts.contains(QStringLiteral("从2024-03-01到2024-03-31")));
    EXPECT_TRUE(doc.Landscape);

    ASSERT_TRUE(doc.ExportPdf(pdf));
    const QString printed = pdfText(pdf);
    for (const QString &figure : {QStringLiteral("7,200.00"), QStringLiteral("1,197.00"), QStringLiteral("19.94"),
                                  QStringLiteral("10,005.00"), QStringLiteral("5,205.00")})
        EXPECT_TRUE(printed.contains(figure)) << figure << printed;
    const QString target = folder.path() + QStringLiteral("/invest.xls");
    ASSERT_TRUE(p->ExportToFile(target));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString exported = gbk::decode(f.readAll());
    for (const QString &figure : {QStringLiteral("Size=2>798.00</td>"), QStringLiteral("7,200.00</td>"), QStringLiteral("5,205.00</td>")})
        EXPECT_TRUE(exported.contains(figure)) << figure << exported;
    shots(p, QStringLiteral("bond-invest"));
}

TEST_F(Overview, GroupedByAccountTheDollarGroupInDollarsAndTheTotalInYuan)
{
    shares();
    dollarShares();
    const double usd = rateToYuan(Usd);
    ASSERT_DOUBLE_EQ(usd, 7);
    TRptBondInvestFM *p = openPage(true);
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_TRUE(p->AcctGroupCk->isChecked());
    TReportDoc &doc = p->Report;
    // The account's row: the cash moved in and out in the period and its balance.
    const double in = sum(QStringLiteral("select sum(s.Amount) as V from TBStatement s, TBTransaction t where s.TransID=t.ID "
                                         "and t.TransType<=10 and s.AcctID=301 and s.TransObjectID=1 and s.Amount>0"));
    const double balance = sum(QStringLiteral("select sum(Amount) as V from TBStatement where AcctID=301 and TransObjectID=1"));
    const QStringList group = linesWith(doc, QStringLiteral("A股账户")).value(0);
    EXPECT_EQ(group, (QStringList{QStringLiteral("A股账户"), QStringLiteral("本期划入："), QString::number(in),
                                  QStringLiteral("本期划出："), QStringLiteral("0"), QStringLiteral("资金余额："), two(balance)}));
    // Two groups: each closes with " 合计" in its own currency.
    const QList<QStringList> subtotals = linesWith(doc, QStringLiteral("合计"));
    ASSERT_EQ(subtotals.size(), 2);
    EXPECT_EQ(subtotals.at(1), (QStringList{QStringLiteral("合计"), QStringLiteral("0"), QStringLiteral("1,500.00"),
                                            QStringLiteral("1,600.00"), QStringLiteral("100.00")}));
    EXPECT_EQ(after(doc, QStringLiteral("投入资金："), 1), QStringLiteral("1,500.00"));
    // The total converts the dollars at the current rate.
    EXPECT_EQ(linesWith(doc, QStringLiteral("总计")).value(0),
              (QStringList{QStringLiteral("总计"), QStringLiteral("798.00"), two(6003 + 1500 * usd), two(7200 + 1600 * usd),
                           two(1197 + 100 * usd)}));
    EXPECT_EQ(after(doc, QStringLiteral("投入资金："), 2), two(10005 + 1500 * usd));
    shots(p, QStringLiteral("bond-invest-grouped"));
}

TEST_F(Overview, AveragesWithoutBuysOrSalesAndAChangeWithoutCost)
{
    shares();
    security(5003, QStringLiteral("600003"), QStringLiteral("老股"));
    dealing(13, Ashares, 5003, QStringLiteral("2024-02-05"), 100, 800, -800); // before the period
    security(5004, QStringLiteral("600004"), QStringLiteral("送 股"));
    trans({15, QStringLiteral("2024-03-12"), Ashares, 5004, 50}, {{Ashares, 5004, 50}}); // free shares: no cost
    TRptBondInvestFM *p = openPage();
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    const QStringList old = linesWith(p->Report, QStringLiteral("600003老股")).value(0);
    ASSERT_EQ(old.size(), 13) << old.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(old.at(2), QStringLiteral("--")); // nothing bought in the period
    EXPECT_EQ(old.at(4), QStringLiteral("--")); // nothing sold
    // A name with blanks prints without them; no cost: the change is left empty.
    const QStringList free = linesWith(p->Report, QStringLiteral("600004送股")).value(0);
    ASSERT_FALSE(free.isEmpty());
    // Bought 50 for nothing, no price: worth 50 at 1.0000, and no change column.
    EXPECT_EQ(free, (QStringList{QStringLiteral("600004送股"), QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("0"),
                                 QStringLiteral("--"), QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("0"),
                                 QStringLiteral("1.0000"), QStringLiteral("0"), QStringLiteral("50.00"), QStringLiteral("50.00")}));
}

TEST_F(Overview, NineHeldSecuritiesMakeSevenSlicesAndTheRest)
{
    stockAccount(Ashares, QStringLiteral("A股账户"));
    for (int i = 1; i <= 9; ++i) {
        security(5100 + i, QStringLiteral("60010%1").arg(i), QStringLiteral("股票%1").arg(i));
        dealing(13, Ashares, 5100 + i, QStringLiteral("2024-03-02"), 100 * i, 1000 * i, -1000 * i);
        closingPrice(QStringLiteral("60010%1").arg(i), 3, QStringLiteral("2024-03-20"), 10);
    }
    loadBalances();
    TRptBondInvestFM *p = openPage();
    p->RefreshData();
    p->RzTabControl->setCurrentIndex(1);
    EXPECT_FALSE(p->PieCMtype->isHidden());
    EXPECT_TRUE(p->Panel->isHidden());
    EXPECT_EQ(p->ChartProperty->MaxSlices, 7);
    ASSERT_EQ(p->ChartProperty->PointCount(), 8);
    const QStringList marks = p->ChartProperty->MarkTexts();
    EXPECT_TRUE(marks.first().startsWith(QStringLiteral("股票9"))) << marks.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(marks.last().startsWith(QStringLiteral("其它"))) << marks.join(QLatin1Char('|')).toStdString();
    p->show();
    pump();
    shots(p, QStringLiteral("bond-invest-pie"));
    // The kind's filter without holdings: an empty pie.
    p->PieCMtype->setCurrentIndex(1);
    p->PieCMtypeSelect(1);
    EXPECT_EQ(p->ChartProperty->PointCount(), 0);
}

TEST_F(Overview, FundsInOneGroupWithTheirOwnCaptions)
{
    account(401, QStringLiteral("基金账户"), 10);
    fund(6001, QStringLiteral("000001"), QStringLiteral("稳健基金"));
    dealing(29, 401, 6001, QStringLiteral("2024-03-04"), 5000, 5050, -5050);
    closingPrice(QStringLiteral("000001"), 4, QStringLiteral("2024-03-29"), 1.1);
    auto *p = openPage<TRptOpenFundFM>();
    EXPECT_EQ(p->GetTitle(), QStringLiteral("基金一览表"));
    EXPECT_EQ(p->ReportSet->GetReportTitle(), QStringLiteral("基金投资一览表"));
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_EQ(p->Label3->text(), QStringLiteral("币种"));
    ASSERT_EQ(p->AcctTypeCM->count(), 1);
    EXPECT_EQ(p->AcctTypeCM->currentText(), QStringLiteral("人民币"));
    const QStringList texts = textsIn(p->Report);
    EXPECT_TRUE(texts.contains(QStringLiteral("基金名称")));
    EXPECT_TRUE(texts.contains(QStringLiteral("基金市值")));
    EXPECT_FALSE(texts.contains(QStringLiteral("合计")));
    const QStringList row = linesWith(p->Report, QStringLiteral("000001稳健基金")).value(0);
    EXPECT_EQ(row.value(11), QStringLiteral("5,500.00"));
    EXPECT_EQ(after(p->Report, QStringLiteral("投入资金：")), QStringLiteral("5,050.00"));
}

TEST_F(Overview, BondsWithInterestAndDatesAndPlainFooters)
{
    account(501, QStringLiteral("国债账户"), 9);
    bond(7001, QStringLiteral("2023年凭证式国债"), QStringLiteral("2030-03-10"), QStringLiteral("2024-06-10"));
    dealing(22, 501, 7001, QStringLiteral("2024-03-06"), 10000, 10000, -10000, 1, 100);
    trans({26, QStringLiteral("2024-03-15"), 501, 7001, 0, 300}, {{501, 7001, 0}, {501, 1, 300}});
    auto *p = openPage<TRPTNMarketBondFM>();
    EXPECT_EQ(p->GetTitle(), QStringLiteral("国债投资一览"));
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_FALSE(p->Report.Landscape);
    const QStringList row = linesWith(p->Report, QStringLiteral("2023年凭证式国债")).value(0);
    ASSERT_GE(row.size(), 5) << row.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(row.at(1), QStringLiteral("10000"));
    EXPECT_TRUE(row.contains(QStringLiteral("300.00")));
    EXPECT_EQ(row.last(), QStringLiteral("2030-03-10"));
    EXPECT_EQ(row.value(row.size() - 2), QStringLiteral("2024-06-10")); // the next interest day after today
    EXPECT_EQ(linesWith(p->Report, QStringLiteral("总计")).value(0), (QStringList{QStringLiteral("总计"), QStringLiteral("300.00")}));
    EXPECT_EQ(after(p->Report, QStringLiteral("投入资金：")), QStringLiteral("10,000.00"));
    EXPECT_EQ(after(p->Report, QStringLiteral("净投入：")), QStringLiteral("10,000.00"));
    shots(p, QStringLiteral("nmarket-bond"));
}

TEST_F(Overview, PeriodControlsAndFiltersFollowTheBook)
{
    shares();
    auto *p = openPage<TRptOpenFundFM>();
    p->RefreshData();
    EXPECT_FALSE(p->HasData());
    EXPECT_TRUE(p->AcctTypeCM->isHidden()) << "no fund is used: no currency to choose";
    EXPECT_TRUE(p->Label3->isHidden());
    // A fund bought since: the stale page's rebuild message fills the currencies, the report waits.
    account(401, QStringLiteral("基金账户"), 10);
    fund(6001, QStringLiteral("000001"), QStringLiteral("稳健基金"), Usd);
    dealing(29, 401, 6001, QStringLiteral("2024-03-04"), 100, 105, -105, Usd);
    win::SendMessageToWindow(p, UM_REBUILDREPORT);
    ASSERT_EQ(p->AcctTypeCM->count(), 1);
    EXPECT_EQ(p->AcctTypeCM->currentText(), QStringLiteral("美元"));
    EXPECT_FALSE(p->AcctTypeCM->isHidden());
    EXPECT_TRUE(p->Report.IsEmpty());
    // A typed date makes the period the user's own; a preset puts its dates into the pickers.
    p->edBeginDate->SetDate(day(2024, 3, 2));
    EXPECT_EQ(p->ReportSet->DateSectIndex, 11);
    EXPECT_EQ(p->CbDateSect->currentIndex(), 11);
    EXPECT_EQ(p->ReportSet->GetBeginDate(), day(2024, 3, 2));
    p->CbDateSect->setCurrentIndex(1);
    p->CbDateSectChange(1);
    EXPECT_EQ(p->ReportSet->DateSectIndex, 1);
    EXPECT_EQ(p->ReportSet->GetBeginDate(), day(2024, 5, 1));
    EXPECT_EQ(p->ReportSet->GetEndDate(), day(2024, 5, 31));
    p->AcctGroupCk->click();
    EXPECT_TRUE(p->ReportSet->GroupByAcct);
}

TEST_F(Overview, NoHoldingNoReport)
{
    stockAccount(Ashares, QStringLiteral("A股账户"));
    TRptBondInvestFM *p = openPage();
    p->RefreshData();
    EXPECT_FALSE(p->HasData());
    EXPECT_TRUE(p->Report.IsEmpty());
}

} // namespace
} // namespace bond_invest_test
} // namespace reporttest
