// The one place that maps a transaction kind code to its class.
#include "StdTransaction.h"
#include "TransKinds.h"
#include "FundSplit.h"
#include "StockInOut.h"
#include "StockTrans.h"
#include "Subscription.h"
#include "WarrantTrans.h"

// Turns a kind code, such as one read with a stored transaction, into a new object of the matching
// class, handed back through the base pointer so that callers can work with it without knowing the
// kind. The caller owns the result and must test it for null before use. TableKind goes unchanged
// to the constructor, and nothing else is set here, so filling the object is the caller's next
// step. A new kind needs its own case, or its code falls through to null. The object is later
// destroyed through TStdTransaction, which therefore needs a virtual destructor.
std::unique_ptr<TStdTransaction> TStdTransaction::CreateByTransType(int TransType, TTransTableKind TableKind)
{
    // Each kind's class, made through its table-kind constructor; a kind whose class is not built yet
    // makes nothing.
    switch (TransType) {
    // Code that comes through this method gets TAcctBalaAdjust for the kind. TCashAdjust is not
    // made in this switch, so a caller that needs that class has to construct it directly.
    case TTT_CashAdjust: return std::make_unique<TAcctBalaAdjust>(TableKind); // the dialog makes TCashAdjust itself
    // This code and the next share TIncExp, and the constructor gets the table kind alone. The new
    // object has therefore not been told which of the two codes was asked for, and a caller to
    // whom the difference matters must keep the code or set it afterwards.
    case TTT_Inc: return std::make_unique<TIncExp>(TableKind);
    case TTT_Exp: return std::make_unique<TIncExp>(TableKind);
    case TTT_Split: return std::make_unique<TSplit>(TableKind);
    case TTT_CashXfer: return std::make_unique<TCashXfer>(TableKind);
    case TTT_CurrExchange: return std::make_unique<TCurrExchange>(TableKind);
    case TTT_CurrChgXfer: return std::make_unique<TCurrChgXfer>(TableKind);
    case TTT_Reconcile: return std::make_unique<TReconcile>(TableKind);
    case TTT_LZCashDeposit: return std::make_unique<TFixedLZDeposit>(TableKind);
    case TTT_Cashwithdraw: return std::make_unique<TCashwithdraw>(TableKind);
    case TTT_FixedDepositMature: return std::make_unique<TFixedDepositMature>(TableKind);
    case TTT_StockIn: return std::make_unique<TStockIn>(TableKind);
    case TTT_StockOut: return std::make_unique<TStockOut>(TableKind);
    case TTT_StockBuy: return std::make_unique<TStockBuy>(TableKind);
    case TTT_StockSell: return std::make_unique<TStockSell>(TableKind);
    case TTT_StockDivid: return std::make_unique<TStockDivid>(TableKind);
    case TTT_StockQuota: return std::make_unique<TStockQuota>(TableKind);
    case TTT_StockBuyNew: return std::make_unique<TStockBuyNew>(TableKind);
    case TTT_StockInterest: return std::make_unique<TStockInterest>(TableKind);
    case TTT_StockBondMature: return std::make_unique<TStockBondMature>(TableKind);
    case TTT_NMarketBondIn: return std::make_unique<TNMarketBondIn>(TableKind);
    case TTT_NMarketBondOut: return std::make_unique<TNMarketBondOut>(TableKind);
    case TTT_NMarketBondBuy: return std::make_unique<TNMarketBondBuy>(TableKind);
    case TTT_NMarketBondSell: return std::make_unique<TNMarketBondSell>(TableKind);
    case TTT_NMarketBondMature: return std::make_unique<TNMarketBondMature>(TableKind);
    case TTT_NMarketBondCashAhead: return std::make_unique<TNMarketBondCashAhead>(TableKind);
    // The constant lacks the word Bond that its class and the neighbouring constants have, so a
    // search for the bond codes by name can miss this one.
    case TTT_NMarketInterest: return std::make_unique<TNMarketBondInterest>(TableKind);
    case TTT_FundIn: return std::make_unique<TFundIn>(TableKind);
    case TTT_FundOut: return std::make_unique<TFundOut>(TableKind);
    case TTT_FundBuy: return std::make_unique<TFundBuy>(TableKind);
    case TTT_FundSell: return std::make_unique<TFundSell>(TableKind);
    case TTT_FundInterest: return std::make_unique<TFundInterest>(TableKind);
    case TTT_FundReInvest: return std::make_unique<TFundReInvest>(TableKind);
    case TTT_DebtLend: return std::make_unique<TDebtLend>(TableKind);
    case TTT_DebtBorrow: return std::make_unique<TDebtBorrow>(TableKind);
    case TTT_DebtPay: return std::make_unique<TDebtPay>(TableKind);
    case TTT_Debtwithdrawal: return std::make_unique<TDebtwithdrawal>(TableKind);
    case TTT_DebtStagePay: return std::make_unique<TDebtStagePay>(TableKind);
    case TTT_DebtStageWithdrawal: return std::make_unique<TDebtStageWithdrawal>(TableKind);
    case TTT_PracAssetBuy: return std::make_unique<TPracAssetBuy>(TableKind);
    case TTT_PracAssetSell: return std::make_unique<TPracAssetSell>(TableKind);
    case TTT_PracInOut: return std::make_unique<TPracInOut>(TableKind);
    case TTT_AssetInvest: return std::make_unique<TAssetInvest>(TableKind);
    case TTT_AssetEncash: return std::make_unique<TAssetEncash>(TableKind);
    case TTT_AssetIncrement: return std::make_unique<TAssetIncrement>(TableKind);
    case TTT_AssetDevaluate: return std::make_unique<TAssetDevaluate>(TableKind);
    case TTT_InsurePayFee: return std::make_unique<TInsurePayFee>(TableKind);
    case TTT_InsureOver: return std::make_unique<TInsureOver>(TableKind);
    case TTT_InsureGetFee: return std::make_unique<TInsureGetFee>(TableKind);
    case TTT_InsureBalaIn: return std::make_unique<TInsureBalaIn>(TableKind);
    case TTT_InsureBalaOut: return std::make_unique<TInsureBalaOut>(TableKind);
    case TTT_DebtAdjust: return std::make_unique<TDebtAdjust>(TableKind);
    case TTT_InvestFee: return std::make_unique<TInvestFee>(TableKind);
    case TTT_GoldIn: return std::make_unique<TGoldIn>(TableKind);
    case TTT_GoldOut: return std::make_unique<TGoldOut>(TableKind);
    case TTT_GoldBuy: return std::make_unique<TGoldBuy>(TableKind);
    case TTT_GoldSell: return std::make_unique<TGoldSell>(TableKind);
    case TTT_PracInc: return std::make_unique<TPracInc>(TableKind);
    case TTT_Moneywithdraw: return std::make_unique<TMoneywithdraw>(TableKind);
    case TTT_MoneyMature: return std::make_unique<TMoneyMature>(TableKind);
    case TTT_FundOrderBuy: return std::make_unique<TFundOrderBuy>(TableKind);
    case TTT_StockOrderBuy: return std::make_unique<TStockOrderBuy>(TableKind);
    // Five codes share TStdOrderyMarkBuy, which is why its constructor takes the code as a second
    // argument: without it the five objects would be built alike. The code passed must repeat the
    // case label. With TTT_StockMarkBuy under the TTT_FundMarkBuy label the program would still
    // compile, but the object would be built for the other kind. The two order-buy codes above
    // have classes of their own and need no such argument.
    case TTT_FundMarkBuy: return std::make_unique<TStdOrderyMarkBuy>(TableKind, TTT_FundMarkBuy);
    case TTT_StockMarkBuy: return std::make_unique<TStdOrderyMarkBuy>(TableKind, TTT_StockMarkBuy);
    case TTT_FundOrderReturn: return std::make_unique<TStdOrderyMarkBuy>(TableKind, TTT_FundOrderReturn);
    case TTT_StockOrderReturn: return std::make_unique<TStdOrderyMarkBuy>(TableKind, TTT_StockOrderReturn);
    case TTT_FundOrderInterest: return std::make_unique<TStdOrderyMarkBuy>(TableKind, TTT_FundOrderInterest);
    case TTT_ExertionRight: return std::make_unique<TExertionRight>(TableKind);
    case TTT_ExertionRightNo: return std::make_unique<TQuitExerRight>(TableKind);
    case TTT_FundSplit: return std::make_unique<TFundSplit>(TableKind);
    // An unlisted code leaves the switch quietly, without an exception or a log entry, and reaches
    // the null below.
    default:
        break;
    }
    return nullptr;
}
