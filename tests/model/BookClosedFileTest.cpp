// A book the program has closed is one self-contained file in rollback-journal mode, which a reader
// who may not write its folder opens read-only.
#include "BookFixture.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace book_closed_file_test {

using namespace booktest;

namespace {

// Bytes 18 and 19 of an SQLite header: 1 for the rollback journal, 2 for the write-ahead log.
std::pair<int, int> journalVersions(const QString &file)
{
    const QByteArray head = testenv::readAll(file).left(100);
    if (head.size() < 20)
        return {-1, -1};
    return {int(head.at(18)), int(head.at(19))};
}

class ClosedBookTest : public BookFixture
{
};

TEST_F(ClosedBookTest, AClosedBookIsOnePlainFileInRollbackJournalMode)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    settings->DBConnect()->GetConnection()->execute(QStringLiteral("UPDATE TBCategory SET Description='changed' WHERE ID=110"));
    ASSERT_TRUE(QFileInfo::exists(home + QStringLiteral("-wal"))) << "an open book keeps its write-ahead log";
    book->CloseBook();

    EXPECT_EQ(journalVersions(home), std::make_pair(1, 1));
    for (const char *side : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(home + QLatin1String(side))) << side;
    // The change is in the file itself.
    jet::Connection reader;
    jet::OpenOptions readOnly;
    readOnly.readOnly = true;
    reader.open(home, readOnly);
    jet::Statement st = reader.prepare(QStringLiteral("SELECT Description FROM TBCategory WHERE ID=110"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnText(0), QStringLiteral("changed"));
}

TEST_F(ClosedBookTest, AReaderWhoCannotWriteTheFolderOpensTheClosedBook)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty())
        GTEST_SKIP() << "no sqlite3 tool to read the book with";
    ASSERT_EQ(checkAndOpen(home), 0);
    book->CloseBook();

    // A folder open to every user for reading only; the reader runs as another user when we are root.
    QByteArray pattern("/tmp/larkspend-readonly-XXXXXX");
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const QString shared = QString::fromLocal8Bit(pattern);
    const QString copy = shared + QStringLiteral("/Home.ls4");
    ASSERT_TRUE(QFile::copy(home, copy));
    ::chmod(QFile::encodeName(copy).constData(), 0644);
    ::chmod(pattern.constData(), 0555);
    const bool root = ::geteuid() == 0;

    QProcess run;
    run.setProgram(tool);
    run.setArguments({QStringLiteral("-readonly"), copy, QStringLiteral("SELECT count(*) FROM TBCategory;")});
    if (root)
        run.setChildProcessModifier([] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(99);
        });
    run.start();
    ASSERT_TRUE(run.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(run.readAllStandardOutput()).trimmed();
    const QString err = QString::fromLocal8Bit(run.readAllStandardError()).trimmed();
    const int code = run.exitCode();

    ::chmod(pattern.constData(), 0700);
    QDir(shared).removeRecursively();
    if (code == 99)
        GTEST_SKIP() << "cannot run the reader as another user";
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_GT(out.toInt(), 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
}

} // namespace
} // namespace book_closed_file_test
