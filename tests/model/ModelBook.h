#pragma once
// A fresh copy of the template book, open and designated by CurrentConnection, with an empty
// balance cache as the open book's cache, the error log in the test folder and the data-change
// counter at 0.
#include "AcctObjBalance.h"
#include "BusinessUT.h"

#include "TemplateBook.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace modeltest {

// Opens a copy of the template book in Folder as Name.
inline QString copyTemplateBook(const testenv::TempFolder &Folder, const QString &Name)
{
    return testenv::copyTemplateBook(Folder.path(), Name);
}

// Every row of a table as text, in ID order, through SQLite's own SQL.
inline QString dumpTable(TDBConnect &Conn, const QString &Table, const QString &Order = QStringLiteral("ID"))
{
    return testenv::rowsText(*Conn.GetConnection(), QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(Table, Order));
}

class ModelBook : public testenv::TemplateBookTest
{
protected:
    void SetUp() override
    {
        TemplateBookTest::SetUp();
        if (HasFatalFailure())
            return;
        savedCache = AcctObjBalance;
        AcctObjBalance = &cache;
    }

    void TearDown() override
    {
        TemplateBookTest::TearDown();
        AcctObjBalance = savedCache;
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

    TAcctObjBalance cache;
    TAcctObjBalance *savedCache = nullptr;
};

} // namespace modeltest
