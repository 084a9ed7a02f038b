// The price clean-up deletes old prices from the book (TBStdPrice) and from the user's public
// database (TBSecuPrice) in one unit, but a book kept in write-ahead-log mode commits the two files
// one after the other: the book first, then the public database, whose journal going is its commit.
// A kill in between leaves the book's rows deleted and the public ones in place. Nothing is lost by
// it: the book's security and fund prices are a copy of the public history's newest that every open
// takes again (TPriceMemory::SyncSecuPrices), so the next open shows the newest price the history
// holds, and the clean-up can simply be run again.
//
// The writer is this test program started again, killed when the public database's journal is about
// to go during the clean-up.
#include "BookFixture.h"

#include "Price.h"
#include "TransObject.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <sqlite3.h>

#include <csignal>

namespace price_cleanup_kill_test {

using namespace booktest;

namespace {

const char *const KillVariable = "LARKSPEND_TEST_PURGE_KILL";

sqlite3_vfs *baseVfs = nullptr;
sqlite3_vfs killingVfs;
bool armed = false;

// Ends the process, as a kill would, when the public database's journal is deleted.
int deleteOrDie(sqlite3_vfs *, const char *Name, int SyncDir)
{
    if (armed && QByteArray(Name).endsWith("lslink.mdb-journal"))
        ::kill(::getpid(), SIGKILL);
    return baseVfs->xDelete(baseVfs, Name, SyncDir);
}

void installKillingVfs()
{
    baseVfs = sqlite3_vfs_find(nullptr);
    killingVfs = *baseVfs;
    killingVfs.zName = "killing";
    killingVfs.xDelete = deleteOrDie;
    sqlite3_vfs_register(&killingVfs, 1);
}

QStringList rows(jet::Connection &Connection, const QString &Sql)
{
    QStringList out;
    jet::Statement st = Connection.prepare(Sql);
    while (st.step())
        out << st.columnText(0);
    return out;
}

class PriceCleanupKill : public BookFixture
{
};

} // namespace

TEST_F(PriceCleanupKill, AKillBetweenTheTwoFilesCommitsLosesNoPriceTheBookNeeds)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    const TDateTime today = jetdate::today();
    TSecuritiesObj stock;
    stock.SecuCode = QStringLiteral("600777");
    stock.SecuName = QStringLiteral("某公司");
    stock.SecuType = 2;
    ASSERT_TRUE(stock.Save());
    for (int back : {30, 20, 10})
        ASSERT_GT(stock.AddPrice(nullptr, today - back, Currency::fromUnits(back)), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    book->CloseBook();

    QProcess writer;
    writer.setProgram(QCoreApplication::applicationFilePath());
    writer.setArguments({QStringLiteral("--gtest_filter=PriceCleanupKillChild.CleansUpUntilKilled")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(KillVariable),
               QStringList{install, home, QString::number(today - 5)}.join(QLatin1Char('|')));
    env.insert(QStringLiteral("LARKSPEND_TEST_KEEP_HOME"), QStringLiteral("1")); // this test's folders
    writer.setProcessEnvironment(env);
    writer.start();
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit)
        << "the clean-up ended without the kill: " << writer.readAll().toStdString();

    // The kill came between the two commits: the book's rows are gone, the public ones are not.
    {
        jet::Connection plain;
        plain.open(home, jet::OpenOptions());
        EXPECT_TRUE(rows(plain, QStringLiteral("SELECT MessureQuant FROM TBStdPrice WHERE ObjectID=%1").arg(stock.ID)).isEmpty());
        plain.attach(settings->GetLinkDBFile(), QStringLiteral("lslink"));
        EXPECT_EQ(rows(plain, QStringLiteral("SELECT count(*) FROM lslink.TBSecuPrice WHERE SecuCode='600777'")),
                  QStringList{QStringLiteral("3")});
    }

    // The next open: the public history kept its rows (its commit never came), and the book shows
    // its newest price again.
    ASSERT_EQ(checkAndOpen(home), 0) << boxes.size();
    jet::Connection &db = *settings->DBConnect()->GetConnection();
    const QString shared = QStringLiteral("SELECT Price FROM lslink.TBSecuPrice WHERE SecuCode='600777' ORDER BY PriceDate");
    const QString own = QStringLiteral("SELECT MessureQuant FROM TBStdPrice WHERE ObjectID=%1").arg(stock.ID);
    EXPECT_EQ(rows(db, shared), (QStringList{QStringLiteral("30"), QStringLiteral("20"), QStringLiteral("10")}));
    EXPECT_EQ(rows(db, own), QStringList{QStringLiteral("10")});
    EXPECT_EQ(rows(db, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});

    // Run again, the clean-up takes both.
    TPrice price;
    ASSERT_TRUE(price.PurgeSecuPrices(today - 5));
    EXPECT_TRUE(rows(db, shared).isEmpty());
    EXPECT_TRUE(rows(db, own).isEmpty());
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    book->CloseBook();
}

// The writer: run only by the test above, in a process of its own.
TEST(PriceCleanupKillChild, CleansUpUntilKilled)
{
    const QStringList args = qEnvironmentVariable(KillVariable).split(QLatin1Char('|'));
    if (args.size() != 3)
        GTEST_SKIP() << "run by the test above";
    installKillingVfs();
    SetMessageBoxHook([](const QString &, const QString &, int) { return IDOK; });
    TSettings settings(true, args[0]);
    TBook book(settings.DBConnect());
    QString hash;
    ASSERT_EQ(book.CanOpenBook(args[1], hash), 0);
    ASSERT_EQ(book.OpenBook(args[1], hash), 0);
    ASSERT_EQ(book.FinishShadowCopy(), TShadowCopyState::Done);
    armed = true;
    TPrice price;
    EXPECT_TRUE(price.PurgeSecuPrices(args[2].toDouble()));
    armed = false;
}

} // namespace price_cleanup_kill_test
