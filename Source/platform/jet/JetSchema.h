#pragma once
// What the layer knows of a database's tables: the declared kind of every column of the main and
// the attached databases, read from PRAGMA table_info and forgotten whenever the schema changes.
// What was read is shared across the process by the schema's text (the statements that made its
// tables and views): a connection opened again to the same tables takes it without asking again.
// It answers the translator's date-column question and types the result columns of a select that
// SQLite leaves untyped (aggregates such as max(TDate) or sum(Amount)).
#include "JetSql.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace jet {

// The kind of a column or field, from its declared type (see the storage conventions in JetSql.h).
enum class FieldType : quint8 {
    Unknown,  // an expression that SQLite does not type: typed by its values when a data set opens
    String,   // TEXT, TEXT(n), VARCHAR, CHAR, MEMO
    Integer,  // INTEGER, LONG, SMALLINT, BYTE, COUNTER
    Float,    // REAL, DOUBLE, FLOAT, SINGLE, NUMERIC, DECIMAL
    Currency, // CURRENCY, MONEY: read rounded to four places
    DateTime, // DATETIME, DATE, TIME: day counts from 1899-12-30
    Boolean,  // YESNO, BIT, BOOLEAN: -1 / 0
    Blob,     // BLOB, BINARY, LONGBINARY, IMAGE
};

// The kind of a declared column type; size receives n of "TEXT(n)" (0 when none is declared).
FieldType fieldTypeFromDeclared(QByteArrayView declared, int *size = nullptr);

class Schema final : public SchemaInfo
{
public:
    Schema() = default;

    // Binds to a database handle (or none) and forgets what was read.
    void reset(sqlite3 *db);
    // Forgets what was read; the next question reads the schema again.
    void invalidate();

    bool isDateColumn(const QString &table, const QString &column) const override;
    ColumnKind columnKind(const QString &table, const QString &column) const override;

    // Declared kind of a column. An empty table means any table: the kind when every table that has
    // a column of that name agrees, DateTime when any of them holds dates, else Unknown.
    FieldType columnType(const QString &table, const QString &column) const;

    // Result columns of a SQLite select that SQLite leaves untyped but whose kind follows from a
    // column: max/min/first/last of a date or currency column, sum/total of a currency column.
    // Keyed by the result column's name in lower case.
    QHash<QString, FieldType> expressionTypes(const QString &sqliteSelect) const;

private:
    void load() const;

    sqlite3 *m_db = nullptr;
    mutable bool m_loaded = false;
    // lower-case table -> lower-case column -> kind
    mutable QHash<QString, QHash<QString, FieldType>> m_tables;
    // lower-case column -> bit set of the kinds it has in any table
    mutable QHash<QString, quint32> m_anyTable;
};

} // namespace jet
