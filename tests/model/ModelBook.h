#pragma once
// A fresh copy of the template book, open and designated by CurrentConnection, with an empty
// balance cache as the open book's cache, the error log in the test folder and the data-change
// counter at 0.
#include "AcctObjBalance.h"
#include "BusinessUT.h"

#include "Gbk.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace modeltest {

// Opens a copy of the template book in Folder as Name.
inline QString copyTemplateBook(const testenv::TempFolder &Folder, const QString &Name)
{
    const QString book = Folder.file(Name);
    if (!QFile::copy(testenv::dataDir() + QStringLiteral("/blank4"), book))
        return QString();
    QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
    return book;
}

// Every row of a table as text, in ID order, through SQLite's own SQL.
inline QString dumpTable(TDBConnect &Conn, const QString &Table, const QString &Order = QStringLiteral("ID"))
{
    jet::Statement st = Conn.GetConnection()->prepare(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(Table, Order));
    QString text;
    while (st.step()) {
        QStringList cells;
        for (int c = 0; c < st.columnCount(); ++c)
            cells << (st.columnIsNull(c) ? QStringLiteral("<null>") : st.columnText(c));
        text += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
    return text;
}

class ModelBook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        book = copyTemplateBook(folder, QStringLiteral("Home.ls4"));
        ASSERT_FALSE(book.isEmpty());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("log")));
        TErrProcess::SetLogFolder(folder.file(QStringLiteral("log")));
        SetDBProgramPath(testenv::programDir());
        conn.SetDatabase(book);
        conn.Open();
        savedConnection = CurrentConnection;
        CurrentConnection = &conn;
        savedCache = AcctObjBalance;
        AcctObjBalance = &cache;
        DataChangeCount = 0;
        q = std::make_unique<TLsQuery>();
    }

    void TearDown() override
    {
        q.reset();
        AcctObjBalance = savedCache;
        CurrentConnection = savedConnection;
        conn.Close();
        SetDBProgramPath(QString());
        TErrProcess::SetLogFolder(QString());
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
    // SQLite's own SQL, for what the program never does (triggers that make a statement fail).
    void native(const QString &sql) { conn.GetConnection()->executeNative(sql); }
    // Makes every statement of Kind ("INSERT", "UPDATE", "DELETE") on Table fail, optionally only
    // when Condition holds for the row (NEW./OLD. names).
    void refuse(const QString &kind, const QString &table, const QString &condition = QString())
    {
        static int n = 0;
        native(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                   .arg(++n)
                   .arg(kind, table, condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition));
    }
    // Drops every trigger that refuse() made.
    void allowAll()
    {
        jet::Statement st = conn.GetConnection()->prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE 'refuse_%'"));
        QStringList names;
        while (st.step())
            names << st.columnText(0);
        st = jet::Statement();
        for (const QString &name : names)
            native(QStringLiteral("DROP TRIGGER ") + name);
    }
    // The six transaction tables and the key counters, as text.
    QString bookState()
    {
        QString text;
        for (const char *table : {"TBTransaction", "TBStatement", "TBOldTransaction", "TBOldStatement",
                                  "TBPlanTransaction", "TBPlanStatement"})
            text += QString::fromLatin1(table) + QStringLiteral(":\n") + dumpTable(conn, QString::fromLatin1(table));
        text += QStringLiteral("sequence:\n") + dumpTable(conn, QStringLiteral("sqlite_sequence"), QStringLiteral("name"));
        return text;
    }

    QString logText() const { return gbk::decode(testenv::readAll(folder.file(QStringLiteral("log/Ls4Log.txt")))); }
    int logRecords() const { return int(logText().count(QStringLiteral("错误信息："))); }

    testenv::TempFolder folder;
    QString book;
    TDBConnect conn;
    TDBConnect *savedConnection = nullptr;
    TAcctObjBalance cache;
    TAcctObjBalance *savedCache = nullptr;
    std::unique_ptr<TLsQuery> q;
};

} // namespace modeltest
