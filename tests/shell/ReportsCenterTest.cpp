// The reports center: its five sections over the pages of the Center folder (the message page when
// one is missing), the two-column layout and where the fifth section goes, and a click on a report
// link reaching the page controller.
#include "ShellBook.h"

#include "HtmlViewer.h"
#include "ReportsCenter.h"
#include "tvScrollBox.h"

#include "Gbk.h"
#include "LocalAccounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

#include <sys/stat.h>

namespace reports_center_test {

using namespace shelltest;

namespace {

void pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class ReportsCenterTest : public ShellBookTest
{
protected:
    void SetUp() override
    {
        ShellBookTest::SetUp();
        if (HasFatalFailure())
            return;
        center = std::make_unique<TReportsCenterFm>();
        center->resize(900, 700);
        center->EnsureSetUp();
        center->show();
        center->RefreshData();
        pump();
    }
    void TearDown() override
    {
        center.reset();
        ShellBookTest::TearDown();
    }
    // A page of Lines short paragraphs, written as GBK like the installed pages.
    void writePage(const QString &Name, int Lines, const QString &Link = QStringLiteral("TRptIncExpFm"))
    {
        QString html = QStringLiteral("<html><body><a href=\"$%1\">收支明细报表</a>").arg(Link);
        for (int i = 0; i < Lines; ++i)
            html += QStringLiteral("<p>第%1行</p>").arg(i);
        html += QStringLiteral("</body></html>");
        QFile f(QDir(folder.path()).filePath(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(gbk::encode(html));
    }
    // Resizes the page until the scroll box's client is Width wide.
    void clientWidth(int Width)
    {
        for (int i = 0; i < 4 && center->ScrollBox->viewport()->width() != Width; ++i) {
            center->resize(center->width() + Width - center->ScrollBox->viewport()->width(), center->height());
            pump();
        }
        ASSERT_EQ(center->ScrollBox->viewport()->width(), Width);
        center->ArrangePanels();
    }
    static int bottom(const QWidget *W) { return W->y() + W->height(); }
    QList<TtvHTMLViewer *> viewers() const
    {
        return {center->tvHTMLViewer, center->tvHTMLViewer1, center->tvHTMLViewer2, center->tvHTMLViewer3, center->tvHTMLViewer4};
    }

    QTemporaryDir folder;
    std::unique_ptr<TReportsCenterFm> center;
};

TEST_F(ReportsCenterTest, MissingPagesShowTheMessageInEverySection)
{
    center->LoadPages(folder.path());
    for (TtvHTMLViewer *v : viewers())
        EXPECT_EQ(v->toPlainText().trimmed(), QStringLiteral("系统文件丢失，您可能需要重新安装软件。")) << qPrintable(v->objectName());
    // Only the missing one is replaced.
    writePage(QStringLiteral("Rpt_debt.htm"), 2);
    center->LoadPages(folder.path());
    EXPECT_TRUE(center->tvHTMLViewer1->toPlainText().contains(QStringLiteral("收支明细报表")));
    EXPECT_TRUE(center->tvHTMLViewer->toPlainText().contains(QStringLiteral("系统文件丢失")));
    EXPECT_TRUE(center->mpAccounts->isHidden());
    EXPECT_TRUE(center->mpDesc->isHidden());
    EXPECT_EQ(center->GetTitle(), QStringLiteral("统计分析"));
}

struct PageTrustCase
{
    const char *what;
    mode_t pageMode;
    mode_t folderMode;
    bool link; // the page's name a link to a page written elsewhere
    bool shown;
};

// Every link of these pages runs a command: a page that others could have written or put there is
// not shown (the section says the file is missing).
TEST_F(ReportsCenterTest, APageOthersCouldHaveWrittenIsNotShown)
{
    const QString page = QDir(folder.path()).filePath(QStringLiteral("Rpt_debt.htm"));
    QTemporaryDir elsewhere;
    const PageTrustCase cases[] = {
        {"root's or this user's, 0644", 0644, 0755, false, true},
        {"writable by all", 0666, 0755, false, false},
        {"writable by a group with another member", 0664, 0755, false, false},
        {"in a folder writable by all", 0644, 0777, false, false},
        {"a link", 0644, 0755, true, false},
    };
    for (const PageTrustCase &c : cases) {
        SCOPED_TRACE(c.what);
        ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
        QFile::remove(page);
        writePage(QStringLiteral("Rpt_debt.htm"), 2);
        if (c.link) {
            const QString real = QDir(elsewhere.path()).filePath(QStringLiteral("real.htm"));
            QFile::remove(real);
            ASSERT_TRUE(QFile::rename(page, real));
            ASSERT_TRUE(QFile::link(real, page));
        } else {
            ASSERT_EQ(::chmod(QFile::encodeName(page).constData(), c.pageMode), 0);
        }
        // Group-writable counts as others' only when someone but the owner is in the group.
        if (c.pageMode == 0664 && !testenv::giveToSharedGroup(page))
            continue;
        ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), c.folderMode), 0);
        center->LoadPages(folder.path());
        EXPECT_EQ(center->tvHTMLViewer1->toPlainText().contains(QStringLiteral("收支明细报表")), c.shown);
        EXPECT_EQ(center->tvHTMLViewer1->toPlainText().contains(QStringLiteral("系统文件丢失")), !c.shown);
    }
    ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
}

TEST_F(ReportsCenterTest, TheShippedPagesLinkReportPagesOnly)
{
    const QString shipped = QStringLiteral(LARKSPEND_SOURCE_DIR "/data/Center");
    center->LoadPages(shipped);
    const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    for (const QString &name : TReportsCenterFm::PageFiles()) {
        QFile f(QDir(shipped).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(name);
        const QString text = gbk::decode(f.readAll());
        int links = 0;
        for (auto it = href.globalMatch(text); it.hasNext(); ++links)
            EXPECT_TRUE(it.next().captured(1).startsWith(QStringLiteral("$TRpt"), Qt::CaseInsensitive)) << qPrintable(name);
        EXPECT_GT(links, 0) << qPrintable(name);
    }
    for (TtvHTMLViewer *v : viewers())
        EXPECT_FALSE(v->toPlainText().contains(QStringLiteral("系统文件丢失"))) << qPrintable(v->objectName());
}

TEST_F(ReportsCenterTest, TheLeftColumnTakesTheIntegerHalf)
{
    for (const QString &name : TReportsCenterFm::PageFiles())
        writePage(name, 3);
    center->LoadPages(folder.path());
    clientWidth(801);
    EXPECT_EQ(center->Mp1->ClientRect().width(), 400);
    EXPECT_EQ(center->Mp3->ClientRect().width(), 400);
    EXPECT_EQ(center->Mp1->pos(), QPoint(8, 8));
    EXPECT_EQ(center->Mp2->x(), center->Mp1->width() + 16);
    EXPECT_EQ(center->Mp2->ClientRect().width(), 801 - center->Mp1->width() - 24);
    // Each section is as tall as its page + 20.
    EXPECT_EQ(center->Mp1->ClientHeight(), center->tvHTMLViewer->DocumentHeight() + 20);
}

TEST_F(ReportsCenterTest, TheFifthSectionGoesUnderTheShorterColumn)
{
    for (const QString &name : TReportsCenterFm::PageFiles())
        writePage(name, 2);
    writePage(QStringLiteral("Rpt_INCOMEANDPUT.htm"), 30); // a long left column
    center->LoadPages(folder.path());
    clientWidth(801);
    ASSERT_GT(bottom(center->Mp3), bottom(center->Mp4));
    EXPECT_EQ(center->mp5->x(), center->Mp4->x());
    EXPECT_EQ(center->mp5->y(), bottom(center->Mp4) + 8);
    EXPECT_EQ(center->mp5->width(), center->Mp4->width());

    writePage(QStringLiteral("Rpt_INCOMEANDPUT.htm"), 2);
    writePage(QStringLiteral("Rpt_debt.htm"), 30); // a long right column
    center->LoadPages(folder.path());
    center->ArrangePanels();
    ASSERT_LE(bottom(center->Mp3), bottom(center->Mp4));
    EXPECT_EQ(center->mp5->x(), 8);
    EXPECT_EQ(center->mp5->ClientRect().width(), center->ScrollBox->viewport()->width() - 16);
    EXPECT_EQ(center->mp5->y(), bottom(center->Mp4) + 8);
    // The canvas reaches below the lowest section, so all of it can be scrolled to.
    EXPECT_GE(center->ScrollContent->height(), bottom(center->mp5));
}

TEST_F(ReportsCenterTest, AClickOnAReportLinkShowsThatPage)
{
    pages.add(QStringLiteral("TRptIncExpFm"));
    for (const QString &name : TReportsCenterFm::PageFiles())
        writePage(name, 1);
    center->LoadPages(folder.path());
    center->ScrollBox->verticalScrollBar()->setValue(0);
    pump();
    TtvHTMLViewer *v = center->tvHTMLViewer2;
    QTextCursor at = v->document()->find(QStringLiteral("收支明细报表"));
    ASSERT_FALSE(at.isNull());
    at.setPosition(at.selectionStart() + 2);
    const QPoint p = v->cursorRect(at).center();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, p);
    pump();
    EXPECT_EQ(currentTitle(), QStringLiteral("TRptIncExpFm"));
}

} // namespace
} // namespace reports_center_test
