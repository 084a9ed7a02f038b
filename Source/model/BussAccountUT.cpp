/*
 * Turns an account's kind code into an object of the matching class. CreateByID reads the code
 * from the stored account, has NewAcctOfType make the object and then loads it by the same ID.
 */
#include "BussAccountUT.h"

std::unique_ptr<TStdAcct> NewAcctOfType(int Kind)
{
    switch (Kind) {
    case atCash: return std::make_unique<TCashAcct>();
    case atCurrent: return std::make_unique<TCurrentAcct>();
    case atCreditCard: return std::make_unique<TCreditCardAcct>();
    case atCheck: return std::make_unique<TCheckAcct>();
    case atFixedDeposit: return std::make_unique<TFixedDepositAcct>();
    case atDebt: return std::make_unique<TDebtAcct>();
    case atAsset: return std::make_unique<TAssetAcct>();
    case atSecurity: return std::make_unique<TSecurityAcct>();
    case atNMarketDebt: return std::make_unique<TNMarketDebtAcct>();
    case atOpenFund: return std::make_unique<TOpenFundAcct>();
    case atPrac: return std::make_unique<TPracAcct>();
    case atExchange: return std::make_unique<TExchangeAcct>();
    case atInsure: return std::make_unique<TInsureAcct>();
    case atGold: return std::make_unique<TGoldAcct>();
    case atMoneyProduct: return std::make_unique<TMoneyAcct>();
    default: return nullptr;
    }
}

// Gives nullptr when the account does not exist, the read fails or the kind has no class. An
// object that does come back may still have failed to load, so a caller has to check its contents.
std::unique_ptr<TStdAcct> TStdAcct::CreateByID(int AID)
{
    int kind = 0;
    {
        // Lives in a block of its own, so this query is gone before Load does its reading.
        TLsQuery query;
        try {
            if (!query.OpenSQL(SqlFormat("select AcctType from TBStdAcct where ID=%d", AID)))
                return nullptr;
            if (query.RecordCount() <= 0) {
                query.Close();
                return nullptr;
            }
            kind = query.FieldByName("AcctType")->AsInteger();
            query.Close();
        } catch (const std::exception &e) {
            LogEntityError(e, QStringLiteral("TStdAcct.CreateByID"));
            return nullptr;
        }
    }
    std::unique_ptr<TStdAcct> acct = NewAcctOfType(kind);
    if (acct)
        acct->Load(AID); // callers look at the object, not at the load's result
    return acct;
}
