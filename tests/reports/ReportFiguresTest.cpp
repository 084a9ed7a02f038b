// Figures the report pages print, on books written by the program's own writers: one holding shows
// one value on every page that values it; a holding without a closing price is valued at its latest
// deal and the report says so, and what lacks a price or rate is named; the monthly average sums
// past 32 bits, cuts each item's sum once and agrees between its first build and a refresh; an
// amount that is an exact half cent prints rounded away from zero.
#include "WrittenBook.h"

#include "BalanceMark.h"
#include "JetDate.h"

#include "RptCompareIncExp.h"
#include "RptHoldSecuInvest.h"
#include "RptIncExp.h"
#include "RptIncExpTideFmUnit.h"
#include "RptMonthIncExp.h"
#include "RptStockTrend.h"
#include "RptAssetTideFmUnit.h"
#include "RptDebtRights.h"
#include "RptTotalAsset.h"
#include "RptYearIncExp.h"
#include "RptAcctCapitalDetail.h"
#include "RptBondInvest.h"
#include "RptBondInvestDetail.h"
#include "RptBudget.h"
#include "RptCheckPrac.h"
#include "RptExchange.h"
#include "RptExchangeDetail.h"
#include "RptPracChangeDetail.h"
#include "PeriodPresets.h"
#include "ReportSet.h"
#include "RptBignessAsset.h"
#include "RptFundUse.h"
#include "Person.h"
#include "UReportDateSelOptionFrame.h"

#include "tvDatetimePicker.h"

#include "AccountList.h"
#include "DiagnoseData.h"
#include "MoneyProductManage.h"
#include "SavingAccountList.h"
#include "LsChart.h"
#include "FinanceCenter.h"
#include "Gbk.h"

#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QTabWidget>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QChart>
#include <QPieSeries>

#include <functional>
#include <numeric>
#include <map>

namespace report_figures_test {
namespace {

using namespace writtenbook;
using namespace reports;

// The printed lines: the visible texts of each row, trimmed, joined by "|", a red text marked "!".
QStringList lines(TReportDoc &Doc)
{
    QStringList out;
    for (int p = 0; p < Doc.PageCount(); ++p) {
        std::map<int, QStringList> rows;
        for (const TPlacedMemo &m : Doc.PageMemos(p))
            if (!m.Memo.Text.trimmed().isEmpty())
                rows[m.Top] << m.Memo.Text.trimmed() + (m.Memo.FontColor == QColor(Qt::red) ? QStringLiteral("!") : QString());
        for (const auto &[top, cells] : rows)
            out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The first line that holds Text.
QString lineWith(TReportDoc &Doc, const QString &Text)
{
    for (const QString &line : lines(Doc))
        if (line.contains(Text))
            return line;
    return QStringLiteral("<none>");
}

class Figures : public WrittenBook
{
protected:
    // A purchase paid from Bank (entered positive).
    void buy(int Stocks, int Bank, int Object, TDateTime Day, double Quantity, double Amount, double Price)
    {
        std::unique_ptr<TStdTransaction> made = TStdTransaction::CreateByTransType(13, TransTableRecorded);
        auto *t = dynamic_cast<TStockTrans *>(made.get());
        ASSERT_TRUE(t);
        t->SetSecuAcct(Stocks);
        t->ObjectID = Object;
        t->CashAcct = Bank;
        t->SetQuantity(Currency::fromDouble(Quantity));
        t->SetAmount(Currency::fromDouble(Amount));
        t->Price = Price;
        t->SetTransDate(Day);
        ASSERT_TRUE(t->Save());
    }
    TRptMonthIncExpfm *monthAverage(TDateTime Begin, TDateTime End)
    {
        auto *page = newPage<TRptMonthIncExpfm>();
        page->ReportSet->DateSectIndex = 11;
        page->ReportSet->SetBeginDate(Begin);
        page->ReportSet->SetEndDate(End);
        page->OptionsChanged();
        page->RefreshData();
        return page;
    }
};

TEST_F(Figures, OneHoldingShowsOneValueOnEveryPageThatValuesIt)
{
    const int bank = account(2, QStringLiteral("活期"));
    const int bonds = account(8, QStringLiteral("债券账户"));
    const int shares = account(8, QStringLiteral("股票账户"));
    const int bond = security(QStringLiteral("010107"), QStringLiteral("国债0107"), ShanghaiBond);
    const int share = security(QStringLiteral("600000"), QStringLiteral("浦发银行"), ShanghaiShare);
    // 1,000 of face value bought at 101 (per 100), 10 shares at 12; closing prices 102 and 12.50.
    buy(bonds, bank, bond, day(2024, 3, 4), 1000, 1010, 101);
    buy(shares, bank, share, day(2024, 3, 4), 10, 120, 12);
    closingPrice(bond, day(2024, 3, 15), 102);
    closingPrice(share, day(2024, 3, 15), 12.5);

    // The holdings report: the bond is worth 1,020.00.
    auto *holdings = newPage<TRptHoldSecuInvestFM>();
    holdings->RefreshData();
    EXPECT_TRUE(lineWith(holdings->Report, QStringLiteral("国债0107")).contains(QStringLiteral("|1,020.00|")))
        << lineWith(holdings->Report, QStringLiteral("国债0107")).toStdString();

    // The assets report: the bonds' account is worth 1,020.00.
    auto *assets = newPage<TRptTotalAssetFm>();
    assets->ReportSet->GroupByAcct = true;
    assets->RefreshData();
    EXPECT_TRUE(lineWith(assets->Report, QStringLiteral("债券账户")).endsWith(QStringLiteral("|1,020.00")))
        << lineWith(assets->Report, QStringLiteral("债券账户")).toStdString();

    // The market value trend on the price day and the monthly asset trend: 1,020 + 125.
    TRptStockTrendFM trend;
    trend.edBeginDate->SetDate(day(2024, 3, 1));
    trend.edEndDate->SetDate(day(2024, 3, 31));
    trend.Rebuild();
    const qsizetype at = trend.Dates.indexOf(day(2024, 3, 15));
    ASSERT_GE(at, 0);
    EXPECT_EQ(trend.MarketValues.at(at), 1145);
    auto *tide = newPage<TRptAssetTideFm>();
    tide->ReportSet->DateSectIndex = 11;
    tide->ReportSet->SetBeginDate(day(2024, 3, 1));
    tide->ReportSet->SetEndDate(day(2024, 3, 31));
    tide->OptionsChanged();
    tide->RefreshData();
    EXPECT_EQ(tide->Assets(), QList<double>{1145});
}

TEST_F(Figures, AHoldingWithoutAClosingPriceIsValuedAtItsLatestDealAndSaysSo)
{
    const int bank = account(2, QStringLiteral("活期"));
    const int stocks = account(8, QStringLiteral("股票账户"));
    const int bought = security(QStringLiteral("600036"), QStringLiteral("招商银行"), ShanghaiShare);
    const int given = security(QStringLiteral("600100"), QStringLiteral("同方股份"), ShanghaiShare);
    buy(stocks, bank, bought, day(2024, 3, 4), 500, 19250, 38.5);
    moveIn(stocks, given, day(2024, 3, 5), 100); // moved in: no deal price, no closing price

    auto *holdings = newPage<TRptHoldSecuInvestFM>();
    holdings->RefreshData();
    const QString row = lineWith(holdings->Report, QStringLiteral("招商银行"));
    // Price 38.50 and value 19,250.00 beside the average cost and the cost, never 1 a share.
    EXPECT_EQ(row.count(QStringLiteral("|38.5000|19,250.00|")), 2) << row.toStdString();
    EXPECT_TRUE(lines(holdings->Report).contains(QStringLiteral("按最近成交价计：600036 招商银行")))
        << lines(holdings->Report).join(QLatin1Char('\n')).toStdString();

    auto *assets = newPage<TRptTotalAssetFm>();
    assets->ReportSet->GroupByAcct = true;
    assets->RefreshData();
    // 19,250 for the bought shares and 100 at 1 for the shares never priced nor dealt.
    EXPECT_TRUE(lineWith(assets->Report, QStringLiteral("股票账户")).endsWith(QStringLiteral("|19,350.00")))
        << lineWith(assets->Report, QStringLiteral("股票账户")).toStdString();
    EXPECT_TRUE(lines(assets->Report).contains(QStringLiteral("缺少价格：600100 同方股份；按最近成交价计：600036 招商银行")))
        << lines(assets->Report).join(QLatin1Char('\n')).toStdString();

    // The portfolio pie and the cost chart value it so too.
    TStringValueList rows;
    AcctObjBalance->GetInvestDistribution(rows, Rmb);
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[2].Text, QStringLiteral("股票"));
    EXPECT_EQ(rows[2].Value, 19350);
    TCostPriceList costs;
    AcctObjBalance->GetSecuCostValues(costs, Rmb, day(2024, 5, 20));
    ASSERT_FALSE(costs.isEmpty());
    EXPECT_EQ(costs.first().Name, QStringLiteral("招商银行"));
    EXPECT_DOUBLE_EQ(costs.first().Value, 19250);
}

TEST_F(Figures, TheMonthlyAverageSumsPastThirtyTwoBits)
{
    const int cash = account(1, QStringLiteral("现金"));
    incExp(cash, Salary, day(2024, 1, 10), 30000000);
    incExp(cash, Meals, day(2024, 1, 11), 25000000.5);
    TRptMonthIncExpfm *page = monthAverage(day(2024, 1, 1), day(2024, 1, 31));
    const QStringList printed = lines(page->Report);
    EXPECT_TRUE(printed.contains(QStringLiteral("工资收入|30,000,000.00"))) << printed.join(QLatin1Char('\n')).toStdString();
    // An expense stays an expense: red, without its sign.
    EXPECT_TRUE(printed.contains(QStringLiteral("早午晚餐|-25,000,000.50!"))) << printed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("总计|4,999,999.50"))) << printed.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Figures, TheMonthlyAverageCutsEachItemsSumOnce)
{
    rate(Usd, 6.8317);
    const int first = account(2, QStringLiteral("美元一"), Usd);
    const int second = account(2, QStringLiteral("美元二"), Usd);
    // 1.33 dollars on each: 9.0862 yuan each (to the ten-thousandth), 18.1724 together.
    incExp(first, Bonus, day(2024, 1, 10), 1.33);
    incExp(second, Bonus, day(2024, 1, 12), 1.33);
    TRptMonthIncExpfm *page = monthAverage(day(2024, 1, 1), day(2024, 1, 31));
    EXPECT_TRUE(lines(page->Report).contains(QStringLiteral("奖金收入|18.17")))
        << lines(page->Report).join(QLatin1Char('\n')).toStdString();
}

TEST_F(Figures, TheMonthlyAveragesFirstBuildAndItsRefreshAgree)
{
    const int cash = account(1, QStringLiteral("现金"));
    // Today is 2024-05-20: "之前12月" runs from 2023-05-20, whole months 2023-05 to 2024-04.
    incExp(cash, Salary, day(2023, 5, 10), 1200);
    incExp(cash, Salary, day(2024, 1, 15), 600);
    {
        TReportSet stored;
        stored.GetIniFile()->FileName = rptSetFile();
        stored.Section = QStringLiteral("TRptMonthIncExpfm");
        stored.DateSectIndex = 10;
        stored.ListChild = true;
        stored.SaveToIni();
    }
    auto *page = newPage<TRptMonthIncExpfm>();
    page->show();
    page->RefreshData();
    reporttest::pump();
    const QString opened = lineWith(page->Report, QStringLiteral("工资收入"));
    EXPECT_EQ(opened, QStringLiteral("工资收入|150.00"));
    EXPECT_NE(lineWith(page->Report, QStringLiteral("从2023-05到2024-04")), QStringLiteral("<none>"));
    page->Sprefurbish->click();
    EXPECT_EQ(lineWith(page->Report, QStringLiteral("工资收入")), opened);
}

TEST_F(Figures, AnExactHalfCentPrintsRoundedAwayFromZero)
{
    const int cash = account(1, QStringLiteral("现金"));
    incExp(cash, Salary, day(2024, 5, 3), 1.005, QStringLiteral("半分"));
    incExp(cash, Meals, day(2024, 5, 4), 4367616.935, QStringLiteral("大额"));
    auto *page = newPage<TRptIncExpFm>();
    page->RefreshData();
    const QStringList printed = lines(page->Report);
    EXPECT_TRUE(lineWith(page->Report, QStringLiteral("半分")).contains(QStringLiteral("|1.01|"))) << printed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lineWith(page->Report, QStringLiteral("大额")).contains(QStringLiteral("|-4,367,616.94!|")))
        << printed.join(QLatin1Char('\n')).toStdString();
}

// A printed amount in cents ("-1,234.56!" is -123456).
qint64 cents(const QString &Text)
{
    QString t = Text;
    t.remove(QLatin1Char(',')).remove(QLatin1Char('!'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    EXPECT_TRUE(ok) << Text.toStdString();
    return qRound64(v * 100);
}

// The fields of the printed line that starts with Label.
QStringList fieldsOf(TReportDoc &Doc, const QString &Label)
{
    for (const QString &line : lines(Doc))
        if (line.startsWith(Label + QLatin1Char('|')))
            return line.split(QLatin1Char('|'));
    ADD_FAILURE() << "no line " << Label.toStdString() << "\n" << lines(Doc).join(QLatin1Char('\n')).toStdString();
    return {};
}

// Dollars shown in yuan: 1.33 dollars at 6.8317 are 9.086161 yuan, printed 9.09, and three of them
// are 27.258483, printed 27.26. Each account's value is taken to the cent before it is summed, so
// a footer prints the sum of the figures above it (27.27).
TEST_F(Figures, AssetFootersAddTheFiguresAboveThem)
{
    rate(Usd, 6.8317);
    for (const auto &[kind, name] : {std::pair{1, "美元现金"}, std::pair{2, "美元活期"}, std::pair{4, "美元支票"}})
        incExp(account(kind, QString::fromUtf8(name), Usd), Bonus, day(2024, 1, 10), 1.33);
    auto *page = newPage<TRptTotalAssetFm>();
    page->ReportSet->GroupByAcct = false;
    page->ReportSet->GroupByPerson = false;
    page->RefreshData();
    qint64 rows = 0;
    for (const char *kind : {"现金", "活期", "个人支票"}) {
        const QStringList row = fieldsOf(page->Report, QString::fromUtf8(kind));
        ASSERT_FALSE(row.isEmpty());
        EXPECT_EQ(row.last(), QStringLiteral("9.09")) << kind;
        rows += cents(row.last());
    }
    EXPECT_EQ(cents(fieldsOf(page->Report, QStringLiteral("总资产小计")).value(2)), rows);
    EXPECT_EQ(cents(fieldsOf(page->Report, QStringLiteral("净资产")).value(2)), rows);
    EXPECT_EQ(page->NetWorth, 27.27);
}

// Three dollar credit cards, each 1.33 dollars spent before the period and 1.33 in it, grouped by
// person and account and shown in yuan: every line's opening and change add up to its closing, and
// each footer column is the sum of the account lines above it.
TEST_F(Figures, DebtFootersAddTheFiguresAboveThem)
{
    rate(Usd, 6.8317);
    const QStringList cards{QStringLiteral("美元卡一"), QStringLiteral("美元卡二"), QStringLiteral("美元卡三")};
    for (const QString &name : cards) {
        const int card = account(3, name, Usd);
        incExp(card, Meals, day(2024, 1, 10), 1.33);
        incExp(card, Meals, day(2024, 2, 10), 1.33);
    }
    auto *page = newPage<TRptDebtRightsFm>();
    page->ReportSet->DateSectIndex = 11;
    page->ReportSet->SetBeginDate(day(2024, 2, 1));
    page->ReportSet->SetEndDate(day(2024, 2, 29));
    page->ReportSet->GroupByPerson = true;
    page->ReportSet->GroupByAcct = true;
    page->ReportSet->ListDetail = false;
    page->OptionsChanged();
    page->RefreshData();
    qint64 sums[3] = {0, 0, 0};
    for (const QString &name : cards) {
        const QStringList row = fieldsOf(page->Report, name);
        ASSERT_EQ(row.size(), 5) << row.join(QLatin1Char('|')).toStdString();
        // End -18.17 (2.66 dollars), change -9.09, so the opening printed is -9.08.
        EXPECT_EQ(row.mid(2), (QStringList{QStringLiteral("-9.08!"), QStringLiteral("-9.09!"), QStringLiteral("-18.17!")}));
        for (int n = 0; n < 3; ++n)
            sums[n] += cents(row.at(2 + n));
    }
    for (const QString &footer : {QStringLiteral("无"), QStringLiteral("债务本金合计")}) {
        const QStringList row = fieldsOf(page->Report, footer);
        ASSERT_EQ(row.size(), 5) << footer.toStdString() << " " << row.join(QLatin1Char('|')).toStdString();
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(cents(row.at(2 + n)), sums[n]) << footer.toStdString() << " column " << n;
        EXPECT_EQ(cents(row.at(2)) + cents(row.at(3)), cents(row.at(4))) << footer.toStdString();
    }
}

// The printed lines that start with Label, in order.
QList<QStringList> rowsOf(TReportDoc &Doc, const QString &Label)
{
    QList<QStringList> rows;
    for (const QString &line : lines(Doc))
        if (line.startsWith(Label + QLatin1Char('|')))
            rows << line.split(QLatin1Char('|'));
    return rows;
}

// The amounts of a printed row, in cents, in the order they print (names and currencies left out).
QList<qint64> amountsOf(const QStringList &Row)
{
    static const QRegularExpression amount(QStringLiteral("^-?[0-9,]+\\.[0-9]{2}!?$"));
    QList<qint64> out;
    for (const QString &field : Row.mid(1))
        if (amount.match(field).hasMatch())
            out << cents(field);
    return out;
}

// Dollar lines at 6.8317 whose conversions round differently line by line than summed, and whose
// figures to the cent add up differently than their exact sums:
//   奖金收入 0.01 + 0.02 dollars: 0.0683 + 0.1366 = 0.2049 yuan, 0.20 (the sum converted, 0.204951,
//     is 0.2050 and would print 0.21);
//   工资收入 0.50 dollars: 3.41585, 3.4158 to the ten-thousandth (half to even), 3.42;
//   加班收入 0.01 + 3.08 dollars: 0.0683 + 21.0416 = 21.1099, 21.11 (as a monthly average, cut: 21.10;
//     the sum converted, 21.109953, is 21.1100);
//   早午晚餐 and 水果零食 48.50 dollars each, on two cards: 331.33745, 331.3374 each (half to even),
//     printed 331.34 each, so 662.68 together where their exact sum, 662.6748, is 662.67.
// Every page prints the one figure of each category (the monthly average cuts it to the cent), every
// total the sum of the figures printed above it, and a difference or a net figure the difference of
// the figures it stands beside.
class TiedFigures : public Figures
{
protected:
    void SetUp() override
    {
        Figures::SetUp();
        if (HasFatalFailure())
            return;
        rate(Usd, 6.8317);
        const int cash = account(1, QStringLiteral("美元现金"), Usd);
        const int current = account(2, QStringLiteral("美元活期"), Usd);
        incExp(cash, Bonus, day(2024, 1, 10), 0.01);
        incExp(cash, Bonus, day(2024, 1, 11), 0.02);
        incExp(cash, Salary, day(2024, 1, 12), 0.50);
        incExp(account(2, QStringLiteral("美元卡一"), Usd), Meals, day(2024, 1, 13), 48.50);
        // The fruit is the first person's: grouped by person, the two cards' expenses print apart.
        TIncExp fruit;
        fruit.SetAcctID(account(2, QStringLiteral("美元卡二"), Usd));
        fruit.SetCategory(Fruit);
        fruit.SetSum(Currency::fromDouble(48.50));
        fruit.SetTransDate(day(2024, 1, 14));
        fruit.PersonID = 1;
        ASSERT_TRUE(fruit.Save());
        TLsQuery q;
        ASSERT_TRUE(q.OpenSQL(QStringLiteral("select Name from TBPerson where ID=1")));
        ASSERT_FALSE(q.Eof());
        person = q.FieldByName(u"Name")->AsString().trimmed();
        incExp(current, Overtime, day(2024, 1, 15), 0.01);
        incExp(current, Overtime, day(2024, 1, 16), 3.08);
    }
    static constexpr int Overtime = 103; // 加班收入, under 职业收入
    QString person;
    int third = 0;
    // January 2025: 0.50 dollars of meals on each of two cards, the first person's on the first
    // card (3.41585, 3.4158 each: 3.42 a card or a person, 6.83 together), and 0.10 dollars of fruit
    // refunded onto the second (0.68317: +0.68 in an expense category).
    void refundMonth()
    {
        TIncExp meals;
        third = account(2, QStringLiteral("美元卡三"), Usd);
        meals.SetAcctID(third);
        meals.SetCategory(Meals);
        meals.SetSum(Currency::fromDouble(0.50));
        meals.SetTransDate(day(2025, 1, 6));
        meals.PersonID = 1;
        ASSERT_TRUE(meals.Save());
        const int fourth = account(2, QStringLiteral("美元卡四"), Usd);
        incExp(fourth, Meals, day(2025, 1, 7), 0.50);
        incExp(fourth, Fruit, day(2025, 1, 8), -0.10);
    }
    void january(TReportSet &Set)
    {
        Set.DateSectIndex = 11;
        Set.SetBeginDate(day(2024, 1, 1));
        Set.SetEndDate(day(2024, 1, 31));
    }
    // A report's January (or a chart's month) in cents: income, expense and balance.
    static QList<qint64> inCents(double Income, double Expense, double Balance)
    {
        return QList<qint64>{qRound64(Income * 100), qRound64(Expense * 100), qRound64(Balance * 100)};
    }
    // The printed income and expense (positive) of a report's rows, in cents; the balance their difference.
    static QList<qint64> printedOf(TReportDoc &Doc, const QString &Income, const QString &Expense, int Column)
    {
        QList<qint64> out;
        for (const QString &total : {Income, Expense}) {
            const QList<QStringList> rows = rowsOf(Doc, total);
            out << (rows.isEmpty() ? 0 : amountsOf(rows[0]).value(Column));
        }
        out[1] = -out[1];
        out << out[0] - out[1];
        return out;
    }
    // The page's chart tab, built.
    static void chartOf(TReportFormFm &Page)
    {
        Page.show();
        Page.RzTabControl->setCurrentIndex(1);
        reporttest::pump();
        Page.BuildChart();
    }
    // The trend over the report's month (January unless given), grouped as the report is (by parent
    // or by kind alone, by account, by person): its income, expense and balance in cents.
    QList<qint64> trendOf(int Year, bool ByParent, bool ByChild, const TReportSet &Report, int Month = 1)
    {
        auto *trend = newPage<TRptIncExpTideFm>();
        TReportSet &s = *trend->ReportSet;
        s.DateSectIndex = 11;
        s.SetBeginDate(day(Year, Month, 1));
        s.SetEndDate(day(Year, Month, QDate(Year, Month, 1).daysInMonth()));
        s.GroupByCategory = ByParent;
        s.ListChild = ByChild;
        s.GroupByAcct = Report.GroupByAcct;
        s.GroupByPerson = Report.GroupByPerson;
        trend->OptionsChanged();
        trend->show();
        trend->RefreshData();
        reporttest::pump();
        EXPECT_EQ(trend->Income().size(), 1);
        return trend->Income().isEmpty() ? QList<qint64>{}
                                         : inCents(trend->Income()[0], trend->Expense()[0], trend->Balance()[0]);
    }
    // The monthly income and expense trend over January 2024, drawn.
    TRptIncExpTideFm *januaryTrend()
    {
        auto *page = newPage<TRptIncExpTideFm>();
        january(*page->ReportSet);
        page->OptionsChanged();
        page->show();
        page->RefreshData();
        reporttest::pump();
        return page;
    }
};

// A total printed on a page and the rows it adds up (the n-th printed row of a label; a part's
// figures added, or taken off with a minus).
struct TFooting
{
    QString Total;
    int Nth = 0;
    QList<std::pair<QString, int>> Parts;
};

struct TFigurePage
{
    const char *Page;
    // A report page: built for January 2024; its columns that hold the month, and each category's
    // figure there; its totals.
    std::function<TReportDoc *()> Report = {};
    QList<int> Columns = {};
    std::map<QString, QString> Figures = {};
    QList<TFooting> Footings = {};
    bool Differences = false; // each row's third amount is its first less its second
    // A trend chart: January's three figures, the third the first less the second.
    std::function<std::array<double, 3>()> Trend = {};
    std::array<double, 3> Expected{};
};

TEST_F(TiedFigures, EveryPageConvertsEachLineAndEveryTotalAddsUpItsRows)
{
    const QString salary = QStringLiteral("工资收入"), bonus = QStringLiteral("奖金收入"), overtime = QStringLiteral("加班收入"),
                  meals = QStringLiteral("早午晚餐"), fruit = QStringLiteral("水果零食"), job = QStringLiteral("职业收入"),
                  food = QStringLiteral("食品酒水");
    const std::map<QString, QString> rounded{{salary, QStringLiteral("3.42")}, {bonus, QStringLiteral("0.20")},
                                             {overtime, QStringLiteral("21.11")}, {meals, QStringLiteral("-331.34!")},
                                             {fruit, QStringLiteral("-331.34!")}};
    auto parts = [](std::initializer_list<QString> Labels) {
        QList<std::pair<QString, int>> out;
        for (const QString &l : Labels)
            out << std::pair{l, 0};
        return out;
    };
    // A parent's total adds its own row and its children's.
    const QList<TFooting> parents{{job + QStringLiteral("合计"), 0, parts({job, salary, bonus, overtime})},
                                  {food + QStringLiteral("合计"), 0, parts({food, meals, fruit})}};
    auto with = [&](QList<TFooting> More) { return parents + More; };
    // The summed daily report by child category over a period, and its footings.
    auto summedDaily = [&](std::function<void(TReportSet &)> Period) {
        return [&, Period] {
            auto *page = newPage<TRptIncExpFm>();
            Period(*page->ReportSet);
            page->ReportSet->ListCategory = 2;
            page->ReportSet->ListDetail = false;
            page->OptionsChanged();
            page->RefreshData();
            return &page->Report;
        };
    };
    const QList<TFooting> dailyFootings =
        with({{QStringLiteral("收入"), 0, parts({job + QStringLiteral("合计")})},
              {QStringLiteral("支出"), 0, parts({food + QStringLiteral("合计")})},
              {QStringLiteral("收入小计:"), 0, parts({job + QStringLiteral("合计")})},
              {QStringLiteral("支出小计:"), 0, parts({food + QStringLiteral("合计")})},
              {QStringLiteral("合计:"), 0, parts({QStringLiteral("收入小计:"), QStringLiteral("支出小计:")})}});
    const QList<TFigurePage> pages{
        {"日报表", summedDaily([&](TReportSet &Set) { january(Set); }), {0}, rounded, dailyFootings},
        // Over "所有" (the book's first to last day: every line of the book) the same figures.
        {"日报表，所有",
         summedDaily([](TReportSet &Set) {
             TDateTime first = 0, last = 0;
             GetPeriodDates(reports::PeriodAll, first, last);
             Set.DateSectIndex = reports::PeriodAll;
             Set.SetBeginDate(first);
             Set.SetEndDate(last);
         }),
         {0}, rounded, dailyFootings},
        {"年度收支统计",
         [&] {
             auto *page = newPage<TRptYearIncExpFm>();
             page->ReportSet->SetBeginDate(day(2024, 1, 1));
             page->ReportSet->SetEndDate(day(2024, 12, 31));
             page->ReportSet->ListChild = true;
             page->ReportSet->GroupDateSect = 0;
             page->BuildReport();
             return &page->Report;
         },
         {0, 12}, rounded,
         with({{QStringLiteral("收入小计："), 0, parts({job + QStringLiteral("合计")})},
               {QStringLiteral("支出小计："), 0, parts({food + QStringLiteral("合计")})},
               {QStringLiteral("合计："), 0, parts({QStringLiteral("收入小计："), QStringLiteral("支出小计：")})}})},
        {"日报表，按人员",
         [&] {
             auto *page = newPage<TRptIncExpFm>();
             january(*page->ReportSet);
             page->ReportSet->ListCategory = 2;
             page->ReportSet->ListDetail = false;
             page->ReportSet->GroupByPerson = true;
             page->OptionsChanged();
             page->RefreshData();
             return &page->Report;
         },
         {}, {},
         {{QStringLiteral("无"), 0, {{QStringLiteral("收入"), 0}, {QStringLiteral("支出"), 0}}},
          {person, 0, {{QStringLiteral("支出"), 1}}},
          {QStringLiteral("收入小计:"), 0, {{QStringLiteral("收入"), 0}}},
          {QStringLiteral("支出小计:"), 0, {{QStringLiteral("支出"), 0}, {QStringLiteral("支出"), 1}}},
          {QStringLiteral("合计:"), 0, {{QStringLiteral("无"), 0}, {person, 0}}}}},
        {"年度收支统计，按人员",
         [&] {
             auto *page = newPage<TRptYearIncExpFm>();
             page->ReportSet->SetBeginDate(day(2024, 1, 1));
             page->ReportSet->SetEndDate(day(2024, 12, 31));
             page->ReportSet->ListChild = true;
             page->ReportSet->GroupByPerson = true;
             page->ReportSet->GroupDateSect = 1;
             page->BuildReport();
             return &page->Report;
         },
         {}, {},
         {{QStringLiteral("无小计："), 0, parts({job + QStringLiteral("合计")})},
          {QStringLiteral("无小计："), 1, {{food + QStringLiteral("合计"), 0}}},
          {person + QStringLiteral("小计："), 0, {{food + QStringLiteral("合计"), 1}}},
          {QStringLiteral("收入小计："), 0, {{QStringLiteral("无小计："), 0}}},
          {QStringLiteral("支出小计："), 0, {{QStringLiteral("无小计："), 1}, {person + QStringLiteral("小计："), 0}}},
          {QStringLiteral("合计："), 0, parts({QStringLiteral("收入小计："), QStringLiteral("支出小计：")})}}},
        {"两段时间收支对比",
         [&] {
             auto *page = newPage<TRptCompareIncExpFm>();
             january(*page->ReportSet);
             // The second period from the 11th: the bonus of 0.02 dollars alone, 0.14.
             page->ReportSet->DateSectIndex2 = 11;
             page->ReportSet->SetBeginDate2(day(2024, 1, 11));
             page->ReportSet->SetEndDate2(day(2024, 1, 31));
             page->ReportSet->ListChild = true;
             page->BuildReport();
             return &page->Report;
         },
         {0}, rounded,
         with({{QStringLiteral("小计"), 0, parts({job + QStringLiteral("合计")})},
               {QStringLiteral("小计"), 1, parts({food + QStringLiteral("合计")})},
               {QStringLiteral("总计"), 0, {{QStringLiteral("小计"), 0}, {QStringLiteral("小计"), 1}}}}),
         true},
        {"月平均收支表",
         [&] {
             TRptMonthIncExpfm *page = monthAverage(day(2024, 1, 1), day(2024, 1, 31));
             return &page->Report;
         },
         {0},
         {{salary, QStringLiteral("3.41")}, {bonus, QStringLiteral("0.20")}, {overtime, QStringLiteral("21.10")},
          {meals, QStringLiteral("-331.33!")}, {fruit, QStringLiteral("-331.33!")}},
         with({{QStringLiteral("小计"), 0, parts({job + QStringLiteral("合计")})},
               {QStringLiteral("小计"), 1, parts({food + QStringLiteral("合计")})},
               {QStringLiteral("合计"), 0, {{QStringLiteral("小计"), 0}, {QStringLiteral("小计"), 1}}},
               {QStringLiteral("总计"), 0, parts({QStringLiteral("合计")})}})},
        {"月资产变化走势图", {}, {}, {}, {}, false,
         [&] {
             auto *page = newPage<TRptAssetTideFm>();
             january(*page->ReportSet);
             page->OptionsChanged();
             page->RefreshData();
             if (page->Assets().size() != 1)
                 return std::array<double, 3>{};
             return std::array<double, 3>{page->Assets()[0], page->Debts()[0], page->NetAssets()[0]};
         },
         // Assets 0.53 and 3.09 dollars: 3.6208 + 21.1100; debts the two cards, 331.3374 each,
         // 331.34 as the balance sheet prints each account.
         {24.73, 662.68, -637.95}},
        {"月收支走势图", {}, {}, {}, {}, false,
         [&] {
             TRptIncExpTideFm *page = januaryTrend();
             if (page->Income().size() != 1)
                 return std::array<double, 3>{};
             return std::array<double, 3>{page->Income()[0], page->Expense()[0], page->Balance()[0]};
         },
         // The month's totals as the daily report prints them: 331.34 for each expense category.
         {24.73, 662.68, -637.95}},
    };
    for (const TFigurePage &c : pages) {
        SCOPED_TRACE(c.Page);
        if (c.Trend) {
            const std::array<double, 3> shown = c.Trend();
            for (size_t i = 0; i < shown.size(); ++i)
                EXPECT_EQ(qRound64(shown[i] * 100), qRound64(c.Expected[i] * 100)) << "figure " << i << ": " << shown[i];
            EXPECT_EQ(qRound64(shown[0] * 100) - qRound64(shown[1] * 100), qRound64(shown[2] * 100));
            continue;
        }
        TReportDoc &doc = *c.Report();
        const QString printed = lines(doc).join(QLatin1Char('\n'));
        auto amounts = [&](const QString &Label, int Nth) {
            const QList<QStringList> rows = rowsOf(doc, Label);
            if (Nth >= rows.size()) {
                ADD_FAILURE() << "no line " << Label.toStdString() << " #" << Nth << "\n" << printed.toStdString();
                return QList<qint64>();
            }
            return amountsOf(rows[Nth]);
        };
        for (const auto &[category, figure] : c.Figures) {
            const QList<QStringList> rows = rowsOf(doc, category);
            ASSERT_EQ(rows.size(), 1) << category.toStdString() << "\n" << printed.toStdString();
            const QStringList shown = rows[0].mid(1);
            for (int column : c.Columns)
                EXPECT_EQ(shown.value(column), figure) << category.toStdString() << " column " << column;
        }
        for (const TFooting &f : c.Footings) {
            const QList<qint64> total = amounts(f.Total, f.Nth);
            QList<qint64> sum(total.size(), 0);
            for (const auto &[label, nth] : f.Parts) {
                const QList<qint64> part = amounts(label, nth);
                ASSERT_EQ(part.size(), total.size()) << label.toStdString() << " in " << f.Total.toStdString();
                for (qsizetype i = 0; i < part.size(); ++i)
                    sum[i] += part[i];
            }
            EXPECT_FALSE(total.isEmpty()) << f.Total.toStdString();
            EXPECT_EQ(total, sum) << f.Total.toStdString() << " #" << f.Nth << "\n" << printed.toStdString();
        }
        if (!c.Differences)
            continue;
        for (const QString &line : lines(doc)) {
            const QList<qint64> row = amountsOf(line.split(QLatin1Char('|')));
            if (row.size() == 3)
                EXPECT_EQ(row[0] - row[1], row[2]) << line.toStdString();
        }
    }
}

// A month's income, expense and balance wherever a page shows them beside its report are the totals
// that report prints as it is set: the daily report's chart and the yearly overview's month bars add
// the report's printed rows (its children, its parents, its kinds alone, by account, by person),
// income and expense as the report tells them apart (by the category's kind: a refund into an
// expense category lessens the expense). The trend set as a report is (kinds alone, parents,
// children, by account, by person) shows the month as that report prints it, a month with a refund
// too.
TEST_F(TiedFigures, ChartsShowTheMonthsTotalsAsTheReportPrintsThem)
{
    refundMonth();
    struct TChartCase
    {
        const char *Page;
        int Year;
        std::function<void(TReportSet &)> Set;
        bool Yearly = false;
    };
    auto daily = [](int ListCategory, bool ByAcct, bool ByPerson) {
        return [=](TReportSet &s) {
            s.ListCategory = ListCategory;
            s.GroupByAcct = ByAcct;
            s.GroupByPerson = ByPerson;
        };
    };
    auto yearly = [](bool ListChild, bool ByPerson) {
        return [=](TReportSet &s) {
            s.ListChild = ListChild;
            s.GroupByPerson = ByPerson;
        };
    };
    const QList<TChartCase> cases{
        {"日报表，列子项目", 2024, daily(2, false, false)},
        {"日报表，列父项目", 2024, daily(1, false, false)},
        {"日报表，只列收支", 2024, daily(0, false, false)},
        {"日报表，列子项目，有退款", 2025, daily(2, false, false)},
        {"日报表，按账户", 2025, daily(2, true, false)},
        {"日报表，按人员", 2025, daily(2, false, true)},
        {"日报表，只列收支，按账户", 2024, daily(0, true, false)},
        {"日报表，列父项目，有退款", 2025, daily(1, false, false)},
        {"日报表，列父项目，按账户", 2025, daily(1, true, false)},
        {"日报表，列父项目，按人员", 2025, daily(1, false, true)},
        {"日报表，只列收支，有退款", 2025, daily(0, false, false)},
        {"日报表，只列收支，按账户，有退款", 2025, daily(0, true, false)},
        {"年度收支统计，列出二级收支项目", 2024, yearly(true, false), true},
        {"年度收支统计", 2024, yearly(false, false), true},
        {"年度收支统计，有退款", 2025, yearly(false, false), true},
        {"年度收支统计，按人员", 2025, yearly(false, true), true},
    };
    for (const TChartCase &c : cases) {
        SCOPED_TRACE(c.Page);
        if (c.Yearly) {
            auto *page = newPage<TRptYearIncExpFm>();
            page->ReportSet->SetBeginDate(day(c.Year, 1, 1));
            page->ReportSet->SetEndDate(day(c.Year, 12, 31));
            page->ReportSet->GroupDateSect = 0;
            c.Set(*page->ReportSet);
            page->BuildReport();
            // January's column.
            const QList<qint64> printed = printedOf(page->Report, QStringLiteral("收入小计："), QStringLiteral("支出小计："), 0);
            chartOf(*page);
            const double income = page->MonthIncome()[0].toDouble(), expense = page->MonthExpense()[0].toDouble();
            EXPECT_EQ(inCents(income, expense, income - expense), printed) << lines(page->Report).join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(trendOf(c.Year, page->ReportSet->GroupByCategory, page->ReportSet->ListChild, *page->ReportSet), printed)
                << "月收支走势图";
            continue;
        }
        auto *page = newPage<TRptIncExpFm>();
        page->ReportSet->DateSectIndex = 11;
        page->ReportSet->SetBeginDate(day(c.Year, 1, 1));
        page->ReportSet->SetEndDate(day(c.Year, 1, 31));
        page->ReportSet->ListDetail = false;
        c.Set(*page->ReportSet);
        page->OptionsChanged();
        page->RefreshData();
        const QList<qint64> printed = printedOf(page->Report, QStringLiteral("收入小计:"), QStringLiteral("支出小计:"), 0);
        chartOf(*page);
        EXPECT_EQ((QList<qint64>{cents(page->lbTotalIncome->text()), cents(page->lbTotalExpense->text()),
                                 cents(page->lbTotalBalance->text())}),
                  printed)
            << lines(page->Report).join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(page->BarIncome().size(), 1);
        EXPECT_EQ(inCents(page->BarIncome()[0], page->BarExpense()[0], page->BarIncome()[0] - page->BarExpense()[0]), printed)
            << "the month's bars";
        // The trend set as the report lists its rows (kinds alone, parents, children).
        const int listed = page->ReportSet->ListCategory;
        EXPECT_EQ(trendOf(c.Year, listed >= 1, listed == 2, *page->ReportSet), printed) << "月收支走势图";
    }
}

// Two persons of one name are two persons. Grouped by person, the daily report prints each apart
// (as it prints two accounts of one name apart), whether another person's lines come between them
// or not, listed or summed; its chart's totals, its month's bars and the trend add each line into
// the row it is printed in.
TEST_F(TiedFigures, TwoPersonsOfOneNamePrintApartAndTheChartsAddThemAsPrinted)
{
    auto newPerson = [](const QString &Name) {
        TFamilies person;
        person.Name = Name;
        EXPECT_TRUE(person.Save());
        return person.ID;
    };
    const QString twin = QStringLiteral("王芳");
    const int first = newPerson(twin);
    const int between = newPerson(QStringLiteral("李强"));
    const int second = newPerson(twin);
    ASSERT_LT(first, between);
    ASSERT_LT(between, second);
    const int card = account(2, QStringLiteral("美元卡五"), Usd);
    // 0.50 dollars of meals a person (3.41585: 3.42 a person, 6.83 for two summed together).
    auto meal = [&](int Person, TDateTime Day) {
        TIncExp t;
        t.SetAcctID(card);
        t.SetCategory(Meals);
        t.SetSum(Currency::fromDouble(0.50));
        t.SetTransDate(Day);
        t.PersonID = Person;
        ASSERT_TRUE(t.Save());
    };
    // March 2024: the other person's meal comes between the two; March 2025: the two alone.
    meal(first, day(2024, 3, 5));
    meal(between, day(2024, 3, 6));
    meal(second, day(2024, 3, 7));
    meal(first, day(2025, 3, 5));
    meal(second, day(2025, 3, 7));
    struct TCase
    {
        const char *Name;
        int Year;
        int ListCategory;
        bool Detail;
        qint64 Expense; // cents: 3.42 a person
    };
    const QList<TCase> cases{
        {"另一人员在中间，只列收支", 2024, 0, false, 1026}, {"另一人员在中间，列父项目", 2024, 1, false, 1026},
        {"另一人员在中间，列明细", 2024, 1, true, 1026},     {"两人相邻，只列收支", 2025, 0, false, 684},
        {"两人相邻，列子项目", 2025, 2, false, 684},         {"两人相邻，列明细", 2025, 1, true, 684},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        auto *page = newPage<TRptIncExpFm>();
        TReportSet &s = *page->ReportSet;
        s.DateSectIndex = 11;
        s.SetBeginDate(day(c.Year, 3, 1));
        s.SetEndDate(day(c.Year, 3, 31));
        s.ListDetail = c.Detail;
        s.Showdescribe = false;
        s.ListCategory = c.ListCategory;
        s.GroupByPerson = true;
        page->OptionsChanged();
        page->RefreshData();
        const QString printedText = lines(page->Report).join(QLatin1Char('\n'));
        const QList<QStringList> twins = rowsOf(page->Report, twin);
        ASSERT_EQ(twins.size(), 2) << printedText.toStdString();
        for (const QStringList &row : twins)
            EXPECT_EQ(amountsOf(row), QList<qint64>{-342}) << printedText.toStdString();
        const QList<qint64> printed = printedOf(page->Report, QStringLiteral("收入小计:"), QStringLiteral("支出小计:"), 0);
        EXPECT_EQ(printed, (QList<qint64>{0, c.Expense, -c.Expense})) << printedText.toStdString();
        chartOf(*page);
        EXPECT_EQ((QList<qint64>{cents(page->lbTotalIncome->text()), cents(page->lbTotalExpense->text()),
                                 cents(page->lbTotalBalance->text())}),
                  printed)
            << "the chart's totals";
        ASSERT_EQ(page->BarIncome().size(), 1);
        EXPECT_EQ(inCents(page->BarIncome()[0], page->BarExpense()[0], page->BarIncome()[0] - page->BarExpense()[0]), printed)
            << "the month's bars";
        EXPECT_EQ(trendOf(c.Year, c.ListCategory >= 1, c.ListCategory == 2, s, 3), printed) << "月收支走势图";
    }
}

// A month-end's assets, debts and net worth on the monthly asset trend are the balance sheet's of
// that day: each account's balance then, valued to the cent in its own currency, converted and
// taken to the cent, and those figures added.
TEST_F(TiedFigures, TheAssetTrendShowsTheBalanceSheetsMonthEnds)
{
    refundMonth();
    // February 2025: 0.47 of the first card's 0.50 dollars paid back, a balance of -0.03 dollars:
    // 0.204951, printed 0.20 (the months' moves converted give 3.4158 - 3.2109 = 0.2049).
    incExp(third, Salary, day(2025, 2, 3), 0.47);
    const QList<QDate> ends{QDate(2024, 1, 31), QDate(2024, 12, 31), QDate(2025, 1, 31), QDate(2025, 2, 28)};
    auto *trend = newPage<TRptAssetTideFm>();
    trend->ReportSet->DateSectIndex = 11;
    trend->ReportSet->SetBeginDate(day(2024, 1, 1));
    trend->ReportSet->SetEndDate(day(2025, 2, 28));
    trend->OptionsChanged();
    trend->RefreshData();
    ASSERT_EQ(trend->Assets().size(), 14);
    for (const QDate &end : ends) {
        SCOPED_TRACE(end.toString(Qt::ISODate).toStdString());
        auto *sheet = newPage<TRptTotalAssetFm>();
        sheet->ReportSet->DateSectIndex = 11;
        sheet->ReportSet->SetEndDate(day(end.year(), end.month(), end.day()));
        sheet->ReportSet->GroupByAcct = true;
        sheet->RefreshData();
        const QStringList printed = lines(sheet->Report);
        auto total = [&](const QString &Label) {
            for (const QString &line : printed)
                if (line.startsWith(Label + QLatin1Char('|')))
                    return cents(line.section(QLatin1Char('|'), -1));
            return qint64(0);
        };
        const qint64 assets = total(QStringLiteral("总资产小计")) + total(QStringLiteral("债权小计"));
        const qint64 debts = -total(QStringLiteral("债务小计"));
        ASSERT_EQ(total(QStringLiteral("净资产")), assets - debts) << printed.join(QLatin1Char('\n')).toStdString();
        const int month = (end.year() - 2024) * 12 + end.month() - 1;
        EXPECT_EQ((QList<qint64>{qRound64(trend->Assets()[month] * 100), qRound64(trend->Debts()[month] * 100),
                                 qRound64(trend->NetAssets()[month] * 100)}),
                  (QList<qint64>{assets, debts, assets - debts}))
            << printed.join(QLatin1Char('\n')).toStdString();
    }
    // Today, after every line: the home page's net worth (its 总资产 and 负债 sort accounts by their
    // kinds, the sheet by their signs) is the sheet's.
    auto *sheet = newPage<TRptTotalAssetFm>();
    sheet->RefreshData();
    TFinanceCenterFm home;
    home.resize(900, 900);
    home.EnsureSetUp();
    home.show();
    home.TabAcct->setCurrentIndex(0);
    home.RefreshData();
    reporttest::pump();
    const qint64 net = cents(fieldsOf(sheet->Report, QStringLiteral("净资产")).value(2));
    EXPECT_EQ(cents(home.RzLabelAllSum->text()), net) << lines(sheet->Report).join(QLatin1Char('\n')).toStdString();
    // The account list of every kind: its rows are in each account's own currency, its total in the
    // base currency the sum of the accounts' figures.
    TAccountManagerFm list;
    ASSERT_TRUE(list.SelectKind(-1));
    EXPECT_EQ(cents(list.lblTotal->text()), net) << "账户列表";
}

// Three dollar accounts of each kind below, each holding 0.03 dollars at 6.8317 (0.204951 yuan: a
// figure of 0.20, where 0.2050 taken to the cent would print 0.21 and the exact sum of three,
// 0.614853, 0.61), and three dollar cards owing 0.03 each: every page or list that adds accounts
// adds their figures, so each total is the sum of the figures of its rows.
TEST_F(Figures, EveryTotalOfAccountsAddsTheFiguresOfItsRows)
{
    rate(Usd, 6.8317);
    const std::pair<int, const char *> kinds[] = {{2, "美元活期"}, {5, "美元定期"}, {7, "美元资产"}, {15, "美元理财"}};
    for (const auto &[kind, name] : kinds)
        for (int n = 1; n <= 3; ++n)
            incExp(account(kind, QString::fromUtf8(name) + QString::number(n), Usd), Bonus, day(2024, 1, 10), 0.03);
    for (int n = 1; n <= 3; ++n)
        incExp(account(3, QStringLiteral("美元卡") + QString::number(n), Usd), Meals, day(2024, 1, 11), 0.03);
    // The figures printed in a report between its heading (the line holding Head) and its line
    // starting with Total, each row's last field, in cents.
    auto rowsBetween = [](TReportDoc &Doc, const QString &Head, const QString &Total) {
        QList<qint64> rows;
        bool in = false;
        for (const QString &line : lines(Doc)) {
            if (line.startsWith(Total + QLatin1Char('|')))
                break;
            if (in)
                rows << cents(line.section(QLatin1Char('|'), -1));
            in = in || line.contains(Head);
        }
        return rows;
    };
    auto sum = [](const QList<qint64> &Rows) { return std::accumulate(Rows.begin(), Rows.end(), qint64(0)); };
    auto fundUse = [&](bool ByAcct) {
        auto *page = newPage<TRptFundUseFm>();
        page->ReportSet->GroupByAcct = ByAcct;
        page->RefreshData();
        return page;
    };
    struct TTotalCase
    {
        const char *Page;
        std::function<QList<qint64>()> Figures; // the figures read
        QList<qint64> Expected;                 // in cents
    };
    const QList<TTotalCase> cases{
        {"资产与负债表：活期、净资产",
         [&] {
             auto *sheet = newPage<TRptTotalAssetFm>();
             sheet->ReportSet->GroupByAcct = false;
             sheet->ReportSet->GroupByPerson = false;
             sheet->RefreshData();
             return QList<qint64>{cents(fieldsOf(sheet->Report, QStringLiteral("活期")).value(2)),
                                  cents(fieldsOf(sheet->Report, QStringLiteral("净资产")).value(2))};
         },
         {60, 180}},
        {"资产构成图：每个账户",
         [&] {
             TLsChart chart;
             FillAssetChart(&chart, 0, false, nullptr);
             QList<qint64> slices;
             for (QAbstractSeries *series : chart.chart()->series())
                 if (auto *pie = qobject_cast<QPieSeries *>(series))
                     for (QPieSlice *slice : pie->slices())
                         slices << qRound64(slice->value() * 10000);
             // Eight accounts of 0.20 and "其它" of four.
             std::sort(slices.begin(), slices.end());
             return slices;
         },
         {2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 8000}},
        {"账户列表：全部账户",
         [&] {
             TAccountManagerFm list;
             EXPECT_TRUE(list.SelectKind(-1));
             return QList<qint64>{cents(list.lblTotal->text())};
         },
         {180}},
        {"存单列表",
         [&] {
             TSavingAccountListFm list;
             list.RefreshData();
             return QList<qint64>{qRound64(list.Total * 100)};
         },
         {60}},
        {"理财产品",
         [&] {
             TMoneyProductManagefm list;
             list.Reload();
             return QList<qint64>{qRound64(list.HeldTotal * 100), cents(list.lblHeld->text())};
         },
         {60, 60}},
        {"家庭财务诊断：导入资产",
         [&] {
             QList<qint64> out;
             for (double v : diagnose::ImportAssets())
                 out << qRound64(v * 100);
             return out;
         },
         {60, 60, 0, 0, 0, 120, 60}},
        {"重大资产",
         [&] {
             auto *page = newPage<TRptBignessAssetFm>();
             page->RefreshData();
             return QList<qint64>{qRound64(page->Total * 100), cents(fieldsOf(page->Report, QStringLiteral("总计")).value(2))};
         },
         {60, 60}},
        {"资金运用：活期，总计为各行之和",
         [&] {
             TRptFundUseFm *page = fundUse(false);
             const qint64 total = cents(fieldsOf(page->Report, QStringLiteral("总计")).value(2));
             return QList<qint64>{cents(fieldsOf(page->Report, QStringLiteral("活期")).value(2)),
                                  total - sum(rowsBetween(page->Report, QStringLiteral("市值/余额"), QStringLiteral("总计")))};
         },
         {60, 0}},
        {"资金运用（按账户）：活期小计",
         [&] { return QList<qint64>{cents(fieldsOf(fundUse(true)->Report, QStringLiteral("活期小计")).value(2))}; },
         {60}},
        {"债权债务表：每张卡",
         [&] {
             auto *page = newPage<TRptDebtRightsFm>();
             page->ReportSet->GroupByPerson = false;
             page->ReportSet->GroupByAcct = true;
             page->ReportSet->ListDetail = false;
             page->OptionsChanged();
             page->RefreshData();
             QList<qint64> out;
             for (const TDebtLine &line : page->Lines)
                 out << qRound64(line.BaseEnd * 100);
             return out;
         },
         {-20, -20, -20}},
    };
    for (const TTotalCase &c : cases) {
        SCOPED_TRACE(c.Page);
        EXPECT_EQ(c.Figures(), c.Expected);
    }
}

// A page set to the preset "所有" (from the book's first to its last entry) counts an entry dated
// later than any before at its next build: the preset's dates are worked out at each build, not
// kept from when the page was first loaded. The yearly overview keeps the year chosen in its strip.
TEST_F(Figures, APresetPeriodIsWorkedOutAtEachBuild)
{
    const int cash = account(1, QStringLiteral("现金"));
    incExp(cash, Salary, day(2024, 1, 10), 100);
    struct TPresetCase
    {
        const char *Page;
        std::function<TReportFormFm *()> Make;
    };
    auto made = [this]<class T>(T *) { return [this] { return static_cast<TReportFormFm *>(newPage<T>()); }; };
    const QList<TPresetCase> cases{
        {"资产与负债表", made((TRptTotalAssetFm *)nullptr)},
        {"债权债务表", made((TRptDebtRightsFm *)nullptr)},
        {"重大资产", made((TRptBignessAssetFm *)nullptr)},
        {"资金运用", made((TRptFundUseFm *)nullptr)},
        {"家居物品盘点", made((TRptCheckPracFM *)nullptr)},
        {"日报表", made((TRptIncExpFm *)nullptr)},
        {"两段时间收支对比", made((TRptCompareIncExpFm *)nullptr)},
        {"月平均收支表", made((TRptMonthIncExpfm *)nullptr)},
        {"预算执行", made((TRptBudgetFm *)nullptr)},
        {"资金流量", made((TRptAcctCapitalDetailFm *)nullptr)},
        {"月收支走势图", made((TRptIncExpTideFm *)nullptr)},
        {"月资产变化走势图", made((TRptAssetTideFm *)nullptr)},
        {"外汇总览", made((TRptExchangeFm *)nullptr)},
        {"外汇明细", made((TRptExchangeDetailFm *)nullptr)},
        {"股票投资", made((TRptHoldSecuInvestFM *)nullptr)},
        {"国债投资", made((TRptBondInvestFM *)nullptr)},
        {"国债明细", made((TRptBondInvestDetailFm *)nullptr)},
        {"家居物品变动", made((TRptPracChangeDetailFm *)nullptr)},
    };
    int later = 0;
    for (const TPresetCase &c : cases) {
        SCOPED_TRACE(c.Page);
        TReportFormFm *page = c.Make();
        // Loaded with "所有": the dates as the book stands.
        page->ReportSet->DateSectIndex = PeriodAll;
        TDateTime begin = 0, end = 0;
        GetPeriodDates(PeriodAll, begin, end);
        page->ReportSet->SetBeginDate(begin);
        page->ReportSet->SetEndDate(end);
        page->OptionsChanged();
        page->show();
        page->RefreshData();
        reporttest::pump();
        // In a month of its own: the month pages count whole months.
        const TDateTime entry = day(2024, 2, 1) + 31 * ++later;
        incExp(cash, Salary, entry, 1);
        page->RefreshData();
        reporttest::pump();
        EXPECT_GE(page->ReportSet->GetEndDate(), entry) << jetdate::toDate(page->ReportSet->GetEndDate()).toString(Qt::ISODate).toStdString();
        EXPECT_EQ(page->ReportSet->DateSectIndex, PeriodAll);
        // And when the user presses 刷新 on the built page.
        const TDateTime pressed = day(2024, 2, 1) + 31 * ++later;
        incExp(cash, Salary, pressed, 1);
        page->SprefurbishClick();
        reporttest::pump();
        EXPECT_GE(page->ReportSet->GetEndDate(), pressed) << "刷新";
        EXPECT_EQ(page->ReportSet->DateSectIndex, PeriodAll);
        page->hide();
    }
    // The sheet counts the later entries in what it prints.
    {
        auto *sheet = newPage<TRptTotalAssetFm>();
        sheet->ReportSet->DateSectIndex = PeriodAll;
        sheet->RefreshData();
        const qint64 before = cents(fieldsOf(sheet->Report, QStringLiteral("净资产")).value(2));
        incExp(cash, Salary, day(2026, 1, 5), 7);
        sheet->RefreshData();
        EXPECT_EQ(cents(fieldsOf(sheet->Report, QStringLiteral("净资产")).value(2)), before + 700);
    }
    // The stock trend, a page of its own.
    {
        TRptStockTrendFM trend;
        trend.ReportSet->DateSectIndex = PeriodAll;
        trend.RefreshData();
        incExp(cash, Salary, day(2026, 2, 5), 1);
        trend.RefreshData();
        EXPECT_GE(trend.ReportSet->GetEndDate(), day(2026, 2, 5)) << "股票市值走势";
    }
    // The yearly overview with a year chosen in its strip keeps it at the next build.
    auto *year = newPage<TRptYearIncExpFm>();
    year->RefreshData();
    year->edtStatYear->setValue(2023);
    year->RefreshData();
    EXPECT_EQ(jetdate::toDate(year->ReportSet->GetBeginDate()).year(), 2023);
}

// The rows of an exported sheet, each the texts of its cells (tags and references as written).
QList<QStringList> sheetRows(const QString &File)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString html = gbk::decode(f.readAll());
    QList<QStringList> rows;
    static const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"));
    static const QRegularExpression cell(QStringLiteral("<td>(.*?)</td>"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    for (auto r = row.globalMatch(html); r.hasNext();) {
        QStringList cells;
        const QString inner = r.next().captured(1);
        for (auto c = cell.globalMatch(inner); c.hasNext();)
            cells << c.next().captured(1).remove(tag);
        rows << cells;
    }
    return rows;
}

TEST_F(Figures, TheSpreadsheetKeepsEveryTextUnderItsHeadingAndNoTextBecomesAFormula)
{
    const int cash = account(1, QStringLiteral("现金"));
    incExp(cash, Salary, day(2024, 5, 3), 8000, QStringLiteral("五月工资"));
    incExp(cash, Bonus, day(2024, 5, 4), 500); // no description: an empty cell
    incExp(cash, Meals, day(2024, 5, 5), 66, QStringLiteral("=1+1"));
    incExp(cash, Fruit, day(2024, 5, 6), 12, QStringLiteral("@SUM(A1)"));
    auto *page = newPage<TRptIncExpFm>();
    page->RefreshData();
    const QString target = folder.path() + QStringLiteral("/日常收支.xls");
    ASSERT_TRUE(page->ExportToFile(target));
    // The file is the user's alone.
    EXPECT_EQ(QFileInfo(target).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                                 QFileDevice::WriteOther),
              QFileDevice::Permissions());
    const QList<QStringList> rows = sheetRows(target);
    qsizetype amountColumn = -1, describeColumn = -1;
    for (const QStringList &r : rows)
        if (r.contains(QStringLiteral("金额"))) {
            amountColumn = r.indexOf(QStringLiteral("金额"));
            describeColumn = r.indexOf(QStringLiteral("说明"));
            break;
        }
    ASSERT_GT(amountColumn, 0);
    ASSERT_GT(describeColumn, 0);
    std::map<QString, QStringList> details; // each detail row by its amount (a figure no total has)
    for (const QStringList &r : rows)
        for (const QString &amount : {QStringLiteral("8,000.00"), QStringLiteral("500.00"), QStringLiteral("-66.00"), QStringLiteral("-12.00")})
            if (r.value(amountColumn) == amount && details.count(amount) == 0)
                details[amount] = r;
    ASSERT_EQ(details.size(), 4u) << rows.size();
    EXPECT_EQ(details[QStringLiteral("8,000.00")].value(describeColumn), QStringLiteral("五月工资"));
    EXPECT_EQ(details[QStringLiteral("500.00")].value(describeColumn), QString());
    // A text a spreadsheet would take for a formula starts with a zero-width space; amounts do not.
    EXPECT_EQ(details[QStringLiteral("-66.00")].value(describeColumn), QStringLiteral("&#8203;=1+1"));
    EXPECT_EQ(details[QStringLiteral("-12.00")].value(describeColumn), QStringLiteral("&#8203;@SUM(A1)"));
}

// The summed daily report over every date takes the book's checkpoint for the lines it covers and
// prints what a read of every line prints, in every grouping and category mode, with lines after
// the checkpoint (before and after its last day), an account in another currency and an object
// filter; a checkpoint that stands for nothing any more (a covered line changed) is left alone.
TEST_F(Figures, TheSummedDailyReportPrintsTheSameWithTheCheckpointAsFromEveryLine)
{
    rate(Usd, 7);
    const int cash = account(1, QStringLiteral("现金"));
    const int card = account(2, QStringLiteral("活期"));
    const int dollars = account(2, QStringLiteral("美元户"), Usd);
    const TDateTime today = jetdate::today();
    const TDateTime covered = balancemark::CoverDay(today);
    int first = 0;
    for (int i = 0; i < 12; ++i) {
        const TDateTime day = covered - 30 * i;
        const int id = incExp(cash, Salary, day, 1000 + i, QStringLiteral("工资"));
        first = first ? first : id;
        incExp(i % 2 ? cash : card, Meals, day, 12.34 * (i + 1));
        incExp(card, Fruit, day - 1, 3.3);
        incExp(dollars, Bonus, day, 5 + i);
    }
    const auto page = [&](int Mode, bool ByAcct, const QString &Objects) {
        auto *p = newPage<TRptIncExpFm>();
        TReportSet &s = *p->ReportSet;
        s.DateSectIndex = 11;
        s.SetBeginDate(covered - 2000);
        s.SetEndDate(today + 400);
        s.ListDetail = false;
        s.ListCategory = Mode;
        s.GroupByAcct = ByAcct;
        s.ObjSetStr = Objects;
        p->BuildReport();
        return lines(p->Report).join(QLatin1Char('\n')).toStdString();
    };
    const auto expectAsEveryLine = [&](const char *What) {
        SCOPED_TRACE(What);
        for (int mode = 0; mode <= 2; ++mode)
            for (const bool byAcct : {false, true})
                for (const QString &objects : {QString(), QString::number(Rmb)}) {
                    SCOPED_TRACE(testing::Message() << "mode " << mode << " by account " << byAcct << " objects " << objects.toStdString());
                    std::string every;
                    {
                        const balancemark::TIgnoreForTests everyLine;
                        every = page(mode, byAcct, objects);
                    }
                    EXPECT_EQ(page(mode, byAcct, objects), every);
                    EXPECT_NE(every, "");
                }
    };
    // A checkpoint of these lines, as the next open makes it (the one of the empty book made when
    // it opened no longer counts, as after a change of a covered line).
    exec(QStringLiteral("UPDATE TBBalanceMark SET Gen=Gen+1"));
    InitAcctObjBalance();
    balancemark::TMark mark;
    ASSERT_TRUE(balancemark::ReadMark(conn.GetConnection()->handle(), mark));
    ASSERT_TRUE(mark.Valid());
    expectAsEveryLine("the checkpoint's lines");
    incExp(cash, Salary, covered - 5, 77.7);  // after it, within its days
    incExp(card, Meals, today, 8.8);          // after its days
    incExp(dollars, Bonus, covered - 3, 2.5);
    expectAsEveryLine("lines after the checkpoint");
    // The page does take the sums: one changed behind the book's back shows in it.
    const std::string taken = page(2, true, {});
    exec(QStringLiteral("UPDATE TBBalanceCatSums SET Amount=Amount+10000 WHERE AcctID=%1").arg(card));
    EXPECT_NE(page(2, true, {}), taken);
    exec(QStringLiteral("UPDATE TBBalanceCatSums SET Amount=Amount-10000 WHERE AcctID=%1").arg(card));
    // A covered line changed: the checkpoint stands for nothing and every line is read.
    TIncExp changed;
    ASSERT_TRUE(changed.Load(first));
    changed.SetSum(Currency::fromDouble(1.25));
    ASSERT_TRUE(changed.Save());
    ASSERT_TRUE(balancemark::ReadMark(conn.GetConnection()->handle(), mark));
    EXPECT_FALSE(mark.Valid());
    expectAsEveryLine("a covered line changed");
}

} // namespace
} // namespace report_figures_test
