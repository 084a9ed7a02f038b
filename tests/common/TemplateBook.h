#pragma once
// A fresh, writable copy of the build's template book for one test, and a GoogleTest base that
// keeps one open as the process's current connection. Header only: the executables that include it
// link the store library, the others need not.
#include "BusinessUT.h"
#include "DBAccess.h"
#include "ErrProcess.h"

#include "Gbk.h"
#include "JetConnection.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <exception>
#include <memory>

namespace testenv {

// Copies From to To and lets the owner write the copy (the build's files are read-only).
inline bool copyWritable(const QString &From, const QString &To)
{
    // From may be a book open here: read without dropping its locks (copyFile).
    return !QFileInfo::exists(To) && copyFile(From, To) && QFile::setPermissions(To, QFile::ReadOwner | QFile::WriteOwner);
}

// A copy of the template book in Folder as Name; empty when it could not be made.
inline QString copyTemplateBook(const QString &Folder, const QString &Name)
{
    const QString book = Folder + QLatin1Char('/') + Name;
    return copyWritable(dataDir() + QStringLiteral("/blank4"), book) ? book : QString();
}

// The error log that the program writes into LogFolder, decoded, and the number of its records.
inline QString errorLog(const QString &LogFolder) { return gbk::decode(readAll(LogFolder + QStringLiteral("/Ls4Log.txt"))); }
inline int errorRecords(const QString &Log) { return int(Log.count(QStringLiteral("错误信息："))); }

// Every row of a select, one line each, the cells joined by '|' ("<null>" for NULL).
inline QString rowsText(jet::Connection &Connection, const QString &Sql)
{
    jet::Statement st = Connection.prepare(Sql);
    QString text;
    while (st.step()) {
        QStringList cells;
        for (int c = 0; c < st.columnCount(); ++c)
            cells << (st.columnIsNull(c) ? QStringLiteral("<null>") : st.columnText(c));
        text += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
    return text;
}

// A copy of the template book in Folder, open and designated by CurrentConnection, with the error
// log in Folder/log and the build's Program folder as the installation. The object puts the
// connection, the program path and the log folder back when it goes. Nothing throws: ok() and
// error() tell whether the book is open.
class TemplateBook
{
public:
    explicit TemplateBook(const QString &Folder, const QString &Name = QStringLiteral("Home.ls4"))
        : m_logFolder(Folder + QStringLiteral("/log"))
    {
        if (!Folder.isEmpty())
            m_file = copyTemplateBook(Folder, Name);
        if (m_file.isEmpty() || !QDir().mkpath(m_logFolder)) {
            m_error = QStringLiteral("cannot copy the template book into ") + Folder;
            return;
        }
        TErrProcess::SetLogFolder(m_logFolder);
        SetDBProgramPath(programDir());
        m_savedConnection = CurrentConnection;
        m_installed = true;
        try {
            m_connection.SetDatabase(m_file);
            m_connection.Open();
            CurrentConnection = &m_connection;
        } catch (const std::exception &e) {
            m_error = QStringLiteral("cannot open %1: %2").arg(m_file, QString::fromLocal8Bit(e.what()));
        }
    }
    ~TemplateBook()
    {
        if (!m_installed)
            return;
        CurrentConnection = m_savedConnection;
        m_connection.Close();
        SetDBProgramPath(QString());
        TErrProcess::SetLogFolder(QString());
    }
    TemplateBook(const TemplateBook &) = delete;
    TemplateBook &operator=(const TemplateBook &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString file() const { return m_file; }
    TDBConnect &connection() { return m_connection; }
    QString logText() const { return errorLog(m_logFolder); }

private:
    QString m_logFolder;
    QString m_file;
    QString m_error;
    TDBConnect m_connection;
    TDBConnect *m_savedConnection = nullptr;
    bool m_installed = false;
};

// A test on a fresh copy of the template book (Home.ls4 in the test's folder), with a query on it
// and the data-change counter at 0; the helpers read and write the book in the program's SQL or in
// SQLite's own.
class TemplateBookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(templateBook.ok()) << templateBook.error().toStdString();
        DataChangeCount = 0;
        q = std::make_unique<TLsQuery>();
        // The user's settings (ini files, registry) of this test alone: what one test stores there
        // never reaches the next.
        m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path() + QStringLiteral("/config")));
    }
    void TearDown() override
    {
        q.reset();
        if (m_hadConfigHome)
            qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QString value(const QString &sql, const QString &field)
    {
        QString v;
        q->GetSQLValue(sql, field, v);
        return v;
    }
    int count(const QString &fromWhere)
    {
        return value(QStringLiteral("select count(*) as N ") + fromWhere, QStringLiteral("N")).toInt();
    }
    void exec(const QString &sql) { ASSERT_TRUE(q->ExecSQL(sql)) << sql.toStdString(); }
    // SQLite's own SQL, for what the program never does (fixture rows, triggers that make a
    // statement fail).
    void native(const QString &sql) { conn.GetConnection()->executeNative(sql); }
    // Makes every statement of Kind ("INSERT", "UPDATE", "DELETE") on Table fail, optionally only
    // when Condition holds for the row (NEW./OLD. names); returns the trigger's name.
    QString refuse(const QString &kind, const QString &table, const QString &condition = QString())
    {
        static int n = 0;
        const QString name = QStringLiteral("refuse_%1").arg(++n);
        native(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                   .arg(name, kind, table, condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition));
        return name;
    }

    QString logText() const { return templateBook.logText(); }
    int logRecords() const { return errorRecords(logText()); }

    TempFolder folder;
    TemplateBook templateBook{folder.path()};
    QString book = templateBook.file();
    TDBConnect &conn = templateBook.connection();
    std::unique_ptr<TLsQuery> q;

private:
    QByteArray m_savedConfigHome;
    bool m_hadConfigHome = false;
};

} // namespace testenv
