#pragma once
// What the two allotment confirmations share (shares: "股票中签确认", funds: "基金中签确认"): the
// controls of an application and of what came of it, the live purchase total and refund, the checks
// before saving and the save through the model's allotment operation. The money the refund is taken
// from is the application money; the fund dialog adds the interest earned on it meanwhile.
#include "DialogFormUnt.h"

#include "Currency.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TFinanceMarkBuyOperat;
class TLsCalcuEdit;
class TLsDatetimePicker;

namespace shell {
class TLsDropDownList;
}

class TMarkBuyDlgFm : public TDialogForm
{
    Q_OBJECT
public:
    // The words that differ between shares and funds.
    struct TWords
    {
        QString Caption;
        QString Acct;        // "证券账户" / "基金账户"
        QString Order;       // "申购证券" / "认购基金"
        QString AppCash;     // "申购金" / "认购金"
        QString Code;        // "证券代码" / "基金代码"
        QString Fee;         // "申购费用" / "认购费用"
        QString Refund;      // "申购返款" / "认购返款"
        QString NoCode;      // refusal without an allotted security
        QString SumMismatch; // refusal when total and refund do not make up the money
        bool Fund = false;   // the interest rows
    };

    TMarkBuyDlgFm(const TWords &Words, QWidget *parent = nullptr);
    ~TMarkBuyDlgFm() override;

    // Loads the subscription that the transaction TransId belongs to (its application, allotment,
    // refund or interest) into the controls; false when TransId is no step of a subscription.
    bool LoadAllotment(int TransId);
    // "中签": the allotment controls follow the box; unticking empties them.
    void cbSignClick();
    // Purchase total from price, quantity and fee; the refund is what remains of the money.
    void edPriceExit();
    // False (warned, focused) at the first fault.
    bool ValidateAllotment();
    void StoreAllotment();
    void btnSaveExitClick();

    TLsDatetimePicker *edTransDate = nullptr;
    shell::TLsDropDownList *selPerson = nullptr;
    QLineEdit *edDescription = nullptr;
    shell::TLsDropDownList *selAcct = nullptr;
    shell::TLsDropDownList *selFundAcct = nullptr;
    shell::TLsDropDownList *SelOrderBuyCode = nullptr;
    TLsCalcuEdit *edAppCash = nullptr;
    TLsCalcuEdit *edSavingRate = nullptr; // funds only
    TLsCalcuEdit *edInterest = nullptr;   // funds only
    TLsCalcuEdit *edCashSum = nullptr;    // funds only
    QCheckBox *cbSign = nullptr;
    shell::TLsDropDownList *selCode = nullptr;
    TLsCalcuEdit *edPrice = nullptr;
    TLsCalcuEdit *edQuantity = nullptr;
    TLsCalcuEdit *edFee = nullptr;
    TLsCalcuEdit *edBuytotal = nullptr;
    TLsCalcuEdit *edReturnCash = nullptr;
    QPushButton *btnSaveExit = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    virtual TFinanceMarkBuyOperat &Operat() = 0;
    // The money the purchase total and the refund must make up.
    virtual double CashBase() const;
    // The kind's own values after loading and before saving.
    virtual void LoadExtra() {}
    virtual void StoreExtra() {}
    // Fills the security drop-downs with the kind's securities.
    virtual void FillObjects() = 0;

    // Money as stored: ten-thousandths, to the nearest, ties to even.
    static Currency Stored(double Value);
    // Before the controls go: the focused edit is left while the dialog is whole, and the exit
    // handlers do nothing from then on. Each destructor calls it first.
    void Quiet();
    bool Quieted() const { return m_quiet; }

private:
    TWords m_words;
    bool m_quiet = false;
};
