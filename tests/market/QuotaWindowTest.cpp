// The quote windows "证券行情" and "基金行情" opened by their entry points.
#include "QuotePanelFixture.h"

#include "FundQuota.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quota_window_test {

using namespace market;
using namespace quotetest;

namespace {

// Opens the quote windows by id and looks at them while they are modal. The entry points return
// only once the window has closed, so each test first queues a timer that finds the active modal
// window, copies what it needs into local variables and closes it. The checks on those copies
// follow after the return. A window that never came up leaves the opened count, or a preset flag,
// at a value that fails the test.
class QuotaWindow : public QuotePanelFixture
{
protected:
    // Runs Inspect on the modal window once it is up (and its quote arrived), then closes it.
    void whenUp(std::function<void(TQuotaWindowBase &)> Inspect)
    {
        // Has to be queued before the entry point is called, as it runs inside the window's own
        // event loop. Without a modal window it returns early and opened stays 0.
        QTimer::singleShot(0, [this, Inspect] {
            auto *window = qobject_cast<TQuotaWindowBase *>(QApplication::activeModalWidget());
            if (!window)
                return;
            ++opened;
            // A window can be without a panel, as for an unknown id; then there is no quote to
            // wait for.
            if (window->Panel()) {
                QSignalSpy shown(window->Panel(), &TBaseQuotaObj::ValuesShown);
                waitCount(shown, 1);
            }
            Inspect(*window);
            // Closing comes after Inspect, so the window and its panel are still alive while they
            // are read. It also lets the blocked entry point return.
            window->reject();
        });
    }
    int opened = 0;
};

TEST_F(QuotaWindow, TheSecurityWindowHoldsOnePanelOfTheSecurity)
{
    QString caption, panelCaption, price;
    int windowHeight = 0, panelHeight = 0;
    bool collapsible = true, closable = true;
    whenUp([&](TQuotaWindowBase &Window) {
        // The window arrives as the base type; the cast is valid because this test opens it with
        // ShowSecurityQuote.
        auto *panel = static_cast<TSecurityQuotaFM &>(Window).QuotaPanel();
        caption = Window.windowTitle();
        panelCaption = panel->Caption();
        price = panel->lblPrice->text();
        windowHeight = Window.height();
        panelHeight = panel->height();
        collapsible = panel->AllowConstriction();
        closable = panel->ButtonCloseIsShow();
        grab(Window, QStringLiteral("security-quote-window"));
    });
    ShowSecurityQuote(200);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(caption, QStringLiteral("证券行情"));
    EXPECT_EQ(panelCaption, QStringLiteral("浦发银行(600000)"));
    EXPECT_EQ(price, QStringLiteral("10.50"));
    EXPECT_FALSE(collapsible);
    EXPECT_FALSE(closable);
    EXPECT_GT(windowHeight, panelHeight);
    // The upper bound leaves 120 for everything around the panel.
    EXPECT_LT(windowHeight, panelHeight + 120) << "the window follows the panel's height";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QuotaWindow, TheFundWindowHoldsOnePanelOfTheFund)
{
    QString caption, date;
    whenUp([&](TQuotaWindowBase &Window) {
        caption = Window.windowTitle();
        date = static_cast<TFundQuotaFM &>(Window).QuotaPanel()->lblDate->text();
        grab(Window, QStringLiteral("fund-quote-window"));
    });
    ShowFundQuote(204);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(caption, QStringLiteral("基金行情"));
    EXPECT_EQ(date, QStringLiteral("2024-03-01"));
}

TEST_F(QuotaWindow, WithoutAServiceTheWindowSaysSoAndShowsNoZeroPrice)
{
    server.pages.remove(StockConfigPath);
    QString price, close, change;
    bool said = false;
    // Queued directly instead of through whenUp, because here the notice is what to wait for, not
    // an arriving quote.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<TSecurityQuotaFM *>(QApplication::activeModalWidget());
        if (!window)
            return;
        ++opened;
        auto *panel = window->QuotaPanel();
        said = testwait::waitFor([&] {
            auto *notice = panel->findChild<QLabel *>(QStringLiteral("lblNoQuote"));
            return notice && notice->isVisible();
        });
        price = panel->lblPrice->text();
        close = panel->lblClose->text();
        change = panel->lblChange->text();
        grab(*window, QStringLiteral("security-quote-window-no-service"));
        window->reject();
    });
    ShowSecurityQuote(200);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(said);
    EXPECT_EQ(price, QStringLiteral("—"));
    EXPECT_EQ(close, QStringLiteral("—"));
    EXPECT_EQ(change, QStringLiteral("—"));
}

TEST_F(QuotaWindow, AnUnknownIdShowsTheWarningOnceAndNoQuote)
{
    struct Case
    {
        const char *name;
        std::function<void()> show;
    };
    // Id 200 is a valid security in the first test, so the last case shows that security ids are
    // not accepted as fund ids.
    const Case cases[] = {
        {"security 0", [] { ShowSecurityQuote(0); }},
        {"no such security", [] { ShowSecurityQuote(9999); }},
        {"fund 0", [] { ShowFundQuote(0); }},
        {"a security's id as a fund", [] { ShowFundQuote(200); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        server.requests.clear();
        // Starts as true so that the check below also fails when no window was found.
        bool hadPanel = true;
        QTimer::singleShot(0, [&] {
            if (auto *window = qobject_cast<TQuotaWindowBase *>(QApplication::activeModalWidget())) {
                hadPanel = window->Panel() != nullptr;
                // Closes the window after two seconds so that the test cannot hang. With the
                // window as context object, the timer is dropped if the window is destroyed
                // earlier.
                QTimer::singleShot(2000, window, &QDialog::reject); // should it stay open
            }
        });
        c.show();
        EXPECT_FALSE(hadPanel);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("证券编号错误！"));
        // The id is refused before anything is asked of the server.
        EXPECT_TRUE(server.requests.isEmpty());
    }
}

} // namespace
} // namespace quota_window_test
