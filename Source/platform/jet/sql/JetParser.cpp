#include "JetParser.h"

namespace jet::detail {

namespace {

constexpr int kMaxDepth = 200; // nesting of parentheses and subqueries; deeper text is refused

class Parser
{
public:
    Parser(QStringView text, const std::vector<Token> &tokens, Ast &ast) : m_text(text), m_t(tokens), m_ast(ast) {}

    int statement();

private:
    // --- token helpers
    const Token &cur() const { return m_t[m_p]; }
    const Token &peek(int off) const
    {
        const size_t i = size_t(m_p + off);
        return i < m_t.size() ? m_t[i] : m_t.back();
    }
    bool is(Tok t) const { return cur().type == t; }
    bool isKw(Kw k) const { return cur().type == Tok::Ident && cur().kw == k; }
    bool isKwAt(int off, Kw k) const { return peek(off).type == Tok::Ident && peek(off).kw == k; }
    bool accept(Tok t)
    {
        if (!is(t))
            return false;
        ++m_p;
        return true;
    }
    bool acceptKw(Kw k)
    {
        if (!isKw(k))
            return false;
        ++m_p;
        return true;
    }
    bool isName() const { return is(Tok::Ident) || is(Tok::BracketIdent); }
    // A name that may stand as an alias without AS: not one of the clause words.
    bool isBareAlias() const { return is(Tok::BracketIdent) || (is(Tok::Ident) && cur().kw == Kw::None); }

    int fail(const char *where)
    {
        if (!m_failed) {
            m_failed = true;
            m_ast.errorTok = m_p;
            const Token &t = cur();
            QString near = t.type == Tok::End ? QStringLiteral("end of statement")
                                              : QLatin1Char('\'') + m_text.mid(t.start, qMin(t.len, 40)).toString()
                                                    + QLatin1Char('\'');
            if (t.type == Tok::BracketIdent)
                near = QLatin1Char('[') + m_text.mid(t.start, qMin(t.len, 40)).toString() + QLatin1Char(']');
            m_ast.error = QStringLiteral("Syntax error in %1 near %2.").arg(QLatin1String(where), near);
        }
        return -1;
    }
    bool expect(Tok t, const char *where)
    {
        if (accept(t))
            return true;
        fail(where);
        return false;
    }
    bool expectKw(Kw k, const char *where)
    {
        if (acceptKw(k))
            return true;
        fail(where);
        return false;
    }

    int make(NK k)
    {
        m_ast.nodes.emplace_back();
        m_ast.nodes.back().kind = k;
        return int(m_ast.nodes.size() - 1);
    }
    Node &n(int i) { return m_ast.nodes[size_t(i)]; }

    struct Depth
    {
        explicit Depth(Parser &p) : p(p) { ++p.m_depth; }
        ~Depth() { --p.m_depth; }
        bool tooDeep() const { return p.m_depth > kMaxDepth; }
        Parser &p;
    };

    // Appends node to a list held by (head, tail).
    static void link(Ast &ast, int &head, int &tail, int node)
    {
        if (head < 0)
            head = node;
        else
            ast.nodes[size_t(tail)].next = node;
        tail = node;
    }

    // --- queries
    int query();
    int queryTerm();
    int selectCore();
    int selectItem();
    int orderList();
    int sourceList();
    int joinExpr();
    int primarySource();
    bool startsQuery(int off) const;

    // --- expressions
    int expr();
    int imp();
    int eqv();
    int xorExpr();
    int orExpr();
    int andExpr();
    int notExpr();
    int cmp();
    int concat();
    int add();
    int mod();
    int intDiv();
    int mul();
    int unary();
    int pow();
    int primary();
    int columnRef();
    int binary(BinOp op, int a, int b)
    {
        const int x = make(NK::Binary);
        n(x).op = op;
        n(x).a = a;
        n(x).b = b;
        return x;
    }

    // --- statements
    int insert();
    int update();
    int deleteStmt();
    int create();
    int createTable();
    int createIndex(bool unique);
    int alter();
    int drop();
    int columnDef();
    int tableConstraint();
    int defaultValue();
    int nameTok(const char *where)
    {
        if (!isName()) {
            fail(where);
            return -1;
        }
        return m_p++;
    }

    QStringView m_text;
    const std::vector<Token> &m_t;
    Ast &m_ast;
    int m_p = 0;
    int m_depth = 0;
    bool m_failed = false;
};

// --------------------------------------------------------------------------------------------
// Statements

int Parser::statement()
{
    int root = -1;
    if (isKw(Kw::Select) || is(Tok::LParen)) {
        root = query();
    } else if (isKw(Kw::Insert)) {
        root = insert();
    } else if (isKw(Kw::Update)) {
        root = update();
    } else if (isKw(Kw::Delete)) {
        root = deleteStmt();
    } else if (isKw(Kw::Create)) {
        root = create();
    } else if (isKw(Kw::Alter)) {
        root = alter();
    } else if (isKw(Kw::Drop)) {
        root = drop();
    } else if (isKw(Kw::Transform) || isKw(Kw::Parameters) || isKw(Kw::Procedure)) {
        m_failed = true;
        m_ast.error = QStringLiteral("This kind of Jet statement is not supported.");
        return -1;
    } else if (is(Tok::End)) {
        m_failed = true;
        m_ast.error = QStringLiteral("Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', "
                                     "'SELECT', or 'UPDATE'.");
        return -1;
    } else {
        return fail("statement");
    }
    if (m_failed)
        return -1;
    accept(Tok::Semicolon);
    if (!is(Tok::End)) {
        if (!m_failed) {
            m_failed = true;
            m_ast.errorTok = m_p;
            m_ast.error = QStringLiteral("Characters found after end of SQL statement.");
        }
        return -1;
    }
    return root;
}

int Parser::insert()
{
    ++m_p; // INSERT
    if (!expectKw(Kw::Into, "INSERT INTO statement"))
        return -1;
    const int x = make(NK::Insert);
    int t = nameTok("INSERT INTO statement");
    if (t < 0)
        return -1;
    if (accept(Tok::Dot)) {
        n(x).tok3 = t;
        t = nameTok("INSERT INTO statement");
        if (t < 0)
            return -1;
    }
    n(x).tok = t;
    // A column list, unless the parenthesis opens the query itself.
    if (is(Tok::LParen) && !startsQuery(0)) {
        ++m_p;
        int head = -1, tail = -1;
        do {
            const int c = columnRef();
            if (c < 0)
                return -1;
            link(m_ast, head, tail, c);
        } while (accept(Tok::Comma));
        if (!expect(Tok::RParen, "INSERT INTO statement"))
            return -1;
        n(x).a = head;
    }
    if (acceptKw(Kw::Values)) {
        if (!expect(Tok::LParen, "INSERT INTO statement"))
            return -1;
        int head = -1, tail = -1;
        do {
            const int v = expr();
            if (v < 0)
                return -1;
            link(m_ast, head, tail, v);
        } while (accept(Tok::Comma));
        if (!expect(Tok::RParen, "INSERT INTO statement"))
            return -1;
        n(x).b = head;
    } else if (isKw(Kw::Select) || is(Tok::LParen)) {
        const int q = query();
        if (q < 0)
            return -1;
        n(x).c = q;
    } else {
        return fail("INSERT INTO statement");
    }
    return x;
}

int Parser::update()
{
    ++m_p; // UPDATE
    const int x = make(NK::Update);
    const int sources = sourceList();
    if (sources < 0)
        return -1;
    n(x).a = sources;
    if (!expectKw(Kw::Set, "UPDATE statement"))
        return -1;
    int head = -1, tail = -1;
    do {
        const int col = columnRef();
        if (col < 0)
            return -1;
        if (!expect(Tok::Eq, "UPDATE statement"))
            return -1;
        const int v = expr();
        if (v < 0)
            return -1;
        const int as = make(NK::Assign);
        n(as).a = col;
        n(as).b = v;
        link(m_ast, head, tail, as);
    } while (accept(Tok::Comma));
    n(x).b = head;
    if (acceptKw(Kw::Where)) {
        const int w = expr();
        if (w < 0)
            return -1;
        n(x).c = w;
    }
    return x;
}

int Parser::deleteStmt()
{
    ++m_p; // DELETE
    const int x = make(NK::Delete);
    if (!isKw(Kw::From)) {
        int head = -1, tail = -1;
        do {
            const int s = make(NK::Star);
            if (accept(Tok::Star)) {
                link(m_ast, head, tail, s);
                continue;
            }
            const int q = nameTok("DELETE statement");
            if (q < 0)
                return -1;
            if (!expect(Tok::Dot, "DELETE statement") || !expect(Tok::Star, "DELETE statement"))
                return -1;
            n(s).tok2 = q;
            link(m_ast, head, tail, s);
        } while (accept(Tok::Comma));
        n(x).a = head;
    }
    if (!expectKw(Kw::From, "DELETE statement"))
        return -1;
    const int sources = sourceList();
    if (sources < 0)
        return -1;
    n(x).b = sources;
    if (acceptKw(Kw::Where)) {
        const int w = expr();
        if (w < 0)
            return -1;
        n(x).c = w;
    }
    return x;
}

int Parser::create()
{
    ++m_p; // CREATE
    if (acceptKw(Kw::Table))
        return createTable();
    if (acceptKw(Kw::Unique)) {
        if (!expectKw(Kw::Index, "CREATE INDEX statement"))
            return -1;
        return createIndex(true);
    }
    if (acceptKw(Kw::Index))
        return createIndex(false);
    if (isKw(Kw::View) || isKw(Kw::Procedure) || isKw(Kw::Database)) {
        m_failed = true;
        m_ast.error = QStringLiteral("This kind of Jet statement is not supported.");
        return -1;
    }
    return fail("CREATE statement");
}

int Parser::createTable()
{
    const int x = make(NK::CreateTable);
    const int name = nameTok("CREATE TABLE statement");
    if (name < 0)
        return -1;
    n(x).tok = name;
    if (!expect(Tok::LParen, "CREATE TABLE statement"))
        return -1;
    int colHead = -1, colTail = -1, conHead = -1, conTail = -1;
    do {
        if (isKw(Kw::Constraint) || isKw(Kw::Primary) || isKw(Kw::Unique) || isKw(Kw::Foreign)) {
            const int c = tableConstraint();
            if (c < 0)
                return -1;
            link(m_ast, conHead, conTail, c);
        } else {
            const int c = columnDef();
            if (c < 0)
                return -1;
            link(m_ast, colHead, colTail, c);
        }
    } while (accept(Tok::Comma));
    if (!expect(Tok::RParen, "CREATE TABLE statement"))
        return -1;
    if (colHead < 0)
        return fail("CREATE TABLE statement");
    n(x).a = colHead;
    n(x).b = conHead;
    return x;
}

int Parser::columnDef()
{
    const int x = make(NK::ColumnDef);
    const int name = nameTok("field definition");
    if (name < 0)
        return -1;
    n(x).tok = name;
    if (is(Tok::Ident) && cur().kw == Kw::None) {
        n(x).tok2 = m_p++;
        // Two-word type names: DOUBLE PRECISION, CHARACTER VARYING, NATIONAL CHAR ...
        if (is(Tok::Ident) && cur().kw == Kw::None) {
            const QStringView w = m_text.mid(cur().start, cur().len);
            if (sameName(w, u"varying") || sameName(w, u"precision") || sameName(w, u"char")
                || sameName(w, u"character") || sameName(w, u"varchar"))
                ++m_p;
        }
        if (accept(Tok::LParen)) {
            if (!is(Tok::Number))
                return fail("field definition");
            n(x).tok3 = m_p++;
            if (accept(Tok::Comma)) {
                if (!is(Tok::Number))
                    return fail("field definition");
                n(x).tok4 = m_p++;
            }
            if (!expect(Tok::RParen, "field definition"))
                return -1;
        }
    } else {
        return fail("field definition");
    }
    for (;;) {
        if (acceptKw(Kw::Not)) {
            if (!expectKw(Kw::Null, "field definition"))
                return -1;
            n(x).op |= ColNotNull;
        } else if (acceptKw(Kw::Null)) {
        } else if (acceptKw(Kw::Default)) {
            const int d = defaultValue();
            if (d < 0)
                return -1;
            n(x).a = d;
        } else if (acceptKw(Kw::Constraint)) {
            const int cn = nameTok("CONSTRAINT clause");
            if (cn < 0)
                return -1;
            n(x).tok5 = cn;
        } else if (acceptKw(Kw::Primary)) {
            if (!expectKw(Kw::Key, "CONSTRAINT clause"))
                return -1;
            n(x).op |= ColPrimaryKey;
        } else if (acceptKw(Kw::Unique)) {
            n(x).op |= ColUnique;
        } else if (acceptKw(Kw::References)) {
            // Relations are not enforced by the book; the clause is read and dropped.
            if (nameTok("CONSTRAINT clause") < 0)
                return -1;
            if (accept(Tok::LParen)) {
                do {
                    if (nameTok("CONSTRAINT clause") < 0)
                        return -1;
                } while (accept(Tok::Comma));
                if (!expect(Tok::RParen, "CONSTRAINT clause"))
                    return -1;
            }
        } else if (acceptKw(Kw::With)) {
            // WITH COMPRESSION / WITH COMP: storage hint of Jet text columns.
            if (!is(Tok::Ident))
                return fail("field definition");
            ++m_p;
        } else {
            break;
        }
    }
    return x;
}

int Parser::defaultValue()
{
    if (is(Tok::Ident) && (cur().kw == Kw::Yes || cur().kw == Kw::No)) {
        const int b = make(NK::Bool);
        n(b).op = cur().kw == Kw::Yes ? 1 : 0;
        ++m_p;
        return b;
    }
    return unary();
}

int Parser::tableConstraint()
{
    const int x = make(NK::TableConstraint);
    if (acceptKw(Kw::Constraint)) {
        const int cn = nameTok("CONSTRAINT clause");
        if (cn < 0)
            return -1;
        n(x).tok2 = cn;
    }
    if (acceptKw(Kw::Primary)) {
        if (!expectKw(Kw::Key, "CONSTRAINT clause"))
            return -1;
        n(x).op = ConPrimary;
    } else if (acceptKw(Kw::Unique)) {
        n(x).op = ConUnique;
    } else if (acceptKw(Kw::Foreign)) {
        if (!expectKw(Kw::Key, "CONSTRAINT clause"))
            return -1;
        n(x).op = ConForeign;
    } else {
        return fail("CONSTRAINT clause");
    }
    if (!expect(Tok::LParen, "CONSTRAINT clause"))
        return -1;
    int head = -1, tail = -1;
    do {
        const int c = make(NK::Column);
        const int t = nameTok("CONSTRAINT clause");
        if (t < 0)
            return -1;
        n(c).tok = t;
        link(m_ast, head, tail, c);
    } while (accept(Tok::Comma));
    if (!expect(Tok::RParen, "CONSTRAINT clause"))
        return -1;
    n(x).a = head;
    if (n(x).op == ConForeign) {
        if (!expectKw(Kw::References, "CONSTRAINT clause"))
            return -1;
        const int t = nameTok("CONSTRAINT clause");
        if (t < 0)
            return -1;
        n(x).tok = t;
        if (accept(Tok::LParen)) {
            int h2 = -1, t2 = -1;
            do {
                const int c = make(NK::Column);
                const int tt = nameTok("CONSTRAINT clause");
                if (tt < 0)
                    return -1;
                n(c).tok = tt;
                link(m_ast, h2, t2, c);
            } while (accept(Tok::Comma));
            if (!expect(Tok::RParen, "CONSTRAINT clause"))
                return -1;
            n(x).b = h2;
        }
        // ON UPDATE/DELETE CASCADE | SET NULL: read and dropped with the relation.
        while (acceptKw(Kw::On)) {
            if (!(acceptKw(Kw::Update) || acceptKw(Kw::Delete)))
                return fail("CONSTRAINT clause");
            if (acceptKw(Kw::Set)) {
                if (!expectKw(Kw::Null, "CONSTRAINT clause"))
                    return -1;
            } else if (is(Tok::Ident) && sameName(m_text.mid(cur().start, cur().len), u"cascade")) {
                ++m_p;
            } else {
                return fail("CONSTRAINT clause");
            }
        }
    }
    return x;
}

int Parser::createIndex(bool unique)
{
    const int x = make(NK::CreateIndex);
    n(x).op = unique ? 1 : 0;
    const int name = nameTok("CREATE INDEX statement");
    if (name < 0)
        return -1;
    n(x).tok = name;
    if (!expectKw(Kw::On, "CREATE INDEX statement"))
        return -1;
    const int table = nameTok("CREATE INDEX statement");
    if (table < 0)
        return -1;
    n(x).tok2 = table;
    if (!expect(Tok::LParen, "CREATE INDEX statement"))
        return -1;
    int head = -1, tail = -1;
    do {
        const int item = make(NK::OrderItem);
        const int c = make(NK::Column);
        const int t = nameTok("CREATE INDEX statement");
        if (t < 0)
            return -1;
        n(c).tok = t;
        n(item).a = c;
        if (acceptKw(Kw::Desc))
            n(item).op = 1;
        else
            acceptKw(Kw::Asc);
        link(m_ast, head, tail, item);
    } while (accept(Tok::Comma));
    if (!expect(Tok::RParen, "CREATE INDEX statement"))
        return -1;
    n(x).a = head;
    if (acceptKw(Kw::With)) {
        // WITH PRIMARY | DISALLOW NULL | IGNORE NULL
        if (acceptKw(Kw::Primary)) {
            n(x).op = 1;
            n(x).flags = 1;
        } else if (is(Tok::Ident) && cur().kw == Kw::None) {
            ++m_p;
            if (!expectKw(Kw::Null, "CREATE INDEX statement"))
                return -1;
        } else {
            return fail("CREATE INDEX statement");
        }
    }
    return x;
}

int Parser::alter()
{
    ++m_p; // ALTER
    if (!expectKw(Kw::Table, "ALTER TABLE statement"))
        return -1;
    const int x = make(NK::AlterTable);
    const int table = nameTok("ALTER TABLE statement");
    if (table < 0)
        return -1;
    n(x).tok = table;
    if (acceptKw(Kw::Add)) {
        if (isKw(Kw::Constraint) || isKw(Kw::Primary) || isKw(Kw::Unique) || isKw(Kw::Foreign)) {
            n(x).op = AlterAddConstraint;
            const int c = tableConstraint();
            if (c < 0)
                return -1;
            n(x).a = c;
            return x;
        }
        acceptKw(Kw::Column);
        n(x).op = AlterAddColumn;
        const int c = columnDef();
        if (c < 0)
            return -1;
        n(x).a = c;
        return x;
    }
    if (acceptKw(Kw::Alter)) {
        acceptKw(Kw::Column);
        n(x).op = AlterAlterColumn;
        const int c = columnDef();
        if (c < 0)
            return -1;
        n(x).a = c;
        return x;
    }
    if (acceptKw(Kw::Drop)) {
        if (acceptKw(Kw::Constraint)) {
            n(x).op = AlterDropConstraint;
        } else {
            acceptKw(Kw::Column);
            n(x).op = AlterDropColumn;
        }
        const int t = nameTok("ALTER TABLE statement");
        if (t < 0)
            return -1;
        n(x).tok2 = t;
        return x;
    }
    return fail("ALTER TABLE statement");
}

int Parser::drop()
{
    ++m_p; // DROP
    if (acceptKw(Kw::Table)) {
        const int x = make(NK::DropTable);
        const int t = nameTok("DROP TABLE statement");
        if (t < 0)
            return -1;
        n(x).tok = t;
        return x;
    }
    if (acceptKw(Kw::Index)) {
        const int x = make(NK::DropIndex);
        const int t = nameTok("DROP INDEX statement");
        if (t < 0)
            return -1;
        n(x).tok = t;
        if (!expectKw(Kw::On, "DROP INDEX statement"))
            return -1;
        const int t2 = nameTok("DROP INDEX statement");
        if (t2 < 0)
            return -1;
        n(x).tok2 = t2;
        return x;
    }
    if (isKw(Kw::View) || isKw(Kw::Procedure)) {
        m_failed = true;
        m_ast.error = QStringLiteral("This kind of Jet statement is not supported.");
        return -1;
    }
    return fail("DROP statement");
}

// --------------------------------------------------------------------------------------------
// Queries

// True when the parentheses at the cursor (offset off) open a query rather than a join or an expression.
bool Parser::startsQuery(int off) const
{
    int k = off;
    while (peek(k).type == Tok::LParen)
        ++k;
    return isKwAt(k, Kw::Select);
}

int Parser::query()
{
    Depth depth(*this);
    if (depth.tooDeep()) {
        m_failed = true;
        m_ast.error = QStringLiteral("Query is too complex.");
        return -1;
    }
    const int q = make(NK::Query);
    int head = -1, tail = -1;
    int term = queryTerm();
    if (term < 0)
        return -1;
    link(m_ast, head, tail, term);
    while (acceptKw(Kw::Union)) {
        const bool all = acceptKw(Kw::All);
        term = queryTerm();
        if (term < 0)
            return -1;
        if (all)
            n(term).flags |= 2;
        link(m_ast, head, tail, term);
    }
    n(q).a = head;
    if (isKw(Kw::Order)) {
        const int o = orderList();
        if (o < 0)
            return -1;
        n(q).b = o;
    }
    return q;
}

int Parser::queryTerm()
{
    if (is(Tok::LParen)) {
        if (!startsQuery(0))
            return fail("query");
        ++m_p;
        const int inner = query();
        if (inner < 0)
            return -1;
        if (!expect(Tok::RParen, "query"))
            return -1;
        n(inner).flags |= 1;
        return inner;
    }
    if (isKw(Kw::Select))
        return selectCore();
    return fail("query");
}

int Parser::selectCore()
{
    ++m_p; // SELECT
    const int x = make(NK::SelectCore);
    if (acceptKw(Kw::All)) {
    } else if (acceptKw(Kw::Distinct)) {
        n(x).op = 1;
    } else {
        acceptKw(Kw::DistinctRow);
    }
    if (acceptKw(Kw::Top)) {
        if (!is(Tok::Number))
            return fail("TOP clause");
        n(x).tok = m_p++;
        if (acceptKw(Kw::Percent))
            n(x).flags |= 1;
    }
    int head = -1, tail = -1;
    do {
        const int item = selectItem();
        if (item < 0)
            return -1;
        link(m_ast, head, tail, item);
    } while (accept(Tok::Comma));
    n(x).a = head;
    if (acceptKw(Kw::Into)) {
        const int t = nameTok("SELECT INTO statement");
        if (t < 0)
            return -1;
        n(x).tok2 = t;
        if (isKw(Kw::In))
            return fail("SELECT INTO statement"); // external databases are not reachable
    }
    if (acceptKw(Kw::From)) {
        const int s = sourceList();
        if (s < 0)
            return -1;
        n(x).b = s;
    }
    if (acceptKw(Kw::Where)) {
        const int w = expr();
        if (w < 0)
            return -1;
        n(x).c = w;
    }
    if (isKw(Kw::Group) && isKwAt(1, Kw::By)) {
        m_p += 2;
        int gh = -1, gt = -1;
        do {
            const int g = expr();
            if (g < 0)
                return -1;
            link(m_ast, gh, gt, g);
        } while (accept(Tok::Comma));
        n(x).d = gh;
    }
    if (acceptKw(Kw::Having)) {
        const int h = expr();
        if (h < 0)
            return -1;
        n(x).e = h;
    }
    if (isKw(Kw::Pivot) || isKw(Kw::With))
        return fail("query");
    return x;
}

int Parser::selectItem()
{
    const int item = make(NK::SelectItem);
    if (is(Tok::Star)) {
        ++m_p;
        n(item).a = make(NK::Star);
        return item;
    }
    if (isName() && peek(1).type == Tok::Dot && peek(2).type == Tok::Star) {
        const int s = make(NK::Star);
        n(s).tok2 = m_p;
        m_p += 3;
        n(item).a = s;
        return item;
    }
    const int e = expr();
    if (e < 0)
        return -1;
    n(item).a = e;
    if (acceptKw(Kw::As)) {
        if (!isName())
            return fail("query expression");
        n(item).tok2 = m_p++;
    }
    return item;
}

int Parser::orderList()
{
    m_p++; // ORDER
    if (!expectKw(Kw::By, "ORDER BY clause"))
        return -1;
    int head = -1, tail = -1;
    do {
        const int item = make(NK::OrderItem);
        const int e = expr();
        if (e < 0)
            return -1;
        n(item).a = e;
        if (acceptKw(Kw::Desc))
            n(item).op = 1;
        else
            acceptKw(Kw::Asc);
        link(m_ast, head, tail, item);
    } while (accept(Tok::Comma));
    return head;
}

int Parser::sourceList()
{
    int head = -1, tail = -1;
    do {
        const int s = joinExpr();
        if (s < 0)
            return -1;
        link(m_ast, head, tail, s);
    } while (accept(Tok::Comma));
    return head;
}

int Parser::joinExpr()
{
    Depth depth(*this);
    if (depth.tooDeep()) {
        m_failed = true;
        m_ast.error = QStringLiteral("Query is too complex.");
        return -1;
    }
    int left = primarySource();
    if (left < 0)
        return -1;
    for (;;) {
        JoinOp op;
        if (isKw(Kw::Inner) && isKwAt(1, Kw::Join)) {
            op = JoinInner;
            m_p += 2;
        } else if (isKw(Kw::Join)) {
            op = JoinInner;
            m_p += 1;
        } else if ((isKw(Kw::Left) || isKw(Kw::Right) || isKw(Kw::Full))
                   && (isKwAt(1, Kw::Join) || (isKwAt(1, Kw::Outer) && isKwAt(2, Kw::Join)))) {
            op = isKw(Kw::Left) ? JoinLeft : isKw(Kw::Right) ? JoinRight : JoinFull;
            m_p += isKwAt(1, Kw::Outer) ? 3 : 2;
        } else {
            break;
        }
        const int right = primarySource();
        if (right < 0)
            return -1;
        if (!expectKw(Kw::On, "JOIN operation"))
            return -1;
        const int cond = expr();
        if (cond < 0)
            return -1;
        const int j = make(NK::Join);
        n(j).op = op;
        n(j).a = left;
        n(j).b = right;
        n(j).c = cond;
        left = j;
    }
    return left;
}

int Parser::primarySource()
{
    if (is(Tok::LParen)) {
        if (startsQuery(1)) {
            // Either a derived table "(select ...) [as] x", or a join in parentheses whose first
            // source is a derived table: try the first, fall back to the second.
            const bool direct = isKwAt(1, Kw::Select);
            const int savedP = m_p;
            const size_t savedNodes = m_ast.nodes.size();
            ++m_p;
            const int q = query();
            if (q >= 0 && is(Tok::RParen)) {
                ++m_p;
                const int d = make(NK::Derived);
                n(d).a = q;
                if (acceptKw(Kw::As)) {
                    if (!isName())
                        return fail("FROM clause");
                    n(d).tok2 = m_p++;
                } else if (isBareAlias()) {
                    n(d).tok2 = m_p++;
                }
                return d;
            }
            if (direct)
                return q < 0 ? -1 : fail("FROM clause");
            m_p = savedP;
            m_ast.nodes.resize(savedNodes);
            m_failed = false;
            m_ast.error.clear();
            m_ast.errorTok = -1;
        }
        ++m_p;
        const int inner = joinExpr();
        if (inner < 0)
            return -1;
        if (!expect(Tok::RParen, "JOIN operation"))
            return -1;
        const int g = make(NK::Group);
        n(g).a = inner;
        return g;
    }
    if (!isName())
        return fail("FROM clause");
    const int t = make(NK::Table);
    int name = m_p++;
    if (is(Tok::Dot) && (peek(1).type == Tok::Ident || peek(1).type == Tok::BracketIdent)) {
        n(t).tok3 = name;
        m_p++;
        name = m_p++;
    }
    n(t).tok = name;
    if (acceptKw(Kw::As)) {
        if (!isName())
            return fail("FROM clause");
        n(t).tok2 = m_p++;
    } else if (isBareAlias()) {
        n(t).tok2 = m_p++;
    }
    return t;
}

// --------------------------------------------------------------------------------------------
// Expressions, Jet's precedence from the loosest: Imp, Eqv, Xor, Or, And, Not, comparisons
// (= <> < > <= >= Like Is In Between), &, + -, Mod, \, * /, unary -, ^.

int Parser::expr()
{
    Depth depth(*this);
    if (depth.tooDeep()) {
        m_failed = true;
        m_ast.error = QStringLiteral("Query is too complex.");
        return -1;
    }
    return imp();
}

int Parser::imp()
{
    int l = eqv();
    while (l >= 0 && isKw(Kw::Imp)) {
        ++m_p;
        const int r = eqv();
        if (r < 0)
            return -1;
        l = binary(BImp, l, r);
    }
    return l;
}

int Parser::eqv()
{
    int l = xorExpr();
    while (l >= 0 && isKw(Kw::Eqv)) {
        ++m_p;
        const int r = xorExpr();
        if (r < 0)
            return -1;
        l = binary(BEqv, l, r);
    }
    return l;
}

int Parser::xorExpr()
{
    int l = orExpr();
    while (l >= 0 && isKw(Kw::Xor)) {
        ++m_p;
        const int r = orExpr();
        if (r < 0)
            return -1;
        l = binary(BXor, l, r);
    }
    return l;
}

int Parser::orExpr()
{
    int l = andExpr();
    while (l >= 0 && isKw(Kw::Or)) {
        ++m_p;
        const int r = andExpr();
        if (r < 0)
            return -1;
        l = binary(BOr, l, r);
    }
    return l;
}

int Parser::andExpr()
{
    int l = notExpr();
    while (l >= 0 && isKw(Kw::And)) {
        ++m_p;
        const int r = notExpr();
        if (r < 0)
            return -1;
        l = binary(BAnd, l, r);
    }
    return l;
}

int Parser::notExpr()
{
    if (isKw(Kw::Not)) {
        Depth depth(*this);
        if (depth.tooDeep()) {
            m_failed = true;
            m_ast.error = QStringLiteral("Query is too complex.");
            return -1;
        }
        ++m_p;
        const int operand = notExpr();
        if (operand < 0)
            return -1;
        const int u = make(NK::Unary);
        n(u).op = UNot;
        n(u).a = operand;
        return u;
    }
    return cmp();
}

int Parser::cmp()
{
    int l = concat();
    while (l >= 0) {
        BinOp op;
        switch (cur().type) {
        case Tok::Eq: op = BEq; break;
        case Tok::Ne: op = BNe; break;
        case Tok::Lt: op = BLt; break;
        case Tok::Gt: op = BGt; break;
        case Tok::Le: op = BLe; break;
        case Tok::Ge: op = BGe; break;
        default: op = BPow; break; // none
        }
        if (op != BPow) {
            ++m_p;
            const int r = concat();
            if (r < 0)
                return -1;
            l = binary(op, l, r);
            continue;
        }
        bool negated = false;
        if (isKw(Kw::Not) && (isKwAt(1, Kw::Like) || isKwAt(1, Kw::In) || isKwAt(1, Kw::Between))) {
            negated = true;
            ++m_p;
        }
        if (acceptKw(Kw::Like)) {
            const int r = concat();
            if (r < 0)
                return -1;
            const int x = make(NK::Like);
            n(x).op = negated ? 1 : 0;
            n(x).a = l;
            n(x).b = r;
            l = x;
        } else if (acceptKw(Kw::In)) {
            if (!expect(Tok::LParen, "query expression"))
                return -1;
            const int x = make(NK::In);
            n(x).op = negated ? 1 : 0;
            n(x).a = l;
            if (isKw(Kw::Select) || (is(Tok::LParen) && startsQuery(0))) {
                const int q = query();
                if (q < 0)
                    return -1;
                n(x).c = q;
            } else {
                int head = -1, tail = -1;
                do {
                    const int v = expr();
                    if (v < 0)
                        return -1;
                    link(m_ast, head, tail, v);
                } while (accept(Tok::Comma));
                n(x).b = head;
            }
            if (!expect(Tok::RParen, "query expression"))
                return -1;
            l = x;
        } else if (acceptKw(Kw::Between)) {
            const int lo = concat();
            if (lo < 0)
                return -1;
            if (!expectKw(Kw::And, "query expression"))
                return -1;
            const int hi = concat();
            if (hi < 0)
                return -1;
            const int x = make(NK::Between);
            n(x).op = negated ? 1 : 0;
            n(x).a = l;
            n(x).b = lo;
            n(x).c = hi;
            l = x;
        } else if (!negated && acceptKw(Kw::Is)) {
            const bool isNot = acceptKw(Kw::Not);
            if (!expectKw(Kw::Null, "query expression"))
                return -1;
            const int x = make(NK::IsNull);
            n(x).op = isNot ? 1 : 0;
            n(x).a = l;
            l = x;
        } else {
            break;
        }
    }
    return l;
}

int Parser::concat()
{
    int l = add();
    while (l >= 0 && is(Tok::Amp)) {
        ++m_p;
        const int r = add();
        if (r < 0)
            return -1;
        l = binary(BConcat, l, r);
    }
    return l;
}

int Parser::add()
{
    int l = mod();
    while (l >= 0 && (is(Tok::Plus) || is(Tok::Minus))) {
        const BinOp op = is(Tok::Plus) ? BAdd : BSub;
        ++m_p;
        const int r = mod();
        if (r < 0)
            return -1;
        l = binary(op, l, r);
    }
    return l;
}

int Parser::mod()
{
    int l = intDiv();
    while (l >= 0 && isKw(Kw::Mod)) {
        ++m_p;
        const int r = intDiv();
        if (r < 0)
            return -1;
        l = binary(BMod, l, r);
    }
    return l;
}

int Parser::intDiv()
{
    int l = mul();
    while (l >= 0 && is(Tok::Backslash)) {
        ++m_p;
        const int r = mul();
        if (r < 0)
            return -1;
        l = binary(BIntDiv, l, r);
    }
    return l;
}

int Parser::mul()
{
    int l = unary();
    while (l >= 0 && (is(Tok::Star) || is(Tok::Slash))) {
        const BinOp op = is(Tok::Star) ? BMul : BDiv;
        ++m_p;
        const int r = unary();
        if (r < 0)
            return -1;
        l = binary(op, l, r);
    }
    return l;
}

int Parser::unary()
{
    if (is(Tok::Minus) || is(Tok::Plus)) {
        Depth depth(*this);
        if (depth.tooDeep()) {
            m_failed = true;
            m_ast.error = QStringLiteral("Query is too complex.");
            return -1;
        }
        const UnaryOp op = is(Tok::Minus) ? UMinus : UPlus;
        ++m_p;
        const int operand = unary();
        if (operand < 0)
            return -1;
        const int u = make(NK::Unary);
        n(u).op = op;
        n(u).a = operand;
        return u;
    }
    return pow();
}

int Parser::pow()
{
    int l = primary();
    while (l >= 0 && is(Tok::Caret)) {
        ++m_p;
        int r;
        if (is(Tok::Minus) || is(Tok::Plus)) {
            const UnaryOp op = is(Tok::Minus) ? UMinus : UPlus;
            ++m_p;
            const int operand = primary();
            if (operand < 0)
                return -1;
            r = make(NK::Unary);
            n(r).op = op;
            n(r).a = operand;
        } else {
            r = primary();
            if (r < 0)
                return -1;
        }
        l = binary(BPow, l, r);
    }
    return l;
}

int Parser::columnRef()
{
    if (!isName())
        return fail("query expression");
    const int c = make(NK::Column);
    int first = m_p++;
    if (is(Tok::Dot) && (peek(1).type == Tok::Ident || peek(1).type == Tok::BracketIdent)) {
        ++m_p;
        const int second = m_p++;
        if (is(Tok::Dot) && (peek(1).type == Tok::Ident || peek(1).type == Tok::BracketIdent)) {
            ++m_p;
            n(c).tok3 = first;
            n(c).tok2 = second;
            n(c).tok = m_p++;
            return c;
        }
        n(c).tok2 = first;
        n(c).tok = second;
        return c;
    }
    n(c).tok = first;
    return c;
}

int Parser::primary()
{
    Depth depth(*this);
    if (depth.tooDeep()) {
        m_failed = true;
        m_ast.error = QStringLiteral("Query is too complex.");
        return -1;
    }
    const Token &t = cur();
    switch (t.type) {
    case Tok::Number: {
        const int x = make(NK::Number);
        n(x).tok = m_p++;
        return x;
    }
    case Tok::HexNumber: {
        const int x = make(NK::HexNumber);
        n(x).tok = m_p++;
        return x;
    }
    case Tok::String: {
        const int x = make(NK::String);
        n(x).tok = m_p++;
        return x;
    }
    case Tok::Date: {
        const int x = make(NK::Date);
        n(x).tok = m_p++;
        return x;
    }
    case Tok::LParen: {
        if (isKwAt(1, Kw::Select)) {
            ++m_p;
            const int q = query();
            if (q < 0)
                return -1;
            if (!expect(Tok::RParen, "query expression"))
                return -1;
            const int x = make(NK::Subquery);
            n(x).a = q;
            return x;
        }
        ++m_p;
        const int e = expr();
        if (e < 0)
            return -1;
        if (!expect(Tok::RParen, "query expression"))
            return -1;
        return e;
    }
    case Tok::Ident:
        switch (t.kw) {
        case Kw::Null: {
            ++m_p;
            return make(NK::Null);
        }
        case Kw::True:
        case Kw::False: {
            const int x = make(NK::Bool);
            n(x).op = t.kw == Kw::True ? 1 : 0;
            ++m_p;
            return x;
        }
        case Kw::Not: {
            ++m_p;
            const int operand = notExpr();
            if (operand < 0)
                return -1;
            const int u = make(NK::Unary);
            n(u).op = UNot;
            n(u).a = operand;
            return u;
        }
        case Kw::Exists: {
            ++m_p;
            if (!expect(Tok::LParen, "query expression"))
                return -1;
            const int q = query();
            if (q < 0)
                return -1;
            if (!expect(Tok::RParen, "query expression"))
                return -1;
            const int x = make(NK::Exists);
            n(x).a = q;
            return x;
        }
        case Kw::Asc: // Asc(text)
            if (peek(1).type != Tok::LParen)
                return fail("query expression");
            break;
        case Kw::None:
        case Kw::Left:
        case Kw::Right:
        case Kw::Yes:
        case Kw::No:
        case Kw::Key:
        case Kw::Column:
        case Kw::Index:
        case Kw::Table:
        case Kw::Database:
        case Kw::Values:
        case Kw::Default:
            break;
        default:
            return fail("query expression");
        }
        if (peek(1).type == Tok::LParen) {
            const int f = make(NK::Func);
            n(f).tok = m_p;
            m_p += 2;
            int head = -1, tail = -1;
            if (!is(Tok::RParen)) {
                do {
                    int arg;
                    if (is(Tok::Star)) {
                        arg = make(NK::Star);
                        ++m_p;
                    } else {
                        acceptKw(Kw::Distinct); // count(distinct x): not Jet, read as count(x)
                        arg = expr();
                        if (arg < 0)
                            return -1;
                    }
                    link(m_ast, head, tail, arg);
                } while (accept(Tok::Comma));
            }
            if (!expect(Tok::RParen, "query expression"))
                return -1;
            n(f).a = head;
            return f;
        }
        return columnRef();
    case Tok::BracketIdent:
        return columnRef();
    default:
        return fail("query expression");
    }
}

} // namespace

void parse(QStringView text, const std::vector<Token> &tokens, Ast &ast)
{
    ast.nodes.clear();
    ast.error.clear();
    ast.errorTok = -1;
    ast.root = -1;
    Parser p(text, tokens, ast);
    ast.root = p.statement();
    if (ast.root < 0 && ast.error.isEmpty())
        ast.error = QStringLiteral("Syntax error in SQL statement.");
}

} // namespace jet::detail
