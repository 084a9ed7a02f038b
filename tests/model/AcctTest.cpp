/*
 * Runs account objects of fifteen kinds through saving, loading, write-off, re-opening and
 * deletion on a test book, then checks both the objects and the rows left behind. A typical test
 * stores accounts, empties the fixture's recorders (dictionary calls, navigation notices, balance
 * refreshes), performs one operation and compares what was recorded with what the tables hold.
 * Refused operations are checked by comparing a snapshot of the book taken before with one taken
 * after. The order matters: accounts are saved before rows are seeded around them, and recorders
 * are emptied after that set-up, because saving an account is itself recorded. The last tests put
 * statement lines under a cash and a stock account and check the dates, balances and flow computed
 * from them.
 */
#include "AcctBook.h"

#include "BussAccountUT.h"

#include <typeinfo>

namespace acct_test {

using accttest::AcctBook;

namespace {

// The count is of repeats, not of bytes: a Chinese character takes two bytes in GBK, so 50 of them
// make 100 bytes, while 100 letters are needed for the same length.
QString gbkBytes(int n, const QString &text) { return QString(text).repeated(n); }
// Measures the encoded bytes, the unit in which the stored text limits are expressed; size() on
// the QString would count UTF-16 units and give half as much for Chinese text.
int gbkLength(const QString &text) { return int(gbk::encode(text).size()); }

// Fills every field that the base and the kinds of this unit store with values other than the
// defaults.
void fill(TStdAcct &acct, const QString &name)
{
    // The values set here are repeated as literals in the load checks of the fifteen-kinds test,
    // so a change here has to be made there too.
    acct.Name = name;
    acct.Description = QStringLiteral("描述 \"引号\"");
    acct.CurrType = 3;
    acct.Owner = 4;
    acct.HideFlag = true;
    acct.CAcct = 99;
    // Two memberships, so the account owns two TBAcctRelation rows after a save.
    acct.GroupIDs = QStringList{QStringLiteral("2"), QStringLiteral("7")};
    acct.Detail->InstitutionID = 5;
    acct.Detail->SetAcctNo(QStringLiteral("6222 0001"));
    acct.Detail->SetCardNo(QStringLiteral("4367"));
    acct.Detail->SetClientNo(QStringLiteral("C-1"));
    acct.Detail->Rate = 1.25;
    acct.Detail->SetContact(QStringLiteral("王经理"));
    acct.Detail->SetTele(QStringLiteral("010-1234"));
    acct.Detail->BankID = 3;
    acct.Detail->SetIsOnline(true);
    acct.Detail->SetPassword(QStringLiteral("pw-1"));
    acct.Detail->SetNote(QStringLiteral("备注"));
    acct.State->LastDownloadDate = jetdate::encodeDate(2008, 3, 5) + 0.4375; // 10:30
    // Raw money counts ten-thousandths, so 123400 is 12.34.
    acct.State->OnlineBalance = Currency::fromRaw(123400);
    // The casts select the fields of one kind; for an account of another class they give null and
    // the block is skipped, which lets one function serve every kind.
    if (auto *card = dynamic_cast<TCreditCardAcct *>(&acct))
        card->Limited = 5000.1234;
    if (auto *asset = dynamic_cast<TAssetAcct *>(&acct)) {
        // The spaces on both sides are deliberate: the load check expects the name without them,
        // which shows that the trimming happens on the way to the row. The first stock code below
        // is padded for the same reason.
        asset->AssetName = QStringLiteral("  房子  ");
        asset->AssetValue = 1234567.89;
        asset->AssetType = 2;
        asset->DebtAcctID = 7;
    }
    if (auto *stock = dynamic_cast<TSecurityAcct *>(&acct)) {
        stock->code1 = QStringLiteral(" A123 ");
        stock->code2 = QStringLiteral("0456");
        stock->SecuAcctType = 3;
    }
}

// One expectation per account kind: the class the factory must make, and the name and currency a
// fresh object starts with.
struct KindCase
{
    int kind;
    // A reference, because std::type_info cannot be copied; the object that typeid refers to lives
    // until the program ends.
    const std::type_info &type;
    const char *defaultName;
    int defaultCurr;
    const char *kindTable; // the row this unit writes; nullptr when none
};

// Kinds 1 to 15 without gaps; the test below also counts 15 stored accounts, so a new kind means a
// new entry and a new total. A nullptr table does not mean that the kind has no table at all:
// kinds 5, 6, 13 and 15 have rows that deletion removes, although saving here is not expected to
// write them.
const KindCase kindCases[] = {
    {1, typeid(TCashAcct), "我的现金", 0, nullptr},
    {2, typeid(TCurrentAcct), "我的活期", 0, nullptr},
    {3, typeid(TCreditCardAcct), "我的信用卡", 0, "TBCreditCardAcct"},
    {4, typeid(TCheckAcct), "我的个人支票", 0, nullptr},
    {5, typeid(TFixedDepositAcct), "我的定期存款", 0, nullptr},
    {6, typeid(TDebtAcct), "我的借贷款账户", 0, nullptr},
    {7, typeid(TAssetAcct), "我的资产", 0, "TBAssetAcct"},
    {8, typeid(TSecurityAcct), "我的股票", 0, "TBSecurityAcct"},
    {9, typeid(TNMarketDebtAcct), "我的国债", 1, nullptr},
    {10, typeid(TOpenFundAcct), "我的基金", 1, nullptr},
    {11, typeid(TPracAcct), "我的物品", 0, nullptr},
    {12, typeid(TExchangeAcct), "我的外汇", 0, nullptr},
    {13, typeid(TInsureAcct), "我的保险", 0, nullptr},
    {14, typeid(TGoldAcct), "我的黄金交易", 1, nullptr},
    {15, typeid(TMoneyAcct), "我的银行理财产品", 0, nullptr},
};

// A stored cash account with its details (and a password in the secret store).
int storeCash(const QString &name, int currType = 1)
{
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot be
    // used in a function that returns int. After a failed save the test is marked as failed but
    // goes on with whatever ID the object has. Names must differ between calls within one test,
    // since a duplicate is refused.
    TCashAcct acct;
    acct.Name = name;
    acct.CurrType = currType;
    acct.Detail->SetPassword(QStringLiteral("secret"));
    EXPECT_TRUE(acct.Save());
    return acct.ID;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// The fifteen kinds

TEST_F(AcctBook, EveryKindIsClearedSavedAndLoadedBackAsItsOwnClass)
{
    // The ASSERT checks leave the whole test, not just this round, so a kind that fails one of
    // them hides the kinds after it; the trace tells which kind was running.
    for (const KindCase &c : kindCases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<TStdAcct> made = NewAcctOfType(c.kind);
        ASSERT_NE(made, nullptr);
        // typeid compares the exact class. A dynamic_cast would also accept a derived class, and a
        // wealth product is a fixed deposit as well, so a mix-up of the two could pass unnoticed.
        EXPECT_TRUE(typeid(*made) == c.type) << typeid(*made).name();
        EXPECT_EQ(made->ID, 0);
        EXPECT_EQ(made->AcctType, c.kind);
        EXPECT_EQ(made->Name, QString::fromUtf8(c.defaultName));
        EXPECT_EQ(made->CurrType, c.defaultCurr);
        EXPECT_TRUE(made->GroupIDs.isEmpty());
        // GetAcctType answers from the stored row, so it gives 0 before the first save; the next
        // check makes sure that asking did not overwrite the kind held in the object.
        EXPECT_EQ(made->GetAcctType(), 0) << "not stored yet";
        EXPECT_EQ(made->AcctType, c.kind) << "an account without a row keeps its kind";

        const QString name = QStringLiteral("账户%1").arg(c.kind);
        fill(*made, name);
        // Emptied so that the exact list compared after the save holds the calls of this round
        // alone.
        dic.calls.clear();
        ASSERT_TRUE(made->Save());
        ASSERT_GT(made->ID, 0);
        EXPECT_TRUE(made->Loaded);
        // One call per save. After the name and ID, the 3 is the currency and the number behind it
        // the kind. The seventh value is 1 for this hidden account; the write-off test sees the
        // same place go to 1 when an account is written off and back to 0 when it is re-opened.
        EXPECT_EQ(dic.calls, QStringList{QStringLiteral("Add|%1|%2|0|0|3|%3|1|0").arg(name).arg(made->ID).arg(c.kind)});
        if (c.kindTable) {
            EXPECT_EQ(count(QStringLiteral("from %1 where AcctID=%2").arg(QLatin1String(c.kindTable)).arg(made->ID)), 1);
        }

        // Only the ID is passed, so the class has to be chosen from the kind in the stored row.
        // The checks that follow read a second object and therefore prove what was stored, not
        // what the first object still remembers.
        std::unique_ptr<TStdAcct> loaded = TStdAcct::CreateByID(made->ID);
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(typeid(*loaded) == c.type) << typeid(*loaded).name();
        EXPECT_TRUE(loaded->Loaded);
        EXPECT_EQ(loaded->ID, made->ID);
        EXPECT_EQ(loaded->AcctType, c.kind);
        EXPECT_EQ(loaded->GetAcctType(), c.kind);
        EXPECT_EQ(loaded->Name, name);
        EXPECT_EQ(loaded->Description, QStringLiteral("描述 \"引号\""));
        EXPECT_EQ(loaded->CurrType, 3);
        EXPECT_EQ(loaded->Owner, 4);
        EXPECT_TRUE(loaded->HideFlag);
        EXPECT_EQ(loaded->CAcct, 99);
        EXPECT_FALSE(loaded->GetWriteOff());
        EXPECT_EQ(loaded->GroupIDs, (QStringList{QStringLiteral("2"), QStringLiteral("7")}));
        EXPECT_EQ(loaded->Detail->InstitutionID, 5);
        EXPECT_EQ(loaded->Detail->AcctNo, QStringLiteral("6222 0001"));
        EXPECT_EQ(loaded->Detail->CardNo, QStringLiteral("4367"));
        EXPECT_EQ(loaded->Detail->ClientNo, QStringLiteral("C-1"));
        EXPECT_DOUBLE_EQ(loaded->Detail->Rate, 1.25);
        EXPECT_EQ(loaded->Detail->Contact, QStringLiteral("王经理"));
        EXPECT_EQ(loaded->Detail->Tele, QStringLiteral("010-1234"));
        EXPECT_EQ(loaded->Detail->BankID, 3);
        EXPECT_TRUE(loaded->Detail->GetIsOnline());
        EXPECT_EQ(loaded->Detail->Password, QStringLiteral("pw-1"));
        EXPECT_EQ(loaded->Detail->Note, QStringLiteral("备注"));
        // Compared with a tolerance because the time is a fraction of a day in floating point;
        // 1e-6 of a day is less than a tenth of a second.
        EXPECT_NEAR(loaded->State->LastDownloadDate, jetdate::encodeDate(2008, 3, 5) + 0.4375, 1e-6);
        EXPECT_EQ(loaded->State->OnlineBalance, Currency::fromRaw(123400));

        if (auto *card = dynamic_cast<TCreditCardAcct *>(loaded.get())) {
            EXPECT_DOUBLE_EQ(card->Limited, 5000.1234);
        }
        if (auto *asset = dynamic_cast<TAssetAcct *>(loaded.get())) {
            EXPECT_EQ(asset->AssetName, QStringLiteral("房子"));
            EXPECT_DOUBLE_EQ(asset->AssetValue, 1234567.89);
            EXPECT_EQ(asset->AssetType, 2);
            EXPECT_EQ(asset->DebtAcctID, 7);
            // fill sets a currency on the account alone, so the 3 in the asset row must have been
            // taken over from there.
            EXPECT_EQ(value(QStringLiteral("select AssetCalueCurrency from TBAssetAcct where AcctID=%1").arg(made->ID),
                            QStringLiteral("AssetCalueCurrency")),
                      QStringLiteral("3"));
        }
        if (auto *stock = dynamic_cast<TSecurityAcct *>(loaded.get())) {
            EXPECT_EQ(stock->code1, QStringLiteral("A123"));
            EXPECT_EQ(stock->code2, QStringLiteral("0456"));
            EXPECT_EQ(stock->SecuAcctType, 3);
        }

        // A second save updates the same rows.
        loaded->Description = QStringLiteral("改");
        // Saving an object that has an ID must take the update path. A further insert would raise
        // the counts below to 2, and memberships added without removing the old ones would give
        // four relation rows instead of two.
        ASSERT_TRUE(loaded->Save());
        EXPECT_EQ(loaded->ID, made->ID);
        EXPECT_EQ(count(QStringLiteral("from TBStdAcct where Name=\"%1\"").arg(name)), 1);
        EXPECT_EQ(count(QStringLiteral("from TBAcctDetail where AcctID=%1").arg(made->ID)), 1);
        EXPECT_EQ(count(QStringLiteral("from TBAcctState where AcctID=%1").arg(made->ID)), 1);
        EXPECT_EQ(count(QStringLiteral("from TBAcctRelation where AcctID=%1").arg(made->ID)), 2);
        if (c.kindTable) {
            EXPECT_EQ(count(QStringLiteral("from %1 where AcctID=%2").arg(QLatin1String(c.kindTable)).arg(made->ID)), 1);
        }
    }
    // Fifteen rows after thirty saves: one insert and one update for each kind.
    EXPECT_EQ(count(QStringLiteral("from TBStdAcct")), 15);
}

TEST_F(AcctBook, KindRowsFollowTheirEdits)
{
    TCreditCardAcct card;
    card.Limited = 100;
    ASSERT_TRUE(card.Save());
    // In ten-thousandths this is 25005555.5, which becomes 25005556, that is 2500.5556.
    card.Limited = 2500.55555; // rounded to ten-thousandths
    ASSERT_TRUE(card.Save());
    // Loaded into a fresh object so that the value comes from the row and not from the field that
    // was just assigned.
    TCreditCardAcct back;
    ASSERT_TRUE(back.Load(card.ID));
    EXPECT_DOUBLE_EQ(back.Limited, 2500.5556);

    TSecurityAcct stock;
    // The order of the two steps shows in the result: trimming first leaves 30 bytes, of which 20
    // are kept, ten characters. Cutting first would spend two bytes on the spaces and leave only
    // nine characters.
    stock.code1 = QStringLiteral("  ") + gbkBytes(15, QStringLiteral("股"));
    ASSERT_TRUE(stock.Save());
    EXPECT_EQ(stock.code1, gbkBytes(10, QStringLiteral("股"))) << "trimmed, then cut to 20 GBK bytes";
}

TEST_F(AcctBook, CreateByIdGivesNothingForAMissingRowOrAnUnknownKind)
{
    // Written with plain SQL because no class stands for these kinds. 0 and 16 lie just outside
    // the range 1 to 15, so these rows exist but cannot become objects, while 4711 has no row at
    // all; callers get a null pointer in both situations and must check for it.
    native(QStringLiteral("insert into TBStdAcct(ID, Name, AcctType) values (50, 'zero', 0), (51, 'sixteen', 16)"));
    EXPECT_EQ(TStdAcct::CreateByID(50), nullptr);
    EXPECT_EQ(TStdAcct::CreateByID(51), nullptr);
    EXPECT_EQ(TStdAcct::CreateByID(4711), nullptr);
    EXPECT_EQ(NewAcctOfType(0), nullptr);
    EXPECT_EQ(NewAcctOfType(16), nullptr);
}

TEST_F(AcctBook, LoadOfAMissingAccountGivesFalseAndEmptyFields)
{
    TCashAcct acct;
    EXPECT_FALSE(acct.Load(4711));
    EXPECT_FALSE(acct.Loaded);
    // A failed load resets the object rather than leaving it half filled. With ID 0 it counts as
    // not stored, which is why the delete and the write-off below report failure.
    EXPECT_EQ(acct.ID, 0);
    EXPECT_TRUE(acct.Name.isEmpty());
    EXPECT_FALSE(acct.Delete()) << "nothing to delete";
    EXPECT_FALSE(acct.WriteOff());
}

// ------------------------------------------------------------------------------------------------
// Names

TEST_F(AcctBook, NameIsTrimmedAndCutOnGbkBytes)
{
    struct Case
    {
        QString given;
        QString stored;
    };
    // Surrounding spaces go first, then the text is cut to 100 GBK bytes without splitting a
    // character. The second case is 102 bytes long and loses one character; the third has one byte
    // per letter and keeps 100 letters. The last one shows that double quotes inside a name
    // survive being written and read.
    const Case cases[] = {
        // 1 + 2 x 60 bytes: the 50th character would end at byte 101, so 49 remain (99 bytes).
        {QStringLiteral("  a") + gbkBytes(60, QStringLiteral("汉")) + QStringLiteral("  "),
         QStringLiteral("a") + gbkBytes(49, QStringLiteral("汉"))},
        {gbkBytes(51, QStringLiteral("汉")), gbkBytes(50, QStringLiteral("汉"))},
        {gbkBytes(120, QStringLiteral("x")), gbkBytes(100, QStringLiteral("x"))},
        {QStringLiteral(" 引\"号\" "), QStringLiteral("引\"号\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        TCashAcct acct;
        acct.Name = c.given;
        ASSERT_TRUE(acct.Save());
        // Save puts the trimmed and cut name back into the object; GetAcctName then reads the row,
        // so object and book are shown to agree.
        EXPECT_EQ(acct.Name, c.stored);
        EXPECT_LE(gbkLength(acct.Name), 100);
        EXPECT_EQ(TStdAcct::GetAcctName(acct.ID), c.stored);
    }

    TCashAcct described;
    described.Name = QStringLiteral("描述");
    // The space takes one byte and the first character two; 48 more characters bring that to 99
    // bytes, and another one would end at byte 101.
    described.Description = QStringLiteral(" 前") + gbkBytes(60, QStringLiteral("述"));
    ASSERT_TRUE(described.Save());
    EXPECT_EQ(described.Description, QStringLiteral(" 前") + gbkBytes(48, QStringLiteral("述")))
        << "not trimmed in front; cut to 100 bytes without half a character";
}

TEST_F(AcctBook, ADuplicateNameIsRefusedAndNothingIsStored)
{
    const int first = storeCash(QStringLiteral("钱包"));
    const std::string before = snapshot();
    dic.calls.clear();
    // The first account's save has already posted a notice, so the number is noted here and
    // compared instead of being expected to be zero.
    const int notices = navNotices();

    TCurrentAcct other;
    other.Name = QStringLiteral(" 钱包 "); // the same name once trimmed
    other.Detail->SetPassword(QStringLiteral("other"));
    // NameExists is asked on an object because the answer depends on who asks: this new account
    // meets the name in another account's row, while the owner of that row gets false further
    // down.
    EXPECT_TRUE(other.NameExists(QStringLiteral("钱包")));
    EXPECT_FALSE(other.Save());
    // An ID of 0 keeps the object in the state of a new account, so another save under a free name
    // would still insert it.
    EXPECT_EQ(other.ID, 0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(dic.calls.isEmpty());
    EXPECT_EQ(navNotices(), notices);
    EXPECT_TRUE(logText().contains(QStringLiteral("账户钱包已存在！")));

    // The account itself may keep its name.
    std::unique_ptr<TStdAcct> same = TStdAcct::CreateByID(first);
    ASSERT_NE(same, nullptr);
    // Without leaving out its own row, a stored account could not be saved again under an
    // unchanged name.
    EXPECT_FALSE(same->NameExists(QStringLiteral("钱包")));
    EXPECT_TRUE(same->Save());
}

TEST_F(AcctBook, AnAccountIsNeverItsOwnCapitalAccount)
{
    TSecurityAcct stock;
    ASSERT_TRUE(stock.Save());
    // This needs two saves, because the account has no ID to point at before the first one. The
    // second save resets the reference to 0, in the object as well as in the row.
    stock.CAcct = stock.ID;
    ASSERT_TRUE(stock.Save());
    EXPECT_EQ(stock.CAcct, 0);
    EXPECT_EQ(value(QStringLiteral("select cacct from TBStdAcct where ID=%1").arg(stock.ID), QStringLiteral("cacct")),
              QStringLiteral("0"));
}

TEST_F(AcctBook, SaveRewritesTheGroupMemberships)
{
    TCashAcct acct;
    acct.GroupIDs = QStringList{QStringLiteral("3"), QStringLiteral("5")};
    ASSERT_TRUE(acct.Save());
    EXPECT_EQ(count(QStringLiteral("from TBAcctRelation where AcctID=%1").arg(acct.ID)), 2);
    // An empty list must still delete the old rows; skipping the rewrite when there is nothing to
    // insert would leave both memberships in place.
    acct.GroupIDs.clear();
    ASSERT_TRUE(acct.Save());
    EXPECT_EQ(count(QStringLiteral("from TBAcctRelation where AcctID=%1").arg(acct.ID)), 0);

    // Only numbers reach the SQL text; anything else refuses the whole save.
    acct.GroupIDs = QStringList{QStringLiteral("4"), QStringLiteral("1) ; delete from TBStdAcct")};
    // The name is changed as well, so that a save which stored the base row before rejecting the
    // group list would show up in the snapshot.
    acct.Name = QStringLiteral("新名");
    const std::string before = snapshot();
    EXPECT_FALSE(acct.Save());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(AcctBook, ThePasswordNeverReachesTheBook)
{
    const int id = storeCash(QStringLiteral("网银"));
    // The password column of the detail row reads as empty although the account was saved with a
    // password; the text is kept in the secret store under a key made from the account's ID.
    EXPECT_EQ(value(QStringLiteral("select [Password] from TBAcctDetail where AcctID=%1").arg(id),
                    QStringLiteral("Password")),
              QString());
    EXPECT_EQ(secrets.secrets.value(passwordKey(id)), QStringLiteral("secret"));
}

// ------------------------------------------------------------------------------------------------
// Write-off, re-opening, deletion

TEST_F(AcctBook, WriteOffKeepsTheTransactionsAndReopeningKeepsTheRest)
{
    // One account is written off and the other is its counterpart, so the counts can tell rows
    // that belong to the first from rows that must be left alone.
    const int a = storeCash(QStringLiteral("甲"));
    const int b = storeCash(QStringLiteral("乙"));
    seedRows(a, b);
    std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(a);
    ASSERT_NE(acct, nullptr);
    dic.calls.clear();
    const int counter = DataChangeCount;
    // Picks up the notices posted by the saves above, and the next line forgets them, so that
    // counting starts at zero. Clearing without this call could let an earlier notice arrive later
    // and be counted for the write-off.
    navNotices();
    received.clear();

    ASSERT_TRUE(acct->WriteOff());
    EXPECT_TRUE(acct->GetWriteOff());
    EXPECT_EQ(received.size(), 0) << "the notice is posted, not sent";
    EXPECT_EQ(navNotices(), 1);
    EXPECT_EQ(value(QStringLiteral("select WriteOff from TBStdAcct where ID=%1").arg(a), QStringLiteral("WriteOff")),
              QStringLiteral("1"));
    // All three transactions and five statement lines remain, which is the difference from a
    // deletion: the same seeding leaves one of each there.
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 3);
    EXPECT_EQ(count(QStringLiteral("from TBStatement")), 5);
    // The account's archived lines and fee settings are removed even though its current statement
    // stays; the archived transaction itself is kept.
    EXPECT_EQ(count(QStringLiteral("from TBOldStatement where AcctID=%1").arg(a)), 0);
    EXPECT_EQ(count(QStringLiteral("from TBOldTransaction")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBAcctTransFee where AcctID=%1").arg(a)), 0);
    EXPECT_EQ(count(QStringLiteral("from TBAcctTransFee where AcctID=%1").arg(b)), 1);
    EXPECT_EQ(count(QStringLiteral("from TBSchedule where Endflag<>0")), 2) << "its own plan and the plan touching it";
    EXPECT_EQ(count(QStringLiteral("from TBSchedule where ID=603 and Endflag=0")), 1);
    // A write-off calls Add again for the same ID instead of Remove, because the account still
    // exists; its seventh value is now 1.
    EXPECT_EQ(dic.calls, QStringList{QStringLiteral("Add|甲|%1|1|0|1|1|1|0").arg(a)});
    EXPECT_EQ(balanceRefreshes, 1);
    EXPECT_GT(DataChangeCount, counter);

    // A written-off account comes back with its flag.
    std::unique_ptr<TStdAcct> again = TStdAcct::CreateByID(a);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->GetWriteOff());

    dic.calls.clear();
    ASSERT_TRUE(again->CancelWriteOff());
    EXPECT_FALSE(again->GetWriteOff());
    // The list was not cleared in between, so this is the write-off and the re-opening together.
    EXPECT_EQ(navNotices(), 2);
    EXPECT_EQ(value(QStringLiteral("select WriteOff from TBStdAcct where ID=%1").arg(a), QStringLiteral("WriteOff")),
              QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("from TBStatement")), 5);
    EXPECT_EQ(count(QStringLiteral("from TBSchedule where Endflag<>0")), 2) << "ended plans stay ended";
    EXPECT_EQ(count(QStringLiteral("from TBOldStatement where AcctID=%1").arg(a)), 0);
    // The seventh value has returned to 0; apart from that the call equals the one made by the
    // write-off.
    EXPECT_EQ(dic.calls, QStringList{QStringLiteral("Add|甲|%1|1|0|1|1|0|0").arg(a)});
}

TEST_F(AcctBook, DeleteRemovesEveryRowOfTheAccount)
{
    // A credit card with a group and a password has something in its kind table, in the relation
    // table and in the secret store, so the deletion has to reach all of those places.
    TCreditCardAcct card;
    card.Name = QStringLiteral("卡");
    card.GroupIDs = QStringList{QStringLiteral("1")};
    card.Detail->SetPassword(QStringLiteral("secret"));
    ASSERT_TRUE(card.Save());
    const int a = card.ID;
    const int b = storeCash(QStringLiteral("乙"));
    seedRows(a, b);
    dic.calls.clear();
    navNotices();
    received.clear();

    std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(a);
    ASSERT_NE(acct, nullptr);
    ASSERT_TRUE(acct->Delete());
    EXPECT_EQ(received.size(), 0);
    EXPECT_EQ(navNotices(), 1);

    // These tables share the column AcctID and can be checked in one loop. The account row is
    // found by ID and the reminder by ObjectID, so they are asked separately below.
    for (const QString &table : {QStringLiteral("TBAcctDetail"), QStringLiteral("TBAcctState"),
                                 QStringLiteral("TBAcctRelation"), QStringLiteral("TBCreditCardAcct"),
                                 QStringLiteral("TBOldStatement"), QStringLiteral("TBAcctTransFee"),
                                 QStringLiteral("TBPlanStatement"), QStringLiteral("TBSchedule")})
        EXPECT_EQ(count(QStringLiteral("from %1 where AcctID=%2").arg(table).arg(a)), 0) << qPrintable(table);
    EXPECT_EQ(count(QStringLiteral("from TBStdAcct where ID=%1").arg(a)), 0);
    EXPECT_EQ(count(QStringLiteral("from TBRemindSetting where ObjectID=%1").arg(a)), 0);
    // The transfer went from B too; B's own transaction stays.
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 1);
    // Of the five seeded lines only the one of transaction 903 is left. A transfer is removed as a
    // whole, including the line in the other account, since half of it would leave a transaction
    // that no longer balances.
    EXPECT_EQ(count(QStringLiteral("from TBStatement")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransID=903")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBSchedule")), 1) << "the plan touching A went too";
    EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBOldTransaction")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBStdAcct where ID=%1").arg(b)), 1);
    EXPECT_EQ(count(QStringLiteral("from TBAcctTransFee where AcctID=%1").arg(b)), 1);
    // The secret store lies outside the book's tables, so the password needs its own removal, and
    // only the deleted account's key may go.
    EXPECT_FALSE(secrets.secrets.contains(passwordKey(a)));
    EXPECT_TRUE(secrets.secrets.contains(passwordKey(b)));
    EXPECT_EQ(dic.calls, QStringList{QStringLiteral("Remove|%1").arg(a)});
    EXPECT_EQ(balanceRefreshes, 1);
}

TEST_F(AcctBook, DeleteOfEachKindRemovesItsKindRow)
{
    struct Case
    {
        int kind;
        const char *table;
    };
    // A wealth product (15) is a fixed deposit: its row is in the deposit table too.
    const Case cases[] = {{3, "TBCreditCardAcct"}, {5, "TBDepositAcct"}, {6, "TBDebtAcct"},
                          {7, "TBAssetAcct"},      {8, "TBSecurityAcct"}, {13, "TBInsure"},
                          {15, "TBDepositAcct"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<TStdAcct> acct = NewAcctOfType(c.kind);
        acct->Name = QStringLiteral("种类%1").arg(c.kind);
        ASSERT_TRUE(acct->Save());
        // Saving writes no row for some of these kinds, so a bare one is inserted where it is
        // missing; otherwise the check after the deletion would pass without anything having been
        // removed. Kinds that wrote their row already are left as they are.
        if (count(QStringLiteral("from %1 where AcctID=%2").arg(QLatin1String(c.table)).arg(acct->ID)) == 0)
            native(QStringLiteral("insert into %1(AcctID) values (%2)").arg(QLatin1String(c.table)).arg(acct->ID));
        ASSERT_TRUE(acct->Delete());
        EXPECT_EQ(count(QStringLiteral("from %1 where AcctID=%2").arg(QLatin1String(c.table)).arg(acct->ID)), 0);
        EXPECT_EQ(count(QStringLiteral("from TBStdAcct where ID=%1").arg(acct->ID)), 0);
    }
}

// ------------------------------------------------------------------------------------------------
// A refused statement leaves the book as it was

TEST_F(AcctBook, ARefusedStatementLeavesTheBookUnchanged)
{
    // One operation together with the single statement that is made to fail while it runs.
    struct Case
    {
        const char *what;
        const char *kind;  // of the refused statement
        const char *table; // that it works on
    };
    // The text in the first column steers the test: the word card picks the credit card as the
    // target, and the beginning picks the operation. Text that matches neither a save nor the
    // write-off ends in the branch that deletes, so a new operation needs a branch of its own. The
    // refused tables are spread over the steps of an operation, so that earlier statements have
    // something to undo.
    const Case cases[] = {
        {"save new", "INSERT", "TBAcctState"},
        {"save new", "INSERT", "TbAcctRelation"},
        {"save new card", "INSERT", "TBCreditCardAcct"},
        {"save stored", "INSERT", "TBAcctRelation"},
        {"save stored", "UPDATE", "TBAcctDetail"},
        {"save stored card", "UPDATE", "TBCreditCardAcct"},
        {"write off", "DELETE", "TBAcctTransFee"},
        {"write off", "UPDATE", "TBSchedule"},
        {"delete", "DELETE", "TBRemindSetting"},
        {"delete", "DELETE", "TBStdAcct"},
        {"delete card", "DELETE", "TBCreditCardAcct"},
    };
    // Accounts of earlier rounds stay in the book, and duplicate names are refused, so the counter
    // gives each round its own names.
    int n = 0;
    for (const Case &c : cases) {
        const QString what = QLatin1String(c.what);
        SCOPED_TRACE(what.toStdString() + " " + c.kind + " " + c.table);
        // A stored card and cash account with rows around them.
        TCreditCardAcct card;
        card.Name = QStringLiteral("卡%1").arg(++n);
        card.Limited = 10;
        card.GroupIDs = QStringList{QStringLiteral("1")};
        card.Detail->SetPassword(QStringLiteral("old"));
        ASSERT_TRUE(card.Save());
        TCashAcct cash;
        cash.Name = QStringLiteral("现%1").arg(n);
        cash.GroupIDs = QStringList{QStringLiteral("1")};
        cash.Detail->SetPassword(QStringLiteral("old"));
        ASSERT_TRUE(cash.Save());
        const int other = storeCash(QStringLiteral("他%1").arg(n));
        // The seeded rows must surround the account that is going to be operated on, otherwise a
        // write-off or deletion might have nothing to change in the refused table.
        seedRows(what.contains(QLatin1String("card")) ? card.ID : cash.ID, other);
        const QHash<QString, QString> secretsBefore = secrets.secrets;
        // Installed after the accounts and rows are in place, because the trigger would refuse the
        // set-up's own statements on that table too.
        const QString trigger = refuse(QLatin1String(c.kind), QLatin1String(c.table));
        const std::string before = snapshot();
        dic.calls.clear();
        balanceRefreshes = 0;
        navNotices();
        received.clear();
        // The log keeps the messages of earlier rounds, so only growth beyond this number proves a
        // refusal in the present one.
        const qsizetype refusals = logText().count(QStringLiteral("refused"));

        // The cast gives both branches the common base type; a card and a cash account have no
        // common type that the conditional operator could find by itself. The result refers to the
        // object itself, so changes made through target reach it.
        TStdAcct &target = what.contains(QLatin1String("card")) ? static_cast<TStdAcct &>(card) : cash;
        if (what.startsWith(QLatin1String("save new"))) {
            std::unique_ptr<TStdAcct> fresh = NewAcctOfType(target.AcctType);
            fresh->Name = QStringLiteral("新%1").arg(n);
            fresh->GroupIDs = QStringList{QStringLiteral("2")};
            fresh->Detail->SetPassword(QStringLiteral("new"));
            EXPECT_FALSE(fresh->Save());
            EXPECT_EQ(fresh->ID, 0) << "still a new account";
        } else if (what.startsWith(QLatin1String("save stored"))) {
            // Name, groups, details and password are changed together so that a save which stops
            // halfway would leave a trace in at least one table or in the secret store.
            target.Name += QStringLiteral("改");
            target.GroupIDs = QStringList{QStringLiteral("2")};
            target.Detail->SetAcctNo(QStringLiteral("changed"));
            target.Detail->SetPassword(QStringLiteral("new"));
            EXPECT_FALSE(target.Save());
        } else if (what == QLatin1String("write off")) {
            EXPECT_FALSE(target.WriteOff());
            // The flag in the object has to fall back together with the row, or the object would
            // claim a write-off that the book does not hold.
            EXPECT_FALSE(target.GetWriteOff());
        } else {
            EXPECT_FALSE(target.Delete());
        }
        // Guards the test itself: without it an operation that failed for another reason, such as
        // a duplicate name, would pass as a proper rollback.
        EXPECT_GT(logText().count(QStringLiteral("refused")), refusals) << "the trigger refused a statement";
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(secrets.secrets == secretsBefore) << "the password store follows the book";
        EXPECT_TRUE(dic.calls.isEmpty());
        EXPECT_EQ(balanceRefreshes, 0);
        EXPECT_EQ(navNotices(), 0);
        EXPECT_EQ(conn.TransLevel(), 0) << "no unit left open";

        // The trigger has to go before the next round, whose set-up saves write to the same
        // tables.
        native(QStringLiteral("DROP TRIGGER ") + trigger);
        clearSeededRows();
    }
}

// ------------------------------------------------------------------------------------------------
// Navigation notices

TEST_F(AcctBook, NoNoticeWhileAnExportOrImportRuns)
{
    {
        // The flag is set for the lifetime of this object, which is why the block has its own
        // braces; leaving it runs the destructor and ends the busy state.
        TExchangeBusyScope busy;
        EXPECT_TRUE(ExchangeBusy);
        TCashAcct acct;
        EXPECT_TRUE(acct.Save());
        EXPECT_TRUE(acct.WriteOff());
        EXPECT_TRUE(acct.CancelWriteOff());
        EXPECT_TRUE(acct.Delete());
        EXPECT_EQ(navNotices(), 0);
        // One call each for the save, the write-off, the re-opening and the deletion: only the
        // notices are held back, not the upkeep of the dictionary.
        EXPECT_EQ(dic.calls.size(), 4) << "the dictionary still follows";
    }
    EXPECT_FALSE(ExchangeBusy) << "the scope puts the flag back";

    TCashAcct acct;
    EXPECT_TRUE(acct.Save());
    // Nothing has arrived directly after the save; the notice shows up once navNotices is called.
    // The numbers then run 1, 2, 3 because they add up over the three operations.
    EXPECT_EQ(received.size(), 0);
    EXPECT_EQ(navNotices(), 1);
    EXPECT_TRUE(acct.WriteOff());
    EXPECT_EQ(navNotices(), 2);
    EXPECT_TRUE(acct.Delete());
    EXPECT_EQ(navNotices(), 3);
}

TEST_F(AcctBook, NoMainWindowNoNotice)
{
    RefreshNavBar = nullptr; // before the process globals are made
    TCashAcct acct;
    EXPECT_TRUE(acct.Save());
    EXPECT_EQ(navNotices(), 0);
}

// ------------------------------------------------------------------------------------------------
// Flags and questions

TEST_F(AcctBook, FinishedIsReadAndWrittenAtOnceForAStoredAccount)
{
    TFixedDepositAcct deposit;
    EXPECT_TRUE(deposit.SetFinished(true)); // not stored: the field only
    ASSERT_TRUE(deposit.Save());
    EXPECT_EQ(value(QStringLiteral("select Finished from TBStdAcct where ID=%1").arg(deposit.ID),
                    QStringLiteral("Finished")),
              QStringLiteral("True"))
        << "a new account stores the flag";
    // On a stored account SetFinished writes the column at once, so the row changes here without a
    // Save.
    EXPECT_TRUE(deposit.SetFinished(false));
    EXPECT_EQ(value(QStringLiteral("select Finished from TBStdAcct where ID=%1").arg(deposit.ID),
                    QStringLiteral("Finished")),
              QStringLiteral("False"));
    // Changes the row behind the object's back to separate the two sources: the field keeps its
    // old false, while GetFinished asks the row and takes any nonzero number such as -1 as true.
    native(QStringLiteral("update TBStdAcct set Finished=-1 where ID=%1").arg(deposit.ID));
    EXPECT_FALSE(deposit.Finished);
    EXPECT_TRUE(deposit.GetFinished());
    // Assigning the field and saving does not reach the column of a stored account, so SetFinished
    // is the way to change it; Save takes the field into account only when it inserts.
    deposit.Finished = false;
    ASSERT_TRUE(deposit.Save());
    EXPECT_TRUE(deposit.GetFinished()) << "the update of a stored account leaves the column alone";
}

TEST_F(AcctBook, QuestionsOnAnAccountId)
{
    // Currency 2 differs from the helper's default of 1, so the check cannot be met by a default
    // value.
    const int id = storeCash(QStringLiteral("问"), 2);
    EXPECT_EQ(TStdAcct::GetAcctName(id), QStringLiteral("问"));
    EXPECT_EQ(TStdAcct::GetAcctCurrType(id), 2);
    EXPECT_TRUE(AcctExists(id));
    // An unknown ID is no error: the answers are an empty name, currency 0 and false, which
    // callers have to tell apart from real data themselves.
    EXPECT_TRUE(TStdAcct::GetAcctName(4711).isEmpty());
    EXPECT_EQ(TStdAcct::GetAcctCurrType(4711), 0);
    EXPECT_FALSE(AcctExists(4711));

    TCashAcct acct;
    ASSERT_TRUE(acct.Load(id));
    // This test stores no statement line, so the amount is the fixture's own answer; the next
    // check makes sure that it was asked once, and for this account.
    EXPECT_DOUBLE_EQ(acct.GetBalance(), 123.5);
    EXPECT_EQ(balanceAsked, QStringList{QStringLiteral("%1|1").arg(id)});
}

TEST(AcctNames, KindAndSocialInsuranceNames)
{
    EXPECT_EQ(GetAcctTypeName(1), QStringLiteral("现金账户"));
    EXPECT_EQ(GetAcctTypeName(7), QStringLiteral("重大资产账户"));
    EXPECT_EQ(GetAcctTypeName(11), QStringLiteral("家居物品账户"));
    EXPECT_EQ(GetAcctTypeName(13), QStringLiteral("保险账户"));
    // 14 and 15 are kinds that the factory can make, yet they have no name here and give the same
    // empty text as numbers outside the range.
    for (int kind : {0, 14, 15, 16, 255})
        EXPECT_TRUE(GetAcctTypeName(kind).isEmpty()) << kind;
    EXPECT_EQ(GetSocialInsureName(10), QStringLiteral("基本养老保险"));
    EXPECT_EQ(GetSocialInsureName(13), QStringLiteral("基本医疗保险"));
    EXPECT_EQ(GetSocialInsureName(14), QStringLiteral("生育保险"));
    // 9 and 15 are the neighbours of the codes 10 to 14 and have no name.
    EXPECT_TRUE(GetSocialInsureName(9).isEmpty());
    EXPECT_TRUE(GetSocialInsureName(15).isEmpty());
}

// A cash account and a stock account, both in currency 1, for the questions over statement lines.
class AcctLines : public AcctBook
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can use both pointers
    // without checking them.
    void SetUp() override
    {
        AcctBook::SetUp();
        // Made once the fixture's book is the current connection: entities bind to it when made.
        cash = std::make_unique<TCashAcct>();
        cash->CurrType = 1;
        ASSERT_TRUE(cash->Save());
        stock = std::make_unique<TSecurityAcct>();
        stock->CurrType = 1;
        ASSERT_TRUE(stock->Save());
    }
    void TearDown() override
    {
        // The accounts are released before the base class takes the book down, in the reverse
        // order of SetUp, because they are bound to its connection.
        stock.reset();
        cash.reset();
        AcctBook::TearDown();
    }

    std::unique_ptr<TCashAcct> cash;
    std::unique_ptr<TSecurityAcct> stock;
};

TEST_F(AcctLines, LastTransactionDateAndCapitalBalance)
{
    stock->CAcct = cash->ID;
    ASSERT_TRUE(stock->Save());

    // Without any line the date is 0 and the balance is zero money, so 0 has to be read as no
    // transaction yet and not as a day.
    EXPECT_EQ(cash->GetLastTransDate(), 0);
    EXPECT_EQ(cash->GetCapitalBalance(jetdate::encodeDate(2010, 1, 1)), Currency());

    // Day numbers of these years have five digits, and arg keeps six significant digits by
    // default, so the half day added below survives in the SQL text; a finer time would need an
    // explicit format.
    const TDateTime d1 = jetdate::encodeDate(2008, 1, 10);
    const TDateTime d2 = jetdate::encodeDate(2008, 2, 20);
    native(QStringLiteral("insert into TBStatement(TransID, AcctID, TransObjectID, Amount, TransDate) values "
                          "(1, %1, 1, 100.25, %3), (2, %1, 1, -30, %4), (2, %1, 2, 500, %3), (3, %2, 1, 9, %3)")
               .arg(cash->ID)
               .arg(stock->ID)
               .arg(d1)
               .arg(d2 + 0.5));
    EXPECT_EQ(cash->GetLastTransDate(), d2 + 0.5);
    // The stock account already names the cash account as its capital account, but the later line
    // there does not count: the last date comes from the account's own lines.
    EXPECT_EQ(stock->GetLastTransDate(), d1);
    // Before the date: the lines of that day do not count; only the account's currency counts.
    EXPECT_EQ(cash->GetCapitalBalance(d2), Currency::fromRaw(1002500));
    // One day later the withdrawal at noon counts: 100.25 - 30 = 70.25, or 702500 raw. The 500 of
    // object 2 stay out because the account's currency is 1.
    EXPECT_EQ(cash->GetCapitalBalance(d2 + 1), Currency::fromRaw(702500));
    // The stock account's own line of 9 does not appear in the sum, so with a capital account set
    // the balance is that account's alone.
    EXPECT_EQ(stock->GetCapitalBalance(d2 + 1), Currency::fromRaw(702500)) << "the capital account's cash";
}

TEST_F(AcctLines, BalanceFlowPerTransaction)
{
    const TDateTime d1 = jetdate::encodeDate(2008, 1, 10);
    const TDateTime d2 = jetdate::encodeDate(2008, 1, 20);
    native(QStringLiteral("insert into TBTransaction(ID, TransType, AcctNo1, AcctNo2, TDate) values "
                          "(11, 1, %1, 0, %3), (12, 11, %2, %1, %4), (13, 65, %2, %2, %4)")
               .arg(cash->ID)
               .arg(stock->ID)
               .arg(d1)
               .arg(d2));
    // Every line lies on one of the two end days of the period that is asked for, so the rows
    // expected below also show that both ends are included.
    native(QStringLiteral("insert into TBStatement(TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values "
                          "(11, %1, 5, 1, 100, %3), (11, %1, 5, 1, -40, %3), "
                          "(12, %1, 20, 1, -300, %4), (12, %2, 20, 600, 100, %4), "
                          "(13, %2, 23, 1, 50, %4), (13, %2, 71, 1, 8, %4)")
               .arg(cash->ID)
               .arg(stock->ID)
               .arg(d1)
               .arg(d2));

    TLsQuery flow;
    ASSERT_TRUE(cash->OpenBalanceFlow(&flow, 1, d1, d2));
    ASSERT_EQ(flow.RecordCount(), 2);
    EXPECT_EQ(flow.FieldByName("TransID")->AsInteger(), 11);
    // The two lines of transaction 11 are netted before they are split: 100 - 40 = 60 goes to the
    // income column, and the expense column stays zero instead of showing 40.
    EXPECT_EQ(flow.FieldByName("IterBala")->AsCurrency(), Currency::fromUnits(60));
    EXPECT_EQ(flow.FieldByName("inc")->AsCurrency(), Currency::fromUnits(60));
    EXPECT_EQ(flow.FieldByName("Exp")->AsCurrency(), Currency());
    flow.Next();
    EXPECT_EQ(flow.FieldByName("TransID")->AsInteger(), 12);
    EXPECT_EQ(flow.FieldByName("inc")->AsCurrency(), Currency());
    // An outflow of -300 is shown as a positive expense.
    EXPECT_EQ(flow.FieldByName("Exp")->AsCurrency(), Currency::fromUnits(300));

    // The stock account alone: the shares of 12 are another object; the warrant give-up's
    // category-23 line and the category-71 line of 13 do not count, so 13 has no row.
    ASSERT_TRUE(stock->OpenBalanceFlow(&flow, 1, d1, d2));
    ASSERT_EQ(flow.RecordCount(), 1);
    EXPECT_EQ(flow.FieldByName("TransID")->AsInteger(), 12);
    // Transaction 12 has its row although nothing in object 1 moved for this account, hence the
    // zero amount.
    EXPECT_EQ(flow.FieldByName("IterBala")->AsCurrency(), Currency());

    // With its capital account the cash lines count too.
    stock->CAcct = cash->ID;
    ASSERT_TRUE(stock->OpenBalanceFlow(&flow, 1, d1, d2));
    // The same three transactions now give three rows: 11 comes in through the cash account, and
    // 13, which had no row for the stock account alone, appears too.
    ASSERT_EQ(flow.RecordCount(), 3);
    flow.Next();
    EXPECT_EQ(flow.FieldByName("TransID")->AsInteger(), 12);
    EXPECT_EQ(flow.FieldByName("Exp")->AsCurrency(), Currency::fromUnits(300));
    flow.Next();
    // The 8 also shows that IterBala belongs to one transaction and is no running total, which
    // would have been 60 - 300 + 8 = -232 by this row.
    EXPECT_EQ(flow.FieldByName("TransID")->AsInteger(), 13);
    EXPECT_EQ(flow.FieldByName("IterBala")->AsCurrency(), Currency::fromUnits(8)) << "only the 23 line of kind 65 is left out";
}
} // namespace acct_test
