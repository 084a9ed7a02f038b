#pragma once
// The balance and holdings cache. The book keeps no balance column: every balance and holding is a
// sum of statement lines per (account, object). The cache holds those sums in memory, one item per
// pair, so that balances need no SQL. It is loaded by one select when a book opens
// (InitAcctObjBalance, again after an import), moved line by line by every transaction save and
// delete (ChangeBalance), and reloaded whole (Refresh) after the few operations whose effect cannot
// be told line by line (warrant transactions, deleting or writing off an account).
//
// Invariant kept by ChangeLineBalance: after any series of saves and deletes the cache holds what a
// fresh load would give (the same pairs, quantities and cost, and the same costs left by pairs that
// hold nothing, see LeftCosts). Therefore it follows only the lines
// of accounts (AcctID
// above 0: the counter-lines of the world outside are nobody's holdings), follows the lines' cost as
// well as their amounts, keeps non-saving insurance policies at 0 as the load does, and keeps every
// sum rounded to ten-thousandths (a holding that runs out is exactly 0 and leaves the cache, as the
// load leaves it out; a line never makes a pair at 0). Only account code that asks ChangeBalance
// for a pair's item with Amount 0, to fill it in itself, keeps an item at 0.
//
// One process-wide instance (AcctObjBalance) serves the open book: InitAcctObjBalance makes it,
// FreeAcctObjBalance frees it when the book closes. User interface thread only.
#include "BusinessUT.h"
#include "JetDate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>

namespace jet {
class DataSet;
}

// One cached (account, object) pair. Quantities are in currency units for a currency object, else
// in shares, units, face value or pieces.
class TAcctObjBalanceItem : public TtvObject
{
public:
    // The object's stored name (TBStdTransObject.ObjName), read once when TransName is empty.
    void GetObjName(QString &AName);
    void SetObjName(const QString &AName) { TransName = AName; }

    double LastSum = 0;     // over all dates, future lines included
    double CurrenctSum = 0; // lines dated up to and including today
    double LastCost = 0;    // sum of the lines' Cost over all dates, as loaded
    bool Counts = true;     // false for an insurance policy that is not a saving policy: sums held at 0
    QString Name;           // the account's name
    int AcctID = 0;
    int TransObjectID = 0;
    QString CurrName; // name of the account's currency
    int CurrType = 0; // the account's currency; 0 until known (GetAcctBalance fills it)
    QString TransName; // the object's name; empty until known
};

// The items with their keys, as CopyItemsTo hands them out.
using TAcctObjBalanceItemList = QList<std::pair<QString, TAcctObjBalanceItem *>>;

// The cost that the lines of an (account, object) pair leave when the pair holds nothing (both
// quantities 0, so the cache has no item for it), in units: a cost-reducing dividend booked after the
// last sale, a sale booked before the purchase it came from. Keyed by (account, object).
using TLeftCosts = std::map<std::pair<int, int>, double>;

// One row of the holdings reports and charts: a text with an integer amount (hundredths or whole
// units, as the operation says).
struct TStringValue
{
    QString Text;
    qint64 Value = 0;
};
using TStringValueList = QList<TStringValue>;

// One security of the cost-against-value report, in the currency of the accounts asked for.
struct TCostPriceRec
{
    QString Name;     // the security's name
    double Cost = 0;  // total cost
    double Value = 0; // market value
};
using TCostPriceList = QList<TCostPriceRec>;

class TAcctObjBalance : public TtvObject
{
public:
    TAcctObjBalance(); // empty; the column names of the load, no SQLText
    ~TAcctObjBalance() override;
    TAcctObjBalance(const TAcctObjBalance &) = delete;
    TAcctObjBalance &operator=(const TAcctObjBalance &) = delete;

    // Clears the cache and fills it from Result, or, when Result is nullptr, from SQLText run on the
    // cache's own query. A result without the account, object and sum columns (a load the book
    // refused) leaves the cache empty.
    void Refresh(jet::DataSet *Result = nullptr);

    // The delta of one statement line, Amount and Cost in units (the line's ten-thousandths / 10000).
    // A line dated later than today at 00:00 moves LastSum only (and LastCost, which is over all
    // dates). A pair not cached yet gets a new item, which stays even when both sums are 0 (so
    // Amount 0 gets or makes the pair's item); a cached item that the change brings to exactly 0 in
    // both sums is removed (nullptr). An item that does not count (a non-saving insurance policy)
    // holds 0 in every sum. Lines of AcctID 0 or below are no account's holdings: nullptr, nothing
    // changes. Nothing happens (nullptr) while the book's UseBalanceCache is off. Never throws.
    TAcctObjBalanceItem *ChangeBalance(int AcctID, int ObjectID, TDateTime Date, double Amount, double Cost = 0);
    // The same for one stored statement line (transaction saves, deletes and cost recomputations):
    // a pair not cached yet that the line leaves at 0 in both sums gets no item (nullptr), so the
    // cache keeps no pair that a load would leave out. Only account code that wants a pair's item
    // to fill in itself calls ChangeBalance with Amount 0.
    TAcctObjBalanceItem *ChangeLineBalance(int AcctID, int ObjectID, TDateTime Date, double Amount, double Cost = 0);
    // The pair's item, made when missing: a new item outside a load counts unless the account is a
    // non-saving insurance policy (TBInsure.AsSave false).
    TAcctObjBalanceItem *GetOrAddItem(int AcctID, int ObjectID);
    TAcctObjBalanceItem *FindItem(int AcctID, int ObjectID) const; // nullptr when not cached
    // True when an item was removed; false when there was none or the switch is off.
    bool DeleteItem(int AcctID, int ObjectID);
    // Appends every key with its item, in key order. The items stay the cache's: valid until the
    // next change or reload.
    void CopyItemsTo(TAcctObjBalanceItemList &List) const;
    // TransName of every item of ObjectID (nothing while the switch is off).
    void SetObjectName(int ObjectID, const QString &AName);
    // The costs left by pairs that hold nothing, as a fresh load finds them (each a sum of the cost
    // of the pair's lines with a transaction, of an account that counts and of an existing object,
    // not 0): no item stands for such a pair, yet the sum of the cost of an object's lines over all
    // accounts is the items' LastCost and these together.
    const TLeftCosts &LeftCosts() const { return m_leftCosts; }
    // The holding's cost over all dates as a recomputation of its cost found it: its item's LastCost,
    // or, for a pair that holds nothing, its left cost (none when Cost is 0). Nothing while the
    // switch is off.
    void SetHoldingCost(int AcctID, int ObjectID, double Cost);

    // The account's balance in its own currency: each cached holding (over all dates, or up to
    // today) at the latest price of its object in the account's currency (a security or fund that
    // has none at its latest deal's price). 0 without items.
    double GetAcctBalance(int AcctID, bool AllDates);
    // Sum, in the account's currency, converted to CurrType at the latest rate; 0 for Sum 0. The
    // account's currency comes from its items, else from its row; an unknown account uses rate 1.
    double ConvertAcctSum(int AcctID, int CurrType, double Sum);

    // Holdings values for the investment reports (AcctObjValues.cpp). They read the cached items,
    // skip the items of hidden accounts and put integers truncated toward zero into the rows.
    //
    // The eight rows of the portfolio chart in CurrType, in whole units: "其它投资" (securities of
    // other types), "上市基金" (listed funds, security types 5 and 6), "股票" (types 3 and 4),
    // "上市股票" (shares, types 1 and 2), "基金", "国债", "外汇投资" (holdings of foreign-exchange
    // accounts), "证券资金" (the cash of securities, bond and fund accounts). List is cleared first.
    void GetInvestDistribution(TStringValueList &List, int CurrType);
    // One row per treasury bond used in the book, in hundredths of CurrType, counting the accounts
    // of currency AcctCurrType; a bond without such holdings gives an empty name and 0. Appended.
    void GetBondValues(TStringValueList &List, int CurrType, int AcctCurrType);
    // One row per fund used in the book: holdings of accounts of currency AcctCurrType at the fund's
    // latest shared net value on or before Date (1 when none), in hundredths. Appended.
    void GetFundValues(TStringValueList &List, int CurrType, int AcctCurrType, TDateTime Date);
    // One row per security of class SecuKind (TDicList::OpenBondList) that some visible account
    // holds: at cost, or at the latest shared price on or before Date (none: 100 for exchange
    // bonds, which are quoted per 100 of face value, else 1), in hundredths of the book's base
    // currency (callers pass it as CurrType). Appended.
    void GetSecuValues(TStringValueList &List, int CurrType, int SecuKind, TDateTime Date, bool AtCost);
    // One record per security held in visible accounts of currency CurrType, from the book's lines
    // up to Date: total cost and value at the latest shared price on or before Date. Appended.
    void GetSecuCostValues(TCostPriceList &List, int CurrType, TDateTime Date);

    void Clear();
    int Count() const { return int(m_items.size()); }
    // The account and the object, each right-aligned in ten characters ("%10d%10d").
    static void MakeKey(int AcctID, int ObjectID, QString &Key);

    // The query on the open book (CurrentConnection), made on first use; nullptr while no book is
    // open.
    TLsQuery *GetQuery();

    // The columns that Refresh reads; NameField and AcctField may be empty (not read; AcctID -1).
    QString KeyObjField = QStringLiteral("transobjectid");
    QString LastSumField = QStringLiteral("LastSum");
    QString CurrentSumField = QStringLiteral("CurrenctSum");
    QString NameField = QStringLiteral("name");
    QString AcctField = QStringLiteral("acctid");
    QString ObjField = QStringLiteral("transobjectid");
    QString ObjNameField = QStringLiteral("transname");
    QString CurrTypeField = QStringLiteral("currtype");
    QString CurrNameField = QStringLiteral("currname");

    bool Loading = false; // true only inside Refresh
    QString SQLText;      // the select that Refresh(nullptr) runs
    // When SQLText is the standard load of some day (AcctObjBalanceLoadSQL), Refresh(nullptr) gives
    // its result by one forward walk of the lines in file order, summed per pair here in exact
    // ten-thousandths, instead of the database's sort of every line by pair. Off: the select runs
    // as written (the tests compare both).
    bool WalkStandardLoad = true;
    // The walk of the standard load makes a checkpoint of the lines' sums in a writable book when it
    // has none worth reading (BalanceMark.h); a walk reads a valid one in any case.
    bool MakeMark = false;

private:
    using TItems = std::map<QString, std::unique_ptr<TAcctObjBalanceItem>>;

    TAcctObjBalanceItem *AddItem(const QString &Key, int AcctID);
    // Removes the item of a pair that holds nothing; the cost its lines leave stays as its left cost.
    void DropEmptyItem(TAcctObjBalanceItem *Item);
    TAcctObjBalanceItem *Move(int AcctID, int ObjectID, TDateTime Date, double Amount, double Cost, bool KeepNewItem);
    void Load(jet::DataSet &Result);
    // The standard load for the day Today as one walk of the lines (see WalkStandardLoad).
    void WalkLines(TDateTime Today);
    // The account's currency from its row; false when it has no row or the book cannot tell.
    bool ReadAcctCurrType(int AcctID, int &CurrType);

    TItems m_items;
    TLeftCosts m_leftCosts;
    std::unique_ptr<TLsQuery> m_query;
};

// The load select of InitAcctObjBalance for the day Today: one row per (account, object) with lines,
// columns ObjectTypeID, TransObjectID, AcctID, AcctType, CurrType, Zero, currname, Name, LastSum,
// LastCost, CurrenctSum, transname (money in currency units).
QString AcctObjBalanceLoadSQL(TDateTime Today);
// True when SQL is AcctObjBalanceLoadSQL of some day, which goes to Today.
bool IsAcctObjBalanceLoadSQL(const QString &SQL, TDateTime &Today);

// Builds the load select for today, makes the process-wide cache when there is none, loads it and
// lets the accounts reach it (SetAcctBalanceCacheLink). Run at every book open and after an import.
void InitAcctObjBalance();
// The amount of a statement line (alias Line, of transaction alias Header) as the cache counts it:
// the category-23 line of a warrant given up (kind 65) counts 0.
QString CountedAmountSQL(const char *Line, const char *Header);
// Reloads an existing cache from the book (after a unit that had moved it was undone); nothing
// when there is no cache.
void ReloadAcctObjBalance();
// Frees the process-wide cache and unhooks it from the accounts (the book closes).
void FreeAcctObjBalance();
// The book's settings record whose UseBalanceCache switches the cache; nullptr (the default): on.
// Not owned; the book object sets it when it makes its settings record.
void SetAcctObjBalanceSetting(const TBusiSetting *Setting);

// The objects that the listed accounts (IDs as decimal text) hold according to the process-wide
// cache, as an SQL in-list: "-1" for an empty list, else "-2," + the object IDs + "-1" (for instance
// "-2,5,17,-1"; "-2,-1" when they hold nothing).
void GetHeldObjectIDs(const QStringList &AcctIDs, QString &IDs);

// Reorders List ascending by Value; among equal values, a row that came later ends up first.
void SortStringsByObject(TStringValueList &List);

// The cache of the open book; nullptr while no book is open.
extern TAcctObjBalance *AcctObjBalance;
