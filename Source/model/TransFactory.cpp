// The one place that maps a transaction kind code to its class.
#include "StdTransaction.h"
#include "TransKinds.h"
#include "FundSplit.h"
#include "StockInOut.h"
#include "StockTrans.h"
#include "WarrantTrans.h"

std::unique_ptr<TStdTransaction> TStdTransaction::CreateByTransType(int TransType, TTransTableKind TableKind)
{
    // Each kind's class, made through its table-kind constructor; a kind whose class is not built yet
    // makes nothing.
    (void)TableKind;
    switch (TransType) {
    case TTT_CashAdjust: return std::make_unique<TAcctBalaAdjust>(TableKind); // the dialog makes TCashAdjust itself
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
        break;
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
    case TTT_NMarketInterest: return std::make_unique<TNMarketBondInterest>(TableKind);
    case TTT_FundIn: return std::make_unique<TFundIn>(TableKind);
    case TTT_FundOut: return std::make_unique<TFundOut>(TableKind);
    case TTT_FundBuy: return std::make_unique<TFundBuy>(TableKind);
    case TTT_FundSell: return std::make_unique<TFundSell>(TableKind);
    case TTT_FundInterest: return std::make_unique<TFundInterest>(TableKind);
    case TTT_FundReInvest: return std::make_unique<TFundReInvest>(TableKind);
        break;
    case TTT_DebtLend:             // TDebtLend
    case TTT_DebtBorrow:           // TDebtBorrow
    case TTT_DebtPay:              // TDebtPay
    case TTT_Debtwithdrawal:       // TDebtwithdrawal
    case TTT_DebtStagePay:         // TDebtStagePay
    case TTT_DebtStageWithdrawal:  // TDebtStageWithdrawal
    case TTT_PracAssetBuy:         // TPracAssetBuy
    case TTT_PracAssetSell:        // TPracAssetSell
    case TTT_PracInOut:            // TPracInOut
    case TTT_AssetInvest:          // TAssetInvest
    case TTT_AssetEncash:          // TAssetEncash
    case TTT_AssetIncrement:       // TAssetIncrement
    case TTT_AssetDevaluate:       // TAssetDevaluate
    case TTT_InsurePayFee:         // TInsurePayFee
    case TTT_InsureOver:           // TInsureOver
    case TTT_InsureGetFee:         // TInsureGetFee
    case TTT_InsureBalaIn:         // TInsureBalaIn
    case TTT_InsureBalaOut:        // TInsureBalaOut
        break; // the kinds above make nothing yet
    case TTT_DebtAdjust: return std::make_unique<TDebtAdjust>(TableKind);
    case TTT_InvestFee: return std::make_unique<TInvestFee>(TableKind);
        break;
    case TTT_GoldIn: return std::make_unique<TGoldIn>(TableKind);
    case TTT_GoldOut: return std::make_unique<TGoldOut>(TableKind);
    case TTT_GoldBuy: return std::make_unique<TGoldBuy>(TableKind);
    case TTT_GoldSell: return std::make_unique<TGoldSell>(TableKind);
    case TTT_PracInc: return std::make_unique<TPracInc>(TableKind);
    case TTT_Moneywithdraw: return std::make_unique<TMoneywithdraw>(TableKind);
    case TTT_MoneyMature: return std::make_unique<TMoneyMature>(TableKind);
    case TTT_FundOrderBuy:         // TFundOrderBuy
    case TTT_StockOrderBuy:        // TStockOrderBuy
    case TTT_FundMarkBuy:          // TStdOrderyMarkBuy
    case TTT_StockMarkBuy:         // TStdOrderyMarkBuy
    case TTT_FundOrderReturn:      // TStdOrderyMarkBuy
    case TTT_StockOrderReturn:     // TStdOrderyMarkBuy
    case TTT_FundOrderInterest:    // TStdOrderyMarkBuy
        break;
    case TTT_ExertionRight: return std::make_unique<TExertionRight>(TableKind);
    case TTT_ExertionRightNo: return std::make_unique<TQuitExerRight>(TableKind);
    case TTT_FundSplit: return std::make_unique<TFundSplit>(TableKind);
    default:
        break;
    }
    return nullptr;
}
