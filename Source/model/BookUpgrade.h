#pragma once
// The schema steps of a book: every time a book opens, a fixed chain of steps brings a book of any
// version from 4.03 on to 5.13, one version after the other; a repair of account-group rows and of
// online banks stored in the wrong column follows at every open; and, once the caches of the open are
// loaded, the trading fees of stock deals are computed again when a step has just added their columns.
//
// Each step looks at the book's version (TBook::Version) and works only in its own range, then
// writes its own version, so the next step of the chain applies. A step runs with its version as
// one unit: it is stored whole or not at all, so a step that fails leaves the book as the step
// before left it, openable at that version, and the next open resumes there. Within a step a
// statement that the book refuses (a column or row that exists already) is written to the error
// log and the step goes on: that is what lets the steps without existence tests run on books that
// have their columns already.
//
// Before the first step of a chain changes anything, the book is copied to the upgrade backup: the
// backup folder's "Upgrade" subfolder, the book's name, "_", today's date and ".ls4k". A backup of
// that name that exists already (an upgrade that stopped earlier the same day) is kept and the new
// one gets a number: "Home_2024-05-01(2).ls4k". When the backup cannot be made, no step runs and
// the open fails.
//
// User interface thread only, inside TBook::OpenBook.
#include "ErrProcess.h"

#include <QString>

#include <memory>

class TBook;
class TBaseQuery;
class TBusiSetting;

// Installs the chain (TBookHooks::RunSchemaSteps) and the fee recomputation
// (TBookHooks::RecalcStockTradeFees) into TBook::Hooks(), each only where the hook is empty, so a
// hook that a test installed stays. The book object calls it when it is made.
void InstallSchemaSteps();

// V of a version text: its number x 10000, rounded ("4.1" is 41000, "5.01" 50100). Raises ELsError
// for a text that is no number.
int BookVersionNumber(const QString &Version);

// The name for an upgrade backup of the book named by Book.FileName made now: its backup name in
// the upgrade folder (TBook::GetBackupFileName, which creates the folder), with "(2)", "(3)" ...
// before ".ls4k" when a file of that name exists. Raises ELsError when the folder cannot be made.
QString UpgradeBackupFileName(const TBook &Book);

// The lookups that put a rebuilt old book's base currency and current budget back by name (the
// controller's rebuild of a book that came from a version before 4.06). The names come from the
// old book, so they go into the SQL escaped. 1 when no row has that name.
int CurrencyIDByName(const QString &ChineseName);
int BudgetIDByName(const QString &Name);

// The open of a book stops without its upgrade: the reason, its backup could not be made, was said
// already in the upgrade's own box.
class EUpgradeBackupRefused : public ELsError
{
public:
    using ELsError::ELsError;
    QString className() const override { return QStringLiteral("EUpgradeBackupRefused"); }
};

// The steps of one open of one book. Every step requires an open book (TBook::CheckOpen raises
// otherwise) and works on the book's connection.
class TBookUpgrade
{
public:
    explicit TBookUpgrade(TBook &Book);
    ~TBookUpgrade();
    TBookUpgrade(const TBookUpgrade &) = delete;
    TBookUpgrade &operator=(const TBookUpgrade &) = delete;

    // The whole chain in its order; RecalcTradeFees becomes true when the step to 5.01 or to 5.12
    // ran. An exception from a step leaves the steps before it stored and passes to the caller.
    void RunSchemaSteps(bool &RecalcTradeFees);

    // Below 4.06: the sub-steps 4.03, 4.04, 4.05 and 4.06 (each in its own range), the marker table
    // TBBeta, and the blanks at the edges of the names replaced by underscores.
    void Upgrade406BookStructure();
    void UpgradeTo41();
    void UpgradeTo42();
    void UpgradeTo43();
    void UpgradeTo44();
    void UpgradeTo45();
    void UpgradeTo46();
    void UpgradeTo47();
    void UpgradeTo48();
    void UpgradeTo49();
    void UpgradeTo50();
    void UpgradeTo501();
    void UpgradeTo511();
    void UpgradeTo512();
    void UpgradeTo513();
    // At every open: an account in more than one group keeps the group of its first row. All or
    // nothing: a failure leaves the rows as they were (written to the error log).
    void MergeDuplicateAcctRelations();
    // At every open: the indexes that registers and period statistics read through (an account's
    // transactions in date order from either side, statement lines by date), added to books made
    // before they were in the template. A book that refuses them (written to the error log) still
    // works, only slower.
    void AddReadingIndexes();
    // At every open: the checkpoint of the lines' sums with its triggers (BalanceMark.h), added to
    // books made before it was in the template; a trigger made anew invalidates the checkpoint. A
    // book that refuses them (written to the error log) is read line by line as before.
    void AddBalanceMark();
    // At every open: an online account whose BankID names none of the program's online banks while its
    // InstitutionID does gets that value as its BankID (and no institution): an earlier build's
    // register wrote the online bank into InstitutionID, and the account must keep downloading from
    // its bank. A book that refuses the change (written to the error log) opens as it is.
    void MoveOnlineBankToBankID();

    // Whether a step of this chain asked for the trading fees to be computed again.
    bool RecalcTradeFeesAsked() const { return m_recalcTradeFees; }
    // The upgrade backup this chain made; empty when no step ran.
    QString BackupFile() const { return m_backupFile; }

    // Every blank before the first other character and after the last one becomes an underscore;
    // false for an empty text (then nothing changes), true otherwise.
    static bool ReplaceEdgeBlanks(QString &Text);

private:
    bool InRange(int Low, int High) const;
    // Runs Body with the version write as one unit; Version empty writes none. Makes the upgrade
    // backup first when this chain has made none.
    template <typename Body>
    void RunUnit(const QString &Version, Body &&Work);
    void MakeUpgradeBackup();
    void BeginUnit();
    void CommitUnit();
    void RollbackUnit();
    // Raises when the database rolled the unit back by itself (a full disk, an I/O error): the
    // statements after it must not be stored one by one.
    void CheckUnitAlive() const;

    bool Exec(const QString &SQL);
    void AddColumn(const QString &Table, const QString &Column, const QString &TypeText);
    void AlterColumn(const QString &Table, const QString &Column, const QString &TypeText);
    bool HasTable(const QString &Table);
    bool HasColumn(const QString &Table, const QString &Column);
    void SetVersion(const QString &Version);
    void AddTransTypeIfMissing(int ID, const QString &Name);
    void InsertTransType(int ID, const QString &Name);
    void UpdateSystemCategories();
    void FixEdgeBlanks(const QString &Table, const QString &Column);
    void ReorderPresetFrequencies();
    void SpreadDuplicateChildFrequencies();

    TBook &m_book;
    std::unique_ptr<TBaseQuery> m_query;
    std::unique_ptr<TBusiSetting> m_setting;
    bool m_inUnit = false;
    bool m_recalcTradeFees = false;
    QString m_backupFile;
};

// Computes the three exchange fees (stamp duty, transfer fee, surcharge) of every recorded stock
// purchase and sale again from the fee schedules, and saves each deal through its kind's class. One
// unit: raises, with nothing stored, when a deal cannot be read or saved (the open then fails and
// drops the balance cache that the saves before had moved).
void RecalcStockTradeFees(TBook &Book);
