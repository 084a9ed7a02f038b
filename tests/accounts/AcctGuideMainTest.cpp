/*
 * Checks the base class of the account wizards: the factory that creates a wizard by kind, its
 * link to the main controller, the pictures, and the way from the finish or cancel button to the
 * result. A scripted wizard takes the place of a real one. Its finish button leads to Validate,
 * then to Save if that agrees, and the dialog closes only after a successful save, with NewAcctID
 * as the result of Execute. Execute is modal, so each click is queued on a timer before it is
 * called. Factories and the controller hook outlast a single test, so the fixture clears them
 * afterwards.
 */
#include "AccountsFixture.h"

#include "LsImage.h"
#include "MainCtrl.h"
#include "UAcctGuideMain.h"

#include <QApplication>
#include <QFrame>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace acct_guide_main_test {

using namespace accountstest;

namespace {

// A wizard whose checks and save answer as the test says, counting the calls.
class TScriptedGuide : public TAcctGuideMain
{
public:
    bool validates = true;
    bool saves = true;
    int validateCalls = 0, saveCalls = 0;

    bool Validate() override
    {
        ++validateCalls;
        return validates;
    }
    bool Save() override
    {
        ++saveCalls;
        // Only a successful save sets an ID. After a refused one NewAcctID keeps the 0 from
        // Execute, which callers read as no account.
        if (saves)
            NewAcctID = 42;
        return saves;
    }
    int Execute(int) override
    {
        // Reset before the dialog runs, so that a cancelled run returns 0 and not the ID of an
        // earlier one.
        NewAcctID = 0;
        exec();
        return NewAcctID;
    }
};

// Presses the strip's finish button once the modal run has started, then closes the dialog
// if the finish left it open.
struct FinishThenClose
{
    // Must be created before Execute and live until it returns, because the queued call writes
    // into this object. A delay of 0 means the call runs as soon as the dialog's event loop
    // starts.
    explicit FinishThenClose(TAcctGuideMain &Guide) : guide(Guide)
    {
        QTimer::singleShot(0, &guide, [this] {
            guide.WizardCtrl()->NextButton()->click();
            // The click is handled before it returns, so the checks, the save and any message box
            // are over by now and visibility tells how the finish ended.
            stillOpen = guide.isVisible();
            // Without this a refused finish would leave the modal loop running and Execute would
            // never return.
            if (stillOpen)
                guide.reject();
        });
    }
    TAcctGuideMain &guide;
    bool stillOpen = false;
};

} // namespace

class AcctGuideMainTest : public AccountsTest
{
protected:
    void TearDown() override
    {
        // An empty factory takes a kind off the register again. The loop covers the whole range of
        // valid kinds, 1 to 19.
        for (int kind = 1; kind <= 19; ++kind)
            TAcctGuideMain::RegisterGuide(kind, {});
        TMainCtrl::Hooks().RunAccountWizard = {};
        AccountsTest::TearDown();
    }
};

TEST_F(AcctGuideMainTest, TheFactoryGivesOnlyRegisteredWizardKinds)
{
    for (int kind : {-1, 0, 1, 2, 12, 19, 20})
        EXPECT_EQ(TAcctGuideMain::CreateGuide(kind), nullptr) << kind;
    // Kinds just outside the range are refused even with a working factory, and the return value
    // says so.
    EXPECT_FALSE(TAcctGuideMain::RegisterGuide(0, [] { return new TScriptedGuide; }));
    EXPECT_FALSE(TAcctGuideMain::RegisterGuide(20, [] { return new TScriptedGuide; }));
    EXPECT_EQ(TAcctGuideMain::CreateGuide(20), nullptr);
    ASSERT_TRUE(TAcctGuideMain::RegisterGuide(1, [] { return new TScriptedGuide; }));
    // The caller owns the new wizard. It has no parent that would delete it, and it is not shown
    // yet.
    const std::unique_ptr<TAcctGuideMain> guide(TAcctGuideMain::CreateGuide(1));
    ASSERT_NE(guide, nullptr);
    EXPECT_NE(dynamic_cast<TScriptedGuide *>(guide.get()), nullptr);
    EXPECT_EQ(guide->parent(), nullptr);
    EXPECT_FALSE(guide->isVisible());
    EXPECT_EQ(TAcctGuideMain::CreateGuide(2), nullptr);
    TAcctGuideMain::RegisterGuide(1, {});
    EXPECT_EQ(TAcctGuideMain::CreateGuide(1), nullptr);
}

TEST_F(AcctGuideMainTest, TheControllersNewAccountRunsTheFactorysWizard)
{
    TAcctGuideMain::InstallIntoController();
    ASSERT_TRUE(TMainCtrl::Hooks().RunAccountWizard);
    // No wizard for the kind yet: nothing is created.
    EXPECT_EQ(TMainCtrl::Hooks().RunAccountWizard(1, 0), 0);
    TAcctGuideMain::RegisterGuide(1, [] { return new TScriptedGuide; });
    int result = -1;
    // Finishes the wizard once its modal run is on screen.
    QTimer finisher;
    // The wizard is created inside the hook, so there is no pointer to it beforehand. The timer
    // looks through the top-level windows every 10 ms until a visible one turns up.
    finisher.setInterval(10);
    QObject::connect(&finisher, &QTimer::timeout, [&finisher] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *guide = qobject_cast<TAcctGuideMain *>(w); guide && guide->isVisible()) {
                // Stopped before the click, so that no later tick can press the button a second
                // time.
                finisher.stop();
                guide->WizardCtrl()->NextButton()->click();
            }
    });
    finisher.start();
    result = TMainCtrl::Hooks().RunAccountWizard(1, 0);
    EXPECT_EQ(result, 42);
    // The wizard is freed after its run.
    pump();
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TAcctGuideMain *>(w), nullptr);
}

TEST_F(AcctGuideMainTest, TheBaseShowsNothingAndSavesNothing)
{
    TAcctGuideMain guide;
    EXPECT_EQ(guide.windowTitle(), QStringLiteral("AcctGuideMain"));
    // The base version returns at once with 0 and opens no dialog, although its Validate agrees to
    // everything.
    EXPECT_EQ(guide.Execute(0), 0);
    EXPECT_FALSE(guide.isVisible());
    EXPECT_EQ(guide.NewAcctID, 0);
    EXPECT_TRUE(guide.Validate());
    // Children are looked up by object name, so renaming one breaks these checks.
    EXPECT_EQ(guide.findChild<QFrame *>(QStringLiteral("pnlLeft"))->width(), TAcctGuideMain::LeftPanelWidth);
    EXPECT_NE(guide.findChild<TLsImage *>(QStringLiteral("imgLeft")), nullptr);
    auto *light = guide.findChild<TLsImage *>(QStringLiteral("imgLight"));
    ASSERT_NE(light, nullptr);
    // The light is only a store for its picture, which LoadGuideImage hands out. It is never shown
    // on the wizard itself.
    EXPECT_TRUE(light->isHidden());
    EXPECT_EQ(light->Picture().size(), QSize(16, 16));
}

TEST_F(AcctGuideMainTest, OnlyTheLightPictureIsHandedOut)
{
    TAcctGuideMain guide;
    const QImage want = guide.imgLight->Picture().toImage();
    for (const char *name : {"Light", "light", "LIGHT"}) {
        QPixmap picture;
        // The result is 0 whether or not a picture was found, so a caller has to look at the
        // picture itself. The name must match as a whole but in any letter case: "LIGHT" works,
        // "Lights" does not.
        EXPECT_EQ(guide.LoadGuideImage(QString::fromLatin1(name), &picture), 0);
        EXPECT_EQ(picture.toImage(), want) << name;
    }
    for (const char *name : {"Left", "Lights", ""}) {
        QPixmap picture;
        EXPECT_EQ(guide.LoadGuideImage(QString::fromLatin1(name), &picture), 0);
        EXPECT_TRUE(picture.isNull()) << name;
    }
    // A null target is accepted and simply gets nothing.
    EXPECT_EQ(guide.LoadGuideImage(QStringLiteral("Light"), nullptr), 0);
}

TEST_F(AcctGuideMainTest, FinishChecksSavesAndClosesOnlyAfterASave)
{
    struct Case
    {
        const char *what;
        bool validates, saves;
        int saveCalls;
        bool stillOpen;
        int result;
        const char *box; // empty: none
    };
    // In the first case Save would succeed but must not be reached, hence no save call. It also
    // brings up no box, while a refused save shows one warning.
    const Case cases[] = {
        {"checks refuse", false, true, 0, true, 0, ""},
        {"save refused", true, false, 1, true, 0, "保存失败！"},
        {"saved", true, true, 1, false, 42, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        TScriptedGuide guide;
        guide.validates = c.validates;
        guide.saves = c.saves;
        FinishThenClose driver(guide);
        const int result = guide.Execute(0);
        EXPECT_EQ(guide.validateCalls, 1);
        EXPECT_EQ(guide.saveCalls, c.saveCalls);
        EXPECT_EQ(driver.stillOpen, c.stillOpen);
        EXPECT_EQ(result, c.result);
        if (*c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.box));
            EXPECT_TRUE(boxes[0].flags & MB_ICONWARNING);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST_F(AcctGuideMainTest, CancelSavesNothing)
{
    TScriptedGuide guide;
    // Cancel has to skip both the checks and the save, and leave the ID at 0.
    QTimer::singleShot(0, &guide, [&guide] { guide.WizardCtrl()->CancelButton()->click(); });
    EXPECT_EQ(guide.Execute(0), 0);
    EXPECT_EQ(guide.validateCalls, 0);
    EXPECT_EQ(guide.saveCalls, 0);
    const QString shot = qEnvironmentVariable("LARKSPEND_SHOT_DIR");
    // Writes a picture of the wizard only when the variable names a folder. Events are pumped
    // first so that the window is laid out and painted before it is grabbed.
    if (!shot.isEmpty()) {
        guide.show();
        pump();
        guide.grab().save(shot + QStringLiteral("/AcctGuideMain.png"));
        guide.hide();
    }
}
} // namespace acct_guide_main_test
