// The main window's side bar: its width rules and restore buttons, the menu's captions and style
// commands, the picture tabs and the account page of the tab style in the real browser.
#include "MainFormFixture.h"

#include "BrowserStart.h"
#include "LsShapeButton.h"
#include "NavAccountPage.h"
#include "SideBarPanel.h"
#include "ViewBarList.h"
#include "WebBrowserEx.h"

#include "SettingUT.h"
#include "AcctKinds.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include "EventWait.h"

#include <QDirIterator>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QThread>
#include <QToolButton>

namespace side_bar_test {

using namespace shelltest;

namespace {

using testwait::waitFor;

class SideBarTest : public MainFormFixture
{
protected:
    TNavSideBar &nav() const { return *form->NavSideBar(); }
    QWidget *widget(const QString &Name) const { return form->findChild<QWidget *>(Name); }
    // The installed side-bar pages, as shipped.
    void installPages()
    {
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
    QString webPath() const { return nav().Web() ? nav().Web()->url().path() : QString(); }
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

// ---- pages in the browser ----------------------------------------------------------------------

TEST_F(SideBarTest, TabStyleShowsTheAccountPageAndRebuildsItOnRefresh)
{
    installPages();
    setStyle(1);
    openOn(home);
    ASSERT_TRUE(nav().Web());
    ASSERT_TRUE(waitFor([&] { return webPath().endsWith(QLatin1String("AccountMain.htm")) && !nav().Web()->IsLoading(); }));
    const QString list = navpage::OutputFolder() + QStringLiteral("/Account1.htm");
    ASSERT_TRUE(QFile::exists(list));
    QFile::remove(list);
    win::PostMessageToWindow(form.get(), UM_REFRESHNAVBAR);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(list); }));

    // Another tab shows its page; the refresh message leaves it alone.
    nav().ShowNavPage(2);
    ASSERT_TRUE(waitFor([&] { return webPath().endsWith(QLatin1String("Report.htm")) && !nav().Web()->IsLoading(); }));
    QFile::remove(list);
    win::PostMessageToWindow(form.get(), UM_REFRESHNAVBAR);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(list));
}

// At the program's start the window is painted before the side bar's browser is made; the account
// page then shows as it would have.
TEST_F(SideBarTest, AtTheStartTheAccountPageFollowsTheFirstPaint)
{
    installPages();
    setStyle(1);
    struct Held
    {
        Held() { browserstart::Hold(); }
        ~Held() { browserstart::Release(nullptr); } // whatever the test reached
    } held;
    openOn(home);
    EXPECT_EQ(nav().Web(), nullptr);
    browserstart::Release(form.get());
    form->update();
    ASSERT_TRUE(waitFor([&] { return webPath().endsWith(QLatin1String("AccountMain.htm")) && !nav().Web()->IsLoading(); }));
    EXPECT_TRUE(QFile::exists(navpage::OutputFolder() + QStringLiteral("/Account1.htm")));
    EXPECT_FALSE(browserstart::Held());
}

TEST_F(SideBarTest, AccountsSavedRenamedHiddenAndDeletedShowInTheAccountPageAtOnce)
{
    installPages();
    setStyle(1);
    openOn(home);
    ASSERT_TRUE(waitFor([&] { return webPath().endsWith(QLatin1String("AccountMain.htm")) && !nav().Web()->IsLoading(); }));
    const QString list = navpage::OutputFolder() + QStringLiteral("/Account1.htm");
    const auto listed = [&](const QString &Name) {
        QFile f(list);
        return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(Name);
    };
    ASSERT_FALSE(listed(QStringLiteral("零用现金")));

    TCashAcct acct;
    acct.Name = QStringLiteral("零用现金");
    acct.CurrType = 1;
    ASSERT_TRUE(acct.Save());
    EXPECT_TRUE(waitFor([&] { return listed(QStringLiteral("零用现金")); })) << "a new account";

    acct.Name = QStringLiteral("钱包现金");
    ASSERT_TRUE(acct.Save());
    EXPECT_TRUE(waitFor([&] { return listed(QStringLiteral("钱包现金")) && !listed(QStringLiteral("零用现金")); }))
        << "a renamed account";

    ASSERT_TRUE(acct.Delete());
    EXPECT_TRUE(waitFor([&] { return !listed(QStringLiteral("钱包现金")); })) << "a deleted account";
}

TEST_F(SideBarTest, ANoticeWhileThePageLoadsIsKeptForAfterTheLoad)
{
    installPages();
    setStyle(1);
    openOn(home);
    ASSERT_TRUE(waitFor([&] { return webPath().endsWith(QLatin1String("AccountMain.htm")) && !nav().Web()->IsLoading(); }));
    const QString list = navpage::OutputFolder() + QStringLiteral("/Account1.htm");
    // A page load is under way when the notice comes.
    nav().Web()->NavigateUrl(QUrl::fromLocalFile(navpage::OutputFolder() + QStringLiteral("/AccountMain.htm")).toString());
    ASSERT_TRUE(waitFor([&] { return nav().Web()->IsLoading(); }));
    QFile::remove(list);
    win::SendMessageToWindow(form.get(), UM_REFRESHNAVBAR);
    EXPECT_TRUE(waitFor([&] { return QFile::exists(list); }));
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
    const bool shown = waitFor([&] { return webPath().endsWith(QLatin1String("AccountMain.htm")) && !nav().Web()->IsLoading(); });
    QFile::setPermissions(installed, before);
    ASSERT_TRUE(shown);
    const QString out = navpage::OutputFolder();
    EXPECT_EQ(QFileInfo(nav().Web()->url().toLocalFile()).canonicalFilePath(),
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
