// What the cash register writes out: its workbook export holds the book's rows only (never the
// grid's blank entry row) with the texts of text columns kept as texts, and its print carries every
// shown column, the computed balance included, with whole figures.
#include "CashRegisterFixture.h"
#include "XlsxSheet.h"

#include "FileChooser.h"
#include "FindDlg.h"
#include "IncExp.h"
#include "PageHost.h"
#include "PrintGR.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace cash_register_files_test {

using namespace registertest;
using registers::TDealRowState;

namespace {

class CashFilesTest : public CashRegisterTest
{
protected:
    int addDescribed(double Amount, TDateTime Day, const QString &Description)
    {
        TIncExp t;
        t.SetCategory(Amount > 0 ? Windfall : Meals);
        t.SetAcctID(CashAcct);
        t.SetSum(Currency::fromDouble(std::abs(Amount)));
        t.SetTransDate(Day);
        t.Description = Description;
        EXPECT_TRUE(t.Save()) << logText();
        return t.ID;
    }
    // Three rows: a large income, an expense described "-0" and one described "007".
    void fill()
    {
        addDescribed(12345678.90, day(2026, 12, 1), QStringLiteral("年终奖"));
        addDescribed(-25.5, day(2026, 12, 2), QStringLiteral("-0"));
        addDescribed(-100, day(2026, 12, 3), QStringLiteral("007"));
    }
};

TEST_F(CashFilesTest, TheWorkbookHoldsTheBookRowsOnlyAndTextsStayTexts)
{
    fill();
    openCash();
    ASSERT_EQ(cash->Rows.State(), TDealRowState::Insert) << "the grid shows its blank entry row";
    ASSERT_EQ(cash->Rows.StoredCount(), 3);
    ASSERT_EQ(cash->DBGrid->model()->rowCount(), 4);

    testenv::TempFolder dir;
    const QString file = dir.file(QStringLiteral("现金.xlsx"));
    SetFileChooser([&](const TFileChoice &) { return file; });
    cash->SbSaveToXlsClick();
    SetFileChooser({});
    EXPECT_TRUE(boxes.empty()) << lastBox();

    const TSheet sheet = readSheet(file);
    ASSERT_TRUE(sheet.Ok);
    // Columns: date, category, income, expense, description, balance (the person column is hidden).
    EXPECT_EQ(sheet.text("A1"), QStringLiteral("交易日期"));
    EXPECT_EQ(sheet.text("E1"), QStringLiteral("说 明"));
    EXPECT_EQ(sheet.text("F1"), QStringLiteral("余 额"));
    int lastRow = 0;
    for (auto it = sheet.Cells.cbegin(); it != sheet.Cells.cend(); ++it)
        lastRow = qMax(lastRow, it.key().mid(1).toInt());
    EXPECT_EQ(lastRow, 4) << "a caption row and the three rows of the book";
    EXPECT_EQ(sheet.text("A4"), QStringLiteral("2026-12-03"));
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("A5")));

    // A description that reads like a number is still the description.
    EXPECT_EQ(sheet.text("E3"), QStringLiteral("-0"));
    EXPECT_FALSE(sheet.Cells.value(QStringLiteral("E3")).Number);
    EXPECT_EQ(sheet.text("E4"), QStringLiteral("007"));
    EXPECT_FALSE(sheet.Cells.value(QStringLiteral("E4")).Number);
    // Amounts and balances are numbers.
    EXPECT_TRUE(sheet.Cells.value(QStringLiteral("C2")).Number);
    EXPECT_DOUBLE_EQ(sheet.text("C2").toDouble(), 12345678.90);
    EXPECT_TRUE(sheet.Cells.value(QStringLiteral("D3")).Number);
    EXPECT_DOUBLE_EQ(sheet.text("D3").toDouble(), 25.5);
    EXPECT_TRUE(sheet.Cells.value(QStringLiteral("F4")).Number);
    EXPECT_DOUBLE_EQ(sheet.text("F4").toDouble(), 12345553.40);
}

class CashPrintTest : public CashFilesTest
{
protected:
    void SetUp() override
    {
        CashFilesTest::SetUp();
        if (HasFatalFailure())
            return;
        pdf = scratch.file(QStringLiteral("cash.pdf"));
        QPrinter *printer = Printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageOrientation(QPageLayout::Portrait);
        printer->setResolution(300);
        SetPrinterListSource([] { return QStringList{QStringLiteral("Office")}; });
        SetPrintDialogHook([](QPrinter *) { return true; });
    }
    void TearDown() override
    {
        SetPrintDialogHook({});
        SetPrinterListSource({});
        CashFilesTest::TearDown();
    }
    QString printed()
    {
        cash->Print();
        // A copy for a person to look at.
        const QString keep = qEnvironmentVariable("LARKSPEND_GRAB_DIR");
        if (!keep.isEmpty())
            QFile::copy(pdf, keep + QStringLiteral("/cash-%1.pdf").arg(++m_prints));
        QProcess run;
        run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        run.waitForFinished(30000);
        return QString::fromUtf8(run.readAllStandardOutput());
    }

    testenv::TempFolder scratch;
    QString pdf;
    int m_prints = 0;
};

TEST_F(CashPrintTest, EveryShownColumnPrintsWithWholeFigures)
{
    fill();
    openCash();
    const QString text = printed();
    ASSERT_FALSE(text.isEmpty()) << "nothing printed";
    for (const char *caption : {"交易日期", "收支项目", "收\\s*入", "支\\s*出", "说\\s*明", "余\\s*额"})
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(caption)))) << caption;
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("人\\s*员")))) << "a hidden column stays out";
    // The balances of the three rows, whole.
    for (const char *figure : {"12,345,678.90", "12,345,653.40", "12,345,553.40", "25.50", "100.00"})
        EXPECT_TRUE(text.contains(QLatin1String(figure))) << figure << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\d\\.(\\s|$)")))) << "a figure cut after its point";
}

// However narrow the user made a figure's column, its figures print whole.
TEST_F(CashPrintTest, ANarrowFigureColumnWidensInsteadOfCuttingItsFigures)
{
    fill();
    openCash();
    cash->DBGrid->setColumnWidth(cash->DBGrid->ColumnOf(QStringLiteral("Inc")), 30);
    cash->DBGrid->setColumnWidth(cash->DBGrid->ColumnOf(QStringLiteral("Bala")), 30);
    const QString text = printed();
    for (const char *figure : {"12,345,678.90", "12,345,553.40"})
        EXPECT_TRUE(text.contains(QLatin1String(figure))) << figure << "\n" << text.toStdString();
}

// Without any printer queue the register's 打印 writes the same table into a PDF file the user
// names; the register's current row stays where it was.
TEST_F(CashPrintTest, WithoutAnyPrinterTheRegisterPrintsIntoAPdfFile)
{
    fill();
    openCash();
    SetPrinterListSource([] { return QStringList(); });
    const QString target = scratch.file(QStringLiteral("现金账户"));
    TFileChoice asked;
    SetFileChooser([&](const TFileChoice &Choice) {
        asked = Choice;
        return target;
    });
    cash->Print();
    SetFileChooser({});
    EXPECT_TRUE(asked.Save);
    EXPECT_TRUE(asked.Folder.endsWith(QStringLiteral(".pdf"))) << asked.Folder.toStdString();
    const QString written = target + QStringLiteral(".pdf");
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), written, QStringLiteral("-")});
    run.waitForFinished(30000);
    const QString text = QString::fromUtf8(run.readAllStandardOutput());
    for (const char *figure : {"12,345,678.90", "12,345,553.40", "25.50"})
        EXPECT_TRUE(text.contains(QLatin1String(figure))) << figure << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("余\\s*额"))));
    EXPECT_FALSE(QFile::exists(pdf)) << "the program's printer wrote nothing";
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("没有安装打印机，已打印到PDF文件：") + written);
}

// The register prints the rows it shows: a row posted in the grid since the page opened is
// printed, a row deleted since is not. A find shows the row that holds the text found (the register
// reads its rows from the newest back, so the data set's record number is not the grid's row).
TEST_F(CashPrintTest, APrintAndAFindGoOverTheRowsTheGridShows)
{
    fill();
    openCash();
    for (const auto &[amount, description] : {std::pair{"33.30", "午饭"}, std::pair{"44.40", "晚饭"}}) {
        cash->CancelClick();
        cash->AppendClick();
        cash->Rows.SetValue(QStringLiteral("CategoryID"), Meals);
        cash->Rows.SetValue(QStringLiteral("TransType"), 2);
        ASSERT_TRUE(cash->Rows.SetText(QStringLiteral("Exp"), QLatin1String(amount)));
        ASSERT_TRUE(cash->Rows.SetText(QStringLiteral("Description"), QString::fromUtf8(description)));
        ASSERT_TRUE(cash->Rows.Post()) << lastBox();
    }
    ASSERT_TRUE(cash->Rows.Locate(QStringLiteral("Description"), QStringLiteral("-0")));
    cash->DeleteCurrentRow();
    ASSERT_EQ(cash->Rows.StoredCount(), 4);
    cash->AppendClick();

    const QString text = printed();
    for (const char *shown : {"年终奖", "007", "午饭", "33.30", "晚饭", "44.40"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("25.50"))) << "the deleted row\n" << text.toStdString();

    const int description = cash->DBGrid->ColumnOf(QStringLiteral("Description"));
    for (const char *sought : {"007", "年终奖"}) {
        SCOPED_TRACE(sought);
        cash->CancelClick();
        cash->sbSearch->click();
        QPointer<TFindDlgFM> find = FindDlgFM;
        ASSERT_TRUE(find);
        QComboBox *column = find->ComboBox1();
        column->setCurrentIndex(column->findData(QStringLiteral("Description"), Qt::UserRole, Qt::MatchFixedString));
        ASSERT_GE(column->currentIndex(), 0);
        find->Edit1()->setText(QString::fromUtf8(sought));
        find->RzButtonOk()->click();
        EXPECT_TRUE(boxes.empty()) << lastBox();
        EXPECT_EQ(cash->Rows.Value(QStringLiteral("Description")).toString(), QString::fromUtf8(sought));
        EXPECT_EQ(cash->DBGrid->currentIndex().row(), cash->Rows.CurrentRow());
        EXPECT_EQ(cash->DBGrid->RowModel()->CellText(cash->DBGrid->currentIndex().row(), description), QString::fromUtf8(sought));
        find->close();
        pump();
    }
}

} // namespace
} // namespace cash_register_files_test
