// The exporter and the importer on a disk that refuses writes: the export never says it succeeded
// and keeps the older file, and both say why.
#include "ExchangeFixture.h"

#include "ExportDataUFM.h"
#include "ImportDataUFM.h"
#include "ImportUt.h"
#include "IncExp.h"

#include "FailingVfs.h"
#include "SmallDisk.h"
#include "Gbk.h"
#include "WriteFailures.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

namespace exchange_disk_failure_test {

using namespace exchangetest;

struct DiskCase
{
    int Errno;
    const char *Reason;
};

class ExchangeDiskFailureTest : public ExchangeTest, public ::testing::WithParamInterface<DiskCase>
{
protected:
    QString reason() const { return QString::fromUtf8(GetParam().Reason); }
    int exportAll(const QString &File, QString *Why = nullptr)
    {
        TExport exporter;
        exporter.SelectAllKinds();
        exporter.EndDate = jetdate::encodeDate(2999, 1, 1);
        const int result = exporter.ExportToFile(File, nullptr);
        if (Why)
            *Why = exporter.FailReason;
        return result;
    }
    QString lastBox() const { return boxes.empty() ? QString() : boxes.back().text; }
    // An expense of Amount in cash, saved as the program saves it.
    void spend(double Amount, int Day, const QString &Description)
    {
        TIncExp expense;
        expense.SetAcctID(Cash);
        expense.SetCategory(Meals);
        expense.SetSum(Currency::fromDouble(Amount));
        expense.Description = Description;
        expense.TDate = jetdate::encodeDate(2024, 3, 1) + Day;
        ASSERT_TRUE(expense.Save());
    }
    int transactions() { return testenv::TemplateBookTest::count(QStringLiteral("TBTransaction")); }
};

TEST_P(ExchangeDiskFailureTest, EveryFailedWriteOfAnExportKeepsTheOlderExport)
{
    for (int i = 0; i < 40; ++i)
        spend(12.5 + i, i, QStringLiteral("午饭%1").arg(i));
    ASSERT_EQ(exportAll(outFile), 0);
    const QByteArray older = testenv::readAll(outFile);
    spend(99, 50, QStringLiteral("晚饭"));
    const int failed = testenv::FailEveryCall(GetParam().Errno, [&] { return exportAll(outFile) == 0; }, [&](int At) {
        EXPECT_EQ(testenv::readAll(outFile), older) << "call " << At;
        EXPECT_EQ(testenv::FolderEntries(folder.file(QStringLiteral("out"))), QStringList{QStringLiteral("export.xml")})
            << "call " << At;
    });
    EXPECT_GE(failed, 3);
    EXPECT_NE(testenv::readAll(outFile), older);
    EXPECT_TRUE(testenv::readAll(outFile).contains(gbk::encode(QStringLiteral("晚饭"))));
}

TEST_P(ExchangeDiskFailureTest, TheExportDialogSaysWhyAndNeverSaysItSucceeded)
{
    ASSERT_EQ(exportAll(outFile), 0);
    const QByteArray older = testenv::readAll(outFile);
    TExportDataFm dialog;
    dialog.show();
    QCoreApplication::processEvents();
    dialog.edName->setText(outFile);
    answerYes = true; // "文件已经存在，是否覆盖？"
    boxes.clear();
    wholefile_test::FailCall(1, GetParam().Errno);
    dialog.BtnOkClick();
    wholefile_test::FailCall(0, 0);
    EXPECT_EQ(lastBox(), QStringLiteral("错误编号：00902\r\r导出失败！\n") + reason());
    for (const Box &box : boxes)
        EXPECT_NE(box.text, QStringLiteral("导出成功"));
    EXPECT_EQ(testenv::readAll(outFile), older);
}

TEST_P(ExchangeDiskFailureTest, AnImportTheDiskRefusesSaysWhyAndChangesNothing)
{
    const QString file = folder.file(QStringLiteral("out/in.xml"));
    QString records;
    for (int i = 0; i < 5; ++i)
        records += QStringLiteral("<TRANS TRANSTYPE=\"1\" TRANSDATE=\"2024-3-2\"><INCEXP ACCTNAME=\"现金\" "
                                  "CATEGORY=\"意外来钱\" AMOUNT=\"12\"/></TRANS>");
    testenv::writeAll(file, gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA VERSION=\"1.1\">"
                                                       "<TRANSLIST>%1</TRANSLIST></INOUTDATA>")
                                            .arg(records)));
    const int before = transactions();
    TImportDataFm dialog;
    dialog.show();
    QCoreApplication::processEvents();
    dialog.edName->setText(file);
    for (QCheckBox *box : dialog.OPtionsGroup->findChildren<QCheckBox *>())
        box->setChecked(true);
    boxes.clear();
    // The book, opened again on the failing file layer, refuses its writes from the first one on
    // (the build's installation has what an open of the book needs).
    const QString program = GetDBProgramPath();
    SetDBProgramPath(testenv::programDir());
    {
        testenv::FailingVfs vfs(book);
        conn.Close();
        conn.Open();
        wholefile_test::FailCall(1, GetParam().Errno);
        dialog.BtnOkClick();
        wholefile_test::FailCall(0, 0);
        conn.Close();
    }
    conn.Open();
    SetDBProgramPath(program);
    EXPECT_EQ(lastBox(), QStringLiteral("错误编号：01001\r\r导入失败！\r") + reason());
    EXPECT_EQ(transactions(), before);
}

// On a real small file system filled up: with 8,192 bytes left or none, the export fails, says why
// and leaves the older export as it was.
TEST_F(ExchangeDiskFailureTest, AnExportOntoARealFullDiskKeepsTheOlderExport)
{
    testenv::SmallDisk disk(folder.file(QStringLiteral("disk")), 4 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    for (int i = 0; i < 200; ++i)
        spend(10 + i, i % 60, QStringLiteral("超市购物%1").arg(i));
    const QString target = folder.file(QStringLiteral("disk/export.xml"));
    ASSERT_EQ(exportAll(target), 0);
    const QByteArray older = testenv::readAll(target);
    spend(99, 50, QStringLiteral("晚饭"));
    for (const qint64 free : {qint64(8192), qint64(0)}) {
        ASSERT_TRUE(disk.fillLeaving(free));
        QString why;
        EXPECT_EQ(exportAll(target, &why), -2) << free;
        EXPECT_EQ(why, QStringLiteral("磁盘空间不足"));
        EXPECT_EQ(testenv::readAll(target), older) << free;
        EXPECT_EQ(testenv::FolderEntries(folder.file(QStringLiteral("disk"))),
                  (QStringList{QStringLiteral("export.xml"), QStringLiteral("filler")}));
        disk.empty();
    }
}

// The dialog's first look at a new export file, in a folder on a file system that is read-only:
// the refusal keeps its words and says why on the next line; nothing is written.
TEST_F(ExchangeDiskFailureTest, TheProbeOfAReadOnlyFolderSaysWhy)
{
    const QString disk = folder.file(QStringLiteral("disk"));
    testenv::SmallDisk small(disk, 1 << 20);
    if (!small.mounted())
        GTEST_SKIP() << small.why().toStdString();
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(disk).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    TExportDataFm dialog;
    dialog.show();
    QCoreApplication::processEvents();
    dialog.edName->setText(disk + QStringLiteral("/export.xml"));
    boxes.clear();
    dialog.BtnOkClick();
    EXPECT_EQ(lastBox(), QStringLiteral("错误编号：00901\r\r创建导出文件出现错误，请重新输入导出文件名！\n文件系统只读"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(testenv::FolderEntries(disk), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Errors, ExchangeDiskFailureTest,
                         ::testing::Values(DiskCase{ENOSPC, "磁盘空间不足"}, DiskCase{EROFS, "文件系统只读"},
                                           DiskCase{EIO, "磁盘读写错误"}));

} // namespace exchange_disk_failure_test
