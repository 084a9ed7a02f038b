#pragma once
// "证券账户交易费率" (TAccountFeeSetFm): one securities account's own trading-fee schedule in place of
// the book's public one. A-share accounts set the eight Shanghai and Shenzhen types in two grids,
// B-share accounts the one type of their market in a group of edits; other sub-kinds have no
// schedule of their own. Rates are shown and typed as per cent. Saving writes all ten types as the
// account's rows: the types not shown keep what was loaded.
#include "DialogFormUnt.h"

#include <memory>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class TBondCalc;
class TSecurityAcct;

namespace Ui {
class TAccountFeeSetFm;
}

class TAccountFeeSetFm : public TDialogForm
{
    Q_OBJECT
public:
    // Works for Acct (not owned) on Calc (not owned), or on a calculator of its own when none.
    TAccountFeeSetFm(TSecurityAcct *Acct, TBondCalc *Calc, QWidget *parent = nullptr);
    ~TAccountFeeSetFm() override;

    void ApplyTheme() override;
    // Shows the tabs of the account's sub-kind and its name.
    void ArrangeTabs();
    // The loaded schedule into the controls; false when it could not be read.
    bool LoadFeeValues();
    // False (warned, the tab shown, the value focused) at the first value that is no number of
    // zero or more.
    bool ValidateFees();
    // The controls into the calculator and the account's rows; false when the book refused.
    bool SaveFeeValues();
    void btnOkClick();
    void btnCancelClick();

    QTabWidget *PageControl1() const;
    QTableWidget *Grid1() const;
    QTableWidget *Grid2() const;
    QLineEdit *Edit(const QString &Name) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TAccountFeeSetFm> fUi;
    std::unique_ptr<TBondCalc> m_ownCalc;
    TSecurityAcct *m_acct;
    TBondCalc *m_calc;
};

// The fee settings of a securities account of sub-kind 1, 2 or 3; false (nothing shown) for
// another account. True when the user saved.
bool ShowAccountFeeSet(TSecurityAcct *Acct);
// The same for the account AcctID.
bool ShowAccountFeeSet(int AcctID);
