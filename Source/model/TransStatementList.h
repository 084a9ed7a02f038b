#pragma once
// The statement lines of a transaction: what it does to each (account, object) pair.
#include "Currency.h"
#include "tvObject.h"

#include <QString>

#include <vector>

// One line. Amount is the change of the account's quantity of the object (money for a currency,
// units for a holding), positive in and negative out. AcctID -1 is the world outside the book; -N
// (N > 1) is the counter-line of an income or expense that belongs to account N.
struct TStatement
{
    int AcctID = 0;
    int CategoryID = 0;    // 0: none
    int TransObjectID = 0; // a currency for money lines, else the held object
    Currency Amount;
    Currency Cost; // change of the holding's cost
    Currency ESum; // on a holdings line, the money that went in (negative) or came out (positive)
    QString Description;

    bool operator==(const TStatement &) const = default;
};

// The lines of one transaction in insertion order, each held as a copy.
class TTransStatementList : public TtvObject
{
public:
    // The most slots the list can ever hold.
    static constexpr int MaxCapacity = 67108863;

    TTransStatementList() = default;
    ~TTransStatementList() override;
    TTransStatementList(const TTransStatementList &) = default;
    TTransStatementList &operator=(const TTransStatementList &) = default;

    // Appends a copy and returns its index.
    int Add(const TStatement &Statement);
    // Copies line Index out. An index outside the list is written to the error log and gives an
    // empty line and false.
    bool GetItem(int Index, TStatement &Statement) const;
    // Overwrites line Index with a copy. An index outside the list is written to the error log and
    // changes nothing (false).
    bool SetItem(int Index, const TStatement &Statement);
    // Removes every line and releases the slots (Count and Capacity 0).
    virtual void Clear();

    int Count() const { return int(m_items.size()); }
    int Capacity() const { return m_capacity; }
    // Read access for loops that stay inside 0 .. Count - 1.
    const TStatement &operator[](int Index) const { return m_items[size_t(Index)]; }

protected:
    // Makes room for more lines: +4 slots while the capacity is 8 or less, +16 up to 64, then a
    // quarter of the capacity.
    virtual void Grow();

private:
    void LogIndexError(int Index) const;

    std::vector<TStatement> m_items;
    int m_capacity = 0;
};
