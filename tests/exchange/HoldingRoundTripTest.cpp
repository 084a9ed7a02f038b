// A book of random deals on holdings, typed through the program's transaction classes in an order of
// their own (later deals typed first, some moved and some deleted afterwards): its costs and results
// are the moving average of its lines, and its export imported into a new book gives every stored
// figure back.
#include "ExchangeFixture.h"

#include "HoldingReference.h"

#include "FundSplit.h"
#include "ImportUt.h"
#include "PracTrans.h"
#include "StockInOut.h"
#include "StockTrans.h"
#include "TransObject.h"
#include "WarrantTrans.h"

#include <QDir>

#include <functional>

#include <random>

namespace holding_round_trip_test {

using namespace exchangetest;

namespace {

// What the book holds of transactions and their lines, each by the names of what it refers to, in
// an order that does not depend on the IDs the book gave.
QString namedTransactions(jet::Connection &C)
{
    const auto acct = [](const char *Column) {
        return QStringLiteral("(SELECT Name FROM TBStdAcct WHERE ID = %1)").arg(QLatin1String(Column));
    };
    // A security or fund by its code (the display names of the two books may be written apart).
    const auto object = [](const char *Column) {
        return QStringLiteral("coalesce((SELECT SecuCode FROM TBSecurities WHERE TransObjID = %1), (SELECT Code FROM "
                              "TBOpenFund WHERE TransObjID = %1), (SELECT ObjName FROM TBStdTransObject WHERE TransObjID = %1))")
            .arg(QLatin1String(Column));
    };
    const QString lines = QStringLiteral(
        "(SELECT group_concat(line, ';') FROM (SELECT coalesce(%1, s.AcctID) || ',' || s.CategoryID || ',' || coalesce(%2, '') "
        "|| ',' || round(s.Amount, 4) || ',' || round(s.Cost, 4) || ',' || round(s.ESum, 4) AS line FROM TBStatement s "
        "WHERE s.TransID = t.ID ORDER BY s.ID))")
                              .arg(acct("s.AcctID"), object("s.TransObjectID"));
    return testenv::rowsText(
        C, QStringLiteral("SELECT t.TransType, cast(t.TDate AS integer), %1, %2, %3, %4, round(t.Sum1, 4), round(t.Sum2, 4), "
                          "round(t.Price, 4), round(t.FiscalFee, 4), round(t.TransFee, 4), round(t.TackFee, 4), %5 AS lines "
                          "FROM TBTransaction t ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, lines")
               .arg(acct("t.AcctNo1"), acct("t.AcctNo2"), object("t.AssetID1"), object("t.AssetID2"), lines));
}

class HoldingRoundTripTest : public ExchangeTest
{
protected:
    // Imports the export into a new book made from the template, with a public database of its own,
    // lets Check read it, and comes back to the test's book.
    void inFreshBook(const std::function<void(jet::Connection &)> &Check)
    {
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("fresh")));
        auto fresh = std::make_unique<testenv::TemplateBook>(folder.file(QStringLiteral("fresh")));
        ASSERT_TRUE(fresh->ok()) << fresh->error().toStdString();
        const QString link = folder.file(QStringLiteral("fresh/lslink.mdb"));
        ASSERT_TRUE(testenv::copyWritable(testenv::dataDir() + QStringLiteral("/lslink.mdb"), link));
        fresh->connection().GetConnection()->attach(link, QStringLiteral("lslink"));
        RebuildDicTables();
        InitAcctObjBalance();
        {
            TImport importer;
            importer.SelectAllKinds();
            EXPECT_TRUE(importer.ClearForUpgrade());
            EXPECT_EQ(importer.ImportFromFile(outFile, nullptr), 0) << fresh->logText().toStdString();
        }
        Check(*fresh->connection().GetConnection());
        fresh.reset();
        CurrentConnection = &conn;
        RebuildDicTables();
        InitAcctObjBalance();
    }
    // A warrant, saved as the securities list saves one.
    int warrant(const char *Code, const char *Name)
    {
        TSecuritiesObj s;
        s.SecuCode = QString::fromLatin1(Code);
        s.SecuName = QString::fromUtf8(Name);
        s.SecuType = 2;
        s.CurrType = 1;
        EXPECT_TRUE(s.Save());
        return s.ID;
    }

    double heldOn(int Acct, int Object, TDateTime Date, int Except)
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT coalesce(sum(Amount), 0) FROM TBStatement WHERE AcctID=%1 AND "
                                                "TransObjectID=%2 AND TransDate<=%3 AND TransID<>%4")
                                     .arg(Acct)
                                     .arg(Object)
                                     .arg(Date)
                                     .arg(Except))
            .trimmed()
            .toDouble();
    }

    // A random deal on one of the holdings, dated on one of 40 days, as a dialog fills it.
    std::unique_ptr<TStdTransaction> randomDeal(std::mt19937 &Random, int Call, int Put)
    {
        const auto pick = [&Random](int From, int To) { return std::uniform_int_distribution<int>(From, To)(Random); };
        const auto money = [&](int From, int To) { return Currency::fromRaw(qint64(pick(From * 100, To * 100)) * 100); };
        const TDateTime date = jetdate::encodeDate(2024, 3, 1) + pick(0, 39);
        const int fund = pick(0, 1) ? Fund : Security; // a fund or a share holding
        const int acct = fund == Fund ? Funds : Stocks;
        const auto deal = [&](int Kind, int Object, Currency Quantity, Currency Amount, bool Reduce = false) {
            std::unique_ptr<TStdTransaction> made = TStdTransaction::CreateByTransType(Kind, TransTableRecorded);
            auto *t = dynamic_cast<TStockTrans *>(made.get());
            t->SetSecuAcct(Object == Fund ? Funds : Stocks);
            t->ObjectID = Object;
            t->SetQuantity(Quantity);
            t->SetAmount(Amount);
            t->SetTransDate(date);
            if (auto *i = dynamic_cast<TStockInterest *>(t))
                i->ReduceCost = Reduce;
            if (auto *r = dynamic_cast<TFundReInvest *>(t))
                r->ReduceCost = Reduce;
            return made;
        };
        // Units moved in or out at a cost.
        const auto move = [&](int Kind, Currency Quantity, Currency Cost) {
            std::unique_ptr<TStdTransaction> made = TStdTransaction::CreateByTransType(Kind, TransTableRecorded);
            auto *t = dynamic_cast<TAcctBalaAdjust *>(made.get());
            t->SetAcct(acct);
            t->ObjectID = fund;
            t->SetQuantity(Quantity);
            t->SetCost(Cost);
            t->SetTransDate(date);
            return made;
        };
        switch (pick(0, 13)) {
        case 0:
        case 1: return deal(fund == Fund ? TTT_FundBuy : TTT_StockBuy, fund, money(100, 2000), money(100, 3000));
        case 2:
        case 3: return deal(fund == Fund ? TTT_FundSell : TTT_StockSell, fund, money(50, 800), money(50, 1500));
        case 4: return move(fund == Fund ? TTT_FundIn : TTT_StockIn, money(50, 500), money(50, 900));
        case 5: return move(fund == Fund ? TTT_FundOut : TTT_StockOut, money(20, 300), Currency());
        case 6:
            return fund == Fund ? deal(TTT_FundReInvest, Fund, money(10, 100), money(10, 150), pick(0, 1))
                                : deal(TTT_StockDivid, Security, money(10, 200), Currency());
        case 7:
            return deal(fund == Fund ? TTT_FundInterest : TTT_StockInterest, fund, Currency(), money(5, 80), pick(0, 1));
        case 8: return deal(TTT_StockQuota, Security, money(50, 300), money(100, 600));
        case 9:
        case 10: {
            // A split of what the fund account holds on its day.
            auto split = std::make_unique<TFundSplit>(TransTableRecorded);
            const double ratios[] = {2, 0.5, 1.5, 3};
            split->Ratio = ratios[pick(0, 3)];
            const double before = heldOn(Funds, Fund, date, 0);
            split->AcctNo1 = Funds;
            split->AssetID1 = Fund;
            split->TransFee = Currency::fromDouble(before);
            // The units after as the dialog shows them.
            TFundSplit::UnitsAfter(split->TransFee, TFundSplit::StoredRatio(split->Ratio), split->TackFee);
            split->SetTransDate(date);
            return split;
        }
        case 11: {
            const bool buy = pick(0, 1);
            return deal(buy ? TTT_StockBuy : TTT_StockSell, pick(0, 1) ? Call : Put, money(100, 1000), money(20, 400));
        }
        case 12: {
            auto x = std::make_unique<TExertionRight>(TransTableRecorded);
            x->Mode = pick(1, 2);
            x->SecuAcct = Stocks;
            x->WarrantID = x->Mode == 1 ? Call : Put;
            x->TargetID = Security;
            x->Quantity = money(10, 200);
            x->ExercisePrice = money(1, 9);
            x->Ratio = Currency::fromUnits(1);
            x->Fee = money(0, 5);
            x->WarrantCost = money(0, 2);
            x->TargetCost = money(1, 9);
            x->TargetHeld = money(0, 300);
            x->SetTransDate(date);
            return x;
        }
        default: {
            auto x = std::make_unique<TQuitExerRight>(TransTableRecorded);
            x->SecuAcct = Stocks;
            x->WarrantID = pick(0, 1) ? Call : Put;
            x->Quantity = money(10, 200);
            x->UnitCost = money(0, 2);
            x->SetTransDate(date);
            return x;
        }
        }
    }
};

TEST_F(HoldingRoundTripTest, RandomDealsTypedInAnyOrderComeBackWithEveryFigure)
{
    const int call = warrant("580901", "认购权证");
    const int put = warrant("580001", "认沽权证");
    RebuildDicTables();
    std::mt19937 random(137);
    std::vector<int> ids;
    for (int step = 0; step < 400; ++step) {
        const int choice = std::uniform_int_distribution<int>(0, 9)(random);
        if (choice < 7 || ids.empty()) {
            std::unique_ptr<TStdTransaction> t = randomDeal(random, call, put);
            ASSERT_TRUE(t->Save()) << "step " << step;
            ids.push_back(t->ID);
            continue;
        }
        const size_t at = std::uniform_int_distribution<size_t>(0, ids.size() - 1)(random);
        std::unique_ptr<TStdTransaction> t = TStdTransaction::LoadByID(ids[at], TransTableRecorded);
        ASSERT_TRUE(t) << "step " << step;
        if (choice < 9) { // moved to another day
            t->SetTransDate(jetdate::encodeDate(2024, 3, 1) + std::uniform_int_distribution<int>(0, 39)(random));
            ASSERT_TRUE(t->Save()) << "step " << step;
        } else {
            ASSERT_TRUE(t->Delete()) << "step " << step;
            ids.erase(ids.begin() + qsizetype(at));
        }
    }
    jet::Connection &source = *conn.GetConnection();
    ASSERT_GT(testenv::rowsText(source, QStringLiteral("SELECT count(*) FROM TBTransaction WHERE TransType=69")).toInt(), 10);
    EXPECT_EQ(testenv::HoldingFiguresAgainstReference(source).join(QLatin1Char('\n')).toStdString(), "");
    const QString before = namedTransactions(source);
    ASSERT_EQ(exportWith(), 0);

    // Imported into a new book made from the template, with a public database of its own.
    inFreshBook([&](jet::Connection &imported) {
        const QString after = namedTransactions(imported);
        const QStringList was = before.split(QLatin1Char('\n')), is = after.split(QLatin1Char('\n'));
        EXPECT_EQ(is.size(), was.size());
        for (qsizetype i = 0; i < std::min(is.size(), was.size()); ++i)
            EXPECT_EQ(is[i], was[i]);
        EXPECT_EQ(testenv::HoldingFiguresAgainstReference(imported).join(QLatin1Char('\n')).toStdString(), "");
    });
}

// A split the book's older writer stored (the units after as its dialog showed them, a ratio of more
// places) and a stock-take with a purchase dated before it typed later: each keeps its figures, and
// the export imported into a new book gives them back.
TEST_F(HoldingRoundTripTest, AnOlderSplitAndACountedStockTakeComeBackAsStored)
{
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (20, '家里的东西', 11, 1)"));
    TPracObject chair;
    chair.PracName = QStringLiteral("椅子");
    chair.SetPracType(2);
    chair.Value = Currency::fromDouble(100);
    ASSERT_TRUE(chair.Save());
    RebuildDicTables();
    const TDateTime november = jetdate::encodeDate(2024, 11, 1);

    TFundBuy bought;
    bought.SetSecuAcct(Funds);
    bought.ObjectID = Fund;
    bought.SetQuantity(Currency::fromDouble(10000));
    bought.SetAmount(Currency::fromDouble(10000));
    bought.SetTransDate(november);
    ASSERT_TRUE(bought.Save());
    // The base writer of that time: the typed units, the ratio as typed, no recomputation.
    TFundSplit older;
    older.AcctNo1 = Funds;
    older.AssetID1 = Fund;
    older.Ratio = 1.23456789;
    older.TransFee = Currency::fromDouble(10000);
    older.TackFee = Currency::fromDouble(12345.68);
    older.Sum1 = older.TackFee - older.TransFee;
    older.FiscalFee = Currency::fromDouble(older.Ratio * 1000000.0);
    TStatement line;
    line.AcctID = Funds;
    line.CategoryID = 20;
    line.TransObjectID = Fund;
    line.Amount = older.Sum1;
    older.Statements.Add(line);
    older.SetTransDate(november + 3);
    ASSERT_TRUE(older.TStdTransaction::Save());

    const auto goods = [&](TDateTime Date, double Quantity) {
        TPracAssetBuy t;
        t.GoodsAcct = 20;
        t.GoodsObj = chair.ID;
        t.CashAcct = Cash;
        t.SetQuantity(Currency::fromDouble(Quantity));
        t.SetAmount(Currency::fromDouble(Quantity * 100));
        t.SetTransDate(Date);
        EXPECT_TRUE(t.Save());
    };
    goods(november, 10);
    TPracInOut take;
    take.SetTransDate(november + 4);
    take.SetAcct(20);
    take.ObjectID = chair.ID;
    take.SetQuantity(Currency::fromDouble(8));
    ASSERT_TRUE(take.Save());
    goods(november + 2, 5);

    jet::Connection &source = *conn.GetConnection();
    const QString figures = QStringLiteral("SELECT TransType, round(TransFee, 4), round(TackFee, 4), round(Sum1, 4) FROM "
                                           "TBTransaction WHERE TransType IN (41, 69)");
    EXPECT_EQ(testenv::rowsText(source, figures).toStdString(), "41|15.0|8.0|-7.0\n69|10000.0|12345.68|2345.68\n");
    const QString before = namedTransactions(source);
    ASSERT_EQ(exportWith(), 0);

    inFreshBook([&](jet::Connection &imported) {
        EXPECT_EQ(namedTransactions(imported).toStdString(), before.toStdString());
        EXPECT_EQ(testenv::rowsText(imported, figures).toStdString(), "41|15.0|8.0|-7.0\n69|10000.0|12345.68|2345.68\n");
    });
}

} // namespace
} // namespace holding_round_trip_test
