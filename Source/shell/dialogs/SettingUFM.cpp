/*
 * Fills the settings dialog from the global Settings object and the stored sound record, and
 * writes both back when OK is pressed. The constructor loads most controls; ShowPage sets the exit
 * kind and backup folder together with the tab. Sounds are edited through one combo box that
 * floats over the clicked list row: the click places it, a choice goes into m_sounds, and losing
 * the focus copies the result back into the row. Apart from what the wizard changes, edits stay in
 * the controls and m_sounds until btnOKClick.
 */
#include "SettingUFM.h"

#include "ui_TSettingFm.h"

#include "DlgFirstSetup.h"
#include "MainUnit.h"

#include "BusinessUT.h"
#include "SettingUT.h"
#include "WholeFile.h"
#include "SettingsWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Created on first use and empty until SetFolderChooser fills it; while it is empty,
// btnBrowseClick falls back to Qt's own dialog.
TFolderChooser &folderChooser()
{
    static TFolderChooser chooser;
    return chooser;
}

// Always row 0 of the input method list. It is only a label: btnOKClick stores an empty name for
// it.
const QString NoIme = QStringLiteral("[不使用中文输入法]");

QWidget *mainWindow() { return MainForm; }

} // namespace

void SetFolderChooser(TFolderChooser Chooser) { folderChooser() = std::move(Chooser); }

TSettingFm::TSettingFm(QWidget *parent) : TDialogForm(parent), sUi(std::make_unique<Ui::TSettingFm>())
{
    sUi->setupUi(ClientPanel());
    setObjectName(QStringLiteral("SettingFm"));
    setWindowTitle(QStringLiteral("设置"));
    connect(sUi->btnOK, &QPushButton::clicked, this, &TSettingFm::btnOKClick);
    connect(sUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sUi->btnBrowse, &QPushButton::clicked, this, &TSettingFm::btnBrowseClick);
    connect(sUi->btnFirstSetup, &QPushButton::clicked, this, &TSettingFm::btnFirstSetupClick);
    connect(sUi->btnSpeaker, &QToolButton::clicked, this, &TSettingFm::btnSpeakerClick);
    connect(sUi->cbList, &QListWidget::itemClicked, this, &TSettingFm::cbListClick);
    // activated fires for the user's choice only, so the setCurrentIndex in cbListClick does not
    // store anything.
    connect(sUi->cbSelect, &QComboBox::activated, this, &TSettingFm::cbSelectChange);
    connect(sUi->RdLimit, &QRadioButton::clicked, this, [this] { sUi->SpnRecent->setFocus(); });
    // Both controls are watched for focus changes, which eventFilter turns into a radio button
    // choice and the end of a sound edit.
    sUi->SpnRecent->installEventFilter(this);
    sUi->cbSelect->installEventFilter(this);
    sUi->cbSelect->clear();
    // Rows follow the order of SoundNames, so a combo index is the sound number that
    // storeSoundChoice keeps.
    for (const QString &name : SoundNames())
        sUi->cbSelect->addItem(name);

    // 1.
    if (const TSettings *s = Settings) {
        sUi->RzCBKeepOpen->setChecked(s->KeepOpenWindows());
        sUi->RzCBAutoUpgrade->setChecked(s->AutoUpgrade());
        sUi->cbOnlyOneInstance->setChecked(s->OnlyOneInstance());
        sUi->ckbAutoCheckPluginUpdateInfo->setChecked(s->AutoCheckPluginUpdateInfo());
        sUi->cbPasswordProtect->setChecked(s->PasswordProtect());
        sUi->RzCkDelConf->setChecked(s->DelConf());
        sUi->RzCkAllowGridEdit->setChecked(s->AllowGridEdit());
        // The value at opening; btnOKClick compares with it so that pages reload only when grid
        // editing was really switched.
        m_allowGridEdit = s->AllowGridEdit();
    }
    // 2.
    sUi->cbSelect->hide();
    sUi->btnSpeaker->hide();
    TSoundItem stored{};
    if (ReadSoundItem(stored)) {
        m_sounds = stored;
        // List rows and m_sounds share their index, 0 to 3; the count check keeps item() from
        // returning null if the form has fewer rows.
        for (int i = 0; i < sUi->cbList->count() && i < 4; ++i) {
            QListWidgetItem *entry = sUi->cbList->item(i);
            entry->setText(SoundEntryText(entry->text(), m_sounds[size_t(i)].Sound));
            entry->setCheckState(m_sounds[size_t(i)].On == 1 ? Qt::Checked : Qt::Unchecked);
        }
    } else {
        m_sounds = TSoundItem{};
        for (int i = 0; i < sUi->cbList->count(); ++i)
            sUi->cbList->item(i)->setCheckState(Qt::Unchecked);
    }
    // 3. Input methods cannot be listed here: the list offers none and the stored one.
    sUi->RzCBIME->clear();
    sUi->RzCBIME->addItem(NoIme);
    const QString ime = Settings ? Settings->IMEName() : QString();
    if (!ime.isEmpty() && ime != NoIme)
        sUi->RzCBIME->addItem(ime);
    const int found = ime.isEmpty() ? -1 : sUi->RzCBIME->findText(ime);
    // findText gives -1 for no match, and row 0 is the "none" entry, so only a result above 0 is a
    // real input method. A stored name sits in row 1; an empty one ends at row 0.
    sUi->RzCBIME->setCurrentIndex(found > 0 ? found : 0);
    // 4.
    const int reserve = Settings ? Settings->ReserveBakFileNum() : 10;
    // A negative number means no limit, the same code btnOKClick writes: -1 selects RdLimitless,
    // 10 selects RdLimit with 10 in the spin box.
    if (reserve < 0) {
        sUi->RdLimitless->setChecked(true);
    } else {
        sUi->RdLimit->setChecked(true);
        sUi->SpnRecent->setValue(reserve);
    }
    ShowPage(1);
}

TSettingFm::~TSettingFm() = default;

QTabWidget *TSettingFm::PageControl() const { return sUi->PageControl; }
QComboBox *TSettingFm::cbExitKind() const { return sUi->cbExitKind; }
QLineEdit *TSettingFm::edtPath() const { return sUi->edtPath; }
QRadioButton *TSettingFm::RdLimit() const { return sUi->RdLimit; }
QRadioButton *TSettingFm::RdLimitless() const { return sUi->RdLimitless; }
QSpinBox *TSettingFm::SpnRecent() const { return sUi->SpnRecent; }
QListWidget *TSettingFm::cbList() const { return sUi->cbList; }
QComboBox *TSettingFm::cbSelect() const { return sUi->cbSelect; }
QToolButton *TSettingFm::btnSpeaker() const { return sUi->btnSpeaker; }
QComboBox *TSettingFm::RzCBIME() const { return sUi->RzCBIME; }
QPushButton *TSettingFm::btnOK() const { return sUi->btnOK; }
QPushButton *TSettingFm::btnCancel() const { return sUi->btnCancel; }

// Rebuilds the text from its first four characters, so it can be applied again to its own result:
// "ABCD    Old" becomes "ABCD    New", never a growing string. A number outside the list of names
// leaves the name blank.
QString TSettingFm::SoundEntryText(const QString &Current, int Sound)
{
    const QString name = Sound >= 0 && Sound < SoundNames().size() ? SoundNames().at(Sound) : QString();
    return Current.left(4) + QStringLiteral("    ") + name;
}

// Also reloads the exit kind and the folder from Settings, so calling it after the user has edited
// them discards those edits.
void TSettingFm::ShowPage(int Page)
{
    sUi->PageControl->setCurrentIndex(Page == 2 ? 1 : Page == 3 ? 2 : 0);
    // The stored kind is clamped to the three entries, so 5 selects index 2; without Settings
    // index 2 is taken as well.
    sUi->cbExitKind->setCurrentIndex(Settings ? qBound(0, int(Settings->ExitKind()), 2) : 2);
    sUi->edtPath->setText(Settings ? Settings->BackupPath() : QString());
}

// --- sounds -------------------------------------------------------------------------------------------

void TSettingFm::placeSoundEditor(int Row)
{
    QListWidget *list = sUi->cbList;
    const QRect row = list->visualItemRect(list->item(Row));
    // visualItemRect answers in viewport coordinates, while the combo box is placed in those of
    // the list's parent; without the mapping it would miss the row by the list's offset.
    const QPoint at = list->viewport()->mapTo(sUi->cbList->parentWidget(), row.topLeft());
    // Leaves the event's name at the left uncovered. For a list at x 10 and 300 wide, the combo
    // box starts at 106 and is 200 wide, ending 4 pixels before the list does.
    sUi->cbSelect->setGeometry(list->x() + 96, at.y(), list->width() - 100, row.height() + 4);
    sUi->btnSpeaker->setGeometry(sUi->cbSelect->x() + 1, sUi->cbSelect->y() + 1, 18, sUi->cbSelect->height() - 2);
    sUi->cbSelect->raise();
    // Raised after the combo box because it lies on the combo's left end and would otherwise be
    // hidden by it.
    sUi->btnSpeaker->raise();
}

void TSettingFm::cbListClick()
{
    const int row = sUi->cbList->currentRow();
    if (row < 0 || row > 3)
        return;
    placeSoundEditor(row);
    const int sound = m_sounds[size_t(row)].Sound;
    // Index -1 shows an empty combo box when the stored number is outside 0 to 9.
    sUi->cbSelect->setCurrentIndex(sound >= 0 && sound <= 9 ? sound : -1);
    sUi->cbSelect->show();
    sUi->btnSpeaker->show();
    // Remembered so that the edit still finds its row if the list loses its current one.
    m_edited = row;
}

// Takes the list's current row, or the last clicked one when there is none, and stores the tick
// together with the chosen sound.
void TSettingFm::storeSoundChoice()
{
    const int row = sUi->cbList->currentRow() >= 0 ? sUi->cbList->currentRow() : m_edited;
    if (row < 0 || row > 3)
        return;
    m_sounds[size_t(row)].On = sUi->cbList->item(row)->checkState() == Qt::Checked ? 1 : 0;
    m_sounds[size_t(row)].Sound = sUi->cbSelect->currentIndex();
}

void TSettingFm::cbSelectChange() { storeSoundChoice(); }

// Runs when the combo box loses the focus. It selects the edited row again if the list has no
// current one, then redraws that row from m_sounds.
void TSettingFm::cbSelectExit()
{
    if (sUi->cbList->currentRow() < 0 && m_edited >= 0)
        sUi->cbList->setCurrentRow(m_edited);
    const int row = sUi->cbList->currentRow();
    if (row < 0 || row > 3)
        return;
    QListWidgetItem *entry = sUi->cbList->item(row);
    entry->setText(SoundEntryText(entry->text(), m_sounds[size_t(row)].Sound));
    entry->setCheckState(m_sounds[size_t(row)].On == 1 ? Qt::Checked : Qt::Unchecked);
}

void TSettingFm::btnSpeakerClick() { PlaySoundIndex(sUi->cbSelect->currentIndex(), true); }

bool TSettingFm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == sUi->SpnRecent && event->type() == QEvent::FocusIn)
        sUi->RdLimit->setChecked(true);
    if (watched == sUi->cbSelect && event->type() == QEvent::FocusOut)
        cbSelectExit();
    // The event is passed on in every case; swallowing a focus event would leave the control
    // itself unaware of it.
    return TDialogForm::eventFilter(watched, event);
}

// --- backup and wizard -------------------------------------------------------------------------------

void TSettingFm::btnBrowseClick()
{
    const QString title = QStringLiteral("选择备份目录");
    const QString folder = folderChooser() ? folderChooser()(title, sUi->edtPath->text())
                                           : QFileDialog::getExistingDirectory(this, title, sUi->edtPath->text(),
                                                                               QFileDialog::DontUseNativeDialog);
    // An empty answer means the choice was cancelled, and the path stays as it was.
    if (!folder.isEmpty())
        sUi->edtPath->setText(folder);
}

void TSettingFm::btnFirstSetupClick()
{
    // Only result 3 leads to a new look; any other result leaves theme and navigation alone.
    if (RunFirstSetup(0) != 3)
        return;
    if (MainForm) {
        MainForm->SetTheme(UserCharacterTheme(Settings ? Settings->UserCharacter() : 0));
        MainForm->ApplyNavigation();
    }
    ApplyTheme();
}

void TSettingFm::btnOKClick()
{
    if (!Settings)
        return;
    TSettings &s = *Settings;
    // The combo gives -1 when nothing is selected, which would turn into 255 as a quint8; qMax
    // makes it 0.
    s.SetExitKind(quint8(qMax(0, sUi->cbExitKind->currentIndex())));
    // The registry's values (the backup folder, the sounds) may find the home full or read-only: the
    // other settings are still stored, the user hears which were not and why, and the dialog stays.
    QStringList notKept;
    // The user hears whether they were saved: written here, after what the settings writer held.
    const win::settingswriter::WriteNow writtenNow;
    // Forgets earlier failures, so the reason read at the end belongs to this save.
    ClearWholeFileFailure();
    try {
        s.SetBackupPath(sUi->edtPath->text());
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, QStringLiteral("BackupPath"));
        notKept << QStringLiteral("备份目录");
    }
    // Ticks are read from the list once more because ticking a row does not by itself go through
    // storeSoundChoice.
    for (int i = 0; i < sUi->cbList->count() && i < 4; ++i)
        m_sounds[size_t(i)].On = sUi->cbList->item(i)->checkState() == Qt::Checked ? 1 : 0;
    // With read-only settings a failed write is expected and is not reported to the user.
    if (!WriteSoundItem(m_sounds) && !s.ReadOnly())
        notKept << QStringLiteral("声音");
    s.SetKeepOpenWindows(sUi->RzCBKeepOpen->isChecked());
    s.SetIMEName(sUi->RzCBIME->currentIndex() <= 0 ? QString() : sUi->RzCBIME->currentText());
    s.SetDelConf(sUi->RzCkDelConf->isChecked());
    s.SetAllowGridEdit(sUi->RzCkAllowGridEdit->isChecked());
    // Stores -1 for "no limit", which the constructor reads back as RdLimitless.
    s.SetReserveBakFileNum(sUi->RdLimit->isChecked() ? sUi->SpnRecent->value() : -1);
    s.SetPasswordProtect(sUi->cbPasswordProtect->isChecked());
    s.SetAutoCheckPluginUpdateInfo(sUi->ckbAutoCheckPluginUpdateInfo->isChecked());
    s.SetAutoUpgrade(sUi->RzCBAutoUpgrade->isChecked());
    s.SetOnlyOneInstance(sUi->cbOnlyOneInstance->isChecked());
    // Every page reloads when it is next shown.
    if (s.AllowGridEdit() != m_allowGridEdit)
        MarkBookChanged();
    if (!notKept.isEmpty()) {
        const QString reason = LastWholeFileFailure();
        ShowMsgBox(WithReason(QStringLiteral("设置没有保存：") + notKept.join(QStringLiteral("、")), reason));
        return;
    }
    accept();
}

// The constructor has already shown page 1; this call moves to the wanted tab before the dialog
// appears.
int ShowSettingsDialog(int Page)
{
    TSettingFm dialog(mainWindow());
    dialog.ShowPage(Page);
    return dialog.exec();
}
