#pragma once
// The banks' deposit interest rates by currency, deposit kind and term, kept in HBRate of the shared
// public database that every book links, so one download serves every book. ARate is the annual rate
// as a fraction x 1,000,000 (2.25 % is 22500); DepoTime is the term in months (0 without a term).
// (CurrType, DepoType, DepoTime) identify a row: there is never a second row for the same three.
#include "BusinessUT.h"

// Opens "select * from HBRate" on Query (nothing when Query is null); the caller walks it.
void OpenSavingRates(TLsQuery *Query);
// The ARate of the row; -1 when there is none.
int GetSavingRate(int CurrType, int DepoType, int DepoTime);
// Writes the rate of one row, updating it when it exists. Query: the query to use, or null for one
// of its own. False when a statement failed (the query layer has logged it).
bool SetSavingRate(int CurrType, int DepoType, int DepoTime, int ARate, TLsQuery *Query = nullptr);
