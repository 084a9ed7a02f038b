/*
 * Prints grids, trees and string tables through the real print code into PDF files, then reads the
 * files back with the poppler tools pdftotext and pdfinfo to check pages, text and positions. The
 * GridPrint fixture points the shared printer at a file in a temporary folder, fills a category
 * list of 75 rows and replaces the print dialog with a hook that counts its calls. The tests then
 * vary one thing each, such as the columns, the chosen pages or a missing printer, and compare the
 * page count with the one worked out by rowsPerPage(). Printer, dialog hook and file chooser are
 * global, so what a test installs there has to be taken out again.
 */
#include "PrintGR.h"
#include "LsBrowseGrid.h"
#include "ShellFixture.h"

#include "FileChooser.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QPageRanges>
#include <QMap>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace print_grid_test {

using namespace shelltest;
using shell::TLsBrowseGrid;
using shell::TLsGridColumn;

namespace {

// What poppler reads back from the printed file.
QString pdfText(const QString &File, int Page = 0)
{
    QStringList args;
    // Page 0 leaves out -f and -l, so pdftotext reads the whole document; otherwise both name the
    // same page and limit it to that one.
    if (Page > 0)
        args << QStringLiteral("-f") << QString::number(Page) << QStringLiteral("-l") << QString::number(Page);
    // The final "-" sends the text to standard output, and -layout keeps the words of a row on one
    // line in their printed order.
    args << QStringLiteral("-layout") << File << QStringLiteral("-");
    QProcess run;
    run.start(QStringLiteral("pdftotext"), args);
    // A tool that is absent or fails gives an empty string here, so a later check that the text
    // contains something fails instead of the helper.
    run.waitForFinished(30000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

// Keeps a copy of the printed file in $LARKSPEND_GRAB_DIR when set, for a person to look at.
void keepCopy(const QString &File, const QString &Name)
{
    const QString out = qEnvironmentVariable("LARKSPEND_GRAB_DIR");
    if (!out.isEmpty())
        QFile::copy(File, out + QLatin1Char('/') + Name);
}

// Returns the number after "Pages:" in pdfinfo's output, or -1 when there is none, as with a file
// that does not exist. No expected page count can equal -1.
int pdfPages(const QString &File)
{
    QProcess run;
    run.start(QStringLiteral("pdfinfo"), {File});
    run.waitForFinished(30000);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(QString::fromUtf8(run.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The words of a page with their boxes (in points).
struct Word
{
    QString text;
    // yMin is measured downwards from the top of the page, so a smaller value stands higher on the
    // paper.
    double xMin, xMax, yMin;
};
QList<Word> pdfWords(const QString &File, int Page, double *PageWidth)
{
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(Page),
                                            QStringLiteral("-l"), QString::number(Page), File, QStringLiteral("-")});
    run.waitForFinished(30000);
    const QString html = QString::fromUtf8(run.readAllStandardOutput());
    // The page width comes from the same output as the words, so both are in the same unit.
    // Without a match the capture is empty and the width becomes 0.
    const QRegularExpressionMatch page = QRegularExpression(QStringLiteral(R"re(<page width="([\d.]+)")re")).match(html);
    *PageWidth = page.captured(1).toDouble();
    QList<Word> words;
    // yMax is matched but not captured, which leaves four groups: xMin, yMin, xMax and the text.
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Word's fields stand in another order than the groups, hence 4, 1, 3, 2. Swapping two of
        // the doubles would still compile.
        words << Word{m.captured(4), m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble()};
    }
    return words;
}

// Gives each test a filled grid, a printer that writes to pdf and a print dialog answered by
// confirm. A test that needs other answers installs its own hook over this one.
class GridPrint : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        pdf = dir.filePath(QStringLiteral("grid.pdf"));
        QPrinter *printer = Printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageOrientation(QPageLayout::Portrait);
        // The resolution is fixed because rowsPerPage() works in the printer's device pixels, and
        // its integer rounding depends on them.
        printer->setResolution(300);
        // The hook captures this, so it must not outlive the fixture; TearDown() replaces it with
        // an empty one.
        SetPrintDialogHook([this](QPrinter *p) {
            ++dialogs;
            EXPECT_EQ(p->copyCount(), 1);
            return confirm;
        });
        // arg() fills both places of %1 with the padded number, then %2 with the type. Row 7
        // becomes 类别007, type 7 % 4 + 1 = 4, 说明007. The padding keeps one row's name from being
        // the start of another's.
        for (int i = 1; i <= Rows; ++i)
            exec(QStringLiteral("insert into TBCategory (ID1, CName, CType, Description) values (900, '类别%1', %2, '说明%1')")
                     .arg(i, 3, 10, QLatin1Char('0'))
                     .arg(i % 4 + 1));
        ASSERT_TRUE(q->OpenSQL(QStringLiteral("select * from TBCategory where ID1=900 order by ID")));
        grid = new TLsBrowseGrid(&window);
        grid->SetColumns({{QStringLiteral("CName"), QStringLiteral("类别名称"), 0, 120},
                          {QStringLiteral("CType"), QStringLiteral("类型"), 0, 50, false, Qt::AlignRight | Qt::AlignVCenter},
                          {QStringLiteral("Description"), QStringLiteral("说明"), 0, 140}});
        grid->SetDataSet(q.get());
        window.resize(420, 300);
        grid->resize(window.size());
    }
    void TearDown() override
    {
        SetPrintDialogHook({});
        ShellTest::TearDown();
    }
    // Rows a page, by the printer's page height.
    int rowsPerPage()
    {
        const int body = int(Printer()->height() * 0.8);
        const int font = int((body / 50) * 0.8);
        return body / int(font * 1.676923076923077);
    }
    // Enough rows for several pages: at 37 a page, 75 rows take three, the last with a single row.
    static constexpr int Rows = 75;

    QTemporaryDir dir;
    QString pdf;
    // Counts the dialogs shown, so a test can tell a print that asked from one that did not.
    int dialogs = 0;
    bool confirm = true;
    QWidget window;
    TLsBrowseGrid *grid = nullptr;
};

TEST_F(GridPrint, PagesOfRowsUnderTheTitleWithPageNumbersAndHeadAndFootLines)
{
    // Printing has to walk through all records, so a record in the middle is made current first;
    // the end of the test checks that it is current again.
    q->GetADOQuery()->SetRecNo(7);
    PrintGrid(grid, QStringLiteral("收支类别"), {QStringLiteral("2026年12月13日")}, {QStringLiteral("脚注一"), QStringLiteral("脚注二")});
    ASSERT_TRUE(QFile::exists(pdf));
    keepCopy(pdf, QStringLiteral("grid.pdf"));
    EXPECT_EQ(dialogs, 1);
    const int perPage = rowsPerPage() - 1;
    ASSERT_GT(perPage, 10);
    // Division rounded up: with 37 rows a page, (75 + 36) / 37 = 3.
    const int pages = (Rows + perPage - 1) / perPage;
    ASSERT_GE(pages, 2);
    EXPECT_EQ(pdfPages(pdf), pages);

    int printed = 0;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString text = pdfText(pdf, page);
        // Each row's description holds 说明 once, so counting the word counts the rows of the page.
        const int rows = int(text.count(QStringLiteral("说明"))) - 1; // the heading says it once
        // Every page but the last must be full. At 37 a page, the third holds 75 - 37 * 2 = 1 row.
        EXPECT_EQ(rows, page < pages ? perPage : Rows - perPage * (pages - 1));
        printed += rows;
        EXPECT_TRUE(text.contains(QStringLiteral("第%1页").arg(page)));
        // The title carries the continuation mark from the second page on, and the first page must
        // be without it.
        EXPECT_EQ(text.contains(QStringLiteral("收支类别(续)")), page > 1);
        EXPECT_TRUE(text.contains(QStringLiteral("收支类别")));
        EXPECT_TRUE(text.contains(QStringLiteral("2026年12月13日")));
        EXPECT_TRUE(text.contains(QStringLiteral("脚注二")));
        EXPECT_TRUE(text.contains(QStringLiteral("类别名称")));
    }
    EXPECT_EQ(printed, Rows);
    const QString first = pdfText(pdf, 1);
    EXPECT_LT(first.indexOf(QStringLiteral("类别001")), first.indexOf(QStringLiteral("类别002")));
    EXPECT_TRUE(pdfText(pdf, pages).contains(QStringLiteral("类别075")));

    // The title is centred; the head line ends at the table's right edge, above the heading.
    double width = 0;
    const QList<Word> words = pdfWords(pdf, 1, &width);
    // Compares whole words, so 说明 finds the column heading and not a cell such as 说明001. A word
    // that is not found gives an empty Word with all positions 0.
    const auto find = [&](const QString &t) {
        for (const Word &w : words)
            if (w.text == t)
                return w;
        return Word{};
    };
    const Word title = find(QStringLiteral("收支类别")), head = find(QStringLiteral("2026年12月13日"));
    const Word caption = find(QStringLiteral("说明"));
    EXPECT_NEAR((title.xMin + title.xMax) / 2, width / 2, 3);
    EXPECT_LT(head.yMin, caption.yMin);
    EXPECT_GT(head.xMax, caption.xMax);

    EXPECT_EQ(q->GetADOQuery()->RecNo(), 7) << "the same record is current";
    // Checks that the dataset's controls, if switched off during the walk, are on again
    // afterwards.
    EXPECT_FALSE(q->GetADOQuery()->ControlsDisabled());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GridPrint, AGridWiderThanThePaperPrintsEveryColumn)
{
    QList<TLsGridColumn> columns;
    // Fourteen columns of 200 make 2800, the width the grid is given below. Two-digit captions
    // keep 栏目01 from being found inside 栏目10.
    for (int c = 0; c < 14; ++c)
        columns << TLsGridColumn{c % 2 ? QStringLiteral("Description") : QStringLiteral("CName"),
                                 QStringLiteral("栏目%1").arg(c, 2, 10, QLatin1Char('0')), 0, 200};
    grid->SetColumns(columns);
    grid->resize(2800, 300);
    PrintGridEx(grid, nullptr, QStringLiteral("宽表"));
    keepCopy(pdf, QStringLiteral("wide.pdf"));
    const QString text = pdfText(pdf, 1);
    for (int c = 0; c < 14; ++c)
        EXPECT_TRUE(text.contains(QStringLiteral("栏目%1").arg(c, 2, 10, QLatin1Char('0')))) << c;
    double width = 0;
    const QList<Word> words = pdfWords(pdf, 1, &width);
    // Every word must lie between the left and right edges of the paper, so the table has to be
    // shrunk to fit and not run off the page.
    for (const Word &w : words) {
        EXPECT_GE(w.xMin, 0) << w.text.toStdString();
        EXPECT_LE(w.xMax, width) << w.text.toStdString();
    }
}

TEST_F(GridPrint, ACellTooLongForItsColumnIsCutOnAWholeCharacter)
{
    exec(QStringLiteral("update TBCategory set Description='很长很长的说明文字一直写下去没有尽头' where ID1=900"));
    // The query is opened again so that the grid prints the updated text and not the records read
    // in SetUp().
    ASSERT_TRUE(q->OpenSQL(QStringLiteral("select * from TBCategory where ID1=900 order by ID")));
    grid->Refresh();
    // Column 2 is Description; at 60 instead of 140 it cannot hold the whole sentence.
    grid->setColumnWidth(2, 60);
    PrintGridEx(grid, nullptr, QStringLiteral("截断"));
    const QString text = pdfText(pdf, 1);
    // Takes the cell from its known beginning to the next white space, which is what was left of
    // it on paper.
    const QRegularExpression cut(QStringLiteral("(很长很长[^\\s]*)"));
    const QRegularExpressionMatch m = cut.match(text);
    ASSERT_TRUE(m.hasMatch());
    const QString shown = m.captured(1);
    EXPECT_LT(shown.size(), QStringLiteral("很长很长的说明文字一直写下去没有尽头").size());
    // Being shorter is not enough: what is printed must be an unchanged beginning of the cell,
    // with nothing put in place of the rest.
    EXPECT_TRUE(QStringLiteral("很长很长的说明文字一直写下去没有尽头").startsWith(shown));

    // A character beyond the basic plane is never cut in half.
    const QString wide = QStringLiteral("甲") + QString::fromUcs4(U"\U00020000") + QStringLiteral("乙");
    // The string has four UTF-16 units: one for 甲, two for the surrogate pair and one for 乙. With
    // room for 2, a plain cut would keep 甲 and the first half of the pair, which the check on the
    // last unit forbids.
    for (int room = 0; room <= 4; ++room) {
        const QString kept = CutToFit(wide, [&](const QString &t) { return t.size() <= room; });
        EXPECT_TRUE(kept.isEmpty() || !kept.back().isHighSurrogate()) << room;
        EXPECT_TRUE(wide.startsWith(kept));
    }
}

TEST_F(GridPrint, WithoutAnyPrinterTheTableGoesIntoAPdfFileTheUserNames)
{
    // The fixture's list of printers is emptied, which makes printing take the way through the
    // file chooser.
    printers.clear();
    const QString target = dir.filePath(QStringLiteral("类别.pdf"));
    TFileChoice asked;
    SetFileChooser([&](const TFileChoice &Choice) {
        asked = Choice;
        return target;
    });
    PrintGrid(grid, QStringLiteral("收支类别"), {QStringLiteral("2026年12月13日")});
    EXPECT_EQ(dialogs, 0) << "the file is the choice: no print dialog";
    EXPECT_TRUE(asked.Save);
    EXPECT_EQ(asked.Title, QStringLiteral("打印到PDF文件"));
    EXPECT_EQ(asked.Filter, QStringLiteral("PDF文件(*.pdf)"));
    // The suggested name is built from the print title and today's date in ISO form, such as
    // 收支类别_2026-12-13.pdf.
    EXPECT_TRUE(asked.Folder.endsWith(QStringLiteral("/收支类别_%1.pdf").arg(QDate::currentDate().toString(Qt::ISODate))))
        << asked.Folder.toStdString();
    const int perPage = rowsPerPage() - 1;
    EXPECT_EQ(pdfPages(target), (Rows + perPage - 1) / perPage);
    EXPECT_TRUE(pdfText(target, 1).contains(QStringLiteral("类别001")));
    // Masks out the read bits of group and others and expects none of them: the printed table is
    // for its owner to read.
    EXPECT_EQ(QFileInfo(target).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    // An assertion that ends the test, because the next line indexes the first box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("没有安装打印机，已打印到PDF文件：") + target);
    EXPECT_FALSE(QFile::exists(pdf)) << "the program's printer is left alone";
    // Printing to the chosen file must not change the shared printer's own output file, or the
    // next ordinary print would go there.
    EXPECT_EQ(Printer()->outputFileName(), pdf);

    // The loan schedule's text lines the same way.
    const QString schedule = dir.filePath(QStringLiteral("还款.pdf"));
    SetFileChooser([&](const TFileChoice &) { return schedule; });
    QTableWidget table(3, 2);
    // Column 0 gets no items, so the print also has to cope with empty cells. The last row holds 2
    // + 700, shown as 702.00.
    for (int r = 0; r < 3; ++r)
        table.setItem(r, 1, new QTableWidgetItem(QStringLiteral("%1.00").arg(r + 700)));
    PrintStringGrid(QStringLiteral("还款计划"), {QStringLiteral("期数"), QStringLiteral("本金")}, {}, {10, 10}, &table);
    EXPECT_TRUE(pdfText(schedule).contains(QStringLiteral("702.00")));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, QStringLiteral("没有安装打印机，已打印到PDF文件：") + schedule);

    // Cancelling the save dialog prints and says nothing.
    SetFileChooser([](const TFileChoice &) { return QString(); });
    // An empty name from the chooser stands for a cancelled save dialog; the counts of boxes and
    // dialogs must stay as they were.
    PrintGrid(grid, QStringLiteral("收支类别"));
    SetFileChooser({});
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(q->GetADOQuery()->ControlsDisabled());
}

TEST_F(GridPrint, APrinterThatFailsSaysSoAndACancelledDialogPrintsNothing)
{
    // Installed, but its output cannot be opened.
    Printer()->setOutputFileName(dir.filePath(QStringLiteral("no/such/folder/grid.pdf")));
    PrintGrid(grid, QStringLiteral("收支类别"));
    // The dialog comes first, and the failure shows when the output is opened, so one dialog and
    // one box are expected.
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("错误编号：00401\r\r打印机没有正确安装，系统将无法打印！"));
    QTableWidget table(3, 2);
    // The string table goes through the same failure: one more dialog and one more box, even with
    // no captions or footer.
    PrintStringGrid(QStringLiteral("还款计划"), {}, {}, {10, 10}, &table);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(boxes.size(), 2u);

    // The path is made usable again, so that a file not written below can be put down to the
    // cancelled dialog and not to the folder.
    Printer()->setOutputFileName(pdf);
    confirm = false;
    PrintGrid(grid, QStringLiteral("收支类别"));
    EXPECT_EQ(dialogs, 3);
    EXPECT_FALSE(QFile::exists(pdf)) << "the dialog was cancelled";
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(GridPrint, OnlyThePagesChosenInThePrintDialogPrint)
{
    const int perPage = rowsPerPage() - 1;
    const int pages = (Rows + perPage - 1) / perPage;
    // The range chosen below reaches to page 3, so the table must have at least that many.
    ASSERT_GE(pages, 3);
    int offeredTo = 0;
    // The hook captures this by reference, so assigning a new range later changes what the next
    // dialog answers.
    QPageRanges chosen;
    chosen.addRange(2, 3);
    SetPrintDialogHook([&](QPrinter *p) {
        ++dialogs;
        // Read before the hook sets its own range, so it holds what the program offered.
        offeredTo = p->toPage();
        p->setPrintRange(QPrinter::PageRange);
        p->setPageRanges(chosen);
        return true;
    });
    PrintGrid(grid, QStringLiteral("收支类别"));
    EXPECT_EQ(offeredTo, pages) << "the dialog offers the table's pages";
    ASSERT_EQ(pdfPages(pdf), 2);
    EXPECT_TRUE(pdfText(pdf, 1).contains(QStringLiteral("第2页")));
    // Page 2 begins with the row after a full first page: at 37 a page that is 类别038. The
    // numbering of rows and pages follows the whole table, not the printed part.
    EXPECT_TRUE(pdfText(pdf, 1).contains(QStringLiteral("类别%1").arg(perPage + 1, 3, 10, QLatin1Char('0'))));
    EXPECT_FALSE(pdfText(pdf, 1).contains(QStringLiteral("类别001")));
    EXPECT_TRUE(pdfText(pdf, 2).contains(QStringLiteral("第3页")));

    // A range past the last page prints nothing and says so; the next print starts from all pages.
    QFile::remove(pdf);
    chosen = QPageRanges();
    chosen.addPage(pages + 5);
    PrintGrid(grid, QStringLiteral("收支类别"));
    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("所选页码超出打印的页数（共%1页），没有打印。").arg(pages));
    // This hook accepts without touching the range. All pages coming out shows that the range left
    // by the last dialog was reset.
    SetPrintDialogHook([&](QPrinter *) { return true; });
    PrintGrid(grid, QStringLiteral("收支类别"));
    EXPECT_EQ(pdfPages(pdf), pages);

    // The loan schedule's pages likewise.
    QTableWidget table(200, 2);
    for (int r = 0; r < 200; ++r)
        table.setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
    chosen = QPageRanges();
    chosen.addPage(2);
    SetPrintDialogHook([&](QPrinter *p) {
        p->setPrintRange(QPrinter::PageRange);
        p->setPageRanges(chosen);
        return true;
    });
    PrintStringGrid(QStringLiteral("还款计划"), {QStringLiteral("期数")}, {}, {10, 10}, &table);
    ASSERT_EQ(pdfPages(pdf), 1);
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("第2页 共")));
}

TEST_F(GridPrint, TreesPrintEveryNodeAndTheSecondTreeFollows)
{
    QTreeWidget assets, debts;
    for (QTreeWidget *tree : {&assets, &debts}) {
        tree->setColumnCount(2);
        tree->setHeaderLabels({QStringLiteral("账户"), QStringLiteral("金额")});
        tree->resize(400, 300);
    }
    auto *cash = new QTreeWidgetItem(&assets, {QStringLiteral("现金账户"), QStringLiteral("100.00")});
    new QTreeWidgetItem(cash, {QStringLiteral("钱包甲"), QStringLiteral("60.00")});
    new QTreeWidgetItem(cash, {QStringLiteral("钱包乙"), QStringLiteral("40.00")});
    new QTreeWidgetItem(&assets, {QStringLiteral("银行存款"), QStringLiteral("900.00")});
    new QTreeWidgetItem(&debts, {QStringLiteral("信用卡"), QStringLiteral("-50.00")});
    // The node is collapsed on purpose: its two children must be printed although the screen does
    // not show them.
    cash->setExpanded(false);
    PrintGridEx(&assets, &debts, QStringLiteral("资产统计"));
    const QString text = pdfText(pdf);
    const QStringList order{QStringLiteral("现金账户"), QStringLiteral("钱包甲"), QStringLiteral("钱包乙"),
                            QStringLiteral("银行存款"), QStringLiteral("信用卡")};
    // Starts at -1, and indexOf() also gives -1 for a missing name, so the strict comparison
    // catches a node that was left out as well as one out of order.
    qsizetype at = -1;
    for (const QString &name : order) {
        const qsizetype next = text.indexOf(name);
        EXPECT_GT(next, at) << name.toStdString();
        at = next;
    }
    EXPECT_EQ(pdfPages(pdf), 1);
}

// Runs without the fixture, so it sets up the shared printer, the printer list and the dialog hook
// itself and clears the last two after printing.
TEST(StringGridPrint, DateAndPageLinesCaptionsRowsAndFooter)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("schedule.pdf"));
    QPrinter *printer = Printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setResolution(300);
    SetPrinterListSource([] { return QStringList{QStringLiteral("Office")}; });
    SetPrintDialogHook([](QPrinter *) { return true; });
    QTableWidget table(60, 3);
    // Amounts are (r + 1) * (c + 10), so the last row ends with 60 * 12 = 720.00 and the first
    // with 12.00. The differing lengths give the alignment check below something to test.
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 3; ++c)
            table.setItem(r, c, new QTableWidgetItem(c == 0 ? QString::number(r + 1) : QStringLiteral("%1.00").arg((r + 1) * (c + 10))));
    PrintStringGrid(QStringLiteral("还款计划表"), {QStringLiteral("期数"), QStringLiteral("本金"), QStringLiteral("利息")},
                    {QStringLiteral("合计"), QStringLiteral("9999.00"), QStringLiteral("8888.00")}, {6, 12, 12}, &table);
    SetPrintDialogHook({});
    SetPrinterListSource({});
    ASSERT_EQ(pdfPages(pdf), 2);
    keepCopy(pdf, QStringLiteral("schedule.pdf"));
    const QString first = pdfText(pdf, 1), second = pdfText(pdf, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("打印日期:")));
    EXPECT_TRUE(first.contains(QStringLiteral("第1页 共2页")));
    EXPECT_TRUE(second.contains(QStringLiteral("第2页 共2页")));
    EXPECT_TRUE(first.contains(QStringLiteral("还款计划表")));
    EXPECT_TRUE(second.contains(QStringLiteral("期数")));
    // The footer belongs after the last row, so the first of the two pages must not have it.
    EXPECT_FALSE(first.contains(QStringLiteral("合计")));
    EXPECT_TRUE(second.contains(QStringLiteral("合计")));
    EXPECT_TRUE(second.contains(QStringLiteral("60")));
    // Right-aligned fields of a fixed-width face: every row's last amount ends at the same place.
    double width = 0;
    // Keyed by the whole part of yMin, which brings the words of one line together; the largest
    // xMax kept for a line is the end of its last amount.
    QMap<int, double> rowEnds;
    for (const Word &w : pdfWords(pdf, 1, &width))
        if (w.text.endsWith(QStringLiteral(".00")))
            rowEnds[int(w.yMin)] = qMax(rowEnds.value(int(w.yMin)), w.xMax);
    // Guards the loop below, which would pass with no rows at all.
    ASSERT_GT(rowEnds.size(), 10);
    for (double end : rowEnds)
        EXPECT_NEAR(end, rowEnds.first(), 0.5);
}

} // namespace
} // namespace print_grid_test
