#include "BusinessUT.h"

#include "BookHolder.h"
#include "EntityBook.h"
#include "LockWatch.h"

#include "DBAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <pwd.h>
#include <sys/mount.h>
#include <unistd.h>

namespace business_ut_test {

using entitytest::EntityBook;

namespace {

// An entity class that overrides nothing: the base behaviour itself.
class BaseOnly : public TBaseObject
{
};

} // namespace

// ------------------------------------------------------------------------------------------------
// Queries and the entity base

TEST_F(EntityBook, QueriesBindToTheConnectionDesignatedWhenTheyAreMade)
{
    TLsQuery bound;
    EXPECT_EQ(bound.GetConnection(), &conn);
    EXPECT_TRUE(bound.HasRecords(QStringLiteral("select * from TBSystem")));

    CurrentConnection = nullptr;
    TLsQuery unbound;
    EXPECT_EQ(unbound.GetConnection(), nullptr);
    CurrentConnection = &conn;
    EXPECT_EQ(unbound.GetConnection(), nullptr); // bound once, at construction
}

TEST_F(EntityBook, TheBaseStoresNothingRefusesDeleteAndHasNoLoad)
{
    const int before = count(QStringLiteral("from TBMemoTemp"));
    BaseOnly entity;
    EXPECT_TRUE(entity.OwnsQuery);
    EXPECT_FALSE(entity.Loaded);
    EXPECT_EQ(entity.Query->GetConnection(), &conn);
    entity.ID = 5;
    entity.Clear();
    EXPECT_EQ(entity.ID, 0);
    EXPECT_TRUE(entity.Save());
    EXPECT_FALSE(entity.Delete());
    EXPECT_THROW(entity.Load(1), EAbstractError);
    EXPECT_EQ(DataChangeCount, 0);
    EXPECT_EQ(count(QStringLiteral("from TBMemoTemp")), before);
}

TEST_F(EntityBook, AListBorrowsAGivenQueryAndRebindsIt)
{
    TDBConnect other;
    TLsQuery given;
    given.SetConnection(&other);
    {
        TBaseListQ list(&given);
        EXPECT_FALSE(list.OwnsQuery);
        EXPECT_EQ(list.Query, &given);
        EXPECT_EQ(given.GetConnection(), &conn);
        ASSERT_TRUE(list.Query->OpenSQL(QStringLiteral("select * from TBSystem")));
    }
    // The list is gone; the borrowed query is the caller's, still open for its grid.
    EXPECT_TRUE(given.GetActive());
    EXPECT_GT(given.RecordCount(), 0);

    TBaseListQ own;
    EXPECT_TRUE(own.OwnsQuery);
    ASSERT_NE(own.Query, nullptr);
    EXPECT_EQ(own.Query->GetConnection(), &conn);
}

TEST_F(EntityBook, MarkBookChangedAdvancesTheCounter)
{
    DataChangeCount = 1; // a book was opened
    MarkBookChanged();
    MarkBookChanged();
    EXPECT_EQ(DataChangeCount, 3);
}

// ------------------------------------------------------------------------------------------------
// All-or-nothing units

TEST_F(EntityBook, AUnitLeftWithoutCommitUndoesItsStatements)
{
    const int before = count(QStringLiteral("from TBMemoTemp"));
    {
        TSaveUnit unit(q.get());
        ASSERT_TRUE(unit.Started());
        exec(QStringLiteral("insert into TBMemoTemp(Name) values(\"a\")"));
        exec(QStringLiteral("insert into TBMemoTemp(Name) values(\"b\")"));
    }
    EXPECT_EQ(count(QStringLiteral("from TBMemoTemp")), before);
    EXPECT_EQ(conn.TransLevel(), 0);

    {
        TSaveUnit unit(q.get());
        exec(QStringLiteral("insert into TBMemoTemp(Name) values(\"a\")"));
        EXPECT_TRUE(unit.Commit());
        EXPECT_FALSE(unit.Commit()); // once
    }
    EXPECT_EQ(count(QStringLiteral("from TBMemoTemp")), before + 1);
}

TEST_F(EntityBook, AnInnerUnitRollsBackOnlyItsOwnStatements)
{
    const int before = count(QStringLiteral("from TBMemoTemp"));
    {
        TSaveUnit outer(q.get());
        exec(QStringLiteral("insert into TBMemoTemp(Name) values(\"outer\")"));
        {
            TSaveUnit inner(q.get());
            exec(QStringLiteral("insert into TBMemoTemp(Name) values(\"inner\")"));
        }
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(count(QStringLiteral("from TBMemoTemp")), before + 1);
    EXPECT_EQ(value(QStringLiteral("select Name from TBMemoTemp where ID=(select max(ID) from TBMemoTemp)"),
                    QStringLiteral("Name")),
              QStringLiteral("outer"));
}

// A save refused because another program holds the book (a write of its is under way): the text of
// the refused save says who holds it, by user, program and process.
TEST_F(EntityBook, ASaveRefusedForABookAnotherProgramHoldsSaysWhoHoldsIt)
{
    testenv::BookHolder holder(templateBook.file(), testenv::BookHolder::Write);
    ASSERT_TRUE(holder.ready()) << holder.why().toStdString();
    ClearLastDiskFailure();
    {
        TSaveUnit unit(q.get());
        EXPECT_FALSE(q->ExecSQL(QStringLiteral("insert into TBMemoTemp(Name) values(\"a\")")));
    }
    const QString user = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    EXPECT_EQ(SaveFailureText(QStringLiteral("保存失败！")),
              QStringLiteral("保存失败！\n账簿正在被其他程序或用户使用：用户 %1 的程序 ls_book_holder（进程号 %2）").arg(user).arg(holder.pid()));
}

// The reason of a save the disk failed (EIO) asks whether the book's file system turned read-only,
// with the book open: the locks SQLite holds on the book and its index stay, or another member's
// program would take the open book for one nobody holds.
TEST_F(EntityBook, TheReasonOfASaveTheDiskFailedKeepsTheLocksOnTheBook)
{
    exec(QStringLiteral("insert into TBMemoTemp(Name) values(\"a\")"));
    const int book = testenv::PosixLocksOn(templateBook.file());
    const int index = testenv::PosixLocksOn(templateBook.file() + QStringLiteral("-shm"));
    ASSERT_GT(book + index, 0);
    for (const int code : {SQLITE_IOERR_WRITE, SQLITE_IOERR_FSYNC, SQLITE_IOERR_LOCK}) {
        EXPECT_EQ(DatabaseDiskReason(code, EIO), QStringLiteral("磁盘读写错误")) << code;
        EXPECT_EQ(testenv::PosixLocksOn(templateBook.file()), book) << code;
        EXPECT_EQ(testenv::PosixLocksOn(templateBook.file() + QStringLiteral("-shm")), index) << code;
    }
}

TEST_F(EntityBook, AUnitWithoutAConnectionDoesNotStart)
{
    TBaseQuery loose;
    TSaveUnit unit(&loose);
    EXPECT_FALSE(unit.Started());
    EXPECT_FALSE(unit.Commit());
}

// ------------------------------------------------------------------------------------------------
// Helpers

TEST(BusinessHelpers, SqlFormatLeavesPercentSignsOfArgumentsAlone)
{
    EXPECT_EQ(SqlFormat("a=\"%s\" and b=%d", qUtf8Printable(QStringLiteral("50%d 省%s")), 7),
              QStringLiteral("a=\"50%d 省%s\" and b=7"));
    EXPECT_EQ(SqlFormat("r=%.2f", 3.14159), QStringLiteral("r=3.14"));
}

TEST(BusinessHelpers, TextToIntReadsDecimalAndHexOnly)
{
    struct Case
    {
        const char *text;
        bool ok;
        int value;
    } cases[] = {{"12", true, 12}, {" -5 ", true, -5}, {"$1F", true, 31}, {"", false, 0}, {"1.5", false, 0}, {"x", false, 0}};
    for (const Case &c : cases) {
        int v = 0;
        EXPECT_EQ(TextToInt(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// The reason SQLite's failures give the user, from the result code and the errno of the failed
// call. A book whose file system turned read-only: SQLite falls back to a read-only descriptor, and
// the write lock on it fails with EBADF; that is a read-only file system, not a broken disk. A new
// file the held-file layer could not mark gives the errno of that write under SQLITE_CANTOPEN.
struct ReasonCase
{
    const char *name;
    int code;
    int systemErrno;
    bool readOnlyBook;
    const char *reason;
};

void PrintTo(const ReasonCase &c, std::ostream *os) { *os << c.name; }

class DiskReasonTest : public ::testing::TestWithParam<ReasonCase>
{
};

TEST_P(DiskReasonTest, NamesTheCause)
{
    const ReasonCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray mountPoint = QFile::encodeName(folder);
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    struct Unmount
    {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{mountPoint};
    const QString book = folder + QStringLiteral("/家庭.ls4");
    {
        QFile f(book);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    if (c.readOnlyBook)
        ASSERT_EQ(::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr), 0)
            << std::strerror(errno);
    TDBConnect conn;
    conn.SetDatabase(book);
    TDBConnect *const saved = CurrentConnection;
    CurrentConnection = &conn;
    EXPECT_EQ(DatabaseDiskReason(c.code, c.systemErrno), QString::fromUtf8(c.reason));
    CurrentConnection = saved;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, DiskReasonTest,
    ::testing::Values(ReasonCase{"LockOnReadOnlyBook", SQLITE_IOERR_LOCK, EBADF, true, "文件系统只读"},
                      ReasonCase{"IoOnReadOnlyBook", SQLITE_IOERR, EBADF, true, "文件系统只读"},
                      ReasonCase{"LockOnWritableBook", SQLITE_IOERR_LOCK, EBADF, false, "磁盘读写错误"},
                      ReasonCase{"WriteRefusedReadOnly", SQLITE_IOERR_WRITE, EROFS, false, "文件系统只读"},
                      ReasonCase{"SharedMemoryOnFullDisk", SQLITE_IOERR_SHMSIZE, ENOSPC, false, "磁盘空间不足"},
                      ReasonCase{"WriteOnFullDisk", SQLITE_IOERR_WRITE, ENOSPC, false, "磁盘空间不足"},
                      ReasonCase{"MarkOnFullDisk", SQLITE_CANTOPEN, ENOSPC, false, "磁盘空间不足"},
                      ReasonCase{"MarkOnReadOnlyDisk", SQLITE_CANTOPEN, EROFS, false, "文件系统只读"},
                      ReasonCase{"MarkOnBrokenDisk", SQLITE_CANTOPEN, EIO, false, "磁盘读写错误"},
                      ReasonCase{"MissingFile", SQLITE_CANTOPEN, ENOENT, false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace business_ut_test
