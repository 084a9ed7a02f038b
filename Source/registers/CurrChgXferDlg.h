#pragma once
// "货币兑换" (TCurrChgXferDlgFm): money converted from an account in one currency to an account in
// another at a rate, with the amount paid and the amount received. Kind 6. The two currencies are
// the accounts'; the rate works as in the foreign-exchange trade (either direction, offered from the
// latest known rate, the other amount computed while it is still 0).
#include "RateLine.h"
#include "TransDlg.h"

#include <memory>

class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TCurrChgXferDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TCurrChgXferDlgFm(QWidget *parent = nullptr);
    ~TCurrChgXferDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    // The labels of the two accounts' currencies, direction 1 and the offered rate.
    void CurrencyLabels();
    void LbCurr1Click();
    void edAmountOutExit();
    void edAmountInExit();

    shell::TLsDropDownList *selAcctOut = nullptr;
    shell::TLsDropDownList *selAcctIn = nullptr;
    shell::TLsDropDownList *selPerson = nullptr;
    TLsCalcuEdit *edAmountOut = nullptr;
    TLsCalcuEdit *edAmountIn = nullptr;
    QLabel *LbOutCurr = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *LbInCurr = nullptr;
    std::unique_ptr<TRateLine> Rate;
    bool AmountsChanged = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int outCurrency() const;
    int inCurrency() const;
};
