#pragma once
// The companion's settings window "Kobbin-设置": the no-entry reminder (after how many days, how,
// how often), the default entry date, the default account of the book and the autostart. Made on
// first use and kept, hidden when closed, until the program ends; every show reads the settings and
// the book again. "确 定" stores everything and closes; "取 消", the close button and Esc close
// without storing. The frequency controls are shown only while the reminder kind is not "不提醒".
#include "KobbinWindow.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TKobbinBook;
class TKobbinRadioGroup;
class TKobbinSettings;

namespace shell {
class TLsDropDownList;
}

namespace kobbin {

class TSettingFm : public TKobbinWindow
{
    Q_OBJECT
public:
    // MainForm receives the window's state reports.
    TSettingFm(TKobbinBook &Book, TKobbinSettings &Settings, QObject *MainForm);
    ~TSettingFm() override;

    // The controls from the settings and the book.
    void LoadControls();
    // Stores what the controls show; false (the window stays, the user told why) when a count is not
    // one the settings take.
    bool btnSaveClick();

    // The entry window to tell of new defaults; none while it was not made.
    std::function<QObject *()> EntryWindow;

    QLabel *lbl2;
    QSpinBox *rseDays;
    TKobbinRadioGroup *rrgRemindType;
    QLabel *RzLabel2;
    TKobbinRadioGroup *rrgRemindFrequency;
    QSpinBox *rseMinutes;
    QLabel *lbl1;
    TKobbinRadioGroup *rrgDefTransDate;
    shell::TLsDropDownList *ddlDefaultAcct;
    QCheckBox *cbAutoExce;
    QPushButton *btnSave;
    QPushButton *btnQuit;
    QLabel *lblCurrDBName;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void UpdateFrequencyVisible();

    TKobbinBook &m_book;
    TKobbinSettings &m_settings;
    QObject *m_mainForm;
};

} // namespace kobbin
