#include "PdfPrint.h"

#include "WriteFailures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pdf_file_test {

namespace {

QByteArray contentOf(const QString &File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool paintSomething(QPrinter &Printer)
{
    QPainter painter;
    if (!painter.begin(&Printer))
        return false;
    painter.drawText(100, 100, QStringLiteral("家庭现金 1,234.50"));
    return painter.end();
}

} // namespace

// The target lies in a folder everybody may write (a shared folder, /tmp): whoever may write there
// can swap any name in it for a link between the steps of the write. The file the printer writes
// by name must not lie there, or a link put in its place sends the household's amounts elsewhere.
TEST(PdfFile, ThePrinterNeverWritesByNameIntoAFolderOthersMayWrite)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString shared = root.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    const QString victim = root.filePath(QStringLiteral("victim.txt"));
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("mine");
    }
    const QString target = shared + QStringLiteral("/资产统计.pdf");

    QString written;
    bool swapped = false;
    ASSERT_TRUE(WritePdfFile(target, [&](QPrinter &Printer) {
        written = Printer.outputFileName();
        const QFileInfo where(written);
        // The other user can only change names in the shared folder itself.
        if (QDir(where.absolutePath()) == QDir(shared)) {
            QFile::remove(written);
            swapped = QFile::link(victim, written);
        }
        return paintSomething(Printer);
    }));

    EXPECT_FALSE(swapped) << written.toStdString();
    EXPECT_EQ(contentOf(victim), QByteArray("mine"));
    // The printer's file has no name in any folder: it is a descriptor of this process's own.
    EXPECT_TRUE(written.startsWith(QStringLiteral("/proc/self/fd/"))) << written.toStdString();
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_TRUE(contentOf(target).startsWith("%PDF"));
    // Nothing is left beside the target.
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(target).fileName()});
}

// Whatever another user who may write the shared folder puts there while the page prints (the
// folders and files that appear swapped for links to a folder of this user's, a link under the
// target's name): nothing of this user's is written through it or removed.
TEST(PdfFile, LinksPlantedInASharedFolderReachNothingOfTheUsers)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString shared = root.filePath(QStringLiteral("shared"));
    const QString scratch = root.filePath(QStringLiteral("scratch"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QDir().mkpath(scratch));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    for (const char *name : {"a.txt", "资产统计.pdf"}) {
        QFile f(QDir(scratch).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    const QString target = shared + QStringLiteral("/资产统计.pdf");
    // Under the target's name: a link to a file of the user's.
    ASSERT_TRUE(QFile::link(QDir(scratch).filePath(QStringLiteral("资产统计.pdf")), target));
    ASSERT_TRUE(WritePdfFile(target, [&](QPrinter &Printer) {
        // Everything that appeared in the shared folder is moved away and replaced by a link to the
        // scratch folder.
        const QStringList names = QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            const QString path = QDir(shared).filePath(name);
            if (path == target)
                continue;
            QFile::rename(path, root.filePath(QStringLiteral("moved-") + name));
            QFile::link(scratch, path);
        }
        return paintSomething(Printer);
    }));
    EXPECT_EQ(QDir(scratch).entryList(QDir::Files, QDir::Name), (QStringList{QStringLiteral("a.txt"), QStringLiteral("资产统计.pdf")}));
    EXPECT_EQ(contentOf(QDir(scratch).filePath(QStringLiteral("a.txt"))), QByteArray("mine"));
    EXPECT_EQ(contentOf(QDir(scratch).filePath(QStringLiteral("资产统计.pdf"))), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_TRUE(contentOf(target).startsWith("%PDF"));
}

class PdfFileDiskTest : public ::testing::TestWithParam<int>
{
};

// Every failed write of the PDF over an older one: the write says it failed and the older file stays.
TEST_P(PdfFileDiskTest, EveryFailedWriteKeepsTheOlderFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString target = root.filePath(QStringLiteral("old.pdf"));
    ASSERT_TRUE(WritePdfFile(target, paintSomething));
    const QByteArray older = contentOf(target);
    const auto paintMore = [](QPrinter &Printer) {
        QPainter painter;
        if (!painter.begin(&Printer))
            return false;
        for (int page = 0; page < 3; ++page) {
            if (page > 0)
                Printer.newPage();
            for (int line = 0; line < 60; ++line)
                painter.drawText(100, 100 + line * 40, QStringLiteral("第%1页 现金 %2").arg(page).arg(line * 1234.5));
        }
        return painter.end();
    };
    const int failed = testenv::FailEveryCall(GetParam(), [&] { return WritePdfFile(target, paintMore); }, [&](int At) {
        EXPECT_EQ(contentOf(target), older) << "call " << At;
        EXPECT_EQ(testenv::FolderEntries(root.path()), QStringList{QStringLiteral("old.pdf")}) << "call " << At;
    });
    EXPECT_GE(failed, 3);
    EXPECT_NE(contentOf(target), older);
}

INSTANTIATE_TEST_SUITE_P(Errors, PdfFileDiskTest, ::testing::Values(ENOSPC, EIO));

// A failed paint leaves the older file as it was and nothing beside it.
TEST(PdfFile, AFailedPaintLeavesTheOlderFileAndNoTemporaryFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString target = root.filePath(QStringLiteral("old.pdf"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older");
    }
    EXPECT_FALSE(WritePdfFile(target, [](QPrinter &) { return false; }));
    EXPECT_EQ(contentOf(target), QByteArray("older"));
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("old.pdf")});
}

} // namespace pdf_file_test
