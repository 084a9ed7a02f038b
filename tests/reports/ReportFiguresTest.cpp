// Figures the report pages print, on books written by the program's own writers: one holding shows
// one value on every page that values it; a holding without a closing price is valued at its latest
// deal and the report says so, and what lacks a price or rate is named; the monthly average sums
// past 32 bits, cuts each item's sum once and agrees between its first build and a refresh; an
// amount that is an exact half cent prints rounded away from zero.
#include "WrittenBook.h"

#include "RptHoldSecuInvest.h"
#include "RptIncExp.h"
#include "RptMonthIncExp.h"
#include "RptStockTrend.h"
#include "RptAssetTideFmUnit.h"
#include "RptDebtRights.h"
#include "RptTotalAsset.h"
#include "UReportDateSelOptionFrame.h"

#include "tvDatetimePicker.h"

#include "Gbk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>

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
    void rate(int Object, double Value)
    {
        TCurrencyPrice p;
        p.ObjectID = Object;
        p.MessureObjectID = Rmb;
        p.ObjectQuant = Currency::fromUnits(1);
        p.MessureQuant = Currency::fromDouble(Value);
        ASSERT_TRUE(p.SaveReplacingInverse());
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

} // namespace
} // namespace report_figures_test
