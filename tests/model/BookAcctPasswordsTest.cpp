// Online-banking passwords that an old book keeps in the clear (TBAcctDetail.[Password]) leave the
// book when it opens: into the secret store, or into memory while the book is open; no byte of them
// stays in the book, its log, its shadow copy or a new backup.
#include "AcctDetail.h"
#include "BookFixture.h"
#include "FakeSecretStore.h"
#include "SecretStore.h"

namespace booktest {
namespace {

const QByteArray AcctPassword("Zq9!acct-pw");
const QByteArray GroupPassword("Zq9!group-pw");

class OldBookPasswordsTest : public BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        backup = folder.file(QStringLiteral("backup"));
        ASSERT_TRUE(QDir().mkpath(backup));
        settings->SetBackupPath(backup);
        SetSecretStore(&secrets);
        // An old book: one account's and one group's password in the clear.
        editBook(home, QStringLiteral("INSERT INTO TBAcctDetail (AcctID, AcctNo, IsOnline, Password, Note) "
                                      "VALUES (7, '6222', -1, '%1', 'mine');"
                                      "INSERT INTO TBAcctDetail (GroupID, AcctNo, IsOnline, Password, Note) "
                                      "VALUES (3, '6223', -1, '%2', '');")
                           .arg(QString::fromLatin1(AcctPassword), QString::fromLatin1(GroupPassword)));
        ASSERT_TRUE(testenv::readAll(home).contains(AcctPassword));
    }
    void TearDown() override
    {
        SetSecretStore(nullptr);
        BookFixture::TearDown();
    }

    // The files that must hold no byte of either password, with what each holds of them.
    void expectNoPasswordIn(const QStringList &files)
    {
        for (const QString &file : files) {
            SCOPED_TRACE(file.toStdString());
            const QByteArray bytes = testenv::readAll(file);
            EXPECT_FALSE(bytes.contains(AcctPassword));
            EXPECT_FALSE(bytes.contains(GroupPassword));
        }
    }
    QString column(const char *key, int owner)
    {
        jet::Statement st = settings->DBConnect()->GetConnection()->prepare(
            QStringLiteral("SELECT Password FROM TBAcctDetail WHERE %1=%2").arg(QLatin1String(key)).arg(owner));
        return st.step() ? st.columnText(0) : QStringLiteral("<no row>");
    }
    QString recalled(int owner, bool isGroup)
    {
        TAcctDetail detail;
        EXPECT_TRUE(detail.LoadRow(owner, isGroup));
        return detail.Password;
    }
    int logCount(const QString &text) const { return int(logText().count(text)); }

    testenv::FakeSecretStore secrets;
    QString backup;
};

TEST_F(OldBookPasswordsTest, TheyMoveToTheSecretStoreAndNoFileOfTheBookKeepsAByteOfThem)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    EXPECT_EQ(secrets.secrets.value(AcctPasswordKey(home, 7, false)), QString::fromLatin1(AcctPassword));
    EXPECT_EQ(secrets.secrets.value(AcctPasswordKey(home, 3, true)), QString::fromLatin1(GroupPassword));
    EXPECT_EQ(column("AcctID", 7), QString());
    EXPECT_EQ(column("GroupID", 3), QString());
    EXPECT_EQ(recalled(7, false), QString::fromLatin1(AcctPassword));
    EXPECT_EQ(recalled(3, true), QString::fromLatin1(GroupPassword));

    // While it is open: the book, its log and the shadow copy; then a new backup.
    expectNoPasswordIn({home, home + QStringLiteral("-wal"), shadowOf(home)});
    ASSERT_TRUE(book->BackupBook(QString(), QString(), true));
    expectNoPasswordIn({book->GetBackupFileName(home, false), home, home + QStringLiteral("-wal")});
    book->CloseBook();
    expectNoPasswordIn({home, shadowOf(home)});
    EXPECT_FALSE(logText().contains(QString::fromLatin1(AcctPassword)));
}

TEST_F(OldBookPasswordsTest, AStoreThatKeepsOneAlreadyKeepsItsOwn)
{
    secrets.secrets.insert(AcctPasswordKey(home, 7, false), QStringLiteral("newer"));
    ASSERT_EQ(checkAndOpen(home), 0);
    EXPECT_EQ(recalled(7, false), QStringLiteral("newer"));
    EXPECT_EQ(column("AcctID", 7), QString());
    expectNoPasswordIn({home, home + QStringLiteral("-wal")});
}

TEST_F(OldBookPasswordsTest, WithoutASecretStoreTheyAreHeldInMemoryWhileTheBookIsOpen)
{
    const QString notice = QStringLiteral("个网上银行密码无法保存到系统的密钥库");
    for (const bool refusing : {false, true}) {
        SCOPED_TRACE(refusing ? "a store that refuses" : "no store");
        if (refusing) {
            SetSecretStore(&secrets);
            secrets.refuse = true;
            book->CloseBook();
            editBook(home, QStringLiteral("UPDATE TBAcctDetail SET Password='%1' WHERE AcctID=7").arg(QString::fromLatin1(AcctPassword)));
        } else {
            SetSecretStore(nullptr);
        }
        const int before = logCount(notice);
        ASSERT_EQ(checkAndOpen(home), 0);
        EXPECT_EQ(column("AcctID", 7), QString());
        expectNoPasswordIn({home, home + QStringLiteral("-wal"), shadowOf(home)});
        EXPECT_TRUE(secrets.secrets.isEmpty());
        EXPECT_EQ(logCount(notice), before + 1) << "said once";
        EXPECT_EQ(recalled(7, false), QString::fromLatin1(AcctPassword));

        // A change while the book is open is held too; closing the book forgets it.
        TAcctDetail detail;
        ASSERT_TRUE(detail.LoadRow(7));
        detail.SetPassword(QStringLiteral("changed"));
        ASSERT_TRUE(detail.SaveRow(7));
        EXPECT_EQ(recalled(7, false), QStringLiteral("changed"));
        book->CloseBook();
        ASSERT_EQ(checkAndOpen(home), 0);
        EXPECT_EQ(recalled(7, false), QString());
        EXPECT_EQ(logCount(notice), before + 1) << "nothing left to say";
    }
}

} // namespace
} // namespace booktest
