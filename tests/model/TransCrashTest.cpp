// A writer killed at any moment leaves a sound book with whole transactions only.
#include "ModelBook.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

namespace trans_crash_test {

using namespace modeltest;

namespace {

// Returns -1 when the query yields no row. A count is never negative, so a missing row cannot pass
// for the expected 0.
qint64 scalar(TDBConnect &conn, const QString &sql)
{
    jet::Statement st = conn.GetConnection()->prepare(sql);
    return st.step() ? st.columnInt(0) : -1;
}

// Reads just the first row, which is enough for integrity_check: it answers with the single row
// "ok" or with rows naming the problems.
QString text(TDBConnect &conn, const QString &sql)
{
    jet::Statement st = conn.GetConnection()->prepare(sql);
    return st.step() ? st.columnText(0) : QString();
}

// Waits for the writer's "ready" line; false when it ends or stays silent.
bool waitForReady(QProcess &child, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        while (child.canReadLine())
            if (child.readLine().trimmed() == "ready")
                return true;
        // Checked after the buffered lines are drained, so a "ready" written just before the
        // process ended still counts.
        if (child.state() == QProcess::NotRunning)
            return false;
        // Waits in slices of 100 ms so that the total timeout and the process state are looked at
        // again in between.
        child.waitForReadyRead(100);
    }
    return false;
}

TEST(TransCrashTest, AWriterKilledAtRandomMomentsLeavesOnlyWholeTransactions)
{
    testenv::TempFolder folder;
    ASSERT_TRUE(folder.isValid());
    const QString book = copyTemplateBook(folder, QStringLiteral("Crash.ls4"));
    ASSERT_FALSE(book.isEmpty());
    const QString logFolder = folder.file(QStringLiteral("log"));
    ASSERT_TRUE(QDir().mkpath(logFolder));
    TErrProcess::SetLogFolder(logFolder);
    SetDBProgramPath(testenv::programDir());

    const unsigned seed = std::random_device()();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);

    constexpr int Rounds = 10;
    // The rounds share one book, so each writer after the first starts on what the previous kill
    // left behind.
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        QProcess child;
        child.start(QStringLiteral(LARKSPEND_CRASH_WRITER),
                    {book, testenv::programDir(), logFolder, QString::number(seed + unsigned(round))});
        ASSERT_TRUE(child.waitForStarted(10000));
        const bool ready = waitForReady(child, 20000);
        // A failing ASSERT returns from the test at once, so the silent child is ended before it.
        if (!ready) {
            child.kill();
            child.waitForFinished(5000);
        }
        ASSERT_TRUE(ready) << child.readAllStandardError().toStdString();
        // Let it write for a random while, then kill it wherever it is.
        QThread::msleep(std::uniform_int_distribution<unsigned>(0, 40)(random));
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));
        // A writer that stopped by itself failed a save.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();

        // Opened once the writer is gone; SQLite then rolls back an unfinished transaction from
        // its journal.
        TDBConnect conn;
        conn.SetDatabase(book);
        conn.Open();
        EXPECT_EQ(text(conn, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // Sum1 is compared with the number of lines: a header with 3 and two stored lines is
        // counted. NULL needs its own test because NULL <> 2 is not true in SQL.
        EXPECT_EQ(scalar(conn, QStringLiteral("SELECT count(*) FROM TBTransaction h WHERE h.Sum1 IS NULL OR h.Sum1 <> "
                                              "(SELECT count(*) FROM TBStatement s WHERE s.TransID = h.ID)")),
                  0)
            << "a header without all its lines";
        EXPECT_EQ(scalar(conn, QStringLiteral("SELECT count(*) FROM TBStatement s WHERE NOT EXISTS "
                                              "(SELECT 1 FROM TBTransaction h WHERE h.ID = s.TransID)")),
                  0)
            << "a line without its header";
        // The inner join drops lines without a header; the query before this one counts those.
        EXPECT_EQ(scalar(conn, QStringLiteral("SELECT count(*) FROM TBStatement s JOIN TBTransaction h "
                                              "ON h.ID = s.TransID WHERE s.TransDate <> h.TDate")),
                  0)
            << "a line on another date than its header";
        // On an empty table the three counts above would be 0 too and prove nothing.
        EXPECT_GT(scalar(conn, QStringLiteral("SELECT count(*) FROM TBTransaction")), 0);
        conn.Close();
        if (HasFailure())
            break;
    }
    // Both settings outlive the test, so they are cleared for the tests that follow in the same
    // process.
    SetDBProgramPath(QString());
    TErrProcess::SetLogFolder(QString());
}

} // namespace
} // namespace trans_crash_test
