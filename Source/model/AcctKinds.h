#pragma once
// The account kinds whose data is the account base alone, and the three kinds with a small table
// of their own: credit cards (TBCreditCardAcct), major assets (TBAssetAcct) and stock accounts
// (TBSecurityAcct). Each constructor gives a cleared account of its kind: default name, kind and,
// for some, currency.
#include "StdAcct.h"

class TCashAcct : public TStdAcct
{
public:
    TCashAcct();
    void Clear() override; // "我的现金"
};

class TCurrentAcct : public TStdAcct
{
public:
    TCurrentAcct();
    void Clear() override; // "我的活期"
};

class TCreditCardAcct : public TStdAcct
{
public:
    TCreditCardAcct();
    void Clear() override; // "我的信用卡", no credit limit

    double Limited = 0; // the credit limit in the account's currency

protected:
    bool LoadKindRow() override;
    bool SaveKindRow() override;
    bool DeleteKindRows() override;
};

class TCheckAcct : public TStdAcct
{
public:
    TCheckAcct();
    void Clear() override; // "我的个人支票"
};

class TAssetAcct : public TStdAcct
{
public:
    TAssetAcct();
    void Clear() override; // "我的资产", value 0, type 0, no asset name

    int AssetNameMaxLen = 20; // GBK bytes of AssetName as saved (trimmed first)
    int DebtAcctID = 0;       // the loan account that finances the asset; 0 when none
    QString AssetName;
    int AssetType = 0;     // the asset category chosen when the account was made
    double AssetValue = 0; // in the account's currency

protected:
    bool LoadKindRow() override;
    bool SaveKindRow() override;
    bool DeleteKindRows() override;
};

class TSecurityAcct : public TStdAcct
{
public:
    TSecurityAcct();
    void Clear() override; // "我的股票", A shares, no shareholder codes

    int Code2MaxLen = 20; // GBK bytes of code2 as saved (trimmed first)
    int Code1MaxLen = 20; // GBK bytes of code1 as saved (trimmed first)
    // 1 A share, 2 Shanghai B share, 3 Shenzhen B share, 4 H share, 5 NASDAQ, 6 other.
    quint8 SecuAcctType = 1;
    QString code1; // the two shareholder codes
    QString code2;

    // The sub-kind and the currency it trades in: 1 currency 1; 2 and 5 currency 2; 3 and 4
    // currency 3; 6 (other) and unknown values keep the currency chosen.
    void SetSecuAcctType(quint8 Value);
    // Loads AcctID into this object; true for a B-share account (sub-kind 2 or 3).
    bool IsBShareAcct(int AcctID);
    // The income recorded on the account: every line of dividends, interest and reinvestments
    // (kinds 18, 26, 31, 32) and every other line with a realised gain, as cost + gain. 0 when the
    // query fails.
    Currency GetIncomeSum();

protected:
    bool LoadKindRow() override;
    bool SaveKindRow() override;
    bool DeleteKindRows() override;
};

class TNMarketDebtAcct : public TStdAcct
{
public:
    TNMarketDebtAcct();
    void Clear() override; // "我的国债", currency 1
};

class TOpenFundAcct : public TStdAcct
{
public:
    TOpenFundAcct();
    void Clear() override; // "我的基金", currency 1
};

class TPracAcct : public TStdAcct
{
public:
    TPracAcct();
    void Clear() override; // "我的物品"
};

class TExchangeAcct : public TStdAcct
{
public:
    TExchangeAcct();
    void Clear() override; // "我的外汇"
};

class TGoldAcct : public TStdAcct
{
public:
    TGoldAcct();
    void Clear() override; // "我的黄金交易", currency 1
    // The realised gains of the account's sales (cost + gain of each line with a gain), between the
    // two dates (both included; 0: no limit on that side).
    Currency GetIncomeSum(TDateTime BeginDate, TDateTime EndDate);
};
