// The online-bank account wizard: which plug-ins it offers, the preselection, and that only a
// finished choice runs a plug-in.
#include "AccountsFixture.h"

#include "FakePluginList.h"
#include "PlantedNames.h"
#include "UNewOnlineBankAcct.h"
#include "WizardCtrl.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace new_online_bank_acct_test {

using namespace accountstest;

namespace {

// Swaps the plug-in list for a fake that logs its runs, and drives the modal wizard from a timer.
// A test calls install() first and then run(); what it needs from the wizard is copied out inside
// the step, because the widgets are gone when run() returns.
class NewOnlineBankAcctTest : public AccountsTest
{
protected:
    void install(QList<TPluginInfo> Plugins)
    {
        // The plug-ins are captured by value, so the factory can build a list whenever it is
        // called, after install() has returned. The log lives in the fixture and therefore
        // outlasts the wizard.
        TPluginList::SetFactory([this, Plugins] {
            auto list = std::make_unique<TFakePluginList>(Plugins);
            list->Log = &runs; // the wizard owns the list and deletes it when it closes
            made = list.get();
            return list;
        });
    }
    void TearDown() override
    {
        // The factory is shared by the whole program and holds a pointer to this fixture. Left in
        // place, it would be called by a later test after the fixture is gone.
        TPluginList::SetFactory({});
        AccountsTest::TearDown();
    }
    // Runs Execute(Param) with Step applied to the shown wizard.
    bool run(int Param, const std::function<void(TNewOnlineBankAcct *)> &Step)
    {
        // Queued before Execute, which blocks until the wizard closes; the timer then fires inside
        // the wizard's event loop. Step has to close the wizard by finishing or cancelling, or
        // Execute does not return.
        QTimer::singleShot(0, [Step] {
            TNewOnlineBankAcct *w = TNewOnlineBankAcct::Current();
            ASSERT_NE(w, nullptr);
            Step(w);
        });
        return TNewOnlineBankAcct::Execute(Param);
    }
    TFakePluginList *made = nullptr; // only compared: it is gone once the wizard is
    QList<TPluginRun> runs;
};

TEST_F(NewOnlineBankAcctTest, OffersThePluginsButSocialInsuranceAndPreselectsParam)
{
    // Id 9, the social insurance entry, stands in the middle, so dropping it must not disturb the
    // order of the others. Param 2 is matched against the ids: the plug-in with id 2 ends up at
    // index 1 of the box.
    install({{4, QStringLiteral("中国工商银行")}, {9, QStringLiteral("社保")}, {2, QStringLiteral("中国招商银行")}});
    QStringList offered;
    QString chosen, back, info;
    EXPECT_FALSE(run(2, [&](TNewOnlineBankAcct *w) {
        for (int i = 0; i < w->cbBankList->count(); ++i)
            offered << w->cbBankList->itemText(i);
        chosen = w->cbBankList->currentText();
        back = w->WizardCtrl()->BackButton()->text();
        info = w->lbInfo->text();
        w->WizardCtrl()->CancelButton()->click();
    }));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("中国工商银行"), QStringLiteral("中国招商银行")}));
    EXPECT_EQ(chosen, QStringLiteral("中国招商银行"));
    EXPECT_EQ(back, QStringLiteral("更新插件"));
    EXPECT_EQ(info, QString());
    // Shows that the wizard did get its list from the installed factory, so the empty log means
    // something.
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(runs.isEmpty()) << "cancel runs nothing";
}

// The wizard's light stands beside the explanation it marks, never alone in a corner.
TEST_F(NewOnlineBankAcctTest, TheLightMarksTheExplanation)
{
    install({{4, QStringLiteral("中国工商银行")}});
    QRect light, note;
    EXPECT_FALSE(run(0, [&](TNewOnlineBankAcct *w) {
        const auto *image = w->findChild<QLabel *>(QStringLiteral("imgHint"));
        const auto *explain = w->findChild<QLabel *>(QStringLiteral("lbExplain"));
        ASSERT_NE(image, nullptr);
        ASSERT_NE(explain, nullptr);
        EXPECT_FALSE(image->pixmap().isNull());
        // The positions are read while the wizard is on screen, when its layout has been applied.
        light = image->geometry();
        note = explain->geometry();
        // The picture is saved only when this variable names a folder; a normal run writes
        // nothing.
        const QString dir = qEnvironmentVariable("LARKSPEND_SHOT_DIR");
        if (!dir.isEmpty())
            w->grab().save(dir + QStringLiteral("/NewOnlineBankAcct.png"));
        w->WizardCtrl()->CancelButton()->click();
    }));
    // The light ends left of the text with a gap of at most 12 pixels, and its top edge lies
    // within the height of the text.
    EXPECT_LT(light.right(), note.left());
    EXPECT_LE(note.left() - light.right(), 12);
    EXPECT_TRUE(light.top() >= note.top() && light.top() < note.bottom()) << light.top() << " " << note.top();
}

TEST_F(NewOnlineBankAcctTest, FinishRunsTheChosenPluginToCreateAccounts)
{
    install({{4, QStringLiteral("中国工商银行")}, {2, QStringLiteral("中国招商银行")}});
    // No plug-in has the id 7, so the first entry stays chosen, and finishing must run id 4. True
    // from Execute means the wizard was finished, false that it was cancelled.
    EXPECT_TRUE(run(7, [](TNewOnlineBankAcct *w) {
        EXPECT_EQ(w->cbBankList->currentIndex(), 0) << "an unknown Param leaves the first";
        w->WizardCtrl()->NextButton()->click();
    }));
    // Asserted before the log is indexed. Exactly one run is expected, with an empty client
    // number.
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].Id, 4);
    EXPECT_EQ(runs[0].ClientNo, QString());
    EXPECT_EQ(runs[0].OptType, 1);
}

TEST_F(NewOnlineBankAcctTest, WithoutPluginsTheWizardAsksForAnUpdateAndRefusesToFinish)
{
    install({});
    QString info;
    // Starts as false, so the test passes only if the step really saw the wizard open after the
    // refused finish.
    bool stillOpen = false;
    EXPECT_FALSE(run(0, [&](TNewOnlineBankAcct *w) {
        info = w->lbInfo->text();
        w->WizardCtrl()->NextButton()->click();
        stillOpen = w->isVisible();
        // The refusal leaves the wizard running, so it has to be cancelled for Execute to return.
        w->WizardCtrl()->CancelButton()->click();
    }));
    EXPECT_EQ(info, QStringLiteral("没有发现网银插件，请联网更新插件"));
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("请选择联网银行！"));
    EXPECT_TRUE(runs.isEmpty());
}

// The plug-ins of a folder others may write are never loaded: the wizard names that folder and why,
// rather than sending the user to an update that cannot help.
TEST_F(NewOnlineBankAcctTest, APluginFolderOthersMayWriteIsNamedInsteadOfAskingForAnUpdate)
{
    const QString plugins = folder.file(QStringLiteral("Plugin"));
    ASSERT_TRUE(QDir().mkpath(plugins));
    // The real list is used here instead of the fake, because the check of the folder is part of
    // what is tested.
    TPluginList::SetFactory([plugins] { return std::make_unique<TPluginList>(plugins); });
    // Each kind of shared folder is set up on the same path in turn. Owner and mode are put back
    // at the end of every pass, so the next kind starts from a private folder and the last check
    // below finds one too.
    for (const testenv::SharedFolder kind : testenv::AllSharedFolders) {
        SCOPED_TRACE(testenv::sharedFolderName(kind));
        ASSERT_NO_FATAL_FAILURE(testenv::Scene::setFolder(plugins, kind));
        QString info;
        // A value no count can have, so the 0 expected below must come from the wizard.
        int banks = -1;
        EXPECT_FALSE(run(0, [&](TNewOnlineBankAcct *w) {
            info = w->lbInfo->text();
            banks = w->cbBankList->count();
            w->WizardCtrl()->CancelButton()->click();
        }));
        EXPECT_EQ(banks, 0);
        // The message has to hold the folder's path and the reason for this very kind, so a
        // general text for all kinds would fail.
        EXPECT_TRUE(info.startsWith(QStringLiteral("插件文件夹不是当前用户独有的：文件夹 ") + plugins + QLatin1Char(' ') + testenv::sharedFolderWhy(kind)))
            << info.toStdString();
        ::chown(QFile::encodeName(plugins).constData(), ::geteuid(), ::getegid());
        ::chmod(QFile::encodeName(plugins).constData(), 0755);
    }
    // The user's own folder without plug-ins: an update is what helps.
    QString info;
    // Same path and still no plug-ins, but private again: only the folder's owner and mode decide
    // which of the two messages appears.
    EXPECT_FALSE(run(0, [&](TNewOnlineBankAcct *w) {
        info = w->lbInfo->text();
        w->WizardCtrl()->CancelButton()->click();
    }));
    EXPECT_EQ(info, QStringLiteral("没有发现网银插件，请联网更新插件"));
}

} // namespace

} // namespace new_online_bank_acct_test
