/*
 * Ties transaction kinds to the dialogs that enter them, and gives drop-down lists a way to create
 * an entry that is not there yet. Registration stores a small maker function per kind, so no
 * dialog is built until one is asked for. The two attach functions set a list's OnAddNew handler,
 * which goes through MainCtrl and reports the new ID and whether there is one to show. MainCtrl is
 * looked at when the handler runs, so it need not exist yet when a dialog is being built.
 */
#include "EntryDialogs.h"

#include "CashAdjustDlg.h"
#include "CurrExchangeDlg.h"
#include "AssetDlg.h"
#include "DebtAdjustDlg.h"
#include "DebtBorrowDlg.h"
#include "DebtPayDlg.h"
#include "FixedDepositDlg.h"
#include "FundHoldingDlg.h"
#include "FundTradeDlg.h"
#include "GoldDlg.h"
#include "InsureDlg.h"
#include "InvestFeeDlg.h"
#include "MoneyProductDlg.h"
#include "NMarketBondDlg.h"
#include "IncExpDlg.h"
#include "PracAssetDlg.h"
#include "ReconcileDlg.h"
#include "SplitIncExpDlg.h"
#include "StockDialogs.h"
#include "TransDlgFactory.h"

#include "LsDropDownEdit.h"
#include "MainCtrl.h"

#include "TransType.h"

// May be called repeatedly: a static flag lets the first call through and turns the later ones
// into a plain return. A new kind is added as one more line here or in one of the group functions
// called below.
void RegisterEntryDialogs()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the registrations, so that a call arriving here while they are still running
    // returns at once and does not start them again.
    registered = true;
    RegisterTransDialog(TTT_CashAdjust, [] { return new TCashAdjustDlgFm; });
    // Income and expense share one dialog class, and the maker passes it nothing about the kind.
    // The makers return a bare new object, so whoever calls them has to see to its deletion.
    RegisterTransDialog(TTT_Inc, [] { return new TIncExpDlgFm; });
    RegisterTransDialog(TTT_Exp, [] { return new TIncExpDlgFm; });
    RegisterTransDialog(TTT_Split, [] { return new TSplitIncExpDlgFm; });
    RegisterTransDialog(TTT_Reconcile, [] { return new TReconcileDlgFm; });
    RegisterStockDialogs();
    RegisterTransDialog(TTT_CurrExchange, [] { return new TCurrExchangeDlgFm; });
    RegisterTransDialog(TTT_AssetInvest, [] { return new TAssetInvestDlgFM; });
    RegisterTransDialog(TTT_AssetEncash, [] { return new TAssetEncashDlgFM; });
    RegisterTransDialog(TTT_AssetIncrement, [] { return new TAssetIncrementDlgFM; });
    RegisterTransDialog(TTT_AssetDevaluate, [] { return new TAssetDevaluateDlgFM; });
    RegisterTransDialog(TTT_InsurePayFee, [] { return new TInsurePayFeeDlgFm; });
    RegisterTransDialog(TTT_InsureOver, [] { return new TInsureOverDlgFM; });
    RegisterTransDialog(TTT_InsureGetFee, [] { return new TInsureGetFeeDlgFm; });
    RegisterTransDialog(TTT_InsureBalaIn, [] { return new TInsureBalaInDlgFm; });
    RegisterTransDialog(TTT_InsureBalaOut, [] { return new TInsureBalaOutDlgFm; });
    RegisterTransDialog(TTT_DebtAdjust, [] { return new TDebtAdjustDlgFm; });
    RegisterTransDialog(TTT_InvestFee, [] { return new TInvestFeeDlgFm; });
    RegisterTransDialog(TTT_Moneywithdraw, [] { return new TMoneyRedeemDlgFm; });
    RegisterTransDialog(TTT_MoneyMature, [] { return new TMoneyMatureDlgFm; });
    RegisterTransDialog(TTT_DebtLend, [] { return new TDebtLendDlgFM; });
    RegisterTransDialog(TTT_DebtBorrow, [] { return new TDebtBorrowDlgFm; });
    RegisterTransDialog(TTT_DebtPay, [] { return new TDebtPayDlgFm; });
    RegisterTransDialog(TTT_Debtwithdrawal, [] { return new TDebtWithDrawalDlgFm; });
    RegisterTransDialog(TTT_DebtStagePay, [] { return new TDebtStagePayDLGFM; });
    RegisterTransDialog(TTT_DebtStageWithdrawal, [] { return new TDebtStageWithDrawalDLGFm; });
    RegisterTransDialog(TTT_LZCashDeposit, [] { return new TLZCashDepDlgFm; });
    RegisterTransDialog(TTT_Cashwithdraw, [] { return new TCashWithDrawDlgFm; });
    RegisterTransDialog(TTT_FixedDepositMature, [] { return new TFixDepMatureDlgFm; });
    RegisterNMarketBondDialogs();
    RegisterTransDialog(TTT_FundBuy, [] { return new TFundBuyDlgFm; });
    RegisterTransDialog(TTT_FundSell, [] { return new TFundSellDlgFm; });
    RegisterTransDialog(TTT_FundOrderBuy, [] { return new TFundOrderBuyDlgFm; });
    RegisterTransDialog(TTT_FundIn, [] { return new TFundInDlgFm; });
    RegisterTransDialog(TTT_FundOut, [] { return new TFundOutDlgFm; });
    RegisterTransDialog(TTT_FundInterest, [] { return new TFundInterestDlgFm; });
    RegisterTransDialog(TTT_FundReInvest, [] { return new TFundReinvestDLGFm; });
    RegisterTransDialog(TTT_FundSplit, [] { return new TFundSplitDlgFM; });
    RegisterPracDialogs();
    RegisterGoldDialogs();
}

void AttachDictAddNew(shell::TLsDropDownList *DropDown, const QString &DictName)
{
    // DictName is captured by copy because the handler runs long after this function has returned.
    // The list is captured as a pointer, but the handler is stored in that same list.
    DropDown->OnAddNew = [DropDown, DictName](QObject *, int &NewId, bool &Show) {
        // Without a controller the right side is not evaluated: Show becomes false and NewId stays
        // as it came in.
        Show = MainCtrl && MainCtrl->AddNewDictItem(DictName, NewId, DropDown);
    };
}

void AttachAcctAddNew(shell::TLsDropDownList *DropDown, int Group, std::function<void(int NewId)> After)
{
    DropDown->OnAddNew = [DropDown, Group, After](QObject *, int &NewId, bool &Show) {
        // The -1 for a missing controller falls under the same test as a wizard that made nothing,
        // since only an ID above 0 counts as an account.
        const int id = MainCtrl ? MainCtrl->AddNewAccountOfGroup(DropDown, Group, false) : -1;
        Show = id > 0;
        if (!Show)
            return;
        NewId = id;
        if (After) {
            // The list is set to the new account before After runs, so After can already read it
            // from the list. With ID 57, NewId and the key are both 57 when After(57) is called.
            // Without After the key is left alone here and only NewId carries the result.
            DropDown->SetKey(id);
            After(id);
        }
    };
}
