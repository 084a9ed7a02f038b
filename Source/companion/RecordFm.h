#pragma once
// The quick entry window TRecordFm "Kobbin-记账": one expense (date, account, amount, expense
// category, person, note) written into the book as one income-or-expense transaction of the
// finance model. Made on first use and kept, hidden when closed, until the program ends; every show
// fills the lists again and applies the defaults.
//
// Every value is checked before anything is written, each refusal with a message naming the field;
// a refused or failed save keeps every value in the window.
#include "KobbinWindow.h"

#include "JetDate.h"

#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TIncExp;
class TKobbinBook;
class TKobbinSettings;
class TLsCalcuEdit;
class TLsDatetimePicker;

namespace shell {
class TLsDropDownList;
}

class TRecordFm : public TKobbinWindow
{
    Q_OBJECT
public:
    // MainForm receives the window's state reports.
    TRecordFm(TKobbinBook &Book, TKobbinSettings &Settings, QObject *MainForm);
    ~TRecordFm() override;

    void SetCategoryID(int ID);
    void SetAcctID(int ID);
    void SetPersonID(int ID);
    void SetTransDate(TDateTime Date);
    void SetDescription(const QString &Text);
    // The three lists from the book (the accounts' may add the cash account to a book without one).
    void FillLists();
    // The date of the setting DefTransDate, the default account, the note as it is.
    void ApplyDefaults();
    // The checks of the values shown, in order; the first refusal is shown and gives false.
    bool Validate();
    void btnSaveClick();

    // The date DefTransDate gives on Today: 0 today, 1 the Sunday that ends the week (Monday to
    // Sunday), 2 the last day of the month; any other value today.
    static TDateTime DefaultDate(int DefTransDate, TDateTime Today);

    int CategoryID = 0;
    int AcctID = 0;
    int PersonID = 0;
    TDateTime TransDate = 0;
    QString Description;

    TLsDatetimePicker *edtTransDate;
    shell::TLsDropDownList *SelAcct;
    TLsCalcuEdit *edtMoney;
    shell::TLsDropDownList *SelCategory;
    shell::TLsDropDownList *SelPerson;
    QLineEdit *edtDesc;
    QPushButton *btnSave;
    QLabel *lblCurrDBName;

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // The user's choices as the controls show them.
    void TakeControls();
    bool Refuse(const QString &Text, QWidget *Focus);

    TKobbinBook &m_book;
    TKobbinSettings &m_settings;
    QObject *m_mainForm;
    std::unique_ptr<TIncExp> m_trans;
};
