// The menu item, the centers' quick function and the link commands that open the online update.
#include "MasterFixture.h"

#include "CenterForm.h"
#include "HTMLNavigate.h"
#include "LinkRoute.h"
#include "MarketData.h"
#include "OnlineUpdate.h"
#include "FundQuota.h"
#include "QuoteService.h"
#include "SecurityQuotaList.h"
#include "SavingRate.h"
#include "SecuPriceCalc.h"
#include "SecurityPrice.h"
#include "SecurityQuotaObj.h"

#include "EventWait.h"
#include "LsDropDownEdit.h"
#include "IniUnt.h"
#include "LocalWebServer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

namespace {

// Opens dialogs and pages through menu items, the quick function hook and link commands, and
// checks which window, page or tab comes up. A modal dialog blocks the call that opens it, so a
// test queues a zero timer first; its callback runs in the dialog's event loop, notes what it sees
// and closes the dialog. Pages of the main form are read from its controller after the call. The
// fixture installs the market data around each test and puts the former quick function hook back
// afterwards.
struct Seen
{
    int opened = 0;
    QList<int> visible;
    // Stays -1 when no dialog came up, which keeps that case apart from the first tab, number 0.
    int current = -1;
};

// Records the tabs of the online update dialog once it is up and closes it.
void watchDialog(Seen &Record)
{
    // Must be queued before the call that opens the dialog. Record is held by reference, so it has
    // to live until the timer has fired.
    QTimer::singleShot(0, [&Record] {
        // The cast gives null when nothing is open or another dialog is; Record then keeps its
        // defaults and the test's checks fail.
        QPointer<market::TOnlineUpdateFm> dialog = qobject_cast<market::TOnlineUpdateFm *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++Record.opened;
        Record.visible.clear();
        for (int i = 0; i < dialog->RzPageControl->count(); ++i)
            if (dialog->RzPageControl->isTabVisible(i))
                Record.visible << i;
        Record.current = dialog->RzPageControl->currentIndex();
        // Ends the dialog's event loop, so the call that opened it returns. Without this the test
        // would hang.
        dialog->reject();
    });
}

class MarketCommands : public shelltest::MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure())
            return;
        // Saved before the market data is installed, so that TearDown can restore the hook as it
        // was.
        m_quickFuncs = QuickFuncHook();
        InstallMarketData();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the market data first, then the hook, the form fixture last.
        mastertest::UninstallMarketData();
        QuickFuncHook() = m_quickFuncs;
        MainFormFixture::TearDown();
    }
    std::function<void(int, QWidget *)> m_quickFuncs;
};

TEST_F(MarketCommands, TheMenuItemOpensTheOtherUpdatesTabAlone)
{
    makeForm();
    QAction *item = action(QStringLiteral("mmiUpdateRate"));
    ASSERT_NE(item, nullptr);
    // Enabled right after makeForm; the test does not call openOn.
    EXPECT_TRUE(item->isEnabled());
    Seen seen;
    watchDialog(seen);
    item->trigger();
    EXPECT_EQ(seen.opened, 1);
    // Tab 3 is the only one left visible, and it must also be the current one.
    EXPECT_EQ(seen.visible, QList<int>{3});
    EXPECT_EQ(seen.current, 3);
}

TEST_F(MarketCommands, QuickFunctionNineAndTheLinkCommandsOpenTheirTabs)
{
    Seen seen;
    watchDialog(seen);
    // Called without a parent widget, and with no main form made by this test.
    QuickFuncHook()(9, nullptr);
    EXPECT_EQ(seen.visible, QList<int>{3});

    // The two price links show all four tabs and differ in the one they select. The data link
    // shows tab 3 alone, like the menu item.
    const struct
    {
        const char *link;
        QList<int> visible;
        int current;
    } cases[] = {{"$_UpdateSecuPrice", {0, 1, 2, 3}, 1}, {"$_UpdateFundPrice", {0, 1, 2, 3}, 2}, {"$_UpdateData", {3}, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        // A new record for each link, so opened counts this link's dialog only.
        Seen link;
        watchDialog(link);
        THTMLNavigate().ExecuteLink(QString::fromLatin1(c.link));
        EXPECT_EQ(link.opened, 1);
        EXPECT_EQ(link.visible, c.visible);
        EXPECT_EQ(link.current, c.current);
    }
}

TEST_F(MarketCommands, TheQuoteMenuItemsAndInfoLinksOpenTheWatchLists)
{
    openOn(home);
    const struct
    {
        const char *item;
        const char *page;
    } items[] = {{"N8", "TSecurityQuotaListFM"}, {"N7", "TFundQuotaListFM"}};
    for (const auto &c : items) {
        SCOPED_TRACE(c.item);
        QAction *item = action(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        // The controller names a page by its class without the namespace, while inherits() needs
        // the full name with it.
        EXPECT_EQ(form->Ctrl()->CurrentName(), QLatin1String(c.page));
        EXPECT_TRUE(form->Ctrl()->CurrentPage->inherits("market::TBaseQuotaListFM"));
    }
    // The links of the information panel (data/Html/NavPanel/Info.htm).
    for (const char *link : {"$TSecurityQuotaListFM", "$TFundQuotaListFM"}) {
        SCOPED_TRACE(link);
        // Back to the home page first, so the name found afterwards must come from this link and
        // not from the step before.
        form->Ctrl()->ShowHomePage();
        EXPECT_EQ(THTMLNavigate().ExecuteLink(QString::fromLatin1(link)), 1);
        // Skipping the leading $ leaves the class name of the page.
        EXPECT_EQ(form->Ctrl()->CurrentName(), QString::fromLatin1(link + 1));
    }
}

TEST_F(MarketCommands, ThePricePageOpensFromTheMenuAndByItsClassName)
{
    openOn(home);
    QAction *item = action(QStringLiteral("mmiPaperPrice"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(form->Ctrl()->CurrentName(), QStringLiteral("TSecurityPriceFm"));
    EXPECT_NE(qobject_cast<market::TSecurityPriceFm *>(form->Ctrl()->CurrentPage.data()), nullptr);
    form->Ctrl()->ShowHomePage();
    // The last argument reaches the page as the tab to show, which GetPage confirms below.
    EXPECT_TRUE(form->Ctrl()->ShowForm(QStringLiteral("TSecurityPriceFm"), 0, true, 1));
    auto *page = qobject_cast<market::TSecurityPriceFm *>(form->Ctrl()->CurrentPage.data());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPage(), 1);
}

TEST_F(MarketCommands, TheRateTableAndTheCalculatorOpenFromTheirItemsAndLinks)
{
    makeForm();
    const struct
    {
        const char *item;
        const char *link;
        const char *dialog;
    } cases[] = {{"mmiSaveRate", "$_SavingRate", "market::TSavingRateFm"},
                 {"mmiPriceCalc", "$_SecuPriceCalc", "market::TSecuPriceCalcFm"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        QAction *item = action(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        // The first pass uses the menu item, the second the link; both must open the same dialog.
        for (int way = 0; way < 2; ++way) {
            // Stays empty when no modal window came up, so the comparison below fails.
            QString seen;
            QTimer::singleShot(0, [&seen] {
                if (QWidget *dialog = QApplication::activeModalWidget()) {
                    seen = QString::fromLatin1(dialog->metaObject()->className());
                    // Null for the rate table, so these checks run only for the calculator.
                    if (auto *calc = qobject_cast<market::TSecuPriceCalcFm *>(dialog)) {
                        // No account: its labels are hidden; no security, quantity 0 and cost 0.
                        EXPECT_FALSE(calc->lblAccount->isVisible());
                        EXPECT_EQ(calc->ddlSecurity->Key(), 0);
                        EXPECT_EQ(calc->edtQuantity->text(), QStringLiteral("0"));
                        EXPECT_EQ(calc->edtCost->text(), QStringLiteral("0.00"));
                    }
                    static_cast<QDialog *>(dialog)->reject();
                }
            });
            if (way == 0)
                item->trigger();
            else
                THTMLNavigate().ExecuteLink(QString::fromLatin1(c.link));
            EXPECT_EQ(seen, QString::fromLatin1(c.dialog)) << way;
        }
    }
}

// A page with unsaved work that refuses to be closed.
class RefusingPage : public TChildForm
{
public:
    QString GetTitle() override { return QStringLiteral("未保存"); }

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override
    {
        // Only the question whether the page may close is answered here, with 1 for a refusal.
        // Other messages keep their normal handling.
        if (Message.msg() != UM_CANCLOSE)
            return TChildForm::HandleMessage(Message);
        Message.setResult(1);
        return true;
    }
};

TEST_F(MarketCommands, TheQuoteWindowsOpenNothingWhileTheCurrentPageRefusesToClose)
{
    openOn(home);
    RefusingPage page;
    QPointer<TChildForm> saved = form->Ctrl()->CurrentPage;
    // The page is a local object, so the real page has to be put back before this test ends and
    // the form is used again.
    form->Ctrl()->CurrentPage = &page;
    int opened = 0;
    QTimer::singleShot(0, [&] {
        if (auto *window = QApplication::activeModalWidget()) {
            ++opened;
            window->close();
        }
    });
    boxes.clear();
    market::ShowSecurityQuote(0);
    market::ShowFundQuote(0);
    EXPECT_EQ(opened, 0);
    // The id 0 would bring up an error box. That none appears shows that the page is asked before
    // the id is looked at.
    EXPECT_TRUE(boxes.empty());
    form->Ctrl()->CurrentPage = saved;
    // Once the page may close, the window opens (and refuses the id 0).
    market::ShowSecurityQuote(0);
    // With the real page back, the same call gets as far as the id check.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("证券编号错误！"));
}

TEST_F(MarketCommands, AWatchListLeftBehindStaysPausedWhenTheHistoryAsksItsTitle)
{
    using namespace quotetest;
    testenv::LocalWebServer server;
    // The address must be in the ini file before makeSettings reads the settings.
    iniFile().WriteString(QStringLiteral("Larkspend"), QStringLiteral("ServiceURL"), server.url(QString()));
    makeSettings();
    // The address pattern joins type and code, so 000001 with the type sh is asked for at
    // /q/sh000001, the page served next.
    serveGbk(server, StockConfigPath, stockConfig(server.url(QStringLiteral("/q/{secutype}{secucode}")), StockPattern));
    serveGbk(server, "/q/sh000001", stockPage("3000", "3000", "3010", "3020", "2990"));
    // The default clock is shared by the whole program, so it is kept here and restored at the
    // end.
    const market::TQuoteClock savedClock = market::TBaseGetQuotaThread::DefaultClock();
    // Shared and atomic, because the clock's copy of it may be read from a quote thread while the
    // test moves the time on.
    auto seconds = std::make_shared<std::atomic<qint64>>(0);
    market::TBaseGetQuotaThread::DefaultClock() = [seconds] {
        return QDateTime(QDate(2024, 3, 4), QTime(10, 0)).addSecs(seconds->load());
    };
    openOn(home);
    action(QStringLiteral("N8"))->trigger();
    auto *page = qobject_cast<market::TSecurityQuotaListFM *>(form->Ctrl()->CurrentPage.data());
    ASSERT_NE(page, nullptr);
    page->btn000001->click();
    QSignalSpy shown(page->Panels().first(), &market::TBaseQuotaObj::ValuesShown);
    ASSERT_TRUE(testwait::waitFor([&] { return shown.size() == 1; }));

    action(QStringLiteral("N7"))->trigger();
    ASSERT_EQ(form->Ctrl()->CurrentName(), QStringLiteral("TFundQuotaListFM"));
    QStringList titles;
    QList<int> positions;
    // Asks the page left behind for its title, which must not set it going again.
    form->Ctrl()->GetBackList(titles, positions);
    EXPECT_TRUE(titles.contains(QStringLiteral("股票行情")));
    // Lets requests already under way arrive before they are counted.
    testwait::pump(200);
    const qsizetype seen = server.requests.size();
    // Ten seconds pass on the replaced clock, then half a second of real time gives a page that is
    // still running the chance to ask again.
    seconds->fetch_add(10);
    testwait::pump(500);
    EXPECT_EQ(server.requests.size(), seen) << "the page left behind asks nothing";

    action(QStringLiteral("N8"))->trigger();
    // Back on the page, it must resume by itself and show a second set of values.
    EXPECT_TRUE(testwait::waitFor([&] { return shown.size() == 2; }));
    // The form and its pages go first, so they no longer use the replaced clock when the former
    // one returns.
    form.reset();
    market::TBaseGetQuotaThread::DefaultClock() = savedClock;
}

TEST_F(MarketCommands, LinksOfTheDownloadedWeeklyPagesRunNoCommand)
{
    const QString html = settings->GetHtmlPath();
    // Both pages lie below the same folder, yet only the one in guide counts as the program's own.
    // A command link on the info page is therefore refused.
    const TLinkRoutes routes({html});
    EXPECT_TRUE(routes.IsProgramPage(QUrl::fromLocalFile(html + QStringLiteral("guide/guide.htm"))));
    EXPECT_FALSE(routes.IsProgramPage(QUrl::fromLocalFile(html + QStringLiteral("info/index.htm"))));
    EXPECT_EQ(routes.Route(QUrl::fromLocalFile(html + QStringLiteral("info/index.htm")), QUrl(QStringLiteral("$_OpenBook"))),
              TLinkRoute::Refuse);
}

} // namespace
