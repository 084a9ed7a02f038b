/*
 * Drives one page, TTestPage, through the life a main window gives it: asked whether it may close,
 * closed with a notice to its owner, told of changed data, printed, helped and framed. Messages
 * that are sent take effect at once, while posted ones and the freeing of a closed page wait until
 * pump() runs the event loop, so many checks stand deliberately before or after a pump. The
 * printers, message boxes and help topics are the fixture's lists, which the tests set or read in
 * place of real devices and dialogs.
 */
#include "ShellFixture.h"

#include "BusinessUT.h"
#include "FileChooser.h"
#include "PrintGR.h"
#include "Category.h"
#include "LsBmpButton.h"

#include <QAbstractButton>
#include <QDate>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QPushButton>
#include <gtest/gtest.h>

namespace child_form_test {

using namespace shelltest;

namespace {

// The main window's side of a closing page: what arrived and whether the page was still there.
class Owner : public QObject
{
public:
    // Turns null by itself when the page is destroyed, so event() can tell a living page from a
    // freed one without touching it.
    QPointer<TChildForm> page;
    QList<win::WindowMessage> received;
    QList<bool> pageAlive;
    // Liveness is noted at the moment of delivery, because afterwards the page is gone in either
    // case. Other events go on to QObject.
    bool event(QEvent *e) override
    {
        if (e->type() == win::WindowMessageEvent::Type()) {
            received << static_cast<win::WindowMessageEvent *>(e)->message();
            pageAlive << !page.isNull();
            return true;
        }
        return QObject::event(e);
    }
};

// Emits the signal directly, so the button's handler runs without mouse events. A failed ASSERT
// leaves only this helper, not the calling test.
void clickCaptionClose(TChildForm *Page)
{
    auto *button = Page->findChild<TLsBmpButton *>(QStringLiteral("sbCloseChild"));
    ASSERT_NE(button, nullptr);
    emit button->clicked();
}

// Raises the data-change counter the way the program does: a category saved through the store.
void saveCategory(const QString &Name)
{
    TCategory category;
    category.CName = Name;
    category.CType = 2;
    // A failure here returns to the test, which goes on; its own check of DataChangeCount then
    // stops it.
    ASSERT_TRUE(category.Save());
}

} // namespace

class ChildForm : public ShellTest
{
};

TEST_F(ChildForm, AnsweringOneToTheCloseQuestionKeepsThePageOpen)
{
    // On the heap and without a delete, since a page that closes is freed through the event loop;
    // the QPointer shows whether that happened.
    QPointer<TTestPage> page = new TTestPage;
    page->closeAnswer = 1;
    page->show();
    EXPECT_FALSE(page->CanClose());
    clickCaptionClose(page);
    pump();
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(page->isVisible());

    page->closeAnswer = 0;
    EXPECT_TRUE(page->CanClose());
    clickCaptionClose(page);
    pump();
    EXPECT_TRUE(page.isNull()); // freed once closed
}

TEST_F(ChildForm, APageWithoutALeaveHandlerAnswersZero)
{
    TTestPage page;
    // Zero is also the answer that lets a page close, so a page with no say in the matter does not
    // block it.
    EXPECT_EQ(win::SendMessageToWindow(&page, UM_CANLEAVE), 0);
    EXPECT_EQ(win::SendMessageToWindow(&page, UM_REBUILDREPORT), 0);
}

TEST_F(ChildForm, TheOwnerHearsOfTheCloseWhileThePageStillExists)
{
    Owner owner;
    auto *page = new TTestPage;
    owner.page = page;
    page->OwnerWnd = &owner;
    page->PageIndex = 18;
    page->PageId = 7;
    page->show();
    page->close();
    // Checked before any pump, which proves the notice is sent within close() and not posted. The
    // freeing follows only in the pump below.
    ASSERT_EQ(owner.received.size(), 1);
    EXPECT_EQ(owner.received[0].msg, UM_PAGECLOSED);
    // Index and id differ (18 and 7), so swapping the two parameters would be noticed.
    EXPECT_EQ(owner.received[0].wParam, 18);
    EXPECT_EQ(owner.received[0].lParam, 7);
    EXPECT_TRUE(owner.pageAlive[0]);
    pump();
    EXPECT_TRUE(owner.page.isNull());
}

TEST_F(ChildForm, APostedDataChangeReloadsThePageUpToTheCounter)
{
    TTestPage page;
    EXPECT_EQ(page.DataStamp, 0);
    saveCategory(QStringLiteral("宠物用品"));
    saveCategory(QStringLiteral("园艺"));
    ASSERT_EQ(DataChangeCount, 2);
    // One message covers both saves: the page refreshes once and its stamp goes from 0 straight to
    // 2.
    win::PostMessageToWindow(&page, UM_DATACHANGED);
    EXPECT_EQ(page.refreshes, 0); // posted: nothing yet
    pump();
    EXPECT_EQ(page.refreshes, 1);
    EXPECT_EQ(page.DataStamp, DataChangeCount);
}

TEST_F(ChildForm, PrintingWithoutAnyPrinterWritesAPdfFileTheUserNames)
{
    TTestPage page;
    page.paintText = QStringLiteral("打印的页面");
    const QString programsOutput = Printer()->outputFileName();
    printers.clear();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("页面"));
    TFileChoice asked;
    // The chooser captures locals by reference and outlives this statement, so it must be replaced
    // or cleared before they go out of scope.
    SetFileChooser([&](const TFileChoice &Choice) {
        asked = Choice;
        return target;
    });
    page.Print();
    EXPECT_EQ(page.printed, 1);
    EXPECT_EQ(asked.Title, QStringLiteral("打印到PDF文件"));
    EXPECT_TRUE(asked.Folder.endsWith(QStringLiteral("/测试页_%1.pdf").arg(QDate::currentDate().toString(Qt::ISODate))));
    const QString written = target + QStringLiteral(".pdf"); // the suffix is added
    ASSERT_TRUE(QFile::exists(written));
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    // The boxes add up over the whole test: one here, two after the empty page, and still two
    // after the cancel and the real printer.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("没有安装打印机，已打印到PDF文件：") + written);
    EXPECT_EQ(Printer()->outputFileName(), programsOutput) << "the program's printer is itself again";

    // A page that paints nothing writes no file and says so.
    const QString empty = dir.filePath(QStringLiteral("空.pdf"));
    SetFileChooser([&](const TFileChoice &) { return empty; });
    page.paintText.clear();
    page.Print();
    // The page was asked to paint, so the count rises although no file results; a cancelled
    // chooser leaves it at 2.
    EXPECT_EQ(page.printed, 2);
    EXPECT_FALSE(QFile::exists(empty));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, QStringLiteral("PDF文件没有写入：") + empty);

    // Cancelled: nothing printed, nothing said.
    SetFileChooser([](const TFileChoice &) { return QString(); });
    page.Print();
    EXPECT_EQ(page.printed, 2);
    EXPECT_EQ(boxes.size(), 2u);
    SetFileChooser({});

    // With a printer the page prints on it, no file asked.
    printers << QStringLiteral("Office");
    // The return type is spelled out because a lambda cannot deduce one from an empty brace.
    SetFileChooser([](const TFileChoice &) -> QString {
        ADD_FAILURE() << "no file is asked with a printer";
        return {};
    });
    page.Print();
    SetFileChooser({});
    EXPECT_EQ(page.printed, 3);
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(ChildForm, HelpGoesByTheClassNameAndHowToButtonsWithoutAHandlerGetIt)
{
    TTestPage page;
    auto *howTo = new QPushButton(QStringLiteral("如何做预算"), page.ClientArea());
    // Both captions start with 如何; only this button gets a handler of its own, and that keeps help
    // away from it.
    auto *own = new QPushButton(QStringLiteral("如何做分析"), page.ClientArea());
    int ownClicks = 0;
    QObject::connect(own, &QPushButton::clicked, [&] { ++ownClicks; });
    page.show();
    emit page.findChild<TLsBmpButton *>(QStringLiteral("sbHelp"))->clicked();
    howTo->click();
    own->click();
    // One topic comes from the caption's help button and one from howTo; a third would mean own
    // had asked for help too.
    EXPECT_EQ(helpTopics, QStringList({QStringLiteral("TTestPage"), QStringLiteral("TTestPage")}));
    EXPECT_EQ(ownClicks, 1);
}

TEST_F(ChildForm, TheFrameTakesThePicturesSizesAndHidesOnRequest)
{
    TTestPage page;
    page.resize(500, 300);
    page.show();
    const TFramePictures &pictures = ThemeUIFm->ThemeChild;
    EXPECT_EQ(page.CaptionBar()->height(), pictures.TopLeft.height());
    // With borders 4 wide, a top of 30 and a bottom of 5, for example, the client area would be
    // 492 x 265 at (4, 30).
    EXPECT_EQ(page.ClientArea()->geometry(),
              QRect(pictures.BorderLeft.width(), pictures.TopLeft.height(),
                    500 - pictures.BorderLeft.width() - pictures.BorderRight.width(),
                    300 - pictures.TopLeft.height() - pictures.BottomLeft.height()));
    // The close button sits the theme's margin from the right, the help button left of it.
    auto *close = page.findChild<TLsBmpButton *>(QStringLiteral("sbCloseChild"));
    auto *help = page.findChild<TLsBmpButton *>(QStringLiteral("sbHelp"));
    // QRect::right() is the last pixel inside, so one is added to get the edge: 483 on this page
    // 500 wide.
    EXPECT_EQ(close->geometry().right() + 1, 500 - 17);
    EXPECT_EQ(close->y(), 6);
    EXPECT_EQ(help->geometry().right() + 1, close->x() - 5);

    page.HideFrame(true);
    // Without the frame the client area takes the whole page, with no borders or caption
    // subtracted.
    EXPECT_EQ(page.ClientArea()->geometry(), QRect(0, 0, 500, 300));
    EXPECT_TRUE(page.ToolBar()->isHidden());
}
} // namespace child_form_test

