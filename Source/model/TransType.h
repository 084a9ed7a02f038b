#pragma once
// The kinds of transactions and the three pairs of tables they are kept in.
#include <QtGlobal>

// A transaction's kind: stored as TransType in the header tables and as ID of TBTransType.
enum TTransType : quint8 {
    TTT_CashAdjust = 0,
    TTT_Inc = 1,
    TTT_Exp = 2,
    TTT_Split = 3,
    TTT_CashXfer = 4,
    TTT_CurrExchange = 5,
    TTT_CurrChgXfer = 6,
    TTT_Reconcile = 7,
    TTT_LZCashDeposit = 8,
    TTT_Cashwithdraw = 9,
    TTT_FixedDepositMature = 10,
    TTT_StockIn = 11,
    TTT_StockOut = 12,
    TTT_StockBuy = 13,
    TTT_StockSell = 14,
    TTT_StockDivid = 15,
    TTT_StockQuota = 16,
    TTT_StockBuyNew = 17,
    TTT_StockInterest = 18,
    TTT_StockBondMature = 19,
    TTT_NMarketBondIn = 20,
    TTT_NMarketBondOut = 21,
    TTT_NMarketBondBuy = 22,
    TTT_NMarketBondSell = 23,
    TTT_NMarketBondMature = 24,
    TTT_NMarketBondCashAhead = 25,
    TTT_NMarketInterest = 26,
    TTT_FundIn = 27,
    TTT_FundOut = 28,
    TTT_FundBuy = 29,
    TTT_FundSell = 30,
    TTT_FundInterest = 31,
    TTT_FundReInvest = 32,
    TTT_DebtLend = 33,
    TTT_DebtBorrow = 34,
    TTT_DebtPay = 35,
    TTT_Debtwithdrawal = 36,
    TTT_DebtStagePay = 37,
    TTT_DebtStageWithdrawal = 38,
    TTT_PracAssetBuy = 39,
    TTT_PracAssetSell = 40,
    TTT_PracInOut = 41,
    TTT_AssetInvest = 42,
    TTT_AssetEncash = 43,
    TTT_AssetIncrement = 44,
    TTT_AssetDevaluate = 45,
    TTT_InsurePayFee = 46,
    TTT_InsureOver = 47,
    TTT_InsureGetFee = 48,
    TTT_InsureBalaIn = 49,
    TTT_InsureBalaOut = 50,
    TTT_DebtAdjust = 51,
    TTT_InvestFee = 52,
    TTT_GoldIn = 53,
    TTT_GoldOut = 54,
    TTT_GoldBuy = 55,
    TTT_GoldSell = 56,
    TTT_PracInc = 57,
    TTT_Moneywithdraw = 58,
    TTT_MoneyMature = 59,
    TTT_FundOrderBuy = 60,
    TTT_StockOrderBuy = 61,
    TTT_FundMarkBuy = 62,
    TTT_StockMarkBuy = 63,
    TTT_ExertionRight = 64,
    TTT_ExertionRightNo = 65,
    TTT_FundOrderReturn = 66,
    TTT_StockOrderReturn = 67,
    TTT_FundOrderInterest = 68,
    TTT_FundSplit = 69,
};

// Codes 0 .. TransTypeCount - 1 are kinds; any other code names none.
inline constexpr int TransTypeCount = 70;
inline constexpr bool IsTransType(int Code) { return Code >= 0 && Code < TransTypeCount; }

// Which pair of tables a transaction object works on. Only the recorded tables move the balance
// cache.
using TTransTableKind = int;
inline constexpr TTransTableKind TransTableRecorded = 0; // TBTransaction, TBStatement
inline constexpr TTransTableKind TransTableSettled = 1;  // TBOldTransaction, TBOldStatement
inline constexpr TTransTableKind TransTablePlanned = 2;  // TBPlanTransaction, TBPlanStatement
