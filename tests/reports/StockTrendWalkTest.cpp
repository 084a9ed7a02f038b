// The market value trend read from one walk of the stock and cash accounts' lines gives, day for
// day, the market value, cash and total that the page's grouping and sorting selects gave, on a
// book written by the program's own writers: deals in two accounts (one paying from a linked bank
// account) and a dollar account, cash paid in and out, an income on a stock account, closing
// prices over two years; periods that begin before, among and after the deals, under each
// account choice.
#include "WrittenBook.h"

#include "AssetSums.h"
#include "RptStockTrend.h"

#include "tvDatetimePicker.h"

#include "DBAccess.h"
#include "JetDate.h"

#include <QComboBox>

#include <cmath>

namespace stock_trend_walk_test {
namespace {

using namespace writtenbook;
using reports::BaseCurrencyId;
using reports::RoundAmount;
using reports::TRateBook;

double cents(double V) { return std::round(V * 100) / 100; }

struct TTrend
{
    QList<TDateTime> Dates;
    QList<double> MarketValues, Cash, Totals;
};

class StockTrendWalk : public WrittenBook
{
protected:
    void SetUp() override
    {
        WrittenBook::SetUp();
        if (HasFatalFailure())
            return;
        const int bank = account(2, QStringLiteral("工资卡"));
        const int dollarBank = account(2, QStringLiteral("美元卡"), Usd);
        const int shares = account(8, QStringLiteral("A股账户"));
        const int margin = account(8, QStringLiteral("信用账户"));
        const int dollarShares = account(8, QStringLiteral("美元股票"), Usd);
        {
            std::unique_ptr<TStdAcct> a = NewAcctOfType(8);
            ASSERT_TRUE(a->Load(margin));
            a->CAcct = bank;
            ASSERT_TRUE(a->Save());
        }
        const int x = security(QStringLiteral("600000"), QStringLiteral("浦发银行"), ShanghaiShare);
        const int y = security(QStringLiteral("600036"), QStringLiteral("招商银行"), ShanghaiShare);
        const int z = security(QStringLiteral("900901"), QStringLiteral("云赛B股"), ShanghaiShare);
        transfer(bank, shares, day(2023, 1, 3), 50000);
        transfer(dollarBank, dollarShares, day(2023, 1, 4), 3000.55, Usd);
        transfer(shares, bank, day(2024, 7, 1), 1234.56);
        incExp(shares, Bonus, day(2023, 8, 8), 88.88, QStringLiteral("利息"));
        deal(13, shares, x, day(2023, 2, 1), 1000, 10012.34, 10.01);
        deal(13, shares, y, day(2023, 6, 15), 300, 9876.54, 32.9);
        deal(14, shares, x, day(2024, 3, 12), 400, 4567.89, 11.4);
        deal(13, margin, y, day(2023, 9, 9), 200, 6600.01, 33);
        deal(14, margin, y, day(2024, 8, 20), 50, 1800, 36);
        deal(13, dollarShares, z, day(2023, 4, 4), 1000, 987.65, 0.98);
        // Closing prices every ninth day, each security its own way.
        for (QDate d(2023, 1, 2); d <= QDate(2025, 2, 28); d = d.addDays(9)) {
            const int n = int(QDate(2023, 1, 2).daysTo(d));
            const TDateTime when = jetdate::fromDate(d);
            closingPrice(x, when, 10 + (n % 37) / 10.0);
            if (n % 2 == 0)
                closingPrice(y, when, 30 + (n % 53) / 7.0);
            closingPrice(z, when, 0.9 + (n % 11) / 100.0);
        }
    }

    // The days as the page's selects gave them: the holdings before the period grouped per account
    // and security, the period's lines sorted by day, the cash before the period summed and the
    // rest sorted by day.
    static TTrend selected(TDateTime Begin, TDateTime End, int AcctChoice)
    {
        TTrend out;
        TLsQuery q;
        QString sql = QStringLiteral("SELECT a.Acctid,iif(b.CAcct=0,a.Acctid,b.CAcct) as CAcct From TBSecurityAcct as a,TBStdAcct as b "
                                     "WHERE a.acctid=b.id");
        if (AcctChoice == 1)
            sql += QStringLiteral(" and a.secuaccttype in (1)");
        else if (AcctChoice == 2)
            sql += QStringLiteral(" and a.secuaccttype in (2,3)");
        QStringList stockAccts, cashAccts;
        EXPECT_TRUE(q.OpenSQL(sql, jet::FetchMode::ForwardOnly));
        for (; !q.Eof(); q.Next()) {
            stockAccts << QString::number(q.FieldByName(u"Acctid")->AsInteger());
            const QString c = QString::number(q.FieldByName(u"CAcct")->AsInteger());
            if (!cashAccts.contains(c))
                cashAccts << c;
        }
        q.Close();
        if (stockAccts.isEmpty())
            return out;
        const int base = BaseCurrencyId();
        TRateBook rates;
        struct THoldLine
        {
            TDateTime Date;
            int Acct, Object, Curr;
            double Amount;
        };
        QList<THoldLine> lines;
        const QString accts = stockAccts.join(QLatin1Char(','));
        const QString from = jetdate::toDate(Begin).toString(QStringLiteral("yyyy-MM-dd"));
        const QString to = jetdate::toDate(End).toString(QStringLiteral("yyyy-MM-dd"));
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("SELECT a4.AcctID,a4.TransObjectID+0 AS ObjID,a1.CurrType,Sum(a4.Amount) AS Quant FROM "
                                             "TBStatement AS a4, TbStdAcct AS a1, TBSecurities AS t WHERE a4.AcctID=a1.ID AND "
                                             "a4.TransObjectID=t.TransObjID AND a4.AcctID In (%1) AND a4.TransDate<#%2# GROUP BY "
                                             "a4.AcctID,a4.TransObjectID+0,a1.CurrType")
                                  .arg(accts, from),
                              jet::FetchMode::ForwardOnly));
        for (; !q.Eof(); q.Next())
            lines << THoldLine{0, q.FieldByName(u"AcctID")->AsInteger(), q.FieldByName(u"ObjID")->AsInteger(),
                               q.FieldByName(u"CurrType")->AsInteger(), q.FieldByName(u"Quant")->AsFloat()};
        q.Close();
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("SELECT a4.TransDate,a4.AcctID,a4.TransObjectID,a4.Amount,a1.CurrType FROM TBStatement AS "
                                             "a4, TbStdAcct AS a1, TBSecurities AS t WHERE a4.AcctID=a1.ID AND a4.TransObjectID="
                                             "t.TransObjID AND a4.AcctID In (%1) AND a4.TransDate>=#%2# AND a4.TransDate<=#%3# ORDER "
                                             "BY a4.TransDate")
                                  .arg(accts, from, to),
                              jet::FetchMode::ForwardOnly));
        for (; !q.Eof(); q.Next())
            lines << THoldLine{q.FieldByName(u"TransDate")->AsDateTime(), q.FieldByName(u"AcctID")->AsInteger(),
                               q.FieldByName(u"TransObjectID")->AsInteger(), q.FieldByName(u"CurrType")->AsInteger(),
                               q.FieldByName(u"Amount")->AsFloat()};
        q.Close();
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("SELECT a.TransObjID,b.PriceDate,b.Price/b.ObjectQuant as Price FROM TBSecurities AS a, "
                                             "TBSecuPrice AS b WHERE a.SecuCode=b.SecuCode AND b.ObjType=3 AND b.PriceDate>=#%1# "
                                             "AND b.PriceDate<=#%2# ORDER BY b.PriceDate")
                                  .arg(from, to),
                              jet::FetchMode::ForwardOnly));
        QHash<int, QHash<int, std::pair<double, int>>> held;
        qsizetype next = 0;
        TDateTime day = -1;
        double value = 0;
        bool anyHolding = false;
        auto finishDay = [&] {
            if (day >= 0 && anyHolding) {
                out.Dates << day;
                out.MarketValues << cents(value);
            }
        };
        for (; !q.Eof(); q.Next()) {
            const TDateTime priceDay = std::floor(q.FieldByName(u"PriceDate")->AsDateTime());
            if (priceDay != day) {
                finishDay();
                day = priceDay;
                value = 0;
                anyHolding = false;
                for (; next < lines.size() && std::floor(lines[next].Date) <= day; ++next) {
                    auto &h = held[lines[next].Object][lines[next].Acct];
                    h.first += lines[next].Amount;
                    h.second = lines[next].Curr;
                }
            }
            const auto it = held.constFind(q.FieldByName(u"TransObjID")->AsInteger());
            if (it == held.constEnd())
                continue;
            const double price = q.FieldByName(u"Price")->AsFloat();
            for (auto a = it->cbegin(); a != it->cend(); ++a) {
                anyHolding = true;
                value = RoundAmount(value + rates.Convert(RoundAmount(price * a.value().first), a.value().second, base));
            }
        }
        finishDay();
        q.Close();
        if (out.Dates.isEmpty())
            return out;
        out.Cash = QList<double>(out.Dates.size(), 0.0);
        out.Totals = out.MarketValues;
        const QString cashList = cashAccts.join(QLatin1Char(','));
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("SELECT Sum(Round(a1.Amount*10000)) as Pre FROM TBstatement as a1,TbStdAcct as a2 WHERE "
                                             "a1.acctid=a2.id and a1.acctid in (%1) And TransObjectID=a2.currtype And a2.currtype=%2 "
                                             "And a1.TransDate<#%3#")
                                  .arg(cashList)
                                  .arg(base)
                                  .arg(from),
                              jet::FetchMode::ForwardOnly));
        double running = q.Eof() ? 0 : q.FieldByName(u"Pre")->AsFloat() / 10000.0;
        q.Close();
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("SELECT a1.TransDate,a1.acctid,Amount as TotalPrice,a2.currtype FROM TBstatement as a1,"
                                             "TbStdAcct as a2 WHERE a1.acctid=a2.id and a1.acctid in (%1) And TransObjectID="
                                             "a2.currtype And a1.TransDate<=#%2# And (a1.TransDate>=#%3# Or a2.currtype<>%4) order "
                                             "by a1.TransDate ASC")
                                  .arg(cashList, jetdate::toDate(out.Dates.last()).toString(QStringLiteral("yyyy-MM-dd")), from)
                                  .arg(base),
                              jet::FetchMode::ForwardOnly));
        qsizetype d = 0;
        for (; !q.Eof() && d < out.Dates.size(); q.Next()) {
            const TDateTime when = std::floor(q.FieldByName(u"TransDate")->AsDateTime());
            for (; d < out.Dates.size() && when > out.Dates[d]; ++d) {
                out.Cash[d] = cents(running);
                out.Totals[d] = cents(out.MarketValues[d] + out.Cash[d]);
            }
            running = RoundAmount(running + rates.Convert(q.FieldByName(u"TotalPrice")->AsFloat(), q.FieldByName(u"currtype")->AsInteger(), base));
        }
        for (; d < out.Dates.size(); ++d) {
            out.Cash[d] = cents(running);
            out.Totals[d] = cents(out.MarketValues[d] + out.Cash[d]);
        }
        return out;
    }
};

TEST_F(StockTrendWalk, EveryDayEqualsTheSelectsDay)
{
    struct Case
    {
        const char *what;
        TDateTime begin, end;
    };
    const Case periods[] = {
        {"the whole book", day(2023, 1, 1), day(2025, 2, 28)},
        {"a year among the deals", day(2024, 1, 1), day(2024, 12, 31)},
        {"a summer", day(2024, 6, 15), day(2024, 9, 30)},
        {"from a deal's day to a transfer's day", day(2023, 6, 15), day(2024, 7, 1)},
        {"after the last deal", day(2025, 1, 1), day(2025, 2, 28)},
    };
    size_t days = 0;
    for (const Case &c : periods) {
        for (int choice = 0; choice < 3; ++choice) {
            SCOPED_TRACE(std::string(c.what) + " choice " + std::to_string(choice));
            auto page = std::make_unique<reports::TRptStockTrendFM>();
            page->resize(1000, 700);
            page->edBeginDate->SetDate(c.begin);
            page->edEndDate->SetDate(c.end);
            page->AcctTypeCM->setCurrentIndex(choice);
            page->Rebuild();
            const TTrend want = selected(c.begin, c.end, choice);
            EXPECT_EQ(page->Dates, want.Dates);
            EXPECT_EQ(page->MarketValues, want.MarketValues);
            EXPECT_EQ(page->Cash, want.Cash);
            EXPECT_EQ(page->Totals, want.Totals);
            days += size_t(want.Dates.size());
        }
    }
    EXPECT_GT(days, 100u) << "the cases show days";
}

} // namespace
} // namespace stock_trend_walk_test
