// The one place that maps a transaction kind code to its class.
#include "StdTransaction.h"

std::unique_ptr<TStdTransaction> TStdTransaction::CreateByTransType(int TransType, TTransTableKind TableKind)
{
    // Each kind's class, made through its table-kind constructor; a kind whose class is not built yet
    // makes nothing.
    (void)TableKind;
    switch (TransType) {
    case TTT_CashAdjust: // TAcctBalaAdjust (the balance-adjustment dialog makes TCashAdjust itself)
    case TTT_Inc:        // TIncExp
    case TTT_Exp:        // TIncExp
    case TTT_Split:      // TSplit
    case TTT_CashXfer:   // TCashXfer
    case TTT_CurrExchange:       // TCurrExchange
    case TTT_CurrChgXfer:        // TCurrChgXfer
    case TTT_Reconcile:          // TReconcile
    case TTT_LZCashDeposit:      // TFixedLZDeposit
    case TTT_Cashwithdraw:       // TCashwithdraw
    case TTT_FixedDepositMature: // TFixedDepositMature
        break;
    case TTT_StockIn:           // TStockIn
    case TTT_StockOut:          // TStockOut
    case TTT_StockBuy:          // TStockBuy
    case TTT_StockSell:         // TStockSell
    case TTT_StockDivid:        // TStockDivid
    case TTT_StockQuota:        // TStockQuota
    case TTT_StockBuyNew:       // TStockBuyNew
    case TTT_StockInterest:     // TStockInterest
    case TTT_StockBondMature:   // TStockBondMature
    case TTT_NMarketBondIn:     // TNMarketBondIn
    case TTT_NMarketBondOut:    // TNMarketBondOut
    case TTT_NMarketBondBuy:    // TNMarketBondBuy
    case TTT_NMarketBondSell:   // TNMarketBondSell
    case TTT_NMarketBondMature: // TNMarketBondMature
    case TTT_NMarketBondCashAhead: // TNMarketBondCashAhead
    case TTT_NMarketInterest:   // TNMarketBondInterest
    case TTT_FundIn:            // TFundIn
    case TTT_FundOut:           // TFundOut
    case TTT_FundBuy:           // TFundBuy
    case TTT_FundSell:          // TFundSell
    case TTT_FundInterest:      // TFundInterest
    case TTT_FundReInvest:      // TFundReInvest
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
    case TTT_DebtAdjust:           // TDebtAdjust
    case TTT_InvestFee:            // TInvestFee
        break;
    case TTT_GoldIn:               // TGoldIn
    case TTT_GoldOut:              // TGoldOut
    case TTT_GoldBuy:              // TGoldBuy
    case TTT_GoldSell:             // TGoldSell
    case TTT_PracInc:              // TPracInc
    case TTT_Moneywithdraw:        // TMoneywithdraw
    case TTT_MoneyMature:          // TMoneyMature
    case TTT_FundOrderBuy:         // TFundOrderBuy
    case TTT_StockOrderBuy:        // TStockOrderBuy
    case TTT_FundMarkBuy:          // TStdOrderyMarkBuy
    case TTT_StockMarkBuy:         // TStdOrderyMarkBuy
    case TTT_FundOrderReturn:      // TStdOrderyMarkBuy
    case TTT_StockOrderReturn:     // TStdOrderyMarkBuy
    case TTT_FundOrderInterest:    // TStdOrderyMarkBuy
    case TTT_ExertionRight:        // TExertionRight
    case TTT_ExertionRightNo:      // TQuitExerRight
    case TTT_FundSplit:            // TFundSplit
        break;
    default:
        break;
    }
    return nullptr;
}
