#pragma once
// Small helpers over the SQLite C API for the translator's tests.
#include "JetSql.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <sqlite3.h>

class TestDb
{
public:
    // An in-memory database, or the file given; the Jet functions registered.
    explicit TestDb(const QString &file = QStringLiteral(":memory:"));
    ~TestDb();
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    sqlite3 *handle() const { return m_db; }

    // Runs SQLite SQL (several statements allowed); the error text, empty on success.
    QString exec(const QString &sql);
    // Runs one SQLite statement and returns its rows (each row's values; NULL as an invalid QVariant).
    // error receives the error text.
    QList<QVariantList> rows(const QString &sql, QString *error = nullptr);
    // The same, each row keyed by its column names (lower case; a repeated name keeps the first).
    QList<QVariantMap> records(const QString &sql, QString *error = nullptr);

    // Translates Jet SQL with the schema given and runs it; the rows, or the error (translation or
    // SQLite) in error.
    QList<QVariantList> jet(const QString &jetSql, const jet::SchemaInfo *schema, QString *error = nullptr,
                            QString *translated = nullptr);

private:
    sqlite3 *m_db = nullptr;
};
