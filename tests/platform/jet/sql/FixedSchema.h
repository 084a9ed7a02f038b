#pragma once
// A SchemaInfo with a fixed list of columns, for tests that need no database.
#include "JetSql.h"

#include <QList>
#include <QString>

class FixedSchema : public jet::SchemaInfo
{
public:
    struct Column
    {
        QString table;
        QString column;
        jet::ColumnKind kind;
    };
    // onlyDates: answer like a schema that implements isDateColumn alone.
    explicit FixedSchema(QList<Column> columns, bool onlyDates = false)
        : m_columns(std::move(columns)), m_onlyDates(onlyDates)
    {
    }

    bool isDateColumn(const QString &table, const QString &column) const override
    {
        return find(table, column) == jet::ColumnKind::Date;
    }
    jet::ColumnKind columnKind(const QString &table, const QString &column) const override
    {
        if (m_onlyDates)
            return SchemaInfo::columnKind(table, column);
        return find(table, column);
    }

private:
    jet::ColumnKind find(const QString &table, const QString &column) const
    {
        for (const Column &c : m_columns) {
            if ((table.isEmpty() || c.table.compare(table, Qt::CaseInsensitive) == 0)
                && c.column.compare(column, Qt::CaseInsensitive) == 0)
                return c.kind;
        }
        return jet::ColumnKind::Unknown;
    }

    QList<Column> m_columns;
    bool m_onlyDates;
};

// The columns of the tables the translation and semantics tests use:
//   T(ID, Name text, Note text, TDate date, Amount currency, Flag yes/no, Qty number)
//   U(ID, TID, Label text, UDate date)
inline QList<FixedSchema::Column> testColumns()
{
    using K = jet::ColumnKind;
    return {
        {QStringLiteral("T"), QStringLiteral("ID"), K::Number},     {QStringLiteral("T"), QStringLiteral("Name"), K::Text},
        {QStringLiteral("T"), QStringLiteral("Note"), K::Text},     {QStringLiteral("T"), QStringLiteral("TDate"), K::Date},
        {QStringLiteral("T"), QStringLiteral("Amount"), K::Number}, {QStringLiteral("T"), QStringLiteral("Flag"), K::Boolean},
        {QStringLiteral("T"), QStringLiteral("Qty"), K::Number},    {QStringLiteral("U"), QStringLiteral("ID"), K::Number},
        {QStringLiteral("U"), QStringLiteral("TID"), K::Number},    {QStringLiteral("U"), QStringLiteral("Label"), K::Text},
        {QStringLiteral("U"), QStringLiteral("UDate"), K::Date},
    };
}

// The same tables as SQLite DDL of the book's conventions.
inline const char *testTablesSql()
{
    return "CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(50) COLLATE NOCASE, "
           "Note TEXT COLLATE NOCASE, TDate DATETIME, Amount CURRENCY DEFAULT 0, Flag YESNO DEFAULT 0, "
           "Qty INTEGER DEFAULT 0);"
           "CREATE TABLE U (ID INTEGER PRIMARY KEY AUTOINCREMENT, TID INTEGER DEFAULT 0, "
           "Label TEXT(50) COLLATE NOCASE, UDate DATETIME);";
}
