// SQLite's check of a book's pages reports a page it could not read as a finding, in the same text
// as the damage it finds: a page the disk failed is the disk's reason, and only real damage is
// damage (a book taken for damaged is offered for replacing with its copy).
#include "BusinessUT.h"

#include "FailingVfs.h"
#include "JetConnection.h"
#include "JetError.h"
#include "TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

QString quickCheck(const QString &Book)
{
    jet::Connection c;
    jet::OpenOptions ro;
    ro.readOnly = true;
    c.open(Book, ro);
    jet::Statement check = c.prepare(QStringLiteral("PRAGMA quick_check"));
    QStringList findings;
    while (check.step())
        findings << check.columnText(0);
    return findings.join(QLatin1Char('\n'));
}

TEST(PageCheckFindingTest, APageTheDiskCannotReadIsTheDisksReasonAndDamageIsNot)
{
    testenv::TempFolder folder;
    const QString book = folder.file(QStringLiteral("Home.ls4"));
    ASSERT_TRUE(QFile::copy(testenv::dataDir() + QStringLiteral("/blank4"), book));
    QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(quickCheck(book), QStringLiteral("ok"));

    // Pages 11 to 20 cannot be read; the others (the header and the schema's pages) can. The check
    // fails with the disk's error, or reports the pages it could not read as findings: either way
    // the disk's reason.
    {
        testenv::FailingVfs broken(book, testenv::FailingVfs::BrokenFrom{40960, 40960});
        QString unread;
        int disk = 0;
        try {
            unread = quickCheck(book);
            disk = CheckFindingDiskErrno(unread);
        } catch (const jet::Error &e) {
            unread = e.message();
            disk = DiskFailureErrno(e);
        }
        EXPECT_NE(unread, QStringLiteral("ok"));
        EXPECT_EQ(disk, EIO) << unread.toStdString();
    }

    // The same pages written over with bytes that are no page: damage, not the disk.
    QFile file(book);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(40960));
    ASSERT_EQ(file.write(QByteArray(40960, '\x5a')), 40960);
    file.close();
    try {
        const QString damaged = quickCheck(book);
        EXPECT_NE(damaged, QStringLiteral("ok"));
        EXPECT_EQ(CheckFindingDiskErrno(damaged), 0) << damaged.toStdString();
    } catch (const jet::Error &e) {
        EXPECT_TRUE(IsDamagedDatabaseError(e)) << e.message().toStdString();
        EXPECT_EQ(DiskFailureErrno(e), 0);
    }
}

} // namespace
