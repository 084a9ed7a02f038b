#pragma once
// A small database in a temporary folder, with the storage conventions of a book.
#include "JetConnection.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace jettest {

// Items: a counter, text, money, integer, real, date, Yes/No and a memo column.
inline const char *ItemsSchema =
    "CREATE TABLE Items ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Name TEXT(50) COLLATE NOCASE,"
    " Amount CURRENCY DEFAULT 0,"
    " Qty INTEGER DEFAULT 0,"
    " Ratio REAL,"
    " TDate DATETIME,"
    " Flag YESNO DEFAULT 0,"
    " Note TEXT COLLATE NOCASE);"
    "CREATE TABLE Owners (ID INTEGER PRIMARY KEY AUTOINCREMENT, ItemID INTEGER DEFAULT 0, Owner TEXT(20) COLLATE NOCASE);"
    "CREATE VIEW BigItems AS SELECT ID, Name, Qty FROM Items WHERE Qty > 2;";

class JetDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        fileName = folder.file(QStringLiteral("test.db"));
        jet::OpenOptions create;
        create.create = true;
        db.open(fileName, create);
        db.executeNative(QString::fromLatin1(ItemsSchema));
    }

    // Rows (Name, Amount, Qty, Ratio, TDate, Flag, Note) in ID order 1..5.
    void addItems()
    {
        db.executeNative(QStringLiteral(
            "INSERT INTO Items (Name, Amount, Qty, Ratio, TDate, Flag, Note) VALUES"
            " ('apple', 1.5, 3, 0.25, 39448, -1, NULL),"
            " ('Banana', 2.25, 1, NULL, 39449.5, 0, 'yellow'),"
            " ('cherry', 0.1, 7, 1.5, 39450, 1, NULL),"
            " ('apricot', 10, 3, 2, NULL, 0, 'dry'),"
            " ('blueberry', 0, 5, 0.5, 39451, 0, '');"
            "INSERT INTO Owners (ItemID, Owner) VALUES (1, 'Ann'), (3, 'Bo');"));
    }

    testenv::TempFolder folder;
    QString fileName;
    jet::Connection db;
};

} // namespace jettest
