// The report document: its pages break where 30 units or less are left, repeat the page header and
// the column heads, paint negative amounts as red absolute values, and print through the page to a
// PDF that pdftotext reads back; without a printer nothing is printed.
#include "ReportFixture.h"

#include "ReportDoc.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace reporttest {
namespace report_doc_test {
namespace {

using reports::TPlacedMemo;
using reports::TReportDoc;

// The memo of a page whose text is Text; null when none.
const TPlacedMemo *memoOf(const QList<TPlacedMemo> &Memos, const QString &Text)
{
    for (const TPlacedMemo &m : Memos)
        if (m.Memo.Text == Text)
            return &m;
    return nullptr;
}

// Pixels of the picture within a memo's box (scaled) that are clearly red.
int redPixels(const QImage &Image, const TPlacedMemo &Memo, double Scale)
{
    int red = 0;
    const QRect box(int(Memo.Left * Scale), int(Memo.Top * Scale), int(Memo.Width * Scale), int(Memo.Height * Scale));
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = Image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                ++red;
        }
    return red;
}

class ReportDocument : public ReportTest
{
};

TEST_F(ReportDocument, PagesBreakWhenThirtyUnitsOrLessAreLeftAndRepeatTheHeads)
{
    TTestReportFm *page = newPage();
    page->RefreshData();
    TReportDoc &doc = page->Report;
    ASSERT_EQ(doc.RowCount(), 75);
    ASSERT_EQ(doc.PageCount(), 2);
    const int bottom = doc.PageHeight() - TReportDoc::Margin;
    int rowsSeen = 0;
    for (int p = 0; p < doc.PageCount(); ++p) {
        const QList<TPlacedMemo> memos = doc.PageMemos(p);
        ASSERT_NE(memoOf(memos, QStringLiteral("第%1页").arg(p + 1)), nullptr) << p;
        ASSERT_NE(memoOf(memos, QStringLiteral("制表日期：2024-05-20")), nullptr);
        ASSERT_NE(memoOf(memos, QStringLiteral("收支项目")), nullptr) << p; // heads on every page
        EXPECT_EQ(memoOf(memos, QStringLiteral("资产负债表")) != nullptr, p == 0) << p; // title on the first only
        int lastBottom = 0, rows = 0;
        for (const TPlacedMemo &m : memos) {
            if (m.Memo.Text.startsWith(QStringLiteral("项目"))) {
                ++rows;
                lastBottom = std::max(lastBottom, m.Top + m.Height);
                EXPECT_LE(m.Top + m.Height, bottom);
            }
        }
        rowsSeen += rows;
        if (p + 1 < doc.PageCount()) {
            EXPECT_LE(bottom - lastBottom, TReportDoc::BreakReserve) << "page " << p << " broke early";
        }
    }
    EXPECT_EQ(rowsSeen, 75);

    doc.Landscape = true;
    doc.Paginate();
    EXPECT_EQ(doc.PageWidth(), TReportDoc::A4Height);
    EXPECT_GT(doc.PageCount(), 2); // fewer rows fit across
}

TEST_F(ReportDocument, NegativeAmountsShowRedWithTheirSign)
{
    TTestReportFm *page = newPage();
    page->RefreshData();
    const QList<TPlacedMemo> memos = page->Report.PageMemos(0);
    const TPlacedMemo *negative = memoOf(memos, QStringLiteral("-52.50")); // row 5
    const TPlacedMemo *positive = memoOf(memos, QStringLiteral("4,001.00")); // row 4
    ASSERT_NE(negative, nullptr);
    ASSERT_NE(positive, nullptr);
    EXPECT_EQ(negative->Memo.FontColor, QColor(Qt::red));
    const double scale = 2;
    QImage image(int(page->Report.PageWidth() * scale), int(page->Report.PageHeight() * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    page->Report.PaintPage(painter, 0, scale);
    painter.end();
    EXPECT_GT(redPixels(image, *negative, scale), 10);
    EXPECT_EQ(redPixels(image, *positive, scale), 0);
}

TEST_F(ReportDocument, PrintedToPdfWithHeadsAndPageNumbers)
{
    TTestReportFm *page = newPage(0, true);
    page->RefreshData();
    page->sbtnPrint->click();
    EXPECT_EQ(printDialogs, 1);
    ASSERT_TRUE(QFile::exists(pdf));
    ASSERT_EQ(pdfPages(pdf), 2);
    const QString first = pdfText(pdf, 1), second = pdfText(pdf, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("资产负债表"))) << first;
    EXPECT_TRUE(first.contains(QStringLiteral("第1页")));
    EXPECT_TRUE(first.contains(QStringLiteral("项目1 ")));
    EXPECT_TRUE(first.contains(QStringLiteral("-52.50"))); // a deficit reads as one in the PDF's text
    EXPECT_TRUE(second.contains(QStringLiteral("第2页"))) << second;
    EXPECT_TRUE(second.contains(QStringLiteral("收支项目")));
    EXPECT_TRUE(second.contains(QStringLiteral("金额")));
    EXPECT_TRUE(second.contains(QStringLiteral("项目75")));
    EXPECT_FALSE(second.contains(QStringLiteral("资产负债表")));
}

TEST_F(ReportDocument, WithoutAnyPrinterThePrintGoesIntoAPdfFileTheUserNames)
{
    printers.clear();
    TTestReportFm *page = newPage(0, true);
    page->RefreshData();
    const QString target = folder.path() + QStringLiteral("/打印.pdf");
    TFileChoice asked;
    SetFileChooser([&](const TFileChoice &Choice) {
        asked = Choice;
        return target;
    });
    page->sbtnPrint->click();
    EXPECT_EQ(printDialogs, 0);
    EXPECT_TRUE(asked.Save);
    EXPECT_EQ(asked.Filter, QStringLiteral("PDF文件(*.pdf)"));
    EXPECT_TRUE(asked.Folder.endsWith(QStringLiteral("/资产负债_2024-05-20.pdf"))) << asked.Folder;
    ASSERT_EQ(pdfPages(target), 2);
    EXPECT_TRUE(pdfText(target, 2).contains(QStringLiteral("项目75")));
    EXPECT_EQ(QFileInfo(target).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                                 QFileDevice::WriteOther),
              QFileDevice::Permissions());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("没有安装打印机，已打印到PDF文件：") + target);
    EXPECT_FALSE(QFile::exists(pdf));

    // Cancelling the save writes nothing and says nothing.
    SetFileChooser([](const TFileChoice &) { return QString(); });
    page->sbtnPrint->click();
    EXPECT_EQ(boxes.size(), 1u);

    // The chart tab: each chart on a page of the same file.
    page->RzTabControl->setCurrentIndex(1);
    const QString charts = folder.path() + QStringLiteral("/chart.pdf");
    SetFileChooser([&](const TFileChoice &) { return charts; });
    page->sbtnPrint->click();
    EXPECT_EQ(page->ChartPrints, 1);
    EXPECT_EQ(pdfPages(charts), 1);
}

TEST_F(ReportDocument, APrinterThatCannotPrintIsReportedAndACancelledDialogPrintsNothing)
{
    TTestReportFm *page = newPage();
    page->RefreshData();
    // A printer whose output cannot be opened.
    Printer()->setOutputFileName(folder.path() + QStringLiteral("/no/such/folder/print.pdf"));
    page->sbtnPrint->click();
    EXPECT_EQ(printDialogs, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("打印机没有正确安装，系统将无法打印！")));
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("00401"))) << boxes[0].text;

    Printer()->setOutputFileName(pdf);
    confirmPrint = false;
    page->sbtnPrint->click();
    EXPECT_EQ(printDialogs, 2);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ReportDocument, ThePagesChosenInThePrintDialogArePrinted)
{
    TTestReportFm *page = newPage(0, true);
    page->Rows = 150; // four pages
    page->RefreshData();
    ASSERT_EQ(page->Report.PageCount(), 4);
    SetPrintDialogHook([this](QPrinter *P) {
        ++printDialogs;
        EXPECT_EQ(P->printRange(), QPrinter::AllPages); // nothing left over from an earlier print
        P->setPrintRange(QPrinter::PageRange);
        P->setFromTo(2, 3);
        return true;
    });
    page->sbtnPrint->click();
    ASSERT_EQ(pdfPages(pdf), 2);
    EXPECT_TRUE(pdfText(pdf, 1).contains(QStringLiteral("第2页")));
    EXPECT_TRUE(pdfText(pdf, 2).contains(QStringLiteral("第3页")));
    EXPECT_FALSE(pdfText(pdf).contains(QStringLiteral("第1页")));

    // A range beyond the report prints nothing and says so.
    QFile::remove(pdf);
    SetPrintDialogHook([](QPrinter *P) {
        P->setPrintRange(QPrinter::PageRange);
        P->setFromTo(7, 9);
        return true;
    });
    page->sbtnPrint->click();
    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("所选页码超出报表的页数（共4页），没有打印。"));

    // The next print without a choice prints every page again.
    SetPrintDialogHook([](QPrinter *) { return true; });
    page->sbtnPrint->click();
    EXPECT_EQ(pdfPages(pdf), 4);
}

TEST(ReportAmounts, FormatAndRounding)
{
    using reports::FormatAmount;
    EXPECT_EQ(FormatAmount(2, true, 0), QStringLiteral("0.00"));
    EXPECT_EQ(FormatAmount(2, true, 1234567.125), QStringLiteral("1,234,567.13"));
    EXPECT_EQ(FormatAmount(2, true, -1234.5), QStringLiteral("-1,234.50"));
    EXPECT_EQ(FormatAmount(2, false, 1234.5), QStringLiteral("1234.50"));
    EXPECT_EQ(FormatAmount(8, true, 1.5), QStringLiteral("1.50000"));
    EXPECT_EQ(FormatAmount(-1, true, 1234.6), QStringLiteral("1,235"));
    EXPECT_EQ(FormatAmount(2, true, -0.001), QStringLiteral("0.00"));
    // Exact half cents, whose binary values fall a hair below the half, round away from zero.
    for (const auto &[value, text] : {std::pair{1.005, "1.01"}, std::pair{2.675, "2.68"}, std::pair{-4367616.935, "-4,367,616.94"},
                                      std::pair{1234567.895, "1,234,567.90"}, std::pair{-0.005, "-0.01"}})
        EXPECT_EQ(FormatAmount(2, true, value), QLatin1String(text)) << value;
    EXPECT_EQ(reports::RoundedText(2.675), QStringLiteral("2.68"));
    EXPECT_EQ(reports::RoundedText(0), QStringLiteral("0"));
    EXPECT_EQ(reports::RoundedText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(reports::RoundedText(3.14159), QStringLiteral("3.14"));
    EXPECT_EQ(reports::RoundedText(1000000), QStringLiteral("1000000"));
    const reports::TReportCell cell = reports::AmountCell(-1234.5, 10, 90);
    EXPECT_EQ(cell.Text, QStringLiteral("-1,234.50")); // a black-and-white print still reads a deficit
    EXPECT_TRUE(cell.Red);
}

} // namespace
} // namespace report_doc_test
} // namespace reporttest
