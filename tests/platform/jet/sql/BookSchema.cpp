/*
 * Reads the tables of an open SQLite connection into a map and answers from it what kind of value
 * a column holds. A reload asks SQLite for the databases, their tables and their columns in turn,
 * and translates each declared type into a kind. The lookups then work on that map alone, in lower
 * case, so a table created later is unknown until the next reload.
 */
#include "BookSchema.h"

#include <sqlite3.h>

#include <QStringList>

namespace {

// SQL that fails to prepare gives an empty list, just as a query without rows does, and an error
// while stepping ends the list early.
QStringList queryColumn(sqlite3 *db, const QString &sql, int column)
{
    QStringList out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return out;
    // SQLite's text pointer holds only until the next step, so each value is copied into a QString
    // at once.
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, column)));
    sqlite3_finalize(st);
    return out;
}

// Types are matched by prefix, so a length does not matter: "text(50)" is Text. A type that fits
// none of the prefixes, such as CURRENCY or REAL, is a Number.
jet::ColumnKind kindOf(const QString &declared)
{
    const QString t = declared.trimmed().toUpper();
    if (t.startsWith(QLatin1String("DATETIME")))
        return jet::ColumnKind::Date;
    if (t.startsWith(QLatin1String("TEXT")) || t.startsWith(QLatin1String("GUID")))
        return jet::ColumnKind::Text;
    if (t.startsWith(QLatin1String("YESNO")))
        return jet::ColumnKind::Boolean;
    if (t.isEmpty() || t.startsWith(QLatin1String("BLOB")) || t.startsWith(QLatin1String("BINARY")))
        return jet::ColumnKind::Unknown;
    return jet::ColumnKind::Number;
}

} // namespace

void BookSchema::reload(sqlite3 *db)
{
    m_tables.clear();
    const QStringList schemas = queryColumn(db, QStringLiteral("PRAGMA database_list"), 1);
    for (const QString &schema : schemas) {
        if (schema == QLatin1String("temp"))
            continue;
        const QStringList tables = queryColumn(
            db, QStringLiteral("SELECT name FROM \"%1\".sqlite_master WHERE type='table'").arg(schema), 0);
        for (const QString &table : tables) {
            const QString pragma = QStringLiteral("PRAGMA \"%1\".table_info(\"%2\")").arg(schema, table);
            const QStringList names = queryColumn(db, pragma, 1);
            const QStringList types = queryColumn(db, pragma, 2);
            // Tables of the same name in two databases share this entry: their columns are merged,
            // and for a column in both the later database's kind stands.
            QHash<QString, jet::ColumnKind> &columns = m_tables[table.toLower()];
            for (int i = 0; i < names.size() && i < types.size(); ++i)
                columns.insert(names[i].toLower(), kindOf(types[i]));
        }
    }
}

bool BookSchema::hasColumn(const QString &table, const QString &column) const
{
    const auto t = m_tables.constFind(table.toLower());
    return t != m_tables.constEnd() && t->contains(column.toLower());
}

bool BookSchema::isDateColumn(const QString &table, const QString &column) const
{
    return columnKind(table, column) == jet::ColumnKind::Date;
}

jet::ColumnKind BookSchema::columnKind(const QString &table, const QString &column) const
{
    const QString c = column.toLower();
    if (!table.isEmpty()) {
        const auto t = m_tables.constFind(table.toLower());
        if (t == m_tables.constEnd())
            return jet::ColumnKind::Unknown;
        return t->value(c, jet::ColumnKind::Unknown);
    }
    // No table named: the kind all tables with such a column agree on (a date wins, as the
    // interface asks of isDateColumn).
    jet::ColumnKind found = jet::ColumnKind::Unknown;
    // A conflict does not end the loop, because a date in a table still to come wins over it:
    // Number, Text, Date gives Date, but Number, Text alone gives Unknown.
    bool conflict = false;
    for (auto t = m_tables.constBegin(); t != m_tables.constEnd(); ++t) {
        const auto k = t->constFind(c);
        if (k == t->constEnd())
            continue;
        if (*k == jet::ColumnKind::Date)
            return jet::ColumnKind::Date;
        if (found == jet::ColumnKind::Unknown)
            found = *k;
        else if (found != *k)
            conflict = true;
    }
    return conflict ? jet::ColumnKind::Unknown : found;
}
