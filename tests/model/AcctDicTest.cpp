/*
 * Drives accounts, currencies and other objects through saves, edits and deletes and checks that
 * the dictionaries in memory follow. The fixture installs the adapters and builds the tables on
 * top of the open book, so the Save or Delete of a model object reaches the global DicTables
 * through the installed links. The yardstick is a second table loaded from the book on the spot:
 * its entries must equal those of the live table, whatever their order. Other cases look at the
 * links themselves, at the balance cache behind them and at the account objects that a list hands
 * out.
 */
#include "AcctBook.h"

#include "AcctDicAdapter.h"
#include "AcctKinds.h"
#include "AcctObjBalance.h"
#include "DicList.h"
#include "DicTable.h"
#include "TransObject.h"

#include <algorithm>
#include <functional>

namespace acct_dic_test {

using accttest::AcctBook;

namespace {

// The entries of a dictionary by ID: "ID|Name|Flag1|Flag2|Code1|Code2|Hidden". The order of the
// entries is not compared: an edited account becomes the last entry, a fresh build orders by kind,
// currency and name. Nor is GroupID, which the accounts do not pass (nothing reads it).
QStringList entries(const TDicTable &Dic)
{
    QStringList list;
    for (int i = 0; i < Dic.GetCount(); ++i) {
        const ADicRec &r = Dic.GetItem(i);
        // The ID is padded to four digits, so 7 becomes 0007 and sorts before 0012 as text.
        list << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                    .arg(r.ID, 4, 10, QLatin1Char('0'))
                    .arg(r.Name)
                    .arg(r.Attr.Flag1)
                    .arg(r.Attr.Flag2)
                    .arg(r.Attr.Code1, r.Attr.Code2)
                    .arg(int(r.Attr.Hidden));
    }
    list.sort();
    return list;
}

std::string S(const QStringList &Lines) { return Lines.join(QLatin1Char('\n')).toStdString(); }

class AcctDic : public AcctBook
{
protected:
    void SetUp() override
    {
        AcctBook::SetUp();
        // A fatal failure inside the base SetUp only leaves that function, so without this test
        // the adapters and tables would be set up on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        InstallDicAdapters();
        RebuildDicTables();
    }
    void TearDown() override
    {
        FreeDicTables();
        RemoveDicAdapters();
        AcctBook::TearDown();
    }

    std::unique_ptr<TStdAcct> load(int ID)
    {
        // Null on failure: the failure is recorded but the test goes on, so callers test the
        // pointer before they use it.
        auto acct = TStdAcct::CreateByID(ID);
        EXPECT_TRUE(acct) << ID;
        return acct;
    }
};

} // namespace

TEST_F(AcctDic, AccountEditsLeaveWhatAFreshBuildShows)
{
    EXPECT_EQ(GetAcctDicLink(), AcctDicAdapter());
    // Filled in by the first three steps and read by the later ones through the reference
    // captures, so the steps work only in this order.
    int cash = 0, current = 0, card = 0;
    struct Step
    {
        const char *what;
        std::function<bool()> run;
    } steps[] = {
        {"a new cash account",
         [&] {
             TCashAcct a;
             a.Name = QStringLiteral("钱包");
             bool ok = a.Save();
             cash = a.ID;
             return ok;
         }},
        {"a new current account in a group",
         [&] {
             TCurrentAcct a;
             a.Name = QStringLiteral("工资卡");
             a.CurrType = 2;
             a.GroupIDs = QStringList{QStringLiteral("3")};
             bool ok = a.Save();
             current = a.ID;
             return ok;
         }},
        {"a credit card paid from the current account",
         [&] {
             TCreditCardAcct a;
             a.Name = QStringLiteral("信用卡");
             a.CAcct = current;
             bool ok = a.Save();
             card = a.ID;
             return ok;
         }},
        {"renamed",
         [&] {
             auto a = load(cash);
             // The comma expression assigns first and then yields the result of Save as the result
             // of the step.
             return a && (a->Name = QStringLiteral("零钱包"), a->Save());
         }},
        {"hidden",
         [&] {
             auto a = load(current);
             return a && (a->HideFlag = true, a->Save());
         }},
        {"finished, then renamed",
         [&] {
             auto a = load(card);
             if (!a || !a->SetFinished(true))
                 return false;
             auto again = load(card); // a fresh object knows nothing of Finished
             return again && (again->Name = QStringLiteral("旧信用卡"), again->Save());
         }},
        {"written off",
         [&] {
             auto a = load(cash);
             return a && a->WriteOff();
         }},
        {"write-off cancelled",
         [&] {
             auto a = load(cash);
             return a && a->CancelWriteOff();
         }},
        {"shown again",
         [&] {
             auto a = load(current);
             return a && (a->HideFlag = false, a->Save());
         }},
        {"deleted",
         [&] {
             auto a = load(current);
             return a && a->Delete();
         }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // Stops at the first failed step, because later ones load accounts that the earlier ones
        // should have left behind.
        ASSERT_TRUE(s.run());
        TAcctDicTable fresh;
        fresh.Load();
        EXPECT_EQ(S(entries(*DicTables->GetAcctTable())), S(entries(fresh)));
    }
    EXPECT_EQ(DicTables->GetAcctTable()->IndexOfID(current), -1);
    const ADicRec &c = DicTables->GetAcctTable()->GetItem(DicTables->GetAcctTable()->IndexOfID(card));
    EXPECT_EQ(c.Attr.Flag1, 0) << "it has a capital account";
    // Set by SetFinished and still 1 after the rename through an object loaded anew, so that save
    // must not write the finished state back to off.
    EXPECT_EQ(c.Attr.Flag2, 1) << "finished";
}

TEST_F(AcctDic, NothingHappensWithoutDictionariesOrAfterRemoval)
{
    // The adapters are still installed here, so the save that follows goes through a link with no
    // tables behind it.
    FreeDicTables();
    TCashAcct a;
    a.Name = QStringLiteral("钱包");
    ASSERT_TRUE(a.Save()); // no dictionaries: the save alone
    RemoveDicAdapters();
    EXPECT_EQ(GetAcctDicLink(), nullptr);
    EXPECT_EQ(GetTransObjectDicLink(), nullptr);
    EXPECT_FALSE(GetDicBalanceCacheLink().FindItem);
    // The tables stay freed from here on, so TearDown calls FreeDicTables a second time with
    // nothing left to free.
    InstallDicAdapters();
    InstallDicAdapters(); // twice changes nothing
    EXPECT_EQ(GetAcctDicLink(), AcctDicAdapter());
}

TEST_F(AcctDic, ObjectsReachTheirListsAndTheBalanceCache)
{
    EXPECT_EQ(GetTransObjectDicLink(), TransObjectDicAdapter());
    TAcctObjBalance cache;
    TAcctObjBalance *saved = AcctObjBalance;
    AcctObjBalance = &cache;
    // Object 30 held in account 1: the item by which the test sees whether adding to a list also
    // sets the object's name in the cache.
    cache.GetOrAddItem(1, 30)->LastSum = 12;

    TTransObjectDicLink *link = TransObjectDicAdapter();
    // QChar(4) parts the name from the code in the stored text; GetItemName with true gives both
    // without it, 浦发600000.
    link->AddTypedItem(TTransObjectDicLink::Securities, QStringLiteral("浦发") + QChar(4) + QStringLiteral("600000"),
                       30, QStringLiteral("1"), QStringLiteral("1"));
    link->AddItem(TTransObjectDicLink::Funds, QStringLiteral("基金"), 31, QStringLiteral("2"));
    link->AddItem(TTransObjectDicLink::PracTypes, QStringLiteral("家电"), 30, QStringLiteral("30"));
    TTransObjectDicTable *objects = DicTables->GetTransObjectTable();
    EXPECT_EQ(objects->Securities->GetItemName(30, true), QStringLiteral("浦发600000"));
    EXPECT_EQ(objects->PracTypes->GetItemName(30), QStringLiteral("家电"));
    EXPECT_EQ(cache.FindItem(1, 30)->TransName, QStringLiteral("浦发") + QChar(4) + QStringLiteral("600000"))
        << "the goods-type list leaves the cache alone";

    int currency = 0;
    // Currency 2 is the one given as text when fund 31 was added.
    EXPECT_TRUE(link->FindObjectCurrency(31, currency));
    EXPECT_EQ(currency, 2);
    EXPECT_FALSE(link->FindObjectCurrency(1, currency)) << "currencies are not asked";
    link->RemoveItem(TTransObjectDicLink::Funds, 31);
    EXPECT_FALSE(link->FindObjectCurrency(31, currency));

    double held = 0;
    ASSERT_TRUE(GetDicBalanceCacheLink().FindItem);
    EXPECT_TRUE(GetDicBalanceCacheLink().FindItem(1, 30, held));
    EXPECT_EQ(held, 12);
    EXPECT_FALSE(GetDicBalanceCacheLink().FindItem(1, 31, held));
    // The link looks at the global on each call, so clearing the pointer is enough to turn the
    // held 12 into not found.
    AcctObjBalance = nullptr;
    EXPECT_FALSE(GetDicBalanceCacheLink().FindItem(1, 30, held)) << "no cache: nothing held";
    AcctObjBalance = saved;
}

TEST_F(AcctDic, ACurrencySavedAndDeletedLeavesWhatAFreshBuildShows)
{
    TCurrencyObj money;
    money.ChineseName = QStringLiteral("新元");
    money.EnglishAbbr = QStringLiteral("SGD");
    money.RMBPrice = Currency::fromUnits(5);
    ASSERT_TRUE(money.Save());
    auto same = [] {
        TTransObjectDicTable fresh;
        fresh.Load();
        return S(entries(*fresh.Currencies)) == S(entries(*DicTables->GetTransObjectTable()->Currencies));
    };
    EXPECT_TRUE(same());
    money.ChineseName = QStringLiteral("新加坡元");
    ASSERT_TRUE(money.Save());
    EXPECT_TRUE(same());
    // The delete goes through a second object loaded by ID, so it cannot lean on anything the
    // saving object remembers.
    TCurrencyObj gone;
    ASSERT_TRUE(gone.Load(money.ID));
    ASSERT_TRUE(gone.Delete());
    EXPECT_TRUE(same());
    EXPECT_EQ(DicTables->GetTransObjectTable()->Currencies->IndexOfID(money.ID), -1);
}

// The store's lists reach the model through the adapters: an account list carries the account
// objects themselves, and the links go again with the adapters.
TEST_F(AcctDic, AccountListsCarryTheirAccountObjects)
{
    TCashAcct wallet;
    wallet.Name = QStringLiteral("钱包");
    wallet.CurrType = 1;
    ASSERT_TRUE(wallet.Save());
    TDicList list;
    TOwnedItemList items;
    ASSERT_TRUE(list.OpenAcctList(QString::number(wallet.ID), 0, {}, QString(), true, &items, false, true, true));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Text, QStringLiteral("钱包"));
    // The list item owns the account object, so this pointer is good only while items lives.
    const auto *acct = dynamic_cast<const TStdAcct *>(items[0].Object.get());
    ASSERT_NE(acct, nullptr);
    EXPECT_EQ(acct->ID, wallet.ID);
    EXPECT_TRUE(GetDicListModelLink().GetSecuKind);
    EXPECT_TRUE(GetDicListModelLink().GetHeldObjectIDs);

    RemoveDicAdapters();
    EXPECT_FALSE(GetDicListModelLink().CreateAcct);
    EXPECT_FALSE(GetDicListModelLink().GetSecuKind);
    EXPECT_FALSE(GetDicListModelLink().GetHeldObjectIDs);
    InstallDicAdapters();
}
} // namespace acct_dic_test
