#pragma once
// The fifteen account kinds: the AcctType column of TBStdAcct and of TBAcctType.
#include <QString>
#include <QtGlobal>

using TAcctType = quint8;

inline constexpr TAcctType atCash = 1;          // 现金
inline constexpr TAcctType atCurrent = 2;       // 活期
inline constexpr TAcctType atCreditCard = 3;    // 信用卡
inline constexpr TAcctType atCheck = 4;         // 个人支票
inline constexpr TAcctType atFixedDeposit = 5;  // 定期存款
inline constexpr TAcctType atDebt = 6;          // 借贷款
inline constexpr TAcctType atAsset = 7;         // 重大资产
inline constexpr TAcctType atSecurity = 8;      // 股票
inline constexpr TAcctType atNMarketDebt = 9;   // 国债
inline constexpr TAcctType atOpenFund = 10;     // 基金
inline constexpr TAcctType atPrac = 11;         // 家居物品
inline constexpr TAcctType atExchange = 12;     // 外汇
inline constexpr TAcctType atInsure = 13;       // 保险
inline constexpr TAcctType atGold = 14;         // 黄金
inline constexpr TAcctType atMoneyProduct = 15; // 银行理财产品

inline constexpr bool IsValidAcctType(int Kind) { return Kind >= atCash && Kind <= atMoneyProduct; }

// The name of kinds 1 to 13 ("现金账户" ... "保险账户"); empty for any other value, 14 and 15 included.
QString GetAcctTypeName(int AcctType);
// The name of a social-insurance kind 10 to 14 ("基本养老保险" ... "生育保险"); empty otherwise.
QString GetSocialInsureName(int Kind);
