#pragma once
// The editors of the currency list: one currency (name, English abbreviation, rate to the renminbi,
// cash or remittance) and one exchange rate between two currencies. Both can save several rows one
// after another ("保存并新添").
#include "DialogFormUnt.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

namespace market {

class TCurrDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TCurrDlg(QWidget *parent = nullptr);

    // Clears the form for a new currency.
    void StartNew();
    // Shows a stored currency; the preset ones (ids 1 to 3) keep their names and kind, id 1 its rate.
    bool LoadCurrency(int Id);
    bool Validate();
    // The saved currency's id, -1 on failure.
    int SaveCurrency();
    void SaveNewClick();
    void SaveExitClick();
    void CancelExitClick();

    QLineEdit *edName = nullptr, *edEnglish = nullptr;
    TLsCalcuEdit *edRate = nullptr;
    QRadioButton *chkCash = nullptr, *chkBill = nullptr;
    QPushButton *btnSaveNew = nullptr, *btnSaveExit = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    int EditId = -1;
    int LastId = -1;
    bool Saved = false;
};

class TExchangeRateDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TExchangeRateDlg(QWidget *parent = nullptr);

    void StartNew();
    bool LoadPair(int Curr1, int Curr2);
    void UpdatePairName();
    bool Validate();
    // The saved rate's id, 0 on failure.
    int SaveRate();
    void SaveNewClick();
    void SaveExitClick();
    void CancelExitClick();

    shell::TLsDropDownList *SelCurr1 = nullptr, *SelCurr2 = nullptr;
    QLabel *lblRate = nullptr;
    TLsCalcuEdit *edRate = nullptr;
    QPushButton *btnSaveNew = nullptr, *btnSaveExit = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    int EditCurr1 = -1, EditCurr2 = -1;
    int LastId = 0;
    bool Saved = false;
};

// A new currency: the id of the last one saved, -1 when none.
int AddCurrency();
// The currency Id: the id last saved when the dialog ended with OK, else -1.
int EditCurrency(int Id);
// A new rate: the id of the last rate saved, 0 when none.
int AddExchangeRate();
// The rate of the pair: the id of the last rate saved, 0 when none.
int EditExchangeRate(int Curr1, int Curr2);

} // namespace market
