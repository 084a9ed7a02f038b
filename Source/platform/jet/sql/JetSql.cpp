// Jet SQL -> SQLite SQL. The text is tokenized and parsed into a tree, then written out again as
// SQLite SQL, with Jet's meaning kept where the two dialects differ:
//  - text literals in either quote become '...' literals, whatever they hold;
//  - #date# literals, and quoted dates compared with or stored into date columns, become day counts;
//  - iif/switch become CASE, the other Jet functions call the jet_* functions of JetFunctions.cpp;
//  - comparisons and other conditions used as values give Jet's -1/0;
//  - a select-list alias used by a later item of the same list is replaced by its expression;
//  - TOP n becomes LIMIT n, joined UPDATE/DELETE become rowid-based statements, Jet DDL SQLite DDL.
#include "JetSql.h"

#include "JetCalendar.h"
#include "JetFunctions.h"
#include "JetLexer.h"
#include "JetParser.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace jet {

namespace {

using namespace detail;

// Value kinds inferred for Jet expressions; they decide how dates, texts and + are written.
// Node::type stores them as int8_t with -1 for "not worked out yet", so no member may be negative.
// Null is kept apart from Unknown: a literal Null leaves + a plain SQLite +, while an unknown kind
// can send it to jet_add.
enum class VT : int8_t { Unknown = 0, Text, Number, Date, Bool, Null };

// What the surrounding SQL expects of an expression. As a Value, a condition must come out as
// Jet's -1/0. As a Cond (WHERE, ON, CASE WHEN, operands of AND, OR and NOT) just its truth counts,
// so SQLite's own 1/0 serves and the conversion is left out.
enum class Ctx { Value, Cond };

// One FROM source as the name lookup sees it. The views point into the statement's text and are
// valid no longer than that text. A query index of 0 or more marks a derived table, whose column
// kinds come from its select list instead of the schema.
struct Source
{
    QStringView alias; // alias, or the table name when none
    QStringView table; // empty for a derived table
    int query = -1;    // the derived table's query
};

// A select-list item that has already been written. Positions are kept as offsets, not pointers,
// because the output buffer may move as it grows. The range start..end covers the expression
// alone, without the " AS alias" that follows it.
struct ItemInfo
{
    QStringView alias;
    int expr = -1;
    qsizetype start = 0, end = 0; // its emitted text in the output
};

// The names visible at one point of a query. Scopes live on the stack of the method that writes
// the query and link outwards through parent, so a subquery in an expression can type the columns
// of the query around it. A derived table is started without a parent, as it cannot see its
// neighbours.
struct Scope
{
    const Scope *parent = nullptr;
    std::vector<Source> sources;
    // While the select list is written: earlier items whose aliases later items may use.
    std::vector<ItemInfo> *items = nullptr;
    // Index of the item being written, or -1 outside the select list. aliasItem() looks below this
    // index, so an item cannot refer to itself or to a later one.
    int currentItem = -1;
};

// What a Jet function becomes.
enum class FnKind : uint8_t {
    Rename,   // same arguments, another name
    Iif,
    Switch,
    Choose,
    IsNull,
    Nz,
    CStr,
    LenB,
    NoArgs,   // Date(), Now(), Time()
    Identity, // CVar(x)
};

// One row of the function table: the Jet name, what it turns into, how many arguments it takes and
// what kind it returns. function() writes calls from it, funcType() types them and hasAggregate()
// looks for the aggregate mark.
struct FnDef
{
    const char *jet;    // lower case
    const char *sqlite; // for Rename / NoArgs
    FnKind kind;
    // Both bounds are inclusive. function() checks them before it writes a call, so the code for
    // each kind may rely on the required arguments being there. The type is int8_t, which caps a
    // bound at 127.
    int8_t minArgs, maxArgs;
    VT type;           // VT::Unknown: from the arguments (see funcType)
    // Lets isPlainSingleTable() tell that a select folds rows together, in which case its result
    // rows no longer stand for single table rows.
    bool aggregate = false;
};

// Looked up by findFunction(), which matches lower-case ASCII names of at most 12 characters; a
// longer or mixed-case name put here would not be found. fnOf() stores a row's index in the tree.
// A Rename row passes its arguments on unchanged, so its SQLite function must accept each argument
// count from minArgs to maxArgs.
constexpr FnDef jetSqlKFunctions[] = {
    {"iif", nullptr, FnKind::Iif, 3, 3, VT::Unknown},
    {"switch", nullptr, FnKind::Switch, 2, 126, VT::Unknown},
    {"choose", nullptr, FnKind::Choose, 2, 126, VT::Unknown},
    {"isnull", nullptr, FnKind::IsNull, 1, 1, VT::Bool},
    {"nz", nullptr, FnKind::Nz, 1, 2, VT::Unknown},
    {"cstr", "jet_cstr", FnKind::CStr, 1, 1, VT::Text},
    {"lenb", nullptr, FnKind::LenB, 1, 1, VT::Number},
    {"cvar", nullptr, FnKind::Identity, 1, 1, VT::Unknown},
    {"date", "jet_date", FnKind::NoArgs, 0, 0, VT::Date},
    {"now", "jet_now", FnKind::NoArgs, 0, 0, VT::Date},
    {"time", "jet_time", FnKind::NoArgs, 0, 0, VT::Date},
    {"sum", "sum", FnKind::Rename, 1, 1, VT::Number, true},
    {"avg", "avg", FnKind::Rename, 1, 1, VT::Number, true},
    {"count", "count", FnKind::Rename, 1, 1, VT::Number, true},
    {"min", "min", FnKind::Rename, 1, 1, VT::Unknown, true},
    {"max", "max", FnKind::Rename, 1, 1, VT::Unknown, true},
    {"first", "jet_first", FnKind::Rename, 1, 1, VT::Unknown, true},
    {"last", "jet_last", FnKind::Rename, 1, 1, VT::Unknown, true},
    {"abs", "abs", FnKind::Rename, 1, 1, VT::Number},
    {"len", "jet_len", FnKind::Rename, 1, 1, VT::Number},
    {"left", "jet_left", FnKind::Rename, 2, 2, VT::Text},
    {"right", "jet_right", FnKind::Rename, 2, 2, VT::Text},
    {"mid", "jet_mid", FnKind::Rename, 2, 3, VT::Text},
    {"trim", "trim", FnKind::Rename, 1, 1, VT::Text},
    {"ltrim", "ltrim", FnKind::Rename, 1, 1, VT::Text},
    {"rtrim", "rtrim", FnKind::Rename, 1, 1, VT::Text},
    {"ucase", "jet_ucase", FnKind::Rename, 1, 1, VT::Text},
    {"lcase", "jet_lcase", FnKind::Rename, 1, 1, VT::Text},
    {"instr", "jet_instr", FnKind::Rename, 2, 4, VT::Number},
    {"space", "jet_space", FnKind::Rename, 1, 1, VT::Text},
    {"string", "jet_string", FnKind::Rename, 2, 2, VT::Text},
    {"chr", "char", FnKind::Rename, 1, 1, VT::Text},
    {"chrw", "char", FnKind::Rename, 1, 1, VT::Text},
    {"asc", "unicode", FnKind::Rename, 1, 1, VT::Number},
    {"ascw", "unicode", FnKind::Rename, 1, 1, VT::Number},
    {"replace", "replace", FnKind::Rename, 3, 3, VT::Text},
    {"cint", "jet_cint", FnKind::Rename, 1, 1, VT::Number},
    {"clng", "jet_clng", FnKind::Rename, 1, 1, VT::Number},
    {"cbyte", "jet_cbyte", FnKind::Rename, 1, 1, VT::Number},
    {"cdbl", "jet_cdbl", FnKind::Rename, 1, 1, VT::Number},
    {"csng", "jet_cdbl", FnKind::Rename, 1, 1, VT::Number},
    {"cdec", "jet_cdbl", FnKind::Rename, 1, 1, VT::Number},
    {"ccur", "jet_ccur", FnKind::Rename, 1, 1, VT::Number},
    {"cbool", "jet_cbool", FnKind::Rename, 1, 1, VT::Number},
    {"cdate", "jet_cdate", FnKind::Rename, 1, 1, VT::Date},
    {"cvdate", "jet_cdate", FnKind::Rename, 1, 1, VT::Date},
    {"datevalue", "jet_cdate", FnKind::Rename, 1, 1, VT::Date},
    {"val", "jet_val", FnKind::Rename, 1, 1, VT::Number},
    {"str", "jet_str", FnKind::Rename, 1, 1, VT::Text},
    {"format", "jet_format", FnKind::Rename, 1, 2, VT::Text},
    {"round", "jet_round", FnKind::Rename, 1, 2, VT::Number},
    {"int", "jet_int", FnKind::Rename, 1, 1, VT::Number},
    {"fix", "jet_fix", FnKind::Rename, 1, 1, VT::Number},
    {"sgn", "jet_sgn", FnKind::Rename, 1, 1, VT::Number},
    {"sqr", "jet_sqr", FnKind::Rename, 1, 1, VT::Number},
    {"exp", "jet_exp", FnKind::Rename, 1, 1, VT::Number},
    {"log", "jet_log", FnKind::Rename, 1, 1, VT::Number},
    {"atn", "jet_atn", FnKind::Rename, 1, 1, VT::Number},
    {"sin", "jet_sin", FnKind::Rename, 1, 1, VT::Number},
    {"cos", "jet_cos", FnKind::Rename, 1, 1, VT::Number},
    {"tan", "jet_tan", FnKind::Rename, 1, 1, VT::Number},
    {"isnumeric", "jet_isnumeric", FnKind::Rename, 1, 1, VT::Number},
    {"isdate", "jet_isdate", FnKind::Rename, 1, 1, VT::Number},
    {"datepart", "jet_datepart", FnKind::Rename, 2, 4, VT::Number},
    {"dateadd", "jet_dateadd", FnKind::Rename, 3, 3, VT::Date},
    {"datediff", "jet_datediff", FnKind::Rename, 3, 5, VT::Number},
    {"dateserial", "jet_dateserial", FnKind::Rename, 3, 3, VT::Date},
    {"timeserial", "jet_timeserial", FnKind::Rename, 3, 3, VT::Date},
    {"year", "jet_year", FnKind::Rename, 1, 1, VT::Number},
    {"month", "jet_month", FnKind::Rename, 1, 1, VT::Number},
    {"day", "jet_day", FnKind::Rename, 1, 1, VT::Number},
    {"hour", "jet_hour", FnKind::Rename, 1, 1, VT::Number},
    {"minute", "jet_minute", FnKind::Rename, 1, 1, VT::Number},
    {"second", "jet_second", FnKind::Rename, 1, 1, VT::Number},
    {"weekday", "jet_weekday", FnKind::Rename, 1, 2, VT::Number},
};

// Finds a Jet function by name without regard to ASCII case, or returns null. The name is folded
// into a small stack buffer, so a lookup allocates nothing. The returned pointer points into
// jetSqlKFunctions, which fnOf() needs in order to turn it into an index.
const FnDef *findFunction(QStringView name)
{
    // Keeps the name within buf: 12 characters and the terminator take 13 of its 16 places. The
    // longest names in the table, such as dateserial, have 10.
    if (name.size() > 12)
        return nullptr;
    char buf[16];
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t c = name[i].unicode();
        if (c >= 'A' && c <= 'Z')
            c = char16_t(c - 'A' + 'a');
        // Must come before the narrowing to char below: U+0141 would otherwise lose its high byte
        // and pass for the letter A.
        if (c >= 128)
            return nullptr;
        buf[i] = char(c);
    }
    buf[name.size()] = 0;
    // The first-letter test spares most strcmp calls. A linear search is enough here because
    // fnOf() remembers the result in the node.
    for (const FnDef &f : jetSqlKFunctions) {
        if (f.jet[0] == buf[0] && std::strcmp(f.jet, buf) == 0)
            return &f;
    }
    return nullptr;
}

// The SQL being written: a plain UTF-16 buffer, cheaper to append small pieces to than a QString.
class Output
{
public:
    // Drops the previous statement's text and makes room for the next. The capacity is an
    // estimate; appending beyond it just makes the buffer grow.
    void reset(qsizetype capacity)
    {
        m_s.clear();
        m_s.reserve(size_t(capacity));
    }
    qsizetype size() const { return qsizetype(m_s.size()); }
    void append(QChar c) { m_s.push_back(c.unicode()); }
    // The cast to uchar matters where char is signed: the byte 0xE9 would otherwise be
    // sign-extended to 0xFFE9 instead of becoming U+00E9.
    void append(QLatin1Char c) { m_s.push_back(char16_t(uchar(c.toLatin1()))); }
    // QChar and char16_t are both one 16-bit code unit, so the run is copied as a whole.
    void append(QStringView v) { m_s.append(reinterpret_cast<const char16_t *>(v.data()), size_t(v.size())); }
    void append(const QString &v) { append(QStringView(v)); }
    void append(QLatin1StringView v)
    {
        for (char c : v)
            m_s.push_back(char16_t(uchar(c)));
    }
    // A copy of a piece already written (its source would move if the buffer grows).
    std::u16string piece(qsizetype from, qsizetype len) const { return m_s.substr(size_t(from), size_t(len)); }
    void append(const std::u16string &v) { m_s.append(v); }
    QString toQString() const { return QString(reinterpret_cast<const QChar *>(m_s.data()), qsizetype(m_s.size())); }

private:
    std::u16string m_s;
};

// The working storage of one translation. A Translator keeps references to these members, so the
// buffers must outlive it and must not serve two translators at the same time.
struct Buffers
{
    std::vector<Token> tokens;
    Ast ast;
    Output out;
};

// Translates one statement. run() fills the tokens and the tree, then statement() walks the tree
// and appends SQL to m_out as it goes. The first failure is kept in m_error; the walking methods
// check it and stop, and run() then discards the partial text. An object is meant for a single
// run, since m_error, m_baseTable and the flags are not reset.
class Translator
{
public:
    Translator(QStringView text, const SchemaInfo *schema, const TranslateOptions &options, Buffers &buffers)
        : m_text(text), m_schema(schema), m_options(options), m_t(buffers.tokens), m_ast(buffers.ast), m_out(buffers.out)
    {
    }

    Translation run();

private:
    // --- output helpers
    void out(const char *latin1) { m_out.append(QLatin1StringView(latin1)); }
    void out(QChar c) { m_out.append(c); }
    void out(QStringView s) { m_out.append(s); }
    // A view into the statement's text, without a copy. The index is not checked, so an optional
    // token (-1 when absent) must be tested by the caller first.
    QStringView tokText(int tok) const { return m_text.mid(m_t[size_t(tok)].start, m_t[size_t(tok)].len); }
    void ident(QStringView name);
    void identTok(int tok) { ident(tokText(tok)); }
    void number(double v);
    void stringLiteral(int tok);
    QString stringValue(int tok) const;
    // Records an error and returns false, so that bool methods can end with "return fail(...)".
    // The first message is kept, because errors raised while unwinding would hide the real cause.
    bool fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }
    bool failed() const { return !m_error.isEmpty(); }
    // Unchecked access by index: -1 means "no node" and must be tested before the call. References
    // stay valid during the walk because the translator changes fields of nodes but adds none.
    Node &n(int i) { return m_ast.nodes[size_t(i)]; }
    const Node &n(int i) const { return m_ast.nodes[size_t(i)]; }

    // --- statements
    void statement(int root);
    void insert(int x);
    void update(int x);
    void deleteStmt(int x);
    void createTable(int x);
    void alterTable(int x);
    void createIndex(int x);
    bool columnDef(int def, bool counterPk);
    bool columnType(int def, QString &decl, ColumnKind &kind, bool &counter);

    // --- queries
    void query(int q, const Scope *parent, bool top);
    void selectCore(int core, const Scope *parent, bool top, bool withLimit);
    void sources(int first, Scope &scope);
    void source(int s, Scope &scope);
    void buildScope(int core, Scope &scope) const;
    void addSources(int s, Scope &scope, int depth = 0) const;
    void collectTables(int s, std::vector<int> &tables, int depth = 0) const;
    bool isPlainSingleTable(int core) const;
    bool hasAggregate(int node, int depth = 0) const;
    int firstCore(int q) const;
    int resultPosition(int core, int orderExpr) const;

    // --- expressions
    void expr(int node, Ctx ctx, const Scope &scope);
    void operand(int node, const Scope &scope, Ctx ctx = Ctx::Value);
    void exprList(int first, const Scope &scope);
    void column(int node, const Scope &scope);
    void function(int node, const Scope &scope);
    void binary(int node, const Scope &scope);
    void compare(int node, const Scope &scope);
    void comparand(int node, int other, const Scope &scope);
    bool needsNoCase(int node, const Scope &scope);
    void like(int node, const Scope &scope);
    void dateText(int stringNode);
    void dateLiteral(int node);
    bool isBoolNode(int node) const;
    const FnDef *fnOf(int funcNode) const; // the definition of a call, looked up once per node
    bool isAtomic(int node) const;
    bool isStringLiteral(int node) const { return node >= 0 && n(node).kind == NK::String; }

    // --- types
    VT typeOf(int node, const Scope &scope);
    VT funcType(int node, const Scope &scope);
    VT columnType(int node, const Scope &scope);
    VT resolveColumn(const Scope &scope, QStringView qualifier, QStringView name, int depth);
    VT derivedColumn(int q, QStringView name, int depth);
    VT schemaKind(QStringView table, QStringView column) const;
    const ItemInfo *aliasItem(const Scope &scope, QStringView name) const;

    QStringView m_text;
    const SchemaInfo *m_schema;
    const TranslateOptions &m_options;
    std::vector<Token> &m_t;
    Ast &m_ast;
    Output &m_out;
    QString m_error;
    // Set by selectCore() when the outermost select reads one plain table, and left empty
    // otherwise.
    QString m_baseTable;
    bool m_isSelect = false;
    bool m_isDdl = false;
    // Recursion counters: m_typeDepth belongs to typeOf(), m_depth is shared by expr() and
    // source(). Sharing the latter bounds expressions and FROM sources nested in each other by one
    // limit.
    int m_typeDepth = 0;
    int m_depth = 0;
    static constexpr int kMaxEmitDepth = 400;
    // Reused aliases copy their expression: a text that would grow past this is refused.
    static constexpr qsizetype kMaxOutput = 8 * 1024 * 1024;
};

// --------------------------------------------------------------------------------------------
// Output helpers

// Names go in brackets: SQLite reads a double-quoted name that matches no column as a text
// literal, so a misspelt column would quietly become a text; a bracketed one is always a name.
// Jet names cannot hold ']' (the tokenizer ends a bracketed name at the first one).
void Translator::ident(QStringView name)
{
    m_out.append(QLatin1Char('['));
    m_out.append(name);
    m_out.append(QLatin1Char(']'));
}

void Translator::number(double v)
{
    // A negative number in parentheses, so that no "--" (an SQLite comment) can come of a minus before it.
    if (v < 0)
        m_out.append(QLatin1Char('('));
    // Whole values below 1e15 are exact in a double and are written as integers, so 45000.0 gives
    // 45000. Others get 17 significant digits, enough to read back the same double.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        m_out.append(QString::number(qint64(v)));
    else
        m_out.append(QString::number(v, 'g', 17));
    if (v < 0)
        m_out.append(QLatin1Char(')'));
}

// A Jet text literal as an SQLite one: the inner quote doubling of either kind undone, single
// quotes doubled. A NUL character (which would end the SQL text) is joined in with char(0).
void Translator::stringLiteral(int tok)
{
    const Token &t = m_t[size_t(tok)];
    // The token includes its delimiters: the first character tells which quote was used, and end
    // is the index of the closing one. Between them a doubled q stands for one q.
    const QChar q = m_text[t.start];
    const qsizetype end = t.start + t.len - 1;
    m_out.append(QLatin1Char('\''));
    // from is the start of the run not copied yet; runs are copied whole at each special
    // character. For "it's" the run it' is copied at the quote, a second quote is added, from
    // moves to s, and the result is 'it''s'.
    qsizetype from = t.start + 1;
    for (qsizetype i = t.start + 1; i < end; ++i) {
        const QChar c = m_text[i];
        if (c == q) { // doubled delimiter: keep one
            m_out.append(m_text.mid(from, i + 1 - from));
            if (q == u'\'')
                m_out.append(QLatin1Char('\''));
            // Steps over the second character of the pair, which would otherwise be taken for the
            // start of another pair.
            ++i;
            from = i + 1;
        } else if (c == u'\'') {
            m_out.append(m_text.mid(from, i + 1 - from));
            m_out.append(QLatin1Char('\''));
            from = i + 1;
        } else if (c.unicode() == 0) {
            m_out.append(m_text.mid(from, i - from));
            m_out.append(QLatin1StringView("'||char(0)||'"));
            from = i + 1;
        }
    }
    m_out.append(m_text.mid(from, end - from));
    m_out.append(QLatin1Char('\''));
}

// The plain value of a text literal, for code that must look at the characters: date parsing and
// LIKE patterns. Unlike stringLiteral() it adds no SQL quoting, so "a""b" gives a"b.
QString Translator::stringValue(int tok) const
{
    const Token &t = m_t[size_t(tok)];
    const QChar q = m_text[t.start];
    QString s;
    s.reserve(t.len);
    const qsizetype end = t.start + t.len - 1;
    for (qsizetype i = t.start + 1; i < end; ++i) {
        s.append(m_text[i]);
        // The character just appended was the first of a doubled delimiter; the second is skipped.
        if (m_text[i] == q)
            ++i;
    }
    return s;
}


// --------------------------------------------------------------------------------------------
// Types

VT Translator::schemaKind(QStringView table, QStringView column) const
{
    // Without a schema the kinds of table columns are unknown, so a quoted date compared with such
    // a column stays a text and + on two such columns goes to jet_add.
    if (!m_schema)
        return VT::Unknown;
    // The names point into the statement's text: no copies for a lookup.
    const QString t = QString::fromRawData(table.data(), table.size());
    // These strings borrow the statement's characters and are valid for this call. A SchemaInfo
    // that wants to keep a name has to make a deep copy of it.
    const QString c = QString::fromRawData(column.data(), column.size());
    switch (m_schema->columnKind(t, c)) {
    case ColumnKind::Text: return VT::Text;
    case ColumnKind::Number: return VT::Number;
    case ColumnKind::Date: return VT::Date;
    case ColumnKind::Boolean: return VT::Bool;
    case ColumnKind::Unknown: break;
    }
    return VT::Unknown;
}

// Finds an earlier item of the select list being written by its alias, or returns null. It looks
// at this scope alone and not at its parents, so a subquery does not pick up the aliases of the
// list around it. With duplicate aliases the first one wins.
const ItemInfo *Translator::aliasItem(const Scope &scope, QStringView name) const
{
    // items is set just while the select list is written; WHERE, GROUP BY and HAVING therefore
    // leave an alias as a plain name.
    if (!scope.items)
        return nullptr;
    for (int k = 0; k < scope.currentItem && k < int(scope.items->size()); ++k) {
        const ItemInfo &it = (*scope.items)[size_t(k)];
        if (!it.alias.isEmpty() && sameName(it.alias, name))
            return &it;
    }
    return nullptr;
}

// Follows first terms down through nested queries to the select that gives the query its column
// names, as in ((SELECT a ...) UNION ...). Returns -1 when no select core is reached.
int Translator::firstCore(int q) const
{
    // Bounds the descent at 256 levels; beyond that the node is still a Query and the result is
    // -1.
    int guard = 0;
    while (q >= 0 && n(q).kind == NK::Query && guard++ < 256)
        q = n(q).a;
    return q >= 0 && n(q).kind == NK::SelectCore ? q : -1;
}

// Flattens one FROM source into scope.sources, going through joins and parentheses from left to
// right. The order counts: resolveColumn() asks the sources in turn, and deleteStmt() falls back
// on the first table.
void Translator::addSources(int s, Scope &scope, int depth) const
{
    if (s < 0 || depth > kMaxEmitDepth)
        return;
    const Node &x = n(s);
    switch (x.kind) {
    case NK::Table: {
        Source src;
        src.table = tokText(x.tok);
        // A table without an alias is known by its own name, so lookups compare against alias
        // alone.
        src.alias = x.tok2 >= 0 ? tokText(x.tok2) : src.table;
        scope.sources.push_back(src);
        break;
    }
    case NK::Derived: {
        Source src;
        src.query = x.a;
        if (x.tok2 >= 0)
            src.alias = tokText(x.tok2);
        scope.sources.push_back(src);
        break;
    }
    case NK::Join:
        // The join condition x.c is not visited, as it adds no source.
        addSources(x.a, scope, depth + 1);
        addSources(x.b, scope, depth + 1);
        break;
    case NK::Group:
        addSources(x.a, scope, depth + 1);
        break;
    default:
        break;
    }
}

// The 1-based position of the result column of core that an ORDER BY name means; 0 when none (or
// when a * before it hides the positions).
int Translator::resultPosition(int core, int orderExpr) const
{
    const Node &e = n(orderExpr);
    // Positions can stand just for plain names; an expression or a name with a schema gives 0 and
    // is written out by the caller.
    if (e.kind != NK::Column || e.tok3 >= 0)
        return 0;
    const QStringView name = tokText(e.tok);
    int position = 1;
    for (int item = n(core).a; item >= 0; item = n(item).next, ++position) {
        const Node &it = n(item);
        const Node &x = n(it.a);
        // A * expands to a number of columns not known here, so positions after it cannot be
        // counted. A match before the * has already been returned.
        if (x.kind == NK::Star)
            return 0;
        // An item with an alias is known by that alias only, and a qualified name such as t.a
        // cannot mean an alias. For SELECT a, b AS c, the name c gives 2 while b gives 0.
        if (it.tok2 >= 0) {
            if (e.tok2 < 0 && sameName(tokText(it.tok2), name))
                return position;
            continue;
        }
        // An item without an alias matches by its column name. If the ORDER BY name is qualified,
        // the item must carry the same qualifier.
        if (x.kind == NK::Column && sameName(tokText(x.tok), name)
            && (e.tok2 < 0 || (x.tok2 >= 0 && sameName(tokText(x.tok2), tokText(e.tok2)))))
            return position;
    }
    return 0;
}

// Like addSources(), but it gathers node indexes and leaves derived tables out, because update()
// needs the node of a real table with its name, schema and alias tokens.
void Translator::collectTables(int s, std::vector<int> &tables, int depth) const
{
    if (depth > kMaxEmitDepth)
        return;
    const Node &k = n(s);
    if (k.kind == NK::Table) {
        tables.push_back(s);
    } else if (k.kind == NK::Join) {
        collectTables(k.a, tables, depth + 1);
        collectTables(k.b, tables, depth + 1);
    } else if (k.kind == NK::Group) {
        collectTables(k.a, tables, depth + 1);
    }
}

// Gathers the sources of a select into scope. The caller sets parent itself, which is what decides
// whether outer names are visible.
void Translator::buildScope(int core, Scope &scope) const
{
    for (int s = n(core).b; s >= 0; s = n(s).next)
        addSources(s, scope);
}

// The kind of the column called name that query q delivers, found by walking the select list of
// its first core. In a UNION the later terms are not asked.
VT Translator::derivedColumn(int q, QStringView name, int depth)
{
    const int core = firstCore(q);
    // depth grows by one for each * followed into another derived table, and more than 8 such
    // steps give Unknown. Other nesting goes through typeOf(), which has a limit of its own.
    if (core < 0 || depth > 8)
        return VT::Unknown;
    // No parent is set: a derived table cannot refer to the query it stands in, just as source()
    // writes it with a null parent.
    Scope inner;
    buildScope(core, inner);
    for (int item = n(core).a; item >= 0; item = n(item).next) {
        const Node &it = n(item);
        const Node &e = n(it.a);
        if (it.tok2 >= 0) {
            if (sameName(tokText(it.tok2), name))
                return typeOf(it.a, inner);
            // The alias hides the column's own name: in SELECT a AS b, a search for a must not
            // match this item.
            continue;
        }
        if (e.kind == NK::Column && sameName(tokText(e.tok), name))
            return typeOf(it.a, inner);
        // A * may deliver the column, so its sources are asked, limited to one table for t.*. If
        // the kind is unknown the search goes on with the next item.
        if (e.kind == NK::Star) {
            const VT t = resolveColumn(inner, e.tok2 >= 0 ? tokText(e.tok2) : QStringView(), name, depth + 1);
            if (t != VT::Unknown)
                return t;
        }
    }
    return VT::Unknown;
}

// The kind of a column name, searched from the innermost scope outwards. An unqualified name takes
// the first source that knows a kind for it; since an unknown column and an unknown kind look
// alike, a source answering Unknown is passed over.
VT Translator::resolveColumn(const Scope &scope, QStringView qualifier, QStringView name, int depth)
{
    for (const Scope *s = &scope; s; s = s->parent) {
        for (const Source &src : s->sources) {
            if (!qualifier.isEmpty() && !sameName(src.alias, qualifier))
                continue;
            VT t = VT::Unknown;
            if (src.query >= 0)
                t = derivedColumn(src.query, name, depth);
            else
                t = schemaKind(src.table, name);
            // A qualifier settles which source is meant, so its answer is final even when Unknown.
            // Going on could take the kind from an outer table that has the same alias.
            if (t != VT::Unknown || !qualifier.isEmpty())
                return t;
        }
    }
    return VT::Unknown;
}

VT Translator::columnType(int node, const Scope &scope)
{
    const Node &c = n(node);
    // An unqualified name is tried as an alias first, in the same order as column() writes it, so
    // that the kind fits the text that is put in its place.
    if (c.tok2 < 0) {
        if (const ItemInfo *it = aliasItem(scope, tokText(c.tok)))
            return n(it->expr).kind == NK::Star ? VT::Unknown : typeOf(it->expr, scope);
    }
    return resolveColumn(scope, c.tok2 >= 0 ? tokText(c.tok2) : QStringView(), tokText(c.tok), 0);
}

// The kind a call returns. A kind fixed in the table is used as it is; otherwise it comes from the
// arguments that can become the result.
VT Translator::funcType(int node, const Scope &scope)
{
    const FnDef *f = fnOf(node);
    if (!f)
        return VT::Unknown;
    if (f->type != VT::Unknown)
        return f->type;
    // The first argument with a definite kind, counted from index from in steps of step. Null is
    // passed over because it says nothing about the other branches: Iif(x, Null, 5) gives Number.
    auto firstKnown = [&](int from, int step) {
        int i = 0;
        for (int a = n(node).a; a >= 0; a = n(a).next, ++i) {
            if (i < from || (i - from) % step != 0)
                continue;
            const VT t = typeOf(a, scope);
            if (t != VT::Unknown && t != VT::Null)
                return t;
        }
        return VT::Unknown;
    };
    switch (f->kind) {
    // Argument 0 is the condition and cannot be the result, so the search starts at 1.
    case FnKind::Iif: return firstKnown(1, 1);
    // Conditions and values alternate, so the values are the arguments 1, 3, 5 and so on.
    case FnKind::Switch: return firstKnown(1, 2);
    case FnKind::Choose: return firstKnown(1, 1);
    case FnKind::Nz:
    case FnKind::Identity:
    case FnKind::Rename: return firstKnown(0, 1); // min, max, first, last
    default: return VT::Unknown;
    }
}

// Infers the kind of an expression and stores it in the node, so that repeated questions during
// the walk cost nothing. Unknown is stored too, since it is 0 and not the -1 of an untyped node.
VT Translator::typeOf(int node, const Scope &scope)
{
    if (node < 0)
        return VT::Unknown;
    if (n(node).type >= 0)
        return VT(n(node).type);
    // Deep trees give Unknown here instead of an error; the error for too complex a query is left
    // to expr(). The counter must be lowered on this path as well, as the normal exit is not
    // reached.
    if (++m_typeDepth > 400) {
        --m_typeDepth;
        return VT::Unknown;
    }
    VT t = VT::Unknown;
    const Node &x = n(node);
    switch (x.kind) {
    case NK::Number:
    case NK::HexNumber: t = VT::Number; break;
    case NK::String: t = VT::Text; break;
    case NK::Date: t = VT::Date; break;
    case NK::Null: t = VT::Null; break;
    case NK::Bool: t = VT::Bool; break;
    case NK::Column: t = columnType(node, scope); break;
    case NK::Func: t = funcType(node, scope); break;
    case NK::Unary: t = x.op == UNot ? VT::Bool : VT::Number; break;
    case NK::Binary: {
        switch (x.op) {
        case BAdd: {
            const VT a = typeOf(x.a, scope), b = typeOf(x.b, scope);
            // Dates are stored as day counts and Yes/No values as -1/0, so all three kinds add as
            // numbers. binary() makes the same distinction when it writes the operator, and the
            // two must be kept in step.
            const bool numA = a == VT::Number || a == VT::Date || a == VT::Bool;
            const bool numB = b == VT::Number || b == VT::Date || b == VT::Bool;
            if (a == VT::Text && b == VT::Text)
                t = VT::Text;
            else if ((numA || numB) && a != VT::Text && b != VT::Text)
                t = (a == VT::Date || b == VT::Date) ? VT::Date : VT::Number;
            else
                t = VT::Unknown;
            break;
        }
        case BSub: {
            const VT a = typeOf(x.a, scope), b = typeOf(x.b, scope);
            // Date minus number is a date, date minus date a number of days. Other combinations
            // count as numbers.
            t = (a == VT::Date && b != VT::Date) ? VT::Date : VT::Number;
            break;
        }
        case BConcat: t = VT::Text; break;
        case BPow:
        case BMul:
        case BDiv:
        case BIntDiv:
        case BMod: t = VT::Number; break;
        // What remains are the comparisons and the logical operators, which give a condition.
        default: t = VT::Bool; break;
        }
        break;
    }
    case NK::IsNull:
    case NK::In:
    case NK::Between:
    case NK::Like:
    case NK::Exists: t = VT::Bool; break;
    // A scalar subquery has the kind of its first select item. The inner scope gets the current
    // one as parent, so that a correlated column can be typed.
    case NK::Subquery: {
        const int core = firstCore(x.a);
        if (core >= 0 && n(core).a >= 0) {
            Scope inner;
            inner.parent = &scope;
            buildScope(core, inner);
            t = typeOf(n(n(core).a).a, inner);
        }
        break;
    }
    default: break;
    }
    --m_typeDepth;
    // Written through n() again because x is a const reference to the same node.
    n(node).type = int8_t(t);
    return t;
}

// --------------------------------------------------------------------------------------------
// Expressions

const FnDef *Translator::fnOf(int funcNode) const
{
    // Func nodes keep their definition in the otherwise unused field e: -1 not looked up yet,
    // -2 not a Jet function, else the index in kFunctions.
    Node &x = const_cast<Node &>(n(funcNode));
    if (x.e == -1) {
        // The index is the distance from the start of the table, which holds because
        // findFunction() returns a pointer into that same array.
        const FnDef *f = findFunction(tokText(x.tok));
        x.e = f ? int(f - jetSqlKFunctions) : -2;
    }
    return x.e >= 0 ? &jetSqlKFunctions[x.e] : nullptr;
}

// True for nodes that SQLite would evaluate to 1/0 and that therefore need converting when used as
// a value. Bool literals are not included, as expr() writes them as -1 or 0 itself, nor are Yes/No
// columns, which hold a value already.
bool Translator::isBoolNode(int node) const
{
    const Node &x = n(node);
    switch (x.kind) {
    case NK::Unary: return x.op == UNot;
    // Relies on the order of BinOp: the arithmetic operators and & come before BEq, the
    // comparisons and logical operators from there on. A new operator must be added on the proper
    // side.
    case NK::Binary: return x.op >= BEq;
    case NK::IsNull:
    case NK::In:
    case NK::Between:
    case NK::Like:
    case NK::Exists: return true;
    case NK::Func: {
        const FnDef *f = fnOf(node);
        return f && f->kind == FnKind::IsNull;
    }
    default: return false;
    }
}

// Tells operand() whether a node can be written next to an operator without parentheses.
bool Translator::isAtomic(int node) const
{
    switch (n(node).kind) {
    case NK::Number:
    case NK::HexNumber:
    case NK::Date:
    case NK::Null:
    case NK::Bool:
    case NK::Column:
    case NK::Star:
    case NK::Subquery:
    case NK::Exists:
        return true;
    case NK::String:
        return true;
    // A call ends with its own bracket or, for CASE, with END. IsNull is the exception: it is
    // written as "x IS NULL", an open condition that needs parentheses.
    case NK::Func:
        return !isBoolNode(node);
    default:
        return false;
    }
}

// An operand of an operator: parenthesised unless it is a literal, a name, a call or a subquery.
void Translator::operand(int node, const Scope &scope, Ctx ctx)
{
    if (isAtomic(node)) {
        expr(node, ctx, scope);
        return;
    }
    out('(');
    expr(node, ctx, scope);
    out(')');
}

// Writes a comma-separated list by following next from first; a first of -1 writes nothing. The
// elements are values, so a condition among them comes out as -1/0.
void Translator::exprList(int first, const Scope &scope)
{
    for (int a = first; a >= 0 && !failed(); a = n(a).next) {
        if (a != first)
            out(',');
        expr(a, Ctx::Value, scope);
    }
}

void Translator::dateLiteral(int node)
{
    double v;
    // The literal is parsed here and not in SQLite, so an impossible date fails the translation,
    // and the SQL receives a plain day count.
    if (!parseDateText(tokText(n(node).tok), v)) {
        fail(QStringLiteral("Syntax error in date in query expression '#%1#'.").arg(tokText(n(node).tok)));
        return;
    }
    number(v);
}

// A quoted date where Jet converts it for a date column.
void Translator::dateText(int stringNode)
{
    double v;
    const QString s = stringValue(n(stringNode).tok);
    if (!parseDateText(s, v)) {
        // The quoted text is cut to 60 characters to keep the message readable.
        fail(QStringLiteral("Data type mismatch in criteria expression: '%1' is not a date.").arg(s.left(60)));
        return;
    }
    number(v);
}

// Writes one expression. Operators are parenthesised by the callers through operand(), not here,
// so code that places the result next to an operator must use operand() instead. A node of -1
// writes nothing, and after a failure the call returns at once.
void Translator::expr(int node, Ctx ctx, const Scope &scope)
{
    if (failed() || node < 0)
        return;
    // Long operator chains are parsed in a loop but nest in the tree: bound the recursion here.
    struct Depth
    {
        // Raises the counter for the life of this call; the destructor lowers it on each of the
        // many return paths.
        explicit Depth(int &d) : d(++d) {}
        ~Depth() { --d; }
        int &d;
    } depth(m_depth);
    if (m_depth > kMaxEmitDepth) {
        fail(QStringLiteral("Query is too complex."));
        return;
    }
    // SQLite's true is 1 and becomes -(1) = -1; 0 stays 0 and NULL stays NULL. The same node is
    // then written as a Cond, which skips this branch and so ends the recursion. [a]=1 as a value
    // becomes -([a]=1).
    if (ctx == Ctx::Value && isBoolNode(node)) {
        // Jet's True is -1.
        out("-(");
        expr(node, Ctx::Cond, scope);
        out(')');
        return;
    }
    const Node &x = n(node);
    switch (x.kind) {
    case NK::Number:
        out(tokText(x.tok));
        return;
    case NK::HexNumber: {
        bool ok = false;
        const QStringView digits = tokText(x.tok);
        // The digits are read as an unsigned value and then wrapped by width: FFFF is 65535, which
        // exceeds 0x7FFF and becomes -1, while 00FFFF has six digits and stays 65535.
        qint64 v = digits.toString().toLongLong(&ok, 16);
        // &H with up to four digits is a 16-bit Integer, up to eight a 32-bit Long.
        if (digits.size() <= 4 && v > 0x7FFF)
            v -= 0x10000;
        else if (digits.size() > 4 && v > 0x7FFFFFFF)
            v -= 0x100000000LL;
        m_out.append(QString::number(v));
        return;
    }
    case NK::String: stringLiteral(x.tok); return;
    case NK::Date: dateLiteral(node); return;
    case NK::Null: out("NULL"); return;
    // True is parenthesised so that a minus in front of it cannot form "--", which starts a
    // comment in SQLite.
    case NK::Bool: out(x.op ? "(-1)" : "0"); return;
    case NK::Column: column(node, scope); return;
    case NK::Star:
        if (x.tok2 >= 0) {
            identTok(x.tok2);
            out('.');
        }
        out('*');
        return;
    case NK::Func: function(node, scope); return;
    case NK::Unary:
        // NOT needs just the truth of its operand, so the operand is written as a condition and
        // skips the -1/0 conversion.
        if (x.op == UNot) {
            out("NOT ");
            operand(x.a, scope, Ctx::Cond);
        } else if (x.op == UMinus) {
            // A nested minus is not atomic, so operand() writes -(-5) and never two minus signs in
            // a row.
            out('-');
            operand(x.a, scope);
        } else {
            // "+col" is how a statement keeps the column's index out of the plan (in Jet and in
            // SQLite alike); before anything else the plus changes nothing and is dropped.
            if (n(x.a).kind == NK::Column)
                out('+');
            operand(x.a, scope);
        }
        return;
    case NK::Binary: binary(node, scope); return;
    case NK::IsNull:
        operand(x.a, scope);
        out(x.op ? " IS NOT NULL" : " IS NULL");
        return;
    case NK::In: {
        // The left side decides: when it is a date, quoted dates in the list become day counts, as
        // texts would not equal the stored numbers.
        const bool date = typeOf(x.a, scope) == VT::Date;
        operand(x.a, scope);
        if (needsNoCase(x.a, scope)) // SQLite takes an IN's collation from its left side
            out(" COLLATE NOCASE");
        out(x.op ? " NOT IN(" : " IN(");
        if (x.c >= 0) {
            // The subquery gets this scope as its parent, so it can refer to columns of the query
            // around it.
            query(x.c, &scope, false);
        } else {
            for (int a = x.b; a >= 0 && !failed(); a = n(a).next) {
                if (a != x.b)
                    out(',');
                if (date && isStringLiteral(a))
                    dateText(a);
                else
                    expr(a, Ctx::Value, scope);
            }
        }
        out(')');
        return;
    }
    case NK::Between: {
        // Each bound is checked by itself, so one may be a quoted date and the other an
        // expression. Bounds go through operand(), because an unparenthesised AND in the lower one
        // would be read as the AND of BETWEEN.
        const bool date = typeOf(x.a, scope) == VT::Date;
        operand(x.a, scope);
        if (needsNoCase(x.a, scope)) // as for IN: the left side's collation counts
            out(" COLLATE NOCASE");
        out(x.op ? " NOT BETWEEN " : " BETWEEN ");
        if (date && isStringLiteral(x.b))
            dateText(x.b);
        else
            operand(x.b, scope);
        out(" AND ");
        if (date && isStringLiteral(x.c))
            dateText(x.c);
        else
            operand(x.c, scope);
        return;
    }
    case NK::Like: like(node, scope); return;
    case NK::Exists:
        out("EXISTS(");
        query(x.a, &scope, false);
        out(')');
        return;
    case NK::Subquery:
        out('(');
        query(x.a, &scope, false);
        out(')');
        return;
    default:
        fail(QStringLiteral("Syntax error in query expression."));
        return;
    }
}

// Writes a column name with its optional schema and qualifier, or the expression behind an alias.
// SELECT a+1 AS b, b*2 becomes SELECT [a]+1 AS [b],([a]+1)*2.
void Translator::column(int node, const Scope &scope)
{
    const Node &c = n(node);
    if (c.tok2 < 0) {
        if (const ItemInfo *it = aliasItem(scope, tokText(c.tok))) {
            // Jet lets a later item use an earlier item's alias; SQLite does not: use its expression.
            if (m_out.size() + (it->end - it->start) > kMaxOutput) {
                fail(QStringLiteral("Query is too complex."));
                return;
            }
            // The parentheses keep the copied expression together whatever operator stands next to
            // it. piece() makes a copy first, since appending a part of the buffer to itself could
            // read from memory that has moved.
            out('(');
            m_out.append(m_out.piece(it->start, it->end - it->start));
            out(')');
            return;
        }
    }
    if (c.tok3 >= 0) {
        identTok(c.tok3);
        out('.');
    }
    if (c.tok2 >= 0) {
        identTok(c.tok2);
        out('.');
    }
    identTok(c.tok);
}

// Writes a function call. The name, the argument count and the use of * are checked first, so that
// an error is reported in Jet's terms before any of the call is written.
void Translator::function(int node, const Scope &scope)
{
    const Node &x = n(node);
    const QStringView name = tokText(x.tok);
    const FnDef *f = fnOf(node);
    if (!f) {
        fail(QStringLiteral("Undefined function '%1' in expression.").arg(name));
        return;
    }
    int argc = 0;
    for (int a = x.a; a >= 0; a = n(a).next)
        ++argc;
    if (argc < f->minArgs || argc > f->maxArgs) {
        fail(QStringLiteral("Wrong number of arguments used with function in query expression '%1'.").arg(name));
        return;
    }
    for (int a = x.a; a >= 0; a = n(a).next) {
        // A * as an argument makes sense for Count alone; Sum(*) and the like are refused here.
        if (n(a).kind == NK::Star && !(f->kind == FnKind::Rename && std::strcmp(f->jet, "count") == 0)) {
            fail(QStringLiteral("Syntax error in query expression '%1(*)'.").arg(name));
            return;
        }
    }
    // The first three arguments, -1 where absent. The count check above makes those required by
    // the function's kind safe to use.
    const int a0 = x.a;
    const int a1 = a0 >= 0 ? n(a0).next : -1;
    const int a2 = a1 >= 0 ? n(a1).next : -1;
    switch (f->kind) {
    case FnKind::Iif:
        out("CASE WHEN ");
        // The condition is written as a Cond, the two results as values. CASE evaluates just the
        // chosen branch.
        expr(a0, Ctx::Cond, scope);
        out(" THEN ");
        expr(a1, Ctx::Value, scope);
        out(" ELSE ");
        expr(a2, Ctx::Value, scope);
        out(" END");
        return;
    case FnKind::Switch: {
        // Arguments come in pairs of condition and value. The loop below steps two nodes at a time
        // and would index node -1 with an odd count, so this check must stay in front of it.
        if (argc % 2 != 0) {
            fail(QStringLiteral("Wrong number of arguments used with function in query expression '%1'.").arg(name));
            return;
        }
        out("CASE");
        for (int a = a0; a >= 0 && !failed(); a = n(n(a).next).next) {
            out(" WHEN ");
            expr(a, Ctx::Cond, scope);
            out(" THEN ");
            expr(n(a).next, Ctx::Value, scope);
        }
        out(" END");
        return;
    }
    // Choose(2,'a','b') becomes CASE 2 WHEN 1 THEN 'a' WHEN 2 THEN 'b' END, counting from 1. There
    // is no ELSE, so an index outside the list gives NULL.
    case FnKind::Choose: {
        out("CASE ");
        operand(a0, scope);
        int k = 1;
        for (int a = a1; a >= 0 && !failed(); a = n(a).next, ++k) {
            out(" WHEN ");
            m_out.append(QString::number(k));
            out(" THEN ");
            expr(a, Ctx::Value, scope);
        }
        out(" END");
        return;
    }
    case FnKind::IsNull:
        // a condition; as a value it was wrapped by expr()
        operand(a0, scope);
        out(" IS NULL");
        return;
    case FnKind::Nz:
        out("ifnull(");
        expr(a0, Ctx::Value, scope);
        out(',');
        // Without a second argument a Null is replaced by an empty text.
        if (a1 >= 0)
            expr(a1, Ctx::Value, scope);
        else
            out("''");
        out(')');
        return;
    case FnKind::CStr:
        // A date is stored as a day count, which plain jet_cstr could not tell from a number; the
        // inferred kind picks the function that receives it as a date.
        out(typeOf(a0, scope) == VT::Date ? "jet_cstrdate(" : "jet_cstr(");
        expr(a0, Ctx::Value, scope);
        out(')');
        return;
    // Two bytes for each character, so a text of 5 characters gives 10. The outer parentheses keep
    // the product whole inside a larger expression.
    case FnKind::LenB:
        out("(jet_len(");
        expr(a0, Ctx::Value, scope);
        out(")*2)");
        return;
    case FnKind::Identity:
        expr(a0, Ctx::Value, scope);
        return;
    case FnKind::NoArgs:
        out(f->sqlite);
        out("()");
        return;
    case FnKind::Rename:
        out(f->sqlite);
        out('(');
        exprList(a0, scope);
        out(')');
        return;
    }
}

// Writes an operator with two operands. Operators without a fitting SQLite counterpart become
// calls; the rest are written between their operands, which operand() parenthesises when they are
// compound, so the tree's grouping does not depend on SQLite's precedence.
void Translator::binary(int node, const Scope &scope)
{
    const Node &x = n(node);
    const char *fn = nullptr;
    switch (x.op) {
    case BPow: fn = "jet_pow("; break;
    case BIntDiv: fn = "jet_idiv("; break;
    case BMod: fn = "jet_mod("; break;
    case BConcat: fn = "jet_concat("; break;
    default: break;
    }
    if (fn) {
        // & joins a date as its text, as CStr writes it, not as the stored day count.
        auto arg = [&](int a) {
            const bool date = x.op == BConcat && typeOf(a, scope) == VT::Date;
            if (date)
                out("jet_cstrdate(");
            expr(a, Ctx::Value, scope);
            if (date)
                out(')');
        };
        out(fn);
        arg(x.a);
        out(',');
        arg(x.b);
        out(')');
        return;
    }
    switch (x.op) {
    case BAdd: {
        // Jet joins two texts and adds anything else; where a kind is not known the values decide.
        const VT a = typeOf(x.a, scope), b = typeOf(x.b, scope);
        // The same kind test as in typeOf(): numbers, day counts and -1/0 can all be added by
        // SQLite directly.
        const bool numA = a == VT::Number || a == VT::Date || a == VT::Bool;
        const bool numB = b == VT::Number || b == VT::Date || b == VT::Bool;
        if (a == VT::Text && b == VT::Text) {
            operand(x.a, scope);
            out("||");
            operand(x.b, scope);
        } else if (((numA || numB) && a != VT::Text && b != VT::Text) || a == VT::Null || b == VT::Null) {
            operand(x.a, scope);
            out('+');
            operand(x.b, scope);
        } else {
            // Reached when a kind is unknown or when a text meets a non-text, for example two
            // columns without schema information; the choice between joining and adding is then
            // made at run time, row by row.
            out("jet_add(");
            expr(x.a, Ctx::Value, scope);
            out(',');
            expr(x.b, Ctx::Value, scope);
            out(')');
        }
        return;
    }
    case BSub:
        operand(x.a, scope);
        out('-');
        operand(x.b, scope);
        return;
    case BMul:
        operand(x.a, scope);
        out('*');
        operand(x.b, scope);
        return;
    case BDiv:
        // Jet's / always divides as floating point; SQLite's truncates two integers.
        operand(x.a, scope);
        // One REAL operand is enough to make the division a floating-point one: 7/2 becomes
        // 7/CAST(2 AS REAL), which is 3.5 and not 3.
        out("/CAST(");
        expr(x.b, Ctx::Value, scope);
        out(" AS REAL)");
        return;
    case BEq:
    case BNe:
    case BLt:
    case BGt:
    case BLe:
    case BGe:
        compare(node, scope);
        return;
    case BAnd:
    case BOr:
        // Both sides are conditions, so -1 and 1 count as true alike and comparisons keep their
        // plain form.
        operand(x.a, scope, Ctx::Cond);
        out(x.op == BAnd ? " AND " : " OR ");
        operand(x.b, scope, Ctx::Cond);
        return;
    case BXor:
    case BEqv:
        // NOT turns each side into exactly 0 or 1, so different forms of true compare as equal.
        // For -1 Xor 1 both NOTs give 0, and 0<>0 is false; comparing -1<>1 directly would be
        // true.
        out("(NOT ");
        operand(x.a, scope, Ctx::Cond);
        out(x.op == BXor ? ")<>(NOT " : ")=(NOT ");
        operand(x.b, scope, Ctx::Cond);
        out(')');
        return;
    case BImp:
        // a Imp b is false just when a is true and b is false, which NOT a OR b expresses. NOT
        // binds tighter than OR, so it covers the left operand alone.
        out("NOT ");
        operand(x.a, scope, Ctx::Cond);
        out(" OR ");
        operand(x.b, scope, Ctx::Cond);
        return;
    default:
        fail(QStringLiteral("Syntax error in query expression."));
        return;
    }
}

// One side of a comparison: a quoted date against a date becomes its day count; another quoted text
// compares without case.
void Translator::comparand(int node, int other, const Scope &scope)
{
    if (isStringLiteral(node)) {
        // How a quoted text is written depends on the other side, which is why compare() passes
        // both operands in each order.
        const VT ot = typeOf(other, scope);
        if (ot == VT::Date) {
            dateText(node);
            return;
        }
        stringLiteral(n(node).tok);
        // Against a number, a Yes/No value or Null the collation would have no use. An unknown
        // kind may be a text, so it gets the clause too.
        if (ot != VT::Number && ot != VT::Bool && ot != VT::Null)
            out(" COLLATE NOCASE");
        return;
    }
    operand(node, scope);
}

// True when node's text, in a comparison, needs its own NOCASE: it may be a text and neither a
// literal (comparand gives those theirs) nor a table's column (whose declared NOCASE SQLite uses).
// Without it two computed texts (Left(a,1)=Left(b,1), a & "" in (...)) compared with case.
bool Translator::needsNoCase(int node, const Scope &scope)
{
    const Node &x = n(node);
    if (x.kind == NK::String)
        return false;
    // An alias of the current list is not exempt: column() puts its expression in its place, and a
    // computed expression carries no declared collation.
    if (x.kind == NK::Column && !(x.tok2 < 0 && aliasItem(scope, tokText(x.tok))))
        return false;
    // Unknown counts as a possible text, since NOCASE changes nothing when the values turn out to
    // be numbers.
    const VT t = typeOf(node, scope);
    return t == VT::Text || t == VT::Unknown;
}

void Translator::compare(int node, const Scope &scope)
{
    const Node &x = n(node);
    // Indexed by the distance from BEq, so the order must match the comparisons in BinOp.
    static const char *const ops[] = {"=", "<>", "<", ">", "<=", ">="};
    comparand(x.a, x.b, scope);
    out(ops[x.op - BEq]);
    comparand(x.b, x.a, scope);
    // Written after the right operand, but an explicit collation on one side governs the whole
    // comparison. It is needed when both sides are computed: a literal already has its clause and
    // a table column its declared collation. Left(a,1)=Left(b,1) ends as
    // jet_left([a],1)=jet_left([b],1) COLLATE NOCASE.
    if (needsNoCase(x.a, scope) && needsNoCase(x.b, scope))
        out(" COLLATE NOCASE");
}

// LIKE with Jet's wildcards. A literal pattern that SQLite's LIKE can express (any run, one
// character, bracketed single characters) stays a LIKE; digits (#), lists and ranges use jet_like.
void Translator::like(int node, const Scope &scope)
{
    const Node &x = n(node);
    if (isStringLiteral(x.b)) {
        const QString p = stringValue(n(x.b).tok);
        // The converted pattern is built aside and written just when the whole of it can be
        // expressed. Nothing is sent to the output before that is known, so falling back to
        // jet_like needs no undoing.
        QString conv;
        conv.reserve(p.size() + 4);
        bool escape = false, simple = true;
        auto literal = [&](QChar c) {
            // Characters that are special to SQLite's LIKE, and the escape character itself, are
            // escaped when they stand for themselves. escape then asks for the ESCAPE clause,
            // without which a backslash would be an ordinary character.
            if (c == u'%' || c == u'_' || c == u'\\') {
                conv.append(QLatin1Char('\\'));
                escape = true;
            }
            // conv goes between single quotes as it is, so quotes are doubled already here.
            if (c == u'\'')
                conv.append(QLatin1Char('\''));
            conv.append(c);
        };
        for (qsizetype i = 0; i < p.size() && simple; ++i) {
            const QChar c = p[i];
            // Both * and % mean any run of characters, ? and _ any one character: a*b? becomes
            // a%b_.
            if (c == u'*' || c == u'%') {
                conv.append(QLatin1Char('%'));
            } else if (c == u'?' || c == u'_') {
                conv.append(QLatin1Char('_'));
            } else if (c == u'#' || c.unicode() == 0) {
                simple = false;
            } else if (c == u'[') {
                // [x] with one character that is not '!' is that character itself
                if (i + 2 < p.size() && p[i + 2] == u']' && p[i + 1] != u'!') {
                    literal(p[i + 1]);
                    i += 2;
                } else {
                    simple = false;
                }
            } else {
                literal(c);
            }
        }
        if (simple) {
            operand(x.a, scope);
            out(x.op ? " NOT LIKE '" : " LIKE '");
            m_out.append(conv);
            out('\'');
            if (escape)
                out(" ESCAPE '\\'");
            return;
        }
    }
    // jet_like gives a truth value, so the negated form puts NOT in front of the call. This way
    // also serves patterns that are not literals, whose text is known just at run time.
    if (x.op)
        out("NOT ");
    out("jet_like(");
    expr(x.a, Ctx::Value, scope);
    out(',');
    expr(x.b, Ctx::Value, scope);
    out(')');
}

// --------------------------------------------------------------------------------------------
// Queries

bool Translator::hasAggregate(int node, int depth) const
{
    // Looks for an aggregate that belongs to this select itself. A chain deeper than the limit
    // counts as having none; expr() refuses such a chain when it is written.
    if (node < 0 || depth > kMaxEmitDepth)
        return false;
    const Node &x = n(node);
    // Aggregates inside a subquery fold that subquery's rows and say nothing about the outer
    // select.
    if (x.kind == NK::Subquery || x.kind == NK::Exists || x.kind == NK::Query)
        return false;
    if (x.kind == NK::Func) {
        const FnDef *f = fnOf(node);
        if (f && f->aggregate)
            return true;
    }
    // With a subquery as the list, just the tested expression belongs to this select.
    if (x.kind == NK::In && x.c >= 0)
        return hasAggregate(x.a, depth + 1);
    // Field e must stay out of this loop: in a Func node it holds the function table index stored
    // by fnOf(), not a child.
    for (int child : {x.a, x.b, x.c}) {
        if (child >= 0 && hasAggregate(child, depth + 1))
            return true;
    }
    // The loop above saw the first element of a list alone; the others hang on next. This is how
    // the Sum in Iif(a, 1, Sum(b)) is found.
    if (x.kind == NK::Func || x.kind == NK::In) {
        for (int a = x.kind == NK::Func ? x.a : x.b; a >= 0; a = n(a).next)
            if (hasAggregate(a, depth + 1))
                return true;
    }
    return false;
}

// True when each result row stands for one row of one table, so that its rowid can identify it: no
// DISTINCT, GROUP BY, HAVING, INTO or aggregate, and a single source that is a real table. WHERE
// and TOP merely leave rows out and are allowed.
bool Translator::isPlainSingleTable(int core) const
{
    const Node &c = n(core);
    if (c.op == 1 || c.d >= 0 || c.e >= 0 || c.tok2 >= 0 || c.b < 0 || n(c.b).next >= 0)
        return false;
    if (n(c.b).kind != NK::Table)
        return false;
    for (int item = c.a; item >= 0; item = n(item).next)
        if (hasAggregate(n(item).a, 0))
            return false;
    return true;
}

// Writes one FROM source, calling itself for joins and parenthesised groups. It counts in m_depth
// together with expr(), because derived tables and join conditions can nest the two in each other.
void Translator::source(int s, Scope &scope)
{
    if (failed())
        return;
    struct Depth
    {
        explicit Depth(int &d) : d(++d) {}
        ~Depth() { --d; }
        int &d;
    } depth(m_depth);
    if (m_depth > kMaxEmitDepth) {
        fail(QStringLiteral("Query is too complex."));
        return;
    }
    const Node &x = n(s);
    switch (x.kind) {
    case NK::Table:
        if (x.tok3 >= 0) {
            identTok(x.tok3);
            out('.');
        }
        identTok(x.tok);
        if (x.tok2 >= 0) {
            out(" AS ");
            identTok(x.tok2);
        }
        return;
    case NK::Derived:
        out('(');
        // The null parent keeps outer names out of the derived table, in agreement with
        // derivedColumn().
        query(x.a, nullptr, false);
        out(')');
        if (x.tok2 >= 0) {
            out(" AS ");
            identTok(x.tok2);
        }
        return;
    case NK::Join: {
        source(x.a, scope);
        // Indexed by JoinOp, so the order must match that enum.
        static const char *const joins[] = {",", " INNER JOIN ", " LEFT JOIN ", " RIGHT JOIN ", " FULL JOIN "};
        out(joins[x.op]);
        source(x.b, scope);
        out(" ON ");
        expr(x.c, Ctx::Cond, scope);
        return;
    }
    case NK::Group:
        out('(');
        source(x.a, scope);
        out(')');
        return;
    default:
        fail(QStringLiteral("Syntax error in FROM clause."));
        return;
    }
}

// Writes the comma-separated sources of a FROM list; scope must already hold their names, as join
// conditions are typed while they are written.
void Translator::sources(int first, Scope &scope)
{
    for (int s = first; s >= 0 && !failed(); s = n(s).next) {
        if (s != first)
            out(',');
        source(s, scope);
    }
}

// One SELECT ... [FROM ...] [WHERE ...] [GROUP BY ...] [HAVING ...]; with withLimit, its TOP as LIMIT
// (used when the core stands alone in a parenthesised term).
void Translator::selectCore(int core, const Scope *parent, bool top, bool withLimit)
{
    const Node &c = n(core);
    // Refused, because LIMIT takes a number of rows and the total is not known while translating.
    if (c.flags & 1) {
        fail(QStringLiteral("TOP n PERCENT is not supported."));
        return;
    }
    Scope scope;
    scope.parent = parent;
    // The sources come later in the text than the select list, but they must be known first:
    // typing the items depends on them.
    buildScope(core, scope);
    std::vector<ItemInfo> items;
    out("SELECT ");
    if (c.op == 1)
        out("DISTINCT ");
    // top is true for the outermost select of a statement alone, so subqueries, UNION terms and
    // SELECT INTO neither name a base table nor receive the extra column.
    if (top && isPlainSingleTable(core)) {
        const Node &t = n(c.b);
        m_baseTable = tokText(t.tok).toString();
        if (m_options.addRowId) {
            // The rowid goes in front of the statement's own columns, qualified with the alias
            // when there is one, since the table's own name is then no longer usable. It is not
            // entered in items, so the item indexes do not shift.
            identTok(t.tok2 >= 0 ? t.tok2 : t.tok);
            out(".rowid AS [__rowid],");
        }
    }
    scope.items = &items;
    int index = 0;
    for (int item = c.a; item >= 0 && !failed(); item = n(item).next, ++index) {
        if (item != c.a)
            out(',');
        const Node &it = n(item);
        scope.currentItem = index;
        ItemInfo info;
        info.expr = it.a;
        if (it.tok2 >= 0)
            info.alias = tokText(it.tok2);
        // The range is taken around the expression alone, before AS is written, so that column()
        // can copy it as it stands.
        info.start = m_out.size();
        expr(it.a, Ctx::Value, scope);
        info.end = m_out.size();
        // Added after the item is written, which keeps an item from finding its own alias: in
        // SELECT a+1 AS a the inner a is the column.
        items.push_back(info);
        if (it.tok2 >= 0) {
            out(" AS ");
            identTok(it.tok2);
        } else if (n(it.a).kind == NK::Unary && n(it.a).op == UPlus && n(n(it.a).a).kind == NK::Column) {
            // "+col" as an item keeps the column's name, as it had before the plus reached SQLite.
            out(" AS ");
            identTok(n(n(it.a).a).tok);
        }
    }
    // From here on aliases are written as names. items is a local vector as well, so the pointer
    // should not be used beyond the list.
    scope.items = nullptr;
    scope.currentItem = -1;
    if (c.b >= 0) {
        out(" FROM ");
        sources(c.b, scope);
    }
    if (c.c >= 0) {
        out(" WHERE ");
        expr(c.c, Ctx::Cond, scope);
    }
    if (c.d >= 0) {
        out(" GROUP BY ");
        exprList(c.d, scope);
    }
    if (c.e >= 0) {
        out(" HAVING ");
        expr(c.e, Ctx::Cond, scope);
    }
    if (withLimit && c.tok >= 0) {
        out(" LIMIT ");
        out(tokText(c.tok));
    }
}

// Writes a whole query: its UNION terms, then ORDER BY and LIMIT. SQLite accepts those two once,
// behind the last term, so a term that has its own is wrapped as SELECT * FROM(...).
void Translator::query(int q, const Scope *parent, bool top)
{
    if (failed())
        return;
    const Node &qn = n(q);
    const int first = qn.a;
    const bool compound = n(first).next >= 0;
    // TOP stands at the head of a Jet select but LIMIT at the end of the SQLite one. The count is
    // remembered here and written after ORDER BY, so that the rows are ordered before they are
    // cut.
    int limitTok = -1;
    Scope orderScope;
    orderScope.parent = parent;
    // Bit 2 of a term's flags picks UNION ALL. It is not read from op, which in a select core
    // marks DISTINCT.
    for (int term = first; term >= 0 && !failed(); term = n(term).next) {
        if (term != first)
            out((n(term).flags & 2) ? " UNION ALL " : " UNION ");
        const Node &t = n(term);
        if (t.kind == NK::SelectCore) {
            // In a UNION a TOP belongs to its own term, and SQLite allows no LIMIT in front of
            // UNION. SELECT TOP 3 a FROM t thus becomes SELECT * FROM(SELECT [a] FROM [t] LIMIT
            // 3).
            if (compound && t.tok >= 0) {
                out("SELECT * FROM(");
                selectCore(term, parent, false, true);
                out(')');
            } else {
                selectCore(term, parent, top && !compound, false);
                if (!compound)
                    limitTok = t.tok;
            }
            // ORDER BY is resolved against the sources of the first select, as a UNION takes its
            // column names from there.
            if (term == first)
                buildScope(term, orderScope);
        } else {
            // a query in parentheses: SQLite wants a compound's terms bare
            const Node &inner = n(t.a);
            // A single select with neither ORDER BY nor TOP loses nothing when its parentheses are
            // dropped.
            const bool simple = t.b < 0 && inner.next < 0 && inner.kind == NK::SelectCore && inner.tok < 0;
            if (simple && compound) {
                selectCore(t.a, parent, false, false);
            } else if (!compound) {
                // Parentheses around the whole query: they are dropped, and top is passed on so
                // that the inner select can still deliver its base table.
                query(term, parent, top);
            } else {
                out("SELECT * FROM(");
                query(term, parent, false);
                out(')');
            }
        }
    }
    if (qn.b >= 0 && !failed()) {
        out(" ORDER BY ");
        // Positions are used for a UNION alone; -1 leaves a plain query to order by expressions,
        // which SQLite accepts there.
        const int firstTerm = compound ? firstCore(q) : -1;
        for (int o = qn.b; o >= 0 && !failed(); o = n(o).next) {
            if (o != qn.b)
                out(',');
            // SQLite orders a UNION only by its result columns' names or positions: a name that is
            // a column of the first select (not an alias) becomes that column's position.
            const int position = firstTerm >= 0 ? resultPosition(firstTerm, n(o).a) : 0;
            if (position > 0)
                m_out.append(QString::number(position));
            else
                expr(n(o).a, Ctx::Value, orderScope);
            if (n(o).op)
                out(" DESC");
        }
    }
    if (limitTok >= 0) {
        out(" LIMIT ");
        out(tokText(limitTok));
    }
}

// --------------------------------------------------------------------------------------------
// Statements

void Translator::insert(int x)
{
    // Writes INSERT with either a VALUES list or a query as its source, depending on whether the
    // statement has a first value.
    const Node &s = n(x);
    out("INSERT INTO ");
    if (s.tok3 >= 0) {
        identTok(s.tok3);
        out('.');
    }
    identTok(s.tok);
    const QStringView table = tokText(s.tok);
    int columns = 0;
    if (s.a >= 0) {
        out('(');
        for (int c = s.a; c >= 0; c = n(c).next, ++columns) {
            if (c != s.a)
                out(',');
            identTok(n(c).tok);
        }
        out(')');
    }
    // An empty scope: the values of an INSERT have no sources whose columns they could name.
    Scope scope;
    if (s.b >= 0) {
        int values = 0;
        for (int v = s.b; v >= 0; v = n(v).next)
            ++values;
        // Without a column list the number of columns is not known here, so the check is left to
        // SQLite.
        if (s.a >= 0 && values != columns) {
            fail(QStringLiteral("Number of query values and destination fields are not the same."));
            return;
        }
        out(" VALUES(");
        // c walks the column list alongside the values, so each quoted text can be checked against
        // the kind of its own column. Without a column list it stays -1 and texts are written
        // unchanged.
        int c = s.a;
        for (int v = s.b; v >= 0 && !failed(); v = n(v).next) {
            if (v != s.b)
                out(',');
            if (c >= 0 && isStringLiteral(v) && schemaKind(table, tokText(n(c).tok)) == VT::Date)
                dateText(v);
            else
                expr(v, Ctx::Value, scope);
            if (c >= 0)
                c = n(c).next;
        }
        out(')');
    } else {
        out(' ');
        query(s.c, nullptr, false);
    }
}

// Writes UPDATE, either directly for one table or, for a join, through a subselect that works out
// the new values. It expects at least one source and one assignment in the tree, as it reads both
// without a test.
void Translator::update(int x)
{
    const Node &s = n(x);
    Scope scope;
    for (int src = s.a; src >= 0; src = n(src).next)
        addSources(src, scope);
    // A single table in parentheses is a Group node and therefore takes the joined form, which
    // works for it too.
    const bool single = n(s.a).kind == NK::Table && n(s.a).next < 0;
    // The table being changed: named by the first SET column, else the first table.
    int target = -1;
    {
        const Node &col = n(n(s.b).a);
        std::vector<int> tables;
        for (int src = s.a; src >= 0; src = n(src).next)
            collectTables(src, tables);
        for (int t : tables) {
            const QStringView alias = n(t).tok2 >= 0 ? tokText(n(t).tok2) : tokText(n(t).tok);
            // An unqualified first column accepts the first table in the list. Derived tables are
            // not candidates, because collectTables() leaves them out.
            if (col.tok2 < 0 || sameName(alias, tokText(col.tok2))) {
                target = t;
                break;
            }
        }
    }
    if (target < 0) {
        fail(QStringLiteral("The table to update is not in the UPDATE statement."));
        return;
    }
    const Node &tn = n(target);
    const QStringView targetAlias = tn.tok2 >= 0 ? tokText(tn.tok2) : tokText(tn.tok);
    const QStringView targetTable = tokText(tn.tok);
    // The remaining assignments must name the same table or none. An SQLite UPDATE changes one
    // table, so a second target is refused rather than dropped.
    for (int as = s.b; as >= 0; as = n(as).next) {
        const Node &col = n(n(as).a);
        if (col.tok2 >= 0 && !sameName(tokText(col.tok2), targetAlias)) {
            fail(QStringLiteral("Updating several tables in one statement is not supported."));
            return;
        }
    }
    // Shared by both forms. A quoted text set into a date column is stored as its day count, like
    // other dates; the kind is looked up under the table's real name, not its alias.
    auto setValue = [&](int as) {
        const Node &a = n(as);
        if (isStringLiteral(a.b) && schemaKind(targetTable, tokText(n(a.a).tok)) == VT::Date)
            dateText(a.b);
        else
            expr(a.b, Ctx::Value, scope);
    };
    if (single) {
        out("UPDATE ");
        if (tn.tok3 >= 0) {
            identTok(tn.tok3);
            out('.');
        }
        identTok(tn.tok);
        if (tn.tok2 >= 0) {
            out(" AS ");
            identTok(tn.tok2);
        }
        out(" SET ");
        for (int as = s.b; as >= 0 && !failed(); as = n(as).next) {
            if (as != s.b)
                out(',');
            // SQLite wants a bare column name on the left of SET, so the qualifier is left out.
            identTok(n(n(as).a).tok);
            out('=');
            setValue(as);
        }
        if (s.c >= 0) {
            out(" WHERE ");
            expr(s.c, Ctx::Cond, scope);
        }
        return;
    }
    // Joined update: the new values are worked out over the join, with the changed row's rowid.
    out("UPDATE ");
    if (tn.tok3 >= 0) {
        identTok(tn.tok3);
        out('.');
    }
    identTok(tn.tok);
    // The changed table gets an alias of its own, since its name may occur again inside the
    // subselect. a INNER JOIN b with SET a.x=b.y gives UPDATE [a] AS [__upd] SET [x]=[__j].[__v1]
    // FROM(SELECT [a].rowid AS [__rid],[b].[y] AS [__v1] FROM ...) AS [__j] and the rowid match.
    out(" AS [__upd] SET ");
    int k = 1;
    for (int as = s.b; as >= 0; as = n(as).next, ++k) {
        if (as != s.b)
            out(',');
        identTok(n(n(as).a).tok);
        out("=[__j].[__v");
        m_out.append(QString::number(k));
        out(']');
    }
    out(" FROM(SELECT ");
    ident(targetAlias);
    out(".rowid AS [__rid]");
    // Numbering starts again and must run in the same order as in the SET list above, as __v1,
    // __v2 and so on tie each column to its value.
    k = 1;
    for (int as = s.b; as >= 0 && !failed(); as = n(as).next, ++k) {
        out(',');
        setValue(as);
        out(" AS [__v");
        m_out.append(QString::number(k));
        out(']');
    }
    out(" FROM ");
    sources(s.a, scope);
    if (s.c >= 0) {
        out(" WHERE ");
        expr(s.c, Ctx::Cond, scope);
    }
    out(") AS [__j] WHERE [__upd].rowid=[__j].[__rid]");
}

// Writes DELETE, directly for one table or through a rowid list for a join. Just the first named
// target is read; it expects at least one source in the tree.
void Translator::deleteStmt(int x)
{
    const Node &s = n(x);
    Scope scope;
    for (int src = s.b; src >= 0; src = n(src).next)
        addSources(src, scope);
    if (n(s.b).kind == NK::Table && n(s.b).next < 0) {
        const Node &t = n(s.b);
        // For DELETE t.* FROM t the name before .* must be the table's alias, or its name when it
        // has none. A bare * names nothing and passes.
        if (s.a >= 0 && n(s.a).tok2 >= 0) {
            const QStringView alias = t.tok2 >= 0 ? tokText(t.tok2) : tokText(t.tok);
            if (!sameName(tokText(n(s.a).tok2), alias)) {
                fail(QStringLiteral("Could not delete from specified tables."));
                return;
            }
        }
        out("DELETE FROM ");
        source(s.b, scope);
        if (s.c >= 0) {
            out(" WHERE ");
            expr(s.c, Ctx::Cond, scope);
        }
        return;
    }
    // Delete through a join: the rows of the target table that the join selects.
    QStringView targetAlias;
    if (s.a >= 0 && n(s.a).tok2 >= 0)
        targetAlias = tokText(n(s.a).tok2);
    const Source *target = nullptr;
    // The first real table that fits the target name, or simply the first one when none is given.
    // Derived tables are passed over, as they have no stored rows to delete.
    for (const Source &src : scope.sources) {
        if (src.query >= 0)
            continue;
        if (targetAlias.isEmpty() || sameName(src.alias, targetAlias)) {
            target = &src;
            break;
        }
    }
    if (!target) {
        fail(QStringLiteral("Could not delete from specified tables."));
        return;
    }
    out("DELETE FROM ");
    // The outer DELETE needs the table's real name, while the subselect must use the alias under
    // which the FROM list introduces it. IN deletes a row once even if the join delivers it
    // several times.
    ident(target->table);
    out(" WHERE rowid IN(SELECT ");
    ident(target->alias);
    out(".rowid FROM ");
    sources(s.b, scope);
    if (s.c >= 0) {
        out(" WHERE ");
        expr(s.c, Ctx::Cond, scope);
    }
    out(')');
}

// Jet type words and their declared types on SQLite (see the storage conventions in JetSql.h).
bool Translator::columnType(int def, QString &decl, ColumnKind &kind, bool &counter)
{
    // Sets the declared type, the kind and the counter mark from the type word. On an unknown word
    // it fails and leaves decl and kind unset, so callers must not read them after false.
    const Node &d = n(def);
    const QStringView w = tokText(d.tok2);
    const QStringView size = d.tok3 >= 0 ? tokText(d.tok3) : QStringView();
    counter = false;
    auto is = [&](std::initializer_list<const char16_t *> words) {
        for (const char16_t *word : words)
            if (sameName(w, QStringView(word)))
                return true;
        return false;
    };
    if (is({u"counter", u"autoincrement", u"identity"})) {
        decl = QStringLiteral("INTEGER");
        kind = ColumnKind::Number;
        counter = true;
    } else if (is({u"long", u"integer", u"int", u"integer4", u"short", u"smallint", u"integer2", u"byte",
                   u"tinyint", u"integer1"})) {
        decl = QStringLiteral("INTEGER");
        kind = ColumnKind::Number;
    } else if (is({u"double", u"float", u"float8", u"ieeedouble", u"number", u"single", u"real", u"float4",
                   u"ieeesingle", u"decimal", u"numeric", u"dec"})) {
        decl = QStringLiteral("DOUBLE");
        kind = ColumnKind::Number;
    } else if (is({u"currency", u"money"})) {
        decl = QStringLiteral("CURRENCY");
        kind = ColumnKind::Number;
    } else if (is({u"datetime", u"date", u"time", u"timestamp"})) {
        decl = QStringLiteral("DATETIME");
        kind = ColumnKind::Date;
    } else if (is({u"yesno", u"bit", u"logical", u"logical1", u"boolean"})) {
        decl = QStringLiteral("YESNO");
        kind = ColumnKind::Boolean;
    } else if (is({u"text", u"string", u"varchar", u"char", u"character", u"alphanumeric", u"nchar",
                   u"nvarchar", u"national"})) {
        // A text without a size gets 255. NOCASE in the declaration is what needsNoCase() relies
        // on when it leaves table columns without a clause of their own.
        decl = QStringLiteral("TEXT(") + (size.isEmpty() ? QStringLiteral("255") : size.toString())
               + QStringLiteral(") COLLATE NOCASE");
        kind = ColumnKind::Text;
    } else if (is({u"memo", u"longtext", u"longchar", u"note", u"ntext"})) {
        decl = QStringLiteral("TEXT COLLATE NOCASE");
        kind = ColumnKind::Text;
    } else if (is({u"binary", u"varbinary"})) {
        decl = QStringLiteral("BINARY");
        kind = ColumnKind::Unknown;
    } else if (is({u"longbinary", u"image", u"general", u"oleobject"})) {
        decl = QStringLiteral("BLOB");
        kind = ColumnKind::Unknown;
    } else if (is({u"guid", u"uniqueidentifier"})) {
        // Treated as a text when values are converted, but declared without NOCASE.
        decl = QStringLiteral("GUID");
        kind = ColumnKind::Text;
    } else {
        return fail(QStringLiteral("Syntax error in field definition: unknown type '%1'.").arg(w));
    }
    return true;
}

// Writes one column definition. counterPk is true for the one column that createTable() picked as
// the automatic key; the return value is false once anything has failed.
bool Translator::columnDef(int def, bool counterPk)
{
    const Node &d = n(def);
    QString decl;
    ColumnKind kind;
    bool counter;
    if (!columnType(def, decl, kind, counter))
        return false;
    identTok(d.tok);
    out(' ');
    // SQLite requires exactly this declaration for an automatic key, so the declared type and a
    // separate PRIMARY KEY are replaced by it.
    if (counter && counterPk) {
        out("INTEGER PRIMARY KEY AUTOINCREMENT");
    } else {
        m_out.append(decl);
        // The name is written just when a PRIMARY KEY or UNIQUE follows that it can belong to.
        if (d.tok5 >= 0 && (d.op & (ColPrimaryKey | ColUnique))) {
            out(" CONSTRAINT ");
            identTok(d.tok5);
        }
        if (d.op & ColPrimaryKey)
            out(" PRIMARY KEY");
        if (d.op & ColUnique)
            out(" UNIQUE");
    }
    if (d.op & ColNotNull)
        out(" NOT NULL");
    if (d.a >= 0) {
        out(" DEFAULT ");
        const Node &v = n(d.a);
        if (v.kind == NK::Func) {
            // A default is part of the stored table definition, so Now and Date are written with
            // SQLite's own functions instead of the jet_* ones: the definition then works on a
            // connection where those are not registered. The CAST drops the time of day. SQLite
            // demands the parentheses around an expression used as a default.
            const QStringView f = tokText(v.tok);
            if (sameName(f, u"now") && v.a < 0)
                out("(julianday('now','localtime')-2415018.5)");
            else if (sameName(f, u"date") && v.a < 0)
                out("(CAST(julianday('now','localtime')-2415018.5 AS INTEGER))");
            else
                return fail(QStringLiteral("Syntax error in field definition: unsupported default."));
        } else if (v.kind == NK::String && kind == ColumnKind::Date) {
            out('(');
            dateText(d.a);
            out(')');
        } else if (v.kind == NK::Number || v.kind == NK::String || v.kind == NK::Bool || v.kind == NK::Null
                   || v.kind == NK::Date || (v.kind == NK::Unary && n(v.a).kind == NK::Number)) {
            Scope none;
            out('(');
            expr(d.a, Ctx::Value, none);
            out(')');
        } else {
            return fail(QStringLiteral("Syntax error in field definition: unsupported default."));
        }
    } else if ((kind == ColumnKind::Number || kind == ColumnKind::Boolean) && !(counter && counterPk)
               && !(d.op & ColPrimaryKey)) {
        // The book's numeric, money and Yes/No columns default to 0 (a Jet Yes/No field is never Null),
        // so that rows written naming only some columns read back like rows written in full.
        out(" DEFAULT 0");
    }
    return !failed();
}

// Writes CREATE TABLE. The table's constraints and columns are examined first, because how a
// counter column is written depends on where the primary key is declared.
void Translator::createTable(int x)
{
    const Node &s = n(x);
    m_isDdl = true;
    // The counter that becomes SQLite's INTEGER PRIMARY KEY AUTOINCREMENT: the counter column that is
    // the (one-column) primary key, or the only counter when there is no primary key.
    int pkColumnTok = -1;
    int pkConstraint = -1;
    int pkCount = 0;
    for (int c = s.b; c >= 0; c = n(c).next) {
        if (n(c).op == ConPrimary) {
            ++pkCount;
            // Just a key of one column can be merged into a counter; a key over several columns is
            // counted but leaves pkColumnTok at -1.
            if (n(n(c).a).next < 0) {
                pkColumnTok = n(n(c).a).tok;
                pkConstraint = c;
            }
        }
    }
    int counters = 0, columnPk = 0;
    // First pass: checks each type word and counts counters and keys. The second pass needs the
    // final counts, and may ignore the result of columnType() because bad types have ended the
    // method here.
    for (int d = s.a; d >= 0; d = n(d).next) {
        QString decl;
        ColumnKind kind;
        bool counter;
        if (!columnType(d, decl, kind, counter))
            return;
        counters += counter ? 1 : 0;
        columnPk += (n(d).op & ColPrimaryKey) ? 1 : 0;
    }
    int counterDef = -1;
    for (int d = s.a; d >= 0; d = n(d).next) {
        QString decl;
        ColumnKind kind;
        bool counter;
        columnType(d, decl, kind, counter);
        if (!counter)
            continue;
        const bool isPk = (pkColumnTok >= 0 && sameName(tokText(pkColumnTok), tokText(n(d).tok)))
                          || (n(d).op & ColPrimaryKey);
        // Either the counter is the key, or it is the lone counter of a table without any key and
        // becomes one. With a key on another column neither holds.
        if (isPk || (pkCount == 0 && columnPk == 0 && counters == 1)) {
            counterDef = d;
            break;
        }
    }
    // A counter that was not picked could not number its rows. Two counters with one picked give 2
    // > 1, and one counter beside a key on another column gives 1 > 0; both are refused.
    if (counters > (counterDef >= 0 ? 1 : 0)) {
        // SQLite numbers rows by itself only in an INTEGER PRIMARY KEY column.
        fail(QStringLiteral("A counter field must be the table's only primary key."));
        return;
    }
    out("CREATE TABLE ");
    identTok(s.tok);
    out('(');
    for (int d = s.a; d >= 0 && !failed(); d = n(d).next) {
        if (d != s.a)
            out(',');
        if (!columnDef(d, d == counterDef))
            return;
    }
    for (int c = s.b; c >= 0 && !failed(); c = n(c).next) {
        // The key is already written in the column's own definition; repeating it here would give
        // the table two primary keys, which SQLite rejects.
        if (c == pkConstraint && counterDef >= 0 && sameName(tokText(pkColumnTok), tokText(n(counterDef).tok)))
            continue; // folded into the counter column
        out(',');
        const Node &k = n(c);
        if (k.tok2 >= 0) {
            out("CONSTRAINT ");
            identTok(k.tok2);
            out(' ');
        }
        out(k.op == ConPrimary ? "PRIMARY KEY(" : k.op == ConUnique ? "UNIQUE(" : "FOREIGN KEY(");
        for (int col = k.a; col >= 0; col = n(col).next) {
            if (col != k.a)
                out(',');
            identTok(n(col).tok);
        }
        out(')');
        if (k.op == ConForeign) {
            out(" REFERENCES ");
            identTok(k.tok);
            // Without referenced columns the list is left out, and SQLite then refers to the other
            // table's primary key.
            if (k.b >= 0) {
                out('(');
                for (int col = k.b; col >= 0; col = n(col).next) {
                    if (col != k.b)
                        out(',');
                    identTok(n(col).tok);
                }
                out(')');
            }
        }
    }
    out(')');
}

void Translator::alterTable(int x)
{
    const Node &s = n(x);
    m_isDdl = true;
    const QStringView table = tokText(s.tok);
    switch (s.op) {
    case AlterAddColumn: {
        const Node &d = n(s.a);
        QString decl;
        ColumnKind kind;
        bool counter;
        if (!columnType(s.a, decl, kind, counter))
            return;
        // SQLite's ADD COLUMN accepts neither PRIMARY KEY nor UNIQUE, so the case is caught here
        // with a clear message.
        if (counter || (d.op & (ColPrimaryKey | ColUnique))) {
            fail(QStringLiteral("Adding a counter, key or unique column to an existing table is not supported."));
            return;
        }
        out("ALTER TABLE ");
        identTok(s.tok);
        out(" ADD COLUMN ");
        columnDef(s.a, false);
        return;
    }
    case AlterAlterColumn: {
        // SQLite keeps any value in any column: a new size of a text column, or a type of the same
        // kind, changes nothing that the book stores. The statement still fails, as Jet's would, when
        // the table or column does not exist.
        const Node &d = n(s.a);
        QString decl;
        ColumnKind kind;
        bool counter;
        if (!columnType(s.a, decl, kind, counter))
            return;
        const VT now = schemaKind(table, tokText(d.tok));
        // A text type passes whatever the schema reports. The other kinds must match the column's
        // present kind, so without schema information, or for a binary type, the change is
        // refused.
        const bool sameKind = kind == ColumnKind::Text || (kind == ColumnKind::Number && now == VT::Number)
                              || (kind == ColumnKind::Date && now == VT::Date)
                              || (kind == ColumnKind::Boolean && now == VT::Bool);
        if (counter || !sameKind) {
            fail(QStringLiteral("ALTER COLUMN to another kind of type is not supported."));
            return;
        }
        // Returns no rows but makes SQLite look up both names while preparing it. It counts as DDL
        // and not as a select, since m_isSelect stays false.
        out("SELECT ");
        identTok(d.tok);
        out(" FROM ");
        identTok(s.tok);
        out(" WHERE 0");
        return;
    }
    case AlterDropColumn:
        out("ALTER TABLE ");
        identTok(s.tok);
        out(" DROP COLUMN ");
        identTok(s.tok2);
        return;
    default:
        fail(QStringLiteral("Adding or dropping constraints of an existing table is not supported."));
        return;
    }
}

void Translator::createIndex(int x)
{
    const Node &s = n(x);
    m_isDdl = true;
    // Jet names indexes per table, SQLite per database: the table's name goes in front.
    out(s.op ? "CREATE UNIQUE INDEX " : "CREATE INDEX ");
    // Index ix on table t becomes [t_ix]. DROP INDEX in statement() builds the name the same way,
    // and the two must stay alike or existing indexes could not be dropped.
    ident(tokText(s.tok2).toString() + QLatin1Char('_') + tokText(s.tok).toString());
    out(" ON ");
    identTok(s.tok2);
    out('(');
    for (int c = s.a; c >= 0; c = n(c).next) {
        if (c != s.a)
            out(',');
        identTok(n(n(c).a).tok);
        if (n(c).op)
            out(" DESC");
    }
    out(')');
}

// Sends the root node to the method for its kind and sets the flags that run() copies into the
// result.
void Translator::statement(int root)
{
    const Node &x = n(root);
    switch (x.kind) {
    case NK::Query: {
        const int core = firstCore(root);
        // INTO is read from the first select core. The new table's name has to stand before the
        // query, so it is written here and not by selectCore().
        if (core >= 0 && n(core).tok2 >= 0) {
            // SELECT ... INTO t: a new table from the rows
            if (n(n(root).a).next >= 0) {
                fail(QStringLiteral("SELECT INTO with UNION is not supported."));
                return;
            }
            m_isDdl = true;
            out("CREATE TABLE ");
            identTok(n(core).tok2);
            out(" AS ");
            // top is false: a rowid column added to the select would otherwise become a column of
            // the new table.
            query(root, nullptr, false);
            return;
        }
        // Set for row-returning queries alone; it also decides whether run() passes the base table
        // on.
        m_isSelect = true;
        query(root, nullptr, true);
        return;
    }
    case NK::Insert: insert(root); return;
    case NK::Update: update(root); return;
    case NK::Delete: deleteStmt(root); return;
    case NK::CreateTable: createTable(root); return;
    case NK::AlterTable: alterTable(root); return;
    case NK::CreateIndex: createIndex(root); return;
    case NK::DropTable:
        m_isDdl = true;
        out("DROP TABLE ");
        identTok(x.tok);
        return;
    case NK::DropIndex:
        m_isDdl = true;
        out("DROP INDEX ");
        ident(tokText(x.tok2).toString() + QLatin1Char('_') + tokText(x.tok).toString());
        return;
    default: fail(QStringLiteral("Invalid SQL statement.")); return;
    }
}

Translation Translator::run()
{
    Translation result;
    int errorAt = 0;
    QString error;
    if (!tokenize(m_text, m_t, errorAt, error)) {
        result.error = error;
        return result;
    }
    parse(m_text, m_t, m_ast);
    if (m_ast.root < 0) {
        result.error = m_ast.error;
        return result;
    }
    // Brackets and longer function names make the SQL grow, so half as much again plus 32 is
    // reserved: 200 characters of Jet SQL get room for 332.
    m_out.reset(m_text.size() + m_text.size() / 2 + 32);
    statement(m_ast.root);
    // Partly written SQL stays in the buffer and is not returned; the next reset() clears it.
    if (failed()) {
        result.error = m_error;
        return result;
    }
    result.sql = m_out.toQString();
    result.isSelect = m_isSelect;
    result.isDdl = m_isDdl;
    if (m_isSelect)
        result.baseTable = m_baseTable;
    return result;
}

} // namespace

// The entry point for one statement. The views used inside point into jetSql, so it must stay
// unchanged until the call returns.
Translation translate(const QString &jetSql, const SchemaInfo *schema, const TranslateOptions &options)
{
    // The buffers keep their capacity between calls of one thread. A call made from inside a
    // translation (a SchemaInfo that translates SQL itself) gets buffers of its own.
    thread_local Buffers buffers;
    // Counts the translations in progress on this thread. The guard lowers it even when an
    // exception leaves the function, otherwise later calls would keep taking the nested path.
    thread_local int active = 0;
    struct Guard
    {
        Guard() { ++active; }
        ~Guard() { --active; }
    } guard;
    // The guard has already counted this call, so more than 1 means that an outer translation is
    // still using the shared buffers. Writing into them would destroy its tokens, tree and output.
    if (active > 1) {
        Buffers own;
        return Translator(jetSql, schema, options, own).run();
    }
    return Translator(jetSql, schema, options, buffers).run();
}

} // namespace jet
