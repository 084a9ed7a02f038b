/*
 * Checks files before it opens, compacts or closes a book, and runs SQL on that book through a
 * wrapped data set. A query must be bound with SetConnection first; without a connection ExecSQL
 * and OpenSQL raise an error instead of returning false. ExecSQL sends its text straight to the
 * connection and leaves the query closed, while OpenSQL puts the rows into the data set that the
 * cursor methods then walk. The program folder kept here decides where Open looks for its marker
 * file, and the schema helpers read their names from the open connection.
 */
#include "DBAccess.h"
#include "BusinessUT.h"

#include "ErrProcess.h"
#include "JetCompact.h"

#include <QCoreApplication>
#include <QFileInfo>

// Null until it is assigned; this file neither makes nor deletes the connection it points to.
TDBConnect *CurrentConnection = nullptr;

namespace {

// Built on first use, so the path can be set or read even while other static objects are still
// being made.
QString &programPath()
{
    static QString path;
    return path;
}

// Closes a query when the scope is left, also through an exception.
struct CloseOnExit
{
    // Held by reference, so the query must outlive the guard.
    TBaseQuery &query;
    ~CloseOnExit() { query.Close(); }
};

} // namespace

void SetDBProgramPath(const QString &Path)
{
    // An empty path stays empty, which brings back the default folder. Otherwise a slash is added
    // only when missing: "D:/Ls" becomes "D:/Ls/" and "D:/Ls/" stays as it is, so callers can
    // append a file name directly.
    programPath() = Path.isEmpty() || Path.endsWith(QLatin1Char('/')) ? Path : Path + QLatin1Char('/');
}

QString GetDBProgramPath()
{
    if (!programPath().isEmpty())
        return programPath();
    // Qt gives this folder without a trailing slash, and needs the QCoreApplication object to
    // exist by then.
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString BuildConnectionString(const QString &FileName, bool UseWorkgroup)
{
    // TDBConnect::Open does not use this text; it hands the bare file name to the connection.
    QString text = QStringLiteral("Provider=SQLite;Data Source=") + FileName;
    if (UseWorkgroup)
        text += QStringLiteral(";System Database=") + GetDBProgramPath() + QStringLiteral("ls.mdw");
    return text;
}

// ------------------------------------------------------------------------------------------------
// TDBConnect

TDBConnect::TDBConnect() = default;

TDBConnect::~TDBConnect() { Close(); }

void TDBConnect::SetDatabase(const QString &FileName)
{
    // Tested before Close, so a wrong name does not cost the user the connection that is open. A
    // folder of that name is refused too.
    if (!QFileInfo(FileName).isFile())
        throw ELsError(QStringLiteral("数据库不存在！"));
    Close();
    m_database = FileName;
}

QString TDBConnect::GetDatabase() const { return m_database; }

void TDBConnect::Open()
{
    if (!QFileInfo(GetDBProgramPath() + QStringLiteral("ls.mdw")).isFile())
        throw ELsError(QStringLiteral("请重新安装软件！"));
    // The name is empty until SetDatabase succeeds, and the file may have gone since then, so both
    // are tested again.
    if (m_database.isEmpty() || !QFileInfo(m_database).isFile())
        throw ELsError(QStringLiteral("数据库不存在！"));
    m_connection.open(m_database);
    // Skipped when open throws, so it runs only for a book that really opened.
    ForgetToldChangedBooks();
}

void TDBConnect::Close() { m_connection.close(); }

bool TDBConnect::IsConnected() const { return m_connection.isOpen(); }

bool TDBConnect::Compact(const Currency &Version)
{
    Q_UNUSED(Version); // every book opens the same way; there is no login to leave out
    if (m_database.isEmpty() || !QFileInfo(m_database).isFile())
        return false;
    // The connection gives up the file before it is replaced. The caller has to call Open again
    // afterwards, also when compactFile throws.
    Close();
    jet::compactFile(m_database);
    return true;
}

void TDBConnect::BeginTrans() { m_connection.beginTransaction(); }
void TDBConnect::BeginReadTrans() { m_connection.beginTransaction(jet::Connection::UnitKind::Read); }
void TDBConnect::CommitTrans() { m_connection.commit(); }
void TDBConnect::RollbackTrans() { m_connection.rollback(); }
int TDBConnect::TransLevel() const { return m_connection.transactionLevel(); }

// ------------------------------------------------------------------------------------------------
// TBaseQuery

TBaseQuery::TBaseQuery(jet::DataSet *ADOQuery)
    : m_ownsQuery(ADOQuery == nullptr), m_query(ADOQuery ? ADOQuery : new jet::DataSet())
{
}

TBaseQuery::~TBaseQuery()
{
    // A wrapped data set is left open and undeleted, because it belongs to the code that passed it
    // in.
    if (m_ownsQuery) {
        m_query->Close();
        delete m_query;
    }
}

void TBaseQuery::SetConnection(TDBConnect *Connection)
{
    // Rows of the old connection are dropped before the data set is moved to the new one. Only the
    // pointer is kept, so the connection must live as long as the query uses it.
    m_query->Close();
    m_connection = Connection;
    m_query->SetConnection(Connection ? Connection->GetConnection() : nullptr);
}

bool TBaseQuery::ExecSQL(const QString &SQL) { return ExecSQL(SQL, SQL); }

bool TBaseQuery::ExecSQL(const QString &SQL, const QString &LoggedSQL)
{
    m_query->Close();
    // Raised outside the try block, so a missing connection reaches the caller and is not logged
    // as a refused statement.
    if (!m_connection)
        throw jet::EDatabaseError(QStringLiteral("Missing Connection"));
    try {
        m_connection->GetConnection()->execute(SQL);
        return true;
    } catch (const jet::EOleException &e) {
        NoteDiskFailure(e);
        TErrProcess::WriteExceptionLog(e.message(), e.className(), LoggedSQL);
        return false;
    }
}

bool TBaseQuery::OpenSQL(const QString &SQL)
{
    m_query->Close();
    if (!m_connection)
        throw jet::EDatabaseError(QStringLiteral("Missing Connection"));
    try {
        m_query->Open(SQL);
        return true;
    } catch (const jet::EOleException &e) {
        // Every refused select thus ends in the same closed state: RecordCount gives -1 and
        // FieldByName gives nullptr.
        m_query->Close();
        NoteDiskFailure(e);
        TErrProcess::WriteExceptionLog(e.message(), e.className(), SQL);
        return false;
    }
}

bool TBaseQuery::OpenSQL(const QString &SQL, jet::FetchMode Mode)
{
    // The mode belongs to the data set, so the former one is put back on each way out: opened,
    // refused, or left by an exception such as the one for a missing connection.
    const jet::FetchMode kept = m_query->GetFetchMode();
    m_query->SetFetchMode(Mode);
    try {
        const bool opened = OpenSQL(SQL);
        m_query->SetFetchMode(kept);
        return opened;
    } catch (...) {
        m_query->SetFetchMode(kept);
        throw;
    }
}

void TBaseQuery::GetSQLValue(const QString &SQL, const QString &FieldName, QString &Value)
{
    // Cleared first, so a failed or empty select cannot leave the caller's old text standing as a
    // result.
    Value.clear();
    if (!OpenSQL(SQL))
        return;
    // FieldByName raises on an unknown name; the guard closes the query in that case as well.
    CloseOnExit closer{*this};
    if (RecordCount() > 0)
        Value = FieldByName(FieldName)->AsString();
}

bool TBaseQuery::HasRecords(const QString &SQL)
{
    if (!OpenSQL(SQL))
        return false;
    // Read before Close, because RecordCount gives -1 on a closed query.
    const int count = RecordCount();
    Close();
    return count > 0;
}

void TBaseQuery::Close() { m_query->Close(); }

bool TBaseQuery::GetActive() const { return m_query->Active(); }

void TBaseQuery::First()
{
    if (m_query->Active())
        m_query->First();
}

void TBaseQuery::Last()
{
    if (m_query->Active())
        m_query->Last();
}

void TBaseQuery::Prior()
{
    if (m_query->Active())
        m_query->Prior();
}

bool TBaseQuery::Bof() const { return m_query->Bof(); }
int TBaseQuery::RecordCount() const { return m_query->Active() ? m_query->RecordCount() : -1; }

void TBaseQuery::Edit()
{
    if (m_query->Active())
        m_query->Edit();
}

void TBaseQuery::Post()
{
    if (m_query->Active())
        m_query->Post();
}

void TBaseQuery::Append() { m_query->Append(); }
void TBaseQuery::Cancel() { m_query->Cancel(); }

bool TBaseQuery::Locate(const QString &KeyFields, const QVariant &KeyValues, jet::LocateOptions Options)
{
    return m_query->Locate(KeyFields, KeyValues, Options);
}

int TBaseQuery::GetRecNo() const { return m_query->RecNo(); }
void TBaseQuery::SetRecNo(int RecNo) { m_query->SetRecNo(RecNo); }
void TBaseQuery::SetFiltered(bool Filtered) { m_query->SetFiltered(Filtered); }
QString TBaseQuery::GetFilter() const { return m_query->Filter(); }
void TBaseQuery::SetFilter(const QString &Filter) { m_query->SetFilter(Filter); }
void TBaseQuery::DisableControls() { m_query->DisableControls(); }
void TBaseQuery::EnableControls() { m_query->EnableControls(); }

void TBaseQuery::AlterColumn(const QString &TableName, const QString &ColumnName, const QString &TypeText)
{
    ExecSQL(QStringLiteral("ALTER TABLE %1 ALTER COLUMN [%2] %3").arg(TableName, ColumnName, TypeText));
}

void TBaseQuery::AddColumn(const QString &TableName, const QString &ColumnName, const QString &TypeText)
{
    if (!TypeText.toLower().startsWith(QLatin1String("string"))) {
        ExecSQL(QStringLiteral("ALTER TABLE %1 ADD COLUMN [%2] %3").arg(TableName, ColumnName, TypeText));
        return;
    }
    // "string|20" gives 20; "string", "string|abc" and "string|0" all keep 50.
    int size = 50;
    const qsizetype bar = TypeText.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        bool ok = false;
        const int n = TypeText.mid(bar + 1).trimmed().toInt(&ok);
        if (ok && n > 0)
            size = n;
    }
    if (!m_connection)
        throw jet::EDatabaseError(QStringLiteral("Missing Connection"));
    jet::Connection *connection = m_connection->GetConnection();
    // The table is looked up so that the statement carries the book's own spelling of its name,
    // whatever case the caller used.
    const QStringList tables = connection->tableNames();
    for (qsizetype i = tables.size() - 1; i >= 0; --i) {
        if (tables[i].compare(TableName, Qt::CaseInsensitive) != 0)
            continue;
        // Names are quoted as identifiers; SQLite columns take NULL and empty texts.
        connection->executeNative(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT(%3) COLLATE NOCASE")
                                      .arg(jet::quoteIdentifier(tables[i]), jet::quoteIdentifier(ColumnName))
                                      .arg(size));
        return;
    }
}

// ------------------------------------------------------------------------------------------------
// Schema helpers

bool TableExists(TDBConnect *Connection, const QString &TableName, QStringList *NameList)
{
    if (!NameList)
        return false;
    // Emptied before the connection is tested, so after a false result for a closed connection no
    // old names remain in the list.
    NameList->clear();
    if (!Connection || !Connection->IsConnected())
        return false;
    *NameList = Connection->GetConnection()->tableNames();
    return NameList->contains(TableName, Qt::CaseInsensitive);
}

bool ColumnExists(TDBConnect *Connection, const QString &TableName, const QString &ColumnName, QStringList *NameList)
{
    if (!NameList)
        return false;
    NameList->clear();
    if (!Connection || !Connection->IsConnected())
        return false;
    *NameList = Connection->GetConnection()->columnNames(TableName);
    return NameList->contains(ColumnName, Qt::CaseInsensitive);
}

void SetQuerySort(TBaseQuery *Query, const QString &Sort)
{
    if (Query && Query->GetActive())
        Query->GetADOQuery()->SetSort(Sort);
}
