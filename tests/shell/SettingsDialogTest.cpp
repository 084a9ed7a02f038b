// The settings dialog: OK stores every setting where the settings object keeps it (read back by a
// fresh settings object), grid editing alone raises the change counter, Cancel stores nothing; the
// event sounds through a recording player; the personalisation wizard.
#include "ThemeFixture.h"
#include "ModalDriver.h"
#include "PopupDriver.h"

#include "DlgFirstSetup.h"
#include "EventSound.h"
#include "LsBmpButton.h"
#include "SettingUFM.h"
#include "WizardCtrl.h"

#include "BusinessUT.h"
#include "Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>

namespace settings_dialog_test {

namespace {

using shelltest::ThemeFixture;

class SettingsDialogTest : public ThemeFixture
{
protected:
    void SetUp() override
    {
        ThemeFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QDir().mkpath(install + QStringLiteral("/Sound")));
        for (const QString &f : SoundFiles()) {
            QFile wav(install + QStringLiteral("/Sound/") + f);
            ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
            wav.write("RIFF");
        }
        SoundPlayer().HasOutputDevice = [this] { return hasDevice; };
        SoundPlayer().Play = [this](const QString &File, bool Wait) { played << QFileInfo(File).fileName() + (Wait ? QStringLiteral("!") : QString()); };
        DataChangeCount = 0;
    }
    void TearDown() override
    {
        SoundPlayer() = TSoundPlayer();
        SetFolderChooser({});
        ThemeFixture::TearDown();
    }
    QString storedSoundItem() const
    {
        return settings->Registry()->ValueExists(QStringLiteral("SoundItem")) ? settings->Registry()->ReadString(QStringLiteral("SoundItem"))
                                                                               : QStringLiteral("<none>");
    }
    template <class T>
    T *child(QWidget &W, const char *Name)
    {
        T *c = W.findChild<T *>(QLatin1String(Name));
        EXPECT_NE(c, nullptr) << Name;
        return c;
    }

    bool hasDevice = true;
    QStringList played;
};

TEST_F(SettingsDialogTest, OkStoresEverySettingForAFreshSettingsObject)
{
    TSettingFm dialog;
    dialog.ShowPage(1);
    dialog.show();
    EXPECT_EQ(dialog.PageControl()->tabText(0), QStringLiteral("退出设置"));
    EXPECT_EQ(dialog.PageControl()->count(), 4);
    EXPECT_EQ(dialog.cbExitKind()->currentIndex(), 2);
    EXPECT_TRUE(dialog.RdLimit()->isChecked());
    EXPECT_EQ(dialog.SpnRecent()->value(), 10);
    EXPECT_EQ(dialog.RzCBIME()->itemText(0), QStringLiteral("[不使用中文输入法]"));
    EXPECT_FALSE(dialog.cbSelect()->isVisible());
    // No SoundItem stored: every event unchecked.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.cbList()->item(i)->checkState(), Qt::Unchecked);
    shelltest::shot(&dialog, QStringLiteral("Settings"));

    const QString backups = folder.file(QStringLiteral("bak"));
    ASSERT_TRUE(QDir().mkpath(backups));
    SetFolderChooser([&](const QString &Title, const QString &) {
        EXPECT_EQ(Title, QStringLiteral("选择备份目录"));
        return backups;
    });
    child<QPushButton>(dialog, "btnBrowse")->click();
    EXPECT_EQ(dialog.edtPath()->text(), backups);
    dialog.cbExitKind()->setCurrentIndex(0);
    dialog.RdLimitless()->setChecked(true);
    dialog.cbList()->item(0)->setCheckState(Qt::Checked);
    dialog.cbList()->item(3)->setCheckState(Qt::Checked);
    // The reminder's sound becomes "钢琴".
    dialog.cbList()->setCurrentRow(3);
    dialog.cbListClick();
    EXPECT_FALSE(dialog.cbSelect()->isHidden());
    dialog.cbSelect()->setCurrentIndex(9);
    dialog.cbSelectChange();
    dialog.cbSelectExit();
    EXPECT_EQ(dialog.cbList()->item(3)->text(), QStringLiteral("事务提醒    钢琴"));
    dialog.btnSpeakerClick();
    EXPECT_EQ(played, QStringList{QStringLiteral("Cool_ShutDown.wav!")});
    shelltest::shot(&dialog, QStringLiteral("SettingsSound"));
    for (const char *box : {"RzCBKeepOpen", "RzCBAutoUpgrade", "ckbAutoCheckPluginUpdateInfo", "cbPasswordProtect"})
        child<QCheckBox>(dialog, box)->setChecked(true);
    child<QCheckBox>(dialog, "cbOnlyOneInstance")->setChecked(false);
    child<QCheckBox>(dialog, "RzCkDelConf")->setChecked(false);
    dialog.btnOK()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    const auto fresh = readBack();
    EXPECT_EQ(fresh->ExitKind(), 0);
    EXPECT_EQ(fresh->BackupPath(), backups);
    EXPECT_EQ(fresh->ReserveBakFileNum(), -1);
    EXPECT_TRUE(fresh->KeepOpenWindows());
    EXPECT_TRUE(fresh->AutoUpgrade());
    EXPECT_TRUE(fresh->AutoCheckPluginUpdateInfo());
    EXPECT_TRUE(fresh->PasswordProtect());
    EXPECT_FALSE(fresh->OnlyOneInstance());
    EXPECT_FALSE(fresh->DelConf());
    EXPECT_FALSE(fresh->AllowGridEdit());
    EXPECT_TRUE(fresh->IMEName().isEmpty());
    TSoundItem stored{};
    ASSERT_TRUE(DecodeSoundItem(fresh->Registry()->ReadString(QStringLiteral("SoundItem")), stored));
    EXPECT_EQ(stored, (TSoundItem{TSoundPair{1, 0}, TSoundPair{0, 0}, TSoundPair{0, 0}, TSoundPair{1, 9}}));
    EXPECT_EQ(DataChangeCount, 0);
}

TEST_F(SettingsDialogTest, StoredValuesShowAndOnlyGridEditingRaisesTheCounter)
{
    settings->SetReserveBakFileNum(4);
    settings->SetIMEName(QStringLiteral("拼音"));
    ASSERT_TRUE(WriteSoundItem({TSoundPair{1, 5}, TSoundPair{0, 4}, TSoundPair{1, 1}, TSoundPair{1, 7}}));
    {
        TSettingFm dialog;
        dialog.ShowPage(2);
        EXPECT_EQ(dialog.PageControl()->currentIndex(), 1);
        EXPECT_EQ(dialog.SpnRecent()->value(), 4);
        EXPECT_EQ(dialog.RzCBIME()->currentText(), QStringLiteral("拼音"));
        EXPECT_EQ(dialog.cbList()->item(0)->text(), QStringLiteral("程序启动    散步"));
        EXPECT_EQ(dialog.cbList()->item(1)->checkState(), Qt::Unchecked);
        EXPECT_EQ(dialog.cbList()->item(3)->text(), QStringLiteral("事务提醒    啊喔!"));
        dialog.btnOK()->click();
        EXPECT_EQ(DataChangeCount, 0);
        EXPECT_EQ(readBack()->IMEName(), QStringLiteral("拼音"));
    }
    {
        TSettingFm dialog;
        dialog.ShowPage(3);
        dialog.show();
        EXPECT_EQ(dialog.PageControl()->currentIndex(), 2);
        child<QCheckBox>(dialog, "RzCkAllowGridEdit")->setChecked(true);
        dialog.RzCBIME()->setCurrentIndex(0);
        dialog.btnOK()->click();
        EXPECT_EQ(DataChangeCount, 1);
        EXPECT_TRUE(readBack()->AllowGridEdit());
        EXPECT_TRUE(readBack()->IMEName().isEmpty());
    }
}

TEST_F(SettingsDialogTest, CancelStoresNothing)
{
    const QByteArray ini = testenv::readAll(settings->IniFile()->FileName);
    const QString sounds = storedSoundItem();
    const QString backup = settings->BackupPath();
    TSettingFm dialog;
    dialog.show();
    dialog.cbExitKind()->setCurrentIndex(1);
    dialog.edtPath()->setText(folder.file(QStringLiteral("elsewhere")));
    dialog.RdLimitless()->setChecked(true);
    dialog.cbList()->item(2)->setCheckState(Qt::Checked);
    child<QCheckBox>(dialog, "RzCkAllowGridEdit")->setChecked(true);
    dialog.btnCancel()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(testenv::readAll(settings->IniFile()->FileName), ini);
    EXPECT_EQ(storedSoundItem(), sounds);
    EXPECT_EQ(readBack()->BackupPath(), backup);
    EXPECT_EQ(DataChangeCount, 0);
}

// --- event sounds ---------------------------------------------------------------------------------

TEST_F(SettingsDialogTest, FirstSoundWritesTheDefaultAndPlaysStartUp)
{
    EXPECT_EQ(storedSoundItem(), QStringLiteral("<none>"));
    PlayEventSound(0);
    EXPECT_EQ(played, QStringList{QStringLiteral("Normal_Startup.wav")});
    TSoundItem stored{};
    ASSERT_TRUE(DecodeSoundItem(storedSoundItem(), stored));
    EXPECT_EQ(stored, DefaultSoundItem());
    EXPECT_EQ(stored, (TSoundItem{TSoundPair{1, 0}, TSoundPair{1, 4}, TSoundPair{1, 1}, TSoundPair{1, 7}}));
    played.clear();
    for (const int event : {4, 1, 2})
        PlayEventSound(event);
    EXPECT_EQ(played, (QStringList{QStringLiteral("Normal_ShutDown.wav"), QStringLiteral("Normal_CashReg.wav"),
                                   QStringLiteral("Cool_Reminder.wav")}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsDialogTest, SilenceCases)
{
    struct Case
    {
        const char *label;
        TSoundItem item;
        int event;
        bool device;
        const char *removed; // a sound file taken away
    };
    const TSoundItem on = DefaultSoundItem();
    const Case cases[] = {
        {"no device", on, 0, false, nullptr},
        {"switched off", {TSoundPair{0, 0}, on[1], on[2], on[3]}, 0, true, nullptr},
        {"index 10", {TSoundPair{1, 10}, on[1], on[2], on[3]}, 0, true, nullptr},
        {"negative index", {TSoundPair{1, -1}, on[1], on[2], on[3]}, 0, true, nullptr},
        {"event 3", on, 3, true, nullptr},
        {"missing file", on, 0, true, "Normal_Startup.wav"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(WriteSoundItem(c.item));
        hasDevice = c.device;
        if (c.removed)
            QFile::remove(install + QStringLiteral("/Sound/") + QLatin1String(c.removed));
        played.clear();
        PlayEventSound(c.event);
        EXPECT_TRUE(played.isEmpty()) << c.label;
    }
    EXPECT_TRUE(boxes.empty());
    // An unreadable value is replaced by the default.
    hasDevice = true;
    settings->Registry()->WriteString(QStringLiteral("SoundItem"), QStringLiteral("garbage"));
    PlayEventSound(4);
    EXPECT_EQ(played, QStringList{QStringLiteral("Normal_ShutDown.wav")});
    EXPECT_EQ(storedSoundItem(), EncodeSoundItem(DefaultSoundItem()));
}

TEST_F(SettingsDialogTest, QtPlayerReturnsAtOnceAndSaysNothing)
{
    // The program's own player: with or without an output device (a test machine has none) the
    // event sounds return and show nothing.
    SoundPlayer() = TSoundPlayer();
    for (const int event : {0, 1, 2, 4})
        PlayEventSound(event);
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.empty());
}

TEST(SoundItemTest, SixtyFourDigitsRoundTrip)
{
    const TSoundItem item{TSoundPair{1, 9}, TSoundPair{0, 4}, TSoundPair{-1, 0x01020304}, TSoundPair{1, 7}};
    const QString text = EncodeSoundItem(item);
    EXPECT_EQ(text.size(), 64);
    EXPECT_TRUE(text.startsWith(QStringLiteral("0100000009000000")));
    TSoundItem back{};
    ASSERT_TRUE(DecodeSoundItem(text, back));
    EXPECT_EQ(back, item);
    EXPECT_FALSE(DecodeSoundItem(text.left(62), back));
    EXPECT_FALSE(DecodeSoundItem(QString(64, QLatin1Char('z')), back));
}

// --- the personalisation wizard ---------------------------------------------------------------------

TEST_F(SettingsDialogTest, WizardOpensWithTheStoredHouseholdDown)
{
    settings->SetUserCharacter(2);
    TFirstSetupDlg wizard;
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Tovrin Larkspend Brellan版个性化设置向导"));
    EXPECT_EQ(wizard.lbStepCaption()->text(), QStringLiteral("选择您的画像"));
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(wizard.Portrait(t)->Down(), t == 2) << t;
    EXPECT_EQ(wizard.Portrait(2)->objectName(), QStringLiteral("btnBachelor"));
    shelltest::shot(&wizard, QStringLiteral("FirstSetup"));
}

TEST_F(SettingsDialogTest, PortraitFromSettingsStoresTheChoiceAndAppliesItsTheme)
{
    writeTheme(QStringLiteral("白领丽人"), {}, {}, QColor(160, 70, 190));
    settings->SetNavBarStyle(0);
    settings->SetUseAcctTypes(0xFFFE);
    makeForm();
    TSettingFm dialog(form.get());
    dialog.show();
    shelltest::whenModal<TFirstSetupDlg>([](TFirstSetupDlg *w) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->wcStep()->isHidden());
        emit w->Portrait(3)->clicked();
    });
    dialog.findChild<QPushButton *>(QStringLiteral("btnFirstSetup"))->click();
    const auto fresh = readBack();
    EXPECT_EQ(fresh->UserCharacter(), 3);
    EXPECT_EQ(fresh->UseAcctTypes(), 65518);
    EXPECT_EQ(fresh->NavBarStyle(), 1);
    EXPECT_EQ(fresh->ThemeName(), QStringLiteral("白领丽人"));
    EXPECT_EQ(pixelOf(ThemeUIFm->ThemeDlg.TopLeft), QColor(160, 70, 190));
    shelltest::shot(&dialog, QStringLiteral("SettingsThemed"));
    // The dialog's own cancel keeps what the wizard did.
    dialog.btnCancel()->click();
    EXPECT_EQ(readBack()->ThemeName(), QStringLiteral("白领丽人"));
}

TEST_F(SettingsDialogTest, WizardResults)
{
    settings->SetUserCharacter(1);
    const QByteArray ini = testenv::readAll(settings->IniFile()->FileName);
    // Settings mode closed by its close box: 4, nothing changed.
    shelltest::whenModal<TFirstSetupDlg>([](TFirstSetupDlg *w) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->wcStep()->isHidden());
        shelltest::shot(w, QStringLiteral("FirstSetupRun"));
        w->reject();
    });
    EXPECT_EQ(RunFirstSetup(0), 4);
    EXPECT_EQ(testenv::readAll(settings->IniFile()->FileName), ini);
    // First-run mode: 0 whatever the choice.
    shelltest::whenModal<TFirstSetupDlg>([](TFirstSetupDlg *w) { w->PortraitClick(0); });
    EXPECT_EQ(RunFirstSetup(1), 0);
    EXPECT_EQ(readBack()->UserCharacter(), 0);
    shelltest::whenModal<TFirstSetupDlg>([](TFirstSetupDlg *w) { w->reject(); });
    EXPECT_EQ(RunFirstSetup(1), 0);
    // The wizard's own strip reads "完成" in settings mode and finishes with the portrait that is down.
    settings->SetUserCharacter(2);
    TFirstSetupDlg wizard;
    wizard.Mode = 0;
    wizard.show();
    EXPECT_EQ(wizard.wcStep()->NextButton()->text(), QStringLiteral("完成"));
    wizard.wcStep()->NextButton()->click();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(readBack()->UserCharacter(), 2);
}

} // namespace
} // namespace settings_dialog_test
