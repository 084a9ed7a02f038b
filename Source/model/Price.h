#pragma once
// Prices: ObjectQuant units of ObjectID are worth MessureQuant units of MessureObjectID on
// PriceDate. The book keeps the latest price of each object (of each pair for currencies) in
// TBStdPrice; the history of security (ObjType 3) and fund (4) prices lives in TBSecuPrice of the
// shared public database, keyed by code. Exchange rates, goods values and the gold price are stored
// under the fixed date 2003-01-01. Every save keeps the price cache (PriceMemory) in step.
//
// Saves and deletes run their statements as one all-or-nothing unit and return false when any of
// them fails (the book and the cache then as they were). Database errors are logged by the query.
#include "BusinessUT.h"

#include "Currency.h"
#include "JetDate.h"

#include <QString>

// 2003-01-01, the date of every exchange rate, goods value and gold price.
TDateTime FixedPriceDate();
// Money and quantities in SQL: the shortest decimal text ("7.1", "-0.0001", "100").
QString CurrSqlText(Currency Value);
// A date in SQL (between # signs): its whole day as "yyyy-MM-dd".
QString DaySqlText(TDateTime Date);

class TPrice : public TBaseObject
{
public:
    TPrice();


    void Clear() override;
    // False, writing nothing, without a measure object. A negative value is stored as 0. When the
    // price is the newest of its pair (or dated today or later) it replaces the book's latest price;
    // a security or fund price always enters the shared history. Then the cache takes it.
    bool Save() override;
    // Deletes the price of PriceDate: the shared history row of a security or fund and the book's
    // row of that date; a security or fund then falls back to its newest remaining shared price,
    // and the cache to what the book holds.
    bool Delete() override;

    // The price of exactly Date: the book's row, else (Kind 1 security, 2 fund) the shared
    // history's row. Kind 3 (treasury bond) and others look only in the book.
    bool LoadByDate(int AObjectID, int Kind, TDateTime Date);
    // Stores a downloaded security (ObjType 3) or fund (4) price held in the fields: the shared
    // row (replaced unless IsNew) and, when it is the newest, the book's latest price.
    bool SaveSecuPrice(int ObjType, const QString &Code, bool IsNew);

    // Delete old prices of funds or securities (not the indices) that no statement line uses, in
    // the book and in the shared history. The cache is not touched.
    bool PurgeFundPrices(TDateTime Date);
    bool PurgeSecuPrices(TDateTime Date);
    bool PurgeFundPricesBetween(TDateTime BeginDate, TDateTime EndDate);
    bool PurgeSecuPricesBetween(TDateTime BeginDate, TDateTime EndDate);

    Currency ObjectQuant;
    int MessureObjectID = 1;
    Currency MessureQuant;
    TDateTime PriceDate = 0;
    int ObjectID = 0;

protected:
    // Run before the statements of Save (fixed-date kinds set their date here).
    virtual void BeforeSave() {}
    // Run inside the unit of Save before the latest price is written.
    virtual bool ClearOldRows() { return true; }

    // The object's type (0 when there is no row); false when it cannot be read.
    bool ReadObjectType(int &Type);
    // The code of a security (3) or fund (4) object; empty for any other.
    QString ReadCode(int ObjectType);
    bool DeleteReplacedRows(bool PairOnly);
    bool InsertLatestRow(TDateTime Day);
    bool WriteSharedRow(int ObjType, const QString &Code, TDateTime Day, bool ReplaceOld);
    bool RunPurge(const QString &BookSql, const QString &SharedSql, const QString &Details);
};

// A bond of security types 3 and 4: price per 100 of face value.
class TBondprice : public TPrice
{
public:
    TBondprice();
    void Clear() override;
};

// A share priced in currency 2 (Shanghai B shares, NASDAQ).
class TSecuritiesPrice_HB : public TPrice
{
public:
    TSecuritiesPrice_HB();
    void Clear() override;
};

// A share priced in currency 3 (Shenzhen B shares, Hong Kong H shares).
class TSecuritiesPrice_SB : public TPrice
{
public:
    TSecuritiesPrice_SB();
    void Clear() override;
};

// An exchange rate: one unit of ObjectID in MessureObjectID, stored under the fixed date.
class TCurrencyPrice : public TPrice
{
public:
    TCurrencyPrice();
    // Deletes the pair's rows; the cache then holds the object's remaining rows.
    bool Delete() override;
    bool LoadRate(int AObjectID, int AMessureObjectID);
    // Save, dropping the rows of the inverse pair in the same unit: a rate between two currencies
    // is read either way, so the book keeps one row per pair. An inverse that is a currency's own
    // rate stays.
    bool SaveReplacingInverse();
    // A currency's own rate: the one to the renminbi that its currency row keeps (and to the book's
    // base currency, through which the reports convert). No edit of another pair deletes it.
    static bool IsOwnRate(int Curr1, int Curr2);

protected:
    void BeforeSave() override;
};

// The value of a goods item, its only price, stored under the fixed date.
class TPracPrice : public TPrice
{
public:
    TPracPrice();
    bool Delete() override; // as TCurrencyPrice

protected:
    void BeforeSave() override;
    bool ClearOldRows() override; // every earlier row of the item
};

// The price of the book's gold object, stored under the fixed date.
class TGoldPrice : public TPrice
{
public:
    TGoldPrice();
    void Clear() override;  // ObjectID := the gold object, 1 unit worth 1 of currency 1
    bool Delete() override; // the gold price is never removed: true, nothing changes
    bool LoadPrice();

protected:
    void BeforeSave() override;
};
