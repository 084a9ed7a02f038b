// The loan, asset, household-goods and insurance kinds. Each kind is saved with typical values and
// its stored header and lines are read back with SQL of the test's own, then the balances it leaves
// and, for loans, the loan's outstanding principal and instalments left.
#include "ModelBook.h"
#include "StoredTransRows.h"

#include "TransKinds.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

namespace trans_kinds_loan_asset_test {

namespace {

Currency money(double v) { return Currency::fromDouble(v); }

// The accounts of the book (ID, kind, currency).
constexpr int Cash = 2;     // cash, RMB
constexpr int Current = 5;  // current account, RMB
constexpr int Goods = 12;   // household goods
constexpr int Usd = 14;     // foreign exchange, USD
constexpr int Lent = 30;    // money lent (a claim)
constexpr int Owed = 31;    // money borrowed (a debt)
constexpr int House = 40;   // a major asset
constexpr int Policy = 60;  // an insurance policy
// Transaction objects, the second half of a balance's key. A money account uses its currency as
// the object, while a goods account uses the item, so Goods holds pieces of Chair and not an
// amount in Rmb.
constexpr int Rmb = 1;
constexpr int UsdObj = 2;
constexpr int Chair = 500;  // a goods object

// A fixed day keeps the results independent of the clock. The stock-take tests place their
// transactions before or after each other with addDays() on it.
const QDate Day = QDate(2024, 3, 5);

class LoanAssetKinds : public modeltest::ModelBook
{
protected:
    // The base class goes first because the inserts below need the book it prepares. They write
    // the accounts with plain SQL, so the tests start from known rows without going through the
    // model's own account code.
    void SetUp() override
    {
        ModelBook::SetUp();
        struct Acct
        {
            int id;
            const char *name;
            int kind;
            int curr;
        } accts[] = {{Cash, "现金", 1, 1},     {Current, "工资卡", 2, 1}, {Goods, "家具", 11, 1},
                     {Usd, "美元户", 12, 2},   {Lent, "借给老王", 6, 1},  {Owed, "房贷", 6, 1},
                     {House, "住房", 7, 1},    {Policy, "寿险", 13, 1}};
        for (const Acct &a : accts)
            native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (%1, '%2', %3, %4)")
                       .arg(a.id)
                       .arg(QString::fromUtf8(a.name))
                       .arg(a.kind)
                       .arg(a.curr));
        // RemainSum starts at 0 rather than at the corpus, so the expected principal in a test is
        // simply the sum of what its transactions moved. PaidTimes is 10 of 12 and is read here as
        // the instalments left: one saved instalment takes it to 9. The two loans share account
        // kind 6 and differ in the sign of CorpusSum.
        native(QStringLiteral("INSERT INTO TBDebtAcct (AcctID, CorpusSum, Times, PaidTimes, RemainSum) VALUES "
                              "(30, 10000, 12, 10, 0), (31, -10000, 12, 10, 0)"));
        // A saving policy: the cache follows its lines.
        native(QStringLiteral("INSERT INTO TBInsure (AcctID, AsSave) VALUES (60, -1)"));
    }

    QString header(int id, const QString &table = QStringLiteral("TBTransaction"))
    {
        return storedrows::header(*q, id, table);
    }
    // Tests of planned transactions pass TBPlanStatement instead of the default. The result is
    // compared as a list, so both the number of lines and their order count.
    QStringList lines(int id, const QString &table = QStringLiteral("TBStatement"))
    {
        return storedrows::lines(*q, id, table);
    }
    // Adds up the stored lines of one account and object over all transactions. It is an
    // independent figure to hold against cached(): if the cache and the lines drift apart, one of
    // the two comparisons fails.
    double bookBalance(int acct, int obj)
    {
        return value(QStringLiteral("select sum(Amount) as S from TBStatement where AcctID=%1 and TransObjectID=%2")
                         .arg(acct)
                         .arg(obj),
                     QStringLiteral("S"))
            .toDouble();
    }
    // An account and object without a cache entry reads as 0, the same as an entry whose balance
    // has returned to 0.
    double cached(int acct, int obj)
    {
        const TAcctObjBalanceItem *item = cache.FindItem(acct, obj);
        return item ? item->LastSum : 0;
    }
    // Entries with neither a sum nor a cost are skipped, because an entry may stay in the cache
    // after its transactions are gone. An empty text therefore means that nothing is held
    // anywhere, not that the cache has no entries.
    QString cacheText()
    {
        TAcctObjBalanceItemList items;
        cache.CopyItemsTo(items);
        QString text;
        for (const auto &[key, item] : items)
            if (item->LastSum != 0 || item->LastCost != 0)
                text += QStringLiteral("%1|%2|%3;").arg(item->AcctID).arg(item->TransObjectID).arg(item->LastSum);
        return text;
    }
    // The loan's "RemainSum|instalments left".
    QString loan(int acct)
    {
        // A failed query and a loan without a row both give "-", which no real pair of terms can
        // look like. Both ways out close q, since header() and lines() work through the same query
        // object.
        if (!q->OpenSQL(QStringLiteral("select RemainSum, PaidTimes from TBDebtAcct where AcctID=%1").arg(acct)) || q->Eof()) {
            q->Close();
            return QStringLiteral("-");
        }
        const QString text = q->FieldByName("RemainSum")->AsCurrency().toString(2) + QLatin1Char('|') +
                             QString::number(q->FieldByName("PaidTimes")->AsInteger());
        q->Close();
        return text;
    }
    bool finished(int acct)
    {
        return value(QStringLiteral("select Finished from TBStdAcct where ID=%1").arg(acct), QStringLiteral("Finished")) ==
               QStringLiteral("True");
    }
    // Everything a refused operation must leave as it was.
    QString fullState()
    {
        // Tests take this text before and after a refused operation and compare the two. The
        // account table is in it for the Finished mark, the loan table for principal and count,
        // and the cache because it lives in memory, where undoing the database work alone would
        // not restore it.
        return bookState() + modeltest::dumpTable(conn, QStringLiteral("TBStdAcct")) +
               modeltest::dumpTable(conn, QStringLiteral("TBDebtAcct"), QStringLiteral("AcctID")) + cacheText();
    }
};

// Sets nothing but the date and returns the concrete type, so that callers can fill in the fields
// of that class before the pointer is turned into one to TStdTransaction.
template <class T>
std::unique_ptr<T> dated()
{
    auto t = std::make_unique<T>();
    t->SetTransDate(jetdate::fromDate(Day));
    return t;
}

// ------------------------------------------------------------------------------------------------
// One table: each kind with typical values and what it must store

struct Balance
{
    int acct;
    int obj;
    // The balance after the save. Each case starts from an empty book, so this equals the movement
    // the transaction itself causes.
    double sum;
};

struct KindCase
{
    const char *name;
    // A function rather than a finished object, so that the transaction is built inside the test,
    // after SetUp() has filled the book, and starts unsaved.
    std::function<std::unique_ptr<TStdTransaction>()> make;
    const char *header; // type|category|acct1|acct2|asset1|asset2|sum1|sum2
    // The expected lines in stored order, in the form account|line type|object|amount followed by
    // two more sums that are 0.00 in each case here.
    std::vector<const char *> lines;
    std::vector<Balance> balances;
    // Objects returned by typeid live until the program ends, so keeping a reference is sound. It
    // does make KindCase impossible to assign, which a vector filled by push_back does not need.
    const std::type_info &loadedAs;
    // The entered values as the stored row gives them back.
    std::function<QString(TStdTransaction &)> entered;
    const char *enteredText;
    // The default 0 makes the test skip the loan comparison, so cases that have nothing to do with
    // a loan leave out this field and the next.
    int loanAcct = 0;            // a loan whose terms the kind keeps
    const char *loanAfter = "";  // "RemainSum|left" after the save
};

// The cast is to a reference, so a row loaded as the wrong class throws std::bad_cast instead of
// giving misleading text. The getters return what was typed, without the stored signs: a header
// with 800.00 and -850.00 comes back as principal 800.00 and interest 50.00.
template <class T>
QString loanEntered(TStdTransaction &t)
{
    auto &d = dynamic_cast<T &>(t);
    return QStringLiteral("%1|%2|%3|%4")
        .arg(d.DebtAcct)
        .arg(d.CashAcct)
        .arg(d.GetPrincipal().toString(2), d.GetInterest().toString(2));
}

// For the kinds with a single amount. It comes back positive in both directions: money borrowed is
// stored as -3000.00 on the loan and read back as 3000.00.
template <class T>
QString lendEntered(TStdTransaction &t)
{
    auto &d = dynamic_cast<T &>(t);
    return QStringLiteral("%1|%2|%3").arg(d.DebtAcct).arg(d.CashAcct).arg(d.GetAmount().toString(2));
}

template <class T>
QString goodsEntered(TStdTransaction &t)
{
    auto &d = dynamic_cast<T &>(t);
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(d.GoodsAcct)
        .arg(d.GoodsObj)
        .arg(d.CashAcct)
        .arg(d.GetQuantity().toString(2), d.GetAmount().toString(2));
}

// The asset sum is the change in the asset's value and the cash sum is the money that moved. A
// gain or loss is not a value of its own: it is the difference of the two, so reading both back is
// enough.
template <class T>
QString assetEntered(TStdTransaction &t)
{
    auto &d = dynamic_cast<T &>(t);
    return QStringLiteral("%1|%2|%3|%4")
        .arg(d.AssetAcct)
        .arg(d.CashAcct)
        .arg(d.GetAssetSum().toString(2), d.GetCashSum().toString(2));
}

// The NoValueChange flag is printed as 1 or 0. The two premium cases have the same header text, so
// the flag has to be checked here and through the policy's line.
template <class T>
QString insureEntered(TStdTransaction &t)
{
    auto &d = dynamic_cast<T &>(t);
    return QStringLiteral("%1|%2|%3|%4")
        .arg(d.InsureAcct)
        .arg(d.CashAcct)
        .arg(d.GetAmount().toString(2))
        .arg(d.NoValueChange ? 1 : 0);
}

// Works on TAcctBalaAdjust, the common base of the stock-take, the revaluations and the cash value
// changes. Direction and size are separate: a revaluation stored as -300.00 reads back as Sign -1
// and quantity 300.00.
QString adjustEntered(TStdTransaction &t)
{
    auto &d = dynamic_cast<TAcctBalaAdjust &>(t);
    return QStringLiteral("%1|%2|%3|%4").arg(d.AcctID).arg(d.ObjectID).arg(d.Sign).arg(d.GetQuantity().toString(2));
}

// Principal and interest are passed as positive numbers for all four repayment classes. Whether
// the money enters or leaves Current is decided by the class T, not by the caller.
template <class T>
std::unique_ptr<T> repayment(int debt, double principal, double interest)
{
    auto t = dated<T>();
    t->DebtAcct = debt;
    t->CashAcct = Current;
    t->SetPrincipal(money(principal));
    t->SetInterest(money(interest));
    return t;
}

// Both sums are positive whichever way the deal goes. Equal sums mean neither gain nor loss.
template <class T>
std::unique_ptr<T> assetDeal(double assetSum, double cashSum)
{
    auto t = dated<T>();
    t->AssetAcct = House;
    t->CashAcct = Current;
    t->SetAssetSum(money(assetSum));
    t->SetCashSum(money(cashSum));
    return t;
}

template <class T>
std::unique_ptr<T> insurance(double amount, bool noValueChange = false)
{
    auto t = dated<T>();
    t->InsureAcct = Policy;
    t->CashAcct = Current;
    t->NoValueChange = noValueChange;
    t->SetAmount(money(amount));
    return t;
}

// The object is not set here, yet the revaluation and cash value cases expect object 1 in their
// lines, the currency of House and Policy. A stock-take needs a goods object too, so those tests
// build it by hand.
template <class T>
std::unique_ptr<T> adjustment(int acct, double value)
{
    auto t = dated<T>();
    t->SetAcct(acct);
    t->SetQuantity(money(value));
    return t;
}

// The expected figures hold for a book without other transactions. A new case must therefore also
// be fully undone by its own deletion, or the cases after it will fail.
std::vector<KindCase> kindCases()
{
    std::vector<KindCase> c;
    c.push_back({"money lent",
                 [] {
                     auto t = dated<TDebtLend>();
                     t->DebtAcct = Lent;
                     t->CashAcct = Current;
                     t->SetAmount(money(5000));
                     return t;
                 },
                 "33|0|30|5|1|1|5000.00|-5000.00", {"30|50|1|5000.00|0.00|0.00", "5|50|1|-5000.00|0.00|0.00"},
                 {{Lent, Rmb, 5000}, {Current, Rmb, -5000}}, typeid(TDebtLend), lendEntered<TDebtLend>, "30|5|5000.00",
                 Lent, "5000.00|10"});
    // A debt counts below zero, so borrowing 3000 takes both the account balance and the
    // outstanding principal to -3000. The instalment count stays at 10, because borrowing is not
    // an instalment.
    c.push_back({"money borrowed",
                 [] {
                     auto t = dated<TDebtBorrow>();
                     t->DebtAcct = Owed;
                     t->CashAcct = Current;
                     t->SetAmount(money(3000));
                     return t;
                 },
                 "34|0|31|5|1|1|-3000.00|3000.00", {"31|50|1|-3000.00|0.00|0.00", "5|50|1|3000.00|0.00|0.00"},
                 {{Owed, Rmb, -3000}, {Current, Rmb, 3000}}, typeid(TDebtBorrow), lendEntered<TDebtBorrow>,
                 "31|5|3000.00", Owed, "-3000.00|10"});
    // Principal and interest get separate pairs of lines. The 800 moves from Current to the loan,
    // while the 50 leaves Current against account -1, so Current falls by 850 but the loan changes
    // by 800 alone. The principal ends at +800 because nothing was borrowed in this book before.
    c.push_back({"repayment paid", [] { return repayment<TDebtPay>(Owed, 800, 50); }, "35|0|31|5|1|1|800.00|-850.00",
                 {"31|50|1|800.00|0.00|0.00", "5|50|1|-800.00|0.00|0.00", "5|53|1|-50.00|0.00|0.00",
                  "-1|53|1|50.00|0.00|0.00"},
                 {{Owed, Rmb, 800}, {Current, Rmb, -850}}, typeid(TDebtPay), loanEntered<TDebtPay>,
                 "31|5|800.00|50.00", Owed, "800.00|10"});
    // The mirror image of a repayment paid: Current receives 1000 + 20 = 1020, and the principal
    // moves by the 1000 without the interest.
    c.push_back({"repayment received", [] { return repayment<TDebtwithdrawal>(Lent, 1000, 20); },
                 "36|0|30|5|1|1|-1000.00|1020.00",
                 {"30|50|1|-1000.00|0.00|0.00", "5|50|1|1000.00|0.00|0.00", "5|52|1|20.00|0.00|0.00",
                  "-1|52|1|-20.00|0.00|0.00"},
                 {{Lent, Rmb, -1000}, {Current, Rmb, 1020}}, typeid(TDebtwithdrawal), loanEntered<TDebtwithdrawal>,
                 "30|5|1000.00|20.00", Lent, "-1000.00|10"});
    // Same amounts and lines as the plain repayment above. What differs is the transaction type,
    // 37 instead of 35, and the instalment count, which goes from 10 to 9.
    c.push_back({"instalment paid", [] { return repayment<TDebtStagePay>(Owed, 800, 50); },
                 "37|0|31|5|1|1|800.00|-850.00",
                 {"31|50|1|800.00|0.00|0.00", "5|50|1|-800.00|0.00|0.00", "5|53|1|-50.00|0.00|0.00",
                  "-1|53|1|50.00|0.00|0.00"},
                 {{Owed, Rmb, 800}, {Current, Rmb, -850}}, typeid(TDebtStagePay), loanEntered<TDebtStagePay>,
                 "31|5|800.00|50.00", Owed, "800.00|9"});
    c.push_back({"instalment received", [] { return repayment<TDebtStageWithdrawal>(Lent, 1000, 20); },
                 "38|0|30|5|1|1|-1000.00|1020.00",
                 {"30|50|1|-1000.00|0.00|0.00", "5|50|1|1000.00|0.00|0.00", "5|53|1|20.00|0.00|0.00",
                  "-1|53|1|-20.00|0.00|0.00"},
                 {{Lent, Rmb, -1000}, {Current, Rmb, 1020}}, typeid(TDebtStageWithdrawal),
                 loanEntered<TDebtStageWithdrawal>, "30|5|1000.00|20.00", Lent, "-1000.00|9"});
    // The goods line counts pieces and the cash line counts money, so the two cannot balance each
    // other. A third line on account -1 takes the 300 in the currency of the payment.
    c.push_back({"goods bought",
                 [] {
                     auto t = dated<TPracAssetBuy>();
                     t->GoodsAcct = Goods;
                     t->GoodsObj = Chair;
                     t->CashAcct = Cash;
                     t->SetQuantity(money(2));
                     // The total for both chairs, not a price for each: the cash account moves by
                     // 300, not by 600.
                     t->SetAmount(money(300));
                     return t;
                 },
                 "39|30|12|2|500|1|2.00|-300.00",
                 {"12|30|500|2.00|0.00|0.00", "2|30|1|-300.00|0.00|0.00", "-1|30|1|300.00|0.00|0.00"},
                 {{Goods, Chair, 2}, {Cash, Rmb, -300}}, typeid(TPracAssetBuy), goodsEntered<TPracAssetBuy>,
                 "12|500|2|2.00|300.00"});
    // The currency follows the money account. With Usd the cash line and the -1 line both use
    // object 2, where the purchase paid from Cash uses object 1. Nothing is held beforehand, and
    // the sale still saves and leaves -1 piece.
    c.push_back({"goods sold, paid into a dollar account",
                 [] {
                     auto t = dated<TPracAssetSell>();
                     t->GoodsAcct = Goods;
                     t->GoodsObj = Chair;
                     t->CashAcct = Usd;
                     t->SetQuantity(money(1));
                     t->SetAmount(money(20));
                     return t;
                 },
                 "40|31|12|14|500|2|-1.00|20.00",
                 {"12|31|500|-1.00|0.00|0.00", "14|31|2|20.00|0.00|0.00", "-1|31|2|-20.00|0.00|0.00"},
                 {{Goods, Chair, -1}, {Usd, UsdObj, 20}}, typeid(TPracAssetSell), goodsEntered<TPracAssetSell>,
                 "12|500|14|1.00|20.00"});
    // The typed quantity is the count found, and the line stores the count minus what was held: 5
    // - 0 = 5. There is a single line, with no money side and no entry on account -1.
    c.push_back({"goods counted",
                 [] {
                     auto t = dated<TPracInOut>();
                     t->SetAcct(Goods);
                     t->ObjectID = Chair;
                     t->SetQuantity(money(5)); // nothing held before
                     return t;
                 },
                 "41|0|12|0|500|0|5.00|0.00", {"12|0|500|5.00|0.00|0.00"}, {{Goods, Chair, 5}}, typeid(TPracInOut),
                 adjustEntered, "12|500|1|5.00"});
    // The 10000 paid is moved over in full, and the gain of 12000 - 10000 = 2000 follows as a
    // separate pair of type 42, so the asset's two lines add up to 12000.
    c.push_back({"money into an asset with a gain", [] { return assetDeal<TAssetInvest>(12000, 10000); },
                 "42|0|40|5|1|1|12000.00|-10000.00",
                 {"40|40|1|10000.00|0.00|0.00", "5|40|1|-10000.00|0.00|0.00", "40|42|1|2000.00|0.00|0.00",
                  "-1|42|1|-2000.00|0.00|0.00"},
                 {{House, Rmb, 12000}, {Current, Rmb, -10000}}, typeid(TAssetInvest), assetEntered<TAssetInvest>,
                 "40|5|12000.00|10000.00"});
    // A loss takes the same route with type 43: the asset first receives the full 10000 and then
    // loses 1000, which leaves the 9000 that was entered.
    c.push_back({"money into an asset with a loss", [] { return assetDeal<TAssetInvest>(9000, 10000); },
                 "42|0|40|5|1|1|9000.00|-10000.00",
                 {"40|40|1|10000.00|0.00|0.00", "5|40|1|-10000.00|0.00|0.00", "40|43|1|-1000.00|0.00|0.00",
                  "-1|43|1|1000.00|0.00|0.00"},
                 {{House, Rmb, 9000}, {Current, Rmb, -10000}}, typeid(TAssetInvest), assetEntered<TAssetInvest>,
                 "40|5|9000.00|10000.00"});
    // With equal sums there is no difference to book, and the second pair of lines is left out
    // instead of being stored with zeros.
    c.push_back({"money into an asset at its value", [] { return assetDeal<TAssetInvest>(500, 500); },
                 "42|0|40|5|1|1|500.00|-500.00", {"40|40|1|500.00|0.00|0.00", "5|40|1|-500.00|0.00|0.00"},
                 {{House, Rmb, 500}, {Current, Rmb, -500}}, typeid(TAssetInvest), assetEntered<TAssetInvest>,
                 "40|5|500.00|500.00"});
    // When an asset is turned into money the difference lands on the money account and not on the
    // asset. House falls by its value of 8000, and Current gets 8000 + 1000 = 9000.
    c.push_back({"asset turned into money with a gain", [] { return assetDeal<TAssetEncash>(8000, 9000); },
                 "43|0|40|5|1|1|-8000.00|9000.00",
                 {"40|40|1|-8000.00|0.00|0.00", "5|40|1|8000.00|0.00|0.00", "5|42|1|1000.00|0.00|0.00",
                  "-1|42|1|-1000.00|0.00|0.00"},
                 {{House, Rmb, -8000}, {Current, Rmb, 9000}}, typeid(TAssetEncash), assetEntered<TAssetEncash>,
                 "40|5|8000.00|9000.00"});
    // The loss is taken from the money account too: 8000 - 500 = 7500, while the asset still falls
    // by the full 8000.
    c.push_back({"asset turned into money with a loss", [] { return assetDeal<TAssetEncash>(8000, 7500); },
                 "43|0|40|5|1|1|-8000.00|7500.00",
                 {"40|40|1|-8000.00|0.00|0.00", "5|40|1|8000.00|0.00|0.00", "5|43|1|-500.00|0.00|0.00",
                  "-1|43|1|500.00|0.00|0.00"},
                 {{House, Rmb, -8000}, {Current, Rmb, 7500}}, typeid(TAssetEncash), assetEntered<TAssetEncash>,
                 "40|5|8000.00|7500.00"});
    c.push_back({"asset revalued up", [] { return adjustment<TAssetIncrement>(House, 500); },
                 "44|0|40|0|1|0|500.00|0.00", {"40|0|1|500.00|0.00|0.00"}, {{House, Rmb, 500}},
                 typeid(TAssetIncrement), adjustEntered, "40|1|1|500.00"});
    // The 300 is typed as a positive number, and the class turns it into -300 in the header and
    // the line.
    c.push_back({"asset revalued down", [] { return adjustment<TAssetDevaluate>(House, 300); },
                 "45|0|40|0|1|0|-300.00|0.00", {"40|0|1|-300.00|0.00|0.00"}, {{House, Rmb, -300}},
                 typeid(TAssetDevaluate), adjustEntered, "40|1|-1|300.00"});
    // The three lines do not cancel out: the premium raises the policy's cash value by 1200 and is
    // also booked on account -1, so they add up to 1200.
    c.push_back({"premium paid", [] { return insurance<TInsurePayFee>(1200); }, "46|0|60|5|1|1|1200.00|-1200.00",
                 {"60|60|1|1200.00|0.00|0.00", "5|60|1|-1200.00|0.00|0.00", "-1|60|1|1200.00|0.00|0.00"},
                 {{Policy, Rmb, 1200}, {Current, Rmb, -1200}}, typeid(TInsurePayFee), insureEntered<TInsurePayFee>,
                 "60|5|1200.00|0"});
    // The policy's line is still written, with 0.00 in place of 1200.00. The number of lines and
    // the header stay as for an ordinary premium, and the policy's balance does not move.
    c.push_back({"premium that leaves the cash value alone", [] { return insurance<TInsurePayFee>(1200, true); },
                 "46|0|60|5|1|1|1200.00|-1200.00",
                 {"60|60|1|0.00|0.00|0.00", "5|60|1|-1200.00|0.00|0.00", "-1|60|1|1200.00|0.00|0.00"},
                 {{Policy, Rmb, 0}, {Current, Rmb, -1200}}, typeid(TInsurePayFee), insureEntered<TInsurePayFee>,
                 "60|5|1200.00|1"});
    c.push_back({"benefit received", [] { return insurance<TInsureGetFee>(500); }, "48|0|60|5|1|1|-500.00|500.00",
                 {"60|61|1|-500.00|0.00|0.00", "5|61|1|500.00|0.00|0.00", "-1|61|1|-500.00|0.00|0.00"},
                 {{Policy, Rmb, -500}, {Current, Rmb, 500}}, typeid(TInsureGetFee), insureEntered<TInsureGetFee>,
                 "60|5|500.00|0"});
    // The lines follow the pattern of a benefit received. The difference lies in type 47 and in
    // the policy's account being marked finished, which the test checks for each case.
    c.push_back({"policy surrendered", [] { return insurance<TInsureOver>(2000); }, "47|0|60|5|1|1|-2000.00|2000.00",
                 {"60|61|1|-2000.00|0.00|0.00", "5|61|1|2000.00|0.00|0.00", "-1|61|1|-2000.00|0.00|0.00"},
                 {{Policy, Rmb, -2000}, {Current, Rmb, 2000}}, typeid(TInsureOver), insureEntered<TInsureOver>,
                 "60|5|2000.00|0"});
    c.push_back({"cash value up", [] { return adjustment<TInsureBalaIn>(Policy, 100); }, "49|0|60|0|1|0|100.00|0.00",
                 {"60|0|1|100.00|0.00|0.00"}, {{Policy, Rmb, 100}}, typeid(TInsureBalaIn), adjustEntered,
                 "60|1|1|100.00"});
    c.push_back({"cash value down", [] { return adjustment<TInsureBalaOut>(Policy, 40); }, "50|0|60|0|1|0|-40.00|0.00",
                 {"60|0|1|-40.00|0.00|0.00"}, {{Policy, Rmb, -40}}, typeid(TInsureBalaOut), adjustEntered,
                 "60|1|-1|40.00"});
    return c;
}

TEST_F(LoanAssetKinds, EachKindStoresItsLinesAndMovesTheBalances)
{
    // All cases run in one book, one after another. Each pass has to leave the book empty, since
    // the next one compares against balances that start from zero.
    for (const KindCase &c : kindCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TStdTransaction> t = c.make();
        // The checks on Save() and Delete() are ASSERTs because they end the whole test: after a
        // failure there, the following cases would run in a book that is no longer empty and
        // report misleading errors.
        ASSERT_TRUE(t->Save());
        ASSERT_GT(t->ID, 0);
        EXPECT_EQ(header(t->ID), QString::fromUtf8(c.header));
        QStringList expected;
        for (const char *line : c.lines)
            expected << QString::fromUtf8(line);
        EXPECT_EQ(lines(t->ID), expected);
        // The cache and the stored lines are held against the same expected figure, so an error in
        // either one shows up by itself.
        for (const Balance &b : c.balances) {
            EXPECT_NEAR(cached(b.acct, b.obj), b.sum, 1e-9) << b.acct << "/" << b.obj;
            EXPECT_NEAR(bookBalance(b.acct, b.obj), b.sum, 1e-9) << b.acct << "/" << b.obj;
        }
        if (c.loanAcct) {
            EXPECT_EQ(loan(c.loanAcct), QString::fromUtf8(c.loanAfter));
        }
        // Checked for each case and not just for the surrender, so that a premium or a benefit
        // that closed the policy by mistake would be noticed.
        EXPECT_EQ(finished(Policy), typeid(*t) == typeid(TInsureOver));

        // The stored row comes back as its class with the entered values; deleting it through that
        // class empties the book and undoes the account changes.
        std::unique_ptr<TStdTransaction> loaded = TStdTransaction::LoadByID(t->ID, TransTableRecorded);
        ASSERT_NE(loaded, nullptr);
        // Binding a reference first gives typeid a plain operand. Because the class is
        // polymorphic, the result is the type of the object itself and not TStdTransaction.
        const TStdTransaction &loadedRef = *loaded;
        EXPECT_EQ(typeid(loadedRef), c.loadedAs);
        EXPECT_EQ(c.entered(*loaded), QString::fromUtf8(c.enteredText));
        ASSERT_TRUE(loaded->Delete());
        EXPECT_EQ(count(QStringLiteral("from TBStatement")), 0);
        EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);
        // Both loans and the cache are looked at after each case, whichever accounts it used, to
        // make sure that the deletion left nothing behind on the others.
        EXPECT_EQ(cacheText(), QString());
        EXPECT_EQ(loan(Lent), QStringLiteral("0.00|10"));
        EXPECT_EQ(loan(Owed), QStringLiteral("0.00|10"));
        EXPECT_FALSE(finished(Policy));
    }
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

// The factory makes each kind's class on every table kind.
TEST_F(LoanAssetKinds, FactoryMakesEachKind)
{
    // Pointers are stored because std::type_info cannot be copied. The codes are the same numbers
    // that open the expected headers in kindCases().
    const std::vector<std::pair<int, const std::type_info *>> kinds = {
        {33, &typeid(TDebtLend)},        {34, &typeid(TDebtBorrow)},     {35, &typeid(TDebtPay)},
        {36, &typeid(TDebtwithdrawal)},  {37, &typeid(TDebtStagePay)},   {38, &typeid(TDebtStageWithdrawal)},
        {39, &typeid(TPracAssetBuy)},    {40, &typeid(TPracAssetSell)},  {41, &typeid(TPracInOut)},
        {42, &typeid(TAssetInvest)},     {43, &typeid(TAssetEncash)},    {44, &typeid(TAssetIncrement)},
        {45, &typeid(TAssetDevaluate)},  {46, &typeid(TInsurePayFee)},   {47, &typeid(TInsureOver)},
        {48, &typeid(TInsureGetFee)},    {49, &typeid(TInsureBalaIn)},   {50, &typeid(TInsureBalaOut)}};
    for (TTransTableKind kind : {TransTableRecorded, TransTablePlanned}) {
        for (const auto &[code, type] : kinds) {
            SCOPED_TRACE(code);
            std::unique_ptr<TStdTransaction> t = TStdTransaction::CreateByTransType(code, kind);
            ASSERT_NE(t, nullptr);
            const TStdTransaction &ref = *t;
            EXPECT_EQ(typeid(ref), *type);
            // The new object must already carry its type code, not merely be of the right class.
            EXPECT_EQ(t->Category.TransType, code);
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Required fields

struct MissingCase
{
    const char *name;
    std::function<std::unique_ptr<TStdTransaction>()> make;
    // A piece of text that the log must contain after the refused save.
    const char *message;
};

TEST_F(LoanAssetKinds, MissingRequiredFieldsWriteNothing)
{
    const std::vector<MissingCase> cases = {
        {"lent without a loan",
         [] {
             auto t = dated<TDebtLend>();
             t->CashAcct = Current;
             t->SetAmount(money(10));
             return t;
         },
         "账户信息不足。"},
        {"lent to an account not in the book",
         [] {
             auto t = dated<TDebtLend>();
             // An ID that SetUp() did not insert. It is refused with the same message as a missing
             // ID, so a number other than 0 is not enough: the account has to exist.
             t->DebtAcct = 99;
             t->CashAcct = Current;
             t->SetAmount(money(10));
             return t;
         },
         "账户信息不足。"},
        {"instalment without a loan", [] { return repayment<TDebtStagePay>(0, 800, 50); }, "账户信息不足。"},
        {"goods bought without goods",
         [] {
             // The goods account is given and the goods object is not. The sale below leaves out
             // the opposite half, so between them both parts of the goods key are shown to be
             // required.
             auto t = dated<TPracAssetBuy>();
             t->GoodsAcct = Goods;
             t->CashAcct = Cash;
             t->SetAmount(money(1));
             return t;
         },
         "账户,物品信息不足。"},
        {"goods sold without a goods account",
         [] {
             auto t = dated<TPracAssetSell>();
             t->GoodsObj = Chair;
             t->CashAcct = Cash;
             t->SetAmount(money(1));
             return t;
         },
         "账户,物品信息不足。"},
        {"asset deal without an asset",
         [] {
             auto t = assetDeal<TAssetEncash>(1, 1);
             static_cast<TAssetEncash &>(*t).AssetAcct = 0;
             return t;
         },
         "账户信息不足。"},
        {"premium without accounts",
         [] {
             auto t = insurance<TInsurePayFee>(5);
             auto &p = static_cast<TInsurePayFee &>(*t);
             // Both accounts are cleared here, so this case shows that a premium with neither of
             // them is refused. It does not cover a premium that lacks just one.
             p.InsureAcct = p.CashAcct = 0;
             return t;
         },
         "账户信息不足"},
        {"surrender without accounts",
         [] {
             auto t = insurance<TInsureOver>(5);
             auto &p = static_cast<TInsureOver &>(*t);
             p.InsureAcct = p.CashAcct = 0;
             return t;
         },
         "账户信息不足"},
        {"revaluation without an account", [] { return adjustment<TAssetIncrement>(0, 5); },
         "账户、交易对象信息不足，或调整额为0均不可保存成功！"},
    };
    // Taken once for all cases, since none of them may change anything: a trace left by one case
    // would also make the later comparisons fail.
    const QString before = fullState();
    int records = 0;
    for (const MissingCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TStdTransaction> t = c.make();
        EXPECT_FALSE(t->Save());
        EXPECT_EQ(t->ID, 0);
        EXPECT_EQ(fullState(), before);
        // Each refusal must add exactly one log record. Several cases share a message, so the
        // growing count is what shows that this case reported its own failure.
        EXPECT_EQ(logRecords(), ++records);
        EXPECT_TRUE(logText().contains(QString::fromUtf8(c.message)));
    }
    // No save went through, so the counter of data changes must not have moved either.
    EXPECT_EQ(DataChangeCount, 0);
}

// ------------------------------------------------------------------------------------------------
// Loan terms, stock-take, surrender

TEST_F(LoanAssetKinds, LoanPrincipalFollowsItsOtherTransactions)
{
    auto first = dated<TDebtLend>();
    first->DebtAcct = Lent;
    first->CashAcct = Cash;
    first->SetAmount(money(2000));
    ASSERT_TRUE(first->Save());
    EXPECT_EQ(loan(Lent), QStringLiteral("2000.00|10"));

    auto second = dated<TDebtLend>();
    second->DebtAcct = Lent;
    second->CashAcct = Current;
    second->SetAmount(money(5000));
    ASSERT_TRUE(second->Save());
    EXPECT_EQ(loan(Lent), QStringLiteral("7000.00|10"));
    // Saving again counts the transaction once, with its new amount.
    second->SetAmount(money(4000));
    // The old 5000 is replaced and not added to: 2000 + 4000 = 6000. Counting both versions would
    // give 11000.
    ASSERT_TRUE(second->Save());
    EXPECT_EQ(loan(Lent), QStringLiteral("6000.00|10"));

    // An instalment received lowers the remaining count once, however often it is saved.
    auto part = repayment<TDebtStageWithdrawal>(Lent, 1000, 30);
    ASSERT_TRUE(part->Save());
    EXPECT_EQ(loan(Lent), QStringLiteral("5000.00|9"));
    part->SetPrincipal(money(1500));
    ASSERT_TRUE(part->Save());
    // The resave works from the 6000 before this instalment: 6000 - 1500 = 4500. Applying it on
    // top of the first save would give 3500 and a count of 8.
    EXPECT_EQ(loan(Lent), QStringLiteral("4500.00|9"));
    ASSERT_TRUE(part->Delete());
    EXPECT_EQ(loan(Lent), QStringLiteral("6000.00|10"));
    // The account's own balance agrees with the outstanding principal, because the interest lines
    // are booked on the money account and never on the loan.
    EXPECT_NEAR(cached(Lent, Rmb), 6000, 1e-9);
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

TEST_F(LoanAssetKinds, PlannedLoanKindsLeaveTheLoanAlone)
{
    // The table kind is given to the constructor and decides which pair of tables the object uses.
    // dated() cannot be used here, as it builds objects with the default kind.
    auto lend = std::make_unique<TDebtLend>(TransTablePlanned);
    lend->DebtAcct = Lent;
    lend->CashAcct = Current;
    lend->SetAmount(money(5000));
    ASSERT_TRUE(lend->Save());
    auto part = std::make_unique<TDebtStagePay>(TransTablePlanned);
    part->DebtAcct = Owed;
    part->CashAcct = Current;
    part->SetPrincipal(money(800));
    ASSERT_TRUE(part->Save());
    // No interest was set, and there are still four lines. An instalment keeps its pair of
    // interest lines at zero, unlike an asset deal without gain or loss, which leaves the second
    // pair out.
    EXPECT_EQ(lines(part->ID, QStringLiteral("TBPlanStatement")).size(), 4);
    ASSERT_TRUE(part->Delete());
    ASSERT_TRUE(lend->Delete());
    EXPECT_EQ(loan(Lent), QStringLiteral("0.00|10"));
    EXPECT_EQ(loan(Owed), QStringLiteral("0.00|10"));
    EXPECT_EQ(cacheText(), QString());
}

// The item link goes into the header table the transaction is stored in.
TEST_F(LoanAssetKinds, ItemIDGoesIntoTheObjectsOwnHeaderTable)
{
    auto recorded = dated<TPracAssetBuy>();
    recorded->GoodsAcct = Goods;
    recorded->GoodsObj = Chair;
    recorded->SetQuantity(money(1));
    ASSERT_TRUE(recorded->Save());
    // Plants a marker of 3 in the recorded header with plain SQL. If saving the planned
    // transaction wrote its link to the wrong table, the 77 would overwrite it.
    exec(QStringLiteral("update TBTransaction set ItemID=3 where ID=%1").arg(recorded->ID));

    auto planned = std::make_unique<TDebtLend>(TransTablePlanned);
    planned->DebtAcct = Lent;
    planned->CashAcct = Current;
    planned->ItemID = 77;
    planned->SetAmount(money(100));
    ASSERT_TRUE(planned->Save());
    // The test depends on this. The two tables number their rows separately, and only with equal
    // IDs would an update by ID on the wrong table hit an existing row and be seen.
    ASSERT_EQ(planned->ID, recorded->ID); // the same ID in both header tables
    EXPECT_EQ(value(QStringLiteral("select ItemID from TBPlanTransaction where ID=%1").arg(planned->ID),
                    QStringLiteral("ItemID")),
              QStringLiteral("77"));
    EXPECT_EQ(value(QStringLiteral("select ItemID from TBTransaction where ID=%1").arg(recorded->ID),
                    QStringLiteral("ItemID")),
              QStringLiteral("3"));

    // The same for a recorded transaction: its link belongs in TBTransaction. No money account is
    // set, which the loan kinds accept, whereas a missing loan is refused.
    auto lend = dated<TDebtLend>();
    lend->DebtAcct = Lent;
    lend->ItemID = 9;
    lend->SetAmount(money(100));
    ASSERT_TRUE(lend->Save());
    EXPECT_EQ(value(QStringLiteral("select ItemID from TBTransaction where ID=%1").arg(lend->ID), QStringLiteral("ItemID")),
              QStringLiteral("9"));
}

// A refused part of a loan save or delete undoes all of it and is reported.
TEST_F(LoanAssetKinds, RefusedLoanSaveReportsFalseAndChangesNothing)
{
    auto lend = dated<TDebtLend>();
    lend->DebtAcct = Lent;
    lend->CashAcct = Current;
    lend->SetAmount(money(5000));
    // Gives the loan a stored principal of 5000, so that the refusals below have something to
    // damage if a save is only partly undone.
    ASSERT_TRUE(lend->Save());

    // One SQL operation on one table that is made to fail. The two used below break the save at
    // different places: while its lines are written, and while the loan's principal is updated.
    struct Refusal
    {
        const char *name;
        const char *kind;
        const char *table;
    };
    for (const Refusal &r : {Refusal{"lines refused", "INSERT", "TBStatement"},
                             Refusal{"loan terms refused", "UPDATE", "TBDebtAcct"}}) {
        SCOPED_TRACE(r.name);
        refuse(QString::fromLatin1(r.kind), QString::fromLatin1(r.table));
        const QString before = fullState();
        // Each lambda has a type of its own, and a braced list needs one common type, so each is
        // wrapped in the same std::function explicitly.
        for (auto make : {std::function<std::unique_ptr<TStdTransaction>()>(
                              [] { return repayment<TDebtwithdrawal>(Lent, 1000, 20); }),
                          std::function<std::unique_ptr<TStdTransaction>()>(
                              [] { return repayment<TDebtStageWithdrawal>(Lent, 1000, 20); }),
                          std::function<std::unique_ptr<TStdTransaction>()>([] {
                              auto t = dated<TDebtLend>();
                              t->DebtAcct = Lent;
                              t->SetAmount(money(10));
                              return t;
                          })}) {
            std::unique_ptr<TStdTransaction> t = make();
            EXPECT_FALSE(t->Save());
            // An object whose first save was refused must not keep an ID, or it would pass for a
            // stored transaction.
            EXPECT_EQ(t->ID, 0);
            EXPECT_EQ(fullState(), before);
        }
        // A resave of the stored loan is refused whole as well.
        lend->SetAmount(money(6000));
        // Here the row already exists, so undoing means going back to the stored version with 5000
        // and its old lines, not just removing new rows.
        EXPECT_FALSE(lend->Save());
        EXPECT_EQ(fullState(), before);
        // Lifts the refusal before the next pass, so that each pass fails for its own reason
        // alone.
        allowAll();
    }
    EXPECT_EQ(loan(Lent), QStringLiteral("5000.00|10"));

    // A refused delete keeps the transaction and the loan's principal.
    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBDebtAcct"));
    const QString before = fullState();
    EXPECT_FALSE(lend->Delete());
    EXPECT_EQ(fullState(), before);
    allowAll();
    auto part = repayment<TDebtStagePay>(Owed, 800, 50);
    ASSERT_TRUE(part->Save());
    // Refuses the removal of the header row this time. Whatever the deletion has done to the
    // lines, the loan or the cache by then has to be taken back, so the loan stays at 800.00 with
    // 9 instalments left.
    refuse(QStringLiteral("DELETE"), QStringLiteral("TBTransaction"));
    const QString withPart = fullState();
    EXPECT_FALSE(part->Delete());
    EXPECT_EQ(fullState(), withPart);
    EXPECT_EQ(loan(Owed), QStringLiteral("800.00|9"));
}

// A register shows a transaction as its own account sees it (LoadForAcct); deleting that object
// gives the loan back what the stored transaction took, whichever account it was seen from.
TEST_F(LoanAssetKinds, DeletingALoanKindSeenFromAnAccountRestoresTheLoan)
{
    struct Case
    {
        const char *what;
        std::function<std::unique_ptr<TStdTransaction>()> make;
        // The account whose view is loaded, either the loan itself or the money account on the
        // other side.
        int type, loanAcct, seenFrom;
    };
    // An object loaded for an account does not hold the values as entered. Seen from Current, a
    // repayment of 800 plus 50 shows a principal of 850, so giving back what the object shows
    // would leave the loan 50 off.
    const Case cases[] = {
        {"instalment paid, seen from the money account", [] { return repayment<TDebtStagePay>(Owed, 800, 50); },
         TTT_DebtStagePay, Owed, Current},
        {"instalment paid, seen from the loan", [] { return repayment<TDebtStagePay>(Owed, 800, 50); },
         TTT_DebtStagePay, Owed, Owed},
        {"repayment received, seen from the money account", [] { return repayment<TDebtwithdrawal>(Lent, 1000, 20); },
         TTT_Debtwithdrawal, Lent, Current},
        {"money lent, seen from the loan",
         [] {
             auto t = dated<TDebtLend>();
             t->DebtAcct = Lent;
             t->CashAcct = Current;
             t->SetAmount(money(5000));
             return t;
         },
         TTT_DebtLend, Lent, Lent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = loan(c.loanAcct);
        std::unique_ptr<TStdTransaction> t = c.make();
        ASSERT_TRUE(t->Save());
        // Without this check a save that never touched the loan would let the comparison at the
        // end pass without proving anything.
        ASSERT_NE(loan(c.loanAcct), before);
        // LoadByType is told the type and the viewing account, where LoadByID finds the class from
        // the stored row.
        std::unique_ptr<TStdTransaction> seen =
            TStdTransaction::LoadByType(t->ID, TransTableRecorded, c.type, c.seenFrom);
        ASSERT_TRUE(seen);
        ASSERT_TRUE(seen->Delete());
        EXPECT_EQ(count(QStringLiteral("from TBTransaction where ID=%1").arg(t->ID)), 0);
        EXPECT_EQ(loan(c.loanAcct).toStdString(), before.toStdString());
    }
}

TEST_F(LoanAssetKinds, StockTakeStoresTheDifferenceToWhatWasHeld)
{
    auto bought = dated<TPracAssetBuy>();
    bought->GoodsAcct = Goods;
    bought->GoodsObj = Chair;
    bought->CashAcct = Cash;
    bought->SetQuantity(money(7));
    bought->SetAmount(money(700));
    ASSERT_TRUE(bought->Save());

    auto count5 = std::make_unique<TPracInOut>();
    // Dated one day after the purchase, so that the 7 chairs count as held when the stock is
    // taken.
    count5->SetTransDate(jetdate::fromDate(Day.addDays(1)));
    count5->SetAcct(Goods);
    count5->ObjectID = Chair;
    count5->SetQuantity(money(5));
    // Before saving, the object reports the count as typed. The difference appears in the stored
    // line: 5 - 7 = -2.
    EXPECT_EQ(count5->GetQuantity(), money(5));
    ASSERT_TRUE(count5->Save());
    EXPECT_EQ(lines(count5->ID), QStringList{QStringLiteral("12|0|500|-2.00|0.00|0.00")});
    EXPECT_NEAR(cached(Goods, Chair), 5, 1e-9);

    // The importer gives the change itself.
    auto change = std::make_unique<TPracInOut>();
    change->SetAcct(Goods);
    change->ObjectID = Chair;
    // Sets the change directly, so the 3 is stored as it is and not compared with the 5 pieces
    // held.
    change->SetQuantityChange(money(3));
    ASSERT_TRUE(change->Save());
    EXPECT_EQ(lines(change->ID), QStringList{QStringLiteral("12|0|500|3.00|0.00|0.00")});
}

// The count a stock-take took stays its count: a purchase dated before it typed, changed or deleted
// later moves its line, never the quantity held after it. A stock-take an older writer stored
// without its count keeps the count its line left.
TEST_F(LoanAssetKinds, StockTakeKeepsItsCountWhateverIsTypedBeforeIt)
{
    const auto goods = [](int DayOffset, double Quantity) {
        auto t = std::make_unique<TPracAssetBuy>();
        t->SetTransDate(jetdate::fromDate(Day.addDays(DayOffset)));
        t->GoodsAcct = Goods;
        t->GoodsObj = Chair;
        t->CashAcct = Cash;
        t->SetQuantity(money(Quantity));
        t->SetAmount(money(Quantity * 100));
        return t;
    };
    // Loads a fresh object each time, so the count comes from the book and not from the object
    // that was saved. EXPECT is used because the ASSERT macros return without a value and do not
    // compile in a lambda that returns one.
    const auto counted = [](int ID) {
        TPracInOut t;
        EXPECT_TRUE(t.Load(ID));
        return t.GetQuantity();
    };
    auto bought = goods(0, 10);
    ASSERT_TRUE(bought->Save());
    auto take = std::make_unique<TPracInOut>();
    take->SetTransDate(jetdate::fromDate(Day.addDays(4)));
    take->SetAcct(Goods);
    take->ObjectID = Chair;
    take->SetQuantity(money(8));
    ASSERT_TRUE(take->Save());
    EXPECT_EQ(lines(take->ID), QStringList{QStringLiteral("12|0|500|-2.00|0.00|0.00")});

    struct Step
    {
        const char *what;
        std::function<bool()> run;
        const char *line;
        double held; // at the end, after the stock-take and whatever follows it
    };
    // Created here but not yet saved. The steps below share this one object and capture it by
    // reference.
    auto later = goods(2, 5);
    // The steps build on each other and must run in this order. A line is always 8 minus what was
    // held before the count: 8 - 15 = -7 with 5 more chairs, 8 - 16 = -8 with 6 more. Moved after
    // the stock-take, the purchase no longer affects the line and adds to the end balance instead:
    // 8 + 6 = 14.
    const Step steps[] = {
        {"typed later, dated before", [&] { return later->Save(); }, "12|0|500|-7.00|0.00|0.00", 8},
        {"changed", [&] { later->SetQuantity(money(6)); return later->Save(); }, "12|0|500|-8.00|0.00|0.00", 8},
        {"moved after it", [&] { later->SetTransDate(jetdate::fromDate(Day.addDays(6))); return later->Save(); },
         "12|0|500|-2.00|0.00|0.00", 14},
        {"moved before it", [&] { later->SetTransDate(jetdate::fromDate(Day.addDays(1))); return later->Save(); },
         "12|0|500|-8.00|0.00|0.00", 8},
        {"deleted", [&] { return later->Delete(); }, "12|0|500|-2.00|0.00|0.00", 8},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.run());
        EXPECT_EQ(lines(take->ID), QStringList{QString::fromLatin1(step.line)});
        EXPECT_EQ(counted(take->ID), money(8));
        EXPECT_NEAR(cached(Goods, Chair), step.held, 1e-9);
    }

    // Stored without its count (the change alone, as an older writer stored it): the first recount
    // gives it the 8 its line leaves, and keeps that.
    ASSERT_TRUE(take->Delete());
    auto older = std::make_unique<TPracInOut>();
    older->SetTransDate(jetdate::fromDate(Day.addDays(4)));
    older->SetAcct(Goods);
    older->ObjectID = Chair;
    // The change alone, without a count: 10 - 2 leaves 8, and this 8 is what the object must
    // report as its count from then on.
    older->SetQuantityChange(money(-2));
    ASSERT_TRUE(older->Save());
    EXPECT_EQ(counted(older->ID), money(8));
    auto before = goods(1, 3);
    ASSERT_TRUE(before->Save());
    // The 3 chairs typed before it raise the earlier holding to 13, so the line becomes 8 - 13 =
    // -5. Had the change been kept instead of the count, the line would still be -2 and 11 chairs
    // would be held.
    EXPECT_EQ(lines(older->ID), QStringList{QStringLiteral("12|0|500|-5.00|0.00|0.00")});
    EXPECT_EQ(counted(older->ID), money(8));
    EXPECT_NEAR(cached(Goods, Chair), 8, 1e-9);
}

TEST_F(LoanAssetKinds, SurrenderMarksThePolicyFinishedAsOneUnit)
{
    auto over = insurance<TInsureOver>(2000);
    ASSERT_TRUE(over->Save());
    EXPECT_TRUE(finished(Policy));
    // Deleting through a fresh object (not loaded) opens the policy again.
    TInsureOver again;
    // Nothing but the ID is set, so the policy to open again has to be found from the stored row
    // and not from the fields of this object.
    again.ID = over->ID;
    ASSERT_TRUE(again.Delete());
    EXPECT_FALSE(finished(Policy));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);

    // So does deleting it from the policy's register, where it is seen as the policy account sees it.
    auto fromRegister = insurance<TInsureOver>(2000);
    ASSERT_TRUE(fromRegister->Save());
    ASSERT_TRUE(finished(Policy));
    std::unique_ptr<TStdTransaction> seen =
        TStdTransaction::LoadByType(fromRegister->ID, TransTableRecorded, TTT_InsureOver, Policy);
    ASSERT_TRUE(seen);
    ASSERT_TRUE(seen->Delete());
    EXPECT_FALSE(finished(Policy));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);

    // The policy cannot be marked: nothing is stored and false comes back.
    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBStdAcct"));
    const QString before = fullState();
    auto refused = insurance<TInsureOver>(2000);
    EXPECT_FALSE(refused->Save());
    EXPECT_EQ(refused->ID, 0);
    EXPECT_EQ(fullState(), before);
}

// As seen from the money account: that account's movement, the other side cleared when it was it.
TEST_F(LoanAssetKinds, LoadForAcctShowsTheMoneyAccountsSide)
{
    auto paid = repayment<TDebtPay>(Owed, 800, 50);
    ASSERT_TRUE(paid->Save());
    TDebtPay fromCurrent;
    ASSERT_TRUE(fromCurrent.LoadForAcct(paid->ID, Current));
    EXPECT_EQ(fromCurrent.DebtAcct, Owed);
    EXPECT_EQ(fromCurrent.CashAcct, Current);
    // The whole movement of Current, 800 + 50, with nothing shown as interest. The split is kept
    // in the stored lines and is not part of this view.
    EXPECT_EQ(fromCurrent.Principal, money(850));
    EXPECT_EQ(fromCurrent.Interest, Currency());

    auto premium = insurance<TInsurePayFee>(1200);
    ASSERT_TRUE(premium->Save());
    TInsurePayFee fromPolicy;
    ASSERT_TRUE(fromPolicy.LoadForAcct(premium->ID, Policy));
    EXPECT_EQ(fromPolicy.InsureAcct, 0);
    EXPECT_EQ(fromPolicy.CashAcct, Policy);
    // Seen from the policy, the policy takes the place of the money account. A positive amount
    // means money paid out of that account, and the policy gained 1200, so the amount is -1200.
    EXPECT_EQ(fromPolicy.Amount, money(-1200));

    auto bought = dated<TPracAssetBuy>();
    bought->GoodsAcct = Goods;
    bought->GoodsObj = Chair;
    bought->CashAcct = Cash;
    bought->SetQuantity(money(2));
    bought->SetAmount(money(300));
    ASSERT_TRUE(bought->Save());
    TPracAssetBuy fromGoods;
    ASSERT_TRUE(fromGoods.LoadForAcct(bought->ID, Goods));
    EXPECT_EQ(fromGoods.GoodsAcct, 0);
    EXPECT_EQ(fromGoods.Quantity, Currency());
    EXPECT_EQ(fromGoods.CashAcct, Goods);
    // Amount holds the 2 chairs here and not the 300 paid, because the movement of the goods
    // account is counted in pieces.
    EXPECT_EQ(fromGoods.Amount, money(2));
}

} // namespace
} // namespace trans_kinds_loan_asset_test
