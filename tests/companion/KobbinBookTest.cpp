// The companion's access to the default book: which book, when it is refused, the default account.
#include "CompanionFixture.h"

namespace kobbin_book_test {
namespace {

using namespace companiontest;

class KobbinBookTest : public CompanionFixture
{
};

TEST_F(KobbinBookTest, DefaultAccountRowIsMadeOrMendedWithTheFirstUsableAccount)
{
    struct Case
    {
        const char *name;
        QString setUp; // SQLite SQL on the closed book
        QString row;   // NameValue|SysValue of row 5 afterwards; %1 the first usable account
    };
    const Case cases[] = {
        {"no row 5", QStringLiteral("DELETE FROM TBSystem WHERE ID=5"), QStringLiteral(" |%1\n")},
        {"empty row 5", QString(), QStringLiteral("|%1\n")},
        {"a stale default", QStringLiteral("UPDATE TBSystem SET SysValue='999' WHERE ID=5"), QStringLiteral("|%1\n")},
    };
    for (const Case &c : cases) {
        kbook->CloseBook();
        ASSERT_TRUE(booktest::BookFixture::copyWritable(testenv::dataDir() + QStringLiteral("/blank4"),
                                                        books + QStringLiteral("/") + QString::fromLatin1(c.name) +
                                                            QStringLiteral(".ls4")));
        const QString file = books + QStringLiteral("/") + QString::fromLatin1(c.name) + QStringLiteral(".ls4");
        // Hidden, written-off and finished accounts and loans are never the default.
        booktest::editBook(file, QStringLiteral("INSERT INTO TBStdAcct (Name, AcctType, CurrType, HideFlag) VALUES ('藏', 1, 1, -1);"
                                                "INSERT INTO TBStdAcct (Name, AcctType, CurrType, WriteOff) VALUES ('销', 1, 1, -1);"
                                                "INSERT INTO TBStdAcct (Name, AcctType, CurrType, Finished) VALUES ('完', 2, 1, -1);"
                                                "INSERT INTO TBStdAcct (Name, AcctType, CurrType) VALUES ('贷', 6, 1);"
                                                "INSERT INTO TBStdAcct (Name, AcctType, CurrType) VALUES ('卡', 3, 1);"
                                                "INSERT INTO TBStdAcct (Name, AcctType, CurrType) VALUES ('现', 1, 1);"));
        if (!c.setUp.isEmpty())
            booktest::editBook(file, c.setUp);
        setDefaultDB(file);
        ASSERT_TRUE(kbook->OpenDefaultBook()) << c.name;
        const int first = intCell(QStringLiteral("SELECT ID FROM TBStdAcct WHERE Name='卡'"));
        EXPECT_EQ(kbook->GetDefaultAcctID(), first) << c.name;
        EXPECT_EQ(rows(QStringLiteral("SELECT NameValue, SysValue FROM TBSystem WHERE ID=5")), c.row.arg(first)) << c.name;
        EXPECT_EQ(kbook->GetDefaultAcctID(), first) << c.name; // and it stays
    }
}

TEST_F(KobbinBookTest, AStoredDefaultThatExistsIsKept)
{
    ASSERT_TRUE(kbook->OpenDefaultBook());
    addAccount(QStringLiteral("现金"));
    const int second = addAccount(QStringLiteral("工资卡"), 2);
    kbook->SetDefaultAcctID(second);
    EXPECT_EQ(kbook->GetDefaultAcctID(), second);
}

TEST_F(KobbinBookTest, TheBookIsOpenedOnlyWhenNobodyElseHoldsIt)
{
    {
        booktest::OtherInstance other(home);
        ASSERT_TRUE(other.holds());
        EXPECT_FALSE(kbook->OpenDefaultBook());
        EXPECT_FALSE(kbook->IsOpen());
        EXPECT_TRUE(boxes.empty());
    }
    ASSERT_TRUE(kbook->OpenDefaultBook());
    EXPECT_EQ(kbook->FileName(), home);
    EXPECT_TRUE(booktest::heldForOthers(home)); // the companion holds the book lock as the main program does
    int closed = 0;
    kbook->OnClose = [&closed] { ++closed; };
    kbook->CloseBook();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(kbook->IsOpen());
    EXPECT_FALSE(booktest::heldForOthers(home));
}

TEST_F(KobbinBookTest, EveryOpenReadsTheDefaultBookAgain)
{
    ASSERT_TRUE(kbook->OpenDefaultBook());
    const QString other = newBook(QStringLiteral("Other.ls4"));
    setDefaultDB(other);
    ASSERT_TRUE(kbook->OpenDefaultBook());
    EXPECT_EQ(kbook->FileName(), other);

    for (const QString &none : {QString(), books + QStringLiteral("/missing.ls4")}) {
        setDefaultDB(none);
        EXPECT_FALSE(kbook->OpenDefaultBook());
        EXPECT_FALSE(kbook->IsOpen());
    }
    EXPECT_TRUE(boxes.empty());
}

// The password is the lock's question, not the open's: the book opens without it (the reminder
// timer works on a locked companion's book), and the lock checks it against the book.
TEST_F(KobbinBookTest, ABookWithAPasswordOpensWithoutAskingAndChecksIt)
{
    storeDigest(home, TBook::EncodePassword(QStringLiteral("秘密")));
    ASSERT_TRUE(kbook->OpenDefaultBook());
    EXPECT_TRUE(prompted.isEmpty());
    EXPECT_TRUE(kbook->HasPassword());
    EXPECT_TRUE(kbook->CheckPassword(QStringLiteral("秘密")));
    EXPECT_FALSE(kbook->CheckPassword(QStringLiteral("别的")));
    EXPECT_FALSE(kbook->CheckPassword(QString()));
    EXPECT_FALSE(logText().contains(QStringLiteral("秘密")));
    kbook->CloseBook();
    EXPECT_FALSE(kbook->HasPassword());
    EXPECT_FALSE(kbook->CheckPassword(QStringLiteral("秘密"))); // nothing is known of a closed book

    // A digest of the old form is replaced once the password was given.
    storeDigest(home, QStringLiteral("900150983CD24FB0D6963F7D28E17F72")); // abc
    ASSERT_TRUE(kbook->OpenDefaultBook());
    kbook->RenewPasswordDigest(QStringLiteral("abd"));
    EXPECT_EQ(cell(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=2")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    kbook->RenewPasswordDigest(QStringLiteral("abc"));
    EXPECT_TRUE(cell(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=2")).startsWith(QStringLiteral("PBKDF2-SHA256$")));
    EXPECT_TRUE(kbook->CheckPassword(QStringLiteral("abc")));
}

// The reminder timer's open: a damaged book is refused without a word and never restored.
TEST_F(KobbinBookTest, AQuietOpenOfADamagedBookShowsNothing)
{
    const QByteArray garbage(64 * 1024, '\x5A');
    testenv::writeAll(home, garbage);
    EXPECT_FALSE(kbook->OpenDefaultBook(true));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(testenv::readAll(home), garbage);
    // The boxes are the user's again afterwards.
    EXPECT_FALSE(kbook->OpenDefaultBook());
    EXPECT_FALSE(boxes.empty());
}

TEST_F(KobbinBookTest, TheCashAccountIsAddedOnlyToABookWithoutMoneyAccount)
{
    ASSERT_TRUE(kbook->OpenDefaultBook());
    TLsStrings list;
    GetAccounts(kbook->Connection(), &list);
    GetAccounts(kbook->Connection(), &list);
    EXPECT_EQ(rows(QStringLiteral("SELECT Name, AcctType, CurrType FROM TBStdAcct")), QStringLiteral("我的现金账|1|1\n"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Strings(0), QStringLiteral("我的现金账"));
}

} // namespace
} // namespace kobbin_book_test
