// A book survives a kill at any step of its close, backup, restore and compaction: a child runs the
// real operation and kills itself right before its Nth removal or rename of a file (the kill shim),
// for every N in turn; each time the book then opens through TBook with its last committed content,
// without the recovery's question, without a damaged file moved aside and without a journal left
// beside it.
#include "BookFixture.h"
#include "crashwriter/OneExpense.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <functional>
#include <random>

namespace booktest {
namespace book_kill_test {
namespace {

struct ChildRun
{
    bool done = false;   // the operation ended without a kill
    bool killed = false; // killed by the shim
    int saved = -1;      // the transactions the child had stored before the operation ("saved N")
    QString out;
    QString err;
};

class BookKillTest : public BookFixture
{
protected:
    // Runs the child's operation, killed right before the At-th removal or rename of a file under
    // the test's folder (0: never), or, with AfterMicroseconds of 0 or more, that long after the
    // operation began.
    ChildRun runChild(const QString &operation, const QString &other, int at, int afterMicroseconds = -1)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LARKSPEND_KILL_SHIM));
        env.insert(QStringLiteral("LS_KILL_MATCH"), folder.path() + QLatin1Char('/'));
        env.insert(QStringLiteral("LS_KILL_AT"), QString::number(at));
        env.remove(QStringLiteral("LS_KILL_ARMED"));
        child.setProcessEnvironment(env);
        QStringList args{operation, install, home};
        if (!other.isEmpty())
            args << other;
        child.start(QStringLiteral(LARKSPEND_BOOK_KILL_CHILD), args);
        ChildRun run;
        if (afterMicroseconds >= 0 && child.waitForStarted(10000)) {
            QByteArray seen;
            QElapsedTimer timer;
            timer.start();
            while (!seen.contains("armed\n") && child.state() == QProcess::Running && timer.elapsed() < 30000)
                if (child.waitForReadyRead(100))
                    seen += child.readAllStandardOutput();
            QThread::usleep(unsigned(afterMicroseconds));
            child.kill(); // SIGKILL, wherever it is
            run.out = QString::fromUtf8(seen);
        }
        if (!child.waitForStarted(10000) || !child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished(10000);
            run.err = QStringLiteral("the child did not finish");
            return run;
        }
        run.out += QString::fromUtf8(child.readAllStandardOutput());
        run.err = QString::fromUtf8(child.readAllStandardError());
        run.killed = child.exitStatus() == QProcess::CrashExit;
        run.done = !run.killed && child.exitCode() == 0 && run.out.contains(QStringLiteral("done\n"));
        run.saved = savedIn(run.out);
        return run;
    }

    // The transactions of the open book, as text.
    QString transactionsText()
    {
        return testenv::rowsText(*settings->DBConnect()->GetConnection(),
                                 QStringLiteral("SELECT ID, Description, Sum1 FROM TBTransaction ORDER BY ID"));
    }
    int transactionCount()
    {
        jet::Statement st = settings->DBConnect()->GetConnection()->prepare(QStringLiteral("SELECT count(*) FROM TBTransaction"));
        return st.step() ? int(st.columnInt(0)) : -1;
    }

    // Opens the book as the program does and reads its transactions; expects no question, no
    // message and no file moved aside, and no journal beside the book once it is closed again.
    QString openAndRead()
    {
        boxes.clear();
        QString text;
        const int opened = checkAndOpen(home);
        EXPECT_EQ(opened, 0);
        for (const ShownBox &box : boxes)
            ADD_FAILURE() << "a message at the open: " << box.text.toStdString();
        if (opened == 0) {
            text = transactionsText();
            book->CloseBook();
        }
        const QStringList names = bookFolder();
        for (const QString &name : names)
            EXPECT_FALSE(name.contains(QStringLiteral(".damaged-"))) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("-journal")));
        return text;
    }

    // A close killed right before it removes the rollback journal of its change back to a plain
    // file: a hot journal is left beside the book. Returns the transactions the book holds, 0 when
    // the state could not be made.
    int killCloseAtJournal()
    {
        return killChild(QStringLiteral("close"), home + QStringLiteral("-journal"), QStringLiteral("-journal"));
    }
    // Runs Operation killed at the first removal or rename of a file whose path contains Match;
    // returns the transactions the child had stored, 0 when it was not killed or Left is missing.
    int killChild(const QString &operation, const QString &match, const QString &left)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LARKSPEND_KILL_SHIM));
        env.insert(QStringLiteral("LS_KILL_MATCH"), match);
        env.insert(QStringLiteral("LS_KILL_AT"), QStringLiteral("1"));
        env.remove(QStringLiteral("LS_KILL_ARMED"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(LARKSPEND_BOOK_KILL_CHILD), {operation, install, home});
        if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::CrashExit) {
            ADD_FAILURE() << "the child was not killed: " << child.readAllStandardError().toStdString();
            return 0;
        }
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const int saved = savedIn(out);
        if (saved <= 0 || QFileInfo(home + left).size() <= 0) {
            ADD_FAILURE() << "the kill left no " << left.toStdString() << ": " << out.toStdString();
            return 0;
        }
        return saved;
    }
    // The number of the child's "saved N" line; -1 when there is none.
    static int savedIn(const QString &out)
    {
        for (const QString &line : out.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("saved ")))
                return line.mid(6).toInt();
        return -1;
    }

    // One round of Operation run by Run (given the backup file when the operation needs one): the
    // book before it, the run, and the book after it, which must open as the program opens it and
    // show the last committed transactions (for a restore: the book before it or the backup, whole).
    ChildRun killRound(const QString &operation, const std::function<ChildRun(const QString &other)> &run)
    {
        const bool withBackup = operation == QLatin1String("backup") || operation == QLatin1String("restore");
        if (operation == QLatin1String("restore") && backupText.isEmpty()) {
            // A backup with fewer transactions than the book will have.
            EXPECT_TRUE(book->BackupBook(home, backupFile(), true));
            EXPECT_EQ(checkAndOpen(home), 0);
            backupText = transactionsText();
            book->CloseBook();
        }
        if (operation == QLatin1String("restore") || operation == QLatin1String("compact"))
            addExpense();
        EXPECT_EQ(checkAndOpen(home), 0);
        const QString before = transactionsText();
        book->CloseBook();

        const ChildRun result = run(withBackup ? backupFile() : QString());
        EXPECT_TRUE(result.killed || result.done) << result.out.toStdString() << result.err.toStdString();
        const QString after = openAndRead();
        if (operation == QLatin1String("close") || operation == QLatin1String("backup")) {
            // The expense saved before the operation is in the book.
            EXPECT_GT(result.saved, 0) << result.out.toStdString() << result.err.toStdString();
            EXPECT_EQ(after.count(QLatin1Char('\n')), result.saved) << result.err.toStdString();
            EXPECT_TRUE(after.startsWith(before));
        } else if (operation == QLatin1String("restore")) {
            EXPECT_TRUE(after == before || after == backupText) << result.err.toStdString();
            if (result.done) {
                EXPECT_EQ(after, backupText);
            }
        } else {
            EXPECT_EQ(after, before) << result.err.toStdString();
        }
        if (operation == QLatin1String("backup") && QFileInfo::exists(backupFile())) {
            // A backup under its name is a whole one.
            jet::Connection c;
            jet::OpenOptions ro;
            ro.readOnly = true;
            c.open(backupFile(), ro);
            jet::Statement st = c.prepare(QStringLiteral("PRAGMA integrity_check"));
            EXPECT_TRUE(st.step() && st.columnText(0) == QLatin1String("ok"));
        }
        return result;
    }
    QString backupFile()
    {
        const QString file = folder.file(QStringLiteral("backups/Home_kill.ls4k"));
        QDir().mkpath(QFileInfo(file).path());
        return file;
    }
    QString backupText; // the transactions of the backup that a restore puts back

    // Adds one expense to the closed book through the program's own open and save.
    void addExpense()
    {
        ASSERT_EQ(checkAndOpen(home), 0);
        ASSERT_TRUE(killtest::SaveOneExpense(transactionCount()));
        book->CloseBook();
    }
};

class BookKillStepTest : public BookKillTest, public ::testing::WithParamInterface<const char *>
{
};

// The state a kill in the close leaves when it comes as the close removes the rollback journal of
// its change back to a plain file: a hot journal beside the book. A read-only look cannot roll it
// back; the book must still open whole, as committed.
TEST_F(BookKillTest, AKillWhileTheCloseRemovesItsJournalLeavesABookThatOpensWhole)
{
    const int saved = killCloseAtJournal();
    ASSERT_GT(saved, 0);
    const QByteArray shadowBefore = fileHash(shadowOf(home));

    // The check accepts it, the open shows every transaction, and nothing was restored.
    QString hash;
    EXPECT_EQ(book->CanOpenBook(home, hash), BookCheck::Accepted);
    for (const ShownBox &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    ASSERT_EQ(book->OpenBook(home, hash), 0);
    EXPECT_EQ(transactionCount(), saved);
    book->FinishShadowCopy();
    book->CloseBook();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("-journal")));
    for (const QString &name : bookFolder())
        EXPECT_FALSE(name.contains(QStringLiteral(".damaged-"))) << name.toStdString();
    EXPECT_NE(fileHash(shadowOf(home)), shadowBefore) << "the open made no new shadow copy";
}

// The same state opened without the check first (the program's start with a book given): the open
// itself must apply the journal, and never take the sound book for a damaged one.
TEST_F(BookKillTest, AHotJournalIsAppliedByAnOpenWithoutTheCheck)
{
    const int saved = killCloseAtJournal();
    ASSERT_GT(saved, 0);

    ASSERT_EQ(book->OpenBook(home, QString()), 0);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes[0].text.toStdString());
    EXPECT_EQ(transactionCount(), saved);
    book->CloseBook();
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("-journal")));
}

// The hot journal of a killed close met by the next backup, restore or compaction instead of an
// open: each works on the last committed book and leaves no journal beside it.
TEST_F(BookKillTest, ABackupRestoreOrCompactionAfterAKilledCloseWorksOnTheLastCommittedBook)
{
    for (const char *next : {"backup", "compact", "restore"}) {
        SCOPED_TRACE(next);
        addExpense();
        const QString backup = backupFile();
        ASSERT_TRUE(book->BackupBook(home, backup, true));
        const int saved = killCloseAtJournal();
        ASSERT_GT(saved, 0);
        const QString operation = QString::fromLatin1(next);
        if (operation == QLatin1String("backup")) {
            ASSERT_TRUE(book->BackupBook(home, backup, true));
            // The backup holds the last expense: it opens as the book would.
            ASSERT_TRUE(book->RestoreBook(backup, home));
        } else if (operation == QLatin1String("compact")) {
            ASSERT_TRUE(book->CompactBook(home, QString()));
        } else {
            ASSERT_TRUE(book->RestoreBook(backup, home));
        }
        EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("-journal")));
        const QString after = openAndRead();
        EXPECT_EQ(after.count(QLatin1Char('\n')), operation == QLatin1String("restore") ? saved - 1 : saved);
    }
}

// A program killed while the book is open leaves its last saves in the write-ahead log: they are
// part of the book at the next open.
TEST_F(BookKillTest, AKillWhileTheBookIsOpenLeavesItsLogAndTheBookOpensWithIt)
{
    const int saved = killChild(QStringLiteral("kill"), QStringLiteral("-"), QStringLiteral("-wal"));
    ASSERT_GT(saved, 0);
    QString hash;
    EXPECT_EQ(book->CanOpenBook(home, hash), BookCheck::Accepted);
    ASSERT_EQ(book->OpenBook(home, hash), 0);
    EXPECT_EQ(transactionCount(), saved);
    book->CloseBook();
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes[0].text.toStdString());
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("-wal")));
}

// A book damaged beyond what its hot journal holds goes to the recovery; the journal goes aside
// with it and none is left beside the copy put in its place, which opens.
TEST_F(BookKillTest, ADamagedBookWithAHotJournalIsRestoredWithoutAJournalBesideTheCopy)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    book->CloseBook();
    const int saved = killCloseAtJournal();
    ASSERT_GT(saved, 0);
    damageTablePage(home, QStringLiteral("TbHistory"), scratch);
    boxes.clear();

    // The check reads no page of that table; the open finds the damage.
    QString hash;
    book->CanOpenBook(home, hash);
    boxes.clear();
    ASSERT_EQ(book->OpenBook(home, hash), 0);
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("由于掉电"))) << boxes[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("-journal")));
    book->CloseBook();
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("-journal")));
    EXPECT_EQ(checkAndOpen(home), 0);
    book->CloseBook();
}

// A kill right before each removal and rename of a file, one after the other, until the operation
// runs to its end.
TEST_P(BookKillStepTest, AKillAtEveryStepLeavesTheLastCommittedBook)
{
    const QString operation = QString::fromLatin1(GetParam());
    constexpr int MaxSteps = 60;
    bool ended = false;
    int kills = 0;
    for (int at = 1; at <= MaxSteps && !ended; ++at) {
        SCOPED_TRACE(testing::Message() << "killed at step " << at);
        const ChildRun run = killRound(operation, [&](const QString &other) { return runChild(operation, other, at); });
        ended = run.done;
        kills += run.killed ? 1 : 0;
        if (HasFatalFailure())
            return;
    }
    EXPECT_TRUE(ended) << "the operation never ran to its end";
    EXPECT_GT(kills, 1) << "the operation was not killed on its way";
}

// The same operations killed at random moments, between the steps as much as at them.
TEST_P(BookKillStepTest, AKillAtARandomMomentLeavesTheLastCommittedBook)
{
    const QString operation = QString::fromLatin1(GetParam());
    const unsigned seed = std::random_device()();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    constexpr int Rounds = 8;
    for (int round = 0; round < Rounds; ++round) {
        const int after = std::uniform_int_distribution<int>(0, 30000)(random);
        SCOPED_TRACE(testing::Message() << "killed " << after << " microseconds into it");
        killRound(operation, [&](const QString &other) { return runChild(operation, other, 0, after); });
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, BookKillStepTest, ::testing::Values("close", "backup", "restore", "compact"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// A kill at every step of the recovery of a damaged book from its shadow copy: the next open (as the
// program goes on after its check) always ends with the copy's content in the book's place, never
// with no book under its name.
TEST_F(BookKillTest, AKillAtEveryStepOfTheRecoveryLeavesABookThatOpens)
{
    constexpr int MaxSteps = 80;
    bool ended = false;
    int kills = 0;
    for (int at = 1; at <= MaxSteps && !ended; ++at) {
        SCOPED_TRACE(testing::Message() << "recovery killed at step " << at);
        // The shadow copy holds the book as it is now; one more expense goes into the book, whose
        // page of a table is then damaged.
        ASSERT_EQ(checkAndOpen(home), 0);
        ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
        const QString shadowText = transactionsText();
        ASSERT_TRUE(killtest::SaveOneExpense(transactionCount()));
        book->CloseBook();
        damageTablePage(home, QStringLiteral("TbHistory"), scratch);

        const ChildRun run = runChild(QStringLiteral("recover"), QString(), at);
        ASSERT_TRUE(run.killed || run.done) << run.out.toStdString() << run.err.toStdString();
        ended = run.done;
        kills += run.killed ? 1 : 0;

        // The program's way: the check, then the open for every result that goes on to it.
        boxes.clear();
        answerYes = true;
        QString hash;
        const int check = book->CanOpenBook(home, hash);
        ASSERT_TRUE(check == BookCheck::Accepted || check == BookCheck::NotABook || check == BookCheck::Damaged
                    || check == BookCheck::Unreadable || check == BookCheck::OpenFailed)
            << "check " << check << ": " << (boxes.empty() ? std::string() : boxes[0].text.toStdString()) << "\n"
            << run.err.toStdString();
        ASSERT_EQ(book->OpenBook(home, hash), 0) << run.err.toStdString();
        EXPECT_EQ(transactionsText(), shadowText) << run.err.toStdString();
        book->CloseBook();
        EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("-journal")));
        for (const QString &name : bookFolder())
            if (name.contains(QStringLiteral(".damaged-")))
                QFile::remove(QDir(books).filePath(name));
    }
    EXPECT_TRUE(ended) << "the recovery never ran to its end";
    EXPECT_GT(kills, 1);
}

} // namespace
} // namespace book_kill_test
} // namespace booktest
