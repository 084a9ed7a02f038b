#pragma once
// The bank wealth-product dialogs: the product matures and pays back its principal with a profit
// ("银行理财产品到期", kind 59, TMoneyMatureDlgFm), or it is redeemed early, the amount received
// against the principal giving the profit or loss ("银行理财产品赎回", kind 58, TMoneyRedeemDlgFm).
// Both say their refusals in the plain box.
#include "TransDlg.h"

class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TMoneyMatureDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TMoneyMatureDlgFm(QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    shell::TLsDropDownList *selMoneyAcct = nullptr;
    shell::TLsDropDownList *selCashInAcct = nullptr;
    shell::TLsDropDownList *selPerson = nullptr;
    TLsCalcuEdit *edAmount = nullptr;
    TLsCalcuEdit *edProfit = nullptr;
};

class TMoneyRedeemDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TMoneyRedeemDlgFm(QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    // The product's balance up to today as the principal.
    void OfferPrincipal();
    // The amount received less the principal.
    void ShowProfitOrLoss();

    shell::TLsDropDownList *selMoneyAcct = nullptr;
    shell::TLsDropDownList *selCashInAcct = nullptr;
    TLsCalcuEdit *edCost = nullptr;
    TLsCalcuEdit *edAmount = nullptr;
    TLsCalcuEdit *edProfitOrLoss = nullptr;
};
