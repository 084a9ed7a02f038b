/*
 * Answers what kind a column has by its declared type, for the tables and views of one SQLite
 * connection. Nothing is read until a question needs it: load() then fills two maps, one by table
 * and one that merges the kinds a column name has over the tables, and they serve until reset() or
 * invalidate(). Before asking SQLite for columns, load() looks in a process-wide store keyed by
 * the schema's text; that store has a mutex, the maps of a Schema have none. expressionTypes()
 * cuts a select into tokens and asks columnType() about the column inside each simple aggregate.
 */
#include "JetSchema.h"

#include <sqlite3.h>

#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace jet {

namespace {

// Finds the word anywhere in the text, so "INT" is found in "BIGINT". Case counts: the word must
// be given in capitals.
bool has(const QByteArray &upper, const char *word) { return upper.contains(word); }

QString lowerName(const QString &name)
{
    // A qualified name "db.table" or "alias.column" counts by its last part.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "o.TDate" gives "tdate", the lower-case form in which load() keys its maps.
    return (dot >= 0 ? name.mid(dot + 1) : name).toLower();
}

QString columnText(sqlite3_stmt *stmt, int col)
{
    // The text is copied, since SQLite's buffer lasts only until the next step. A NULL column
    // gives an empty string.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)),
                             sqlite3_column_bytes(stmt, col));
}

// Runs a query of text columns and hands each row to fn; errors leave the rows read so far.
template <typename Fn>
void forEachRow(sqlite3 *db, const char *sql, const QStringList &params, Fn fn)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray utf8 = params[i].toUtf8();
        // Parameters count from 1 in SQLite. SQLITE_TRANSIENT makes it take its own copy, needed
        // because utf8 dies at the end of each turn while the statement runs later.
        sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    // fn may only read columns of the current row; stepping and finalizing stay here.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        fn(stmt);
    sqlite3_finalize(stmt);
}

// --- A small scanner of SQLite SQL, enough to find the select list of a statement. ---

struct Token
{
    enum Kind { Ident, QuotedIdent, String, Number, Punct } kind;
    QString text; // identifiers without their quotes
    // start and end are offsets into the scanned text, end exclusive and quotes included: "[a b]"
    // at the very beginning has the text "a b", start 0 and end 5. They let a caller cut out the
    // original spelling.
    qsizetype start;
    qsizetype end;
};

// Spaces and comments yield no token. Scanning cannot fail: every branch moves i forward, and an
// unclosed quote or comment runs to the end of the text.
std::vector<Token> scan(const QString &sql)
{
    std::vector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Appends the quoted content to out and returns the offset just past the closing quote, or n
    // when there is none.
    auto closeQuoted = [&](QChar close, qsizetype from, QString &out) {
        qsizetype j = from;
        while (j < n) {
            if (sql[j] == close) {
                // A doubled quote stands for one: 'it''s' gives it's. A closing bracket has no
                // such escape and ends the name at once.
                if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) {
                    out += close;
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            out += sql[j++];
        }
        return n;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (c == QLatin1Char('\'')) {
            Token t{Token::String, {}, i, 0};
            i = closeQuoted(QLatin1Char('\''), i + 1, t.text);
            t.end = i;
            tokens.push_back(std::move(t));
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            Token t{Token::QuotedIdent, {}, i, 0};
            i = closeQuoted(close, i + 1, t.text);
            t.end = i;
            tokens.push_back(std::move(t));
        } else if (c.isDigit()) {
            const qsizetype s = i;
            // Letters belong to the number, so 1.5e3 is one token; a signed exponent such as 1e+5
            // falls into three.
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('.')))
                ++i;
            tokens.push_back({Token::Number, sql.mid(s, i - s), s, i});
        } else if (c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80) {
            const qsizetype s = i;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_') || sql[i] == QLatin1Char('$')
                             || sql[i].unicode() >= 0x80))
                ++i;
            tokens.push_back({Token::Ident, sql.mid(s, i - s), s, i});
        } else {
            // One character per token, so "<=" arrives as two.
            tokens.push_back({Token::Punct, QString(c), i, i + 1});
            ++i;
        }
    }
    return tokens;
}

bool isWord(const Token &t, const char *word)
{
    // Quoted identifiers do not count, so a column written as [from] is not taken for the keyword.
    return t.kind == Token::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool isPunct(const Token &t, char c) { return t.kind == Token::Punct && t.text.at(0) == QLatin1Char(c); }
bool isName(const Token &t) { return t.kind == Token::Ident || t.kind == Token::QuotedIdent; }

} // namespace

// The order of the tests decides where a type contains several words: LONGBINARY must meet BINARY,
// and LONGTEXT must meet TEXT, before LONG would make them integers.
FieldType fieldTypeFromDeclared(QByteArrayView declared, int *size)
{
    if (size)
        *size = 0;
    const QByteArray upper = declared.toByteArray().toUpper();
    if (upper.trimmed().isEmpty())
        return FieldType::Unknown;
    if (has(upper, "BLOB") || has(upper, "BINARY") || has(upper, "IMAGE") || has(upper, "OLEOBJECT"))
        return FieldType::Blob;
    if (has(upper, "CHAR") || has(upper, "TEXT") || has(upper, "CLOB") || has(upper, "MEMO") || has(upper, "STRING")) {
        if (size) {
            // For "TEXT(50)" open is 4 and close is 7, so the two characters from 5 are read and
            // size becomes 50. Content that is not a single whole number, as in "(10,2)", gives 0.
            const qsizetype open = upper.indexOf('(');
            const qsizetype close = upper.indexOf(')', open + 1);
            if (open >= 0 && close > open)
                *size = upper.mid(open + 1, close - open - 1).trimmed().toInt();
        }
        return FieldType::String;
    }
    if (has(upper, "CURRENCY") || has(upper, "MONEY"))
        return FieldType::Currency;
    if (has(upper, "DATE") || has(upper, "TIME"))
        return FieldType::DateTime;
    if (has(upper, "YESNO") || has(upper, "BOOL") || has(upper, "BIT"))
        return FieldType::Boolean;
    if (has(upper, "INT") || has(upper, "LONG") || has(upper, "COUNTER") || has(upper, "BYTE"))
        return FieldType::Integer;
    if (has(upper, "REAL") || has(upper, "FLOA") || has(upper, "DOUB") || has(upper, "SINGLE")
        || has(upper, "NUMERIC") || has(upper, "DECIMAL"))
        return FieldType::Float;
    return FieldType::Unknown;
}

void Schema::reset(sqlite3 *db)
{
    // The handle is borrowed, never closed here. It must stay open for as long as load() may still
    // run on it.
    m_db = db;
    invalidate();
}

void Schema::invalidate()
{
    // The shared store needs no clearing: a changed schema has another text and so does not find
    // the old entry.
    m_loaded = false;
    m_tables.clear();
    m_anyTable.clear();
}

namespace {

// What load() reads of one schema: the kinds of every table's columns.
struct ColumnKinds
{
    // Same layout as m_tables and m_anyTable, so load() can assign them across.
    QHash<QString, QHash<QString, FieldType>> tables;
    QHash<QString, quint32> anyTable;
};

// The schema's own text: every database's name and the statements that made its tables and views,
// in the order a name is looked up. The kinds of the columns are a function of this text alone.
QByteArray schemaText(sqlite3 *db, const QStringList &databases)
{
    // The separators keep neighbouring names and statements from running together into the text of
    // a different schema. Indexes and triggers are left out, since they do not alter a column's
    // declared type.
    QByteArray text;
    for (const QString &name : databases) {
        text += name.toUtf8();
        text += '\x1e';
        // The database name is placed as a quoted identifier, with inner quotes doubled, because
        // an identifier cannot be a bound parameter.
        const QString sql = QStringLiteral("SELECT type, name, sql FROM \"%1\".sqlite_schema WHERE type IN ('table','view')")
                                .arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")));
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            // One unreadable database drops the whole text, as a partial key could match a schema
            // that differs in the part left out.
            return {}; // unknown: read the kinds without the shared copy
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < 3; ++c) {
                text.append(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
                text += '\x1f';
            }
            text += '\x1e';
        }
        sqlite3_finalize(stmt);
    }
    return text;
}

// Kinds already read, shared by every connection of the process (a new connection to a book, or
// another book of the same tables, needs not ask SQLite for every table's columns again); keyed by
// the schema's text, so a changed schema is read anew. The last few schemas are kept.
class SharedKinds
{
public:
    // Returns null when the text is not held. The caller shares ownership, so the kinds outlive an
    // entry that another thread pushes out meanwhile.
    std::shared_ptr<const ColumnKinds> find(const QByteArray &text)
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->first == text) {
                auto kinds = it->second;
                // splice relinks the node without copying the text or the kinds.
                m_entries.splice(m_entries.begin(), m_entries, it); // the most recent first
                return kinds;
            }
        return nullptr;
    }
    void add(const QByteArray &text, std::shared_ptr<const ColumnKinds> kinds)
    {
        const std::lock_guard lock(m_mutex);
        // A text is not looked for first: two connections that both missed it may each add it, and
        // find() then meets the newer entry.
        m_entries.emplace_front(text, std::move(kinds));
        // With a capacity of 8, the ninth entry pushes out the one unused for longest.
        if (m_entries.size() > Capacity)
            m_entries.pop_back();
    }

private:
    static constexpr size_t Capacity = 8;
    std::mutex m_mutex;
    std::list<std::pair<QByteArray, std::shared_ptr<const ColumnKinds>>> m_entries;
};

SharedKinds &sharedKinds()
{
    // Made on first use; the language guarantees that threads arriving together construct it once.
    static SharedKinds shared;
    return shared;
}

} // namespace

void Schema::load() const
{
    if (m_loaded)
        return;
    // Set before anything is read, so a missing handle or a failed query also counts as loaded and
    // is not tried again until invalidate().
    m_loaded = true;
    m_tables.clear();
    m_anyTable.clear();
    if (!m_db)
        return;
    QStringList databases;
    forEachRow(m_db, "PRAGMA database_list", {}, [&](sqlite3_stmt *s) { databases << columnText(s, 1); });
    const QByteArray text = schemaText(m_db, databases);
    if (!text.isEmpty()) {
        if (const auto kinds = sharedKinds().find(text)) {
            // Qt's hashes share their data until written to, so this assignment is cheap, and a
            // later clear() leaves the shared copy untouched.
            m_tables = kinds->tables;
            m_anyTable = kinds->anyTable;
            return;
        }
    }
    for (const QString &db : std::as_const(databases)) {
        QString listSql = QStringLiteral("SELECT name FROM \"%1\".sqlite_schema WHERE type IN ('table','view')")
                              .arg(QString(db).replace(QLatin1Char('"'), QLatin1String("\"\"")));
        QStringList tables;
        forEachRow(m_db, listSql.toUtf8().constData(), {}, [&](sqlite3_stmt *s) { tables << columnText(s, 0); });
        for (const QString &table : std::as_const(tables)) {
            const QString key = table.toLower();
            // The skipped table adds nothing to m_anyTable either.
            if (m_tables.contains(key)) // an unqualified name reaches the first database that has it
                continue;
            // The entry exists before its columns are read, so even a table whose columns cannot
            // be read hides its namesakes in later databases.
            QHash<QString, FieldType> &columns = m_tables[key];
            forEachRow(m_db, "SELECT name, type FROM pragma_table_info(?1, ?2)", {table, db}, [&](sqlite3_stmt *s) {
                const QString column = columnText(s, 0).toLower();
                const FieldType type = fieldTypeFromDeclared(
                    QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1)));
                columns.insert(column, type);
                // Each kind sets the bit of its enum value: a column that is String (1) in one
                // table and DateTime (5) in another gets 2 | 32 = 34.
                m_anyTable[column] |= 1u << unsigned(type);
            });
        }
    }
    if (!text.isEmpty())
        sharedKinds().add(text, std::make_shared<const ColumnKinds>(ColumnKinds{m_tables, m_anyTable}));
}

bool Schema::isDateColumn(const QString &table, const QString &column) const
{
    if (table.isEmpty()) {
        load();
        // One table with a date column of that name is enough. An unknown name has mask 0 and
        // gives false.
        return m_anyTable.value(lowerName(column)) & (1u << unsigned(FieldType::DateTime));
    }
    return columnType(table, column) == FieldType::DateTime;
}

namespace {

// Folds the numeric types into one kind; Blob has no counterpart and becomes Unknown.
ColumnKind kindOf(FieldType type)
{
    switch (type) {
    case FieldType::String: return ColumnKind::Text;
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Currency: return ColumnKind::Number;
    case FieldType::DateTime: return ColumnKind::Date;
    case FieldType::Boolean: return ColumnKind::Boolean;
    default: return ColumnKind::Unknown;
    }
}

} // namespace

// Without a table this is more lenient than columnType(): Integer in one table and Currency in
// another (mask 4 | 16 = 20) agree as Number here, but are Unknown there.
ColumnKind Schema::columnKind(const QString &table, const QString &column) const
{
    if (!table.isEmpty())
        return kindOf(columnType(table, column));
    load();
    const quint32 mask = m_anyTable.value(lowerName(column));
    if (mask & (1u << unsigned(FieldType::DateTime)))
        return ColumnKind::Date;
    // Every table that has the column must agree on its kind.
    ColumnKind kind = ColumnKind::Unknown;
    for (unsigned k = 0; k < 32; ++k) {
        if (!(mask & (1u << k)))
            continue;
        const ColumnKind next = kindOf(FieldType(k));
        // A Blob or untyped column in any table also ends the search, since its kind says nothing.
        // Mask 6, String and Integer, fails at the second bit.
        if (next == ColumnKind::Unknown || (kind != ColumnKind::Unknown && next != kind))
            return ColumnKind::Unknown;
        kind = next;
    }
    return kind;
}

FieldType Schema::columnType(const QString &table, const QString &column) const
{
    load();
    const QString col = lowerName(column);
    if (!table.isEmpty()) {
        const auto t = m_tables.constFind(lowerName(table));
        // An unknown table and an unknown column both give Unknown.
        return t == m_tables.cend() ? FieldType::Unknown : t->value(col, FieldType::Unknown);
    }
    const quint32 mask = m_anyTable.value(col);
    if (mask & (1u << unsigned(FieldType::DateTime)))
        return FieldType::DateTime;
    // Equality with a single bit means that all tables agree: 16 gives Currency, 20 matches
    // nothing, and neither does the 0 of an unknown name.
    for (unsigned k = 0; k < 32; ++k)
        if (mask == (1u << k))
            return FieldType(k);
    return FieldType::Unknown;
}

QHash<QString, FieldType> Schema::expressionTypes(const QString &sqliteSelect) const
{
    QHash<QString, FieldType> result;
    const std::vector<Token> tokens = scan(sqliteSelect);
    // The select list of the first SELECT at the top level.
    size_t i = 0;
    int depth = 0;
    // Selects in parentheses are passed over, so in "WITH t AS (SELECT 1) SELECT max(TDate) FROM
    // t" the search stops at the second one.
    for (; i < tokens.size(); ++i) {
        if (isPunct(tokens[i], '('))
            ++depth;
        else if (isPunct(tokens[i], ')'))
            --depth;
        else if (depth == 0 && isWord(tokens[i], "select"))
            break;
    }
    if (i >= tokens.size())
        return result;
    ++i;
    if (i < tokens.size() && (isWord(tokens[i], "distinct") || isWord(tokens[i], "all")))
        ++i;

    auto typeItem = [&](size_t a, size_t b) { // tokens [a, b) of one select-list item
        if (b <= a)
            return;
        size_t exprEnd = b;
        QString name;
        // Finds the result name and where the expression ends. For "max(TDate) AS Newest" the name
        // is Newest and the last two tokens are cut off; the next branch handles the same alias
        // without AS.
        if (b - a >= 3 && isName(tokens[b - 1]) && isWord(tokens[b - 2], "as")) {
            name = tokens[b - 1].text;
            exprEnd = b - 2;
        } else if (b - a >= 2 && isName(tokens[b - 1])
                   && (isPunct(tokens[b - 2], ')') || (isName(tokens[b - 2]) && !isWord(tokens[b - 2], "distinct")))) {
            name = tokens[b - 1].text;
            exprEnd = b - 1;
        } else {
            // With no alias the name is the item's original text, spaces and quotes included,
            // which the tokens alone no longer hold.
            name = sqliteSelect.mid(tokens[a].start, tokens[b - 1].end - tokens[a].start);
        }
        // func ( [DISTINCT] column | table . column )
        size_t k = a;
        // Four tokens are the least a call on one column has: name, parenthesis, column,
        // parenthesis. The check also keeps the indexing below within the item.
        if (exprEnd - k < 4 || tokens[k].kind != Token::Ident || !isPunct(tokens[k + 1], '(')
            || !isPunct(tokens[exprEnd - 1], ')'))
            return;
        const QString func = tokens[k].text.toLower();
        k += 2;
        if (isWord(tokens[k], "distinct"))
            ++k;
        QString column;
        // The count includes the closing parenthesis: 2 is a plain column, 4 is table.column.
        // Longer arguments, such as a sum of two columns or max(a, b), stay untyped.
        if (exprEnd - k == 2 && isName(tokens[k]))
            column = tokens[k].text;
        else if (exprEnd - k == 4 && isName(tokens[k]) && isPunct(tokens[k + 1], '.') && isName(tokens[k + 2]))
            column = tokens[k + 2].text;
        else
            return;
        // The qualifier is dropped, as it may be an alias that is not resolved here, so the column
        // is judged over all tables.
        const FieldType type = columnType(QString(), column);
        const bool pick = func == QLatin1String("max") || func == QLatin1String("min")
                          || func == QLatin1String("first") || func == QLatin1String("last");
        const bool sum = func == QLatin1String("sum") || func == QLatin1String("total");
        // A pick keeps the kind of its column, while a sum of dates is no date, so sums count for
        // currency only.
        if ((pick && (type == FieldType::DateTime || type == FieldType::Currency))
            || (sum && type == FieldType::Currency))
            result.insert(name.toLower(), type);
    };

    size_t itemStart = i;
    depth = 0;
    for (; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (isPunct(t, '(')) {
            ++depth;
        } else if (isPunct(t, ')')) {
            // A parenthesis closing more than the list opened ends the list.
            if (--depth < 0)
                break;
        } else if (depth == 0) {
            // Commas and keywords count only outside parentheses, so a subselect's own FROM does
            // not end the list.
            if (isPunct(t, ',')) {
                typeItem(itemStart, i);
                itemStart = i + 1;
            } else if (isWord(t, "from") || isWord(t, "where") || isWord(t, "group") || isWord(t, "order")
                       || isWord(t, "union") || isWord(t, "limit") || isPunct(t, ';')) {
                break;
            }
        }
    }
    // The last item has no comma after it. When nothing follows the last comma or the SELECT, the
    // range is empty and typeItem returns at once.
    typeItem(itemStart, i);
    return result;
}

} // namespace jet
