// The light HTML viewer: a clicked link goes to the owner, page files it leaves alone are shown, and
// the document height follows the content.
#include "BrowserFixture.h"
#include "HtmlViewer.h"
#include "TestEnv.h"

#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <functional>

namespace html_viewer_test {

using namespace browsertest;

namespace {

// Clicks the first link of the viewer's document.
void clickFirstLink(TtvHTMLViewer &Viewer)
{
    Viewer.show();
    QTextDocument *doc = Viewer.document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor()) {
                QTextCursor c(doc);
                c.setPosition(it.fragment().position() + 1);
                const QPoint at = Viewer.cursorRect(c).center();
                QTest::mouseClick(Viewer.viewport(), Qt::LeftButton, {}, at);
                return;
            }
}

TEST(HtmlViewer, LinkGoesToTheOwnerAsWritten)
{
    TtvHTMLViewer viewer;
    viewer.resize(300, 200);
    QString clicked;
    viewer.OnHotSpotClick = [&](const QString &Target, bool &Handled) {
        clicked = Target;
        Handled = true;
    };
    viewer.LoadFromString(QStringLiteral("<p><a href=\"$TCashRegisterFm,7\">现金账户</a></p>"));
    clickFirstLink(viewer);
    EXPECT_EQ(clicked, QStringLiteral("$TCashRegisterFm,7"));
}

TEST(HtmlViewer, UnhandledPageLinkIsShown)
{
    QTemporaryDir dir;
    writeText(dir.filePath(QStringLiteral("a.htm")), QStringLiteral("<p><a href=\"b.htm\">第二页面</a></p>"));
    writeText(dir.filePath(QStringLiteral("b.htm")), QStringLiteral("<p>second</p>"));
    TtvHTMLViewer viewer;
    viewer.resize(300, 200);
    ASSERT_TRUE(viewer.LoadFromFile(dir.filePath(QStringLiteral("a.htm"))));
    QString clicked;
    viewer.OnHotSpotClick = [&](const QString &Target, bool &) { clicked = Target; };
    clickFirstLink(viewer);
    EXPECT_TRUE(clicked.endsWith(QLatin1String("/b.htm"))) << "resolved against the shown file";
    EXPECT_TRUE(viewer.CurrentFile().endsWith(QLatin1String("b.htm")));
    EXPECT_TRUE(viewer.toPlainText().contains(QStringLiteral("second")));
    EXPECT_FALSE(viewer.LoadFromFile(dir.filePath(QStringLiteral("none.htm"))));
    EXPECT_TRUE(viewer.toPlainText().isEmpty());
}

TEST(HtmlViewer, HeightGrowsWithTheContent)
{
    TtvHTMLViewer viewer;
    viewer.resize(300, 200);
    viewer.LoadFromString(QStringLiteral("<p>一</p>"));
    const int one = viewer.DocumentHeight();
    viewer.LoadFromString(QStringLiteral("<p>一</p><p>二</p><p>三</p><p>四</p>"));
    EXPECT_GT(viewer.DocumentHeight(), one * 2);
}

// A text from outside (no folder) loads no picture from a file; a page of the program's own still
// shows the pictures beside it.
TEST(HtmlViewer, OnlyOwnPagesLoadPicturesFromFiles)
{
    QTemporaryDir dir;
    QImage big(600, 600, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(dir.filePath(QStringLiteral("big.png")), "PNG"));
    TtvHTMLViewer viewer;
    viewer.resize(800, 200);
    viewer.show();
    viewer.LoadFromString(QStringLiteral("<p>新闻</p><img src=\"%1\">").arg(dir.filePath(QStringLiteral("big.png"))));
    EXPECT_LT(viewer.DocumentHeight(), 300);
    viewer.LoadFromString(QStringLiteral("<p>页面</p><img src=\"big.png\">"), dir.path());
    EXPECT_GE(viewer.DocumentHeight(), 600);
    testenv::writeAll(dir.filePath(QStringLiteral("page.html")), QByteArray("<p>page</p><img src=\"big.png\">"));
    ASSERT_TRUE(viewer.LoadFromFile(dir.filePath(QStringLiteral("page.html"))));
    EXPECT_GE(viewer.DocumentHeight(), 600);
}

// A page file is read each time it is shown, also when the view shows it already: a page written
// anew under its name (a list of the book's figures) shows what it holds now, whatever the view
// showed in between.
struct ReloadCase
{
    const char *name;
    // What the view shows between the first showing of the page and the next.
    std::function<void(TtvHTMLViewer &, const QString &Other)> between;
};

class HtmlViewerReload : public testing::TestWithParam<ReloadCase>
{
};

TEST_P(HtmlViewerReload, APageWrittenAnewShowsWhatItHoldsNow)
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("list.htm"));
    const QString other = dir.filePath(QStringLiteral("other.htm"));
    writeText(page, QStringLiteral("<p>现金 25,732.70</p>"));
    writeText(other, QStringLiteral("<p>其它页面</p>"));
    TtvHTMLViewer viewer;
    viewer.resize(300, 200);
    ASSERT_TRUE(viewer.LoadFromFile(page));
    ASSERT_TRUE(viewer.toPlainText().contains(QStringLiteral("25,732.70")));
    GetParam().between(viewer, other);
    writeText(page, QStringLiteral("<p>现金 25,720.70</p>"));
    ASSERT_TRUE(viewer.LoadFromFile(page));
    EXPECT_TRUE(viewer.toPlainText().contains(QStringLiteral("25,720.70"))) << viewer.toPlainText().toStdString();
    EXPECT_EQ(viewer.CurrentFile(), QFileInfo(page).absoluteFilePath());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HtmlViewerReload,
    testing::Values(ReloadCase{"shownAgainAtOnce", [](TtvHTMLViewer &, const QString &) {}},
                    ReloadCase{"laidOutBetween", [](TtvHTMLViewer &V, const QString &) { V.DocumentHeight(250); }},
                    ReloadCase{"aTextBetween", [](TtvHTMLViewer &V, const QString &) { V.LoadFromString(QStringLiteral("<p>文字</p>")); }},
                    ReloadCase{"anotherFileBetween", [](TtvHTMLViewer &V, const QString &Other) { V.LoadFromFile(Other); }},
                    ReloadCase{"aMissingFileBetween",
                               [](TtvHTMLViewer &V, const QString &Other) { V.LoadFromFile(Other + QStringLiteral(".none")); }}),
    [](const auto &Info) { return std::string(Info.param.name); });

// A link of a text that stays in the text ("#part") reaches the owner as written, whatever the view
// showed before the text: never as a link into a file shown earlier.
struct TextLinkCase
{
    const char *name;
    bool fileBefore;   // a page file was shown before the text
    bool folder;       // the text has a folder of its own
    bool textBefore;   // another text came between
};

class HtmlViewerTextLink : public testing::TestWithParam<TextLinkCase>
{
};

TEST_P(HtmlViewerTextLink, ALinkWithinTheTextReachesTheOwnerAsWritten)
{
    const TextLinkCase c = GetParam();
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("Plan.htm"));
    writeText(page, QStringLiteral("<p>规划</p>"));
    TtvHTMLViewer viewer;
    viewer.resize(300, 200);
    if (c.fileBefore) {
        ASSERT_TRUE(viewer.LoadFromFile(page));
    }
    if (c.textBefore)
        viewer.LoadFromString(QStringLiteral("<p>其它</p>"), dir.path());
    QString clicked;
    viewer.OnHotSpotClick = [&](const QString &Target, bool &Handled) {
        clicked = Target;
        Handled = true;
    };
    viewer.LoadFromString(QStringLiteral("<p><a href=\"#ShowGroup(3)\">家用现金</a></p>"), c.folder ? dir.path() : QString(),
                          c.folder ? dir.filePath(QStringLiteral("AccountMain.htm")) : QString());
    clickFirstLink(viewer);
    EXPECT_EQ(clicked, QStringLiteral("#ShowGroup(3)"));
    EXPECT_TRUE(viewer.toPlainText().contains(QStringLiteral("家用现金")));
}

INSTANTIATE_TEST_SUITE_P(Table, HtmlViewerTextLink,
                         testing::Values(TextLinkCase{"first", false, true, false},
                                         TextLinkCase{"afterAFile", true, true, false},
                                         TextLinkCase{"afterAFileWithoutFolder", true, false, false},
                                         TextLinkCase{"afterAFileAndAText", true, true, true}),
                         [](const auto &Info) { return std::string(Info.param.name); });

// Tab moves the focus from link to link; the link that gets it is scrolled into view.
TEST(HtmlViewer, TheLinkTabReachesIsScrolledIntoView)
{
    QString html;
    for (int i = 0; i < 40; ++i)
        html += QStringLiteral("<p><a href=\"$Acct,%1\">账户%1</a></p>").arg(i + 1);
    TtvHTMLViewer viewer;
    viewer.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewer.resize(200, 150);
    viewer.LoadFromString(html);
    viewer.show();
    viewer.activateWindow();
    viewer.setFocus();
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(&viewer, Qt::Key_Tab);
        const QTextCursor at = viewer.textCursor();
        ASSERT_TRUE(at.hasSelection()) << i;
        EXPECT_EQ(at.charFormat().anchorHref(), QStringLiteral("$Acct,%1").arg(i + 1));
        const QRect shown = viewer.viewport()->rect();
        EXPECT_TRUE(shown.contains(viewer.cursorRect(at))) << "link " << i + 1 << " at " << viewer.cursorRect(at).y();
    }
    EXPECT_GT(viewer.verticalScrollBar()->value(), 0);
}

} // namespace
} // namespace html_viewer_test
