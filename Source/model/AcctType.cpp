/*
 * Translates numeric kind codes into Chinese names through two independent switches, one for
 * accounts and one for social insurance; an unknown code gives an empty string, not an error.
 */
#include "AcctType.h"

QString GetAcctTypeName(int AcctType)
{
    switch (AcctType) {
    case atCash: return QStringLiteral("现金账户");
    case atCurrent: return QStringLiteral("活期账户");
    case atCreditCard: return QStringLiteral("信用卡账户");
    case atCheck: return QStringLiteral("个人支票账户");
    case atFixedDeposit: return QStringLiteral("定期账户");
    case atDebt: return QStringLiteral("借贷款账户");
    case atAsset: return QStringLiteral("重大资产账户");
    case atSecurity: return QStringLiteral("股票账户");
    case atNMarketDebt: return QStringLiteral("国债账户");
    case atOpenFund: return QStringLiteral("基金账户");
    case atPrac: return QStringLiteral("家居物品账户");
    case atExchange: return QStringLiteral("外汇交易账户");
    case atInsure: return QStringLiteral("保险账户");
    default: return {}; // 14 and 15 have no name of their own here
    }
}

// Kinds 10 to 13 are account kinds as well, so the caller must know which list a number belongs
// to: 10 is 基本养老保险 here but 基金账户 in GetAcctTypeName.
QString GetSocialInsureName(int Kind)
{
    switch (Kind) {
    case 10: return QStringLiteral("基本养老保险");
    case 11: return QStringLiteral("工伤保险");
    case 12: return QStringLiteral("失业保险");
    case 13: return QStringLiteral("基本医疗保险");
    case 14: return QStringLiteral("生育保险");
    default: return {};
    }
}
