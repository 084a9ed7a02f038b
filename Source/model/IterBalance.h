#pragma once
// The running balance of one account register: the balance after every row and the totals of money
// in and out, filled once from the register's query and then moved row by row as the user adds,
// edits and deletes rows, so that the grid never queries the book again for its balance column.
//
// Rows are kept in key order (FormatIterKey: the row's day, then its transaction ID), which is the
// order of the registers' selects (date, then ID); balances always follow that order. Amounts and
// balances are in currency units; the totals are Currency (ten-thousandths).
//
// Use by a register: SetIDFieldName when its select names the transaction otherwise than "ID";
// Load with the grid's query and the balance before the first listed row; EndBalance := the
// account's balance over all dates (TAcctObjBalance::GetAcctBalance); then, for a posted row,
// PutItem under its new key when the row is new or its transaction ID changed, else ChangeItem from
// its old key to its new key (its date may have moved it); DeleteItem before a row is deleted;
// FindItem to show a row's Balance. User interface thread only.
#include "BusinessUT.h"
#include "JetDate.h"

#include "Currency.h"

#include <QString>

#include <memory>
#include <vector>

// The key of one register row: the day as "yyyyMMdd", then ID right-aligned in twelve characters
// ("20240305" + eleven blanks + "7" for ID 7 on 2024-03-05).
void FormatIterKey(int ID, QString &Key, TDateTime Date);
QString FormatIterKey(int ID, TDateTime Date);

// Raised for a second row under a key that is present (same day and ID).
class EIterKeyDuplicate : public ELsError
{
public:
    EIterKeyDuplicate() : ELsError(QStringLiteral("String list does not allow duplicates")) {}
    QString className() const override { return QStringLiteral("EStringListError"); }
};

// One row of a running balance.
class TSumIter : public TtvObject
{
public:
    TSumIter(double Prior, double Amount); // Balance := Prior + Amount
    // Balance := Prior + Amount; returns Balance.
    double Recalc(double Prior);

    double Amount = 0;  // the row's signed amount
    double Balance = 0; // the balance after the row
};

class TIterBalance : public TtvObject
{
public:
    TIterBalance(); // no rows, totals 0, Enabled
    ~TIterBalance() override;
    TIterBalance(const TIterBalance &) = delete;
    TIterBalance &operator=(const TIterBalance &) = delete;

    // Replaces every row by the rows of Query (DateField, IDField, AmountField; an amount that is
    // NULL counts as 0) and sets OpeningBalance; EndBalance is left as it is. Nothing happens for
    // nullptr; a closed query gives no rows. A missing column raises jet::EDatabaseError and changes
    // nothing. The query's current row is kept.
    //
    // Only the rows that the query holds already are read here (a register's query holds its first
    // screen, a query that read every row holds them all): the balances of the rows on screen are
    // known at once. The rest is read from the same open query when a later row, the totals or a
    // change is asked for. Two rows of one key raise EIterKeyDuplicate: from Load among the rows it
    // reads, later from the call that reads the rest (the rows read stay then, and no more are read).
    // A query that is closed, opened again or destroyed before the rest is read gives no further rows.
    void Load(TBaseQuery *Query, Currency OpeningBalance);
    // The row under Key; nullptr when there is none. A row pointer stays valid until the next change.
    TSumIter *FindItem(const QString &Key);
    // A new row under Key (or ChangeItem(Key, Key, Amount) when Key is present); the totals and
    // EndBalance take Amount, every later balance moves. Returns the row under Key.
    TSumIter *PutItem(const QString &Key, double Amount);
    // Moves the row of OldKey to NewKey with Amount: the totals and EndBalance lose the old amount
    // and take the new one, and balances are recomputed from the lower of the two positions.
    // Nothing happens when OldKey is absent. A NewKey that another row has raises EIterKeyDuplicate
    // and changes nothing.
    void ChangeItem(const QString &OldKey, const QString &NewKey, double Amount);
    // Removes the row of Key: the totals and EndBalance lose its amount and later balances move.
    // Nothing happens when Key is absent.
    void DeleteItem(const QString &Key);
    void SetIDFieldName(const QString &Name);
    // Frees every row; InSum and OutSum := 0.
    void Clear();
    // Balances from row FromIndex (negative: 0) to the last, starting from the balance of the row
    // before it (OpeningBalance for row 0).
    void Recalc(int FromIndex);

    // The rows in key order (reading the rest of the query's rows as far as asked).
    int Count();
    QString Key(int Index);
    TSumIter *Item(int Index);
    int IndexOf(const QString &Key); // -1 when absent

    // Total of the negative amounts, as a positive number, and of the amounts that are 0 or more
    // (reading the rest of the query's rows first).
    Currency OutSum();
    Currency InSum();
    // The totals of every row of the query given to the last Load, known without its rows (summed
    // by the book): the rows read later no longer add to them; row changes still move them.
    void SetTotals(Currency In, Currency Out);
    // After SetTotals: the same rows in the reverse order (newest first) on Query, kept open by the
    // caller. FindItem then finds a row beyond those read from the front by reading from the back,
    // its balance counted back from the closing balance (OpeningBalance + InSum - OutSum), so the
    // newest rows' balances are known without reading the rest. Reading from the back stops where
    // it meets the rows read from the front. Rows that do not come in exact reverse key order are
    // left to the front.
    //
    // A change of rows beyond those read from the front reads nothing from the front: the row is
    // kept aside (added, or a row of the query marked gone) and taken in where the front reaches
    // it; meanwhile its balance, and those of the newest rows, are counted back from the closing
    // balance over the rows read from the back. A change whose place the back cannot reach (no
    // query from the back, rows out of order) reads every row from the front first.
    void LoadNewestFirst(TBaseQuery *Query);
    Currency EndBalance; // the account's ending balance: set by the register, moved by every row change
    bool Enabled = true; // the register adds and changes rows only while it is true
    Currency OpeningBalance; // the balance before the first row
    QString DateField = QStringLiteral("TransDate");
    QString IDField = QStringLiteral("ID");
    QString AmountField = QStringLiteral("IterBala");

private:
    // A row's key: the twenty characters of FormatIterKey in place (no allocation for the tens of
    // thousands of rows of a register), any other text as itself.
    struct RowKey
    {
        static constexpr int Size = 20;
        char fixed[Size] = {};
        QString other; // used when the key is not twenty Latin-1 characters
        bool isFixed = true;

        static RowKey from(const QString &Key);
        QString text() const;
    };
    static int compareKeys(const RowKey &A, const RowKey &B);
    struct Entry
    {
        RowKey Key;
        TSumIter Item{0.0, 0.0};
    };

    // The position of Key among the rows read, or where it would go.
    size_t LowerBound(const RowKey &Key) const;
    void AddToTotals(double Amount, int Sign);
    int Insert(const RowKey &Key, double Amount); // the new row's index; the key must be absent
    // Reads further rows of the query: until Count rows are held, until a key not below Key has been
    // read, or to the end (the defaults).
    void ReadOn(size_t Count = size_t(-1), const RowKey *Key = nullptr);
    void ReadAll() { ReadOn(); }
    bool ReadRows(size_t Limit); // appends up to Limit rows from the query; false at its end
    void FinishReading();        // sorts rows that came out of order, checks keys, computes balances

    std::vector<Entry> m_items;
    // The key of the last row the front has read (rows of the query up to it are in m_items or
    // were deleted there; the query's rows above it are not read yet); none before the first.
    RowKey m_readUpTo;
    bool m_readAny = false;
    // Row changes above m_readUpTo while the front still reads, both in key order: rows added
    // (none of them in the query) and rows of the query deleted (with their amounts). The front
    // takes them in as it reads past them; both are empty once the front has read everything.
    std::vector<Entry> m_added;
    std::vector<Entry> m_removed;
    bool Beyond(const RowKey &Key);   // Key is above the rows read from the front, which reads on
    void SourceGone();                // the front reads no more: the rows added join it
    void TakeAdded(const RowKey *Below); // moves rows added below Below (all: nullptr) to the front
    enum class Place { Front, Added, Back, Absent, Unknown };
    // Where the row of Key is: among the rows read from the front, the rows added, the query's rows
    // read from the back; Absent when it is nowhere; Unknown when that cannot be told without
    // reading the front. At is its index in the list named.
    Place Locate(const RowKey &Key, size_t &At);
    Place LocateReading(const RowKey &Key, size_t &At); // Locate, reading the front when it must
    void Remove(Place Where, size_t At); // takes the row out; the totals and EndBalance lose it
    void Add(const RowKey &Key, double Amount); // the key must be absent
    qint64 ChangesAbove(const RowKey &Key) const; // the rows added less those deleted, above Key
    Currency m_outSum;
    Currency m_inSum;
    // The data set that still has rows to give (while it lives), the open they belong to and the
    // rows taken from it.
    jet::DataSet *m_source = nullptr;
    std::weak_ptr<const void> m_sourceLife;
    quint64 m_sourceOpen = 0;
    int m_taken = 0;
    bool m_ordered = true; // the rows came in key order so far
    bool m_totalsGiven = false; // SetTotals: the totals cover the rows not read yet

    // The rows read from the back (LoadNewestFirst), newest first, and where they come from.
    // The rows of the query above the front read from the back as far as Key (false when that is
    // not possible: then the front must be read).
    bool TailReaches(const RowKey &Key);
    // The balance after a row above the front: the closing balance less every later row's amount.
    TSumIter *BalanceBeyond(Place Where, size_t At);
    bool ReadTail(size_t Limit); // appends up to Limit rows from the back; false when no more come
    void DropTail();
    struct TailEntry
    {
        RowKey Key;
        TSumIter Item{0.0, 0.0};
        qint64 After = 0; // the sum of the amounts of the query's rows after it (ten-thousandths)
    };
    std::vector<TailEntry> m_tail;
    bool m_tailComplete = false; // every row of the query was read from the back
    jet::DataSet *m_tailSource = nullptr;
    std::weak_ptr<const void> m_tailLife;
    quint64 m_tailOpen = 0;
    int m_tailTaken = 0;
};
