// The file layer under SQLite against a rollback journal that names another file: SQLite would play
// it back, then open that file as a super-journal and remove it. Whether the journal lies there before
// the open or is put under the journal's name between the layer's look at it and SQLite's own open,
// it is never played, the file it names and the book stay as they were, and the open says why. SQLite
// tests for and removes no name but those beside the databases it opened.
#include "JetBesideFiles.h"
#include "JetConnection.h"

#include "CraftedJournal.h"
#include "TestEnv.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>

namespace beside_files_test {
namespace {

const QByteArray Precious("a file of the user's, named by nobody's journal\n");

class BesideFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        book = folder.file(QStringLiteral("Home.ls4"));
        victim = folder.file(QStringLiteral("notes.txt"));
        testenv::makeDatabase(book, QStringLiteral("CREATE TABLE Rows (Text TEXT); INSERT INTO Rows VALUES ('the user''s')"));
        testenv::writeAll(victim, Precious);
        bookBytes = testenv::readAll(book);
    }
    void TearDown() override { jet::besidefile_test::OnJournalOpen({}); }

    // Opens the book, reads it; the error's text, empty when it opened.
    QString openAndRead()
    {
        try {
            jet::Connection c;
            c.open(book);
            jet::Statement st = c.prepare(QStringLiteral("SELECT count(*) FROM Rows"));
            st.step();
            return QString();
        } catch (const jet::Error &e) {
            return e.message();
        }
    }

    testenv::TempFolder folder;
    QString book;
    QString victim;
    QByteArray bookBytes;
};

TEST_F(BesideFilesTest, AJournalThatNamesAnotherFileIsNeverPlayedAndTheOpenSaysWhy)
{
    const QString journal = book + QStringLiteral("-journal");
    const QByteArray crafted = testenv::craftedJournal(book, victim);
    testenv::writeAll(journal, crafted);

    const QString why = openAndRead();
    EXPECT_EQ(why.toStdString(), QStringLiteral("账簿旁的日志文件 %1 指向账簿以外的文件 %2，不会回放它").arg(journal, victim).toStdString());
    EXPECT_EQ(testenv::readAll(victim), Precious);
    EXPECT_EQ(testenv::readAll(journal), crafted) << "the journal was played or changed";
    EXPECT_EQ(testenv::readAll(book), bookBytes);

    // SQLite's own open, without the connection's look first: the layer refuses the journal itself.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(book).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(db, "SELECT count(*) FROM Rows", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(db);
    EXPECT_EQ(testenv::readAll(victim), Precious);
    EXPECT_EQ(testenv::readAll(journal), crafted);
}

// The journal SQLite is about to open is replaced, after the layer looked at it, by one that names
// the user's file: what SQLite opened is judged, not the name looked at.
TEST_F(BesideFilesTest, AJournalSwappedInAfterTheLookIsJudgedByWhatSQLiteOpened)
{
    const QString journal = book + QStringLiteral("-journal");
    testenv::writeAll(journal, testenv::craftedJournal(book)); // a hot journal that names nothing
    const QString swapped = folder.file(QStringLiteral("swapped"));
    testenv::writeAll(swapped, testenv::craftedJournal(book, victim));
    int swaps = 0;
    jet::besidefile_test::OnJournalOpen([&](const QString &Name) {
        if (Name == journal && swaps++ == 0)
            std::rename(QFile::encodeName(swapped).constData(), QFile::encodeName(journal).constData());
    });

    const QString why = openAndRead();
    EXPECT_EQ(swaps, 1);
    EXPECT_TRUE(why.contains(QStringLiteral("指向账簿以外的文件 %1").arg(victim))) << why.toStdString();
    EXPECT_EQ(testenv::readAll(victim), Precious);
    EXPECT_EQ(testenv::readAll(book), bookBytes);
}

// A journal that names nothing is the book's own to play back: the book opens.
TEST_F(BesideFilesTest, AHotJournalOfTheBooksOwnIsPlayedBack)
{
    testenv::writeAll(book + QStringLiteral("-journal"), testenv::craftedJournal(book));
    EXPECT_EQ(openAndRead(), QString());
    EXPECT_FALSE(QFileInfo::exists(book + QStringLiteral("-journal")));
}

TEST_F(BesideFilesTest, SQLiteTestsForAndRemovesOnlyTheNamesBesideItsDatabases)
{
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    ASSERT_NE(vfs, nullptr);
    const QByteArray other = QFile::encodeName(victim);
    int exists = -1;
    EXPECT_EQ(vfs->xAccess(vfs, other.constData(), SQLITE_ACCESS_EXISTS, &exists), SQLITE_OK);
    EXPECT_EQ(exists, 0) << "a file beside no database SQLite opened is never looked for";
    EXPECT_EQ(vfs->xDelete(vfs, other.constData(), 0), SQLITE_OK);
    EXPECT_EQ(testenv::readAll(victim), Precious) << "a file beside no database SQLite opened was removed";

    // Beside a database it opened, its log is there for it, and goes when the book closes.
    jet::Connection c;
    c.open(book);
    c.executeNative(QStringLiteral("INSERT INTO Rows VALUES ('more')"));
    const QByteArray wal = QFile::encodeName(book + QStringLiteral("-wal"));
    EXPECT_EQ(vfs->xAccess(vfs, wal.constData(), SQLITE_ACCESS_EXISTS, &exists), SQLITE_OK);
    EXPECT_EQ(exists, 1);
    // Its name with another file's name after it is still another file.
    const QByteArray beside = QFile::encodeName(book + QStringLiteral("-journal.txt"));
    testenv::writeAll(QFile::decodeName(beside), Precious);
    EXPECT_EQ(vfs->xDelete(vfs, beside.constData(), 0), SQLITE_OK);
    EXPECT_EQ(testenv::readAll(QFile::decodeName(beside)), Precious);
}

} // namespace
} // namespace beside_files_test
