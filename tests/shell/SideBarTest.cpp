// The main window's side bar: its width rules and restore buttons, the menu's captions and style
// commands, the picture tabs and the pages of the tab style in the light page view: the account page
// with its groups that open and close, links that run commands, open outside or show a page, the
// menu on a right click, and no web engine.
#include "MainFormFixture.h"

#include "BrowserStart.h"
#include "HtmlViewer.h"
#include "LsShapeButton.h"
#include "NavAccountPage.h"
#include "SideBarPanel.h"
#include "ViewBarList.h"
#include "WebBrowserEx.h"

#include "SettingUT.h"
#include "AcctKinds.h"
#include "StdGroup.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include "AclText.h"
#include "EventWait.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextTable>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <pwd.h>
#include <sys/stat.h>

namespace side_bar_test {

using namespace shelltest;

namespace {

using testwait::waitFor;

class SideBarTest : public MainFormFixture
{
protected:
    TNavSideBar &nav() const { return *form->NavSideBar(); }
    QWidget *widget(const QString &Name) const { return form->findChild<QWidget *>(Name); }
    // The installed side-bar pages, as shipped, with the look they share.
    void installPages()
    {
        QDir().mkpath(install + QStringLiteral("/Html"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LARKSPEND_SOURCE_DIR "/data/Html/larkspend.css"),
                                install + QStringLiteral("/Html/larkspend.css")));
        const QString from = QStringLiteral(LARKSPEND_SOURCE_DIR "/data/Html/NavPanel");
        const QString to = install + QStringLiteral("/Html/NavPanel");
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to + file.mid(from.size());
            QDir().mkpath(QFileInfo(target).absolutePath());
            ASSERT_TRUE(QFile::copy(file, target));
        }
    }
    void setStyle(int Style, int Order = 1)
    {
        settings->SetNavBarStyle(quint8(Style));
        settings->SetAcctOrderWay(Order);
    }
    QString webPath() const { return nav().CurrentPage(); }
    QString shownText() const { return nav().Web() ? nav().Web()->toPlainText() : QString(); }
    // Clicks link number Nth (from 0) of the page shown whose address is Href, as the user does.
    bool clickLink(const QString &Href, int Nth = 0)
    {
        TtvHTMLViewer *web = nav().Web();
        if (!web)
            return false;
        if (!form->isVisible()) {
            form->resize(900, 700);
            form->show();
            form->UnlockWindow();
        }
        QTextDocument *doc = web->document();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (!f.isValid() || f.charFormat().anchorHref() != Href || Nth-- > 0)
                    continue;
                // The middle of the fragment's first character (a picture is one character).
                QTextCursor c(doc);
                c.setPosition(f.position());
                const int left = web->cursorRect(c).left();
                c.setPosition(f.position() + 1);
                web->setTextCursor(c);
                web->ensureCursorVisible();
                const QRect after = web->cursorRect(c);
                const QPoint p((left + after.left()) / 2, after.center().y());
                QMouseEvent press(QEvent::MouseButtonPress, p, web->viewport()->mapToGlobal(p), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QMouseEvent release(QEvent::MouseButtonRelease, p, web->viewport()->mapToGlobal(p), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(web->viewport(), &press);
                QApplication::sendEvent(web->viewport(), &release);
                return true;
            }
        return false;
    }
};

// ---- width, visibility and edge ------------------------------------------------------------------

struct DragCase
{
    int width;
    bool alignRight;
    bool hidden;
    int widthAfter;
};

class SideBarDragTest : public SideBarTest, public testing::WithParamInterface<DragCase>
{
};

TEST_P(SideBarDragTest, DraggedWidthFollowsTheRules)
{
    const DragCase c = GetParam();
    makeForm();
    nav().SetAlignRight(c.alignRight);
    nav().DragTo(c.width);
    EXPECT_EQ(widget(QStringLiteral("RzNavPanel"))->isHidden(), c.hidden);
    EXPECT_EQ(form->NavVisible, !c.hidden);
    EXPECT_EQ(nav().NavWidth(), c.widthAfter);
    // The restore button on the side bar's side shows only while it is hidden.
    EXPECT_EQ(!widget(QStringLiteral("RzPanelL"))->isHidden(), c.hidden && !c.alignRight);
    EXPECT_EQ(!widget(QStringLiteral("RzPanelR"))->isHidden(), c.hidden && c.alignRight);
    if (c.hidden) {
        // Restoring shows it at full width and the restore buttons go.
        form->findChild<QToolButton *>(c.alignRight ? QStringLiteral("RzShapeR") : QStringLiteral("RzShapeL"))->click();
        EXPECT_FALSE(widget(QStringLiteral("RzNavPanel"))->isHidden());
        EXPECT_EQ(nav().NavWidth(), 195);
        EXPECT_TRUE(widget(QStringLiteral("RzPanelL"))->isHidden());
        EXPECT_TRUE(widget(QStringLiteral("RzPanelR"))->isHidden());
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, SideBarDragTest,
                         testing::Values(DragCase{10, false, true, 195}, DragCase{10, true, true, 195},
                                         DragCase{15, false, true, 195}, DragCase{16, false, false, 16},
                                         DragCase{120, true, false, 120}, DragCase{300, false, false, 195}));

TEST_F(SideBarTest, DraggingTheEdgeWithTheMouseHidesBelowTheLeast)
{
    makeForm();
    form->resize(900, 600);
    form->show();
    form->UnlockWindow();
    QWidget *panel = widget(QStringLiteral("RzNavPanel"));
    QWidget *grip = widget(QStringLiteral("NavGrip"));
    ASSERT_TRUE(grip);
    const auto send = [&](QEvent::Type Type, int PanelX) {
        const QPoint global = panel->mapToGlobal(QPoint(PanelX, 20));
        QMouseEvent e(Type, grip->mapFromGlobal(global), global, Qt::LeftButton,
                      Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grip, &e);
    };
    send(QEvent::MouseButtonPress, 193);
    send(QEvent::MouseMove, 100);
    EXPECT_EQ(panel->width(), 100);
    send(QEvent::MouseButtonRelease, 100);
    EXPECT_EQ(nav().NavWidth(), 100);
    send(QEvent::MouseButtonPress, 98);
    send(QEvent::MouseMove, 10);
    send(QEvent::MouseButtonRelease, 10);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(widget(QStringLiteral("RzPanelL"))->isHidden());
    nav().SetNavVisible(true);
    EXPECT_EQ(panel->width(), 195);
}

TEST_F(SideBarTest, MoveAndMinimiseFromTheMenu)
{
    makeForm();
    nav().PrepareMenu();
    EXPECT_EQ(nav().miAlign->text(), QStringLiteral("区域靠右显示"));
    EXPECT_EQ(nav().miMinimize->text(), QStringLiteral("区域最小化"));
    nav().miAlign->trigger();
    EXPECT_TRUE(nav().AlignRight());
    nav().miMinimize->trigger();
    EXPECT_TRUE(widget(QStringLiteral("RzNavPanel"))->isHidden());
    EXPECT_FALSE(widget(QStringLiteral("RzPanelR"))->isHidden());
    nav().PrepareMenu();
    EXPECT_EQ(nav().miAlign->text(), QStringLiteral("区域靠左显示"));
    EXPECT_EQ(nav().miMinimize->text(), QStringLiteral("区域恢复"));
}

// ---- styles ------------------------------------------------------------------------------------

TEST_F(SideBarTest, MenuMarksTheStyleInForce)
{
    setStyle(1, 2);
    makeForm();
    nav().PrepareMenu();
    EXPECT_TRUE(nav().miFashion->menuAction()->isChecked());
    EXPECT_FALSE(nav().miClassic->isChecked());
    EXPECT_FALSE(nav().N20->isChecked());
    EXPECT_TRUE(nav().N21->isChecked());

    setStyle(0);
    nav().PrepareMenu();
    EXPECT_TRUE(nav().miClassic->isChecked());
    EXPECT_FALSE(nav().N20->isChecked());
    // Over no list entry there is no page to close.
    EXPECT_FALSE(nav().miCloseWindow->isVisible());
}

TEST_F(SideBarTest, StyleCommandsSwitchListAndTabs)
{
    setStyle(1);
    openOn(home);
    EXPECT_TRUE(widget(QStringLiteral("ViewBarList"))->isHidden());
    EXPECT_FALSE(widget(QStringLiteral("PnlNavLeft"))->isHidden());
    EXPECT_FALSE(nav().miCloseAll->isVisible());

    nav().miClassic->trigger();
    EXPECT_EQ(settings->NavBarStyle(), 0);
    EXPECT_FALSE(widget(QStringLiteral("ViewBarList"))->isHidden());
    EXPECT_TRUE(widget(QStringLiteral("PnlNavLeft"))->isHidden());
    EXPECT_TRUE(nav().miCloseAll->isVisible());

    nav().N21->trigger();
    EXPECT_EQ(settings->NavBarStyle(), 1);
    EXPECT_EQ(settings->AcctOrderWay(), 2);
    EXPECT_TRUE(widget(QStringLiteral("ViewBarList"))->isHidden());
}

TEST_F(SideBarTest, BookkeepingEntriesFollowTheKindsInUse)
{
    settings->SetUseAcctTypes(TAcctTypeSet((1u << 1) | (1u << 7)));
    openOn(home);
    EXPECT_TRUE(menu(QStringLiteral("mmiCashtrans"))->menuAction()->isVisible());
    EXPECT_TRUE(menu(QStringLiteral("mmiAssetTrans"))->menuAction()->isVisible());
    EXPECT_FALSE(menu(QStringLiteral("mmiInvestTrans"))->menuAction()->isVisible());
    EXPECT_FALSE(menu(QStringLiteral("mmiInsureTrans"))->menuAction()->isVisible());
    EXPECT_FALSE(action(QStringLiteral("mInvestCenter"))->isVisible());
}

// ---- tabs --------------------------------------------------------------------------------------

TEST_F(SideBarTest, TabsOverlapDownTheStripAndOneIsDown)
{
    setStyle(1);
    makeForm();
    const QStringList names{"sBtnAcct", "sBtnPlan", "sBtnReport", "sBtnInfo", "sBtnTools"};
    QWidget *strip = widget(QStringLiteral("PnlNavLeft"));
    for (int i = 0; i < names.size(); ++i) {
        auto *tab = form->findChild<TLsShapeButton *>(names[i]);
        ASSERT_TRUE(tab) << names[i].toStdString();
        EXPECT_EQ(tab->Tag, i);
        EXPECT_EQ(tab->size(), tab->Bitmap().size());
        EXPECT_LE(tab->width(), strip->width());
        if (i > 0) {
            const QWidget *above = nav().Tab(i - 1);
            EXPECT_EQ(tab->y(), above->y() + above->height() - 12);
        }
    }
    EXPECT_TRUE(nav().Tab(0)->Down);
    nav().Tab(3)->click();
    EXPECT_EQ(nav().CurrentTab(), 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(nav().Tab(i)->Down, i == 3);
    EXPECT_EQ(nav().Tab(3)->Bitmap().toImage(), nav().Tab(3)->DownPicture().toImage());
    EXPECT_EQ(nav().Tab(0)->Bitmap().toImage(), nav().Tab(0)->NormalPicture.toImage());
}

TEST_F(SideBarTest, HoverShowsTheHotPictureOnlyWhenNotDown)
{
    TLsShapeButton button;
    QPixmap normal(10, 30), hot(10, 30);
    normal.fill(Qt::white);
    hot.fill(Qt::green);
    button.SetBitmap(normal);
    button.SetHotPicture(hot);
    int entered = 0, left = 0;
    button.OnMouseEnter = [&] { ++entered; };
    button.OnMouseLeave = [&] { ++left; };
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.Bitmap().toImage(), hot.toImage());
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.Bitmap().toImage(), normal.toImage());
    button.Down = true;
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.Bitmap().toImage(), normal.toImage());
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(entered, 2);
    EXPECT_EQ(left, 2);
}

// ---- pages in the view -------------------------------------------------------------------------

TEST_F(SideBarTest, TabStyleShowsTheAccountPageAndRebuildsItOnRefresh)
{
    installPages();
    setStyle(1);
    openOn(home);
    ASSERT_TRUE(nav().Web());
    EXPECT_TRUE(webPath().endsWith(QLatin1String("AccountMain.htm")));
    const QString list = navpage::OutputFolder() + QStringLiteral("/Account1.htm");
    ASSERT_TRUE(QFile::exists(list));
    QFile::remove(list);
    win::PostMessageToWindow(form.get(), UM_REFRESHNAVBAR);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(list); }));

    // Another tab shows its page; the refresh message leaves it alone.
    nav().ShowNavPage(2);
    EXPECT_TRUE(webPath().endsWith(QLatin1String("Report.htm")));
    QFile::remove(list);
    win::PostMessageToWindow(form.get(), UM_REFRESHNAVBAR);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(list));
}

// The side bar of a fresh settings file (the tab style) shows each tab's page, the account page with
// its list in place of the frame, in the light view: nothing in the window makes a web engine view.
TEST_F(SideBarTest, TheDefaultSideBarShowsEveryTabWithoutTheWebEngine)
{
    installPages();
    ASSERT_EQ(settings->NavBarStyle(), 1);
    settings->SetUseAcctTypes(TAcctTypeSet((1u << 1) | (1u << 2)));
    openOn(home);
    TCashAcct cash;
    cash.Name = QStringLiteral("零用现金");
    cash.CurrType = 1;
    ASSERT_TRUE(cash.Save());
    const struct
    {
        int tab;
        const char *page;
        QStringList shown;
        QStringList notShown;
    } cases[] = {
        {0, "AccountMain.htm", {"我的账户", "收支流水账", "零用现金", "新建账户", "记收入"}, {"投资中心", "ShowGroup", "$FinanceAcctList"}},
        {1, "Plan.htm", {"理财规划", "理财筹划中心", "房地产投资规划"}, {}},
        {2, "Report.htm", {"统计分析", "收支对比"}, {}},
        {3, "Info.htm", {"理财资讯", "基金行情"}, {}},
        {4, "Tools.htm", {"实用工具", "贷款计算器", "系统设置"}, {}},
    };
    for (const auto &c : cases) {
        nav().Tab(c.tab)->click();
        EXPECT_TRUE(webPath().endsWith(QLatin1String(c.page))) << c.page << " " << webPath().toStdString();
        for (const QString &text : c.shown)
            EXPECT_TRUE(shownText().contains(text)) << c.page << ": " << text.toStdString();
        for (const QString &text : c.notShown)
            EXPECT_FALSE(shownText().contains(text)) << c.page << ": " << text.toStdString();
    }
    // A name cut short shows whole as the link's tool tip, as its title did.
    {
        TCashAcct longName;
        longName.Name = QStringLiteral("日常零用现金钱包账户");
        longName.CurrType = 1;
        ASSERT_TRUE(longName.Save());
        nav().Tab(0)->click();
        QString tip;
        for (QTextBlock b = nav().Web()->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().anchorHref() == QStringLiteral("$Acct,%1").arg(longName.ID))
                    tip = it.fragment().charFormat().toolTip();
        EXPECT_EQ(tip, longName.Name);
        EXPECT_TRUE(shownText().contains(QStringLiteral("日常零用现金钱...")));
    }
    // The account list keeps the room of the frame it had (220 pixels) above the management links.
    form->resize(900, 700);
    form->show();
    nav().Tab(0)->click();
    QTextDocument *doc = nav().Web()->document();
    doc->size(); // laid out
    const QTextCursor journal = doc->find(QStringLiteral("收支流水账"));
    const QTextCursor links = doc->find(QStringLiteral("账户管理"));
    ASSERT_FALSE(journal.isNull());
    ASSERT_FALSE(links.isNull());
    ASSERT_TRUE(journal.currentTable());
    EXPECT_GE(doc->documentLayout()->blockBoundingRect(links.block()).top()
                  - doc->documentLayout()->frameBoundingRect(journal.currentTable()).top(),
              220);
    EXPECT_EQ(form->findChild<QWidget *>(QStringLiteral("Web"), Qt::FindChildrenRecursively), nav().Web());
    EXPECT_TRUE(form->findChildren<TWebBrowserEx *>().isEmpty());
}

// At the program's start, while the browsers wait for the first paint, the account page is there
// already: it needs none.
TEST_F(SideBarTest, AtTheStartTheAccountPageNeedsNoFirstPaint)
{
    installPages();
    setStyle(1);
    struct Held
    {
        Held() { browserstart::Hold(); }
        ~Held() { browserstart::Release(nullptr); } // whatever the test reached
    } held;
    openOn(home);
    ASSERT_TRUE(nav().Web());
    EXPECT_TRUE(webPath().endsWith(QLatin1String("AccountMain.htm")));
    EXPECT_TRUE(shownText().contains(QStringLiteral("收支流水账")));
    EXPECT_TRUE(browserstart::Held());
}

// Groups of the account page open and close with a press on their name or picture, as the page's
// script did: with the order by name they start folded, with the order by kind open; the choice
// stays when the page is built again for a changed account, and goes with the order.
TEST_F(SideBarTest, AccountGroupsOpenAndCloseWhenPressed)
{
    installPages();
    setStyle(1, 1);
    openOn(home);
    TCashAcct wallet, purse, alone;
    wallet.Name = QStringLiteral("钱包");
    purse.Name = QStringLiteral("零钱包");
    alone.Name = QStringLiteral("独立现金");
    for (TCashAcct *a : {&wallet, &purse, &alone})
        a->CurrType = 1;
    ASSERT_TRUE(alone.Save());
    TStdGroup group;
    group.Name = QStringLiteral("家用现金");
    ASSERT_TRUE(group.SaveWithMembers({&wallet, &purse}));
    ASSERT_TRUE(waitFor([&] { return shownText().contains(QStringLiteral("家用现金")); }));
    const QString toggle = QStringLiteral("#ShowGroup(%1)").arg(group.ID);
    const auto membersShown = [&] {
        return shownText().contains(QStringLiteral("钱包")) && shownText().contains(QStringLiteral("零钱包"));
    };
    const auto picture = [&](const char *File) { return nav().Web()->toHtml().contains(QLatin1String(File)); };

    EXPECT_TRUE(shownText().contains(QStringLiteral("独立现金")));
    EXPECT_FALSE(shownText().contains(QStringLiteral("零钱包"))) << "folded at the start";
    EXPECT_TRUE(picture("menu_corner_plus.gif"));
    ASSERT_TRUE(clickLink(toggle, 1)) << "the name";

    EXPECT_TRUE(membersShown());
    EXPECT_TRUE(picture("menu_corner_minus.gif"));
    EXPECT_TRUE(webPath().endsWith(QLatin1String("AccountMain.htm")));

    // A changed account builds the page again; the group stays open.
    alone.Name = QStringLiteral("独立零用");
    ASSERT_TRUE(alone.Save());
    ASSERT_TRUE(waitFor([&] { return shownText().contains(QStringLiteral("独立零用")); }));
    EXPECT_TRUE(membersShown());

    ASSERT_TRUE(clickLink(toggle, 0)) << "the picture";
    EXPECT_FALSE(shownText().contains(QStringLiteral("零钱包")));
    EXPECT_TRUE(picture("menu_corner_plus.gif"));

    // By kind every account sits under its kind, open; a press folds the kind.
    nav().N21->trigger();
    ASSERT_EQ(settings->AcctOrderWay(), 2);
    EXPECT_TRUE(membersShown());
    EXPECT_TRUE(shownText().contains(QStringLiteral("现金")));
    EXPECT_FALSE(picture("menu_corner_plus.gif"));
    const QString kindToggle = [&] {
        for (QTextBlock b = nav().Web()->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().anchorHref().startsWith(QLatin1String("#ShowGroup(")))
                    return it.fragment().charFormat().anchorHref();
        return QString();
    }();
    ASSERT_FALSE(kindToggle.isEmpty());
    ASSERT_TRUE(clickLink(kindToggle, 1));
    EXPECT_FALSE(shownText().contains(QStringLiteral("零钱包")));
    EXPECT_TRUE(picture("menu_corner_plus.gif"));
}

// The account groups open and close whatever tab the user showed before the account tab, in both
// account orders: a press on a group is the account page's own, never a link into the page of the
// tab shown last.
TEST_F(SideBarTest, AccountGroupsOpenAfterEveryOtherTab)
{
    installPages();
    setStyle(1, 1);
    openOn(home);
    TCashAcct wallet, purse;
    wallet.Name = QStringLiteral("钱包");
    purse.Name = QStringLiteral("零钱包");
    for (TCashAcct *a : {&wallet, &purse})
        a->CurrType = 1;
    TStdGroup group;
    group.Name = QStringLiteral("家用现金");
    ASSERT_TRUE(group.SaveWithMembers({&wallet, &purse}));
    ASSERT_TRUE(waitFor([&] { return shownText().contains(QStringLiteral("家用现金")); }));
    const auto purseShown = [&] { return shownText().contains(QStringLiteral("零钱包")); };
    // The group of the purse: its account group by name, its kind's group by kind.
    const auto toggle = [&] {
        if (settings->AcctOrderWay() == 1)
            return QStringLiteral("#ShowGroup(%1)").arg(group.ID);
        for (QTextBlock b = nav().Web()->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().anchorHref().startsWith(QLatin1String("#ShowGroup(")))
                    return it.fragment().charFormat().anchorHref();
        return QString();
    };
    const struct
    {
        int tab;
        int order;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << ", order " << c.order);
        if (settings->AcctOrderWay() != c.order)
            (c.order == 1 ? nav().N20 : nav().N21)->trigger();
        ASSERT_EQ(settings->AcctOrderWay(), c.order);
        nav().Tab(c.tab)->click();
        ASSERT_TRUE(webPath().endsWith(QLatin1String(c.tab == 1 ? "Plan.htm" : c.tab == 2 ? "Report.htm" : c.tab == 3 ? "Info.htm" : "Tools.htm")));
        nav().Tab(0)->click();
        ASSERT_TRUE(webPath().endsWith(QLatin1String("AccountMain.htm")));
        const bool before = purseShown();
        const QString link = toggle();
        ASSERT_FALSE(link.isEmpty());
        ASSERT_TRUE(clickLink(link, 1)) << "the name";
        EXPECT_TRUE(webPath().endsWith(QLatin1String("AccountMain.htm"))) << webPath().toStdString();
        EXPECT_TRUE(shownText().contains(QStringLiteral("收支流水账")));
        EXPECT_NE(purseShown(), before);
        ASSERT_TRUE(clickLink(link, 0)) << "the picture";
        EXPECT_TRUE(webPath().endsWith(QLatin1String("AccountMain.htm"))) << webPath().toStdString();
        EXPECT_EQ(purseShown(), before);
    }
}

// A group longer than the side bar gives the page a scroll bar, and Tab walks down its links with
// each one that gets the focus scrolled into view, down to the last account.
TEST_F(SideBarTest, AnOpenLongGroupScrollsAndTabReachesEveryLink)
{
    installPages();
    setStyle(1, 2);
    openOn(home);
    form->resize(900, 600);
    form->show();
    form->UnlockWindow();
    int last = 0;
    for (int i = 1; i <= 60; ++i) {
        TCashAcct cash;
        cash.Name = QStringLiteral("零用现金%1").arg(i, 2, 10, QLatin1Char('0'));
        cash.CurrType = 1;
        ASSERT_TRUE(cash.Save());
        last = cash.ID;
    }
    nav().Tab(0)->click();
    ASSERT_TRUE(waitFor([&] { return shownText().contains(QStringLiteral("零用现金60")); }));
    TtvHTMLViewer *web = nav().Web();
    QCoreApplication::processEvents();
    EXPECT_TRUE(web->verticalScrollBar()->isVisible());
    EXPECT_EQ(web->verticalScrollBar()->value(), 0);
    // The last account lies below what the side bar shows at first.
    const QTextCursor lastName = web->document()->find(QStringLiteral("零用现金60"));
    ASSERT_FALSE(lastName.isNull());
    EXPECT_GT(web->cursorRect(lastName).top(), web->viewport()->height());
    web->setFocus();
    QSet<QString> reached;
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(web, Qt::Key_Tab);
        const QTextCursor at = web->textCursor();
        if (!web->hasFocus() || !at.hasSelection())
            break;
        const QString href = at.charFormat().anchorHref();
        reached << href;
        EXPECT_TRUE(web->viewport()->rect().contains(web->cursorRect(at)))
            << href.toStdString() << " at " << web->cursorRect(at).y() << " of " << web->viewport()->height();
        if (href == QStringLiteral("$Acct,%1").arg(last))
            break;
    }
    EXPECT_TRUE(reached.contains(QStringLiteral("$Acct,%1").arg(last)));
    EXPECT_GT(web->verticalScrollBar()->value(), 0);
    if (const QString shots = qEnvironmentVariable("LARKSPEND_SHOT_DIR"); !shots.isEmpty())
        form->grab().save(shots + QStringLiteral("/sidebar-long-group.png"));
}

// Links of the side bar's pages: a "$" command runs (never opens outside, even holding "http://"),
// an http(s) address in any case opens in the user's browser, a page of the folder is shown inside.
TEST_F(SideBarTest, LinksRunCommandsOpenOutsideOrShowAPage)
{
    installPages();
    {
        QFile info(install + QStringLiteral("/Html/NavPanel/Info.htm"));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly | QIODevice::Truncate));
        info.write(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><ul>"
                                  "<li><a href=\"$TReportsCenterFm\">统计分析中心</a></li>"
                                  "<li><a href=\"HTTPS://www.example.org/x\">外部网页</a></li>"
                                  "<li><a href=\"$TPlanningCenterFm,http://example.org\">规划中心</a></li>"
                                  "<li><a href=\"Plan.htm\">规划页面</a></li></ul></body></html>")
                       .toUtf8());
    }
    setStyle(1);
    openOn(home);
    QList<QUrl> opened;
    const auto savedHook = TNavSideBar::OpenOutsideHook();
    TNavSideBar::OpenOutsideHook() = [&](const QUrl &Url) { opened << Url; };
    struct Restore
    {
        std::function<void(const QUrl &)> hook;
        ~Restore() { TNavSideBar::OpenOutsideHook() = hook; }
    } restore{savedHook};

    nav().Tab(3)->click();
    ASSERT_TRUE(clickLink(QStringLiteral("$TReportsCenterFm")));
    EXPECT_EQ(currentClass().toLower(), QStringLiteral("treportscenterfm"));
    ASSERT_TRUE(clickLink(QStringLiteral("HTTPS://www.example.org/x")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().host(), QStringLiteral("www.example.org"));
    ASSERT_TRUE(clickLink(QStringLiteral("$TPlanningCenterFm,http://example.org")));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(webPath().endsWith(QLatin1String("Info.htm")));
    ASSERT_TRUE(clickLink(QStringLiteral("Plan.htm")));
    EXPECT_TRUE(webPath().endsWith(QLatin1String("Plan.htm")));
    EXPECT_TRUE(shownText().contains(QStringLiteral("理财筹划中心")));

    // The account page's links are the program's own too: the journal opens.
    nav().Tab(0)->click();
    ASSERT_TRUE(clickLink(QStringLiteral("$Acct,0")));
    EXPECT_NE(currentClass().toLower(), QStringLiteral("treportscenterfm"));
}

// A right click on a page opens the side bar's own menu, with its style entries.
TEST_F(SideBarTest, ARightClickOnThePageOpensTheSideBarMenu)
{
    installPages();
    setStyle(1);
    openOn(home);
    form->resize(900, 600);
    form->show();
    QWidget *page = nav().Web()->viewport();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20), page->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(page, &click);
    QMenu *bar = menu(QStringLiteral("ViewBarMenu"));
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(nav().miFashion->menuAction()->isChecked());
    bar->close();
}

TEST_F(SideBarTest, HiddenSideBarLeavesTheAccountPageUnbuilt)
{
    installPages();
    setStyle(1);
    makeForm();
    nav().SetNavVisible(false);
    EXPECT_TRUE(form->Ctrl()->OpenBook(home, false));
    const QString main = navpage::OutputFolder() + QStringLiteral("/AccountMain.htm");
    EXPECT_FALSE(QFile::exists(main));
    nav().SetNavVisible(true); // restoring asks for the page again
    ASSERT_TRUE(waitFor([&] { return QFile::exists(main); }));
}

// The pages hold every account name: they are written for the user only, outside the installation,
// the main page's frame shows the list written beside it, and both show when the installation
// cannot be written (folders stand where the pages would go, which stops root too).
TEST_F(SideBarTest, TheAccountPageIsPrivateAndShowsOnAReadOnlyInstallation)
{
    installPages();
    const QString installed = install + QStringLiteral("/Html/NavPanel");
    for (const char *page : {"AccountMain.htm", "Account1.htm"})
        ASSERT_TRUE(QDir().mkpath(installed + QLatin1Char('/') + QLatin1String(page)));
    const QFile::Permissions before = QFile::permissions(installed);
    ASSERT_TRUE(QFile::setPermissions(installed, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser));
    setStyle(1);
    openOn(home);
    const bool shown = webPath().endsWith(QLatin1String("AccountMain.htm"));
    QFile::setPermissions(installed, before);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shownText().contains(QStringLiteral("收支流水账")));
    const QString out = navpage::OutputFolder();
    EXPECT_EQ(QFileInfo(webPath()).canonicalFilePath(),
              QFileInfo(out + QStringLiteral("/AccountMain.htm")).canonicalFilePath());
    for (const char *page : {"AccountMain.htm", "Account1.htm"})
        EXPECT_EQ(QFile::permissions(out + QLatin1Char('/') + QLatin1String(page)),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
            << page;
    const QString main = navpage::ReadPage(out + QStringLiteral("/AccountMain.htm"));
    EXPECT_TRUE(main.contains(QStringLiteral("src=\"%1\"").arg(QUrl::fromLocalFile(out + QStringLiteral("/Account1.htm"))
                                                                 .toString(QUrl::FullyEncoded))))
        << main.toStdString();
}

struct TemplateCase
{
    const char *what;
    const char *page;  // the template changed
    mode_t mode;       // its mode
    const char *acl;   // an ACL set on it ("%N" another account); empty: none
    bool link;         // its name a link to a copy elsewhere
    bool shown;
};

// The account page runs its "$" links as the user's own: it is made only from templates nobody but
// root or this user can have written or put there, as the other pages' commands and the home list
// are; otherwise the side bar shows no account page at all.
TEST_F(SideBarTest, TheAccountPageIsMadeOnlyFromTemplatesNobodyElseCouldHaveWritten)
{
    const struct passwd *pw = ::getpwuid(65534);
    const QString other = pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
    const TemplateCase cases[] = {
        {"both templates root's or the user's", "Account.htm", 0644, "", false, true},
        {"the page writable by all", "Account.htm", 0666, "", false, false},
        {"the list writable by all", "AccountList.htm", 0666, "", false, false},
        {"another user in the page's ACL", "Account.htm", 0644, "u::rw-,u:%N:rw-,g::r--,m::rw-,o::r--", false, false},
        {"another user in the list's ACL", "AccountList.htm", 0644, "u::rw-,u:%N:rw-,g::r--,m::rw-,o::r--", false, false},
        {"the page a link to a copy elsewhere", "Account.htm", 0644, "", true, false},
        {"the list a link to a copy elsewhere", "AccountList.htm", 0644, "", true, false},
    };
    installPages();
    setStyle(1);
    const QString panel = install + QStringLiteral("/Html/NavPanel/");
    const QString elsewhere = folder.file(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    for (const TemplateCase &c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.acl && other.isEmpty())
            continue;
        form.reset();
        const QString page = panel + QLatin1String(c.page);
        const QString copy = elsewhere + QLatin1Char('/') + QLatin1String(c.page);
        QFile::remove(page);
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(QStringLiteral(LARKSPEND_SOURCE_DIR "/data/Html/NavPanel/") + QLatin1String(c.page),
                                c.link ? copy : page));
        if (c.link)
            ASSERT_TRUE(QFile::link(copy, page));
        ASSERT_EQ(::chmod(QFile::encodeName(c.link ? copy : page).constData(), c.mode), 0);
        if (*c.acl) {
            ASSERT_TRUE(testenv::setAcl(page, QString::fromLatin1(c.acl).replace(QStringLiteral("%N"), other)));
        }
        openOn(home);
        const QString main = navpage::OutputFolder() + QStringLiteral("/AccountMain.htm");
        EXPECT_EQ(webPath().endsWith(QLatin1String("AccountMain.htm")), c.shown) << webPath().toStdString();
        EXPECT_EQ(QFile::exists(main), c.shown);
        EXPECT_EQ(shownText().contains(QStringLiteral("收支流水账")), c.shown);
        // The next case starts from the shipped templates.
        QFile::remove(page);
        ASSERT_TRUE(QFile::copy(QStringLiteral(LARKSPEND_SOURCE_DIR "/data/Html/NavPanel/") + QLatin1String(c.page), page));
        ASSERT_EQ(::chmod(QFile::encodeName(page).constData(), 0644), 0);
    }
}

TEST_F(SideBarTest, GeneratedPagesGoWithTheWindow)
{
    installPages();
    setStyle(1);
    openOn(home);
    const QString main = navpage::OutputFolder() + QStringLiteral("/AccountMain.htm");
    ASSERT_TRUE(waitFor([&] { return QFile::exists(main); }));
    form.reset();
    EXPECT_FALSE(QFile::exists(main));
    EXPECT_FALSE(QFile::exists(navpage::OutputFolder() + QStringLiteral("/Account1.htm")));
}

} // namespace

namespace {

TEST(SideBarPagesTest, EveryTabAndTemplatePageIsShipped)
{
    const QString folder = QStringLiteral(LARKSPEND_SOURCE_DIR "/data/Html/NavPanel/");
    for (const char *page : {"Account.htm", "AccountList.htm", "Plan.htm", "Report.htm", "Info.htm", "Tools.htm",
                             "Images/jiant.gif", "Images/menu_corner_plus.gif", "Images/menu_corner_minus.gif"})
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1String(page))) << page;
    // The templates hold their placeholders, and the list its folding script.
    QFile account(folder + QStringLiteral("Account.htm")), list(folder + QStringLiteral("AccountList.htm"));
    ASSERT_TRUE(account.open(QIODevice::ReadOnly));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(account.readAll().contains("$InvestVisible"));
    const QByteArray text = list.readAll();
    EXPECT_TRUE(text.contains("$FinanceAcctList"));
    EXPECT_TRUE(text.contains("function ShowGroup("));
}

} // namespace
} // namespace side_bar_test
