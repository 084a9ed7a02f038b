// The latest deal of a holding: the same deal as the whole-table select over the deals gave, on a
// book written through the transaction classes, read by one seek into the deals' index.
#include "HoldingBook.h"

#include "DealtPrice.h"
#include "StockTrans.h"
#include "TransType.h"

#include "JetConnection.h"

#include <sqlite3.h>

namespace dealtpricetest {

using namespace holdingtest;

// The select over every deal of an object that the index replaced, newest first (or oldest first
// for the history), as the book's query runs it.
QList<TDealtPrice> dealsByWholeSelect(TLsQuery &Q, int Object, TDateTime UpTo, bool NewestFirst)
{
    QString sql = QStringLiteral("select t.Price, t.TDate, a.CurrType, s.SecuType from (TBTransaction as t left join TBStdAcct "
                                 "as a on a.ID=t.AcctNo1) left join TBSecurities as s on s.TransObjID=t.AssetID1 where "
                                 "t.AssetID1=%1 and t.Price>0 and t.TransType in (13,14,16,17,29,30,32)")
                      .arg(Object);
    if (UpTo > 0)
        sql += QStringLiteral(" and t.TDate<#%1#").arg(jetdate::formatDate(std::floor(UpTo) + 1));
    sql += NewestFirst ? QStringLiteral(" order by t.TDate desc, t.ID desc") : QStringLiteral(" order by t.TDate, t.ID");
    QList<TDealtPrice> deals;
    EXPECT_TRUE(Q.OpenSQL(sql, jet::FetchMode::ForwardOnly));
    for (; !Q.Eof(); Q.Next()) {
        TDealtPrice d;
        d.Quoted = Q.FieldByName(u"Price")->AsCurrency().toDouble();
        const int secuType = Q.FieldByName(u"SecuType")->AsInteger();
        d.PerUnit = secuType == 3 || secuType == 4 ? d.Quoted / 100 : d.Quoted;
        d.Currency = Q.FieldByName(u"CurrType")->AsInteger();
        d.Date = Q.FieldByName(u"TDate")->AsDateTime();
        deals << d;
    }
    Q.Close();
    return deals;
}

QString text(const std::optional<TDealtPrice> &D)
{
    return D ? QStringLiteral("%1 %2 %3 %4").arg(D->Quoted).arg(D->PerUnit).arg(D->Currency).arg(D->Date) : QStringLiteral("none");
}

QString text(const QList<TDealtPrice> &Deals)
{
    QStringList all;
    for (const TDealtPrice &d : Deals)
        all << text(d);
    return all.join(QLatin1Char('|'));
}

class DealtPriceTest : public HoldingBook
{
protected:
    void SetUp() override
    {
        HoldingBook::SetUp();
        if (HasFatalFailure())
            return;
        native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, SecuAcctType) VALUES (20, 1)"));
    }

    // A deal as the dialogs fill it, saved through its class; Price as the dialog shows it.
    void deal(int kind, int acct, int object, double quantity, double amount, int date, double price)
    {
        std::unique_ptr<TStdTransaction> made = TStdTransaction::CreateByTransType(kind, TransTableRecorded);
        auto *t = dynamic_cast<TStockTrans *>(made.get());
        ASSERT_NE(t, nullptr) << kind;
        t->SetSecuAcct(acct);
        t->ObjectID = object;
        t->SetQuantity(units(quantity));
        t->SetAmount(units(amount));
        t->SetTransDate(day(date) + 0.25 * (date % 3)); // some deals carry a time of day
        t->Price = price;
        ASSERT_TRUE(t->Save()) << kind << " " << acct << " " << date;
    }

    void writeBook()
    {
        deal(TTT_StockBuy, Stocks, Share, 1000, 10005, 2, 10.0);
        deal(TTT_StockBuyNew, Stocks, Share, 500, 3000, 3, 6.0);
        deal(TTT_StockSell, Stocks, Share, 400, 4800, 5, 12.0);
        deal(TTT_StockSell, Stocks, Share, 100, 1230, 5, 12.3); // a second deal on the same day: the later one counts
        deal(TTT_StockInterest, Stocks, Share, 0, 30, 6, 0);    // no price: no deal
        deal(TTT_StockBuy, Stocks, ListedBond, 100, 10100, 7, 101.0); // quoted per 100 of face value
        deal(TTT_FundBuy, Funds, Fund, 2000, 2030, 3, 1.0125);
        deal(TTT_FundReInvest, Funds, Fund, 100, 105, 10, 1.05);
        deal(TTT_NMarketBondBuy, Bonds, TreasuryBond, 1000, 1000, 4, 100);
    }
};

// Every object, over every cut-off day: the newest deal, and each object's history, are the whole
// select's.
TEST_F(DealtPriceTest, TheLatestDealAndTheHistoryAreTheWholeSelectsOnABookOfDeals)
{
    writeBook();
    ASSERT_FALSE(HasFatalFailure());
    const int objects[] = {Share, ListedBond, Fund, TreasuryBond, Gold, 999};
    bool anyDeal = false;
    for (const int object : objects) {
        for (const TDateTime upTo : {0.0, day(1), day(2), day(4), day(5), day(5) + 0.9, day(6), day(30)}) {
            const QList<TDealtPrice> whole = dealsByWholeSelect(*q, object, upTo, true);
            const std::optional<TDealtPrice> expected = whole.isEmpty() ? std::nullopt : std::optional(whole.first());
            anyDeal = anyDeal || expected.has_value();
            EXPECT_EQ(text(LastDealtPrice(object, upTo)).toStdString(), text(expected).toStdString())
                << "object " << object << " up to " << upTo;
        }
        EXPECT_EQ(text(DealtPriceHistory(object)).toStdString(), text(dealsByWholeSelect(*q, object, 0, false)).toStdString())
            << "object " << object;
    }
    EXPECT_TRUE(anyDeal);
    // The listed bond is valued per unit of face value.
    const std::optional<TDealtPrice> bond = LastDealtPrice(ListedBond);
    ASSERT_TRUE(bond.has_value());
    EXPECT_DOUBLE_EQ(bond->Quoted, 101.0);
    EXPECT_DOUBLE_EQ(bond->PerUnit, 1.01);
}

int collect(unsigned Kind, void *Context, void *Stmt, void *)
{
    if (Kind == SQLITE_TRACE_PROFILE)
        if (char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(Stmt))) {
            static_cast<QStringList *>(Context)->append(QString::fromUtf8(sql));
            sqlite3_free(sql);
        }
    return 0;
}

// The newest deal of an object is looked up in the deals' index: no table scan, no sort, whatever
// the number of transactions of the book.
TEST_F(DealtPriceTest, TheNewestDealIsOneSeekIntoTheDealsIndex)
{
    writeBook();
    ASSERT_FALSE(HasFatalFailure());
    sqlite3 *db = CurrentConnection->GetConnection()->handle();
    QStringList statements;
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, collect, &statements);
    TDealtPrices prices;
    ASSERT_TRUE(prices.Of(Share).has_value());
    ASSERT_TRUE(LastDealtPrice(Fund, day(5)).has_value());
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    ASSERT_FALSE(statements.isEmpty());
    for (const QString &sql : statements) {
        if (!sql.contains(QLatin1String("TBTransaction"), Qt::CaseInsensitive))
            continue;
        QStringList plan;
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW)
            plan << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        const QString steps = plan.join(QLatin1Char('\n'));
        EXPECT_TRUE(steps.contains(QLatin1String("SEARCH t USING INDEX TBTransaction_AssetDeal"))) << steps.toStdString();
        EXPECT_FALSE(steps.contains(QLatin1String("TEMP B-TREE"))) << steps.toStdString();
    }
}

} // namespace dealtpricetest
