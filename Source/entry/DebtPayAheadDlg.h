#pragma once
// "提前还贷": an early repayment of a loan's principal, reached from the loan register only. The
// repayment is booked as a one-off repayment (kind 35 on money borrowed, kind 36 on money lent), and
// in the same unit the loan's plan is rewritten in one of three ways: the same number of
// instalments with a smaller instalment, the same instalment over fewer instalments, or everything
// repaid at once. A refused save leaves both the entry and the loan's terms as they were.
#include "TransDlg.h"

#include <memory>

class QComboBox;
class QLabel;
class TDebtAcct;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TDebtPayAheadDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TDebtPayAheadDlgFm(QWidget *parent = nullptr);
    ~TDebtPayAheadDlgFm() override;

    // Shows the dialog for the loan AcctID: the ID of the saved repayment, 0 when nothing was saved.
    static int PayAhead(int AcctID);
    // The dialog now open (one at a time), nullptr when none.
    static TDebtPayAheadDlgFm *Current();

    // Loads the loan and shows its terms; false when it does not load.
    bool LoadAcct(int AcctID);

    // Shown by PayAhead only.
    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    // Inside the save's unit: the loan's new terms and plan; false undoes the repayment too.
    bool AfterSave() override;

    // The principal left, the instalments left and the new instalment for the chosen way.
    void Recompute();

    // Ways of the prepayment (cbAheadType's items).
    enum { wayKeepTimes = 0, wayKeepPayment = 1, wayPayAll = 2 };

    shell::TLsDropDownList *SelAcct = nullptr;
    shell::TLsDropDownList *selPerson = nullptr;
    TLsCalcuEdit *edtInterest = nullptr;
    TLsCalcuEdit *edtCorpus = nullptr;
    TLsCalcuEdit *edtRemainSum = nullptr;
    QLabel *lbPayMod = nullptr;
    QComboBox *cbAheadType = nullptr;
    QLineEdit *edtRemainTimes = nullptr;
    QLabel *lbPaySum = nullptr;
    TLsCalcuEdit *edtPaySum = nullptr;

    std::unique_ptr<TDebtAcct> DebtAcct;

private:
    void corpusChanged();
    // The loan's outstanding principal, as a positive amount.
    Currency remainAbs() const;
    // Money lent out: the repayment is collected, not paid.
    bool m_claim = false;
    bool m_busy = false;
};
