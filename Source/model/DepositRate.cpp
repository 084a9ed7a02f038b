/*
 * Reads and writes single rate rows in HBRate, addressed by currency, deposit kind and exact term.
 * Unlike the account's default-rate lookup, it never falls back to a shorter term.
 */
#include "DepositRate.h"

#include <memory>

void OpenSavingRates(TLsQuery *Query)
{
    if (Query)
        Query->OpenSQL(QStringLiteral("select * from HBRate"));
}

int GetSavingRate(int CurrType, int DepoType, int DepoTime)
{
    TLsQuery query;
    if (!query.OpenSQL(SqlFormat("select ARate from HBRate where Currtype=%d and Depotype=%d and Depotime=%d",
                                 CurrType, DepoType, DepoTime)))
        return -1;
    // A failed query also gives -1, so a stored rate of 0 stays distinct from no rate.
    const int rate = query.Eof() ? -1 : query.FieldByName("ARate")->AsInteger();
    query.Close();
    return rate;
}

bool SetSavingRate(int CurrType, int DepoType, int DepoTime, int ARate, TLsQuery *Query)
{
    std::unique_ptr<TLsQuery> own;
    // The fallback query is owned here and freed on every return; a query passed in stays the
    // caller's.
    if (!Query) {
        own = std::make_unique<TLsQuery>();
        Query = own.get();
    }
    if (!Query->OpenSQL(SqlFormat("select * from HBRate where CurrType=%d and DepoType=%d and DepoTime=%d", CurrType,
                                  DepoType, DepoTime)))
        return false;
    const bool exists = !Query->Eof();
    // Closed before the same query runs the update or insert.
    Query->Close();
    // Both statements take the rate first, then the three codes.
    return Query->ExecSQL(
        exists ? SqlFormat("update HBRate set ARate=%d where CurrType=%d and DepoType=%d and DepoTime=%d", ARate,
                           CurrType, DepoType, DepoTime)
               : SqlFormat("insert into HBRate(ARate,CurrType,DepoType,DepoTime) values(%d,%d,%d,%d)", ARate, CurrType,
                           DepoType, DepoTime));
}
