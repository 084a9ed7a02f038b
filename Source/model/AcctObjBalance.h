#pragma once
// The balance and holdings cache: one item per (account, object) pair holding the sum of its
// statement lines, so that balances need no SQL. Transaction saves and deletes move it line by line
// through ChangeBalance.
//
// This is the small first form of the cache: it follows the deltas of the transactions (with the
// item rules below) and can be read back. Loading it from the book, the insurance rule for Counts,
// the book switch UseBalanceCache and the balance and conversion queries come with the full cache.
#include "JetDate.h"
#include "tvObject.h"

#include <QString>

#include <map>
#include <memory>

// One cached (account, object) pair. Quantities are in currency units (or units of the object).
class TAcctObjBalanceItem : public TtvObject
{
public:
    double LastSum = 0;     // over all dates, future lines included
    double CurrenctSum = 0; // up to and including today
    double LastCost = 0;
    bool Counts = true;
    QString Name;
    int AcctID = 0;
    int TransObjectID = 0;
    QString CurrName;
    int CurrType = 0;
    QString TransName;
};

class TAcctObjBalance : public TtvObject
{
public:
    TAcctObjBalance();
    ~TAcctObjBalance() override;
    TAcctObjBalance(const TAcctObjBalance &) = delete;
    TAcctObjBalance &operator=(const TAcctObjBalance &) = delete;

    // The delta of one statement line, Amount in units (the line's ten-thousandths / 10000). A line
    // dated later than today (today at 00:00) moves LastSum only. An item that the change brings to
    // exactly 0 in both sums is removed (nullptr); a new item stays even at 0, so Amount 0 gets or
    // makes the pair's item.
    TAcctObjBalanceItem *ChangeBalance(int AcctID, int ObjectID, TDateTime Date, double Amount);
    // The pair's item, made when missing.
    TAcctObjBalanceItem *GetOrAddItem(int AcctID, int ObjectID);
    TAcctObjBalanceItem *FindItem(int AcctID, int ObjectID) const; // nullptr when not cached
    bool DeleteItem(int AcctID, int ObjectID);                      // true when an item was removed
    void Clear();
    int Count() const { return int(m_items.size()); }

    // The account and the object, each right-aligned in ten characters.
    static void MakeKey(int AcctID, int ObjectID, QString &Key);

private:
    // Sorted by key: by account, then by object.
    std::map<QString, std::unique_ptr<TAcctObjBalanceItem>> m_items;
};

// The cache of the open book; nullptr while no book is open.
extern TAcctObjBalance *AcctObjBalance;
