#pragma once
// Translation of the Jet SQL that the program writes into SQLite SQL, and the Jet functions
// that the translated statements call.
//
// Storage conventions of a book (shared with the schema files in data/schema and the data sets):
//   dates     REAL day counts from 1899-12-30 (julianday(x) - 2415018.5), declared DATETIME
//   currency  REAL in currency units, declared CURRENCY, read rounded to four places
//   Yes/No    INTEGER -1 / 0, declared YESNO
//   text      UTF-8, declared TEXT or TEXT(n), COLLATE NOCASE (Jet compares text without case)
//   counter   INTEGER PRIMARY KEY AUTOINCREMENT
#include <QString>

struct sqlite3;

namespace jet {

// What the translator needs to know of the database.
class SchemaInfo
{
public:
    virtual ~SchemaInfo() = default;
    // True when the column holds dates. Table is empty when the statement does not tell which table
    // the column belongs to; then any table with a date column of that name counts.
    virtual bool isDateColumn(const QString &table, const QString &column) const = 0;
};

struct TranslateOptions
{
    // For a plain select from one table (no join, grouping, distinct or union): put that table's
    // rowid first in the select list as the column "__rowid", so that rows can be edited in place.
    bool addRowId = false;
};

struct Translation
{
    QString sql;       // SQLite SQL; empty when error is set
    QString error;     // why the text could not be translated
    QString baseTable; // the one table of a plain single-table select, else empty
    bool isSelect = false;
    bool isDdl = false; // create/alter/drop: the caller refreshes what it knows of the schema
};

// One statement of Jet SQL to one statement of SQLite SQL. Thread-safe; no database needed.
Translation translate(const QString &jetSql, const SchemaInfo *schema, const TranslateOptions &options = {});

// Registers the Jet functions (iif, switch, format, datepart, cstr, ...) and collations that translated
// statements use on a connection. Returns false when SQLite refuses one.
bool registerFunctions(sqlite3 *db);

} // namespace jet
