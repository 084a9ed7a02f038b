// The foreign exchange overview on a small book: the quantities per account and currency, the
// account's book gain in the exchange-total currency, the totals per currency and the converted
// rows, and the pie of the currencies held.
#include "InvestFixture.h"

#include "HoldingsKit.h"
#include "RptExchange.h"

#include "LsChart.h"

#include <QTabBar>

namespace reporttest {
namespace exchange_test {
namespace {

using namespace reports;

constexpr int Fx = 120, Fx2 = 121;

class Exchange : public InvestBook
{
protected:
    void TearDown() override
    {
        page.reset();
        InvestBook::TearDown();
    }
    // 1,000 yuan held before March; on 10 March Sold yuan buy 50 dollars.
    void book(double Sold = 340)
    {
        account(Fx, QStringLiteral("外汇宝"), 12);
        line(Fx, 1000, QStringLiteral("2024-02-01"));
        exchangeDeal(Fx, QStringLiteral("2024-03-10"), 1, Sold, Usd, 50);
    }
    void exchangeDeal(int Acct, const QString &Day, int From, double Given, int To, double Got)
    {
        trans({5, Day, Acct, From, Given, Got, Given / Got, 0, 0}, {{Acct, From, -Given}, {Acct, To, Got}});
    }
    TRptExchangeFm *openPage()
    {
        auto *p = NewReportPage<TRptExchangeFm>();
        page.reset(p);
        p->resize(1000, 700);
        setPeriod(*p->ReportSet, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
        return p;
    }
    static QString two(double V) { return PatternText(V, 2); }

    std::unique_ptr<TRptExchangeFm> page;
};

TEST_F(Exchange, QuantitiesGainsAndTheConvertedTotals)
{
    book();
    const double usd = rateToYuan(Usd);
    ASSERT_DOUBLE_EQ(usd, 7);
    // The book's own quantities.
    const double begin = sum(QStringLiteral("select sum(Amount) as V from TBStatement where AcctID=%1 and TransObjectID=1 and "
                                            "TransDate<#2024-03-01#").arg(Fx));
    const double heldYuan = sum(QStringLiteral("select sum(Amount) as V from TBStatement where AcctID=%1 and TransObjectID=1").arg(Fx));
    const double heldUsd = sum(QStringLiteral("select sum(Amount) as V from TBStatement where AcctID=%1 and TransObjectID=2").arg(Fx));
    // The gains in dollars: the yuan lost value, the dollars came from nothing.
    const double yuanGain = heldYuan / usd - begin / usd;
    const double usdGain = heldUsd;
    EXPECT_NEAR(yuanGain, -48.5714, 1e-4);
    EXPECT_DOUBLE_EQ(usdGain, 50);

    TRptExchangeFm *p = openPage();
    EXPECT_EQ(p->GetTitle(), QStringLiteral("外汇交易一览表"));
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    std::vector<CurrencyRecord> items;
    p->ReadItems(2, items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NEAR(items[0].Result, yuanGain, 1e-4);
    EXPECT_NEAR(items[1].Result, usdGain, 1e-4);

    TReportDoc &doc = p->Report;
    EXPECT_FALSE(linesWith(doc, QStringLiteral("外汇宝")).isEmpty());
    const QList<QStringList> yuan = linesWith(doc, QStringLiteral("人民币"));
    ASSERT_GE(yuan.size(), 3);
    // Begin, bought, in, sold, out, end (empty cells are not printed).
    EXPECT_EQ(yuan.at(0), (QStringList{QStringLiteral("人民币"), two(begin), QStringLiteral("0"), QStringLiteral("0"),
                                       two(340), QStringLiteral("0"), two(heldYuan)}));
    const QList<QStringList> dollars = linesWith(doc, QStringLiteral("美元"));
    ASSERT_GE(dollars.size(), 3);
    EXPECT_EQ(dollars.at(0), (QStringList{QStringLiteral("美元"), QStringLiteral("0"), two(50), QStringLiteral("0"),
                                          QStringLiteral("0"), QStringLiteral("0"), two(heldUsd)}));
    EXPECT_EQ(linesWith(doc, QStringLiteral(" 合计【美元】")).value(0),
              (QStringList{QStringLiteral(" 合计【美元】"), two(std::round((yuanGain + usdGain) * 100) / 100)}));
    EXPECT_EQ(two(std::round((yuanGain + usdGain) * 100) / 100), QStringLiteral("1.43"));
    // The totals per currency, then the base currency's row, then the exchange-total currency's.
    EXPECT_EQ(yuan.at(1), yuan.at(0));
    EXPECT_EQ(dollars.at(1), dollars.at(0));
    EXPECT_EQ(yuan.at(2), (QStringList{QStringLiteral("人民币"), two(1000), two(350), QStringLiteral("0"), two(340),
                                       QStringLiteral("0"), two(1010), two(10)}));
    EXPECT_EQ(dollars.at(2), (QStringList{QStringLiteral("美元"), two(142.86), two(50), QStringLiteral("0"), two(48.57),
                                          QStringLiteral("0"), two(144.29), two(1.43)}));
    EXPECT_FALSE(linesWith(doc, QStringLiteral("总  计")).isEmpty());
    EXPECT_FALSE(linesWith(doc, QStringLiteral("总计折算")).isEmpty());
    shots(p, QStringLiteral("exchange"));
}

TEST_F(Exchange, AtTheBreakEvenRateTheSubtotalIsZero)
{
    book(350);
    TRptExchangeFm *p = openPage();
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_EQ(linesWith(p->Report, QStringLiteral(" 合计【美元】")).value(0).value(1), QStringLiteral("0"));
}

TEST_F(Exchange, TheExchangeCurrencyNamesEveryConvertedLabel)
{
    book();
    TRptExchangeFm *p = openPage();
    p->ExchangeCurr = Hkd;
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    TReportDoc &doc = p->Report;
    EXPECT_TRUE(linesWith(doc, QStringLiteral(" 合计【美元】")).isEmpty());
    const QStringList subtotal = linesWith(doc, QStringLiteral(" 合计【港元】")).value(0);
    ASSERT_EQ(subtotal.size(), 2);
    // The gain counted in Hong Kong dollars: the dollars' value less the yuan's loss.
    const double hkd = rateToYuan(Hkd);
    const double gain = 50 * 7 / hkd + (660 - 1000) / hkd;
    EXPECT_EQ(subtotal.at(1), two(std::round(gain * 100) / 100));
    // The last row is the Hong Kong dollars' own.
    EXPECT_EQ(linesWith(doc, QStringLiteral("港元")).size(), 1);
    // Counted in the base currency itself: no base row after "总计折算".
    p->ExchangeCurr = 1;
    p->SprefurbishClick();
    EXPECT_EQ(linesWith(p->Report, QStringLiteral("人民币")).size(), 3);
    EXPECT_FALSE(linesWith(p->Report, QStringLiteral(" 合计【人民币】")).isEmpty());
}

TEST_F(Exchange, TwoAccountsAndThePieOfTheCurrenciesHeld)
{
    book();
    account(Fx2, QStringLiteral("外汇二"), 12);
    // Eight currencies: seven slices and the rest.
    const QList<int> currencies{1, 2, 3, 4, 5, 6, 7, 8};
    for (int c : currencies.mid(2))
        line(Fx2, 100000, QStringLiteral("2024-03-05"), c);
    TRptExchangeFm *p = openPage();
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_EQ(linesWith(p->Report, QStringLiteral(" 合计【美元】")).size(), 2);
    p->RzTabControl->setCurrentIndex(1);
    EXPECT_FALSE(p->Panel->isVisibleTo(p));
    ASSERT_EQ(p->Chart1->PointCount(), 8) << qPrintable(p->Chart1->MarkTexts().join(u'|'));
    const QStringList marks = p->Chart1->MarkTexts();
    // The eighth currency's value in dollars, whole.
    std::vector<CurrencyRecord> items;
    p->ReadItems(2, items);
    ASSERT_EQ(items.size(), 8u);
    const auto eighth = qint64(std::trunc(items.back().HoldValue));
    ASSERT_GT(eighth, 0);
    EXPECT_TRUE(marks.last().startsWith(QStringLiteral("其它(折算成美元) %1 ").arg(eighth))) << qPrintable(marks.join(u'|'));
    saveShot(p, QStringLiteral("exchange-pie"));
}

TEST_F(Exchange, NoExchangeAccountNoReport)
{
    account(101, QStringLiteral("钱包"), 1);
    line(101, 5000, QStringLiteral("2024-03-01"));
    TRptExchangeFm *p = openPage();
    p->RefreshData();
    EXPECT_FALSE(p->HasData());
}

} // namespace
} // namespace exchange_test
} // namespace reporttest
