#pragma once
// "外汇交易" (TCurrExchangeDlgFm): a trade inside one foreign-exchange account, an amount of one
// currency sold and an amount of another bought at a rate typed in either direction. Kind 5. The
// rate is offered from the latest known exchange rate, and either amount is computed from the other
// when the user leaves one and the other is still 0.
#include "RateLine.h"
#include "TransDlg.h"

#include <memory>

class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TCurrExchangeDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TCurrExchangeDlgFm(QWidget *parent = nullptr);
    ~TCurrExchangeDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    // The labels of the chosen currencies, direction 1 and the offered rate.
    void CurrencyLabels();
    void LbCurr1Click();
    void edAmountOutExit();
    void edAmountInExit();

    shell::TLsDropDownList *selAcct = nullptr;
    shell::TLsDropDownList *selCurrOut = nullptr;
    shell::TLsDropDownList *selCurrIn = nullptr;
    shell::TLsDropDownList *selPerson = nullptr;
    TLsCalcuEdit *edAmountOut = nullptr;
    TLsCalcuEdit *edAmountIn = nullptr;
    QLabel *LboutCurr = nullptr;
    QLabel *LbInCurr = nullptr;
    std::unique_ptr<TRateLine> Rate;
    bool AmountsChanged = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LayoutAmounts();
};
