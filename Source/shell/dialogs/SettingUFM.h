#pragma once
// "设置": the program-wide settings kept by the settings object (exit and backup, event sounds,
// start-up options, password protection on minimising, confirmation of deletions, grid editing,
// the preferred input method), and the start of the personalisation wizard. OK stores everything
// at once; Cancel stores nothing (what the wizard changed stays).
#include "DialogFormUnt.h"
#include "EventSound.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace Ui {
class TSettingFm;
}

// The folder chooser of "浏览..." (title, first folder) -> the chosen folder, empty when cancelled.
// Tests put their own in place; an empty one restores the desktop's chooser.
using TFolderChooser = std::function<QString(const QString &Title, const QString &Folder)>;
void SetFolderChooser(TFolderChooser Chooser);

class TSettingFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TSettingFm(QWidget *parent = nullptr);
    ~TSettingFm() override;

    // Page 2 "声效", 3 "系统选项", anything else "退出设置".
    void ShowPage(int Page);

    // --- behaviour ------------------------------------------------------------------------------------
    void cbListClick();
    void cbSelectChange();
    void cbSelectExit();
    void btnSpeakerClick();
    void btnBrowseClick();
    void btnFirstSetupClick();
    void btnOKClick();

    // The dialog's copy of the sound pairs and the sound entry being edited.
    const TSoundItem &SoundItem() const { return m_sounds; }
    int EditedSound() const { return m_edited; }
    // An entry's text: its event's four characters and, after four blanks, its sound's name.
    static QString SoundEntryText(const QString &Current, int Sound);

    // The controls, by their names.
    QTabWidget *PageControl() const;
    QComboBox *cbExitKind() const;
    QLineEdit *edtPath() const;
    QRadioButton *RdLimit() const;
    QRadioButton *RdLimitless() const;
    QSpinBox *SpnRecent() const;
    QListWidget *cbList() const;
    QComboBox *cbSelect() const;
    QToolButton *btnSpeaker() const;
    QComboBox *RzCBIME() const;
    QPushButton *btnOK() const;
    QPushButton *btnCancel() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeSoundEditor(int Row);
    void storeSoundChoice();

    std::unique_ptr<Ui::TSettingFm> sUi;
    TSoundItem m_sounds{};
    int m_edited = -1;
    bool m_allowGridEdit = false;
};

// Shows the settings dialog modally on the tab chosen by Page; its result.
int ShowSettingsDialog(int Page);
