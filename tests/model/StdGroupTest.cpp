// Account groups: name, bank details and online institution, the password kept out of the book,
// names with quotes, deleting a group with its memberships, navigation notices, and a combined card
// saved with its member accounts as one unit.
#include "AcctBook.h"

#include "AcctKinds.h"
#include "StdGroup.h"

#include <gtest/gtest.h>

namespace std_group_test {

using namespace accttest;

namespace {

// Each test checks the outcome in up to three places: the tables through SQL, the secret store,
// and the object that made the call. A failed call has to leave all three as they were.
class StdGroupTest : public AcctBook
{
protected:
    // The key is built from the ID, so it can be asked for only once Save has given one, and a
    // test that deletes must keep the old ID.
    QString groupKey(int id) const { return AcctPasswordKey(book, id, true); }
    // Builds an account that is not stored yet and belongs to the caller. The password follows
    // from the name, 活期一 giving pw-活期一, so a test can tell whose password it finds.
    std::unique_ptr<TCurrentAcct> member(const QString &name)
    {
        auto acct = std::make_unique<TCurrentAcct>();
        acct->Name = name;
        acct->CurrType = 1;
        acct->Detail->SetPassword(QStringLiteral("pw-") + name);
        return acct;
    }
    // Turns the rows of five tables into one text, so comparing two calls shows a changed value as
    // well as an added or missing row.
    std::string groupRows()
    {
        QString text;
        for (const char *table : {"TBAcctGroup", "TBAcctDetail", "TBAcctState", "TBAcctRelation", "TBStdAcct"}) {
            // SQL promises no row order by itself; without the sort, equal tables could give
            // different texts.
            EXPECT_TRUE(q->OpenSQL(QStringLiteral("select * from %1 order by 1, 2").arg(QLatin1String(table))));
            for (; !q->Eof(); q->Next()) {
                for (int i = 0; i < q->GetADOQuery()->FieldCount(); ++i)
                    text += q->GetADOQuery()->Fields(i)->AsString() + QLatin1Char('|');
                text += QLatin1Char('\n');
            }
            q->Close();
        }
        return text.toStdString();
    }
};

TEST_F(StdGroupTest, SaveAndLoadAGroupWithItsBankDetails)
{
    // Bank 3 is expected to lead to this row through its icon 5, so a bank's number and its icon
    // number need not be the same.
    native(QStringLiteral("insert into TBPerson(ID, Name, Type, Icon) values (501, '建设银行', 2, 5)"));
    TStdGroup group;
    // 1 + 30 Chinese characters: 61 GBK bytes, cut to 49 so that no character is split.
    group.Name = QStringLiteral("  a") + QString(30, QChar(0x5361)) + QStringLiteral("  ");
    group.Detail->IsOnline = true;
    group.Detail->BankID = 3;
    group.Detail->SetCardNo(QStringLiteral("6222"));
    group.Detail->Rate = 1.5;
    group.Detail->SetPassword(QStringLiteral("secret"));
    ASSERT_TRUE(group.Save());
    ASSERT_GT(group.ID, 0);
    // The spaces go before the cut: 1 + 24 × 2 gives 49 bytes. With the two leading spaces still
    // counted, only 23 characters would fit. Save puts the shortened name back into the object
    // too.
    EXPECT_EQ(group.Name, QStringLiteral("a") + QString(24, QChar(0x5361)));
    EXPECT_EQ(value(QStringLiteral("select Name from TBAcctGroup where ID=%1").arg(group.ID), QStringLiteral("Name")),
              group.Name);
    EXPECT_EQ(value(QStringLiteral("select InstitutionID from TBAcctDetail where GroupID=%1").arg(group.ID),
                    QStringLiteral("InstitutionID"))
                  .toInt(),
              501);
    EXPECT_EQ(value(QStringLiteral("select [Password] as P from TBAcctDetail where GroupID=%1").arg(group.ID),
                    QStringLiteral("P")),
              QString());
    EXPECT_EQ(secrets.secrets.value(groupKey(group.ID)), QStringLiteral("secret"));
    EXPECT_EQ(navNotices(), 1);

    // Put in by hand, so Load has to bring back values that the saved object did not hold.
    native(QStringLiteral("insert into TBAcctState(GroupID, LastDownloadDate, OnlineBalance) values (%1, 45000, 88)")
               .arg(group.ID));
    TStdGroup loaded;
    ASSERT_TRUE(loaded.Load(group.ID));
    EXPECT_EQ(loaded.Name, group.Name);
    EXPECT_EQ(loaded.Detail->CardNo, QStringLiteral("6222"));
    // The column is empty, so this value can only have come from the secret store.
    EXPECT_EQ(loaded.Detail->Password, QStringLiteral("secret"));
    EXPECT_DOUBLE_EQ(loaded.Detail->Rate, 1.5);
    EXPECT_TRUE(loaded.Detail->IsOnline);
    EXPECT_EQ(loaded.State->LastDownloadDate, 45000);
    EXPECT_EQ(loaded.State->OnlineBalance, Currency::fromDouble(88));

    // A bank without an institution gives none.
    loaded.Detail->BankID = 7;
    // The object now has an ID, so this save updates, and the 501 of the first save must not stay
    // behind.
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(value(QStringLiteral("select InstitutionID from TBAcctDetail where GroupID=%1").arg(group.ID),
                    QStringLiteral("InstitutionID"))
                  .toInt(),
              0);
    // Bank 1 is the template's own institution row with icon 1.
    EXPECT_EQ(loaded.GetBankInstitution(1),
              value(QStringLiteral("select ID from TBPerson where Icon=1"), QStringLiteral("ID")).toInt());
    EXPECT_EQ(loaded.GetBankInstitution(0), 0);

    // An ID without a row: an empty group.
    TStdGroup missing;
    // True means that the read worked, not that a row was found; only an ID of 0 is refused.
    EXPECT_TRUE(missing.Load(9999));
    EXPECT_TRUE(missing.Name.isEmpty());
    EXPECT_FALSE(missing.Load(0));
}

// Names are values: a double quote neither breaks nor changes the statements.
TEST_F(StdGroupTest, NamesWithQuotesAreFoundByName)
{
    TStdGroup group;
    // Pasted as it is between double quotes, this name would end its literal early and add a
    // condition that holds for every row.
    group.Name = QStringLiteral("工行\"一卡通\" or \"1\"=\"1");
    ASSERT_TRUE(group.Save());
    TStdGroup other;
    // With a second group stored, a lookup that matched every row could return the wrong one.
    other.Name = QStringLiteral("另一张卡");
    ASSERT_TRUE(other.Save());

    TStdGroup found;
    ASSERT_TRUE(found.LoadByName(group.Name));
    EXPECT_EQ(found.ID, group.ID);
    // No group has this name, but read as a condition it would match them all.
    EXPECT_FALSE(found.LoadByName(QStringLiteral("\" or \"1\"=\"1")));
    EXPECT_FALSE(found.LoadByName(QStringLiteral("没有")));
    // The search leaves out the object's own row, so a group can be saved again under its name.
    EXPECT_TRUE(other.NameExists(group.Name));
    EXPECT_FALSE(group.NameExists(group.Name)); // its own name
}

TEST_F(StdGroupTest, DeletingAGroupLeavesItsAccounts)
{
    TStdGroup group;
    group.Name = QStringLiteral("一本通");
    group.Detail->SetPassword(QStringLiteral("pw"));
    ASSERT_TRUE(group.Save());
    std::unique_ptr<TCurrentAcct> acct = member(QStringLiteral("活期"));
    acct->GroupIDs << QString::number(group.ID);
    ASSERT_TRUE(acct->Save());
    native(QStringLiteral("insert into TBAcctState(GroupID) values (%1)").arg(group.ID));
    // Delete sets the ID to -1, and the checks after it still need the old one.
    const int id = group.ID;
    (void)navNotices();
    // The single notice expected at the end then belongs to the delete that succeeds, not to the
    // saves.
    received.clear();

    // A refused statement undoes the whole delete and keeps the password.
    const QString trigger = refuse(QStringLiteral("DELETE"), QStringLiteral("TBAcctGroup"));
    // The refusal comes from TBAcctGroup, but the text covers the dependent tables too, so rows
    // removed there before it must be back.
    const std::string before = groupRows();
    EXPECT_FALSE(group.Delete());
    EXPECT_EQ(groupRows(), before);
    // The object keeps its ID, which lets the same object repeat the delete below.
    EXPECT_EQ(group.ID, id);
    EXPECT_TRUE(secrets.secrets.contains(groupKey(id)));
    native(QStringLiteral("DROP TRIGGER ") + trigger);

    ASSERT_TRUE(group.Delete());
    EXPECT_EQ(group.ID, -1);
    for (const char *table : {"TBAcctRelation", "TBAcctState", "TBAcctDetail"})
        EXPECT_EQ(count(QStringLiteral("from %1 where GroupID=%2").arg(QLatin1String(table)).arg(id)), 0) << table;
    EXPECT_EQ(count(QStringLiteral("from TBAcctGroup")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBStdAcct where ID=%1").arg(acct->ID)), 1);
    EXPECT_FALSE(secrets.secrets.contains(groupKey(id)));
    EXPECT_EQ(navNotices(), 1);

    TStdGroup never;
    // A group that was never stored has nothing to remove, and that counts as success.
    EXPECT_TRUE(never.Delete());
}

TEST_F(StdGroupTest, NoNoticeWhileAnExchangeRuns)
{
    // Without this flag a save and a delete give one notice each, as the tests above show.
    ExchangeBusy = true;
    TStdGroup group;
    group.Name = QStringLiteral("导入的卡");
    ASSERT_TRUE(group.Save());
    ASSERT_TRUE(group.Delete());
    EXPECT_EQ(navNotices(), 0);
}

// A combined card: the group and its member accounts are stored together or not at all.
TEST_F(StdGroupTest, ACombinedCardIsSavedAsOneUnit)
{
    std::unique_ptr<TCurrentAcct> taken = member(QStringLiteral("定期二"));
    ASSERT_TRUE(taken->Save());
    (void)navNotices();
    received.clear();
    const std::string before = groupRows();
    const auto secretsBefore = secrets.secrets;

    // The second member's name is taken: nothing of the card is stored.
    TStdGroup card;
    card.Name = QStringLiteral("一卡通");
    card.Detail->SetPassword(QStringLiteral("cardpw"));
    std::unique_ptr<TCurrentAcct> first = member(QStringLiteral("活期一"));
    std::unique_ptr<TCurrentAcct> second = member(QStringLiteral("定期二"));
    // The first member is valid and only the second fails, so work already done for the group and
    // the first member has to be undone.
    EXPECT_FALSE(card.SaveWithMembers({first.get(), second.get()}));
    EXPECT_EQ(groupRows(), before);
    // The IDs must return to 0, or the retry below would treat rows that do not exist as stored.
    EXPECT_EQ(card.ID, 0);
    EXPECT_EQ(first->ID, 0);
    EXPECT_TRUE(first->GroupIDs.isEmpty());
    EXPECT_EQ(secrets.secrets, secretsBefore);
    EXPECT_EQ(navNotices(), 0);

    second->Name = QStringLiteral("定期三");
    ASSERT_TRUE(card.SaveWithMembers({first.get(), second.get()}));
    ASSERT_GT(card.ID, 0);
    EXPECT_GT(first->ID, 0);
    EXPECT_GT(second->ID, 0);
    EXPECT_EQ(count(QStringLiteral("from TBAcctRelation where GroupID=%1").arg(card.ID)), 2);
    EXPECT_EQ(secrets.secrets.value(groupKey(card.ID)), QStringLiteral("cardpw"));
    EXPECT_EQ(secrets.secrets.value(passwordKey(first->ID)), QStringLiteral("pw-活期一"));
    // One notice stands for the whole card, not one for each of the three objects.
    EXPECT_EQ(navNotices(), 1);
}

} // namespace
} // namespace std_group_test
