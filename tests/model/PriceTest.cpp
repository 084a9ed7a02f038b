// Prices in the book, in the shared history and in the cache.
#include "PriceBook.h"

namespace price_test {

using namespace pricetest;

namespace {

// These tests save, delete and purge prices through the price classes, then compare three places
// that have to agree: the book's price rows, the shared history and the PriceMemory cache. A test
// creates its security, fund or item first, saves through price() or the object's own AddPrice,
// and reads back with bookPrices, sharedPrices and cached. Book rows read as date, measure object,
// object quantity and measure quantity; cached gives date and price, or "-" when the pair has
// none. Several tests call refuse() so that one kind of statement fails, and then check that
// nothing was left half done.
class Prices : public PriceBook
{
protected:
    void SetUp() override
    {
        PriceBook::SetUp();
        // The cache needs the book's starting rates before a test body runs: the expected cross
        // rates use 7.1 for currency 2 in currency 1, which those tests never save themselves.
        PriceMemory->Load();
    }
    // Gives the saved ID, or 0 when Save refuses, so one ASSERT_GT(..., 0) covers both. The price
    // is passed by reference because Save may change its fields, and some tests look at them
    // afterwards. The object quantity is not set here, which is why the expected rows show 1.0000
    // for it.
    int price(TPrice &p, int objectID, TDateTime date, double value, int measure = 1)
    {
        p.ObjectID = objectID;
        p.MessureObjectID = measure;
        p.PriceDate = date;
        p.MessureQuant = Currency::fromDouble(value);
        return p.Save() ? p.ID : 0;
    }
    QString text(TDateTime d) { return jetdate::formatDate(d); }

    // Read once per test, so dates computed from it agree with each other even if midnight passes
    // while the test runs.
    const TDateTime today = jetdate::today();
};

} // namespace

// The latest price of a security or fund follows what is saved and deleted, in the book, in the
// cache and in the shared history.
TEST_F(Prices, APriceIsTheLatestUntilANewerOneAndDeletingItFallsBackToThePreviousOne)
{
    const int stock = addSecurity(QStringLiteral("600001"));
    TSecuritiesObj s;
    ASSERT_TRUE(s.Load(stock));
    // In time the order is d0, d1, d2, but they are saved as d1, d0, d2. That way one save arrives
    // older than the latest and one newer.
    const TDateTime d1 = today - 10, d2 = today - 5, d0 = today - 20;

    ASSERT_GT(s.AddPrice(nullptr, d1, Currency::fromDouble(10)), 0);
    EXPECT_EQ(cached(stock, 1), text(d1) + QStringLiteral("|10.0000"));
    ASSERT_GT(s.AddPrice(nullptr, d0, Currency::fromDouble(8)), 0); // older: history only
    EXPECT_EQ(cached(stock, 1), text(d1) + QStringLiteral("|10.0000"));
    EXPECT_EQ(bookPrices(stock), QStringList{text(d1) + QStringLiteral("|1|1.0000|10.0000")});
    ASSERT_GT(s.AddPrice(nullptr, d2, Currency::fromDouble(12)), 0);
    EXPECT_EQ(cached(stock, 1), text(d2) + QStringLiteral("|12.0000"));
    EXPECT_EQ(bookPrices(stock), QStringList{text(d2) + QStringLiteral("|1|1.0000|12.0000")});
    EXPECT_EQ(sharedPrices(QStringLiteral("600001"), 3),
              (QStringList{text(d0) + QStringLiteral("|8.0000|1"), text(d1) + QStringLiteral("|10.0000|1"),
                           text(d2) + QStringLiteral("|12.0000|1")}));
    // The book now holds only the row of d2, so the 10 of d1 has to come from the shared history.
    EXPECT_EQ(s.GetPrice(d1), Currency::fromUnits(10));
    // GetPrice wants a price of exactly that day: the 12 from five days ago is not carried
    // forward, and zero comes back.
    EXPECT_EQ(s.GetPrice(today), Currency());

    // Saving d2 had removed the row of d1 from the book, so the fallback has to write it back from
    // the shared history, where d1 with 10 is the newest date left.
    ASSERT_TRUE(s.DeletePrice(d2));
    EXPECT_EQ(cached(stock, 1), text(d1) + QStringLiteral("|10.0000"));
    EXPECT_EQ(bookPrices(stock), QStringList{text(d1) + QStringLiteral("|1|1.0000|10.0000")});
    // No price of the stock in currency 2 is stored, so the rate goes through currency 1: 10 /
    // 7.1, about 1.41.
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(stock, 2), 10 / 7.1);

    ASSERT_TRUE(s.DeletePrice(d0)); // not the latest: the latest stays
    EXPECT_EQ(cached(stock, 1), text(d1) + QStringLiteral("|10.0000"));
    ASSERT_TRUE(s.DeletePrice(d1)); // the last one: no price is left
    EXPECT_EQ(cached(stock, 1), QStringLiteral("-"));
    EXPECT_TRUE(bookPrices(stock).isEmpty());
    // A date without a price gives false, so a second delete of the same day is told apart from
    // the first.
    EXPECT_FALSE(s.DeletePrice(d1));
}

TEST_F(Prices, AFundFallsBackTheSameWay)
{
    const int fund = addFund(QStringLiteral("110011"));
    TOpenFundObj f;
    ASSERT_TRUE(f.Load(fund));
    ASSERT_GT(f.AddPrice(today - 2, Currency::fromDouble(1.1)), 0);
    ASSERT_GT(f.AddPrice(today - 1, Currency::fromDouble(1.2)), 0);
    EXPECT_EQ(f.GetPrice(today - 2), Currency::fromDouble(1.1)); // from the shared history
    ASSERT_TRUE(f.DeletePrice(today - 1));
    EXPECT_EQ(cached(fund, 1), text(today - 2) + QStringLiteral("|1.1000"));
    EXPECT_EQ(sharedPrices(QStringLiteral("110011"), 4), QStringList{text(today - 2) + QStringLiteral("|1.1000|1")});
}

TEST_F(Prices, DeletingABondPriceRemovesTheBondsRowOfThatDate)
{
    TNMarketBondObject bond;
    bond.DebtName = QStringLiteral("2024年记账式国债");
    bond.ParValue = Currency::fromUnits(100);
    ASSERT_TRUE(bond.Save());
    // Saving the bond is enough to write a price of today. Both quantities are the par value, 100
    // for 100, and not 1 for 1 as it would be for a rate per unit.
    EXPECT_EQ(bookPrices(bond.ID), QStringList{text(today) + QStringLiteral("|1|100.0000|100.0000")});
    EXPECT_EQ(bond.GetPrice(today), Currency::fromUnits(100));

    ASSERT_TRUE(bond.DeletePrice(today));
    EXPECT_TRUE(bookPrices(bond.ID).isEmpty());
    EXPECT_EQ(cached(bond.ID, 1), QStringLiteral("-"));
    EXPECT_EQ(bond.GetPrice(today), Currency());
    EXPECT_FALSE(bond.DeletePrice(today)); // nothing of that date any more
}

TEST_F(Prices, AnOlderPriceThanTheCachedOneLeavesTheBookAndTheCache)
{
    const int stock = addSecurity(QStringLiteral("600001"));
    TPrice p;
    ASSERT_GT(price(p, stock, today, 10), 0);
    const int before = DataChangeCount;
    TPrice older;
    // The save succeeds and gives an ID although no book row of that date stays: the price lives
    // on in the shared history alone.
    ASSERT_GT(price(older, stock, today - 1, 9), 0);
    EXPECT_EQ(bookPrices(stock), QStringList{text(today) + QStringLiteral("|1|1.0000|10.0000")});
    EXPECT_EQ(sharedPrices(QStringLiteral("600001"), 3),
              (QStringList{text(today - 1) + QStringLiteral("|9.0000|1"), text(today) + QStringLiteral("|10.0000|1")}));
    EXPECT_EQ(cached(stock, 1), text(today) + QStringLiteral("|10.0000"));
    // The counter has to move even though book and cache look the same, because the shared history
    // gained a row.
    EXPECT_GT(DataChangeCount, before);
}

TEST_F(Prices, ANewerPriceReplacesEveryOlderRowOfTheObjectButOnlyThePairOfACurrency)
{
    const int stock = addSecurity(QStringLiteral("600001"));
    TPrice a, b, c;
    ASSERT_GT(price(a, stock, today - 3, 9, 1), 0);
    // A first price in another measure object replaces nothing: the cache knows no price of that pair.
    ASSERT_GT(price(b, stock, today - 2, 2, 2), 0);
    EXPECT_EQ(bookPrices(stock), (QStringList{text(today - 2) + QStringLiteral("|2|1.0000|2.0000"),
                                              text(today - 3) + QStringLiteral("|1|1.0000|9.0000")}));
    ASSERT_GT(price(c, stock, today, 3, 2), 0); // a newer price of a known pair: every older row goes
    EXPECT_EQ(bookPrices(stock), QStringList{text(today) + QStringLiteral("|2|1.0000|3.0000")});

    // A currency keeps one row per measure currency.
    TPrice usdInHkd;
    ASSERT_GT(price(usdInHkd, 2, day(2003, 1, 1), 7.8, 3), 0);
    TPrice usd;
    // This replaces the 7.1 that the book started with for the same pair, while the row in
    // currency 3 stays. For a stock, the newer save above also removed the row of the other
    // measure.
    ASSERT_GT(price(usd, 2, day(2003, 1, 1), 7.2, 1), 0);
    EXPECT_EQ(bookPrices(2), (QStringList{QStringLiteral("2003-01-01|1|1.0000|7.2000"),
                                          QStringLiteral("2003-01-01|3|1.0000|7.8000")}));
}

TEST_F(Prices, StoredValuesAreWholeDaysAndNeverNegative)
{
    const int stock = addSecurity(QStringLiteral("600001"));
    TPrice p;
    // The time part (0.75, which is 18:00) is cut off and -4 becomes 0. The save still succeeds,
    // so a zero price is a stored price and not a missing one.
    ASSERT_GT(price(p, stock, day(2024, 3, 5) + 0.75, -4), 0);
    EXPECT_EQ(bookPrices(stock), QStringList{QStringLiteral("2024-03-05|1|1.0000|0.0000")});
    EXPECT_EQ(p.MessureQuant, Currency());
    EXPECT_EQ(sharedPrices(QStringLiteral("600001"), 3), QStringList{QStringLiteral("2024-03-05|0.0000|1")});
    EXPECT_EQ(cached(stock, 1), QStringLiteral("2024-03-05|0.0000"));
}

TEST_F(Prices, WithoutAMeasureObjectNothingIsWritten)
{
    const int stock = addSecurity(QStringLiteral("600001"));
    const int before = DataChangeCount;
    TPrice p;
    // Measure object 0 makes Save fail before anything is written, so the change counter must
    // stand still as well.
    EXPECT_EQ(price(p, stock, today, 10, 0), 0);
    EXPECT_TRUE(bookPrices(stock).isEmpty());
    EXPECT_TRUE(sharedPrices(QStringLiteral("600001"), 3).isEmpty());
    EXPECT_EQ(DataChangeCount, before);
}

TEST_F(Prices, AFailedStatementUndoesTheWholeSave)
{
    const int stock = addSecurity(QStringLiteral("600001"));
    TPrice p;
    ASSERT_GT(price(p, stock, today - 1, 10), 0);
    // Only the insert into the shared history fails. The book and the cache must still show
    // yesterday's 10, so neither may keep the 11 when the save as a whole is undone.
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBSecuPrice"));
    TPrice q2;
    EXPECT_EQ(price(q2, stock, today, 11), 0);
    EXPECT_EQ(bookPrices(stock), QStringList{text(today - 1) + QStringLiteral("|1|1.0000|10.0000")});
    EXPECT_EQ(cached(stock, 1), text(today - 1) + QStringLiteral("|10.0000"));
    EXPECT_EQ(sharedPrices(QStringLiteral("600001"), 3), QStringList{text(today - 1) + QStringLiteral("|10.0000|1")});
}

TEST_F(Prices, ADeleteThatFailsChangesNothing)
{
    const int stock = addSecurity(QStringLiteral("600001"));
    TSecuritiesObj s;
    ASSERT_TRUE(s.Load(stock));
    ASSERT_GT(s.AddPrice(nullptr, today - 2, Currency::fromUnits(9)), 0);
    ASSERT_GT(s.AddPrice(nullptr, today - 1, Currency::fromUnits(10)), 0);
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBStdPrice")); // the fallback cannot be written
    EXPECT_FALSE(s.DeletePrice(today - 1));
    EXPECT_EQ(bookPrices(stock), QStringList{text(today - 1) + QStringLiteral("|1|1.0000|10.0000")});
    // The history row of yesterday must be back too: losing it while the book still shows its
    // price would leave the two apart.
    EXPECT_EQ(sharedPrices(QStringLiteral("600001"), 3).size(), 2);
    EXPECT_EQ(cached(stock, 1), text(today - 1) + QStringLiteral("|10.0000"));
}

TEST_F(Prices, LoadByDateFindsTheBookRowOrElseTheSharedRow)
{
    const int fund = addFund(QStringLiteral("110011"), 2);
    // Written straight into the shared table, so the book has no row of that date and only the
    // fallback can find it. The stored ObjType is 4, while LoadByDate is asked with kind 2.
    exec(QStringLiteral("insert into TBSecuPrice(SecuCode,Pricedate,Price,ObjectQuant,CurrType,ObjType) "
                        "values(\"110011\",#2024-03-04#,1.5,1,2,4)"));
    TPrice p;
    // The half day is ignored in the search, and PriceDate comes back as the whole day.
    ASSERT_TRUE(p.LoadByDate(fund, 2, day(2024, 3, 4) + 0.5));
    EXPECT_TRUE(p.Loaded);
    EXPECT_EQ(p.ObjectID, fund);
    EXPECT_EQ(p.MessureObjectID, 2);
    EXPECT_EQ(p.MessureQuant, Currency::fromDouble(1.5));
    EXPECT_EQ(p.PriceDate, day(2024, 3, 4));
    EXPECT_GT(p.ID, 0);
    // Only the book is asked for a treasury bond (kind 3) and for other kinds.
    EXPECT_FALSE(p.LoadByDate(fund, 3, day(2024, 3, 4)));
    // A failed load has to clear the flag that the successful one above set on the same object.
    EXPECT_FALSE(p.Loaded);
    EXPECT_FALSE(p.LoadByDate(fund, 1, day(2024, 3, 4))); // not a security
    // A book row of the date comes first.
    ASSERT_TRUE(p.LoadByDate(2, 0, day(2003, 1, 1)));
    EXPECT_EQ(p.MessureQuant, Currency::fromDouble(7.1));
    EXPECT_EQ(p.MessureObjectID, 1);
}

TEST_F(Prices, FixedDateKindsStoreUnderTheFirstOfJanuary2003)
{
    TCurrencyPrice rate;
    // The date given, 1 June 2024, is replaced on saving. With one fixed date, a pair has a single
    // row that later saves overwrite.
    ASSERT_GT(price(rate, 3, day(2024, 6, 1), 0.92, 1), 0);
    EXPECT_EQ(rate.PriceDate, day(2003, 1, 1));
    EXPECT_EQ(bookPrices(3), QStringList{QStringLiteral("2003-01-01|1|1.0000|0.9200")});
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(3, 1), 0.92);

    TCurrencyPrice loaded;
    ASSERT_TRUE(loaded.LoadRate(3, 1));
    EXPECT_EQ(loaded.MessureQuant, Currency::fromDouble(0.92));
    // LoadRate finds stored pairs only. Currencies 3 and 2 both have a rate in currency 1, but no
    // cross rate is worked out here.
    EXPECT_FALSE(loaded.LoadRate(3, 2));
}

TEST_F(Prices, AGoodsValueIsTheItemsOnlyPrice)
{
    TPracObject item;
    item.PracName = QStringLiteral("冰箱");
    item.Value = Currency::fromUnits(3000);
    ASSERT_TRUE(item.Save());
    EXPECT_EQ(bookPrices(item.ID), QStringList{QStringLiteral("2003-01-01|1|1.0000|3000.0000")});
    // A value in another currency replaces it, in the book and in the cache.
    TPracPrice p;
    // Unlike a currency, an item keeps one row over all measure currencies, so 400 in currency 2
    // pushes out 3000 in currency 1.
    ASSERT_GT(price(p, item.ID, today, 400, 2), 0);
    EXPECT_EQ(bookPrices(item.ID), QStringList{QStringLiteral("2003-01-01|2|1.0000|400.0000")});
    EXPECT_EQ(cached(item.ID, 1), QStringLiteral("-"));
    // The direct pair is gone from the cache, yet a rate is still found through currency 2: 400 *
    // 7.1 = 2840.
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(item.ID, 1), 400 * 7.1);
    // Deleting the pair leaves the item without a value.
    ASSERT_TRUE(p.Delete());
    EXPECT_TRUE(bookPrices(item.ID).isEmpty());
    EXPECT_EQ(cached(item.ID, 2), QStringLiteral("-"));
}

TEST_F(Prices, DeletingOneRateOfACurrencyKeepsItsOtherRatesInTheCache)
{
    TCurrencyPrice toHkd;
    ASSERT_GT(price(toHkd, 2, today, 7.8, 3), 0);
    ASSERT_TRUE(toHkd.Delete());
    EXPECT_EQ(bookPrices(2), QStringList{QStringLiteral("2003-01-01|1|1.0000|7.1000")});
    EXPECT_EQ(cached(2, 3), QStringLiteral("-"));
    EXPECT_EQ(cached(2, 1), QStringLiteral("2003-01-01|7.1000"));
}

TEST_F(Prices, TheGoldPriceBelongsToTheBooksGoldObject)
{
    TGoldPrice gold;
    // A new object already points at the gold object 10, measured in currency 1, with a price of
    // 1, before anything is loaded.
    EXPECT_EQ(gold.ObjectID, 10);
    EXPECT_EQ(gold.MessureObjectID, 1);
    EXPECT_EQ(gold.MessureQuant, Currency::fromUnits(1));
    gold.MessureQuant = Currency::fromUnits(560);
    gold.PriceDate = today;
    ASSERT_TRUE(gold.Save());
    EXPECT_EQ(bookPrices(10), QStringList{QStringLiteral("2003-01-01|1|1.0000|560.0000")});

    TGoldPrice again;
    ASSERT_TRUE(again.LoadPrice());
    EXPECT_EQ(again.MessureQuant, Currency::fromUnits(560));
    // Delete answers true without removing the row, so its result does not show that the price is
    // gone.
    EXPECT_TRUE(again.Delete()); // the gold price is never removed
    EXPECT_EQ(bookPrices(10).size(), 1);
}

TEST_F(Prices, DownloadedPricesLeaveTheNewestInTheBookWhateverTheirOrder)
{
    const int stock = addSecurity(QStringLiteral("600001"));
    // The newest day comes first, with prices 9, 7 and 8. The two older days arriving later must
    // not displace the 9 in the book.
    for (int back : {1, 3, 2}) {
        TPrice p;
        p.ObjectID = stock;
        p.PriceDate = today - back;
        p.MessureQuant = Currency::fromUnits(10 - back);
        ASSERT_TRUE(p.SaveSecuPrice(3, QStringLiteral("600001"), true));
    }
    EXPECT_EQ(bookPrices(stock), QStringList{text(today - 1) + QStringLiteral("|1|1.0000|9.0000")});
    EXPECT_EQ(sharedPrices(QStringLiteral("600001"), 3).size(), 3);
    // Not new: the shared row of that day is replaced, not doubled.
    TPrice p;
    p.ObjectID = stock;
    p.PriceDate = today - 1;
    p.MessureQuant = Currency::fromUnits(20);
    ASSERT_TRUE(p.SaveSecuPrice(3, QStringLiteral("600001"), false));
    EXPECT_EQ(sharedPrices(QStringLiteral("600001"), 3).size(), 3);
    EXPECT_EQ(bookPrices(stock), QStringList{text(today - 1) + QStringLiteral("|1|1.0000|20.0000")});
}

TEST_F(Prices, PurgesRemoveOldPricesOfUnusedSecuritiesAndFundsOnly)
{
    const int unused = addSecurity(QStringLiteral("600001"));
    const int held = addSecurity(QStringLiteral("600002"));
    const int index = addSecurity(QStringLiteral("000001"), 0);
    const int fund = addFund(QStringLiteral("110011"));
    // A statement line is what makes this security count as used, which keeps its prices out of
    // the purge.
    exec(QStringLiteral("insert into TBStatement(TransID,AcctID,TransObjectID,Amount) values(1,1,%1,100)").arg(held));
    for (int id : {unused, held, index, fund})
        for (int d : {1, 5, 9}) {
            TPrice p;
            // The price equals the day of the month, so the rows left over show which dates
            // survived.
            ASSERT_GT(price(p, id, day(2024, 3, d), d), 0) << id << " " << d;
        }
    // Rows of several dates in the book, as a download leaves them.
    exec(QStringLiteral("insert into TBStdPrice(PriceDate,ObjectID,MessureObjectID,ObjectQuant,MessureQuant) "
                        "values(#2024-03-01#,%1,1,1,1)")
             .arg(unused));
    TPrice purge;
    // The cut-off day itself is kept: the 1st goes, the 5th and the 9th stay.
    ASSERT_TRUE(purge.PurgeSecuPrices(day(2024, 3, 5)));
    EXPECT_EQ(sharedPrices(QStringLiteral("600001"), 3).size(), 2); // the 1st went
    EXPECT_EQ(sharedPrices(QStringLiteral("600002"), 3).size(), 3); // held
    EXPECT_EQ(sharedPrices(QStringLiteral("000001"), 3).size(), 3); // an index
    EXPECT_EQ(sharedPrices(QStringLiteral("110011"), 4).size(), 3); // funds by their own purge
    EXPECT_EQ(bookPrices(unused), QStringList{QStringLiteral("2024-03-09|1|1.0000|9.0000")});

    // Both ends belong to the range, so the 5th and the 9th go. The book row of the 9th goes with
    // them and, unlike after DeletePrice, the remaining price of the 1st is not put back into the
    // book.
    ASSERT_TRUE(purge.PurgeFundPricesBetween(day(2024, 3, 5), day(2024, 3, 9)));
    EXPECT_EQ(sharedPrices(QStringLiteral("110011"), 4), QStringList{QStringLiteral("2024-03-01|1.0000|1")});
    EXPECT_TRUE(bookPrices(fund).isEmpty());
    // The only row of 600001 on that day is already gone. A purge that finds nothing to delete for
    // it still succeeds, and the count stays at 2.
    ASSERT_TRUE(purge.PurgeSecuPricesBetween(day(2024, 3, 1), day(2024, 3, 1)));
    EXPECT_EQ(sharedPrices(QStringLiteral("600001"), 3).size(), 2);
    ASSERT_TRUE(purge.PurgeFundPrices(day(2024, 3, 2)));
    EXPECT_TRUE(sharedPrices(QStringLiteral("110011"), 4).isEmpty());
}

TEST_F(Prices, APurgeThatFailsHalfWayDeletesNothing)
{
    const int unused = addSecurity(QStringLiteral("600001"));
    TPrice p;
    ASSERT_GT(price(p, unused, day(2024, 3, 1), 1), 0);
    refuse(QStringLiteral("DELETE"), QStringLiteral("TBSecuPrice"));
    TPrice purge;
    // The price of 1 March lies before the cut-off, so the purge runs into the refused delete. It
    // has to report false and leave the book row in place.
    EXPECT_FALSE(purge.PurgeSecuPrices(day(2024, 3, 5)));
    EXPECT_EQ(bookPrices(unused).size(), 1);
}
} // namespace price_test
