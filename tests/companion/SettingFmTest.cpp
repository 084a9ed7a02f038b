// The settings window through its controls, on the default book made from the template.
#include "CompanionFixture.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace setting_fm_test {
namespace {

using namespace companiontest;

// Opens the settings window once for each test and checks it in three places: the controls, the
// message boxes collected in boxes, and what is stored in the ini file and the book. SetUp()
// leaves the window visible in form and boxes empty. A save that succeeds hides the window, as
// closing it does, so a test that goes on calls openSettings() again and takes the pointer afresh.
class SettingFmTest : public CompanionFixture
{
protected:
    void SetUp() override
    {
        CompanionFixture::SetUp();
        // A fatal assertion in the base SetUp() leaves only that function, so without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        mainForm->Start();
        // The tests compare the exact list of boxes, so the timer must not act in the middle of
        // one.
        mainForm->RemindTimer()->SetEnabled(false);
        form = openSettings();
        ASSERT_NE(form, nullptr);
        // Boxes from starting and opening are dropped here, because the tests compare the whole
        // list and not just its last entry.
        boxes.clear();
    }
    // Returns null both when there is no settings form and when it exists but is hidden, so one
    // null check by the caller proves the window is really open.
    kobbin::TSettingFm *openSettings()
    {
        mainForm->actOpenSetting->trigger();
        pump();
        kobbin::TSettingFm *shown = mainForm->SettingForm();
        return shown && shown->isVisible() ? shown : nullptr;
    }
    QString key(const char *Name)
    {
        return TLsIniFile::ReadIniString(iniFile, QStringLiteral("Kobbin"), QString::fromLatin1(Name), QStringLiteral("<none>"));
    }

    kobbin::TSettingFm *form = nullptr;
};

TEST_F(SettingFmTest, ShowsTheSettingsAndTheBook)
{
    // findChild() searches by object name at any depth, so a control may move to another panel but
    // must keep its name.
    for (const char *name : {"pnlOpr", "lbl2", "rseDays", "rrgRemindType", "RzLabel2", "rrgRemindFrequency", "rseMinutes",
                             "lbl1", "rrgDefTransDate", "ddlDefaultAcct", "cbAutoExce", "btnSave", "btnQuit",
                             "lblCurrDBName", "bmpBtnMin", "bmpBtnClose"})
        EXPECT_NE(form->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kobbin-设置"));
    EXPECT_EQ(form->size(), QSize(517, 397));
    EXPECT_TRUE(form->Skin().IsLoaded());
    EXPECT_EQ(mainForm->State(), 2);
    EXPECT_EQ(mainForm->Skin(), QStringLiteral("Setting.bmp"));
    EXPECT_EQ(form->lblCurrDBName->text(), QStringLiteral("当前账簿：Home"));
    // The label shows the short book name only; the full path is in the tooltip.
    EXPECT_EQ(form->lblCurrDBName->toolTip(), QStringLiteral("当前账簿：") + home);
    EXPECT_EQ(form->rseDays->value(), 7);
    EXPECT_EQ(form->rrgRemindType->ItemIndex(), 0);
    EXPECT_EQ(form->rrgRemindFrequency->ItemIndex(), 0);
    EXPECT_EQ(form->rseMinutes->value(), 10);
    EXPECT_EQ(form->rrgDefTransDate->ItemIndex(), 0);
    EXPECT_TRUE(form->cbAutoExce->isChecked());
    // The book's default account (the cash account the list made).
    EXPECT_EQ(form->ddlDefaultAcct->Items()->Count(), 1);
    EXPECT_GT(form->ddlDefaultAcct->Key(), 0);
    EXPECT_EQ(form->ddlDefaultAcct->Key(), intCell(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=5")));
    // The captions go into one list, group after group (3 + 2 + 3 = 8), so the comparison also
    // fixes the order of the buttons, on which the stored indexes depend.
    QStringList items;
    for (TKobbinRadioGroup *group : {form->rrgRemindType, form->rrgRemindFrequency, form->rrgDefTransDate})
        for (int i = 0; i < group->Count(); ++i)
            items << group->Button(i)->text();
    EXPECT_EQ(items, (QStringList{"发出提醒", "自动弹出记账窗口", "不提醒", "只提醒一次", "每隔", "打开TovrinKobbin当日",
                                  "每周最后一天", "每月最后一天"}));

    // Pictures are written only when the variable names a folder. This comes last because the
    // second picture needs the reminder type changed to index 2, which hides the frequency
    // controls.
    if (const QString dir = qEnvironmentVariable("LARKSPEND_GRAB_DIR"); !dir.isEmpty()) {
        form->grab().save(dir + QStringLiteral("/SettingFm.png"));
        form->rrgRemindType->SetItemIndex(2);
        form->grab().save(dir + QStringLiteral("/SettingFm-none.png"));
    }
}

TEST_F(SettingFmTest, TheFrequencyIsShownOnlyWhileThereIsAReminder)
{
    const QList<QWidget *> frequency{form->RzLabel2, form->rrgRemindFrequency, form->rseMinutes};
    // The window starts at index 0, so the sequence 2, 0, 2, 1 makes each click a real change and
    // reaches both reminding choices from the hidden state.
    for (const auto &[index, shown] : {std::pair{2, false}, {0, true}, {2, false}, {1, true}}) {
        form->rrgRemindType->Button(index)->click();
        for (QWidget *w : frequency)
            EXPECT_EQ(w->isVisible(), shown) << index << " " << w->objectName().toStdString();
    }
}

TEST_F(SettingFmTest, SavingStoresEverythingOnceAndTellsTheEntryWindow)
{
    // An open entry window with a note.
    mainForm->actOpenRecord->trigger();
    TRecordFm *entry = mainForm->RecordForm();
    ASSERT_NE(entry, nullptr);
    entry->edtDesc->setText(QStringLiteral("旧的备注"));
    entry->SetDescription(QStringLiteral("旧的备注"));
    form = openSettings();
    ASSERT_NE(form, nullptr);
    boxes.clear();

    form->rseDays->setValue(3);
    form->rrgRemindType->Button(1)->click();
    form->rrgRemindFrequency->Button(1)->click();
    form->rseMinutes->setValue(15);
    form->rrgDefTransDate->Button(2)->click();
    form->ddlDefaultAcct->SetKey(0); // none chosen
    form->cbAutoExce->setChecked(false);
    form->btnSave->click();
    pump();

    // Fatal, because the next lines read boxes[0].
    ASSERT_EQ(boxTexts(), QStringList{QStringLiteral("设置已经保存。")});
    EXPECT_EQ(boxes[0].caption, QStringLiteral("TovrinKobbin提示您："));
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_FALSE(form->isVisible());
    // Radio groups are stored as zero-based button indexes and the check box as 0 or 1: pressing
    // Button(2) of the date group gives DefTransDate=2.
    const struct
    {
        const char *key;
        const char *value;
    } keys[] = {{"RemindDays", "3"},      {"RemindType", "1"},       {"RemindFrequency", "1"},
                {"RemindMinutes", "15"},  {"DefTransDate", "2"},     {"AutoExce", "0"},
                {"RunTimes", "2"}};
    for (const auto &k : keys)
        EXPECT_EQ(key(k.key), QString::fromLatin1(k.value)) << k.key;
    EXPECT_FALSE(QFileInfo::exists(TKobbinSettings::AutostartFile()));
    // Key 0 was chosen above, yet the row reads 1: an empty choice does not put 0 into the book.
    EXPECT_EQ(cell(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=5")), QStringLiteral("1"));
    // The entry window took the new date default and lost its note.
    const QDate today = QDate::currentDate();
    // Index 2 is the last day of the month, so on 10 February 2024 the entry window would show 29
    // February.
    EXPECT_EQ(jetdate::toDate(entry->edtTransDate->Date()), QDate(today.year(), today.month(), today.daysInMonth()));
    EXPECT_EQ(entry->edtDesc->text(), QString());
    EXPECT_EQ(mainForm->State(), 0);

    // Saved again in the same run: RunTimes stays; autostart back on.
    form = openSettings();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->rseDays->value(), 3);
    EXPECT_EQ(form->rrgRemindType->ItemIndex(), 1);
    EXPECT_EQ(form->rseMinutes->value(), 15);
    EXPECT_FALSE(form->cbAutoExce->isChecked());
    form->cbAutoExce->setChecked(true);
    form->btnSave->click();
    EXPECT_EQ(key("RunTimes"), QStringLiteral("2"));
    EXPECT_EQ(key("AutoExce"), QStringLiteral("1"));
    EXPECT_TRUE(QFileInfo::exists(TKobbinSettings::AutostartFile()));
}

TEST_F(SettingFmTest, ClosingWithoutSavingStoresNothing)
{
    // The raw bytes are kept, so even a rewrite with equal values in another order would be
    // noticed.
    const QByteArray before = testenv::readAll(iniFile);
    // The three ways are the quit button, the close picture and the Escape key. Each hides the
    // window, hence the reopening in every round.
    for (int way = 0; way < 3; ++way) {
        form = openSettings();
        ASSERT_NE(form, nullptr);
        form->rseDays->setValue(30);
        form->cbAutoExce->setChecked(false);
        if (way == 0)
            form->btnQuit->click();
        else if (way == 1)
            QTest::mouseClick(form->bmpBtnClose, Qt::LeftButton);
        else {
            // Sent straight to the form, so the result does not depend on which control has the
            // focus. sendEvent() returns after the event is handled, so visibility can be checked
            // at once.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(form, &escape);
        }
        EXPECT_FALSE(form->isVisible()) << way;
        EXPECT_EQ(mainForm->State(), 0) << way;
    }
    EXPECT_EQ(testenv::readAll(iniFile), before);
    EXPECT_TRUE(boxes.empty());
    // Autostart was unticked in every round, but the file goes only when that choice is saved.
    EXPECT_TRUE(QFileInfo::exists(TKobbinSettings::AutostartFile()));
}

TEST_F(SettingFmTest, ACountTypedHalfWayIsRefusedAndTheWindowStays)
{
    const struct
    {
        const char *edit;
        QString message;
    } cases[] = {{"rseDays", QStringLiteral("请输入1到999之间的天数。")},
                 {"rseMinutes", QStringLiteral("请输入1到1440之间的分钟数。")}};
    const QByteArray before = testenv::readAll(iniFile);
    for (const auto &c : cases) {
        boxes.clear();
        auto *edit = form->findChild<QSpinBox *>(QString::fromLatin1(c.edit));
        ASSERT_NE(edit, nullptr);
        edit->setValue(5);
        // setValue() cannot leave the field empty, so the text is cleared in the spin box's inner
        // line edit, as when a user deletes the digits and saves at once.
        edit->findChild<QLineEdit *>()->setText(QString());
        // Called directly, because click() would drop the false that reports the refusal.
        EXPECT_FALSE(form->btnSaveClick());
        EXPECT_EQ(boxTexts(), QStringList{c.message});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(testenv::readAll(iniFile), before);
        // A valid value goes back in, or the next round could be refused for this field instead of
        // its own.
        edit->setValue(5);
    }
}

} // namespace
} // namespace setting_fm_test
