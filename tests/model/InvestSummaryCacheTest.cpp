// The investing center's eight figures taken from the balance cache against what every line of the
// book gives, on a book opened by the book object and written through the program's own accounts,
// objects, prices and transactions: shares, a listed bond, B shares in dollars, a fund with its
// dividend, reinvestment and split, a treasury bond, foreign exchange in an account of its own,
// deals dated after this month, holdings sold out that leave a cost, and a hidden account.
#include "BookFixture.h"
#include "ReadCases.h"
#include "SavedObjects.h"

#include "AcctObjBalance.h"
#include "FundSplit.h"
#include "IncExp.h"
#include "Price.h"
#include "StockTrans.h"
#include "TransObject.h"
#include "Transfer.h"

#include "Statistic.h"

#include "JetConnection.h"

#include <QDate>

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace invest_summary_cache_test {

namespace {

constexpr int Rmb = 1, Usd = 2, Hkd = 3;

Currency money(double v) { return Currency::fromDouble(v); }

// A day of this month, of the month before (Back 1) or earlier, or after it (Back -1).
TDateTime monthDay(int Back, int Day)
{
    const QDate today = jetdate::toDate(jetdate::today());
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-Back);
    return jetdate::encodeDate(first.year(), first.month(), Day);
}

// Money as the summary writes it: four decimals at most, no trailing zeros.
QString figure(double Value)
{
    QString text = money(Value).toString(4);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

class InvestSummaryBook : public booktest::BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(book->OpenBook(home, QString()), 0);
        Bank = readcases::saveAccount(2, QStringLiteral("工资卡"), Rmb);
        Stocks = readcases::saveAccount(8, QStringLiteral("股票账户"), Rmb);
        BStocks = readcases::saveAccount(8, QStringLiteral("B股账户"), Usd);
        Funds = readcases::saveAccount(10, QStringLiteral("基金账户"), Rmb);
        Bonds = readcases::saveAccount(9, QStringLiteral("国债账户"), Rmb);
        Exchange = readcases::saveAccount(12, QStringLiteral("外汇宝"), Rmb);
        Hidden = readcases::saveAccount(8, QStringLiteral("旧股票账户"), Rmb, 0, true);

        Share = security(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2, Rmb, 12.5);
        ListedBond = security(QStringLiteral("010107"), QStringLiteral("国债0107"), 4, Rmb, 101.35);
        SoldOut = security(QStringLiteral("600036"), QStringLiteral("招商银行"), 2, Rmb, 9);
        Early = security(QStringLiteral("000001"), QStringLiteral("平安银行"), 1, Rmb, 3);
        BShare = security(QStringLiteral("900901"), QStringLiteral("电子B股"), 8, Usd, 0.456);
        Fund = testenv::saveFund(QStringLiteral("519001"), QStringLiteral("成长基金"), QStringLiteral("某某成长混合型基金"));
        TOpenFundObj fund;
        ASSERT_TRUE(fund.Load(Fund));
        ASSERT_GT(fund.AddPrice(monthDay(0, 1), money(1.1234)), 0);
        TNMarketBondObject bond;
        bond.DebtName = QStringLiteral("凭证式国债");
        bond.ParValue = money(100);
        ASSERT_TRUE(bond.Save());
        Treasury = bond.ID;
        TCurrencyPrice dollar; // a rate of four decimals, as the user types it
        dollar.ObjectID = Usd;
        dollar.MessureObjectID = Rmb;
        dollar.ObjectQuant = money(1);
        dollar.MessureQuant = money(7.1234);
        ASSERT_TRUE(dollar.SaveReplacingInverse());

        // Shares: bought last month, partly sold this month, a dividend taken as income and one
        // that reduces the cost; a purchase dated after this month.
        deal(TTT_StockBuy, Stocks, Share, 1000, 10041, monthDay(1, 3));
        deal(TTT_StockSell, Stocks, Share, 400, 5178, monthDay(0, 2));
        deal(TTT_StockInterest, Stocks, Share, 0, 150, monthDay(0, 3));
        deal(TTT_StockInterest, Stocks, Share, 0, 80, monthDay(0, 4), true);
        deal(TTT_StockBuy, Stocks, Share, 100, 1300, monthDay(-1, 2));
        deal(TTT_StockBuy, Stocks, ListedBond, 100, 10120, monthDay(1, 5));
        deal(TTT_StockSell, Stocks, ListedBond, 30, 3050, monthDay(0, 5));
        // Sold out last month, its cost-reducing dividend paid this month: a cost left on nothing.
        deal(TTT_StockBuy, Stocks, SoldOut, 300, 3000.03, monthDay(2, 3));
        deal(TTT_StockSell, Stocks, SoldOut, 300, 3300, monthDay(1, 3));
        deal(TTT_StockInterest, Stocks, SoldOut, 0, 45.6, monthDay(0, 6), true);
        // Sold before it was bought: the sale takes no cost, the purchase's cost stays on nothing.
        deal(TTT_StockSell, Stocks, Early, 50, 600, monthDay(1, 2));
        deal(TTT_StockBuy, Stocks, Early, 50, 555.55, monthDay(1, 8));
        // B shares in dollars.
        deal(TTT_StockBuy, BStocks, BShare, 1000, 450.5, monthDay(1, 3));
        deal(TTT_StockSell, BStocks, BShare, 200, 99.9, monthDay(0, 7));
        deal(TTT_StockInterest, BStocks, BShare, 0, 12.34, monthDay(0, 8));
        // A fund bought, partly sold, its dividend paid out, then reinvested, then split.
        deal(TTT_FundBuy, Funds, Fund, 2000, 2030, monthDay(1, 3), false, Bank);
        deal(TTT_FundSell, Funds, Fund, 1000, 1120, monthDay(0, 3), false, Bank);
        deal(TTT_FundInterest, Funds, Fund, 0, 50, monthDay(0, 4), false, Bank);
        deal(TTT_FundReInvest, Funds, Fund, 40.5, 45, monthDay(0, 5), false, Bank);
        TFundSplit split;
        split.AcctNo1 = Funds;
        split.AssetID1 = Fund;
        split.TransFee = money(1040.5);
        split.TackFee = money(2081);
        split.Ratio = 2;
        split.SetTransDate(monthDay(0, 6));
        ASSERT_TRUE(split.Save());
        // A treasury bond and its interest.
        deal(TTT_NMarketBondBuy, Bonds, Treasury, 1000, 1000, monthDay(1, 3), false, Bank);
        deal(TTT_NMarketInterest, Bonds, Treasury, 0, 35, monthDay(0, 3), false, Bank);
        // Foreign exchange: money in two months ago, dollars bought last month, changed and bought
        // this month, dollars earned, and Hong Kong dollars sold after this month.
        readcases::saveTransfer(Bank, Exchange, Rmb, 20000, monthDay(2, 1));
        exchange(Rmb, 7100, Usd, 1000, monthDay(1, 2));
        exchange(Usd, 200, Hkd, 1560, monthDay(0, 2));
        exchange(Rmb, 1000, Usd, 140.33, monthDay(0, 9));
        exchange(Hkd, 100, Rmb, 91.23, monthDay(-1, 3));
        TIncExp earned;
        earned.SetTransDate(monthDay(0, 10));
        earned.SetCategory(101);
        earned.SetAcctID(Exchange);
        earned.CurrType = Usd;
        earned.SetSum(money(5.55));
        ASSERT_TRUE(earned.Save());
        // A hidden account's deals count nowhere.
        deal(TTT_StockBuy, Hidden, Share, 500, 5000, monthDay(1, 3));
        deal(TTT_StockSell, Hidden, Share, 100, 1300, monthDay(0, 2));
        ASSERT_TRUE(logText().isEmpty()) << logText().toStdString();
    }

    int security(const QString &Code, const QString &Name, int Type, int Curr, double Price)
    {
        const int id = testenv::saveSecurity(Code, Name, Type, Curr);
        TSecuritiesObj s;
        EXPECT_TRUE(s.Load(id));
        EXPECT_GT(s.AddPrice(nullptr, monthDay(0, 1), money(Price)), 0) << Code.toStdString();
        return id;
    }
    // A deal as its dialog saves it (the money side on Cash, else on the account itself).
    void deal(int Kind, int Acct, int Object, double Quantity, double Amount, TDateTime When, bool ReduceCost = false,
              int Cash = 0)
    {
        std::unique_ptr<TStdTransaction> made = TStdTransaction::CreateByTransType(Kind, TransTableRecorded);
        auto *t = dynamic_cast<TStockTrans *>(made.get());
        ASSERT_TRUE(t) << Kind;
        t->SetSecuAcct(Acct);
        t->ObjectID = Object;
        t->CashAcct = Cash;
        t->SetQuantity(money(Quantity));
        t->SetAmount(money(Amount));
        t->SetTransDate(When);
        if (auto *dividend = dynamic_cast<TStockInterest *>(t))
            dividend->ReduceCost = ReduceCost;
        ASSERT_TRUE(t->Save()) << Kind;
    }
    void exchange(int From, double Given, int To, double Got, TDateTime When)
    {
        readcases::saveExchange(Exchange, From, Given, To, Got, When);
    }

    static QStringList summary()
    {
        TStatistic statistic;
        QStringList lines;
        statistic.GetInvestSummary(lines);
        return lines;
    }

    // The eight figures read from the book itself, each line of the month (or of every date for
    // the holdings, up to the month's end for the exchange accounts) summed here.
    static QStringList independentRead()
    {
        jet::Connection &db = *CurrentConnection->GetConnection();
        const int base = TheBusiSetting->GetBaseCurrency();
        const auto rate = [](int From, int To) { return PriceMemory->GetRate(From, To); };
        const auto units = [](qint64 Raw) { return Currency::fromRaw(Raw).toDouble(); };
        const auto raw = [](double Units) { return Currency::fromDouble(Units).raw; };
        const TDateTime begin = monthDay(0, 1), end = monthDay(-1, 1) - 1;
        // Income and interest of the visible accounts of a kind, per account currency.
        const auto income = [&](int Kind, double &Income, double &Interest) {
            std::map<int, std::pair<qint64, qint64>> sums;
            jet::Statement st = db.prepare(QStringLiteral(
                "SELECT b.CurrType, a.Cost, a.ESum, c.TransType FROM TBStdAcct b JOIN TBStatement a ON a.AcctID=b.ID LEFT JOIN "
                "TBTransaction c ON c.ID=a.TransID WHERE b.AcctType=?1 AND b.HideFlag=0 AND a.TransDate>=?2 AND a.TransDate<=?3"));
            st.bindInt(1, Kind);
            st.bindDouble(2, begin);
            st.bindDouble(3, end);
            while (st.step()) {
                auto &[in, interest] = sums[int(st.columnInt(0))];
                const qint64 gain = raw(st.columnDouble(1)) + raw(st.columnDouble(2));
                const int type = st.columnIsNull(3) ? -1 : int(st.columnInt(3));
                if (type >= 0 && type != 18 && type != 26 && type != 31 && type != 32 && st.columnDouble(2) > 0)
                    in += gain;
                if (type == 18 || type == 26 || type == 31)
                    interest += gain;
                else if (type == 32)
                    interest += raw(st.columnDouble(1));
            }
            Income = Interest = 0;
            for (const auto &[curr, s] : sums) {
                Income += rate(curr, base) * units(s.first);
                Interest += rate(curr, base) * units(s.second);
            }
        };
        // What the visible accounts hold of the objects of a type, at its latest price, less cost.
        const auto floating = [&](int Type) {
            std::map<std::pair<int, int>, std::pair<qint64, qint64>> sums;
            jet::Statement st = db.prepare(QStringLiteral(
                "SELECT a.TransObjectID, b.CurrType, a.Amount, a.Cost FROM TBStatement a JOIN TBStdAcct b ON b.ID=a.AcctID JOIN "
                "TBStdTransObject o ON o.TransObjID=a.TransObjectID WHERE o.ObjectTypeID=?1 AND b.HideFlag=0"));
            st.bindInt(1, Type);
            while (st.step()) {
                auto &[quant, cost] = sums[{int(st.columnInt(0)), int(st.columnInt(1))}];
                quant += raw(st.columnDouble(2));
                cost += raw(st.columnDouble(3));
            }
            double value = 0, cost = 0;
            for (const auto &[pair, s] : sums) {
                value += rate(pair.first, base) * units(s.first);
                cost += rate(pair.second, base) * units(s.second);
            }
            return value - cost;
        };
        // The exchange accounts' result of the month, in currency 2, then in the base currency.
        const auto exchanged = [&] {
            Currency total;
            jet::Statement accounts =
                db.prepare(QStringLiteral("SELECT ID FROM TBStdAcct WHERE AcctType=12 AND HideFlag=0 ORDER BY ID"));
            while (accounts.step()) {
                struct Sums
                {
                    qint64 Begin = 0, Hold = 0, Buy = 0, Sell = 0, In = 0, Out = 0;
                };
                std::map<int, Sums> objects;
                jet::Statement st = db.prepare(QStringLiteral(
                    "SELECT a.TransObjectID, a.Amount, a.TransDate, t.TransType FROM TBStatement a JOIN TBStdTransObject o ON "
                    "o.TransObjID=a.TransObjectID LEFT JOIN TBTransaction t ON t.ID=a.TransID WHERE a.AcctID=?1 AND "
                    "a.TransDate<=?2"));
                st.bindInt(1, accounts.columnInt(0));
                st.bindDouble(2, end);
                while (st.step()) {
                    Sums &s = objects[int(st.columnInt(0))];
                    const qint64 amount = raw(st.columnDouble(1));
                    s.Hold += amount;
                    if (st.columnDouble(2) < begin) {
                        s.Begin += amount;
                    } else if (!st.columnIsNull(3)) {
                        const bool exchange = st.columnInt(3) == 5;
                        (amount > 0 ? (exchange ? s.Buy : s.In) : (exchange ? s.Sell : s.Out)) += amount;
                    }
                }
                for (const auto &[object, s] : objects) {
                    if (s.Hold == 0 && s.In == 0 && s.Out == 0 && s.Buy == 0 && s.Sell == 0)
                        continue;
                    const double r = rate(object, 2);
                    total += money(r * units(s.Hold) - r * units(s.Begin) - r * units(s.In) - r * units(s.Out));
                }
            }
            return total.toDouble() * rate(2, base);
        };
        double stockIncome = 0, stockInterest = 0, fundIncome = 0, fundInterest = 0, bondIncome = 0, bondInterest = 0;
        income(8, stockIncome, stockInterest);
        income(10, fundIncome, fundInterest);
        income(9, bondIncome, bondInterest);
        QStringList lines;
        for (double value : {stockIncome, stockInterest, floating(3), fundIncome, fundInterest, floating(4), bondInterest,
                             exchanged()})
            lines << figure(value);
        return lines;
    }

    int Bank = 0, Stocks = 0, BStocks = 0, Funds = 0, Bonds = 0, Exchange = 0, Hidden = 0;
    int Share = 0, ListedBond = 0, SoldOut = 0, Early = 0, BShare = 0, Fund = 0, Treasury = 0;
};

} // namespace

// The cache as the saves left it, as a new open loads it, the selects that sum every line (the
// figures before the cache was used), and the lines read here: the same eight figures, every one
// of them not 0. The two costs left on holdings sold out are in the cache apart from its items.
TEST_F(InvestSummaryBook, TheCachesFiguresAreEveryLinesFigures)
{
    const QStringList read = independentRead();
    ASSERT_EQ(read.size(), 8);
    EXPECT_FALSE(read.contains(QStringLiteral("0"))) << read.join(QLatin1Char(' ')).toStdString();

    EXPECT_EQ(summary(), read) << "the cache that followed the saves";
    ASSERT_TRUE(AcctObjBalance);
    EXPECT_EQ(AcctObjBalance->LeftCosts(), (TLeftCosts{{{Stocks, Early}, 555.55}, {{Stocks, SoldOut}, -45.6}}));
    InitAcctObjBalance();
    EXPECT_EQ(AcctObjBalance->LeftCosts(), (TLeftCosts{{{Stocks, Early}, 555.55}, {{Stocks, SoldOut}, -45.6}}));
    EXPECT_EQ(summary(), read) << "the cache a new open loads";

    TAcctObjBalance *cache = AcctObjBalance;
    AcctObjBalance = nullptr;
    const QStringList selects = summary();
    AcctObjBalance = cache;
    EXPECT_EQ(selects, read) << "every line summed by the selects";
    EXPECT_TRUE(logText().isEmpty()) << logText().toStdString();
}

} // namespace invest_summary_cache_test
