// The spreadsheet export of a report: the fixed head byte for byte, a row per printed line with the
// memos' colours, sizes and styles, GBK text with HTML escapes and numeric references for what GBK
// lacks, the proposed file name, and a write that leaves an older file alone when it fails.
#include "ReportFixture.h"

#include "ReportExport.h"

#include "Gbk.h"
#include "WholeFile.h"

#include "ForeignFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace reporttest {
namespace report_export_test {
namespace {

using namespace reports;

QByteArray readFile(const QString &Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TReportRow oneCellRow(const QString &Text, int FontSize, int Tag = BandDetail)
{
    TReportRow row;
    TReportCell c;
    c.Text = Text;
    c.FontSize = FontSize;
    c.Tag = Tag;
    c.Width = 200;
    row.Cells << c;
    return row;
}

class ReportExport : public ReportTest
{
};

TEST(ReportExportTags, HeadIsTheFixed209Bytes)
{
    const QByteArray head = ReportExportHead();
    EXPECT_EQ(head.size(), 209);
    EXPECT_TRUE(head.startsWith("<HTML>\r\n<head><meta http-equiv=Content-Type content=\"text/html; charset=GB2312\">"));
    EXPECT_TRUE(head.endsWith("<Body bgColor=\"#FFFFFF\">\r\n<Table>\r\n"));
}

TEST(ReportExportTags, FontTagsBySizeAndColour)
{
    struct Case
    {
        QColor color;
        int size;
        const char *tag;
    };
    const std::vector<Case> cases{
        {Qt::red, 8, "<Font Color=\"#FF0000\" Size=2>"},
        {Qt::black, 11, "<Font Color=\"#000000\">"},
        {Qt::white, 11, ""},
        {QColor(), 9, "<Font Size=2>"},
        {QColor(0x12, 0xAB, 0x0C), 6, "<Font Color=\"#12AB0C\" Size=1>"},
        {Qt::white, 10, ""},
        {Qt::white, 13, ""},
        {Qt::white, 14, "<Font Size=4>"},
        {Qt::white, 23, "<Font Size=5>"},
        {Qt::white, 24, "<Font Size=6>"},
        {Qt::white, 36, "<Font Size=7>"},
        {Qt::white, 5, "<Font Size=7>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FontTag(c.color, c.size), QLatin1String(c.tag)) << c.size;
}

TEST(ReportExportTags, GbkWithEscapesAndReferences)
{
    EXPECT_EQ(EncodeGbkHtml(QStringLiteral("收入")), gbk::encode(QStringLiteral("收入")));
    EXPECT_EQ(EncodeGbkHtml(QStringLiteral("a?b")), QByteArray("a?b"));
    // U+20BB7 (a CJK extension B character) and an emoji are not in GBK: references, never dropped.
    EXPECT_EQ(EncodeGbkHtml(QString::fromUcs4(U"吉\U00020BB7家😀?")),
              gbk::encode(QStringLiteral("吉")) + "&#134071;" + gbk::encode(QStringLiteral("家")) + "&#128512;?");
    EXPECT_EQ(EscapeHtml(QStringLiteral("<b>A&B</b>")), QStringLiteral("&lt;b&gt;A&amp;B&lt;/b&gt;"));
    EXPECT_EQ(ExportFileName(QStringLiteral("资产与负债表"), QDate(2024, 5, 20)), QStringLiteral("资产与负债表_2024-05-20.xls"));
    EXPECT_EQ(ExportFileName(QStringLiteral("a/b:c"), QDate(2024, 5, 20)), QStringLiteral("a_b_c_2024-05-20.xls"));
}

TEST_F(ReportExport, TableRowsCarryTheMemosLook)
{
    TReportDoc doc;
    doc.PrintDate = QDate(2024, 5, 20);
    doc.Formatter = [](TReportMemo &m) {
        m.FontColor = m.Text.startsWith(QLatin1Char('-')) ? QColor(Qt::red) : QColor(Qt::black);
        m.Bold = m.Tag == BandTotal;
    };
    doc.AddTitleRow(oneCellRow(QStringLiteral("收支<表>&"), 11, BandTitle));
    doc.AddRow(oneCellRow(QStringLiteral("-12.00"), 8, BandTotal));
    TReportRow empty = oneCellRow(QString(), 9); // hidden: no line
    doc.AddRow(empty);
    doc.AddRow(oneCellRow(QString::fromUcs4(U"\U00020BB7"), 11));
    const QByteArray html = ReportHtmlTable(doc);
    const QString text = gbk::decode(html);
    EXPECT_TRUE(html.startsWith(ReportExportHead()));
    EXPECT_TRUE(html.endsWith("</Table>\r\n</Body>\r\n</HTML>\r\n"));
    EXPECT_TRUE(text.contains(QStringLiteral("<tr><td><Font Color=\"#000000\" Size=2>制表日期：2024-05-20</td>"
                                             "<td><Font Color=\"#000000\" Size=2>第1页</td></tr>\r\n")))
        << text;
    EXPECT_TRUE(text.contains(QStringLiteral("<tr><td><Font Color=\"#000000\">收支&lt;表&gt;&amp;</td></tr>\r\n"))) << text;
    EXPECT_TRUE(text.contains(QStringLiteral("<tr><td><Font Color=\"#FF0000\" Size=2><b>-12.00</td></tr>\r\n"))) << text;
    EXPECT_TRUE(text.contains(QStringLiteral("<tr><td><Font Color=\"#000000\">&#134071;</td></tr>\r\n"))) << text;
    EXPECT_EQ(text.count(QStringLiteral("<tr>")), 4); // the empty row left out
    EXPECT_TRUE(html.contains(gbk::encode(QStringLiteral("制表日期"))));
}

TEST_F(ReportExport, PageProposesTitleAndDateInTheDocumentsFolderAndSaysWhereItWrote)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    TTestReportFm *page = newPage(-1, true, QStringLiteral("资产与负债表"));
    page->RefreshData();
    QString proposed, filter;
    const QString target = folder.path() + QStringLiteral("/out.xls");
    SetFileChooser([&](const TFileChoice &Choice) {
        proposed = Choice.Folder;
        filter = Choice.Filter;
        EXPECT_TRUE(Choice.Save);
        EXPECT_EQ(Choice.DefaultSuffix, QStringLiteral("xls"));
        return target;
    });
    page->sbtnExportToExcel->click();
    EXPECT_EQ(proposed, QDir(documents).filePath(QStringLiteral("资产与负债表_2024-05-20.xls")));
    EXPECT_EQ(filter, QStringLiteral("Excel文件(*.xls);;PDF文件(*.pdf)"));
    const QByteArray bytes = readFile(target);
    ASSERT_GT(bytes.size(), 209);
    EXPECT_EQ(bytes.left(209), ReportExportHead());
    const QString text = gbk::decode(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("<td><Font Color=\"#FF0000\" Size=2>-52.50</td>"))) << text.left(2000);
    EXPECT_TRUE(text.contains(QStringLiteral("<td><Font Color=\"#000000\" Size=2>项目75</td>")));
    EXPECT_EQ(text.count(QStringLiteral("第")), 2); // a page header per page
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("报表已导出到：") + target);
    EXPECT_EQ(QFileInfo(target).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // The same export as a PDF file when its name says so.
    const QString pdfTarget = folder.path() + QStringLiteral("/out.pdf");
    SetFileChooser([&](const TFileChoice &) { return pdfTarget; });
    page->sbtnExportToExcel->click();
    EXPECT_EQ(pdfPages(pdfTarget), 2);
    EXPECT_EQ(QFileInfo(pdfTarget).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, QStringLiteral("报表已导出到：") + pdfTarget);
}

// An export into the home folder, where other programs keep their own temporary files under names
// like the export's: a file of the user's left there and one another program is still writing stay
// whole, and that program's writes go on landing in its file. (Before, the export removed both.)
TEST_F(ReportExport, AnExportIntoTheHomeFolderLeavesTheFilesOfOtherProgramsThere)
{
    const QString home = QDir::homePath();
    testenv::ForeignFiles others({{home + QStringLiteral("/.movie.mkv.Ab12Cd.part"), testenv::ForeignFiles::Idle},
                                  {home + QStringLiteral("/.video.mkv.Ab12Cd.part"), testenv::ForeignFiles::Written}});
    ASSERT_TRUE(others.Ready());
    TTestReportFm *page = newPage(-1, true, QStringLiteral("资产与负债表"));
    page->RefreshData();
    const QString target = home + QStringLiteral("/资产与负债表_2024-05-20.xls");
    SetFileChooser([&](const TFileChoice &) { return target; });
    for (const bool unnamed : {true, false}) {
        wholefile_test::NoUnnamedFiles(!unnamed);
        page->sbtnExportToExcel->click();
        wholefile_test::NoUnnamedFiles(false);
        ASSERT_TRUE(others.Write());
        others.ExpectWhole(unnamed ? "after the export" : "after the export without unnamed files");
    }
    EXPECT_GT(readFile(target).size(), 209);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, QStringLiteral("报表已导出到：") + target);
    QFile::remove(target);
}

TEST(ReportExportCells, EmptyCellsKeepTheColumnsAndNoTextIsAFormula)
{
    // Heads over four columns; a row whose third text is empty, and texts a sheet reads as formulas.
    auto cellAt = [](const QString &Text, int Left, Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter) {
        TReportCell c;
        c.Text = Text;
        c.Left = Left;
        c.Width = 100;
        c.Align = Align;
        return c;
    };
    TReportDoc doc;
    doc.PrintDate = QDate(2024, 5, 20);
    TReportRow head;
    head.Cells << cellAt(QStringLiteral("账户"), 0) << cellAt(QStringLiteral("日期"), 100) << cellAt(QStringLiteral("说明"), 200)
               << cellAt(QStringLiteral("金额"), 300, Qt::AlignRight | Qt::AlignVCenter);
    doc.AddHeadRow(head);
    TReportRow plain;
    plain.Cells << cellAt(QStringLiteral("现金"), 0) << cellAt(QStringLiteral("2024-05-01"), 100) << cellAt(QString(), 200)
                << cellAt(QStringLiteral("-12.00"), 300, Qt::AlignRight | Qt::AlignVCenter);
    doc.AddRow(plain);
    TReportRow formula;
    formula.Cells << cellAt(QStringLiteral("+86"), 0) << cellAt(QStringLiteral("-x"), 100) << cellAt(QStringLiteral("=HYPERLINK(\"a\")"), 200)
                  << cellAt(QStringLiteral("1,234.50"), 300, Qt::AlignRight | Qt::AlignVCenter);
    doc.AddRow(formula);
    const QString text = gbk::decode(ReportHtmlTable(doc));
    EXPECT_TRUE(text.contains(QStringLiteral("<tr><td><Font Color=\"#000000\" Size=2>现金</td><td><Font Color=\"#000000\" Size=2>2024-05-01</td><td></td>"
                                             "<td><Font Color=\"#000000\" Size=2>-12.00</td></tr>")))
        << text;
    EXPECT_TRUE(text.contains(QStringLiteral("<tr><td><Font Color=\"#000000\" Size=2>&#8203;+86</td><td><Font Color=\"#000000\" Size=2>&#8203;-x</td>"
                                             "<td><Font Color=\"#000000\" Size=2>&#8203;=HYPERLINK(\"a\")</td><td><Font Color=\"#000000\" Size=2>1,234.50</td></tr>")))
        << text;
    EXPECT_EQ(SheetSafeText(QStringLiteral("@A1")), QString(QChar(0x200B)) + QStringLiteral("@A1"));
    EXPECT_EQ(SheetSafeText(QStringLiteral("\t1")), QString(QChar(0x200B)) + QStringLiteral("\t1"));
    EXPECT_EQ(SheetSafeText(QStringLiteral("-1,234.50")), QStringLiteral("-1,234.50"));
    EXPECT_EQ(SheetSafeText(QStringLiteral("收入")), QStringLiteral("收入"));
}

// A sheet reader drops the white space before a cell's text: what follows it decides.
TEST(SheetSafeTextCases, TheFirstVisibleCharacterDecidesAndAmountsStayNumbers)
{
    const QString guard(QChar(0x200B));
    const struct
    {
        QString text;
        bool guarded;
    } cases[] = {
        {QStringLiteral(" =1+1"), true},
        {QStringLiteral("  =HYPERLINK(\"http://127.0.0.1/\")"), true},
        {QString(QChar(0x00A0)) + QStringLiteral("=1+1"), true},
        {QString(QChar(0x3000)) + QStringLiteral("=1+1"), true},
        {QStringLiteral("\v=1+1"), true},
        {QStringLiteral("\f=1+1"), true},
        {QString(QChar(0xFEFF)) + QStringLiteral("=1+1"), true},
        {QString(QChar(0x200B)) + QStringLiteral("+1+1"), true},
        {QStringLiteral(" @SUM(A1)"), true},
        {QStringLiteral("\uFF1D1+1"), true},
        {QStringLiteral("\uFF0B86"), true},
        {QStringLiteral("\uFF0D1"), true},
        {QStringLiteral("\uFF20A1"), true},
        {QStringLiteral(" \uFF1D1+1"), true},
        {QStringLiteral("\t1"), true},
        {QStringLiteral("=1"), true},
        {QStringLiteral("-1,234.50"), false},
        {QStringLiteral(" -1,234.50"), false},
        {QStringLiteral("-12%"), false},
        {QStringLiteral(" 收入"), false},
        {QStringLiteral("1+1"), false},
        {QStringLiteral("   "), false},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SheetSafeText(c.text), c.guarded ? guard + c.text : c.text) << c.text.toStdString();
}

TEST_F(ReportExport, AFailedWriteLeavesWhatWasThereAndSaysSo)
{
    TTestReportFm *page = newPage();
    page->RefreshData();
    // A folder where the file should go: nothing can be written over it.
    const QString target = folder.path() + QStringLiteral("/taken.xls");
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/inside")));
    SetFileChooser([&](const TFileChoice &) { return target; });
    page->sbtnExportToExcel->click();
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/inside")).isDir());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("导出文件失败"))) << boxes[0].text;
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.xls*")}, QDir::Files | QDir::Hidden).isEmpty());
}

struct DiskCase
{
    const char *Name;
    int Errno;
    const char *Reason;
    const char *File;
};

class ReportExportDiskTable : public ReportExport, public ::testing::WithParamInterface<DiskCase>
{
};

// A disk that refuses the export's write, as a spreadsheet or as a PDF: the box says why on the next
// line and the older file stays.
TEST_P(ReportExportDiskTable, TheBoxSaysWhyAndTheOlderFileStays)
{
    TTestReportFm *page = newPage();
    page->RefreshData();
    const QString target = folder.path() + QLatin1Char('/') + QString::fromUtf8(GetParam().File);
    testenv::writeAll(target, "older");
    SetFileChooser([&](const TFileChoice &) { return target; });
    wholefile_test::FailCall(1, GetParam().Errno, folder.path());
    page->sbtnExportToExcel->click();
    wholefile_test::FailCall(0, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("导出文件失败，文件没有写入：") + target + QLatin1Char('\n') + QString::fromUtf8(GetParam().Reason));
    EXPECT_EQ(testenv::readAll(target), QByteArray("older"));
    EXPECT_TRUE(page->sbtnExportToExcel->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Disks, ReportExportDiskTable,
                         ::testing::Values(DiskCase{"FullXls", ENOSPC, "磁盘空间不足", "报表.xls"},
                                           DiskCase{"ReadOnlyXls", EROFS, "文件系统只读", "报表.xls"},
                                           DiskCase{"BrokenXls", EIO, "磁盘读写错误", "报表.xls"},
                                           DiskCase{"FullPdf", ENOSPC, "磁盘空间不足", "报表.pdf"},
                                           DiskCase{"ReadOnlyPdf", EROFS, "文件系统只读", "报表.pdf"},
                                           DiskCase{"BrokenPdf", EIO, "磁盘读写错误", "报表.pdf"}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST_F(ReportExport, NothingToExportWithoutData)
{
    TTestReportFm *page = newPage();
    page->Rows = 0;
    page->RefreshData();
    int asked = 0;
    SetFileChooser([&](const TFileChoice &) {
        ++asked;
        return QString();
    });
    EXPECT_FALSE(page->GetCanPrint());
    page->sbtnExportToExcelClick();
    EXPECT_EQ(asked, 0);
}

} // namespace
} // namespace report_export_test
} // namespace reporttest
