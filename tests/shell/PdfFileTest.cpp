#include "PdfPrint.h"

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
    // It was written under the target's name in a folder of this user's alone, beside the target.
    EXPECT_EQ(QFileInfo(written).fileName(), QFileInfo(target).fileName());
    EXPECT_EQ(QFileInfo(QFileInfo(written).absolutePath()).absolutePath(), QFileInfo(shared).absoluteFilePath());
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_TRUE(contentOf(target).startsWith("%PDF"));
    // Nothing is left beside the target.
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(target).fileName()});
}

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
