#pragma once
// Settling a book: the recorded history up to a date is replaced by one opening entry per
// (account, object), so that the book shrinks while every balance, holding and cost stays.
//
// History is only ever deleted after a backup of the book has been made and read back (it opens and
// holds the same transactions and lines as the book), and the whole settlement runs as one
// all-or-nothing unit: either the history is gone and the opening entries are in, or the book is as
// it was. SettleBook is the one call the settlement page needs; Settle is the data step alone for a
// caller that writes its own opening entries (it too needs the verified backup first).
//
// User interface thread only.
#include "BusinessUT.h"
#include "JetDate.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TBook;

// One collected sum: the lines of one (account, object) up to and including the settlement date.
struct TCheckBookItem
{
    int AcctID = 0;        // always above 0
    int AcctType = 0;      // the account's kind; 0 when the account row is missing
    int TransObjectID = 0; // the object of the lines
    int ObjType = 0;       // the object's ObjectTypeID; 0 when the object row is missing
    TDateTime MaxTransDate = 0;
    double tAmount = 0; // sum of the lines' Amount, in units
    double tCost = 0;   // sum of the lines' Cost, in units
};

// Called after each opening entry is written: Done of Total.
using TSettleProgress = std::function<void(int Done, int Total)>;

class TCheckBook : public TtvObject
{
public:
    TCheckBook();
    ~TCheckBook() override;
    TCheckBook(const TCheckBook &) = delete;
    TCheckBook &operator=(const TCheckBook &) = delete;

    // Only the date part is used.
    void SetSettleDate(TDateTime Date);
    TDateTime GetSettleDate() const { return SettleDate; }

    // Backs the open book up to BackupFile (empty: the book's settlement backup name) with
    // TBook::BackupBook, which asks before it replaces an existing file, and reads the backup back:
    // it must open and hold as many transactions and lines as the book. False (the cause in the
    // error log) when any of that fails; nothing in the book changes either way.
    bool MakeVerifiedBackup(TBook &Book, const QString &BackupFile);

    // The data step: collects the sums up to the settlement date (as the balances count the lines:
    // lines of a transaction only, a given-up warrant's category-23 line as 0) and deletes those
    // lines and the headers dated up to it that have no lines left, as one unit, then reloads the balance cache. Refuses (false, nothing
    // deleted, no sums) without a verified backup of the book as it stands now, for a settlement
    // date that is not valid or lies after today, or when the book refuses a statement. A verified
    // backup serves one settlement.
    bool Settle();

    // The whole settlement: MakeVerifiedBackup, then in one unit the sums, the deletes and one
    // opening entry per sum (dated the day before the settlement date; see the source for the
    // kinds), checked to leave every (account, object) quantity and cost as it was, over all dates,
    // up to today and without the subscription reserves (so a book with a reserve still open at the
    // settlement date is not settled at that date). Afterwards the balance cache is reloaded. False when any step fails: the
    // history is then untouched and GetCount is 0. Progress, when given, follows the entries.
    bool SettleBook(TBook &Book, const QString &BackupFile, const TSettleProgress &Progress = {});

    // The sums of the last successful Settle or SettleBook, in the order of the select.
    int GetCount() const { return int(Items.size()); }
    // Copies one sum into Rec; Rec is left as it was for an Index out of range.
    void GetItem(int Index, TCheckBookItem &Rec) const;
    // The backup that the last MakeVerifiedBackup made and checked; empty before.
    QString GetBackupFile() const { return m_backupFile; }

    // The opening entry's kind for one sum: by object type and account kind.
    static int OpeningTransType(int ObjType, int AcctType, double Amount);
    // The opening entry's description for the settlement date.
    static QString OpeningDescription(TDateTime SettleDate);

private:
    struct TBookCounts
    {
        qint64 Transactions = -1;
        qint64 Statements = -1;
        bool operator==(const TBookCounts &) const = default;
    };

    bool CheckSettleDate() const;
    bool ReadCounts(TBookCounts &Counts);
    bool BackupStillCurrent();
    // Collects the sums into Items and deletes the settled history; inside the caller's unit.
    bool CollectAndDelete();
    bool WriteOpeningEntries(const TSettleProgress &Progress);
    // Every (account, object) quantity and cost over all dates, up to today, and over all dates
    // without the subscription reserves, as text.
    bool ReadHoldings(QString &Holdings);
    static void ReloadBalanceCache();

    TDateTime SettleDate = 0;
    std::vector<TCheckBookItem> Items;
    std::unique_ptr<TLsQuery> Query;

    QString m_backupFile;
    TBookCounts m_backupCounts; // the book as the verified backup holds it
    int m_backupChangeCount = -1; // DataChangeCount when the backup was verified
};
