/*
 * Maps a transaction kind to its entry dialog through two structures: a fixed table giving each
 * kind's member name, class name and caption, and a map filled at run time with the functions that
 * build the dialogs. Registration checks the table before it touches the map, so creation can
 * index the table by a kind it found in the map. The map has to be filled before a dialog is asked
 * for; TTransDlgFm::CreateDialog does this by calling RegisterEntryDialogs first.
 */
#include "TransDlgFactory.h"

#include "TransDlg.h"

#include "TransType.h"

#include <array>
#include <map>

namespace {

// The row's position is the kind's number, so order matters: TTT_StockBuy, the fourteenth row, is
// kind 13. Inserting or moving a row shifts the kinds after it. Surplus rows do not compile, but
// missing ones would, leaving blank rows at the end. An empty class name marks a kind that has no
// dialog.
constexpr std::array<TTransDlgKind, TransTypeCount> Table{{
    {"TTT_CashAdjust", "TCashAdjustDlgFm", "资金开户/余额调整"},
    {"TTT_Inc", "TIncExpDlgFm", "普通收支"},
    {"TTT_Exp", "TIncExpDlgFm", "普通收支"},
    {"TTT_Split", "TSplitIncExpDlgFm", "分拆收支"},
    {"TTT_CashXfer", "TCashXferDlgFm", "资金转账"},
    {"TTT_CurrExchange", "TCurrExchangeDlgFm", "外汇交易"},
    {"TTT_CurrChgXfer", "TCurrChgXferDlgFm", "货币兑换"},
    {"TTT_Reconcile", "TReconcileDlgFm", "对账"},
    {"TTT_LZCashDeposit", "TLZCashDepDlgFm", "存款"},
    {"TTT_Cashwithdraw", "TCashWithDrawDlgFm", "取款"},
    {"TTT_FixedDepositMature", "TFixDepMatureDlgFm", "定期到期|续存"},
    {"TTT_StockIn", "TStockInDlgFm", "划入证券"},
    {"TTT_StockOut", "TStockOutDlgFm", "划出证券"},
    {"TTT_StockBuy", "TStockBuyDlgFm", "买入证券"},
    {"TTT_StockSell", "TStockSellDlgFm", "卖出证券"},
    {"TTT_StockDivid", "TStockDividDlgFm", "送股"},
    {"TTT_StockQuota", "TStockQuotaDlgFm", "配股"},
    {"TTT_StockBuyNew", "TStockBuyNewDlgFm", "买新股"},
    {"TTT_StockInterest", "TStockInterestDlgFm", "证券利息红利"},
    {"TTT_StockBondMature", "TStockBondMatureDlgFm", "证券到期"},
    {"TTT_NMarketBondIn", "TNMarketBondInDlgFm", "国债划入"},
    {"TTT_NMarketBondOut", "TNMarketBondOutDlgFm", "国债划出"},
    {"TTT_NMarketBondBuy", "TNMarketBondBuyDlgFm", "国债买入"},
    {"TTT_NMarketBondSell", "TNMarketBondSellDlgFm", "国债卖出"},
    {"TTT_NMarketBondMature", "TNMarketBondMatureDlgFm", "国债到期"},
    {"TTT_NMarketBondCashAhead", "TNMarketBondCashAheadDlgFm", "国债提前兑取"},
    {"TTT_NMarketInterest", "TNMarketBondInterestDlgFm", "国债利息"},
    {"TTT_FundIn", "TFundInDlgFm", "基金划入"},
    {"TTT_FundOut", "TFundOutDlgFm", "基金划出"},
    {"TTT_FundBuy", "TFundBuyDlgFm", "基金申购"},
    {"TTT_FundSell", "TFundSellDlgFm", "基金赎回"},
    {"TTT_FundInterest", "TFundInterestDlgFm", "基金现金分红"},
    {"TTT_FundReInvest", "TFundReinvestDLGFm", "分红再投资"},
    {"TTT_DebtLend", "TDebtLendDlgFM", "借出款项"},
    {"TTT_DebtBorrow", "TDebtBorrowDlgFm", "借入款项"},
    {"TTT_DebtPay", "TDebtPayDlgFm", "付款"},
    {"TTT_Debtwithdrawal", "TDebtWithDrawalDlgFm", "收款"},
    {"TTT_DebtStagePay", "TDebtStagePayDLGFM", "分期还款"},
    {"TTT_DebtStageWithdrawal", "TDebtStageWithDrawalDLGFm", "分期收款"},
    {"TTT_PracAssetBuy", "TPracAssetBuyDlgFm", "家居物品购买"},
    {"TTT_PracAssetSell", "TPracAssetSellDlgFm", "家居物品卖出"},
    {"TTT_PracInOut", "TPracCheckDLGFm", "家居物品清点"},
    {"TTT_AssetInvest", "TAssetInvestDlgFM", "资产投资"},
    {"TTT_AssetEncash", "TAssetEncashDlgFM", "资产变现"},
    {"TTT_AssetIncrement", "TAssetIncrementDlgFM", "资产增值"},
    {"TTT_AssetDevaluate", "TAssetDevaluateDlgFM", "资产贬值"},
    {"TTT_InsurePayFee", "TInsurePayFeeDlgFm", "保险缴费"},
    {"TTT_InsureOver", "TInsureOverDlgFM", "退保"},
    {"TTT_InsureGetFee", "TInsureGetFeeDlgFm", "领取保费"},
    {"TTT_InsureBalaIn", "TInsureBalaInDlgFm", "保险价值增加"},
    {"TTT_InsureBalaOut", "TInsureBalaOutDlgFm", "保险价值减少"},
    {"TTT_DebtAdjust", "TDebtAdjustDlgFm", "坏账"},
    {"TTT_InvestFee", "TInvestFeeDlgFm", "其它费用或利息"},
    {"TTT_GoldIn", "TGoldInDlgFm", "黄金划入"},
    {"TTT_GoldOut", "TGoldOutDlgFm", "黄金划出"},
    {"TTT_GoldBuy", "TGoldBuyDlgFm", "黄金买入"},
    {"TTT_GoldSell", "TGoldSellDlgFm", "黄金卖出"},
    {"TTT_PracInc", "TPracIncDlgFm", "租赁收益"},
    {"TTT_Moneywithdraw", "TMoneyRedeemDlgFm", "银行理财产品赎回"},
    {"TTT_MoneyMature", "TMoneyMatureDlgFm", "银行理财产品到期"},
    {"TTT_FundOrderBuy", "TFundOrderBuyDlgFm", "基金认购"},
    {"TTT_StockOrderBuy", "TStockOrderBuyDlgFm", "股票申购"},
    {"TTT_FundMarkBuy", "", ""},
    {"TTT_StockMarkBuy", "", ""},
    {"TTT_ExertionRight", "TExertionRightsDlgFm", "行权"},
    {"TTT_ExertionRightNo", "TQuitExertionRightFM", "放弃行权"},
    {"TTT_FundOrderReturn", "", ""},
    {"TTT_StockOrderReturn", "", ""},
    {"TTT_FundOrderInterest", "", ""},
    {"TTT_FundSplit", "TFundSplitDlgFM", "基金拆分"},
}};

std::map<int, TTransDlgCreator> &registry()
{
    // Built on the first call, so a registration made during static initialisation would still
    // find a constructed map.
    static std::map<int, TTransDlgCreator> creators;
    return creators;
}

} // namespace

// The pointer refers to the static table, so the caller must not free it. A kind with an empty
// class name still gets its row; only a number outside the kinds gives nullptr.
const TTransDlgKind *TransDlgKind(int Kind) { return IsTransType(Kind) ? &Table[size_t(Kind)] : nullptr; }

int TransTypeOfMember(const QString &Name)
{
    // Exact, case-sensitive match; the index of the matching row is itself the kind, so "TTT_Exp"
    // gives 2.
    for (int kind = 0; kind < TransTypeCount; ++kind)
        if (Name == QLatin1String(Table[size_t(kind)].Member))
            return kind;
    return -1;
}

// Tells only what the table says: true does not mean that a creator has been registered.
bool KindHasDialogClass(int Kind)
{
    const TTransDlgKind *row = TransDlgKind(Kind);
    return row && row->ClassName[0] != '\0';
}

bool RegisterTransDialog(int Kind, TTransDlgCreator Creator)
{
    if (!KindHasDialogClass(Kind))
        return false;
    // A second registration replaces the first, and an empty creator removes the entry; removing a
    // kind that was not registered also returns true.
    if (Creator)
        registry()[Kind] = std::move(Creator);
    else
        registry().erase(Kind);
    return true;
}

bool IsTransDialogRegistered(int Kind) { return registry().count(Kind) > 0; }

// Returns nullptr for an unregistered kind, which the callers in TTransDlgFm turn into -1.
TTransDlgFm *CreateRegisteredTransDialog(int Kind)
{
    const auto it = registry().find(Kind);
    if (it == registry().end() || !it->second)
        return nullptr;
    TTransDlgFm *dialog = it->second();
    // The caption is set here, before the caller adds its prefix: a planned purchase of kind 13
    // ends up as "收支计划-买入证券".
    if (dialog)
        dialog->setWindowTitle(QString::fromUtf8(Table[size_t(Kind)].Caption));
    return dialog;
}
