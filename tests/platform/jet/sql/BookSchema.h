#pragma once
// A SchemaInfo read from an open SQLite connection (main and attached databases), by the declared
// types of the storage conventions: DATETIME dates, TEXT texts, YESNO flags, the others numbers.
#include "JetSql.h"

#include <QHash>
#include <QString>

struct sqlite3;

class BookSchema : public jet::SchemaInfo
{
public:
    explicit BookSchema(sqlite3 *db) { reload(db); }
    void reload(sqlite3 *db);

    bool isDateColumn(const QString &table, const QString &column) const override;
    jet::ColumnKind columnKind(const QString &table, const QString &column) const override;

    bool hasTable(const QString &table) const { return m_tables.contains(table.toLower()); }
    bool hasColumn(const QString &table, const QString &column) const;

private:
    // table (lower case) -> column (lower case) -> kind
    QHash<QString, QHash<QString, jet::ColumnKind>> m_tables;
};
