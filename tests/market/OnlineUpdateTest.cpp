// The online update dialog: its tabs, the one-step run and the result its callers read.
#include "MarketFixture.h"

#include "OnlineUpdate.h"
#include "UpdateFundPrice.h"
#include "UpdateRate.h"
#include "UpdateSecuPrice.h"

#include "TransObject.h"

#include <QCheckBox>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace markettest {
namespace {

// Runs Step on the online update dialog once it is up; closes it afterwards.
void whenDialog(std::function<void(market::TOnlineUpdateFm &)> Step)
{
    // A zero timer fires only once an event loop runs, which here is the loop of the modal dialog.
    // The helper must therefore be called before the call that opens the dialog, and one call
    // serves one dialog.
    QTimer::singleShot(0, [Step] {
        QPointer<market::TOnlineUpdateFm> dialog = qobject_cast<market::TOnlineUpdateFm *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no online update dialog";
            return;
        }
        Step(*dialog);
        // Rejecting ends the modal loop and lets the opening call return. The guarded pointer
        // covers a step that has already destroyed the dialog.
        if (dialog)
            dialog->reject();
    });
}

// Pictures of the windows for a look by eye, only when LARKSPEND_GRAB_DIR names a folder.
void grab(QWidget &Window, const QString &Name)
{
    const QString folder = qEnvironmentVariable("LARKSPEND_GRAB_DIR");
    // With no folder named the window is not even shown, so an ordinary run skips the wait as
    // well.
    if (folder.isEmpty())
        return;
    Window.show();
    testwait::pump(100);
    Window.grab().save(folder + QLatin1Char('/') + Name + QStringLiteral(".png"));
}

QList<int> visibleTabs(const market::TOnlineUpdateFm &Dialog)
{
    // Hidden tabs still count, so the numbers are fixed page positions: a dialog showing only the
    // securities tab gives {1}, not {0}.
    QList<int> tabs;
    for (int i = 0; i < Dialog.RzPageControl->count(); ++i)
        if (Dialog.RzPageControl->isTabVisible(i))
            tabs << i;
    return tabs;
}

// Adds canned answers for the price, fund and savings rate requests, and a way to ask which
// methods the dialog has requested from the server.
class OnlineUpdate : public MarketFixture
{
protected:
    void serveAll()
    {
        // The price, fund and RMB answers carry one record each, while the foreign and other rates
        // are empty. A complete run therefore has 1 + 1 + 1 = 3 records to report.
        serve(QStringLiteral("LatestSecuritiesPrices"),
              padded(priceDoc(QStringLiteral("2024-05-10"), spj(QStringLiteral("000001"), QStringLiteral("平安银行"), QStringLiteral("11.5"))), 9000));
        serve(QStringLiteral("LatestOpenFundNetValue"),
              padded(fundDoc(QStringLiteral("2024-05-10"), fundRecord(QStringLiteral("161005"), QStringLiteral("富国天惠"), QStringLiteral("2.5"))), 2100));
        serve(QStringLiteral("RMBSaveRate"),
              stringDoc(element(QStringLiteral("INFORMBSAVERATE"), element(QStringLiteral("TYPEID"), QStringLiteral("2"))
                                                                       + element(QStringLiteral("SAVEENDTERM"), QStringLiteral("12"))
                                                                       + element(QStringLiteral("RATE"), QStringLiteral("1.5")))));
        serve(QStringLiteral("ForeignSaveRate"), stringDoc(QString()));
        serve(QStringLiteral("OtherSaveRate"), stringDoc(QString()));
    }
    bool asked(const QString &Method) const
    {
        // A method followed by a query must stand between a slash and a question mark, so a longer
        // method name that merely starts the same does not match. A request without a query has to
        // end with the name.
        for (const QString &line : requestLines())
            if (line.contains(QLatin1Char('/') + Method + QLatin1Char('?')) || line.endsWith(Method))
                return true;
        return false;
    }
};

TEST_F(OnlineUpdate, AnUnknownPageOpensTheOneStepTabAlone)
{
    // Armed anew before each opening, because the timer inside fires once.
    whenDialog([](market::TOnlineUpdateFm &Dialog) {
        EXPECT_EQ(visibleTabs(Dialog), QList<int>{0});
        EXPECT_EQ(Dialog.RzPageControl->currentIndex(), 0);
        grab(Dialog, QStringLiteral("online-update-onestep"));
    });
    // Page 7 does not exist, so the dialog falls back to page 0 and, with the second argument
    // true, shows that tab alone. Page 2 with false shows all four tabs and starts on the third.
    EXPECT_EQ(market::ShowOnlineUpdate(7, true), 0);
    whenDialog([](market::TOnlineUpdateFm &Dialog) {
        EXPECT_EQ(visibleTabs(Dialog), (QList<int>{0, 1, 2, 3}));
        EXPECT_EQ(Dialog.RzPageControl->currentIndex(), 2);
    });
    market::ShowOnlineUpdate(2, false);
}

TEST_F(OnlineUpdate, TheOneStepRunNeverFetchesFeesAndRestoresTheTicks)
{
    serveAll();
    market::TOnlineUpdateFm dialog;
    dialog.ShowPage(0, false);
    // Ticks alternate on and off, so a run that left all options set, or all cleared, would fail
    // the comparison further down.
    dialog.RateFrame->Option(0)->setChecked(true);
    dialog.RateFrame->Option(1)->setChecked(false);
    dialog.RateFrame->Option(2)->setChecked(true);
    dialog.RateFrame->Option(3)->setChecked(false);
    dialog.SecuFrame->RzCBOnlyHave->setChecked(false);
    // The click returns only when the run is over, so the checks below can read the final state
    // without waiting.
    dialog.RzButtonUpdate->click();
    EXPECT_FALSE(asked(QStringLiteral("GetStockDealFee")));
    EXPECT_FALSE(asked(QStringLiteral("ExchangeRate")));
    EXPECT_FALSE(asked(QStringLiteral("configure_LS5")));
    EXPECT_TRUE(asked(QStringLiteral("RMBSaveRate")));
    // A run that gets to its end stands at step 6; the run aborted in the fund step, in the next
    // test, stays at 2.
    EXPECT_EQ(dialog.Step(), 6);
    EXPECT_FALSE(dialog.Busy());
    const bool ticks[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.RateFrame->Option(i)->isChecked(), ticks[i]) << i;
    // One security, one fund and one deposit rate.
    EXPECT_EQ(dialog.Result(), 3);
    const QString log = dialog.RzMemo->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("成功地更新了1条证券价格记录")) && log.contains(QStringLiteral("成功地更新了1条基金净值记录"))
                && log.contains(QStringLiteral("成功地更新了1条存款利率记录")))
        << log.toStdString();
    // The one-step run writes to the dialog's own log, and the log of the securities tab stays
    // empty.
    EXPECT_TRUE(dialog.SecuFrame->RzMemo->toPlainText().isEmpty());

    grab(dialog, QStringLiteral("online-update-run"));
    for (int tab = 1; tab <= 3; ++tab) {
        dialog.RzPageControl->setCurrentIndex(tab);
        grab(dialog, QStringLiteral("online-update-tab%1").arg(tab));
    }
}

TEST_F(OnlineUpdate, AnAbortInTheFundStepSkipsEveryLaterStep)
{
    serveAll();
    market::TOnlineUpdateFm dialog;
    dialog.ShowPage(0, false);
    // Only option 2 is cleared, a different pattern from the full run, to show that the ticks also
    // come back after an abort.
    for (int i = 0; i < 4; ++i)
        dialog.RateFrame->Option(i)->setChecked(i != 2);
    // Held answers keep the run waiting on each request, which gives the timer below a fixed point
    // to act on.
    server.Hold = true;
    QTimer watch;
    bool aborted = false;
    // Polls from inside the run's own event loop. With one request seen it lets the price answer
    // go; with the second one, the fund request, still waiting, it presses abort. The flag keeps
    // later ticks from pressing it again.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (server.requests.size() == 1)
            server.Release(); // the prices
        if (server.requests.size() == 2 && !aborted) {
            aborted = true;
            EXPECT_FALSE(dialog.RzPageControl->tabBar()->isEnabled());
            dialog.RzButtonAbort->click();
        }
    });
    watch.start(10);
    dialog.RzButtonUpdate->click();
    watch.stop();
    EXPECT_TRUE(aborted);
    // Prices and funds were asked for and nothing after them, so none of the rate requests was
    // sent.
    EXPECT_EQ(requestLines().size(), 2);
    EXPECT_EQ(dialog.Step(), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.RateFrame->Option(i)->isChecked(), i != 2) << i;
    EXPECT_TRUE(dialog.RzMemo->toPlainText().contains(QStringLiteral("操作终止：用户取消")));
    EXPECT_TRUE(dialog.RzPageControl->tabBar()->isEnabled());
    EXPECT_FALSE(dialog.RzButtonAbort->isEnabled());
}

TEST_F(OnlineUpdate, ARunningUpdateKeepsItsTabAndStopsByItsAbortButton)
{
    serveAll();
    market::TOnlineUpdateFm dialog;
    dialog.ShowPage(1, false);
    dialog.show();
    server.Hold = true;
    int tabDuringRun = -1;
    QList<bool> othersEnabled;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Acts once, and only after the first request has arrived, when the update is certainly
        // under way. The tab number doubles as the marker that this has been done.
        if (server.requests.isEmpty() || tabDuringRun >= 0)
            return;
        // Ctrl+Tab from the log, as a user would press it.
        dialog.SecuFrame->RzMemo->setFocus();
        QTest::keyClick(dialog.SecuFrame->RzMemo, Qt::Key_Tab, Qt::ControlModifier);
        tabDuringRun = dialog.RzPageControl->currentIndex();
        for (int i : {0, 2, 3})
            othersEnabled << dialog.RzPageControl->isTabEnabled(i);
        dialog.RzButtonAbort->click();
    });
    watch.start(10);
    dialog.RzButtonUpdate->click();
    watch.stop();
    // The key press did not move the tab. The same press after the run goes from 1 to 2, which
    // shows that the key does work when the dialog is idle.
    EXPECT_EQ(tabDuringRun, 1);
    EXPECT_EQ(othersEnabled, (QList<bool>{false, false, false}));
    EXPECT_TRUE(dialog.SecuFrame->RzMemo->toPlainText().contains(QStringLiteral("操作终止：用户取消")))
        << dialog.SecuFrame->RzMemo->toPlainText().toStdString();
    EXPECT_FALSE(dialog.SecuFrame->Running());
    // Idle again: every tab can be chosen.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(dialog.RzPageControl->isTabEnabled(i)) << i;
    QTest::keyClick(dialog.SecuFrame->RzMemo, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(dialog.RzPageControl->currentIndex(), 2);
    // Lets the held answer go, so that the server is not left holding a request when the fixture
    // is taken down.
    server.Hold = false;
    server.Release();
}

TEST_F(OnlineUpdate, APriceOnlyRunReturnsNothingToReload)
{
    TSecuritiesObj security;
    security.SecuCode = QStringLiteral("000001");
    security.SecuName = QStringLiteral("平安银行");
    security.SecuType = 1;
    ASSERT_TRUE(security.Save());
    serveAll();
    // Starts at -1 so that the expected 0 can only come from the call itself.
    int result = -1;
    whenDialog([](market::TOnlineUpdateFm &Dialog) {
        EXPECT_EQ(visibleTabs(Dialog), QList<int>{1});
        Dialog.SecuFrame->RzCBOnlyHave->setChecked(false);
        Dialog.RzButtonUpdate->click();
        EXPECT_TRUE(Dialog.SecuFrame->RzMemo->toPlainText().contains(QStringLiteral("成功地更新了1条证券价格记录")));
    });
    // Blocks until the step above has run the update and the dialog has been rejected. The result
    // is 0 although a price row was written: a run of prices alone gives the caller no reason to
    // reload, unlike the one-step run, whose result counts its records.
    result = market::ShowOnlineUpdate(1, true);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice WHERE SecuCode='000001'")), 1);
}

} // namespace
} // namespace markettest
