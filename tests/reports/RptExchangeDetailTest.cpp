// The foreign exchange dealings: an exchange within an account, a transfer between two exchange
// accounts listed under both, money only taken out, and a price shown without its sign.
#include "InvestFixture.h"

#include "RptExchangeDetail.h"

namespace reporttest {
namespace exchange_detail_test {
namespace {

using namespace reports;

constexpr int Fx = 120, Fx2 = 121;

class ExchangeDetail : public InvestBook
{
protected:
    void TearDown() override
    {
        page.reset();
        InvestBook::TearDown();
    }
    // A transaction as the register writes it: account 1 gives or gets Sum1 of Asset1, account 2
    // Sum2 of Asset2.
    void dealing(int Kind, const QString &Day, int Acct1, int Asset1, double Sum1, int Acct2, int Asset2, double Sum2,
                 double Price)
    {
        exec(QStringLiteral("insert into TBTransaction (TransType, TDate, CategoryID, AcctNo1, AcctNo2, AssetID1, AssetID2, "
                            "Sum1, Sum2, Price, PersonID, Description) values (%1, #%2#, 0, %3, %4, %5, %6, %7, %8, %9, 0, \"\")")
                 .arg(Kind)
                 .arg(Day)
                 .arg(Acct1)
                 .arg(Acct2)
                 .arg(Asset1)
                 .arg(Asset2)
                 .arg(num(Sum1), num(Sum2), num(Price)));
    }
    TRptExchangeDetailFm *openPage()
    {
        auto *p = NewReportPage<TRptExchangeDetailFm>();
        page.reset(p);
        p->resize(1000, 700);
        setPeriod(*p->ReportSet, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
        return p;
    }
    std::unique_ptr<TRptExchangeDetailFm> page;
};

TEST_F(ExchangeDetail, EveryDealingUnderEachAccountItTouches)
{
    account(Fx, QStringLiteral("外汇宝"), 12);
    account(Fx2, QStringLiteral("外汇二"), 12);
    account(101, QStringLiteral("钱包"), 1);
    dealing(5, QStringLiteral("2024-03-10"), Fx, 1, -340, Fx, 2, 50, -6.8);
    dealing(4, QStringLiteral("2024-03-12"), Fx, 2, -20, Fx2, 2, 20, 0);
    dealing(1, QStringLiteral("2024-03-15"), Fx, 1, -30.5, 0, 0, 0, 0);
    dealing(1, QStringLiteral("2024-04-15"), Fx, 1, -99, 0, 0, 0, 0); // after the period
    dealing(0, QStringLiteral("2024-03-15"), 101, 1, 77, 0, 0, 0, 0);  // no exchange account

    TRptExchangeDetailFm *p = openPage();
    EXPECT_EQ(p->GetTitle(), QStringLiteral("外汇交易明细表"));
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    TReportDoc &doc = p->Report;
    const QString kind5 = value(QStringLiteral("select Name as V from TBTransType where ID=5"), QStringLiteral("V"));
    const QString kind4 = value(QStringLiteral("select Name as V from TBTransType where ID=4"), QStringLiteral("V"));
    const QString kind1 = value(QStringLiteral("select Name as V from TBTransType where ID=1"), QStringLiteral("V"));
    const QList<QStringList> march10 = linesWith(doc, QStringLiteral("2024-03-10"));
    ASSERT_EQ(march10.size(), 1);
    // In, out and the price without its sign.
    EXPECT_EQ(march10.at(0), (QStringList{QStringLiteral("2024-03-10"), kind5, QStringLiteral("美元"), QStringLiteral("50"),
                                          QStringLiteral("人民币"), QStringLiteral("340"), QStringLiteral("6.8")}));
    // The transfer: money out of the first account, money into the second.
    const QList<QStringList> march12 = linesWith(doc, QStringLiteral("2024-03-12"));
    ASSERT_EQ(march12.size(), 2);
    EXPECT_EQ(march12.at(0), (QStringList{QStringLiteral("2024-03-12"), kind4, QStringLiteral("美元"), QStringLiteral("20"),
                                          QStringLiteral("0")}));
    EXPECT_EQ(march12.at(1), (QStringList{QStringLiteral("2024-03-12"), kind4, QStringLiteral("美元"), QStringLiteral("20"),
                                          QStringLiteral("0")}));
    // Money only out: nothing bought.
    EXPECT_EQ(linesWith(doc, QStringLiteral("2024-03-15")).value(0),
              (QStringList{QStringLiteral("2024-03-15"), kind1, QStringLiteral("人民币"), QStringLiteral("30.5"), QStringLiteral("0")}));
    EXPECT_TRUE(linesWith(doc, QStringLiteral("2024-04-15")).isEmpty());
    // The accounts in order, each heading its dealings.
    QStringList order;
    for (const TPlacedMemo &m : memosIn(doc))
        if ((m.Memo.Text.startsWith(QStringLiteral("外汇")) && m.Memo.Text != kind5) || m.Memo.Text.startsWith(QStringLiteral("2024-")))
            order << m.Memo.Text;
    EXPECT_EQ(order, (QStringList{QStringLiteral("外汇交易明细表"), QStringLiteral("外汇宝"), QStringLiteral("2024-03-10"),
                                  QStringLiteral("2024-03-12"), QStringLiteral("2024-03-15"), QStringLiteral("外汇二"),
                                  QStringLiteral("2024-03-12")}));
    shots(p, QStringLiteral("exchange-detail"));
}

TEST_F(ExchangeDetail, NoDealingNoReport)
{
    account(Fx, QStringLiteral("外汇宝"), 12);
    TRptExchangeDetailFm *p = openPage();
    p->RefreshData();
    EXPECT_FALSE(p->HasData());
}

} // namespace
} // namespace exchange_detail_test
} // namespace reporttest
