// The money held per account read from one walk of the lines gives, row for row and in the same order,
// what the holdings select gives, and the available funds page lists the select's positive balances;
// on a book written by the program's own writers: incomes and expenses in yuan and dollars, transfers,
// a currency trade, a stock account's cash from deals, a fund subscription with its reserve lines
// before and after the allotment, a given-up warrant, a saving and a plain insurance policy, a hidden
// account, another person's account and lines after the end date; under a table of report sets.
#include "WrittenBook.h"

#include "FinCalc.h"
#include "RptFundUse.h"
#include "Statistic.h"
#include "Subscription.h"
#include "Transfer.h"
#include "WarrantTrans.h"

#include "InsureAcct.h"

#include <QStringList>

namespace fund_use_holdings_test {
namespace {

using namespace writtenbook;

class FundUseHoldings : public WrittenBook
{
protected:
    void SetUp() override
    {
        WrittenBook::SetUp();
        if (HasFatalFailure())
            return;
        cash = account(1, QStringLiteral("现金"));
        card = account(2, QStringLiteral("工资卡"));
        dollars = account(2, QStringLiteral("美元卡"), Usd);
        credit = account(3, QStringLiteral("信用卡"));
        stocks = account(8, QStringLiteral("股票"));
        funds = account(10, QStringLiteral("基金"));
        forex = account(12, QStringLiteral("外汇"));
        saving = account(13, QStringLiteral("储蓄保险"));
        plain = account(13, QStringLiteral("意外险"));
        hidden = account(1, QStringLiteral("旧钱包"));
        theirs = account(1, QStringLiteral("妻子钱包"));
        {
            std::unique_ptr<TStdAcct> a = NewAcctOfType(1);
            ASSERT_TRUE(a->Load(hidden));
            a->HideFlag = true;
            ASSERT_TRUE(a->Save());
            ASSERT_TRUE(a->Load(theirs));
            a->Owner = 2;
            ASSERT_TRUE(a->Save());
            TInsureAcct policy;
            ASSERT_TRUE(policy.Load(saving));
            policy.AsSave = true;
            ASSERT_TRUE(policy.Save());
            ASSERT_TRUE(policy.Load(plain));
            ASSERT_FALSE(policy.AsSave);
        }
        // Incomes and expenses over two years; dollars on the dollar card and on the yuan card.
        const int categories[] = {Salary, Bonus, Meals, Fruit, Food, JobIncome};
        const int accounts[] = {cash, card, dollars, credit, hidden, theirs};
        unsigned seed = 11;
        for (int i = 0; i < 90; ++i) {
            seed = seed * 1103515245u + 12345u;
            const QDate d(2023 + (seed >> 28) % 2, 1 + (seed >> 20) % 12, 1 + (seed >> 16) % 28);
            incExp(accounts[(seed >> 4) % 6], categories[(seed >> 8) % 6], jetdate::fromDate(d),
                   double((seed >> 12) % 50000) / 100.0 + 0.01);
        }
        TIncExp foreign;
        foreign.SetAcctID(card);
        foreign.SetCategory(Bonus);
        foreign.CurrType = Usd;
        foreign.SetSum(Currency::fromDouble(45.5));
        foreign.SetTransDate(day(2024, 2, 2));
        ASSERT_TRUE(foreign.Save());
        // Transfers, into the policies too.
        transfer(card, cash, day(2024, 3, 3), 800);
        transfer(card, stocks, day(2024, 3, 4), 20000);
        transfer(cash, saving, day(2024, 3, 5), 1200);
        transfer(cash, plain, day(2024, 3, 5), 300);
        transfer(card, theirs, day(2024, 3, 6), 66);
        transfer(card, dollars, day(2025, 1, 5), 10, Usd); // after every end date but the last
        TCurrExchange trade;
        trade.SetAcct(forex);
        trade.FromObject = Rmb;
        trade.ToObject = Usd;
        trade.SetOutAmount(Currency::fromDouble(710));
        trade.InAmount = Currency::fromDouble(100);
        trade.SetTransDate(day(2024, 6, 6));
        ASSERT_TRUE(trade.Save());
        // The stock account's cash: a purchase and a sale; a warrant given up (its loss line on the
        // money counts nothing).
        const int share = security(QStringLiteral("600000"), QStringLiteral("浦发银行"), ShanghaiShare);
        deal(13, stocks, share, day(2024, 3, 10), 1000, 9500, 9.5);
        deal(14, stocks, share, day(2024, 9, 10), 400, 4400, 11);
        const int warrant = security(QStringLiteral("580901"), QStringLiteral("认购权证"), ShanghaiShare);
        deal(13, stocks, warrant, day(2024, 4, 1), 500, 600, 1.2);
        TQuitExerRight giveUp;
        giveUp.SecuAcct = stocks;
        giveUp.WarrantID = warrant;
        giveUp.Quantity = Currency::fromDouble(300);
        giveUp.UnitCost = Currency::fromDouble(1.2);
        giveUp.SetTransDate(day(2024, 5, 5));
        ASSERT_TRUE(giveUp.Save());
        // A fund subscription paid from the card, allotted a month later, and one still waiting.
        TOpenFundObj fund;
        fund.FullName = fund.ShortName = QStringLiteral("成长基金");
        fund.Code = QStringLiteral("100001");
        ASSERT_TRUE(fund.Save());
        fundObject = fund.ID;
        TFundOrderBuy order;
        order.SecuAcct = funds;
        order.CashAcct = card;
        order.ObjectID = fund.ID;
        order.Quantity = Currency::fromDouble(10000);
        order.SetAmount(Currency::fromDouble(10000));
        order.TDate = day(2024, 7, 1);
        ASSERT_TRUE(order.Save());
        TFundMarkBuyOperat allot;
        ASSERT_TRUE(allot.Load(order.ID));
        allot.TDate = day(2024, 8, 1);
        allot.AllotObjectID = fund.ID;
        allot.AllotPrice = Currency::fromDouble(1);
        allot.AllotQuantity = allot.AllotAmount = Currency::fromDouble(9800);
        allot.RefundAmount = Currency::fromDouble(200);
        ASSERT_TRUE(allot.Save());
        TFundOrderBuy waiting;
        waiting.SecuAcct = funds;
        waiting.ObjectID = fund.ID;
        waiting.Quantity = Currency::fromDouble(3000);
        waiting.SetAmount(Currency::fromDouble(3000));
        waiting.TDate = day(2024, 10, 1);
        transfer(card, funds, day(2024, 9, 30), 5000);
        ASSERT_TRUE(waiting.Save());
    }

    static QString rowText(int Acct, int Object, int ObjType, int Kind, int Person, const QString &ASum, bool Zero,
                           Currency Quant, int LocalCurr)
    {
        return QStringList{QString::number(Acct), QString::number(Object), QString::number(ObjType), QString::number(Kind),
                           QString::number(Person), ASum, Zero ? QStringLiteral("zero") : QStringLiteral("counted"),
                           Quant.toString(), QString::number(LocalCurr)}
            .join(QLatin1Char('|'));
    }

    // The rows of the holdings select of the money, as it gives them.
    QStringList selected(TReportSet &Set)
    {
        QString sql;
        TStatistic().GetHoldingOfTypeSQL(Set, sql, 1);
        TLsQuery q;
        EXPECT_TRUE(q.OpenSQL(sql, jet::FetchMode::ForwardOnly)) << sql.toStdString();
        QStringList rows;
        for (; q.GetActive() && !q.Eof(); q.Next()) {
            jet::Field *sum = q.FieldByName(u"ASum");
            rows << rowText(q.FieldByName(u"AcctID")->AsInteger(), q.FieldByName(u"TransObjectID")->AsInteger(),
                            q.FieldByName(u"ObjType")->AsInteger(), q.FieldByName(u"AType")->AsInteger(),
                            q.FieldByName(u"PersonID")->AsInteger(),
                            sum->IsNull() ? QStringLiteral("NULL") : Currency::fromDouble(sum->AsFloat()).toString(),
                            q.FieldByName(u"Zero")->AsBoolean(), Currency::fromDouble(q.FieldByName(u"Quant")->AsFloat()),
                            q.FieldByName(u"LocalCurr")->AsInteger());
        }
        return rows;
    }
    QStringList walked(TReportSet &Set)
    {
        std::vector<THoldingRow> rows;
        EXPECT_TRUE(TStatistic().ReadHoldingsOfType(Set, 1, rows));
        QStringList texts;
        for (const THoldingRow &r : rows)
            texts << rowText(r.AcctID, r.TransObjectID, r.ObjType, r.AType, r.PersonID,
                             r.NoSum ? QStringLiteral("NULL") : Currency::fromRaw(r.ASum).toString(), r.Zero,
                             Currency::fromRaw(r.Quant), r.LocalCurr);
        return texts;
    }
    // The page's balances: account, kind, currency, object and amount in its order.
    static QStringList cashText(const QList<reports::TRptFundUseFm::TCashLine> &Lines)
    {
        QStringList texts;
        for (const auto &l : Lines)
            texts << QStringList{QString::number(l.Acct), QString::number(l.Kind), QString::number(l.LocalCurr),
                                 QString::number(l.Object), QString::number(l.Quant, 'f', 4)}
                         .join(QLatin1Char('|'));
        return texts;
    }

    int cash = 0, card = 0, dollars = 0, credit = 0, stocks = 0, funds = 0, forex = 0, saving = 0, plain = 0, hidden = 0,
        theirs = 0, fundObject = 0;
};

struct SetCase
{
    const char *what;
    TDateTime end;
    QString accounts; // AcctSetString
    QString kinds;    // AcctTypeSetStr
    QString objects;  // ObjSetStr
};

TEST_F(FundUseHoldings, TheReadGivesTheRowsOfTheSelectAndThePageItsPositiveBalances)
{
    const QString fundKinds = QStringLiteral("1,2,3,4,5,8,9,10,12");
    const SetCase cases[] = {
        {"before every line", day(2022, 12, 31), {}, fundKinds, {}},
        {"the page's kinds, subscribed, not allotted", day(2024, 7, 15), {}, fundKinds, {}},
        {"the page's kinds, allotted", day(2024, 8, 1), {}, fundKinds, {}},
        {"the page's kinds, a year on", day(2024, 12, 31), {}, fundKinds, {}},
        {"every kind", day(2025, 12, 31), {}, {}, {}},
        {"insurance and cash", day(2024, 12, 31), {}, QStringLiteral("1,13"), {}},
        {"three accounts", day(2024, 12, 31), QStringLiteral("%1,%2,%3").arg(card).arg(stocks).arg(theirs), {}, {}},
        {"the hidden account alone", day(2024, 12, 31), QString::number(hidden), {}, {}},
        {"dollars", day(2025, 12, 31), {}, fundKinds, QString::number(Usd)},
        {"the fund (no money)", day(2025, 12, 31), {}, {}, QString::number(fundObject)},
    };
    for (const SetCase &c : cases) {
        SCOPED_TRACE(c.what);
        TReportSet set;
        set.SetEndDate(c.end);
        set.AcctSetString = c.accounts;
        set.AcctTypeSetStr = c.kinds;
        set.ObjSetStr = c.objects;
        const QStringList want = selected(set);
        EXPECT_EQ(walked(set).join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString());

        // The page keeps the positive balances of the select's rows, in their order.
        auto *page = newPage<reports::TRptFundUseFm>();
        TReportSet &pageSet = *page->ReportSet;
        pageSet.SetEndDate(c.end);
        pageSet.AcctSetString = c.accounts;
        pageSet.AcctTypeSetStr = c.kinds;
        pageSet.AcctTypeSet = set.AcctTypeSet;
        pageSet.ObjSetStr = c.objects;
        QStringList positive;
        for (const QString &row : want) {
            const QStringList f = row.split(QLatin1Char('|'));
            if (f.at(7).toDouble() > 0)
                positive << QStringList{f.at(0), f.at(3), f.at(8), f.at(1), QString::number(f.at(7).toDouble(), 'f', 4)}.join(
                    QLatin1Char('|'));
        }
        QList<reports::TRptFundUseFm::TCashLine> lines;
        ASSERT_TRUE(page->ReadCash(lines));
        EXPECT_EQ(cashText(lines).join(QLatin1Char('\n')).toStdString(), positive.join(QLatin1Char('\n')).toStdString());
    }
    // The fixture holds what the table is about.
    TReportSet all;
    all.SetEndDate(day(2025, 12, 31));
    const QString rows = selected(all).join(QLatin1Char('\n'));
    for (const int acct : {cash, card, dollars, credit, stocks, funds, forex, saving, plain, theirs})
        EXPECT_TRUE(rows.contains(QStringLiteral("\n%1|").arg(acct)) || rows.startsWith(QStringLiteral("%1|").arg(acct))) << acct;
    EXPECT_TRUE(rows.contains(QStringLiteral("|zero|")));
}

// A damaged book: a line whose transaction is gone counts nothing, as the select's join leaves it out.
TEST_F(FundUseHoldings, ALineWithoutItsTransactionCountsNothing)
{
    const int lost = incExp(cash, Salary, day(2024, 4, 4), 777);
    TReportSet set;
    set.SetEndDate(day(2024, 12, 31));
    set.AcctSetString = QString::number(cash);
    const QStringList before = walked(set);
    exec(QStringLiteral("delete from TBTransaction where ID=%1").arg(lost));
    const QStringList want = selected(set);
    ASSERT_EQ(want.size(), 1);
    EXPECT_NE(want, before);
    EXPECT_EQ(walked(set), want);
}

// A balance made of amounts that add up to nothing only as binary fractions (0.1 + 0.2 - 0.3 is a
// hair above 0) holds no money: the page lists neither it nor a "0.00" line for its account.
TEST_F(FundUseHoldings, ABalanceBackAtNothingIsNotListed)
{
    const int wallet = account(1, QStringLiteral("零钱包"));
    incExp(wallet, Salary, day(2024, 1, 1), 0.1);
    incExp(wallet, Salary, day(2024, 1, 2), 0.2);
    incExp(wallet, Meals, day(2024, 1, 3), 0.3);
    auto *page = newPage<reports::TRptFundUseFm>();
    page->ReportSet->SetEndDate(day(2024, 12, 31));
    page->ReportSet->AcctSetString = QString::number(wallet);
    QList<reports::TRptFundUseFm::TCashLine> lines;
    ASSERT_TRUE(page->ReadCash(lines));
    EXPECT_TRUE(lines.isEmpty()) << cashText(lines).join(QLatin1Char('\n')).toStdString();
    page->ReportSet->AcctSetString.clear();
    page->BuildReport();
    ASSERT_TRUE(page->HasData());
    EXPECT_FALSE(textsOf(page->Report).contains(QStringLiteral("零钱包")));
    EXPECT_TRUE(textsOf(page->Report).contains(QStringLiteral("现金")));
}

} // namespace
} // namespace fund_use_holdings_test
