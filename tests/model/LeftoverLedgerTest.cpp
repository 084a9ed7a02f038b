// What the program removes as leftovers of killed runs: only the work files its own ledger says it
// made, still those files. Files of the user's that another program makes under names like the
// program's work files stay byte for byte through every open, start, write, backup, compaction and
// new book in their folder; the program's own work files left by a kill at any step (before and
// after its ledger has them, once they are made, midway through their writing, after their rename)
// are gone after the next open, start or write there, and the ledger with them.
#include "BookFiles.h"
#include "BookFixture.h"

#include "Leftovers.h"
#include "WholeFile.h"

#include "ForeignFiles.h"
#include "WriteFailures.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace booktest {
namespace leftover_ledger_test {
namespace {

class LeftoverLedgerTest : public BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        backups = folder.file(QStringLiteral("backups"));
        out = folder.file(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(backups));
        ASSERT_TRUE(QDir().mkpath(out));
    }

    struct Run
    {
        bool killed = false;
        bool done = false;
        QString err;
    };
    // The kill child's Operation with Other, killed right before its At-th removal, rename, link,
    // making, write or sync of a file under the test's folder (its ledger among them; Calls says
    // which besides removals and renames); 0: never.
    Run runChild(const QString &Operation, const QString &Other, int At, bool Unnamed,
                 const QString &Calls = QStringLiteral("link,create,write,sync"))
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LARKSPEND_KILL_SHIM));
        env.insert(QStringLiteral("LS_KILL_MATCH"), folder.path() + QLatin1Char('/'));
        env.insert(QStringLiteral("LS_KILL_CALLS"), Calls);
        env.insert(QStringLiteral("LS_KILL_AT"), QString::number(At));
        env.remove(QStringLiteral("LS_KILL_ARMED"));
        if (Unnamed)
            env.remove(QStringLiteral("LS_NO_UNNAMED"));
        else
            env.insert(QStringLiteral("LS_NO_UNNAMED"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(LARKSPEND_BOOK_KILL_CHILD), {Operation, install, home, Other});
        Run run;
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished(10000);
            run.err = QStringLiteral("the child did not finish");
            return run;
        }
        const QString stdOut = QString::fromUtf8(child.readAllStandardOutput());
        run.err = QString::fromUtf8(child.readAllStandardError());
        run.killed = child.exitStatus() == QProcess::CrashExit;
        run.done = !run.killed && child.exitCode() == 0 && stdOut.contains(QStringLiteral("done\n"));
        return run;
    }

    QString backups;
    QString out;
};

// The first table: each place the program cleans up, with files of every work-file kind that another
// program made in that folder (held by it or not, written meanwhile or not). Before, an open, a
// backup, a compaction, a new book and any write in the folder removed those nobody held.
TEST_F(LeftoverLedgerTest, FilesOfAnotherProgramNamedLikeWorkFilesStayThroughEveryCleanUp)
{
    testenv::ForeignFiles besideBook(testenv::ForeignFiles::EveryKindIn(books));
    testenv::ForeignFiles inBackups(testenv::ForeignFiles::EveryKindIn(backups));
    ASSERT_TRUE(besideBook.Ready() && inBackups.Ready());
    settings->SetBackupPath(backups);
    const QString backup = book->GetBackupFileName(home, false);

    struct Step
    {
        const char *Name;
        std::function<bool()> Run;
    };
    const std::vector<Step> steps{
        {"open", [&] { const bool opened = checkAndOpen(home) == 0; book->CloseBook(); return opened; }},
        {"start", [&] { RemoveLeftoversOfKilledRuns(); return true; }},
        {"open without unnamed files", [&] {
             wholefile_test::NoUnnamedFiles(true);
             const bool opened = checkAndOpen(home) == 0;
             book->CloseBook();
             wholefile_test::NoUnnamedFiles(false);
             return opened;
         }},
        {"export beside the book", [&] { return WriteWholeFile(books + QStringLiteral("/报表.xls"), "<table/>"); }},
        {"export without unnamed files", [&] {
             wholefile_test::NoUnnamedFiles(true);
             const bool written = WriteWholeFile(books + QStringLiteral("/报表.xls"), "<table/>");
             wholefile_test::NoUnnamedFiles(false);
             return written;
         }},
        {"backup", [&] { return book->BackupBook(home, backup, true); }},
        {"compaction", [&] { return book->CompactBook(home, QString()); }},
        {"new book beside it", [&] { return book->CreateBook(books + QStringLiteral("/新账簿.ls4")); }},
        {"restore beside it", [&] { return book->RestoreBook(backup, books + QStringLiteral("/恢复.ls4")); }},
    };
    for (const Step &step : steps) {
        EXPECT_TRUE(step.Run()) << step.Name;
        ASSERT_TRUE(besideBook.Write() && inBackups.Write());
        besideBook.ExpectWhole(step.Name);
        inBackups.ExpectWhole(step.Name);
    }
    EXPECT_FALSE(logText().contains(QStringLiteral("已删除中断的操作留下的临时文件"))) << logText().toStdString();
    EXPECT_EQ(RecordedWorkFiles(), QStringList());
}

// The second table: an export and a new book killed at each of their steps on the file system, with
// unnamed files and without. After the next open, start or write in the folder, nothing of the
// killed run is left there nor in the ledger, the target is whole (the older or the new one), and
// the files of another program there are as that program wrote them.
struct KillCase
{
    const char *Name;
    const char *Operation;
    const char *Target;
    bool Unnamed;
    const char *Calls; // the calls a kill may come before, besides removals and renames
};

class LeftoverLedgerKillTest : public LeftoverLedgerTest, public ::testing::WithParamInterface<KillCase>
{
};

// Whether File opens as a whole database.
bool wholeDatabase(const QString &File)
{
    try {
        jet::Connection c;
        jet::OpenOptions ro;
        ro.readOnly = true;
        c.open(File, ro);
        jet::Statement st = c.prepare(QStringLiteral("PRAGMA integrity_check"));
        return st.step() && st.columnText(0) == QLatin1String("ok");
    } catch (const std::exception &) {
        return false;
    }
}

// The work files the program names, in Folder: what a test looks for (the program never removes
// anything by such a look).
QStringList workFilesIn(const QString &Folder, const QStringList &Except)
{
    static const QRegularExpression name(QStringLiteral("^(~\\$.+\\.[A-Za-z0-9]{6}\\.(tmp|compact|copy)|\\..+\\.[A-Za-z0-9]{6}\\.part)$"));
    QStringList names = testenv::FolderEntries(Folder);
    names.removeIf([&](const QString &Name) { return Except.contains(Name) || !name.match(Name).hasMatch(); });
    return names;
}

TEST_P(LeftoverLedgerKillTest, WhatAKillAtAnyStepLeavesGoesAtTheNextOpenStartOrWrite)
{
    const KillCase &c = GetParam();
    const QString operation = QString::fromLatin1(c.Operation);
    const QString target = out + QLatin1Char('/') + QString::fromUtf8(c.Target);
    const bool isExport = operation == QLatin1String("export");
    testenv::ForeignFiles foreign(testenv::ForeignFiles::EveryKindIn(out));
    ASSERT_TRUE(foreign.Ready());
    const QStringList foreignNames = foreign.Names();
    // The target is there before: a kill leaves it whole, the older one or the new one.
    if (operation == QLatin1String("newbook"))
        ASSERT_TRUE(book->CreateBook(target));
    else if (operation == QLatin1String("backup"))
        ASSERT_TRUE(book->BackupBook(home, target, true));
    else
        testenv::writeAll(target, "older");
    const QByteArray older = fileHash(target);
    const QByteArray newer = QCryptographicHash::hash(QByteArray(1 << 20, 'x'), QCryptographicHash::Sha256);
    // What the killed run may have left: beside the target, and beside the book (a backup compacts
    // the book first).
    const auto ours = [&] { return workFilesIn(out, foreignNames) + workFilesIn(books, {}); };

    enum class Next { Open, Start, Write };
    constexpr int MaxSteps = 400;
    int kills = 0;
    int leftFile = 0;    // kills that left a work file under its name
    int leftRecord = 0;  // kills that left a record in the ledger
    bool ended = false;
    for (int at = 1; at <= MaxSteps && !ended; ++at) {
        SCOPED_TRACE(testing::Message() << c.Name << ", killed at step " << at);
        const Run run = runChild(operation, target, at, c.Unnamed, QString::fromLatin1(c.Calls));
        ASSERT_TRUE(run.killed || run.done) << run.err.toStdString();
        ended = run.done;
        kills += run.killed ? 1 : 0;
        leftFile += ours().isEmpty() ? 0 : 1;
        leftRecord += RecordedWorkFiles().isEmpty() ? 0 : 1;

        switch (Next(at % 3)) {
        case Next::Open:
            ASSERT_EQ(checkAndOpen(home), 0);
            book->CloseBook();
            break;
        case Next::Start:
            RemoveLeftoversOfKilledRuns();
            break;
        case Next::Write:
            // Into the target's folder; what was left beside the book waits for an open or a start.
            ASSERT_TRUE(WriteWholeFile(out + QStringLiteral("/另一个.txt"), "another"));
            EXPECT_EQ(workFilesIn(out, foreignNames), QStringList()) << run.err.toStdString();
            RemoveLeftoversOfKilledRuns();
            break;
        }
        EXPECT_EQ(ours(), QStringList()) << run.err.toStdString();
        EXPECT_EQ(RecordedWorkFiles(), QStringList()) << run.err.toStdString();
        if (isExport) {
            const QByteArray now = fileHash(target);
            EXPECT_TRUE(now == older || now == newer) << run.err.toStdString();
        } else {
            EXPECT_TRUE(wholeDatabase(target)) << run.err.toStdString();
        }
        ASSERT_TRUE(foreign.Write());
        foreign.ExpectWhole(std::string(c.Name) + " at step " + std::to_string(at));
        if (HasFatalFailure())
            return;
    }
    EXPECT_TRUE(ended) << "the operation never ran to its end";
    if (isExport) {
        EXPECT_EQ(fileHash(target), newer);
    }
    EXPECT_GT(kills, 3);
    EXPECT_GT(leftFile, 0) << "no kill left a work file";
    EXPECT_GT(leftRecord, leftFile) << "no kill came between the record and the file";
}

INSTANTIATE_TEST_SUITE_P(Writers, LeftoverLedgerKillTest,
                         ::testing::Values(KillCase{"Export", "export", "报表.xls", true, "link,create,write,sync"},
                                           KillCase{"ExportWithoutUnnamedFiles", "export", "报表.xls", false, "link,create,write,sync"},
                                           KillCase{"NewBook", "newbook", "新账簿.ls4", true, "link,create,write,sync"},
                                           KillCase{"NewBookWithoutUnnamedFiles", "newbook", "新账簿.ls4", false, "link,create,write,sync"},
                                           // The compaction and the copy write page by page: a kill at
                                           // their syncs and between the other steps.
                                           KillCase{"Backup", "backup", "家_备份.ls4k", true, "link,create,sync"}),
                         [](const ::testing::TestParamInfo<KillCase> &Info) { return std::string(Info.param.Name); });

// A record whose work file was replaced under its name by another file of the user's before the next
// open: that file stays, and the record goes.
TEST_F(LeftoverLedgerTest, AWorkFileReplacedUnderItsNameStaysAtTheNextOpen)
{
    const QString target = out + QStringLiteral("/新账簿.ls4");
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        // Killed right before its rename: the whole copy under its work name. Renames and removals
        // are counted alone: the ledger's syncs run on a thread of their own, and a count of them
        // would fall anywhere among the copy's steps.
        bool killedBeforeRename = false;
        for (int at = 1; at < 400 && !killedBeforeRename; ++at) {
            const Run run = runChild(QStringLiteral("newbook"), target, at, unnamed, QStringLiteral("-"));
            ASSERT_TRUE(run.killed) << run.err.toStdString();
            const QString last = run.err.trimmed().section(QLatin1Char('\n'), -1);
            killedBeforeRename = last.contains(QStringLiteral(": rename")) && last.endsWith(QStringLiteral(" -> ") + target);
        }
        ASSERT_TRUE(killedBeforeRename);
        QStringList left = testenv::FolderEntries(out);
        ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
        ASSERT_EQ(RecordedWorkFiles(), QStringList{out + QLatin1Char('/') + left[0]});
        const QString name = out + QLatin1Char('/') + left[0];
        ASSERT_TRUE(QFile::remove(name));
        testenv::writeAll(name, "the user's own notes");

        ASSERT_EQ(checkAndOpen(home), 0);
        book->CloseBook();
        EXPECT_EQ(testenv::readAll(name), QByteArray("the user's own notes"));
        EXPECT_EQ(RecordedWorkFiles(), QStringList());
        QFile::remove(name);
    }
}

} // namespace
} // namespace leftover_ledger_test
} // namespace booktest
