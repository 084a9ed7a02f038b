// The money kinds: adjustments, income and expense, splits, transfers, exchange, reconciliation,
// withdrawals and maturities. Each kind is saved with typical values and its stored header and lines
// are read back with SQL of the test's own, then the balances it leaves.
#include "ModelBook.h"
#include "StoredTransRows.h"

#include "FinCalc.h"
#include "TransKinds.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

namespace trans_kinds_everyday_test {

namespace {

// Dates are passed around as TDateTime; the deposit rows and the maturity tests use this form,
// while Day stays a QDate so that days can be added to it.
TDateTime on(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }
Currency money(double v) { return Currency::fromDouble(v); }

// The accounts of the book (ID, kind, currency).
constexpr int Cash = 2;     // cash, RMB
constexpr int Current = 5;  // current account, RMB
constexpr int Current9 = 9; // a second current account, RMB
constexpr int Goods = 12;   // household goods
constexpr int Usd = 14;     // foreign exchange, held in USD
constexpr int Fixed = 20;   // fixed deposit, RMB
constexpr int Product = 21; // bank wealth product, RMB
constexpr int Loan = 30;    // loan
constexpr int Stock = 50;   // stock account
constexpr int Rmb = 1;
constexpr int UsdObj = 2;

const QDate Day = QDate(2024, 3, 5);

// Each test writes through the transaction classes and reads back in two independent ways: with
// SQL on the tables and from the balance cache. The nine accounts are inserted without any
// transaction, so every balance starts at zero and the expected sums can be given as absolute
// values.
class EverydayKinds : public modeltest::ModelBook
{
protected:
    void SetUp() override
    {
        // Must come first: the inserts below need the book the base class opens.
        ModelBook::SetUp();
        struct Acct
        {
            // The kind goes to AcctType and curr to CurrType. The currency matters to the tests
            // because the income and conversion classes take their object from the account:
            // account 14 gives object 2, the others used there give 1.
            int id;
            const char *name;
            int kind;
            int curr;
        } accts[] = {{Cash, "现金", 1, 1},     {Current, "工资卡", 2, 1},   {Current9, "存折", 2, 1},
                     {Goods, "钢琴", 11, 1},   {Usd, "美元户", 12, 2},     {Fixed, "一年定期", 5, 1},
                     {Product, "理财", 15, 1}, {Loan, "借给老王", 6, 1},   {Stock, "股票户", 8, 1}};
        for (const Acct &a : accts)
            native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (%1, '%2', %3, %4)")
                       .arg(a.id)
                       .arg(QString::fromUtf8(a.name))
                       .arg(a.kind)
                       .arg(a.curr));
        // A one-year lump-sum deposit of 10000 at 2.25 % and a wealth product.
        setTerms(Fixed, 0, 12, 10000, 10225, on(2023, 1, 1), on(2024, 1, 1));
        // Both terms end on 2024-01-01, before Day, so a maturity dated on or after that date
        // falls at the end of a full period.
        setTerms(Product, 0, 6, 50000, 51000, on(2023, 7, 1), on(2024, 1, 1));
    }

    // Writes the deposit row of an account with kind 0 for a lump sum or 1 for a monthly saving.
    // The rate is the same for every caller, the 2.25 % the expected amounts are worked out with:
    // 10000 x 1.0225 = 10225.
    void setTerms(int acct, int kind, int term, double initSum, double endAmount, TDateTime begin, TDateTime end)
    {
        // Removes an earlier row first, so a test can replace the terms SetUp gave the account, as
        // the monthly saving test does.
        exec(QStringLiteral("delete from TBDepositAcct where AcctID=%1").arg(acct));
        exec(QStringLiteral("insert into TBDepositAcct (AcctID,type,term,InitSum,TaxDeduct,EndAmount,BeginDate,EndDate,"
                            "Yrate,InformDate,RemindFlag) values(%1,%2,%3,%4,0,%5,#%6#,#%7#,2250000,3,1)")
                 .arg(acct)
                 .arg(kind)
                 .arg(term)
                 .arg(initSum)
                 .arg(endAmount)
                 .arg(jetdate::formatDate(begin), jetdate::formatDate(end)));
    }
    // "kind|term|InitSum|EndAmount|BeginDate|EndDate" of an account's deposit row.
    QString terms(int acct)
    {
        // The query object is shared by the fixture's readers, so it is closed on both ways out.
        // An account without a deposit row gives "-", which no real row can produce.
        if (!q->OpenSQL(QStringLiteral("select * from TBDepositAcct where AcctID=%1").arg(acct)) || q->Eof()) {
            q->Close();
            return QStringLiteral("-");
        }
        // Amounts are cut to two decimals and dates to text, so a whole row compares as one string
        // and a failure shows both versions in full.
        const QString text = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                 .arg(q->FieldByName("type")->AsInteger())
                                 .arg(q->FieldByName("term")->AsInteger())
                                 .arg(q->FieldByName("InitSum")->AsCurrency().toString(2),
                                      q->FieldByName("EndAmount")->AsCurrency().toString(2),
                                      jetdate::formatDate(q->FieldByName("BeginDate")->AsDateTime()),
                                      jetdate::formatDate(q->FieldByName("EndDate")->AsDateTime()));
        q->Close();
        return text;
    }
    bool finished(int acct)
    {
        // The flag is compared in its text form; whatever does not read as "True" counts as an
        // open account.
        return value(QStringLiteral("select Finished from TBStdAcct where ID=%1").arg(acct), QStringLiteral("Finished")) ==
               QStringLiteral("True");
    }

    QString header(int id, const QString &table = QStringLiteral("TBTransaction"))
    {
        // Gives type|category|acct1|acct2|asset1|asset2|sum1|sum2. The IDs of recorded, planned
        // and settled transactions are counted per table, so the table has to be named when it is
        // not the recorded one.
        return storedrows::header(*q, id, table);
    }
    QStringList lines(int id, const QString &table = QStringLiteral("TBStatement"))
    {
        // One string per line, beginning with account|category|object|amount, for example
        // "2|111|1|-100.00|0.00|0.00" for 100 paid from account 2 under category 111.
        return storedrows::lines(*q, id, table);
    }
    // The book's balance of a pair and the cache's.
    double bookBalance(int acct, int obj)
    {
        // Adds up the recorded lines and nothing else; plans and settled transactions live in
        // other tables. Comparing it with cached() shows whether the cache kept step with the
        // book.
        return value(QStringLiteral("select sum(Amount) as S from TBStatement where AcctID=%1 and TransObjectID=%2")
                         .arg(acct)
                         .arg(obj),
                     QStringLiteral("S"))
            .toDouble();
    }
    double cached(int acct, int obj)
    {
        // A pair the cache does not hold reads as 0, just like a pair whose lines cancel out; use
        // cacheText() to look at the cache as a whole.
        const TAcctObjBalanceItem *item = cache.FindItem(acct, obj);
        return item ? item->LastSum : 0;
    }
    // Every cached pair with a non-zero sum, as text.
    QString cacheText()
    {
        TAcctObjBalanceItemList items;
        cache.CopyItemsTo(items);
        QString text;
        // A pair is listed for a leftover cost too, even when its sum is zero. Pairs with both at
        // zero are skipped, so an emptied pair and one that was never there look the same, and a
        // cache without balances compares equal to QString().
        for (const auto &[key, item] : items)
            if (item->LastSum != 0 || item->LastCost != 0)
                text += QStringLiteral("%1|%2|%3|%4;").arg(item->AcctID).arg(item->TransObjectID).arg(item->LastSum).arg(item->LastCost);
        return text;
    }
    // The transaction tables plus the account and deposit rows.
    QString fullState()
    {
        // Maturities also change the Finished flag and the deposit terms, which bookState() alone
        // is not relied on to show. The two extra tables make a half-done maturity visible in the
        // comparison.
        return bookState() + modeltest::dumpTable(conn, QStringLiteral("TBStdAcct")) +
               modeltest::dumpTable(conn, QStringLiteral("TBDepositAcct"), QStringLiteral("AcctID"));
    }
};

// ------------------------------------------------------------------------------------------------
// One table: each kind with typical values and what it must store

struct Balance
{
    int acct;
    int obj;
    // Expected both in the cache and as the sum of the stored lines, with a tolerance of 1e-9 for
    // the double arithmetic.
    double sum;
};

// One row of the table: how to build the transaction, what the book must hold after saving it, and
// which class must come back. The strings are written out by hand rather than computed, so they do
// not depend on the classes under test.
struct KindCase
{
    const char *name;
    // A function rather than a finished object, because a transaction binds to the open book when
    // it is made. Calling it inside the loop also gives each case a fresh object.
    std::function<std::unique_ptr<TStdTransaction>()> make;
    const char *header; // type|category|acct1|acct2|asset1|asset2|sum1|sum2
    // The order counts: the list is compared as a whole with the rows read back.
    std::vector<const char *> lines;
    std::vector<Balance> balances;
    // A type_info cannot be copied, so the case refers to it; the object lives until the program
    // ends. The reference member rules out assigning a case, but moving it into the vector only
    // constructs one.
    const std::type_info &loadedAs; // the class LoadByID makes for the stored row
};

// Builds a recorded transaction of the given class, dated Day. It returns the concrete type so
// that the caller can use the setters of that class; the conversion to the base pointer happens
// when the case's function returns.
template <class T>
std::unique_ptr<T> dated()
{
    auto t = std::make_unique<T>();
    t->SetTransDate(jetdate::fromDate(Day));
    return t;
}

std::vector<KindCase> kindCases()
{
    std::vector<KindCase> cases;
    auto add = [&cases](KindCase c) { cases.push_back(std::move(c)); };

    // Adjustments store a single line with no counter-entry. The row comes back as TAcctBalaAdjust
    // although TCashAdjust saved it, since the stored type 0 is all the loader has to go by.
    add({"opening balance",
         [] {
             auto t = dated<TCashAdjust>();
             t->SetAcct(Cash);
             t->ObjectID = Rmb;
             t->SetQuantity(money(500));
             return t;
         },
         "0|0|2|0|1|0|500.00|0.00", {"2|0|1|500.00|0.00|0.00"}, {{Cash, Rmb, 500}}, typeid(TAcctBalaAdjust)});
    // The quantity is entered positive and the direction supplies the sign: 80 with -1 is stored
    // as -80.00 in the header and in the line.
    add({"balance adjusted down",
         [] {
             auto t = dated<TCashAdjust>();
             t->SetAcct(Cash);
             t->ObjectID = Rmb;
             t->SetDirection(-1);
             t->SetQuantity(money(80));
             return t;
         },
         "0|0|2|0|1|0|-80.00|0.00", {"2|0|1|-80.00|0.00|0.00"}, {{Cash, Rmb, -80}}, typeid(TAcctBalaAdjust)});
    // Has its own type 51 but the same single line as the other adjustments. No direction is set,
    // so the 300 stays positive.
    add({"bad debt written off",
         [] {
             auto t = dated<TDebtAdjust>();
             t->SetAcct(Loan);
             t->ObjectID = Rmb;
             t->SetQuantity(money(300));
             return t;
         },
         "51|0|30|0|1|0|300.00|0.00", {"30|0|1|300.00|0.00|0.00"}, {{Loan, Rmb, 300}}, typeid(TDebtAdjust)});
    // The category decides both type 2 and the sign, so it is set before the sum. The second line
    // books the opposite amount on account -1, and the lines add up to zero: -100 + 100. The
    // currency comes from the account.
    add({"expense",
         [] {
             auto t = dated<TIncExp>();
             t->SetCategory(111);
             t->SetAcctID(Cash);
             t->SetSum(money(100));
             return t;
         },
         "2|111|2|0|1|0|-100.00|0.00", {"2|111|1|-100.00|0.00|0.00", "-1|111|1|100.00|0.00|0.00"}, {{Cash, Rmb, -100}},
         typeid(TIncExp)});
    // The mirror of the expense: category 101 gives type 1, the account's line is positive and the
    // counter-entry on -1 negative.
    add({"income",
         [] {
             auto t = dated<TIncExp>();
             t->SetCategory(101);
             t->SetAcctID(Current);
             t->SetSum(money(2000));
             return t;
         },
         "1|101|5|0|1|0|2000.00|0.00", {"5|101|1|2000.00|0.00|0.00", "-1|101|1|-2000.00|0.00|0.00"},
         {{Current, Rmb, 2000}}, typeid(TIncExp)});
    // The category 42 is the class's own and needs no setter. The counter-entry goes to the
    // negated ID of the related account, -12 for account 12, instead of the general -1; the goods
    // account itself therefore keeps a zero balance.
    add({"rental income of goods",
         [] {
             auto t = dated<TPracInc>();
             t->SetAcctID(Cash);
             t->RelatedAcctID = Goods;
             t->SetSum(money(50));
             return t;
         },
         "57|42|2|12|1|0|50.00|0.00", {"2|42|1|50.00|0.00|0.00", "-12|42|1|-50.00|0.00|0.00"}, {{Cash, Rmb, 50}},
         typeid(TPracInc)});
    // A new TInvestFee starts as a fee with category 25, so the 8 entered is stored as -8.
    add({"investment fee",
         [] {
             auto t = dated<TInvestFee>();
             t->SetAcctID(Stock);
             t->SetSum(money(8));
             return t;
         },
         "52|25|50|0|1|0|-8.00|0.00", {"50|25|1|-8.00|0.00|0.00", "-1|25|1|8.00|0.00|0.00"}, {{Stock, Rmb, -8}},
         typeid(TInvestFee)});
    // SetIsFee(false) turns the category to 3 and comes before SetSum, which applies the sign: the
    // same 8 is now stored as +8, still under type 52.
    add({"investment interest",
         [] {
             auto t = dated<TInvestFee>();
             t->SetAcctID(Stock);
             t->SetIsFee(false);
             t->SetSum(money(8));
             return t;
         },
         "52|3|50|0|1|0|8.00|0.00", {"50|3|1|8.00|0.00|0.00", "-1|3|1|-8.00|0.00|0.00"}, {{Stock, Rmb, 8}},
         typeid(TInvestFee)});
    // The items carry their own signs. Each one yields a line on the account and its opposite on
    // -1, four lines for two items. The header holds the net amount, 30 - 20 = 10, and the
    // category -1 because no single category applies.
    add({"split",
         [] {
             auto t = dated<TSplit>();
             t->SetAcctID(Cash);
             t->Items.push_back({101, money(30), QStringLiteral("奖金")});
             t->Items.push_back({111, money(-20), QStringLiteral("午餐")});
             return t;
         },
         "3|-1|2|0|1|0|10.00|0.00",
         {"2|101|1|30.00|0.00|0.00", "-1|101|1|-30.00|0.00|0.00", "2|111|1|-20.00|0.00|0.00",
          "-1|111|1|20.00|0.00|0.00"},
         {{Cash, Rmb, 10}}, typeid(TSplit)});
    // One amount fills both sides with opposite signs. Money moves between two real accounts, so
    // there is no line on -1.
    add({"transfer",
         [] {
             auto t = dated<TCashXfer>();
             t->SetFromAcct(Cash);
             t->SetToAcct(Current);
             t->SetObject(Rmb);
             t->SetAmount(money(200));
             return t;
         },
         "4|0|2|5|1|1|-200.00|200.00", {"2|0|1|-200.00|0.00|0.00", "5|0|1|200.00|0.00|0.00"},
         {{Cash, Rmb, -200}, {Current, Rmb, 200}}, typeid(TCashXfer)});
    // Stored like a transfer, but under type 8, which is what brings it back as its own class.
    add({"deposit into a fixed deposit",
         [] {
             auto t = dated<TFixedLZDeposit>();
             t->SetFromAcct(Current);
             t->SetToAcct(Fixed);
             t->SetObject(Rmb);
             t->SetAmount(money(1000));
             return t;
         },
         "8|0|5|20|1|1|-1000.00|1000.00", {"5|0|1|-1000.00|0.00|0.00", "20|0|1|1000.00|0.00|0.00"},
         {{Current, Rmb, -1000}, {Fixed, Rmb, 1000}}, typeid(TFixedLZDeposit)});
    // Both sides are account 14, so the object alone tells them apart. The paid amount goes
    // through a setter that makes it negative, while InAmount is a plain field and is given with
    // its final sign.
    add({"foreign exchange in one account",
         [] {
             auto t = dated<TCurrExchange>();
             t->SetAcct(Usd);
             t->FromObject = UsdObj;
             t->ToObject = Rmb;
             t->SetOutAmount(money(100));
             t->InAmount = money(700);
             return t;
         },
         "5|0|14|14|2|1|-100.00|700.00", {"14|0|2|-100.00|0.00|0.00", "14|0|1|700.00|0.00|0.00"},
         {{Usd, UsdObj, -100}, {Usd, Rmb, 700}}, typeid(TCurrExchange)});
    // No object is set here: each side takes the currency of its account, 2 for account 14 and 1
    // for account 5.
    add({"currency conversion between accounts",
         [] {
             auto t = dated<TCurrChgXfer>();
             t->SetFromAcct(Usd);
             t->SetToAcct(Current);
             t->SetOutAmount(money(100));
             t->InAmount = money(700);
             return t;
         },
         "6|0|14|5|2|1|-100.00|700.00", {"14|0|2|-100.00|0.00|0.00", "5|0|1|700.00|0.00|0.00"},
         {{Usd, UsdObj, -100}, {Current, Rmb, 700}}, typeid(TCurrChgXfer)});
    // SetNewBalance stores the difference from the book balance, so account, object and date are
    // set before it. The earlier cases were deleted again, which makes the old balance 0 and the
    // adjustment 1000 - 0 = 1000.
    add({"reconciliation as an adjustment",
         [] {
             auto t = dated<TReconcile>();
             t->AcctID = Cash;
             t->ObjectID = Rmb;
             t->SetNewBalance(money(1000)); // the book shows nothing yet
             return t;
         },
         "7|0|2|0|1|0|1000.00|0.00", {"2|0|1|1000.00|0.00|0.00"}, {{Cash, Rmb, 1000}}, typeid(TReconcile)});
    // With AsIncExp the difference is stored as an ordinary expense: type 2, category 7 and a
    // counter-entry on -1. The row no longer says it came from a reconciliation and loads as
    // TIncExp.
    add({"reconciliation as an expense",
         [] {
             auto t = dated<TReconcile>();
             t->AcctID = Cash;
             t->ObjectID = Rmb;
             t->AsIncExp = true;
             t->Adjustment = money(-200);
             return t;
         },
         "2|7|2|0|1|0|-200.00|0.00", {"2|7|1|-200.00|0.00|0.00", "-1|7|1|200.00|0.00|0.00"}, {{Cash, Rmb, -200}},
         typeid(TIncExp)});
    // Shared by the four kinds that pay out principal and interest. The header's second sum is the
    // total received, 1000 + 35 = 1035, while the lines keep the parts separate; the interest is
    // category 3 and has its opposite on -1, the principal has its opposite on the paying account.
    auto withdrawal = [](auto t, int from) {
        t->FromAcct = from;
        t->ToAcct = Current;
        t->CurrType = Rmb;
        t->Principal = money(1000);
        t->Interest = money(35);
        return t;
    };
    // The lambda is captured by value because the case's function runs after kindCases() has
    // returned and its locals are gone.
    add({"withdrawal from a fixed deposit", [withdrawal] { return withdrawal(dated<TCashwithdraw>(), Fixed); },
         "9|0|20|5|1|1|-1000.00|1035.00",
         {"20|0|1|-1000.00|0.00|0.00", "5|0|1|1000.00|0.00|0.00", "5|3|1|35.00|0.00|0.00", "-1|3|1|-35.00|0.00|0.00"},
         {{Fixed, Rmb, -1000}, {Current, Rmb, 1035}}, typeid(TCashwithdraw)});
    // The lines are those of a withdrawal, but this kind also marks the deposit as finished when
    // it is saved, and the delete has to take that back.
    add({"fixed deposit maturity", [withdrawal] { return withdrawal(dated<TFixedDepositMature>(), Fixed); },
         "10|0|20|5|1|1|-1000.00|1035.00",
         {"20|0|1|-1000.00|0.00|0.00", "5|0|1|1000.00|0.00|0.00", "5|3|1|35.00|0.00|0.00", "-1|3|1|-35.00|0.00|0.00"},
         {{Fixed, Rmb, -1000}, {Current, Rmb, 1035}}, typeid(TFixedDepositMature)});
    // The same four lines under type 58, with the product's account 21 on the paying side.
    add({"wealth product redeemed", [withdrawal] { return withdrawal(dated<TMoneywithdraw>(), Product); },
         "58|0|21|5|1|1|-1000.00|1035.00",
         {"21|0|1|-1000.00|0.00|0.00", "5|0|1|1000.00|0.00|0.00", "5|3|1|35.00|0.00|0.00", "-1|3|1|-35.00|0.00|0.00"},
         {{Product, Rmb, -1000}, {Current, Rmb, 1035}}, typeid(TMoneywithdraw)});
    // Like the fixed deposit's maturity this one finishes its account, here the product's.
    add({"wealth product matured", [withdrawal] { return withdrawal(dated<TMoneyMature>(), Product); },
         "59|0|21|5|1|1|-1000.00|1035.00",
         {"21|0|1|-1000.00|0.00|0.00", "5|0|1|1000.00|0.00|0.00", "5|3|1|35.00|0.00|0.00", "-1|3|1|-35.00|0.00|0.00"},
         {{Product, Rmb, -1000}, {Current, Rmb, 1035}}, typeid(TMoneyMature)});
    return cases;
}

// Each case is saved, compared, loaded, and deleted before the next one starts. That is why the
// expected balances can be absolute and the table counts after the delete must be zero; a case
// that left something behind would disturb the following ones.
TEST_F(EverydayKinds, EachKindStoresItsLinesAndMovesTheBalances)
{
    for (const KindCase &c : kindCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TStdTransaction> t = c.make();
        ASSERT_TRUE(t->Save());
        ASSERT_GT(t->ID, 0);
        EXPECT_EQ(header(t->ID), QString::fromUtf8(c.header));
        QStringList expected;
        for (const char *line : c.lines)
            expected << QString::fromUtf8(line);
        EXPECT_EQ(lines(t->ID), expected);
        // The header and line strings carry no date, so it is compared here: a line must have the
        // date of its header.
        EXPECT_EQ(value(QStringLiteral("select TransDate from TBStatement where TransID=%1").arg(t->ID),
                        QStringLiteral("TransDate")),
                  value(QStringLiteral("select TDate from TBTransaction where ID=%1").arg(t->ID), QStringLiteral("TDate")));
        // The cache is updated by the save and the table by SQL; checking both finds a change that
        // reached just one of them.
        for (const Balance &b : c.balances) {
            EXPECT_NEAR(cached(b.acct, b.obj), b.sum, 1e-9) << b.acct << "/" << b.obj;
            EXPECT_NEAR(bookBalance(b.acct, b.obj), b.sum, 1e-9) << b.acct << "/" << b.obj;
        }

        // The stored row comes back as its class; deleting it through that class empties the book.
        std::unique_ptr<TStdTransaction> loaded = TStdTransaction::LoadByID(t->ID, TransTableRecorded);
        ASSERT_NE(loaded, nullptr);
        // typeid gives the dynamic type for a reference to a polymorphic class. Naming the object
        // first keeps the call to the pointer's operator out of the typeid expression.
        const TStdTransaction &loadedRef = *loaded;
        EXPECT_EQ(typeid(loadedRef), c.loadedAs);
        ASSERT_TRUE(loaded->Delete());
        // Counts the whole table, so a line left without its header would show up too.
        EXPECT_EQ(count(QStringLiteral("from TBStatement")), 0);
        EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);
        EXPECT_EQ(cacheText(), QString());
        // The two maturity cases set these flags when saved; for the other cases the checks hold
        // from the start.
        EXPECT_FALSE(finished(Fixed));
        EXPECT_FALSE(finished(Product));
    }
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

// ------------------------------------------------------------------------------------------------
// Required fields

struct MissingCase
{
    const char *name;
    std::function<std::unique_ptr<TStdTransaction>()> make;
    // Text the log must contain. It ties the refusal to the expected check, since a save that
    // failed for another reason would also return false.
    const char *message;
};

// Each case leaves out one thing a kind needs and expects the save to refuse before it writes. The
// object, the tables, the accounts, the deposits, the cache and the change counter are all
// compared with their state before.
TEST_F(EverydayKinds, WithoutRequiredFieldsNothingIsWrittenAndTheCauseIsLogged)
{
    const char *incExp = "收支项目、账户、币种信息不足";
    // This text and the next differ in their punctuation alone, a full-width against a plain comma
    // and the closing mark, so they cannot share one constant.
    const char *adjust = "账户、交易对象信息不足，或调整额为0均不可保存成功！";
    const char *reconcile = "账户、交易对象信息不足,或调整额为0均不可保存成功。";
    const char *currency = "账户、币种信息不足";
    const MissingCase cases[] = {
        {"expense without category",
         [] {
             auto t = std::make_unique<TIncExp>();
             t->SetAcctID(Cash);
             t->SetSum(money(10));
             return t;
         },
         incExp},
        {"expense without account",
         [] {
             auto t = std::make_unique<TIncExp>();
             t->SetCategory(111);
             t->SetSum(money(10));
             return t;
         },
         incExp},
        {"expense on an account not in the book",
         [] {
             auto t = std::make_unique<TIncExp>();
             t->SetCategory(111);
             // The setter ignores an account the book does not have, so the object is left without
             // one and fails with the same message as the case before.
             t->SetAcctID(999);
             t->SetSum(money(10));
             return t;
         },
         incExp},
        {"investment fee without account", [] { return std::make_unique<TInvestFee>(); }, incExp},
        {"rental income without account", [] { return std::make_unique<TPracInc>(); }, incExp},
        {"split without account",
         [] {
             auto t = std::make_unique<TSplit>();
             t->Items.push_back({101, money(5), QString()});
             return t;
         },
         "账户信息不足"},
        {"adjustment without account",
         [] {
             auto t = std::make_unique<TCashAdjust>();
             t->ObjectID = Rmb;
             t->SetQuantity(money(5));
             return t;
         },
         adjust},
        {"adjustment without object",
         [] {
             auto t = std::make_unique<TCashAdjust>();
             t->SetAcct(Cash);
             t->SetQuantity(money(5));
             return t;
         },
         adjust},
        {"bad debt without account", [] { return std::make_unique<TDebtAdjust>(); }, adjust},
        {"reconciliation without difference",
         [] {
             // Account and object are given, but the adjustment stays 0, and a zero difference is
             // refused.
             auto t = std::make_unique<TReconcile>();
             t->AcctID = Cash;
             t->ObjectID = Rmb;
             return t;
         },
         reconcile},
        {"reconciliation without object",
         [] {
             auto t = std::make_unique<TReconcile>();
             t->AcctID = Cash;
             t->Adjustment = money(5);
             return t;
         },
         reconcile},
        {"transfer without accounts",
         [] {
             auto t = std::make_unique<TCashXfer>();
             t->SetObject(Rmb);
             t->SetAmount(money(5));
             return t;
         },
         currency},
        {"exchange without the received currency",
         [] {
             // The paid side is complete; ToObject alone is missing, as an exchange does not
             // derive it from the account.
             auto t = std::make_unique<TCurrExchange>();
             t->SetAcct(Usd);
             t->FromObject = UsdObj;
             t->SetOutAmount(money(5));
             return t;
         },
         currency},
        {"withdrawal without accounts",
         [] {
             auto t = std::make_unique<TCashwithdraw>();
             t->CurrType = Rmb;
             t->Principal = money(5);
             return t;
         },
         currency},
        {"withdrawal without currency",
         [] {
             auto t = std::make_unique<TMoneywithdraw>();
             t->FromAcct = Product;
             t->ToAcct = Current;
             t->Principal = money(5);
             return t;
         },
         currency},
        {"maturity without currency (the account is left open)",
         [] {
             // Saving a maturity normally sets Finished on its account. The comparison of
             // fullState() shows that the refusal came before that update or undid it.
             auto t = std::make_unique<TFixedDepositMature>();
             t->FromAcct = Fixed;
             t->ToAcct = Current;
             t->Principal = money(5);
             return t;
         },
         currency},
        {"renewal without currency (the deposit keeps its period)",
         [] {
             // A renewal that went through would move the period to 2024-01-01 and raise the
             // principal to 10225, and both would show in the deposit row that fullState()
             // includes.
             auto t = std::make_unique<TFixedDepositMature>();
             t->FromAcct = Fixed;
             t->RollOver = true;
             t->Principal = money(10000);
             t->Interest = money(225);
             return t;
         },
         currency},
        {"product maturity without currency",
         [] {
             // The missing ToAcct is not the cause of the refusal: a product's maturity can be
             // saved without a receiving account. The currency is what it lacks.
             auto t = std::make_unique<TMoneyMature>();
             t->FromAcct = Product;
             t->Principal = money(5);
             return t;
         },
         currency},
        {"maturity of an account not in the book",
         [] {
             // FromAcct is a plain field and takes the unknown ID as it is, so the save itself has
             // to find that the account does not exist. The message is a different one from that
             // for missing fields.
             auto t = std::make_unique<TFixedDepositMature>();
             t->FromAcct = 999;
             t->CurrType = Rmb;
             return t;
         },
         "账户不存在"},
        {"product maturity without account",
         [] {
             // FromAcct stays unset, which is answered like an unknown account.
             auto t = std::make_unique<TMoneyMature>();
             t->CurrType = Rmb;
             return t;
         },
         "账户不存在"},
    };
    for (const MissingCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = fullState();
        const int changes = DataChangeCount;
        const int records = logRecords();
        std::unique_ptr<TStdTransaction> t = c.make();
        EXPECT_FALSE(t->Save());
        // A transaction that was not stored must not carry an ID, or a later save would take it
        // for an update.
        EXPECT_EQ(t->ID, 0);
        EXPECT_EQ(fullState(), before);
        EXPECT_EQ(DataChangeCount, changes);
        EXPECT_EQ(cacheText(), QString());
        // Exactly one record: the first failed check ends the save, and no refused SQL statement
        // adds a second entry.
        EXPECT_EQ(logRecords(), records + 1);
        EXPECT_TRUE(logText().contains(QString::fromUtf8(c.message)));
    }
}

// ------------------------------------------------------------------------------------------------
// Setters and their signs

TEST_F(EverydayKinds, SettersStoreTheSignOfTheMovement)
{
    // The setters take amounts as a user enters them, positive, and the fields hold the signed
    // movement. The getters give the positive amount back. Reading the field and the getter side
    // by side checks both halves of that rule.
    TIncExp e;
    e.SetCategory(111); // an expense category: kind 2
    EXPECT_EQ(e.Category.TransType, TTT_Exp);
    e.SetSum(money(100));
    EXPECT_EQ(e.Sum, money(-100));
    EXPECT_EQ(e.GetSum(), money(100));
    e.SetCategory(101);
    EXPECT_EQ(e.Category.TransType, TTT_Inc);
    e.SetSum(money(100));
    EXPECT_EQ(e.Sum, money(100));
    e.SetCategory(99999); // not in the book: nothing changes
    EXPECT_EQ(e.GetCategoryID(), 101);
    EXPECT_EQ(e.Category.TransType, TTT_Inc);
    // Choosing an account also sets the currency, here object 2 from account 14.
    e.SetAcctID(Usd);
    EXPECT_EQ(e.AcctID, Usd);
    EXPECT_EQ(e.CurrType, UsdObj);
    // An unknown account is ignored and the earlier one stays.
    e.SetAcctID(999);
    EXPECT_EQ(e.AcctID, Usd);

    // The kind is fixed at 52, so the sign follows the category instead: 25 makes 8 into -8,
    // category 3 leaves it at +8.
    TInvestFee f;
    EXPECT_EQ(f.Category.TransType, TTT_InvestFee);
    EXPECT_EQ(f.GetCategoryID(), 25);
    f.SetSum(money(8));
    EXPECT_EQ(f.Sum, money(-8));
    EXPECT_EQ(f.GetSum(), money(8));
    f.SetCategory(3); // the kind stays 52
    EXPECT_EQ(f.Category.TransType, TTT_InvestFee);
    f.SetSum(money(8));
    EXPECT_EQ(f.Sum, money(8));

    TPracInc p;
    EXPECT_EQ(p.Category.TransType, TTT_PracInc);
    p.SetSum(money(50));
    EXPECT_EQ(p.Sum, money(50));
    p.SetCategory(111); // the category's type becomes the kind, the category stays 42
    EXPECT_EQ(p.GetCategoryID(), 42);
    EXPECT_EQ(p.Category.TransType, TTT_Exp);

    TCashAdjust a;
    a.SetQuantity(money(30));
    EXPECT_EQ(a.Quantity, money(30));
    a.SetDirection(-1); // turns the quantity already entered
    EXPECT_EQ(a.Quantity, money(-30));
    EXPECT_EQ(a.GetQuantity(), money(30));
    // The cost follows the direction as the quantity does: with -1 in force, 4 is held as -4.
    a.SetCost(money(4));
    EXPECT_EQ(a.Cost, money(-4));
    EXPECT_EQ(a.GetCost(), money(4));
    // Turning back restores the plus sign, so the direction is applied to the size of the quantity
    // and not multiplied in again.
    a.SetDirection(1);
    EXPECT_EQ(a.Quantity, money(30));

    TCashXfer x;
    x.SetAmount(money(200));
    EXPECT_EQ(x.OutAmount, money(-200));
    EXPECT_EQ(x.InAmount, money(200));
    EXPECT_EQ(x.GetOutAmount(), money(200));
    EXPECT_EQ(x.GetAmount(), money(200));
    // With the received side cleared, GetAmount still gives 200; it must not depend on InAmount
    // alone.
    x.InAmount = Currency();
    EXPECT_EQ(x.GetAmount(), money(200));

    TCurrChgXfer c;
    c.SetFromAcct(Usd);
    c.SetToAcct(999); // not in the book: the side stays empty
    EXPECT_EQ(c.FromAcct, Usd);
    EXPECT_EQ(c.FromObject, UsdObj);
    EXPECT_EQ(c.ToAcct, 0);
    EXPECT_EQ(c.ToObject, 0);
}

// Goes through the codes the factory knows and checks the class, the kind the new object starts
// with, and that the requested table reaches it. A code missing from the factory or mapped to the
// wrong class fails here by its number.
TEST_F(EverydayKinds, EachKindClearsToItsOwnCode)
{
    // Holds addresses because type_info objects cannot be copied into the array.
    const std::pair<int, const std::type_info *> kinds[] = {
        {0, &typeid(TAcctBalaAdjust)},   {1, &typeid(TIncExp)},         {2, &typeid(TIncExp)},
        {3, &typeid(TSplit)},            {4, &typeid(TCashXfer)},       {5, &typeid(TCurrExchange)},
        {6, &typeid(TCurrChgXfer)},      {7, &typeid(TReconcile)},      {8, &typeid(TFixedLZDeposit)},
        {9, &typeid(TCashwithdraw)},     {10, &typeid(TFixedDepositMature)}, {51, &typeid(TDebtAdjust)},
        {52, &typeid(TInvestFee)},       {57, &typeid(TPracInc)},       {58, &typeid(TMoneywithdraw)},
        {59, &typeid(TMoneyMature)},
    };
    for (const auto &[code, type] : kinds) {
        // The planned table is asked for because it is not the default; a class that dropped the
        // argument would name the recorded one.
        std::unique_ptr<TStdTransaction> t = TStdTransaction::CreateByTransType(code, TransTablePlanned);
        ASSERT_NE(t, nullptr) << code;
        const TStdTransaction &ref = *t;
        EXPECT_EQ(typeid(ref), *type) << code;
        EXPECT_EQ(t->TransTable, QStringLiteral("TBPlanTransaction")) << code;
        // The factory's class for 1 and 2 is the same; it starts as an income.
        EXPECT_EQ(int(t->Category.TransType), code == 2 ? 1 : code) << code;
    }
    // The kinds just before bad debts have classes of their own, never this one.
    for (int code = 46; code <= 50; ++code) {
        // A null result is accepted for these codes; what is excluded is a TDebtAdjust.
        std::unique_ptr<TStdTransaction> t = TStdTransaction::CreateByTransType(code, TransTableRecorded);
        EXPECT_TRUE(!t || dynamic_cast<TDebtAdjust *>(t.get()) == nullptr) << code;
    }
    TCashAdjust cash;
    EXPECT_EQ(cash.Category.TransType, TTT_CashAdjust);
    EXPECT_EQ(cash.Sign, 1);
}

// ------------------------------------------------------------------------------------------------
// Loading, as stored and as one account sees it

TEST_F(EverydayKinds, IncomeAndExpenseReloadWithTheirFields)
{
    TPracInc rent;
    rent.SetTransDate(jetdate::fromDate(Day));
    rent.SetAcctID(Cash);
    rent.RelatedAcctID = Goods;
    rent.SetSum(money(50));
    ASSERT_TRUE(rent.Save());
    TPracInc back;
    // The related account is read back as the positive 12, although its line is stored on -12.
    ASSERT_TRUE(back.Load(rent.ID));
    EXPECT_EQ(back.RelatedAcctID, Goods);
    EXPECT_EQ(back.AcctID, Cash);
    EXPECT_EQ(back.CurrType, Rmb);
    EXPECT_EQ(back.GetCategoryID(), 42);
    EXPECT_EQ(back.GetSum(), money(50));

    TInvestFee interest;
    interest.SetAcctID(Stock);
    // Set to the opposite of the default. A new TInvestFee is a fee, so the false found after
    // loading can only come from the stored row.
    interest.SetIsFee(false);
    interest.SetSum(money(8));
    ASSERT_TRUE(interest.Save());
    TInvestFee fee;
    ASSERT_TRUE(fee.Load(interest.ID));
    EXPECT_FALSE(fee.IsFee);
    EXPECT_EQ(fee.GetSum(), money(8));

    TSplit split;
    split.SetAcctID(Cash);
    split.Items.push_back({101, money(30), QStringLiteral("奖金")});
    split.Items.push_back({111, money(-20), QStringLiteral("午餐")});
    split.Description = QStringLiteral("整单");
    ASSERT_TRUE(split.Save());
    // Selects the counter-entry on -1: an item's note goes on both of its lines, not just on the
    // account's, and is not replaced by the description of the whole split.
    EXPECT_EQ(value(QStringLiteral("select Description from TBStatement where TransID=%1 and AcctID=-1 and "
                                   "CategoryID=111")
                        .arg(split.ID),
                    QStringLiteral("Description")),
              QStringLiteral("午餐"));
    TSplit splitBack;
    ASSERT_TRUE(splitBack.Load(split.ID));
    // An ASSERT, since the lines below index into the items.
    ASSERT_EQ(splitBack.Items.size(), 2u);
    EXPECT_EQ(splitBack.Items[1].CategoryID, 111);
    EXPECT_EQ(splitBack.Items[1].Amount, money(-20));
    EXPECT_EQ(splitBack.Items[1].Description, QStringLiteral("午餐"));
    EXPECT_EQ(splitBack.AcctID, Cash);
    TSplit seen;
    // Two items come back from four stored lines, so each pair on the account and on -1 must be
    // folded into one item with the sign of the account's side.
    ASSERT_TRUE(seen.LoadForAcct(split.ID, Cash));
    ASSERT_EQ(seen.Items.size(), 2u);
    EXPECT_EQ(seen.Items[0].Description, QStringLiteral("奖金")); // a line keeps its note
    EXPECT_EQ(seen.Items[1].Description, QStringLiteral("午餐"));
    EXPECT_EQ(seen.Items[0].Amount, money(30));
}

TEST_F(EverydayKinds, IncomeAndExpenseSeenFromAnAccount)
{
    TIncExp income;
    income.SetCategory(101);
    income.SetAcctID(Current);
    income.SetSum(money(2000));
    ASSERT_TRUE(income.Save());

    TIncExp fromAcct;
    ASSERT_TRUE(fromAcct.LoadForAcct(income.ID, Current));
    EXPECT_EQ(fromAcct.Category.TransType, TTT_Inc);
    EXPECT_EQ(fromAcct.GetSum(), money(2000));
    EXPECT_EQ(fromAcct.CurrType, Rmb);

    // Seen from no account: the header's account, sum and direction.
    TIncExp header;
    ASSERT_TRUE(header.LoadForAcct(income.ID, 0));
    EXPECT_EQ(header.AcctID, Current);
    EXPECT_EQ(header.Category.TransType, TTT_Inc);
    EXPECT_EQ(header.GetSum(), money(2000));

    // A fee seen from its account is an expense of that account.
    TInvestFee fee;
    fee.SetAcctID(Stock);
    fee.SetSum(money(8));
    ASSERT_TRUE(fee.Save());
    TInvestFee feeSeen;
    ASSERT_TRUE(feeSeen.LoadForAcct(fee.ID, Stock));
    // The row is stored under type 52, but the account's view turns it into a plain expense and
    // the sum keeps its minus sign.
    EXPECT_EQ(feeSeen.Category.TransType, TTT_Exp);
    EXPECT_EQ(feeSeen.Sum, money(-8));
}

TEST_F(EverydayKinds, ATransferSeenFromEitherSide)
{
    TCashXfer x;
    x.SetFromAcct(Current);
    x.SetToAcct(Current9);
    x.SetObject(Rmb);
    x.SetAmount(money(300));
    ASSERT_TRUE(x.Save());

    // Tries the receiving account, the paying account and none. The sides and signs must be the
    // same each time; the view must not swap them to put the asking account first.
    for (int seenFrom : {Current9, Current, 0}) {
        SCOPED_TRACE(seenFrom);
        TCashXfer y;
        ASSERT_TRUE(y.LoadForAcct(x.ID, seenFrom));
        EXPECT_EQ(y.GetFromAcct(), Current);
        EXPECT_EQ(y.GetToAcct(), Current9);
        EXPECT_EQ(y.OutAmount, money(-300));
        EXPECT_EQ(y.InAmount, money(300));
    }
    TCashXfer z;
    ASSERT_TRUE(z.Load(x.ID));
    // SetObject gave one currency, and loading has to fill it in on both sides.
    EXPECT_EQ(z.FromObject, Rmb);
    EXPECT_EQ(z.GetToObject(), Rmb);
}

// An exchange inside one account has both sides on that account, in two currencies: seen from the
// account it keeps which currency was paid and which received, whichever amount is larger, and
// saving it again from there leaves it as it was.
TEST_F(EverydayKinds, AForeignExchangeSeenFromItsAccountKeepsItsCurrencies)
{
    // Two trades that mirror each other: 100 of object 2 for 700 of object 1, then the reverse. In
    // the first the paid amount is the smaller one and in the second the larger.
    struct Trade
    {
        int paid;
        double out;
        int received;
        double in;
    };
    for (const Trade &trade : {Trade{UsdObj, 100, Rmb, 700}, Trade{Rmb, 700, UsdObj, 100}}) {
        SCOPED_TRACE(trade.paid);
        TCurrExchange x;
        x.SetTransDate(jetdate::fromDate(Day));
        x.SetAcct(Usd);
        x.FromObject = trade.paid;
        x.ToObject = trade.received;
        x.SetOutAmount(money(trade.out));
        x.InAmount = money(trade.in);
        ASSERT_TRUE(x.Save());
        // Kept for the comparison after the second save, which must rewrite the same ID with the
        // same lines in the same order.
        const QStringList stored = lines(x.ID);

        std::unique_ptr<TStdTransaction> loaded =
            TStdTransaction::LoadByType(x.ID, TransTableRecorded, TTT_CurrExchange, Usd);
        ASSERT_NE(loaded, nullptr);
        // A cast to a reference throws when the class is wrong, which fails the test without a
        // separate check.
        auto &seen = dynamic_cast<TCurrExchange &>(*loaded);
        EXPECT_EQ(seen.FromAcct, Usd);
        EXPECT_EQ(seen.ToAcct, Usd);
        EXPECT_EQ(seen.FromObject, trade.paid);
        EXPECT_EQ(seen.ToObject, trade.received);
        EXPECT_EQ(seen.GetOutAmount(), money(trade.out));
        EXPECT_EQ(seen.InAmount, money(trade.in));

        ASSERT_TRUE(seen.Save());
        EXPECT_EQ(lines(x.ID), stored);
        // Clears the account for the next trade, and is also why the cache must be empty after the
        // loop.
        ASSERT_TRUE(seen.Delete());
    }
    EXPECT_EQ(cacheText(), QString());
}

TEST_F(EverydayKinds, APlannedTransferReadsItsSidesFromItsLinesAndLeavesTheBalances)
{
    TCashXfer plan(TransTablePlanned);
    plan.SetFromAcct(Cash);
    plan.SetToAcct(Current);
    plan.SetObject(Rmb);
    plan.SetAmount(money(60));
    ASSERT_TRUE(plan.Save());
    // A plan is stored in tables of its own and must not move a balance until it is carried out.
    EXPECT_EQ(cacheText(), QString());
    // The header of a plan is not where its sides are read from.
    exec(QStringLiteral("update TBPlanTransaction set AcctNo1=0, AcctNo2=0, Sum1=0, Sum2=0 where ID=%1").arg(plan.ID));
    TCashXfer back(TransTablePlanned);
    ASSERT_TRUE(back.Load(plan.ID));
    EXPECT_EQ(back.FromAcct, Cash);
    EXPECT_EQ(back.ToAcct, Current);
    EXPECT_EQ(back.OutAmount, money(-60));
    EXPECT_EQ(back.InAmount, money(60));
    // Writes a recorded transaction next to the plan: the balance moves by 60, and the plan itself
    // stays, as the count of 1 below shows.
    ASSERT_TRUE(back.SaveAsRecorded());
    EXPECT_NEAR(cached(Current, Rmb), 60, 1e-9);
    EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction")), 1);
}

TEST_F(EverydayKinds, AdjustmentsAndWithdrawalsSeenFromAnAccount)
{
    TCashAdjust adj;
    adj.SetAcct(Cash);
    adj.ObjectID = Rmb;
    adj.SetDirection(-1);
    adj.SetQuantity(money(70));
    adj.SetCost(money(3));
    ASSERT_TRUE(adj.Save());
    TAcctBalaAdjust asStored;
    // The sign is recovered from the stored negative amounts: -70 and -3 give the direction -1.
    ASSERT_TRUE(asStored.Load(adj.ID));
    EXPECT_EQ(asStored.Sign, -1);
    EXPECT_EQ(asStored.Quantity, money(-70));
    EXPECT_EQ(asStored.Cost, money(-3));
    TAcctBalaAdjust seen;
    ASSERT_TRUE(seen.LoadForAcct(adj.ID, Cash));
    EXPECT_EQ(seen.Quantity, money(-70));
    // Seen from an account the adjustment comes back without its cost, while the plain load above
    // returns -3.
    EXPECT_EQ(seen.Cost, Currency());
    EXPECT_EQ(seen.ObjectID, Rmb);
    EXPECT_EQ(seen.Sign, -1);

    TCashwithdraw w;
    w.FromAcct = Fixed;
    w.ToAcct = Current;
    w.CurrType = Rmb;
    w.Principal = money(1000);
    w.Interest = money(35);
    ASSERT_TRUE(w.Save());
    TCashwithdraw back;
    ASSERT_TRUE(back.Load(w.ID));
    // The header holds the total of 1035, so principal and interest have to be told apart from the
    // lines: 1000 without a category, 35 under category 3.
    EXPECT_EQ(back.Principal, money(1000));
    EXPECT_EQ(back.Interest, money(35));
    EXPECT_EQ(back.FromAcct, Fixed);
    EXPECT_EQ(back.ToAcct, Current);
    TCashwithdraw fromDeposit;
    ASSERT_TRUE(fromDeposit.LoadForAcct(w.ID, Fixed));
    EXPECT_EQ(fromDeposit.FromAcct, Fixed);
    // From the deposit's side the principal is read off its own line of -1000 and given back
    // positive.
    EXPECT_EQ(fromDeposit.Principal, money(1000));
    EXPECT_EQ(fromDeposit.CurrType, Rmb);
}

// ------------------------------------------------------------------------------------------------
// Reconciliation

TEST_F(EverydayKinds, ReconciliationComparesWithTheBookBeforeIt)
{
    // Uses EXPECT inside, because an ASSERT returns without a value and does not compile in a
    // lambda that returns the ID.
    auto income = [this](double amount, QDate date, int category = 101) {
        TIncExp t;
        t.SetTransDate(jetdate::fromDate(date));
        t.SetCategory(category);
        t.SetAcctID(Cash);
        t.SetSum(money(amount));
        EXPECT_TRUE(t.Save());
        return t.ID;
    };
    // The balance to compare with is 1000 + 200 = 1200. The 9999 is dated a day too late, and the
    // 500 is left out for its category although its date would qualify.
    income(1000, Day.addDays(-1));
    income(200, Day);
    income(9999, Day.addDays(1)); // later: not counted
    // The amount picks out the account's line; the counter-entry holds -9999 and keeps its
    // category.
    native(QStringLiteral("UPDATE TBStatement SET CategoryID=71 WHERE Amount=9999"));
    income(500, Day.addDays(-2));
    native(QStringLiteral("UPDATE TBStatement SET CategoryID=76 WHERE Amount=500")); // a subscription reserve

    TReconcile r;
    r.SetTransDate(jetdate::fromDate(Day));
    r.AcctID = Cash;
    r.ObjectID = Rmb;
    EXPECT_EQ(r.GetOldBalance(), money(1200)); // a new one counts the whole day
    // The adjustment is the new balance less the old: 1000 - 1200 = -200.
    r.SetNewBalance(money(1000));
    EXPECT_EQ(r.Adjustment, money(-200));
    EXPECT_EQ(r.GetNewBalance(), money(1000));
    r.AsIncExp = true;
    ASSERT_TRUE(r.Save());
    EXPECT_EQ(header(r.ID), QStringLiteral("2|7|2|0|1|0|-200.00|0.00"));
    EXPECT_EQ(lines(r.ID), (QStringList{QStringLiteral("2|7|1|-200.00|0.00|0.00"), QStringLiteral("-1|7|1|200.00|0.00|0.00")}));

    // Stored, it sees on its own day only the transactions entered before it.
    income(40, Day);
    TReconcile stored;
    ASSERT_TRUE(stored.Load(r.ID));
    // The flag does not survive the round trip, though the row was stored as an expense; the
    // adjustment does.
    EXPECT_FALSE(stored.AsIncExp);
    EXPECT_EQ(stored.Adjustment, money(-200));
    EXPECT_EQ(stored.GetOldBalance(), money(1200));

    TReconcile empty;
    // Without a date the old balance is taken as of today, and the date is written into the object
    // on the way. The account has no lines, so the balance is zero.
    empty.TDate = 0;
    empty.AcctID = Current;
    empty.ObjectID = Rmb;
    EXPECT_EQ(empty.GetOldBalance(), Currency());
    EXPECT_EQ(empty.TDate, jetdate::today());
}

// ------------------------------------------------------------------------------------------------
// Maturities and their deposit accounts

TEST_F(EverydayKinds, ARenewedDepositMovesOnOnePeriodAndBackWhenTheMaturityIsDeleted)
{
    TFixedDepositMature m;
    m.SetTransDate(on(2024, 1, 1));
    m.FromAcct = Fixed;
    m.ToAcct = Current; // a renewal pays into the deposit itself
    m.RollOver = true;
    m.CurrType = Rmb;
    m.Principal = money(10000);
    m.Interest = money(225);
    ASSERT_TRUE(m.Save());
    // The save replaces the receiving account the caller gave: a renewal keeps the money in the
    // deposit.
    EXPECT_EQ(m.ToAcct, Fixed);
    EXPECT_EQ(header(m.ID), QStringLiteral("10|0|20|20|1|1|-10000.00|10225.00"));
    // The principal leaves account 20 and returns to it, so the interest alone changes the
    // balance: -10000 + 10000 + 225 = 225.
    EXPECT_EQ(lines(m.ID), (QStringList{QStringLiteral("20|0|1|-10000.00|0.00|0.00"), QStringLiteral("20|0|1|10000.00|0.00|0.00"),
                                        QStringLiteral("20|3|1|225.00|0.00|0.00"), QStringLiteral("-1|3|1|-225.00|0.00|0.00")}));
    // Principal and interest renewed: 10225 x (1 + 2.25 %) = 10455.06 at the next maturity.
    EXPECT_EQ(terms(Fixed), QStringLiteral("0|12|10225.00|10455.06|2024-01-01|2025-01-01"));
    // A renewed deposit goes on running, so unlike a paid out one it stays open.
    EXPECT_FALSE(finished(Fixed));
    EXPECT_NEAR(cached(Fixed, Rmb), 225, 1e-9);

    // Saving it again does not move the period a second time.
    m.Description = QStringLiteral("续存");
    // The object has its ID now, so this save is an update. Renewing once more would give a period
    // from 2025 to 2026.
    ASSERT_TRUE(m.Save());
    EXPECT_EQ(terms(Fixed), QStringLiteral("0|12|10225.00|10455.06|2024-01-01|2025-01-01"));

    std::unique_ptr<TStdTransaction> loaded = TStdTransaction::LoadByID(m.ID, TransTableRecorded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(dynamic_cast<TFixedDepositMature &>(*loaded).RollOver);
    ASSERT_TRUE(loaded->Delete());
    // The delete goes one period back: 10225 less the 225 renewed with it is 10000, and both dates
    // move back 12 months.
    EXPECT_EQ(terms(Fixed), QStringLiteral("0|12|10000.00|10225.00|2023-01-01|2024-01-01"));
    EXPECT_FALSE(finished(Fixed));
    EXPECT_EQ(count(QStringLiteral("from TBStatement")), 0);
    EXPECT_EQ(cacheText(), QString());
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

// A register loads a maturity as its own account sees it, which leaves out the other side; its
// delete must still undo what the stored maturity did to the deposit.
TEST_F(EverydayKinds, AMaturityDeletedFromAnAccountsRegisterRestoresTheDeposit)
{
    const QString original = terms(Fixed);
    TFixedDepositMature m;
    m.SetTransDate(on(2024, 1, 1));
    m.FromAcct = Fixed;
    m.RollOver = true;
    m.CurrType = Rmb;
    m.Principal = money(10000);
    m.Interest = money(225);
    ASSERT_TRUE(m.Save());
    // Makes sure the renewal did change the terms; otherwise the comparison with the original
    // after the delete would hold for nothing.
    ASSERT_NE(terms(Fixed), original);

    std::unique_ptr<TStdTransaction> seen =
        TStdTransaction::LoadByType(m.ID, TransTableRecorded, TTT_FixedDepositMature, Fixed);
    ASSERT_NE(seen, nullptr);
    ASSERT_TRUE(seen->Delete());
    EXPECT_EQ(terms(Fixed), original);
    EXPECT_FALSE(finished(Fixed));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);
    EXPECT_EQ(cacheText(), QString());

    // Paid out and deleted from the receiving account's register: the deposit is open again.
    TFixedDepositMature paid;
    paid.FromAcct = Fixed;
    paid.ToAcct = Current;
    paid.CurrType = Rmb;
    paid.Principal = money(10000);
    paid.Interest = money(225);
    ASSERT_TRUE(paid.Save());
    // Again the changed state is confirmed first, so that the open account after the delete means
    // something.
    ASSERT_TRUE(finished(Fixed));
    // Loaded from account 5 this time, which is the receiving side; the deposit to reopen is the
    // other account of the transaction.
    seen = TStdTransaction::LoadByType(paid.ID, TransTableRecorded, TTT_FixedDepositMature, Current);
    ASSERT_NE(seen, nullptr);
    ASSERT_TRUE(seen->Delete());
    EXPECT_FALSE(finished(Fixed));
    EXPECT_EQ(terms(Fixed), original);
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

TEST_F(EverydayKinds, UndoingTheRenewalOfAMonthlySavingKeepsItsMonthlyDeposit)
{
    // 500 a month for 12 months at 2.25 %: principal 6000 at maturity.
    setTerms(Fixed, 1, 12, 500, 6073.13, on(2023, 1, 1), on(2024, 1, 1));
    TFixedDepositMature m;
    m.FromAcct = Fixed;
    m.RollOver = true;
    m.CurrType = Rmb;
    // Twelve payments of 500 make 6000. The terms hold the monthly payment in InitSum, so that
    // field must stay 500 and not take on the 6000 that matured.
    m.Principal = money(6000);
    m.Interest = money(73.13);
    ASSERT_TRUE(m.Save());
    // The expected end amount comes from the savings calculator with the new start date, in the
    // same two-decimal form the row is read in.
    const double next = TSavingCalc::CalcMonthlyEndAmount(false, 2.25, 12, 500, on(2024, 1, 1));
    EXPECT_EQ(terms(Fixed), QStringLiteral("1|12|500.00|%1|2024-01-01|2025-01-01").arg(Currency::fromDouble(next).toString(2)));
    ASSERT_TRUE(m.Delete());
    // After the delete the end amount has to match the calculation for the old start in 2023, with
    // the payment still at 500.
    const double before = TSavingCalc::CalcMonthlyEndAmount(false, 2.25, 12, 500, on(2023, 1, 1));
    EXPECT_EQ(terms(Fixed), QStringLiteral("1|12|500.00|%1|2023-01-01|2024-01-01").arg(Currency::fromDouble(before).toString(2)));
}

TEST_F(EverydayKinds, AMaturityPaidOutFinishesTheDepositUntilItIsDeleted)
{
    TFixedDepositMature m;
    m.FromAcct = Fixed;
    m.ToAcct = Current;
    m.CurrType = Rmb;
    m.Principal = money(10000);
    m.Interest = money(225);
    ASSERT_TRUE(m.Save());
    EXPECT_FALSE(m.RollOver);
    EXPECT_TRUE(finished(Fixed));
    // Paying out closes the account but leaves the terms as they were; a renewal would move them.
    EXPECT_EQ(terms(Fixed), QStringLiteral("0|12|10000.00|10225.00|2023-01-01|2024-01-01"));
    TFixedDepositMature fresh; // deleted without loading first
    // With nothing but the ID set, the delete has to learn from the stored transaction which
    // deposit to reopen.
    fresh.ID = m.ID;
    ASSERT_TRUE(fresh.Delete());
    EXPECT_FALSE(finished(Fixed));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);

    // A wealth product's maturity paid into the product itself pays nowhere.
    TMoneyMature p;
    p.FromAcct = Product;
    p.ToAcct = Product;
    p.CurrType = Rmb;
    p.Principal = money(50000);
    p.Interest = money(1000);
    ASSERT_TRUE(p.Save());
    // The save clears a receiving account that equals the product itself. The product is finished
    // all the same, where a renewed fixed deposit would stay open.
    EXPECT_EQ(p.ToAcct, 0);
    EXPECT_TRUE(finished(Product));
    ASSERT_TRUE(p.Delete());
    EXPECT_FALSE(finished(Product));
}

TEST_F(EverydayKinds, AMaturityThatFailsPartWayLeavesBookCacheAndObjectAsTheyWere)
{
    // Gives the cache a balance of 77, so that comparing it afterwards tests more than an empty
    // cache.
    TIncExp before; // something in the cache already
    before.SetCategory(101);
    before.SetAcctID(Current);
    before.SetSum(money(77));
    ASSERT_TRUE(before.Save());

    // Refused after the transaction was stored (the deposit's terms), before it (the account's
    // state) and in the middle of its lines.
    const std::array<std::array<const char *, 3>, 3> refusals = {{{"UPDATE", "TBDepositAcct", ""},
                                                                  {"UPDATE", "TBStdAcct", ""},
                                                                  {"INSERT", "TBStatement", "NEW.CategoryID=3"}}};
    for (const auto &[kind, table, condition] : refusals) {
        SCOPED_TRACE(table);
        const QString book = fullState();
        const QString cacheBefore = cacheText();
        refuse(QString::fromLatin1(kind), QString::fromLatin1(table), QString::fromLatin1(condition));
        TFixedDepositMature m;
        m.FromAcct = Fixed;
        // A renewal changes ToAcct to the deposit while it is being saved. Starting with account 5
        // lets the check below show that a failed save puts the object's field back as well.
        m.ToAcct = Current;
        m.RollOver = true;
        m.CurrType = Rmb;
        m.Principal = money(10000);
        m.Interest = money(225);
        EXPECT_FALSE(m.Save());
        EXPECT_EQ(m.ID, 0);
        EXPECT_EQ(m.ToAcct, Current);
        // Lifts the refusal before the next round, so that each round fails at its own statement.
        allowAll();
        EXPECT_EQ(fullState(), book);
        EXPECT_EQ(cacheText(), cacheBefore);
    }

    // The delete likewise: a refused account update leaves the maturity and the deposit as they are.
    TFixedDepositMature m;
    m.FromAcct = Fixed;
    m.RollOver = true;
    m.CurrType = Rmb;
    m.Principal = money(10000);
    m.Interest = money(225);
    ASSERT_TRUE(m.Save());
    const QString book = fullState();
    const QString cacheBefore = cacheText();
    // Undoing a renewal needs this update to move the period back, so refusing it stops the delete
    // part way.
    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBDepositAcct"));
    EXPECT_FALSE(m.Delete());
    allowAll();
    EXPECT_EQ(fullState(), book);
    EXPECT_EQ(cacheText(), cacheBefore);
}

TEST_F(EverydayKinds, DeletingASettledMaturityReopensOnlyItsOwnAccounts)
{
    // A recorded transaction whose ID the settled maturity will share, on a finished account.
    TCashXfer other;
    other.SetFromAcct(Current9);
    other.SetToAcct(Cash);
    other.SetObject(Rmb);
    other.SetAmount(money(1));
    ASSERT_TRUE(other.Save());
    // Serves as the trap: deleting the settled maturity must not touch this flag, although a
    // recorded transaction with the same ID names this account.
    exec(QStringLiteral("update TBStdAcct set Finished=true where ID=%1").arg(Current9));

    TMoneyMature settled(TransTableSettled);
    settled.FromAcct = Product;
    settled.ToAcct = Current;
    settled.CurrType = Rmb;
    settled.Principal = money(50000);
    ASSERT_TRUE(settled.Save());
    // The test depends on the two IDs being equal. They can be, because the settled table numbers
    // its rows separately.
    ASSERT_EQ(settled.ID, other.ID);
    EXPECT_TRUE(finished(Product));
    // Four lines even though no interest was given: the interest line and its counter-entry are
    // stored with zero amounts.
    EXPECT_EQ(lines(settled.ID, QStringLiteral("TBOldStatement")).size(), 4);
    ASSERT_TRUE(settled.Delete());
    EXPECT_FALSE(finished(Product));
    // Looking up the accounts by ID in the recorded table would have found accounts 9 and 2 and
    // reopened this one.
    EXPECT_TRUE(finished(Current9));
    EXPECT_EQ(count(QStringLiteral("from TBOldStatement")), 0);
    // The two lines of the recorded transfer remain; deleting by ID must stay within the settled
    // tables.
    EXPECT_EQ(count(QStringLiteral("from TBStatement")), 2);
}

TEST_F(EverydayKinds, APlannedMaturityLeavesTheDepositAlone)
{
    // The table given here decides that the save stores lines and header but leaves the deposit
    // terms and the cache alone.
    TFixedDepositMature plan(TransTablePlanned);
    plan.FromAcct = Fixed;
    plan.RollOver = true;
    plan.ToAcct = Fixed;
    plan.CurrType = Rmb;
    plan.Principal = money(10000);
    plan.Interest = money(225);
    ASSERT_TRUE(plan.Save());
    EXPECT_EQ(terms(Fixed), QStringLiteral("0|12|10000.00|10225.00|2023-01-01|2024-01-01"));
    EXPECT_EQ(cacheText(), QString());

    // Carried out, the plan renews the deposit.
    TFixedDepositMature run(TransTablePlanned);
    ASSERT_TRUE(run.Load(plan.ID));
    // The plan's stored rows must be enough to tell that it is a renewal, as the object is loaded
    // afresh.
    EXPECT_TRUE(run.RollOver);
    ASSERT_TRUE(run.SaveAsRecorded());
    EXPECT_EQ(terms(Fixed), QStringLiteral("0|12|10225.00|10455.06|2024-01-01|2025-01-01"));
    // Removes the plan alone; the transaction recorded from it stays, as the two counts below
    // show.
    ASSERT_TRUE(plan.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 1);
}

} // namespace
} // namespace trans_kinds_everyday_test
