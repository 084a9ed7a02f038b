#pragma once
// The family of stored entities: the query bound to the open book (TLsQuery), the base of every row
// class (TBaseObject) and of every list or report query (TBaseListQ), the book's data-change
// counter, and the unit of statements that one save runs as a whole (TSaveUnit).
//
// Including this header also gives the small entities of the book: the book settings record
// (BusiSetting.h), categories (Category.h), account details and online state (AcctDetail.h) and
// preset descriptions (IncExpCaption.h).
#include "DBAccess.h"
#include "ErrProcess.h"
#include "tvObject.h"
#include "WholeFile.h"

#include <QString>
#include <QtGlobal>

#include <exception>

// Pages keep the value they last showed and reload when it has moved. 0 at start, 1 when a book
// opens; it only grows while the book is open. User interface thread only.
extern int DataChangeCount;
void MarkBookChanged(); // DataChangeCount + 1

// A query on the connection that CurrentConnection designates when it is made.
class TLsQuery : public TBaseQuery
{
public:
    explicit TLsQuery(jet::DataSet *ADOQuery = nullptr);
};

// Raised by an operation that a class must override and did not.
class EAbstractError : public ELsError
{
public:
    EAbstractError() : ELsError(QStringLiteral("Abstract Error")) {}
    QString className() const override { return QStringLiteral("EAbstractError"); }
};

// One row type of the book. The entity owns its query for its whole life; each operation opens and
// closes what it needs.
//
// Subclass conventions: Load(ID) reads the row with that ID and sets Loaded; Save inserts a row when
// ID is below 1 (and learns the new ID) or updates the row of ID; Delete needs Loaded and an ID
// other than 0. A save of several statements runs them in one TSaveUnit, so a failure part-way
// leaves the book as it was. Text values go into SQL cut to their column (SafeCopy) and through
// EscapeQuotes.
class TBaseObject : public TtvObject
{
public:
    // Makes the entity's query on CurrentConnection; Loaded false. Does not call Clear: subclasses
    // that need defaults call their Clear last in their own constructor.
    TBaseObject();
    ~TBaseObject() override;
    TBaseObject(const TBaseObject &) = delete;
    TBaseObject &operator=(const TBaseObject &) = delete;

    // Every stored class overrides Load; the base raises EAbstractError.
    virtual bool Load(int ID);
    virtual bool Save();   // the base stores nothing and returns true
    virtual void Clear();  // ID := 0
    virtual bool Delete(); // the base refuses: false

    bool OwnsQuery = true;
    bool Loaded = false;
    TLsQuery *Query = nullptr;
    int ID = 0; // the row's key; 0 (or negative in some classes) until the row is stored
};

// The base of the lists and report queries: a query that it owns or borrows.
class TBaseListQ : public TtvObject
{
public:
    // Uses Query without owning it, or makes and owns one; either way binds it to the connection
    // that CurrentConnection designates.
    explicit TBaseListQ(TLsQuery *Query = nullptr);
    ~TBaseListQ() override;
    TBaseListQ(const TBaseListQ &) = delete;
    TBaseListQ &operator=(const TBaseListQ &) = delete;

    bool OwnsQuery;
    TLsQuery *Query;
};

// The statements of one save as one all-or-nothing unit on a query's connection: everything is
// undone when the scope is left without Commit (a failed statement, an early return, an
// exception). Units nest. Errors of the database while beginning, committing or rolling back are
// written to the error log and never thrown.
class TSaveUnit
{
public:
    explicit TSaveUnit(TBaseQuery *Query);
    ~TSaveUnit();
    TSaveUnit(const TSaveUnit &) = delete;
    TSaveUnit &operator=(const TSaveUnit &) = delete;

    bool Started() const { return m_started; } // false: the unit could not begin; run nothing
    bool Commit();                             // false when the unit could not be stored
    void Rollback();

private:
    TDBConnect *m_connection = nullptr;
    bool m_started = false;
    bool m_done = false;
};

// Writes an error of the database layer or of the program to the error log with Details (the SQL
// text or the operation), under the error's own class name.
// It also keeps, for this thread, the reason of an error whose cause is the disk (see below).
void LogEntityError(const std::exception &E, const QString &Details);

// Why the disk refused a write of the book ("磁盘空间不足" for a full disk, "文件系统只读",
// "磁盘读写错误"; a book's file cut short under the program, in the words of jet::EChangedBook): the
// reason of a database error whose cause is the disk, empty for any other.
QString DiskFailureReason(const std::exception &E);
// The same for SQLite's result code Code and the errno of the failed system call (0: unknown).
QString DatabaseDiskReason(int Code, int SystemErrno);
// The errno whose FileErrorReason DatabaseDiskReason gives (0: not the disk's).
int DatabaseDiskErrno(int Code, int SystemErrno);
// The same for the text of SQLite's check of a file's pages (PRAGMA quick_check, integrity_check),
// which reports a page it could not read as a finding ("... error code=266") rather than failing:
// the disk's errno for the first such page, 0 when every finding is of the file's own content.
int CheckFindingDiskErrno(const QString &Finding);
// Whether such a finding is a page of the log the check could not read because the log was cut short
// under it (jet::changedLogReason): the book changed by another program, neither the disk nor damage.
bool CheckFindingLogCut(const QString &Finding);
// The errno whose FileErrorReason DiskFailureReason gives (0: not the disk's, or a file refused for
// what it is).
int DiskFailureErrno(const std::exception &E);
// DatabaseFailureReason, and for a failure of the disk also the place and what to do
// (PlacedFailureReason): at the database file the engine names, else at File.
QString PlacedDatabaseFailureReason(const std::exception &E, const QString &File = QString(),
                                    TFailurePlace Place = TFailurePlace::FileFolder);
// Why a database call failed, in the user's words: the disk's reason where the file layer gave one
// (DiskFailureReason), else what the engine's result code means (the book in use by another program
// or user, a file that is no database or is damaged, a file that cannot be opened, no access); empty
// for an error of another kind, whose own text is then all there is to say.
QString DatabaseFailureReason(const std::exception &E);
// Its words for a book that another program or user has open; with the book's File, who holds it
// (the user, the program and its process of each other process that has it open, where the system
// lets them be read).
QString BookInUseReason(const QString &File = QString());
// Whether E is the engine's word that the file is damaged or no database at all: the one failure
// of an open that a copy of the book could mend.
bool IsDamagedDatabaseError(const std::exception &E);
// The disk reason of the last error LogEntityError wrote on this thread since ClearLastDiskFailure,
// or who held the book when the engine found it locked.
QString LastDiskFailureReason();
void ClearLastDiskFailure();
// Keeps the disk reason of E, if it has one, as the last one of this thread (LogEntityError does);
// for a book that was locked, who holds it. A book cut short under the program (jet::EChangedBook)
// is also said to the user in a box, once per open of the book.
void NoteDiskFailure(const std::exception &E);
// An open of a book: a book found cut short under the program after it is said again.
void ForgetToldChangedBooks();
// How many times NoteDiskFailure met a book cut short under the program in this process: a page
// whose reads met it since it began shows nothing of what it read, and says nothing of its own.
quint64 ChangedBookFindings();
// The message of a refused save: Message, and on the next line the reason the disk gave for the
// last refused write on this thread. The reason is used up, so that a later failure with another
// cause is not blamed on the disk.
QString SaveFailureText(const QString &Message);
// The same with the disk's reason placed (PlacedDatabaseFailureReason): the folder of the book the
// disk refused and what the user can do about it, as an open or a backup says it.
QString PlacedSaveFailureText(const QString &Message);

// Small helpers of the entity classes.
// Delphi-style formatting of SQL text: "%d", "%s" (UTF-8 arguments through qUtf8Printable), "%f".
// A '%' inside an argument stays as it is. Text arguments go through EscapeQuotes first, which
// also keeps a NUL character from ending the C string (and so cutting the text).
QString SqlFormat(const char *Format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
// The text of a Yes/No value in SQL: "-1" or "0".
inline QString BoolSql(bool Value) { return Value ? QStringLiteral("-1") : QStringLiteral("0"); }
// A decimal integer (blanks around it allowed, "$" for hexadecimal); false when it is none.
bool TextToInt(const QString &Text, int &Value);

#include "AcctDetail.h"
#include "BusiSetting.h"
#include "Category.h"
#include "IncExpCaption.h"
