// The light HTML viewer: a clicked link goes to the owner, page files it leaves alone are shown, and
// the document height follows the content.
#include "BrowserFixture.h"
#include "HtmlViewer.h"
#include "TestEnv.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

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

} // namespace
} // namespace html_viewer_test
