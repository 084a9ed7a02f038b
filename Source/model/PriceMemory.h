#pragma once
// The latest price of every object of the open book, in memory: what one unit of an object is worth
// in another object, directly, through currency object 1 (the reference of every stored exchange
// rate) or through the object's own currency. Every money figure on screen is a quantity times
// GetRate, so GetRate reads memory only.
//
// One process-wide instance (PriceMemory) serves the open book: made by the first book open and
// kept across books, filled by Load at every open, kept current by every price save, cleared when
// the book closes. User interface thread only.
#include "BusinessUT.h"

#include "Currency.h"
#include "JetDate.h"

#include <vector>

// One cached price: ObjectQuant units of ObjectID are worth MessureQuant units of MessureObjectID
// on PriceDate.
struct TPriceRec
{
    TDateTime PriceDate = 0;
    int MessureObjectID = 0;
    Currency MessureQuant;
    int ObjectID = 0;
    Currency ObjectQuant;
};

class TPriceMemory : public TtvObject
{
public:
    TPriceMemory(); // empty; the query binds to CurrentConnection
    ~TPriceMemory() override;
    TPriceMemory(const TPriceMemory &) = delete;
    TPriceMemory &operator=(const TPriceMemory &) = delete;

    void Clear();
    // Refills the cache from the book's latest prices (TBStdPrice) of objects that still exist,
    // keeping the newest price of each (object, measure object) pair. A failing read is logged and
    // the cache keeps what was read.
    void Load();
    // Rewrites the book's latest prices of securities and funds from the shared price history: each
    // gets the newest shared price of its code; one without any loses its book price. All or
    // nothing: false (the book as it was) when a statement fails. The cache is not touched; Load
    // follows.
    bool SyncSecuPrices();
    // Replaces the cached prices of one object by its rows in TBStdPrice (none left: the object has
    // no cached price). Used after a price of the object was deleted or a save was undone, so that
    // the cache falls back to what the book still holds.
    void ReloadObject(int ObjectID);

    // The value of one unit of ObjectID in units of MessureObjectID; 1 when nothing is known.
    double GetRate(int ObjectID, int MessureObjectID) const;
    // Whether GetRate finds a rate for the pair along any of its ways (equal IDs count as known),
    // so that a caller can tell a real rate of 1 from the answer for an unknown one.
    bool IsRateKnown(int ObjectID, int MessureObjectID) const;
    // Stores a price: a goods item (IsGoods) first loses its other prices; the pair's record is
    // replaced unless it is newer than PriceDate. Raises the data-change counter.
    void PutPrice(int ObjectID, int MessureObjectID, TDateTime PriceDate, Currency ObjectQuant, Currency MessureQuant,
                  bool IsGoods);
    // The cached price per unit of exactly this pair (not the reversed one), rounded to four
    // places, and its date. False (Price 1, PriceDate 0) when absent or when the IDs are equal.
    bool GetLatestPrice(int ObjectID, int MessureObjectID, Currency &Price, TDateTime &PriceDate) const;
    // Removes every cached record of ObjectID, whatever its measure object.
    void RemoveObject(int ObjectID, int MessureObjectID = 0);

    void AddRecord(const TPriceRec &Rec);
    const TPriceRec &GetRecord(int Index) const { return Items.at(static_cast<size_t>(Index)); }
    int IndexOf(int ObjectID, int MessureObjectID) const; // -1 when absent
    int Count() const { return static_cast<int>(Items.size()); }
    // The rate of A in B from the first record of the pair in either orientation; false (Rate 1)
    // when A = B or no usable record exists. A record that would divide by zero is no rate.
    bool FindRate(int A, int B, double &Rate) const;
    // The measure object of the first record of ObjectID; else the currency the object lists
    // record for it (securities, funds, bonds); else -1.
    int FindMeasureObject(int ObjectID) const;

    std::vector<TPriceRec> Items;
    TLsQuery *Query;
};

// The open book's cache; nullptr until the first book opens.
extern TPriceMemory *PriceMemory;
