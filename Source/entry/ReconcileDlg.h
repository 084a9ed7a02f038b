#pragma once
// "对账" (TReconcileDlgFm): reconciles one account in one currency with the real balance read from
// a statement. It shows the book balance before the transaction's date ("账面余额") and records the
// difference to the real balance, as a balance adjustment or as an income or expense. Kind 7.
#include "TransDlg.h"

#include "Currency.h"

#include <memory>

class QLabel;
class QRadioButton;
class TLsCalcuEdit;
class TReconcile;

namespace shell {
class TLsDropDownList;
}

namespace Ui {
class TReconcileDlgFm;
}

class TReconcileDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TReconcileDlgFm(QWidget *parent = nullptr);
    ~TReconcileDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    // The currency of the chosen account (never chosen by the user while an account is), then the
    // book balance again.
    void CurrencyFollowsAccount();
    // The book balance of the chosen account and currency on the date, shown in LbOrigin.
    void RecalcBookBalance();
    Currency BookBalance() const { return m_bookBalance; }

    QRadioButton *RdBala() const;
    QRadioButton *RdIncExp() const;
    shell::TLsDropDownList *selAcct() const;
    shell::TLsDropDownList *selCurr() const;
    shell::TLsDropDownList *selPerson() const;
    TLsCalcuEdit *edNewBalance() const;
    QLabel *LbOrigin() const;

private:
    TReconcile *reconcile() const;

    std::unique_ptr<Ui::TReconcileDlgFm> dlgUi;
    Currency m_bookBalance;
    int m_baseCurrency = 1;
};
