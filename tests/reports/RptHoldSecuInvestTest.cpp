// The holdings page on a book of share deals written line by line: every figure of a holding, the
// groups with their subtotals, the total in the base currency, a security sold out in the period,
// and the report read back from its PDF and its export.
#include "InvestFixture.h"

#include "RptHoldSecuInvest.h"

#include "InvestSurvey.h"

#include "Gbk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>

namespace reporttest {
namespace hold_secu_invest_test {
namespace {

using namespace reports;

constexpr int Ashares = 301, HkShares = 303;
constexpr int X = 5001, Z = 5003, W = 5004;

class Holdings : public InvestBook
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
    // An A-share kind account kept in Hong Kong dollars: 100 of W bought for 1,000, W at 15.
    void hkShares()
    {
        stockAccount(HkShares, QStringLiteral("港币账户"), 1, Hkd);
        security(W, QStringLiteral("600004"), QStringLiteral("W股份"));
        dealing(13, HkShares, W, QStringLiteral("2024-03-06"), 100, 1000, -1000, Hkd);
        closingPrice(QStringLiteral("600004"), 3, QStringLiteral("2024-03-25"), 15);
    }
    TRptHoldSecuInvestFM *openPage(bool ByAcct = false)
    {
        auto *p = NewReportPage<TRptHoldSecuInvestFM>();
        page.reset(p);
        p->resize(1000, 700);
        setPeriod(*p->ReportSet, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
        p->ReportSet->GroupByAcct = ByAcct;
        return p;
    }
    double xSum(const QString &Expr, const QString &Where = QStringLiteral("1=1"))
    {
        return sum(QStringLiteral("select sum(%1) as V from TBStatement where AcctID=%2 and TransObjectID=%3 and "
                                  "TransDate<=#2024-03-31# and %4")
                       .arg(Expr)
                       .arg(Ashares)
                       .arg(X)
                       .arg(Where));
    }
    static QString two(double V) { return FormatAmount(2, true, V); }
    static QString four(double V) { return FormatAmount(4, true, V); }

    std::unique_ptr<TRptHoldSecuInvestFM> page;
};

TEST_F(Holdings, OneGroupEveryFigureSubtotalAndTotal)
{
    shares();
    const double held = xSum(QStringLiteral("Amount"));
    const double cost = xSum(QStringLiteral("Cost"));
    const double realised = xSum(QStringLiteral("iif(ESum>0,ESum+Cost,0)"));
    const double price = sum(QStringLiteral("select Price as V from TBSecuPrice where SecuCode=\"600001\" and "
                                            "Pricedate<=#2024-03-31# order by Pricedate desc"));
    const double avg = cost / held;
    const double value = held * price;
    const QString change = QString::number(std::trunc((price - avg) / avg * 10000) / 100, 'f', 2);

    TRptHoldSecuInvestFM *p = openPage();
    EXPECT_EQ(p->ReportSet->GetReportTitle(), QStringLiteral("股票持仓及盈亏表"));
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    ASSERT_EQ(p->AcctTypeCM->count(), 1);
    EXPECT_EQ(p->AcctTypeCM->currentText(), QStringLiteral("A股"));
    EXPECT_EQ(p->ReportSet->SecuTypeStr, QStringLiteral("1"));
    TReportDoc &doc = p->Report;
    const QStringList expected{QStringLiteral("   600001X股份"), QString::number(held), four(avg), two(cost), four(price),
                               two(value), two(realised), two(value - cost), change};
    EXPECT_EQ(linesWith(doc, QStringLiteral("   600001X股份")).value(0), expected);
    EXPECT_EQ(expected.mid(1), (QStringList{QStringLiteral("600"), QStringLiteral("10.0050"), QStringLiteral("6,003.00"),
                                            QStringLiteral("12.0000"), QStringLiteral("7,200.00"), QStringLiteral("798.00"),
                                            QStringLiteral("1,197.00"), QStringLiteral("19.94")}));
    // Header, row, subtotal, total, in this order.
    QStringList order;
    for (const TPlacedMemo &m : memosIn(doc))
        if ((m.Memo.Text.contains(QStringLiteral("股")) || m.Memo.Text.contains(QStringLiteral("合计"))) &&
            !m.Memo.Text.startsWith(QStringLiteral("股票持仓")))
            order << m.Memo.Text;
    const QString kind = SecuTypeName(2);
    EXPECT_EQ(order, (QStringList{kind, QStringLiteral("   600001X股份"), kind + QStringLiteral("小计(人民币)"),
                                  QStringLiteral("按人民币合计")}));
    const QStringList sums{two(cost), two(value), two(realised), two(value - cost)};
    EXPECT_EQ(linesWith(doc, kind + QStringLiteral("小计(人民币)")).value(0).mid(1), sums);
    EXPECT_EQ(linesWith(doc, QStringLiteral("按人民币合计")).value(0).mid(1), sums);

    const QString pdf = folder.path() + QStringLiteral("/holdings.pdf");
    ASSERT_TRUE(doc.ExportPdf(pdf));
    const QString printed = pdfText(pdf);
    for (const QString &figure : {QStringLiteral("7,200.00"), QStringLiteral("1,197.00"), QStringLiteral("19.94"),
                                  QStringLiteral("10.0050"), QStringLiteral("798.00")})
        EXPECT_TRUE(printed.contains(figure)) << figure << printed;
    const QString target = folder.path() + QStringLiteral("/holdings.xls");
    ASSERT_TRUE(p->ExportToFile(target));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString exported = gbk::decode(f.readAll());
    for (const QString &figure : {QStringLiteral("6,003.00</td>"), QStringLiteral("按人民币合计")})
        EXPECT_TRUE(exported.contains(figure)) << figure << exported;
    shots(p, QStringLiteral("hold-secu"));
}

TEST_F(Holdings, ASecuritySoldOutInThePeriodKeepsItsRealisedIncome)
{
    shares();
    security(Z, QStringLiteral("600003"), QStringLiteral("Z股份"));
    dealing(13, Ashares, Z, QStringLiteral("2024-03-07"), 100, 500, -500);
    dealing(14, Ashares, Z, QStringLiteral("2024-03-15"), -100, -500, 650);
    const double realised = sum(QStringLiteral("select sum(iif(ESum>0,ESum+Cost,0)) as V from TBStatement where "
                                               "TransObjectID=%1").arg(Z));
    TRptHoldSecuInvestFM *p = openPage();
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    const QStringList row = linesWith(p->Report, QStringLiteral("   600003Z股份")).value(0);
    ASSERT_GE(row.size(), 5) << row.join(u'|');
    EXPECT_EQ(row.at(1), QStringLiteral("0"));
    EXPECT_TRUE(row.contains(two(realised))) << row.join(u'|');
    EXPECT_EQ(two(realised), QStringLiteral("150.00"));
    // The total's realised income holds both securities.
    EXPECT_EQ(linesWith(p->Report, QStringLiteral("按人民币合计")).value(0).value(3), two(798 + realised));
}

TEST_F(Holdings, GroupsInTwoCurrenciesTotalInTheBaseCurrency)
{
    shares();
    hkShares();
    const double hkd = rateToYuan(Hkd);
    ASSERT_GT(hkd, 0);
    ASSERT_NE(hkd, 1);
    TRptHoldSecuInvestFM *p = openPage(true);
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_TRUE(p->AcctGroupCk->isChecked());
    TReportDoc &doc = p->Report;
    EXPECT_EQ(linesWith(doc, QStringLiteral("A股账户小计(人民币)")).value(0).mid(1),
              (QStringList{two(6003), two(7200), two(798), two(1197)}));
    EXPECT_EQ(linesWith(doc, QStringLiteral("港币账户小计(港元)")).value(0).mid(1),
              (QStringList{two(1000), two(1500), QStringLiteral("0"), two(500)}));
    auto conv = [hkd](double V) { return std::round(hkd * V * 10000) / 10000; };
    EXPECT_EQ(linesWith(doc, QStringLiteral("按人民币合计")).value(0).mid(1),
              (QStringList{two(6003 + conv(1000)), two(7200 + conv(1500)), two(798), two(1197 + conv(500))}));
}

TEST_F(Holdings, NoHoldingNoReportAndNoKindHidesTheChoice)
{
    TRptHoldSecuInvestFM *p = openPage();
    p->show();
    p->RefreshData();
    EXPECT_FALSE(p->HasData());
    EXPECT_EQ(p->AcctTypeCM->count(), 0);
    EXPECT_FALSE(p->AcctTypeCM->isVisible());
    EXPECT_FALSE(p->Label3->isVisible());
    // A stock account without a holding: the kind is offered, the report is still empty.
    stockAccount(Ashares, QStringLiteral("A股账户"));
    cash(4, Ashares, QStringLiteral("2024-03-01"), 20000);
    p->RefreshData();
    EXPECT_EQ(p->AcctTypeCM->count(), 1);
    EXPECT_TRUE(p->AcctTypeCM->isVisible());
    EXPECT_FALSE(p->HasData());
}

} // namespace
} // namespace hold_secu_invest_test
} // namespace reporttest
