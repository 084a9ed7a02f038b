// Grid export to a workbook, read back from the zip: captions in row 1 and the rows from row 2 in
// the grid's visible column order, the sheet name made valid, every row written, the save dialog's
// texts, and a failed export that leaves an older file as it was.
#include "DealExport.h"
#include "XlsxSheet.h"

#include "FileChooser.h"
#include "PlantedNames.h"
#include "TestEnv.h"
#include "tvUtils.h"
#include "WriteFailures.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Shows amounts the way the registers do: two decimals with thousands separators.
class AmountDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return QLocale::c().toString(value.toDouble(), 'f', 2);
    }
};

// A register-like grid: seven columns, "备注" hidden, "余额" moved to the front by the user.
class ExportGrid
{
public:
    // Columns by model index are 0 日期, 1 类型, 2 对方账户, 3 金额, 4 备注, 5 编号, 6 余额. With 6 moved to the
    // front and 4 hidden, the grid shows 6, 0, 1, 2, 3, 5, which is the order the workbook must
    // have in A to F.
    ExportGrid()
    {
        const QStringList captions{QStringLiteral("日期"), QStringLiteral(" 类型 "), QStringLiteral("对方账户"),
                                   QStringLiteral("金额"), QStringLiteral("备注"), QStringLiteral("编号"),
                                   QStringLiteral("余额")};
        model.setColumnCount(captions.size());
        model.setHorizontalHeaderLabels(captions);
        addRow({QStringLiteral("2007-01-05"), QStringLiteral("支出"), QStringLiteral("现金"),
                QStringLiteral("-1234.5"), QStringLiteral("午饭"), QStringLiteral("007"), QStringLiteral("8765.5")});
        // Blanks around the type, an empty account and a 19-digit number: the first must be
        // trimmed, the second gives no cell, and the third has more digits than a double can hold,
        // so it must go out as text.
        addRow({QStringLiteral("2007-01-06"), QStringLiteral(" 收入 "), QString(), QStringLiteral("20000"),
                QString(), QStringLiteral("6222021234567890123"), QStringLiteral("28765.5")});
        view.setModel(&model);
        view.setItemDelegateForColumn(3, &amounts);
        view.setItemDelegateForColumn(6, &amounts);
        view.setColumnHidden(4, true);
        view.horizontalHeader()->moveSection(6, 0);
        // setColumnWidth takes the model index, so this width belongs to 日期, which is the second
        // column on screen after the move.
        view.setColumnWidth(0, 100);
    }
    void addRow(const QStringList &texts)
    {
        QList<QStandardItem *> items;
        for (const QString &t : texts)
            items << new QStandardItem(t);
        model.appendRow(items);
    }

    // The view does not own its model or its delegate. Members are destroyed in reverse order, so
    // the view, declared last, goes first while both are still there; keep this order.
    QStandardItemModel model;
    AmountDelegate amounts;
    QTableView view;
};

TEST(DealExport, SixVisibleColumnsCaptionsInRowOneDataFromRowTwo)
{
    testenv::TempFolder dir;
    ExportGrid grid;
    const TExportGrid export_ = ExportGridOf(&grid.view);
    ASSERT_EQ(export_.Columns.size(), 6);
    EXPECT_EQ(export_.Columns[0].Column, 6);
    EXPECT_EQ(export_.Columns[1].Width, 100);
    const QString file = dir.file(QStringLiteral("工资卡.xlsx"));
    ASSERT_EQ(WriteExcelFile(export_, file), 0);

    const TSheet sheet = readSheet(file);
    ASSERT_TRUE(sheet.Ok);
    EXPECT_EQ(sheet.Name, QStringLiteral("工资卡"));
    const QStringList row1{sheet.text("A1"), sheet.text("B1"), sheet.text("C1"),
                           sheet.text("D1"), sheet.text("E1"), sheet.text("F1")};
    EXPECT_EQ(row1, (QStringList{QStringLiteral("余额"), QStringLiteral("日期"), QStringLiteral("类型"),
                                 QStringLiteral("对方账户"), QStringLiteral("金额"), QStringLiteral("编号")}));
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("G1")));
    // Row 2 is the first grid row, in the texts the grid shows; plain numbers are numbers.
    EXPECT_EQ(sheet.text("A2"), QStringLiteral("8765.5"));
    EXPECT_TRUE(sheet.Cells.value(QStringLiteral("A2")).Number);
    EXPECT_EQ(sheet.text("B2"), QStringLiteral("2007-01-05"));
    EXPECT_FALSE(sheet.Cells.value(QStringLiteral("B2")).Number);
    EXPECT_EQ(sheet.text("C2"), QStringLiteral("支出"));
    EXPECT_EQ(sheet.text("E2"), QStringLiteral("-1234.5"));
    EXPECT_TRUE(sheet.Cells.value(QStringLiteral("E2")).Number);
    // Codes keep their leading zeros and card numbers all their digits.
    EXPECT_EQ(sheet.text("F2"), QStringLiteral("007"));
    EXPECT_FALSE(sheet.Cells.value(QStringLiteral("F2")).Number);
    EXPECT_EQ(sheet.text("F3"), QStringLiteral("6222021234567890123"));
    EXPECT_FALSE(sheet.Cells.value(QStringLiteral("F3")).Number);
    EXPECT_EQ(sheet.text("C3"), QStringLiteral("收入"));
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("D3"))); // an empty cell stays empty
    EXPECT_EQ(sheet.text("E3"), QStringLiteral("20000"));
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("A4")));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".tmp")));
    // The whole folder is listed, hidden files too, so a temporary file under another name would
    // be found as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("工资卡.xlsx")});
}

TEST(DealExport, ALongNameWithBracketsGivesAValidSheet)
{
    testenv::TempFolder dir;
    ExportGrid grid;
    // 40 characters with "[", "]" and ":".
    const QString title = QStringLiteral("[招商银行]一卡通:2007年全年收支明细表格导出记录备份第一版本号一二三四五六");
    // Guards the sample itself: at 31 characters or fewer the cut checked below would not happen.
    ASSERT_EQ(title.size(), 40);
    const QString file = dir.file(title + QStringLiteral(".xlsx"));
    ASSERT_EQ(WriteExcelFile(ExportGridOf(&grid.view), file), 0);
    const TSheet sheet = readSheet(file);
    ASSERT_TRUE(sheet.Ok);
    // Each forbidden character turns into one underscore, so the length stays 40, and then the
    // last 9 characters are cut to reach the 31 that Excel allows.
    EXPECT_EQ(sheet.Name, QStringLiteral("_招商银行_一卡通_2007年全年收支明细表格导出记录备份第一"));
    EXPECT_EQ(sheet.Name.size(), 31);
    EXPECT_EQ(sheet.text("A1"), QStringLiteral("余额"));
}

struct SheetNameCase
{
    QString FileName;
    QString Sheet;
};

class SheetNameTable : public ::testing::TestWithParam<SheetNameCase>
{
};

TEST_P(SheetNameTable, ValidSheetNames)
{
    EXPECT_EQ(ExcelSheetName(GetParam().FileName), GetParam().Sheet);
}

// Folder and extension are dropped, with a backslash counted as a folder separator too, so
// C:\x\g\h.xlsx gives h. Quotes at the ends are replaced, and a name with nothing before the
// extension falls back to Sheet1. In the last case the 31 characters kept take 32 QChars, because
// the one outside the basic plane is a surrogate pair; a cut by QChars would split it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetNameTable,
    ::testing::Values(SheetNameCase{QStringLiteral("/home/u/现金_2007-01-05.xlsx"), QStringLiteral("现金_2007-01-05")},
                      SheetNameCase{QStringLiteral("a[b]c:d*e?f.xlsx"), QStringLiteral("a_b_c_d_e_f")},
                      SheetNameCase{QStringLiteral("C:\\x\\g\\h.xlsx"), QStringLiteral("h")},
                      SheetNameCase{QStringLiteral("'引号'.xlsx"), QStringLiteral("_引号_")},
                      SheetNameCase{QStringLiteral("/tmp/.xlsx"), QStringLiteral("Sheet1")},
                      // 32 characters, one of them outside the basic plane: cut to 31 whole ones.
                      SheetNameCase{QString(30, QChar(0x4E00)) + QString::fromUcs4(U"\U00020000") +
                                        QStringLiteral("z.xlsx"),
                                    QString(30, QChar(0x4E00)) + QString::fromUcs4(U"\U00020000")}));

// A model that hands its rows out in parts, as the grid model over a large book does.
class PagedModel : public QAbstractTableModel
{
public:
    // Total is what the model could give and Fetched what it reports so far. rowCount() knows only
    // the second, so an export that asked it once would write 100 rows out of 1000.
    int Total = 1000;
    int Fetched = 100;
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : Fetched; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // The name counts from 1 and the number from 0, so the last of 1000 rows reads 行1000 and
        // 999.
        return index.column() == 0 ? QVariant(QStringLiteral("行%1").arg(index.row() + 1)) : QVariant(index.row());
    }
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && Fetched < Total; }
    void fetchMore(const QModelIndex &) override
    {
        // The step is cut to what is left, so Fetched never passes Total; once they are equal
        // canFetchMore() answers false and a loop of fetches ends.
        const int more = std::min(100, Total - Fetched);
        // Qt wants the rows announced before the count changes, with an inclusive last index: the
        // first fetch announces 100 to 199 and only then raises Fetched to 200.
        beginInsertRows({}, Fetched, Fetched + more - 1);
        Fetched += more;
        endInsertRows();
    }
};

TEST(DealExport, EveryRowIsWrittenIncludingRowsNotFetchedYet)
{
    testenv::TempFolder dir;
    PagedModel model;
    TExportGrid grid;
    grid.Model = &model;
    grid.Columns = {{0, QStringLiteral("名称")}, {1, QStringLiteral("序号")}};
    const QString file = dir.file(QStringLiteral("all.xlsx"));
    ASSERT_EQ(WriteExcelFile(grid, file), 0);
    const TSheet sheet = readSheet(file);
    ASSERT_TRUE(sheet.Ok);
    EXPECT_EQ(sheet.text("A1001"), QStringLiteral("行1000"));
    EXPECT_EQ(sheet.text("B1001"), QStringLiteral("999"));
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("A1002")));
}

// The register's export is the user's alone like every other export: whatever lay under its name
// (the user's own file open to the group, a file of another user, set-ID and open to all) lends it
// no rights, whatever the umask.
TEST(DealExport, TheExportIsTheUsersAloneWhateverWasUnderItsName)
{
    // Octal modes: 0664 is the user's file writable by the group, 06777 adds both set-ID bits to
    // full access for everyone. Theirs hands the file to another user first.
    const struct
    {
        mode_t Mode;
        bool Theirs;
    } cases[] = {{0664, false}, {06777, true}, {0666, true}};
    // With 022 a file created in the ordinary way, as 0666, would end as 0644 and be readable by
    // all, so the narrow rights must come from the export itself.
    const testenv::ScopedUmask umask(022);
    for (const auto &c : cases) {
        testenv::TempFolder dir;
        ExportGrid grid;
        const QString file = dir.file(QStringLiteral("工资卡.xlsx"));
        testenv::writeAll(file, "older export");
        if (c.Theirs)
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), testenv::OtherUser, testenv::OtherUser), 0);
        // Set after the change of owner, since chown can clear the set-ID bits.
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.Mode), 0);
        ASSERT_EQ(WriteExcelFile(ExportGridOf(&grid.view), file), 0);
        // PK is how a zip archive, and so a workbook, begins; the older text does not.
        testenv::Scene::expectUsersOwnFile(file, "PK", std::to_string(c.Mode));
    }
}

TEST(DealExport, AFailedWriteLeavesTheOlderFileAndNoTemporaryFile)
{
    testenv::TempFolder dir;
    ExportGrid grid;
    // More than a cell can hold.
    grid.model.item(0, 1)->setText(QString(40000, QLatin1Char('x')));
    const QString file = dir.file(QStringLiteral("old.xlsx"));
    testenv::writeAll(file, "older export");
    // The 40000 characters exceed the 32767 that Excel takes in a cell, so the export has to fail
    // while the older file is already there. The result is -1 for a failure and 0 for success.
    EXPECT_EQ(WriteExcelFile(ExportGridOf(&grid.view), file), -1);
    EXPECT_EQ(testenv::readAll(file), QByteArray("older export"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.xlsx")});
    // A folder that does not exist.
    EXPECT_EQ(WriteExcelFile(ExportGridOf(&grid.view), dir.file(QStringLiteral("none/x.xlsx"))), -1);
    // A good export replaces the older file.
    grid.model.item(0, 1)->setText(QStringLiteral("支出"));
    ASSERT_EQ(WriteExcelFile(ExportGridOf(&grid.view), file), 0);
    EXPECT_TRUE(readSheet(file).Ok);
}

// The parameter is the errno that the failing call reports.
class DealExportDiskTest : public ::testing::TestWithParam<int>
{
};

// Every failed write of a spreadsheet over an older one: the export fails and the older file stays.
TEST_P(DealExportDiskTest, EveryFailedWriteKeepsTheOlderFile)
{
    testenv::TempFolder dir;
    PagedModel model;
    TExportGrid grid;
    grid.Model = &model;
    grid.Columns = {{0, QStringLiteral("名称")}, {1, QStringLiteral("序号")}};
    const QString file = dir.file(QStringLiteral("all.xlsx"));
    ExportGrid small;
    // The older file is a real workbook with other content, so the byte comparison shows whether a
    // failed run replaced it, even with a valid one.
    ASSERT_EQ(WriteExcelFile(ExportGridOf(&small.view), file), 0);
    const QByteArray older = testenv::readAll(file);
    // The first function runs the export and tells whether it succeeded; the second checks the
    // folder after a failed run and names the call, so a mismatch can be traced to it.
    const int failed = testenv::FailEveryCall(GetParam(), [&] { return WriteExcelFile(grid, file) == 0; }, [&](int At) {
        EXPECT_EQ(testenv::readAll(file), older) << "call " << At;
        EXPECT_EQ(testenv::FolderEntries(dir.path()), QStringList{QStringLiteral("all.xlsx")}) << "call " << At;
    });
    // Without a lower bound the test would pass even if no failure had been hit and the checks
    // above had never run.
    EXPECT_GE(failed, 3);
    EXPECT_EQ(readSheet(file).text("A1001"), QStringLiteral("行1000"));
}

INSTANTIATE_TEST_SUITE_P(Errors, DealExportDiskTest, ::testing::Values(ENOSPC, EROFS, EIO));

// Replaces the two places where an export would wait for the user: the file chooser gives back
// answer, and the message box is noted and confirmed. The tests check what both have recorded.
class ExportRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetFileChooser([this](const TFileChoice &choice) {
            choices << choice;
            return answer;
        });
        SetMessageBoxHook([this](const QString &text, const QString &, int) {
            boxes << text;
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so they must not outlive it.
        SetFileChooser({});
        SetMessageBoxHook({});
    }

    testenv::TempFolder dir;
    ExportGrid grid;
    // Empty means the dialog was cancelled, which is the case unless a test sets it.
    QString answer;
    QList<TFileChoice> choices;
    QStringList boxes;
};

TEST_F(ExportRoadTest, TheDialogProposesAnXlsxNameAndTheChosenFileIsWritten)
{
    answer = dir.file(QStringLiteral("chosen.xlsx"));
    EXPECT_EQ(ExportToExcel(&grid.view, QString(), QStringLiteral("工资/奖金卡")), answer);
    ASSERT_EQ(choices.size(), 1);
    EXPECT_TRUE(choices[0].Save);
    EXPECT_EQ(choices[0].Filter, QStringLiteral("EXCEL 文件(*.xlsx)"));
    EXPECT_EQ(ExportFilter(), QStringLiteral("EXCEL 文件(*.xlsx)|*.xlsx"));
    EXPECT_EQ(choices[0].DefaultSuffix, QStringLiteral("xlsx"));
    // The account name cannot make the proposal point into another folder.
    EXPECT_EQ(choices[0].Folder,
              QStringLiteral("工资_奖金卡_") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                  QStringLiteral(".xlsx"));
    EXPECT_TRUE(boxes.isEmpty());
    const TSheet sheet = readSheet(answer);
    ASSERT_TRUE(sheet.Ok);
    EXPECT_EQ(sheet.Name, QStringLiteral("chosen"));
    EXPECT_EQ(sheet.text("C2"), QStringLiteral("支出"));
    EXPECT_TRUE(grid.view.updatesEnabled());
    EXPECT_TRUE(grid.view.isEnabled());
}

TEST_F(ExportRoadTest, AGivenNameIsProposedWithTheXlsxExtension)
{
    ExportToExcel(&grid.view, QStringLiteral("持仓.xls"), QStringLiteral("股票"));
    ExportToExcel(&grid.view, QStringLiteral("持仓"), QStringLiteral("股票"));
    ExportToExcel(&grid.view, QStringLiteral("持仓.XLSX"), QStringLiteral("股票"));
    ASSERT_EQ(choices.size(), 3);
    // An .xls ending is replaced, a missing one added, and .XLSX is left as typed because the
    // ending is compared without regard to case.
    EXPECT_EQ(choices[0].Folder, QStringLiteral("持仓.xlsx"));
    EXPECT_EQ(choices[1].Folder, QStringLiteral("持仓.xlsx"));
    EXPECT_EQ(choices[2].Folder, QStringLiteral("持仓.XLSX"));
    // Cancelled each time: nothing written, nothing said.
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ExportRoadTest, AFailedExportShowsItsErrorNumber)
{
    // The folder is never created, so the write fails without any planted disk error.
    answer = dir.file(QStringLiteral("missing/x.xlsx"));
    EXPECT_TRUE(ExportToExcel(&grid.view, QString(), QStringLiteral("现金")).isEmpty());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("错误编号：00204\r\r导出失败！\n文件夹不存在")});
    EXPECT_TRUE(grid.view.isEnabled());
}

struct DiskCase
{
    const char *Name;
    int Errno;
    const char *Reason;
};

// ExportRoadTest is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ExportRoadDiskTest : public ExportRoadTest, public ::testing::WithParamInterface<DiskCase>
{
};

// A disk that refuses the spreadsheet's write: the box says why on the next line, the grid is usable
// again and the older file stays.
TEST_P(ExportRoadDiskTest, TheBoxSaysWhyAndTheOlderFileStays)
{
    answer = dir.file(QStringLiteral("现金.xlsx"));
    testenv::writeAll(answer, "older");
    // Armed after the older file is written and switched off again before the checks, so that only
    // the export meets the failing call.
    wholefile_test::FailCall(1, GetParam().Errno, dir.path());
    EXPECT_TRUE(ExportToExcel(&grid.view, QString(), QStringLiteral("现金")).isEmpty());
    wholefile_test::FailCall(0, 0);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("错误编号：00204\r\r导出失败！\n") + QString::fromUtf8(GetParam().Reason)});
    EXPECT_EQ(testenv::readAll(answer), QByteArray("older"));
    EXPECT_TRUE(grid.view.isEnabled());
    EXPECT_TRUE(grid.view.updatesEnabled());
}

INSTANTIATE_TEST_SUITE_P(Disks, ExportRoadDiskTest,
                         ::testing::Values(DiskCase{"Full", ENOSPC, "磁盘空间不足"}, DiskCase{"ReadOnly", EROFS, "文件系统只读"},
                                           DiskCase{"Broken", EIO, "磁盘读写错误"}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

} // namespace
