// The latest-price cache: conversion between objects, the rules of putting prices, and its loads
// from the book.
#include "PriceBook.h"

namespace price_memory_test {

using namespace pricetest;

namespace {

Currency money(double units) { return Currency::fromDouble(units); }

// A cache filled by hand, without a book.
class PriceMemoryRates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedConnection = CurrentConnection;
        CurrentConnection = nullptr;
        memory = std::make_unique<TPriceMemory>();
        DataChangeCount = 0;
    }
    void TearDown() override
    {
        SetTransObjectDicLink(nullptr);
        memory.reset();
        CurrentConnection = savedConnection;
    }
    // ObjectQuant units of Object are worth MeasureQuant units of Measure.
    void put(int object, int measure, double measureQuant, double objectQuant = 1, TDateTime date = day(2003, 1, 1))
    {
        memory->PutPrice(object, measure, date, money(objectQuant), money(measureQuant), false);
    }

    TDBConnect *savedConnection = nullptr;
    std::unique_ptr<TPriceMemory> memory;
    RecordingObjectDic dic;
};

constexpr int Rmb = 1, Usd = 2, Hkd = 3, Eur = 4, Unknown = 77;
constexpr int Stock = 500; // a share priced in US dollars

} // namespace

TEST_F(PriceMemoryRates, SameObjectIsOneEvenWithoutAnyPrice)
{
    EXPECT_DOUBLE_EQ(memory->GetRate(Unknown, Unknown), 1.0);
    put(Usd, Rmb, 7.1);
    EXPECT_DOUBLE_EQ(memory->GetRate(Usd, Usd), 1.0);
    EXPECT_DOUBLE_EQ(memory->GetRate(Rmb, Rmb), 1.0);
}

TEST_F(PriceMemoryRates, DirectPairConvertsBothWays)
{
    put(Usd, Rmb, 8.27);
    EXPECT_DOUBLE_EQ(memory->GetRate(Usd, Rmb), 8.27);
    EXPECT_DOUBLE_EQ(memory->GetRate(Rmb, Usd), 1 / 8.27);
    // A quantity other than 1: 100 units of Hkd are worth 91 Rmb.
    put(Hkd, Rmb, 91, 100);
    EXPECT_DOUBLE_EQ(memory->GetRate(Hkd, Rmb), 0.91);
    EXPECT_DOUBLE_EQ(memory->GetRate(Rmb, Hkd), 100.0 / 91);
}

TEST_F(PriceMemoryRates, TwoCurrenciesMeetThroughCurrencyOne)
{
    put(Usd, Rmb, 7.1);
    put(Hkd, Rmb, 0.91);
    EXPECT_DOUBLE_EQ(memory->GetRate(Usd, Hkd), 7.1 / 0.91);
    EXPECT_DOUBLE_EQ(memory->GetRate(Hkd, Usd), 0.91 / 7.1);
    // A stored rate of the rate's reference in the other direction works the same way.
    memory->Clear();
    put(Rmb, Eur, 0.12); // one Rmb is worth 0.12 Eur
    put(Usd, Rmb, 7.1);
    EXPECT_NEAR(memory->GetRate(Usd, Eur), 7.1 * 0.12, 1e-12);
    EXPECT_NEAR(memory->GetRate(Eur, Usd), 1 / (7.1 * 0.12), 1e-12);
}

TEST_F(PriceMemoryRates, MissingRatesGiveTheFallbacksOfTheRules)
{
    put(Usd, Rmb, 7.1);
    // No price of the object and nothing to measure it by: 1.
    EXPECT_DOUBLE_EQ(memory->GetRate(Unknown, Rmb), 1.0);
    EXPECT_DOUBLE_EQ(memory->GetRate(Unknown, Usd), 1.0);
    // A measure currency without a rate: the value in the object's own measure currency stays.
    EXPECT_DOUBLE_EQ(memory->GetRate(Usd, Unknown), 7.1);
    // The reference currency into one without a rate: nothing known.
    EXPECT_DOUBLE_EQ(memory->GetRate(Rmb, Unknown), 1.0);
}

TEST_F(PriceMemoryRates, ASecurityInDollarsReachesAThirdCurrencyThroughCurrencyOne)
{
    put(Stock, Usd, 12.5);
    put(Usd, Rmb, 7.1);
    put(Hkd, Rmb, 0.91);
    EXPECT_DOUBLE_EQ(memory->GetRate(Stock, Usd), 12.5);
    EXPECT_DOUBLE_EQ(memory->GetRate(Stock, Rmb), 12.5 * 7.1);
    EXPECT_DOUBLE_EQ(memory->GetRate(Stock, Hkd), 12.5 * 7.1 / 0.91);
    // A currency into the security: through the security's own currency.
    EXPECT_DOUBLE_EQ(memory->GetRate(Rmb, Stock), (1 / 7.1) * (1 / 12.5));
    // Without the dollar's rate the price in dollars is shown as it is.
    memory->Clear();
    put(Stock, Usd, 12.5);
    EXPECT_DOUBLE_EQ(memory->GetRate(Stock, Rmb), 12.5);
}

TEST_F(PriceMemoryRates, UnpricedObjectIsMeasuredByTheCurrencyTheDictionaryRecords)
{
    put(Usd, Rmb, 7.1);
    EXPECT_EQ(memory->FindMeasureObject(Stock), -1);
    dic.currencies.insert(Stock, Usd);
    SetTransObjectDicLink(&dic);
    EXPECT_EQ(memory->FindMeasureObject(Stock), Usd);
    // No price of its own: one unit counts as one dollar.
    EXPECT_DOUBLE_EQ(memory->GetRate(Stock, Rmb), 7.1);
    // A cached price wins over the dictionary.
    put(Stock, Hkd, 3);
    EXPECT_EQ(memory->FindMeasureObject(Stock), Hkd);
}

TEST_F(PriceMemoryRates, APriceOfZeroNeverDividesByZero)
{
    put(Usd, Rmb, 0);
    EXPECT_DOUBLE_EQ(memory->GetRate(Usd, Rmb), 0.0);
    const double back = memory->GetRate(Rmb, Usd);
    EXPECT_TRUE(std::isfinite(back));
    EXPECT_DOUBLE_EQ(back, 1.0);
    put(Hkd, Rmb, 0.91);
    EXPECT_DOUBLE_EQ(memory->GetRate(Hkd, Usd), 0.91); // rate(Usd, base) 0: the value in the base
}

TEST_F(PriceMemoryRates, PutPriceKeepsTheNewestOfEachPair)
{
    put(Stock, Rmb, 10, 1, day(2024, 3, 5));
    put(Stock, Rmb, 9, 1, day(2024, 3, 4)); // older: ignored
    EXPECT_DOUBLE_EQ(memory->GetRate(Stock, Rmb), 10.0);
    put(Stock, Rmb, 11, 1, day(2024, 3, 5)); // same date: replaces
    EXPECT_DOUBLE_EQ(memory->GetRate(Stock, Rmb), 11.0);
    put(Stock, Rmb, 12, 1, day(2024, 3, 6));
    EXPECT_DOUBLE_EQ(memory->GetRate(Stock, Rmb), 12.0);
    put(Stock, Usd, 2, 1, day(2024, 3, 1)); // another pair of the same object: a record of its own
    EXPECT_EQ(memory->Count(), 2);
    EXPECT_EQ(DataChangeCount, 5); // every price put raises the counter
}

TEST_F(PriceMemoryRates, AGoodsPriceReplacesEveryOtherPriceOfTheItem)
{
    put(Stock, Rmb, 10);
    put(Stock, Usd, 2);
    put(Usd, Rmb, 7.1);
    memory->PutPrice(Stock, Hkd, day(2003, 1, 1), money(1), money(30), true);
    EXPECT_EQ(memory->IndexOf(Stock, Rmb), -1);
    EXPECT_EQ(memory->IndexOf(Stock, Usd), -1);
    EXPECT_GE(memory->IndexOf(Stock, Hkd), 0);
    EXPECT_GE(memory->IndexOf(Usd, Rmb), 0);
}

TEST_F(PriceMemoryRates, LatestPriceIsOnlyTheExactPairPerUnit)
{
    put(Stock, Rmb, 10, 3, day(2024, 3, 5));
    Currency price;
    TDateTime date = 0;
    ASSERT_TRUE(memory->GetLatestPrice(Stock, Rmb, price, date));
    EXPECT_EQ(price, Currency::fromRaw(33333)); // 10 / 3, four places
    EXPECT_EQ(date, day(2024, 3, 5));
    EXPECT_FALSE(memory->GetLatestPrice(Rmb, Stock, price, date)); // reversed: nothing
    EXPECT_EQ(price, Currency::fromUnits(1));
    EXPECT_EQ(date, 0);
    EXPECT_FALSE(memory->GetLatestPrice(Stock, Stock, price, date));
}

TEST_F(PriceMemoryRates, RemoveObjectTakesEveryRecordOfTheObjectOnly)
{
    put(Stock, Rmb, 10);
    put(Usd, Rmb, 7.1);
    put(Stock, Usd, 2);
    put(Rmb, Stock, 0.1);
    memory->RemoveObject(Stock);
    EXPECT_EQ(memory->Count(), 2);
    EXPECT_EQ(memory->IndexOf(Usd, Rmb), 0);
    EXPECT_EQ(memory->IndexOf(Rmb, Stock), 1);
}

// ------------------------------------------------------------------------------------------------
// Loads from the book

TEST_F(PriceBook, LoadReadsTheTemplateRatesIntoCurrencyOne)
{
    PriceMemory->Load();
    EXPECT_EQ(PriceMemory->Count(), 8);
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(2, 1), 7.1);
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(1, 2), 1 / 7.1);
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(2, 3), 7.1 / 0.91);
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(5, 4), 0.048 / 8.3);
    EXPECT_EQ(cached(2, 1), QStringLiteral("2003-01-01|7.1000"));
}

TEST_F(PriceBook, LoadKeepsTheNewestRowOfEachPairAndSkipsRowsOfMissingObjects)
{
    const int stock = addSecurity(QStringLiteral("600001"));
    exec(QStringLiteral("delete from TBStdPrice where ObjectID=%1").arg(stock));
    for (const auto &[date, price] : {std::pair{"2024-03-04", "9"}, {"2024-03-06", "11"}, {"2024-03-05", "10"}})
        exec(QStringLiteral("insert into TBStdPrice(PriceDate,ObjectID,MessureObjectID,ObjectQuant,MessureQuant) "
                            "values(#%1#,%2,1,1,%3)")
                 .arg(QLatin1String(date))
                 .arg(stock)
                 .arg(QLatin1String(price)));
    exec(QStringLiteral("insert into TBStdPrice(PriceDate,ObjectID,MessureObjectID,ObjectQuant,MessureQuant) "
                        "values(#2024-03-07#,9999,1,1,5)"));
    PriceMemory->Clear();
    PriceMemory->PutPrice(4242, 1, day(2030, 1, 1), Currency::fromUnits(1), Currency::fromUnits(3), false);
    DataChangeCount = 0;
    PriceMemory->Load();
    EXPECT_EQ(cached(stock, 1), QStringLiteral("2024-03-06|11.0000"));
    EXPECT_EQ(cached(9999, 1), QStringLiteral("-"));
    EXPECT_EQ(cached(4242, 1), QStringLiteral("-")); // Load starts from nothing
    EXPECT_EQ(PriceMemory->Count(), 9);
    EXPECT_GE(DataChangeCount, 9);
}

TEST_F(PriceBook, SyncTakesTheNewestSharedPriceOfEveryCode)
{
    const int stock = addSecurity(QStringLiteral("600001"));
    const int fund = addFund(QStringLiteral("110011"));
    const int quiet = addSecurity(QStringLiteral("600002"));
    for (const auto &[code, type, date, price] :
         {std::tuple{"600001", 3, "2024-03-04", "9.5"}, {"600001", 3, "2024-03-06", "10.25"},
          {"110011", 4, "2024-03-05", "1.234"}, {"110011", 3, "2024-03-09", "99"}, {"999999", 3, "2024-03-09", "5"}})
        exec(QStringLiteral("insert into TBSecuPrice(SecuCode,Pricedate,Price,ObjectQuant,CurrType,ObjType) "
                            "values(\"%1\",#%2#,%3,1,1,%4)")
                 .arg(QLatin1String(code), QLatin1String(date), QLatin1String(price))
                 .arg(type));
    exec(QStringLiteral("insert into TBStdPrice(PriceDate,ObjectID,MessureObjectID,ObjectQuant,MessureQuant) "
                        "values(#2024-01-01#,%1,1,1,3)")
             .arg(quiet));

    ASSERT_TRUE(PriceMemory->SyncSecuPrices());
    EXPECT_EQ(bookPrices(stock), QStringList{QStringLiteral("2024-03-06|1|1.0000|10.2500")});
    EXPECT_EQ(bookPrices(fund), QStringList{QStringLiteral("2024-03-05|1|1.0000|1.2340")});
    EXPECT_TRUE(bookPrices(quiet).isEmpty()); // no shared price: the book's price goes
    EXPECT_EQ(bookPrices(2), QStringList{QStringLiteral("2003-01-01|1|1.0000|7.1000")}); // rates stay
    PriceMemory->Load();
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(stock, 1), 10.25);
}

TEST_F(PriceBook, SyncThatFailsLeavesTheBookPricesAsTheyWere)
{
    const int stock = addSecurity(QStringLiteral("600001"));
    exec(QStringLiteral("insert into TBStdPrice(PriceDate,ObjectID,MessureObjectID,ObjectQuant,MessureQuant) "
                        "values(#2024-01-01#,%1,1,1,3)")
             .arg(stock));
    exec(QStringLiteral("insert into TBSecuPrice(SecuCode,Pricedate,Price,ObjectQuant,CurrType,ObjType) "
                        "values(\"600001\",#2024-03-04#,9.5,1,1,3)"));
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBStdPrice"));
    EXPECT_FALSE(PriceMemory->SyncSecuPrices());
    EXPECT_EQ(bookPrices(stock), QStringList{QStringLiteral("2024-01-01|1|1.0000|3.0000")});
}

TEST_F(PriceBook, ReloadObjectFollowsTheBookRowsOfOneObject)
{
    PriceMemory->Load();
    exec(QStringLiteral("insert into TBStdPrice(PriceDate,ObjectID,MessureObjectID,ObjectQuant,MessureQuant) "
                        "values(#2003-01-01#,2,3,1,7.8)"));
    exec(QStringLiteral("update TBStdPrice set MessureQuant=7.2 where ObjectID=2 and MessureObjectID=1"));
    PriceMemory->ReloadObject(2);
    EXPECT_EQ(cached(2, 1), QStringLiteral("2003-01-01|7.2000"));
    EXPECT_EQ(cached(2, 3), QStringLiteral("2003-01-01|7.8000"));
    exec(QStringLiteral("delete from TBStdPrice where ObjectID=2"));
    PriceMemory->ReloadObject(2);
    EXPECT_EQ(cached(2, 1), QStringLiteral("-"));
    EXPECT_EQ(cached(3, 1), QStringLiteral("2003-01-01|0.9100"));
}
} // namespace price_memory_test
