/*
 * Runs SQL on one SQLite connection and turns the results into Qt values, reporting errors as
 * text. Jet SQL is translated first and then takes the same path as plain SQL: one statement is
 * prepared, stepped to its end and finalized. The keyed form gets its values from that path too
 * and only adds the column names. The connection lives as long as the object, and each method
 * finalizes its statements before it returns, so none is left open when the connection is closed.
 */
#include "TestDb.h"

TestDb::TestDb(const QString &file)
{
    sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite keeps functions per connection, so they must be registered on this one before
    // translated SQL can call them.
    jet::registerFunctions(m_db);
}

TestDb::~TestDb() { sqlite3_close(m_db); }

QString TestDb::exec(const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied first because SQLite allocated it and it has to be given back with
        // sqlite3_free.
        const QString e = QString::fromUtf8(err ? err : "error");
        sqlite3_free(err);
        return e;
    }
    return QString();
}

QList<QVariantList> TestDb::rows(const QString &sql, QString *error)
{
    QList<QVariantList> out;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, &tail) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return out;
    }
    // SQLite compiles only the first statement and points tail at the rest. For "SELECT 1; SELECT
    // 2" the call is refused here, before the first statement has run.
    if (tail && QByteArray(tail).trimmed().size() > 0) {
        if (error)
            *error = QStringLiteral("more than one statement: ") + QString::fromUtf8(tail);
        sqlite3_finalize(st);
        return out;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: row << QVariant(qlonglong(sqlite3_column_int64(st, i))); break;
            case SQLITE_FLOAT: row << QVariant(sqlite3_column_double(st, i)); break;
            case SQLITE_NULL: row << QVariant(); break;
            default:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                                  sqlite3_column_bytes(st, i)));
            }
        }
        out << row;
    }
    // Rows read before a failing step are still returned. Success clears the text, so a string
    // used for several calls keeps no old error.
    if (rc != SQLITE_DONE && error)
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
    else if (error)
        error->clear();
    sqlite3_finalize(st);
    return out;
}

QList<QVariantList> TestDb::jet(const QString &jetSql, const jet::SchemaInfo *schema, QString *error,
                                QString *translated)
{
    const jet::Translation t = jet::translate(jetSql, schema);
    if (translated)
        *translated = t.sql;
    // The prefix tells a refusal by the translator from an error by SQLite. The translated text
    // has been handed out by then.
    if (!t.error.isEmpty()) {
        if (error)
            *error = QStringLiteral("translation: ") + t.error;
        return {};
    }
    return rows(t.sql, error);
}

QList<QVariantMap> TestDb::records(const QString &sql, QString *error)
{
    QList<QVariantMap> out;
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return out;
    }
    // This first statement only checked that the SQL compiles. The one below only supplies names.
    // Neither is stepped, so the SQL runs once, in rows().
    sqlite3_finalize(st);
    const QList<QVariantList> values = rows(sql, error);
    sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, nullptr);
    QStringList names;
    for (int i = 0; i < sqlite3_column_count(st); ++i)
        names << QString::fromUtf8(sqlite3_column_name(st, i)).toLower();
    sqlite3_finalize(st);
    for (const QVariantList &r : values) {
        QVariantMap m;
        for (int i = 0; i < r.size() && i < names.size(); ++i)
            if (!m.contains(names[i]))
                m.insert(names[i], r[i]);
        out << m;
    }
    return out;
}
