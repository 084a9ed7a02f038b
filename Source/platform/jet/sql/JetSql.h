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

// Kind of value a column holds, by its declared type (see the storage conventions above).
enum class ColumnKind { Unknown, Text, Number, Date, Boolean };

// What the translator needs to know of the database. Names are compared without case, as Jet does.
class SchemaInfo
{
public:
    virtual ~SchemaInfo() = default;
    // True when the column holds dates. Table is empty when the statement does not tell which table
    // the column belongs to; then any table with a date column of that name counts.
    virtual bool isDateColumn(const QString &table, const QString &column) const = 0;
    // The kind of the column; Unknown when the table or column is not known. Table as above.
    // Optional: knowing text and number columns lets "a + b" become a plain addition or text join
    // instead of a call that decides per row. The default knows dates only.
    virtual ColumnKind columnKind(const QString &table, const QString &column) const
    {
        return isDateColumn(table, column) ? ColumnKind::Date : ColumnKind::Unknown;
    }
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

// One statement of Jet SQL to one statement of SQLite SQL. Thread-safe; no database needed; the schema
// is asked only while translating. What the SQLite text looks like:
//   - names in brackets ([Name]): SQLite would read an unknown double-quoted name as a text;
//   - text literals in single quotes, whatever they hold; dates (#...#, and quoted dates compared with
//     or stored into date columns) as day counts;
//   - a comparison or other condition used as a value gives -1/0, True is -1;
//   - Jet functions call jet_* functions (registerFunctions); a Jet function it does not know is an
//     error ("Undefined function ..."), as are parameters, external databases and several statements;
//   - TOP n is LIMIT n (without Jet's ties); a UNION's ORDER BY names become column positions;
//   - joined UPDATE and DELETE work through the changed rows' rowids;
//   - ALTER COLUMN to a text type, or to a type of the column's kind, keeps the column as it is (SQLite
//     stores any value in any column) and only checks that it exists; index names get the table's name
//     in front (Jet names indexes per table, SQLite per database).
Translation translate(const QString &jetSql, const SchemaInfo *schema, const TranslateOptions &options = {});

// Registers the Jet functions that translated statements call on a connection (text comparisons
// without case come from the columns' NOCASE collation and the translation). Returns false when
// SQLite refuses one.
bool registerFunctions(sqlite3 *db);

} // namespace jet
