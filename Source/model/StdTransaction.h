#pragma once
// The base of every transaction kind: one header row and its statement lines in one of three pairs
// of tables (recorded, settled, planned). Each kind turns its own fields into header values and
// lines in its Save, then calls this Save, and reads them back in its Load.
#include "BusinessUT.h"
#include "JetDate.h"
#include "TransStatementList.h"
#include "TransType.h"

#include <QString>

#include <memory>

// A transaction's category and kind. The header's TransType and CategoryID columns are written from
// here.
class TTransCategory : public TtvObject
{
public:
    int CategoryID = 0; // 0: none
    quint8 TransType = 0; // a TTransType code
};

class TStdTransaction : public TBaseObject
{
public:
    // On the recorded tables. Kinds call their own Clear as the last step of their constructors.
    TStdTransaction();
    // On the tables of TableKind (0 recorded, 1 settled, 2 planned); another value leaves the table
    // names empty.
    explicit TStdTransaction(TTransTableKind TableKind);
    ~TStdTransaction() override;

    // The instance of the kind's class on the tables of TableKind; nullptr for a code without a
    // class.
    static std::unique_ptr<TStdTransaction> CreateByTransType(int TransType, TTransTableKind TableKind);
    // Reads the kind of header row ID, makes its class and loads the row. nullptr when there is no
    // such row ("该交易ID不存在" in the error log) or no class for its kind.
    static std::unique_ptr<TStdTransaction> LoadByID(int ID, TTransTableKind TableKind);
    // Makes the class of TransType and loads row ID as seen from account AcctID (LoadForAcct);
    // nullptr for a code without a class.
    static std::unique_ptr<TStdTransaction> LoadByType(int ID, TTransTableKind TableKind, int TransType, int AcctID);

    // Reads the header and the lines. False for ID 0 and when the book cannot be read. A header ID
    // without a row gives empty fields, ID 0, no lines and true.
    bool Load(int ID) override;
    // Writes the header and all lines as one unit: either all of it is stored or the book, the
    // balance cache and the object's ID stay as they were (false, the cause in the error log).
    // Updates the header row of ID when the current header table has it, else inserts one and takes
    // its ID. On the recorded tables the old lines leave the balance cache and the new ones enter
    // it once the unit is stored. Run inside a caller's own unit, Save's part becomes a savepoint and
    // the cache moves when that part is stored: a caller that then rolls its unit back must reload
    // the cache.
    bool Save() override;
    void Clear() override;
    // Removes the lines and the header as one unit; the recorded lines leave the balance cache. False
    // for ID 0 and when the book refuses (nothing changes then).
    bool Delete() override;
    // Loads the transaction as seen from one account; kinds that show an account's side override
    // it. The base simply loads.
    virtual bool LoadForAcct(int ID, int AcctID);

    // Switches to the tables of TableKind; other values are ignored.
    void SetTableKind(TTransTableKind TableKind);
    // True on the planned tables: plan templates, which change no account.
    bool IsOnPlannedTables() const;
    // A new transaction (ID <= 0) takes any Date. A stored one keeps its date unless Date is one day
    // or more away from it, so a time on the same day does not move it.
    void SetTransDate(TDateTime Date);
    // Fills List with the lines of TransID from the current line table, in line order. False for
    // TransID 0 (List untouched) and when the lines cannot be read.
    bool LoadStatements(int TransID, TTransStatementList &List);
    // Saves a stored transaction (of any table kind) as a new recorded transaction; afterwards the
    // object is that transaction. False when ID is not positive or the save fails (the object then
    // keeps its ID and tables).
    bool SaveAsRecorded();

    QString TransTable;     // header table of the current table kind
    QString StatementTable; // line table of the current table kind
    bool KeepUpdateTime = false; // Save writes UpdateTime instead of the current time
    int DescLimit = 100;         // longest Description in GBK bytes
    TDateTime TDate = 0;         // stored without a time of day
    double Price = 0;            // stored with four decimals
    Currency Commission;
    Currency Commission2;
    Currency TotalFee; // stored rounded to two decimals
    int TransBID = 0;  // subscription link, 0 otherwise
    Currency FiscalFee;
    Currency TransFee;
    Currency TackFee;
    int ChargeMode = 0; // fund fee charging: 0 front-end, 1 back-end
    TTransCategory Category;
    TDateTime UpdateTime = 0; // when the header was last written (not kept for planned rows)
    TTransStatementList Statements;
    int ItemID = 0; // read from the header, never written by Save (the loan kinds write it)
    int PersonID = 0;
    QString Description;
    QString FIID; // the record's identifier at an online bank
    int AcctNo1 = 0;
    int AcctNo2 = 0;
    int AssetID1 = 0;
    int AssetID2 = 0;
    Currency Sum1;
    Currency Sum2;

private:
    struct TBalanceDelta
    {
        int AcctID;
        int ObjectID;
        TDateTime Date;
        double Amount;
        double Cost;
    };

    // The lines of TransID and the TransDate of the last line read (0 when none).
    bool ReadLines(int TransID, TTransStatementList &List, TDateTime &LastDate);
    bool OnRecordedTables() const;
    static void ApplyBalanceDeltas(const std::vector<TBalanceDelta> &Deltas);
};

// While one lives, the saves of transactions run inside the caller's own unit without a savepoint
// each: a save that fails may leave part of its rows, and the caller rolls its whole unit back (an
// import of many transactions, all or nothing). Without an open unit a save keeps its own.
class TSavesInCallersUnit
{
public:
    TSavesInCallersUnit();
    ~TSavesInCallersUnit();
    TSavesInCallersUnit(const TSavesInCallersUnit &) = delete;
    TSavesInCallersUnit &operator=(const TSavesInCallersUnit &) = delete;
    static bool Active();
};

// A kind that only differs from its base by its code (and sometimes its object): the class, and its
// constructors and Clear. ClearObject is a statement run after the code is set (or nothing).
#define LS_TRANS_KIND(Name, Base)                                                                                      \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        Name();                                                                                                        \
        explicit Name(TTransTableKind TableKind);                                                                      \
        void Clear() override;                                                                                         \
    };
#define LS_TRANS_KIND_IMPL(Name, Base, Kind, ClearObject)                                                              \
    Name::Name() : Name(TransTableRecorded) {}                                                                         \
    Name::Name(TTransTableKind TableKind) : Base(TableKind) { Name::Clear(); }                                         \
    void Name::Clear()                                                                                                 \
    {                                                                                                                  \
        Base::Clear();                                                                                                 \
        Category.TransType = Kind;                                                                                     \
        ClearObject                                                                                                    \
    }
