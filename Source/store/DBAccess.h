#pragma once
// The only road from the program to a book: the connection (TDBConnect), the query wrapper
// (TBaseQuery) whose failure rule is the program's rule for database errors, and the schema helpers
// of the book upgrades.
//
// Failure rule of ExecSQL and OpenSQL (and so of GetSQLValue, HasRecords, AlterColumn and the SQL
// form of AddColumn): an error of the database (jet::EOleException) is written to the error log as
// one exception record with the database's message, the class name "EOleException" and the full SQL
// text, and the operation returns false; nothing is shown. Any other exception passes to the caller.
#include "ErrProcess.h" // ELsError
#include "tvObject.h"

#include "Currency.h"
#include "JetConnection.h"
#include "JetDataSet.h"
#include "JetField.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// The connection to one book file. There is one in the process, made by the settings object.
class TDBConnect : public TtvObject
{
public:
    TDBConnect();
    ~TDBConnect() override;
    TDBConnect(const TDBConnect &) = delete;
    TDBConnect &operator=(const TDBConnect &) = delete;

    // Raises ELsError "数据库不存在！" when the file does not exist (nothing changes then); otherwise
    // closes the connection and keeps the name. Does not reopen.
    void SetDatabase(const QString &FileName);
    QString GetDatabase() const;
    // The installation marker (Program folder + "ls.mdw") must exist, else ELsError "请重新安装软件！";
    // then the book must exist, else ELsError "数据库不存在！". Errors of the database while opening
    // (a damaged file, a file in use) pass as jet::EOleException.
    void Open();
    void Close();
    bool IsConnected() const;
    // Compacts the book in place and leaves the connection closed. False when the file is missing.
    // The book is never put at risk: the compact copy is written beside it under a unique name,
    // checked, and renamed over it in one step; on any failure the copy is deleted, the book is left
    // as it was and the error (jet::EOleException or jet::Error) passes to the caller. Version, the
    // book's schema version, no longer changes how the file is opened (books have no login).
    bool Compact(const Currency &Version);

    // Several statements as one change: all of them are stored or none. Units nest (the inner one
    // is a savepoint). Errors pass as jet::EOleException.
    void BeginTrans();
    // A unit that only reads (one state of the book for all its reads): it holds nobody's writes up.
    void BeginReadTrans();
    void CommitTrans();
    void RollbackTrans();
    int TransLevel() const;

    // The connection itself, for the data sets and for attaching the shared public database.
    jet::Connection *GetConnection() { return &m_connection; }

private:
    jet::Connection m_connection;
    QString m_database;
};

// A query on a TDBConnect: runs one statement at a time, each closing what was open before.
class TBaseQuery : public TtvObject
{
public:
    // Wraps the given data set without owning it, or makes one and owns it. Binds to no connection.
    explicit TBaseQuery(jet::DataSet *ADOQuery = nullptr);
    ~TBaseQuery() override;
    TBaseQuery(const TBaseQuery &) = delete;
    TBaseQuery &operator=(const TBaseQuery &) = delete;

    // Closes the query and binds it to Connection (nullptr: to none).
    void SetConnection(TDBConnect *Connection);
    TDBConnect *GetConnection() const { return m_connection; }

    bool ExecSQL(const QString &SQL);
    // The same, logging LoggedSQL in place of SQL when the book refuses it (a statement that carries
    // a secret logs its masked form).
    bool ExecSQL(const QString &SQL, const QString &LoggedSQL);
    // Opens a select on its first row. After a failure the query is closed with Bof and Eof true.
    bool OpenSQL(const QString &SQL);
    // The same, reading the rows as Mode says for this open only (see jet::FetchMode): loops that
    // read each row once open ForwardOnly, grids OnDemand.
    bool OpenSQL(const QString &SQL, jet::FetchMode Mode);
    // The named field of the first row as text; empty when there is no row, the value is NULL or the
    // select fails. The query is closed afterwards.
    void GetSQLValue(const QString &SQL, const QString &FieldName, QString &Value);
    // True when the select yields a row; false also when it fails. The query is closed afterwards.
    bool HasRecords(const QString &SQL);
    void Close();
    bool GetActive() const;

    // nullptr on a closed query; an unknown name raises jet::EDatabaseError.
    jet::Field *FieldByName(QAnyStringView Name) const { return m_query->Active() ? m_query->FieldByName(Name) : nullptr; }
    // Cursor moves; on a closed query they do nothing.
    void First();
    void Last();
    void Next()
    {
        if (m_query->Active())
            m_query->Next();
    }
    void Prior();
    bool Bof() const;
    bool Eof() const { return m_query->Eof(); }
    int RecordCount() const; // -1 when closed
    // Edit and Post do nothing on a closed query; Append and Cancel pass to the data set.
    void Edit();
    void Post();
    void Append();
    void Cancel();
    bool Locate(const QString &KeyFields, const QVariant &KeyValues, jet::LocateOptions Options = 0);
    int GetRecNo() const;
    void SetRecNo(int RecNo);
    void SetFiltered(bool Filtered);
    QString GetFilter() const;
    void SetFilter(const QString &Filter);
    void DisableControls();
    void EnableControls();
    // The wrapped data set, for views bound to the query.
    jet::DataSet *GetADOQuery() const { return m_query; }

    // ExecSQL of "ALTER TABLE <table> ALTER COLUMN [<column>] <type>"; the result is not returned.
    void AlterColumn(const QString &TableName, const QString &ColumnName, const QString &TypeText);
    // TypeText beginning with "string" (case ignored): a text column of the size after '|' (50 when
    // none or not a number) that takes NULL and empty texts, added to the book's table of that name
    // (case ignored; nothing when there is none); its errors pass as jet::EOleException. Any other
    // TypeText: ExecSQL of "ALTER TABLE <table> ADD COLUMN [<column>] <type>".
    void AddColumn(const QString &TableName, const QString &ColumnName, const QString &TypeText);

private:
    bool m_ownsQuery;
    TDBConnect *m_connection = nullptr;
    jet::DataSet *m_query;
};

// A description of the connection to a book: books are SQLite files opened without a login, so no
// user name or password exists anywhere. With UseWorkgroup the installation marker is named too.
QString BuildConnectionString(const QString &FileName, bool UseWorkgroup);

// NameList receives the book's tables and views (not SQLite's own tables, not the tables of an
// attached database); true when TableName is among them (case ignored). False when NameList is
// nullptr or the connection is not open.
bool TableExists(TDBConnect *Connection, const QString &TableName, QStringList *NameList);
// NameList receives the columns of TableName; true when ColumnName is among them (case ignored).
bool ColumnExists(TDBConnect *Connection, const QString &TableName, const QString &ColumnName, QStringList *NameList);
// The sort of an open query's rows ("Field ASC, Other DESC"), without reading them again.
void SetQuerySort(TBaseQuery *Query, const QString &Sort);

// The connection that every query binds to when it is made (set by the settings object, and by the
// book object when a book opens).
extern TDBConnect *CurrentConnection;

// The Program folder, with a trailing '/', where the installation marker "ls.mdw" lives. Default:
// the folder of the running program. The settings object sets it at start.
void SetDBProgramPath(const QString &Path);
QString GetDBProgramPath();
