// The goods movements read from the goods accounts' lines (summed in memory) against the select of
// GetPracChangeDetailSQL, row by row and column by column, on a book written through the program's
// own accounts, goods and transactions: goods bought, sold, counted, moved between accounts and
// within one, in two accounts (one of them another member's) and a hidden one, on the periods' edges.
#include "Statistic.h"

#include "ModelBook.h"
#include "ReadCases.h"

#include "AcctKinds.h"
#include "PracTrans.h"
#include "TransObject.h"

#include <gtest/gtest.h>

namespace prac_changes_read_test {

namespace {

constexpr int Rmb = 1, Usd = 2;

using readcases::on;
using readcases::ReadCase;
Currency money(double v) { return Currency::fromDouble(v); }

// Fills a fresh book once per test; the tests then ask for movements by the IDs kept in the
// fields. The order of the saves is part of the data, since two of the goods lines are counts
// whose change depends on what was there before.
class PracChangesRead : public modeltest::ModelBook
{
protected:
    void SetUp() override
    {
        ModelBook::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the saves below would run without a usable book.
        if (HasFatalFailure())
            return;
        Cash = account(1, QStringLiteral("现金"));
        Home = account(11, QStringLiteral("家里"));
        OldHome = account(11, QStringLiteral("老家"), 2);
        Hidden = account(11, QStringLiteral("旧物"), 0, true);
        Tv = goods(QStringLiteral("电视机"), Rmb);
        Camera = goods(QStringLiteral("相机"), Usd);
        Sofa = goods(QStringLiteral("沙发"), Rmb);

        // The dates sit on both sides of March's edges: 1 and 31 March must be in, 29 February and
        // 1 April must be out.
        deal<TPracAssetBuy>(Home, Tv, 2, 6200, on(2024, 3, 1));
        deal<TPracAssetBuy>(Home, Camera, 1, 520.55, on(2024, 3, 31));
        deal<TPracAssetSell>(Home, Tv, 1, 1000, on(2024, 4, 1));
        deal<TPracAssetBuy>(OldHome, Tv, 1, 2900, on(2024, 2, 29));
        deal<TPracAssetSell>(OldHome, Tv, 0.5, 10.01, on(2024, 3, 1));
        deal<TPracAssetBuy>(Hidden, Sofa, 1, 4000, on(2024, 3, 5));
        count(Home, Sofa, 3, on(2024, 3, 15));
        count(Home, Sofa, 1, on(2024, 3, 20));
        readcases::saveTransfer(Home, OldHome, Tv, 1, on(2024, 3, 10));
        // One goes out and one comes in on the same account, so this shows as a single row with
        // quantity 0, not as two rows or none.
        readcases::saveTransfer(Home, Home, Camera, 1, on(2024, 3, 31)); // two lines of one change
        // Dated first but saved last: the result must follow the dates, not the order of entry.
        deal<TPracAssetBuy>(Home, Sofa, 2, 3000, on(2024, 1, 2));
        // The ASSERTs in deal and count leave only those helpers, so SetUp runs on after a failed
        // save; an empty log here is a further check on the whole setup.
        ASSERT_EQ(logRecords(), 0) << logText().toStdString();
    }

    int account(int Kind, const QString &Name, int Owner = 0, bool Hide = false)
    {
        return readcases::saveAccount(Kind, Name, Rmb, Owner, Hide);
    }
    // Returns a value, so it can't use ASSERT, which needs a void function; a failed save is
    // reported and the test goes on.
    int goods(const QString &Name, int Measure)
    {
        TPracObject g;
        g.PracName = Name;
        g.SetMessureObjID(Measure);
        g.Value = money(100);
        EXPECT_TRUE(g.Save()) << Name.toStdString();
        return g.ID;
    }
    // T decides the direction: Quantity is passed as a positive number for a sale too. Cash must
    // already be set, as every deal is paid through it.
    template <class T>
    void deal(int Acct, int Goods, double Quantity, double Amount, TDateTime When)
    {
        T t;
        t.SetTransDate(When);
        t.GoodsAcct = Acct;
        t.GoodsObj = Goods;
        t.CashAcct = Cash;
        t.SetQuantity(money(Quantity));
        t.SetAmount(money(Amount));
        ASSERT_TRUE(t.Save());
    }
    // Counted is the quantity found, not the change. With 2 sofas there, a count of 3 is a
    // movement of +1, and a following count of 1 is -2.
    void count(int Acct, int Goods, double Counted, TDateTime When)
    {
        TPracInOut t;
        t.SetTransDate(When);
        t.SetAcct(Acct);
        t.ObjectID = Goods;
        t.SetQuantity(money(Counted));
        ASSERT_TRUE(t.Save());
    }
    // The rows of the select, with the columns the movements show.
    std::vector<TPracChangeRow> selected(TReportSet &Set)
    {
        QString sql;
        TStatistic().GetPracChangeDetailSQL(Set, sql);
        std::vector<TPracChangeRow> rows;
        TLsQuery query;
        EXPECT_TRUE(query.OpenSQL(sql));
        // Going through Currency and back gives the select's floating-point values the same form
        // as Currency amounts, so the test can compare doubles exactly.
        auto units = [&](const char16_t *Field) { return Currency::fromDouble(query.FieldByName(Field)->AsFloat()).toDouble(); };
        for (query.First(); !query.Eof(); query.Next()) {
            TPracChangeRow r;
            r.AcctID = query.FieldByName(u"AcctID")->AsInteger();
            r.TransObjectID = query.FieldByName(u"TransObjectID")->AsInteger();
            r.TransID = query.FieldByName(u"TransID")->AsInteger();
            r.TransDate = query.FieldByName(u"TransDate")->AsDateTime();
            r.Amount = units(u"Amount");
            r.MessureObjID = query.FieldByName(u"MessureObjID")->AsInteger();
            r.CurrSum = units(u"CurrSum");
            r.TransName = query.FieldByName(u"TransName")->AsString();
            r.AcctName = query.FieldByName(u"AcctName")->AsString();
            r.ObjName = query.FieldByName(u"ObjName")->AsString();
            rows.push_back(r);
        }
        return rows;
    }

    int Cash = 0, Home = 0, OldHome = 0, Hidden = 0;
    int Tv = 0, Camera = 0, Sofa = 0;
};

} // namespace

TEST_F(PracChangesRead, EveryRowIsTheSelectsInItsOrder)
{
    // The last three columns are accounts, goods and the expected number of rows. March gives 8:
    // six for Home and two for OldHome, the hidden purchase being left out. The whole range adds
    // 29 February, 1 April and 2 January, making 11.
    const ReadCase cases[] = {
        {"March", on(2024, 3, 1), on(2024, 3, 31), "", "", 8},
        {"the first of March alone", on(2024, 3, 1), on(2024, 3, 1), "", "", 2},
        {"the day after March", on(2024, 4, 1), on(2024, 4, 1), "", "", 1},
        {"all", on(1990, 1, 1), on(2030, 1, 1), "", "", 11},
        {"before anything", on(1990, 1, 1), on(2023, 1, 1), "", "", 0},
        {"one account", on(2024, 3, 1), on(2024, 3, 31), "HOME", "", 6},
        {"the other member's account", on(2024, 1, 1), on(2024, 12, 31), "OLDHOME", "", 3},
        {"the hidden account asked for", on(2024, 3, 1), on(2024, 3, 31), "HIDDEN", "", 0},
        {"no account", on(2024, 3, 1), on(2024, 3, 31), "0", "", 0},
        {"two goods", on(2024, 3, 1), on(2024, 3, 31), "", "TV,CAMERA", 6},
        {"a currency asked for", on(2024, 3, 1), on(2024, 3, 31), "", "1", 0},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        TReportSet set;
        // The IDs are known only once the book is filled, so the cases use names and this map
        // supplies the numbers.
        readcases::fillSet(c, {{QStringLiteral("HOME"), Home}, {QStringLiteral("OLDHOME"), OldHome},
                                                 {QStringLiteral("HIDDEN"), Hidden}, {QStringLiteral("TV"), Tv},
                                                 {QStringLiteral("CAMERA"), Camera}}, set);
        set.AcctTypeSetStr = QStringLiteral("11");
        const std::vector<TPracChangeRow> want = selected(set);
        // Starts with one blank row: a read that appended to the vector instead of replacing its
        // contents would come out one row too long.
        std::vector<TPracChangeRow> got{TPracChangeRow{}};
        ASSERT_TRUE(TStatistic().ReadPracChanges(set, got));
        // Must stop the test on a mismatch, because the loop below indexes got by the size of
        // want.
        ASSERT_EQ(got.size(), want.size());
        // The fixed number catches what the comparison can't, such as both ways returning nothing.
        EXPECT_EQ(got.size(), c.rows);
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            const TPracChangeRow &g = got[i], &w = want[i];
            EXPECT_EQ(g.AcctID, w.AcctID);
            EXPECT_EQ(g.TransObjectID, w.TransObjectID);
            EXPECT_EQ(g.TransID, w.TransID);
            EXPECT_EQ(g.TransDate, w.TransDate);
            EXPECT_EQ(g.Amount, w.Amount);
            EXPECT_EQ(g.MessureObjID, w.MessureObjID);
            EXPECT_EQ(g.CurrSum, w.CurrSum);
            EXPECT_EQ(g.TransName, w.TransName);
            EXPECT_EQ(g.AcctName, w.AcctName);
            EXPECT_EQ(g.ObjName, w.ObjName);
        }
    }
}

// The home's March by hand: two televisions bought on the first, one moved out on the tenth, three
// sofas counted on the fifteenth (+1: the two of January, entered after the count, were there
// before it) and one on the twentieth (-2), a camera bought and moved within the home on the last day.
TEST_F(PracChangesRead, TheHomesMarch)
{
    // Checks the read against literal values without running the select, so a mistake shared by
    // both would still show.
    TReportSet set;
    set.AcctTypeSetStr = QStringLiteral("11");
    set.SetBeginDate(on(2024, 3, 1));
    set.SetEndDate(on(2024, 3, 31));
    set.AcctSetString = QString::number(Home);
    std::vector<TPracChangeRow> rows;
    ASSERT_TRUE(TStatistic().ReadPracChanges(set, rows));
    QStringList seen;
    // Each row becomes goods, day of the month, quantity and measure, so a failure prints readable
    // text.
    for (const TPracChangeRow &r : rows)
        seen << QStringLiteral("%1|%2|%3|%4").arg(r.ObjName).arg(jetdate::toDate(r.TransDate).day()).arg(r.Amount).arg(r.MessureObjID);
    // Rows are grouped by goods and run by date within each; on the 31st the camera's purchase
    // comes before its move of 0. The camera ends in 2 because it is measured in Usd.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("电视机|1|2|1"), QStringLiteral("电视机|10|-1|1"), QStringLiteral("相机|31|1|2"),
                                 QStringLiteral("相机|31|0|2"), QStringLiteral("沙发|15|1|1"), QStringLiteral("沙发|20|-2|1")}));
}

} // namespace prac_changes_read_test
