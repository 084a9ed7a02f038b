/*
 * Compiles a filter text into a tree of conditions once and then tests stored rows against it.
 * Lexer cuts the text into tokens, Parser turns them into Nodes by recursive descent, looking up
 * fields and converting constants to the field's type on the way, and matches() walks the tree for
 * one row. Errors in the text therefore surface as EDatabaseError while the filter is being built,
 * and matching works on prepared values. Conditions are either true or false with no third state:
 * a comparison with a NULL cell is simply false, which matters under NOT.
 */
#include "JetFilter.h"

#include "JetDataSet.h"
#include "JetValues.h"

#include <vector>

namespace jet::detail {

namespace {

struct Tok
{
    enum Kind { End, Name, Text, Date, Number, Op, LParen, RParen } kind = End;
    QString text;
};

// Hands out one token per next() call and moves m_i past it. It keeps a reference to the text, not
// a copy, so the string must outlive the lexer.
class Lexer
{
public:
    explicit Lexer(const QString &s) : m_s(s) {}

    Tok next()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
        if (m_i >= m_s.size())
            return {Tok::End, {}};
        const QChar c = m_s[m_i];
        if (c == QLatin1Char('(')) {
            ++m_i;
            return {Tok::LParen, QStringLiteral("(")};
        }
        if (c == QLatin1Char(')')) {
            ++m_i;
            return {Tok::RParen, QStringLiteral(")")};
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return {Tok::Text, quoted(c, c)};
        if (c == QLatin1Char('#'))
            return {Tok::Date, quoted(c, c)};
        if (c == QLatin1Char('['))
            return {Tok::Name, quoted(c, QLatin1Char(']'))};
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=') || c == QLatin1Char('!')) {
            QString op(c);
            ++m_i;
            // Joins two characters into one operator, so "a<>1" gives "<>" and not "<" followed by
            // ">".
            if (m_i < m_s.size() && (m_s[m_i] == QLatin1Char('=') || (c == QLatin1Char('<') && m_s[m_i] == QLatin1Char('>')))) {
                op += m_s[m_i];
                ++m_i;
            }
            // A lone "!" is no operator; it is accepted only as the start of "!=".
            if (op == QLatin1String("!"))
                fail();
            return {Tok::Op, op};
        }
        // Must come before the name branch, whose isLetterOrNumber() would also accept a digit. A
        // sign or a dot starts a number only if a digit or a dot follows, so "a=-5" gives the
        // number "-5".
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')) && m_i + 1 < m_s.size()
                            && (m_s[m_i + 1].isDigit() || m_s[m_i + 1] == QLatin1Char('.')))) {
            const qsizetype start = m_i++;
            while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == QLatin1Char('.') || m_s[m_i] == QLatin1Char('e')
                                        || m_s[m_i] == QLatin1Char('E')))
                ++m_i;
            return {Tok::Number, m_s.mid(start, m_i - start)};
        }
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() >= 0x80) {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == QLatin1Char('_') || m_s[m_i].unicode() >= 0x80))
                ++m_i;
            return {Tok::Name, m_s.mid(start, m_i - start)};
        }
        fail();
    }

    [[noreturn]] void fail() const
    {
        throw EDatabaseError(QStringLiteral("Filter cannot be opened: \"%1\"").arg(m_s));
    }

private:
    // Reads up to the closing character and returns the content without its delimiters. Text that
    // ends before the closing character fails.
    QString quoted(QChar open, QChar close)
    {
        Q_UNUSED(open);
        QString out;
        ++m_i;
        while (m_i < m_s.size()) {
            if (m_s[m_i] == close) {
                // A doubled closing character stands for one of itself, so 'O''Brien' gives
                // O'Brien. Brackets have no such escape: the first "]" ends the name.
                if (close != QLatin1Char(']') && m_i + 1 < m_s.size() && m_s[m_i + 1] == close) {
                    out += close;
                    m_i += 2;
                    continue;
                }
                ++m_i;
                return out;
            }
            out += m_s[m_i++];
        }
        fail();
    }

    const QString &m_s;
    qsizetype m_i = 0;
};

bool isKeyword(const Tok &t, const char *word)
{
    // Keywords are not a token kind of their own but names compared without regard to case, so
    // "AND" and "and" are the same.
    return t.kind == Tok::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// "#m/d/yyyy#" as Jet writes dates, or any form that the date parser reads.
std::optional<double> dateLiteral(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(' ')).first().split(QLatin1Char('/'));
    // Month comes first: "3/15/2024" gives encodeDate(2024, 3, 15). A four-digit last part is
    // required, which leaves other slash forms to parseDateTime().
    if (parts.size() == 3 && parts[2].size() == 4) {
        const TDateTime d = jetdate::encodeDate(parts[2].toInt(), parts[0].toInt(), parts[1].toInt());
        // Zero is taken as "no date", so such a text gets a second try with the general parser.
        if (d != 0)
            return d;
    }
    return parseDateTime(text);
}

} // namespace

// One condition or connective. And and Or use both children, Not uses only the left one, and the
// other kinds are leaves that test a single column.
struct RowFilter::Node
{
    enum Kind { And, Or, Not, Compare, IsNull, Like } kind = Compare;
    std::unique_ptr<Node> left, right;

    // The field's index, fixed when the text is parsed, so matching does no lookup by name. It
    // stays -1 on the connectives.
    int column = -1;
    QString op;           // for Compare
    bool negate = false;  // IS NOT NULL, NOT LIKE
    bool nullValue = false;
    // Chooses how a Compare works: on text if set, otherwise on the number. boolMode further
    // reduces both sides to -1 or 0.
    bool textMode = false;
    bool boolMode = false;
    QString text;         // text constant, case-folded for LIKE
    double number = 0;
};

namespace {

class Parser
{
public:
    Parser(const QString &text, const DataSet &set) : m_lexer(text), m_set(set)
    {
        // Loads the first token. From here on m_tok is the next token not yet consumed, and each
        // parse method starts from it.
        m_tok = m_lexer.next();
    }

    std::unique_ptr<RowFilter::Node> parseAll()
    {
        auto node = parseOr();
        // Anything left after a complete condition is an error, as in "a = 1 b". A blank text
        // fails earlier, in parseTerm(), because it has no field name.
        if (m_tok.kind != Tok::End)
            m_lexer.fail();
        return node;
    }

private:
    using Node = RowFilter::Node;

    void advance() { m_tok = m_lexer.next(); }

    // or-part { OR or-part } with and-parts as the parts, and-part { AND term } with terms.
    std::unique_ptr<Node> parseOr() { return parseChain(Node::Or, "or", &Parser::parseAnd); }
    // Sits below parseOr(), so AND binds tighter: "a=1 or b=2 and c=3" becomes Or(a=1, And(b=2,
    // c=3)).
    std::unique_ptr<Node> parseAnd() { return parseChain(Node::And, "and", &Parser::parseTerm); }

    std::unique_ptr<Node> parseChain(Node::Kind kind, const char *keyword, std::unique_ptr<Node> (Parser::*part)())
    {
        auto left = (this->*part)();
        // Builds from the left: with "x or y or z" the first two form a node that becomes the left
        // child of the next, giving Or(Or(x, y), z).
        while (isKeyword(m_tok, keyword)) {
            advance();
            auto node = std::make_unique<Node>();
            node->kind = kind;
            node->left = std::move(left);
            node->right = (this->*part)();
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> parseTerm()
    {
        if (isKeyword(m_tok, "not")) {
            advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::Not;
            // NOT takes just one term, so "not a=1 and b=2" negates only a=1. Calling parseTerm()
            // again allows a repeated NOT.
            node->left = parseTerm();
            return node;
        }
        if (m_tok.kind == Tok::LParen) {
            advance();
            auto node = parseOr();
            if (m_tok.kind != Tok::RParen)
                m_lexer.fail();
            advance();
            return node;
        }
        if (m_tok.kind != Tok::Name)
            m_lexer.fail();
        // An unknown field raises its own error, which names the field and not the whole filter
        // text.
        const Field *field = m_set.FindField(m_tok.text);
        if (!field)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(m_tok.text));
        advance();
        auto node = std::make_unique<Node>();
        node->column = field->Index();

        if (isKeyword(m_tok, "is")) {
            advance();
            node->kind = Node::IsNull;
            if (isKeyword(m_tok, "not")) {
                node->negate = true;
                advance();
            }
            if (!isKeyword(m_tok, "null"))
                m_lexer.fail();
            advance();
            return node;
        }
        // A NOT after the field name can only introduce LIKE; a NOT ahead of the field was handled
        // at the top of the method.
        if (isKeyword(m_tok, "not")) {
            node->negate = true;
            advance();
            if (!isKeyword(m_tok, "like"))
                m_lexer.fail();
        }
        if (isKeyword(m_tok, "like")) {
            advance();
            // The pattern may also be a bare word or number, as in "code like 12"; wildcards need
            // quotes, since the lexer has no token for them.
            if (m_tok.kind != Tok::Text && m_tok.kind != Tok::Number && m_tok.kind != Tok::Name)
                m_lexer.fail();
            node->kind = Node::Like;
            // The pattern is folded once here and the cell's text for each row in matches(),
            // because likeMatch() compares characters exactly.
            node->text = m_tok.text.toCaseFolded();
            advance();
            return node;
        }
        if (m_tok.kind != Tok::Op)
            m_lexer.fail();
        node->kind = Node::Compare;
        // Two spellings become one, so setValue() and compareBy() need to know only "<>".
        node->op = m_tok.text == QLatin1String("!=") ? QStringLiteral("<>") : m_tok.text;
        advance();
        // setValue() reads the constant from m_tok without consuming it, so the advance has to
        // come afterwards.
        setValue(*node, *field);
        advance();
        return node;
    }

    void setValue(Node &node, const Field &field)
    {
        const Tok &v = m_tok;
        if (isKeyword(v, "null")) {
            // "= null" and "<> null" work like IS NULL and IS NOT NULL. Ordering against NULL has
            // no meaning here and is refused.
            node.nullValue = true;
            if (node.op != QLatin1String("=") && node.op != QLatin1String("<>"))
                m_lexer.fail();
            return;
        }
        std::optional<double> number;
        QString text = v.text;
        if (v.kind == Tok::Number) {
            number = parseFloat(v.text);
        } else if (isKeyword(v, "true")) {
            // Uses -1, the number that Boolean fields store for true. The text is set as well, so
            // that a text field is compared with "True".
            number = -1;
            text = QStringLiteral("True");
        } else if (isKeyword(v, "false")) {
            number = 0;
            text = QStringLiteral("False");
        } else if (v.kind == Tok::Date) {
            number = dateLiteral(v.text);
            if (!number)
                m_lexer.fail();
        } else if (v.kind != Tok::Text) {
            m_lexer.fail();
        }
        switch (field.DataType()) {
        case FieldType::String:
        case FieldType::Blob:
            node.textMode = true;
            node.text = text;
            return;
        case FieldType::Unknown:
            // With no declared type the constant decides: 5 compares as a number, while '5' in
            // quotes compares as text.
            node.textMode = !number.has_value();
            node.text = text;
            node.number = number.value_or(0);
            return;
        case FieldType::DateTime:
            // A number is kept as the date value itself; quoted text has to read as a date.
            if (!number)
                number = dateLiteral(text);
            break;
        case FieldType::Boolean:
            if (!number)
                if (const auto b = parseBoolean(text))
                    number = *b ? -1 : 0;
            node.boolMode = true;
            break;
        default:
            if (!number)
                number = parseFloat(text);
            break;
        }
        if (!number)
            throw EDatabaseError(QStringLiteral("Filter value '%1' does not fit the field '%2'").arg(text, field.FieldName()));
        // Any non-zero constant becomes -1 for a Boolean field, so "flag = 1" finds rows that
        // store -1. matches() reduces the cell in the same way.
        node.number = node.boolMode ? (*number != 0 ? -1 : 0) : *number;
    }

    Lexer m_lexer;
    const DataSet &m_set;
    Tok m_tok;
};

// Needs only == and < of the type. Numbers are passed as they are; for text the caller passes the
// result of QString::compare and 0, so "a" < "b" arrives as a negative number < 0.
template <typename T>
bool compareBy(const QString &op, const T &a, const T &b)
{
    if (op == QLatin1String("="))
        return a == b;
    if (op == QLatin1String("<>"))
        return !(a == b);
    if (op == QLatin1String("<"))
        return a < b;
    if (op == QLatin1String(">"))
        return b < a;
    if (op == QLatin1String("<="))
        return !(b < a);
    return !(a < b); // >=
}

} // namespace

// Throws if the text does not parse, so a constructed filter has a complete tree. The tree holds
// field indexes of this set and fits only its field order.
RowFilter::RowFilter(const QString &text, const DataSet &set) : m_set(set)
{
    Parser parser(text, set);
    m_root = parser.parseAll();
}

// Stands here because deleting the tree needs the full definition of Node, which only this file
// has.
RowFilter::~RowFilter() = default;

bool RowFilter::matches(quint32 row) const
{
    struct Eval
    {
        const DataSet &set;
        quint32 row;

        QString cellAsText(const Cell &c, const Field &f) const
        {
            switch (c.kind) {
            case CellKind::Text:
            case CellKind::Blob: return set.cellText(c);
            case CellKind::Money: return formatMoney(c.i);
            case CellKind::Int:
                if (f.DataType() == FieldType::Boolean)
                    return c.i ? QStringLiteral("True") : QStringLiteral("False");
                return QString::number(c.i);
            case CellKind::Real:
                if (f.DataType() == FieldType::DateTime)
                    return jetdate::formatDateTime(c.d);
                if (f.DataType() == FieldType::Currency)
                    return formatMoney(Currency::fromDouble(c.d).raw);
                return formatFloat(c.d);
            case CellKind::Null: return {};
            }
            return {};
        }

        std::optional<double> cellAsNumber(const Cell &c, const Field &f) const
        {
            // Money is compared as it reads: on the ten-thousandths grid, not as the binary
            // fraction that the database holds (0.1 + 0.2 must equal 0.3).
            if (c.kind == CellKind::Real && f.DataType() == FieldType::Currency)
                return Currency::fromDouble(c.d).toDouble();
            if (isNumberKind(c.kind))
                return cellNumber(c);
            switch (c.kind) {
            case CellKind::Text:
                // Text is parsed by the field's type. Text that does not parse yields no number
                // and, unlike a Field read, no exception.
                return f.DataType() == FieldType::DateTime ? parseDateTime(set.cellText(c)) : parseFloat(set.cellText(c));
            default: return std::nullopt;
            }
        }

        bool operator()(const Node &n) const
        {
            switch (n.kind) {
            case Node::And: return (*this)(*n.left) && (*this)(*n.right);
            case Node::Or: return (*this)(*n.left) || (*this)(*n.right);
            // Flips a plain true or false. For a NULL cell "a = 1" is false, so "not a = 1" is
            // true, whereas "a <> 1" is false.
            case Node::Not: return !(*this)(*n.left);
            default: break;
            }
            const Cell c = set.storedCell(row, n.column);
            const Field &f = *set.m_fields[size_t(n.column)];
            const bool isNull = c.kind == CellKind::Null;
            // Has to come before the NULL checks below, which would answer false.
            if (n.kind == Node::IsNull)
                return isNull != n.negate;
            if (n.kind == Node::Like) {
                // NULL matches neither LIKE nor NOT LIKE, because the negation is applied only
                // after this return.
                if (isNull)
                    return false;
                return likeMatch(cellAsText(c, f).toCaseFolded(), n.text) != n.negate;
            }
            if (n.nullValue)
                return n.op == QLatin1String("=") ? isNull : !isNull;
            if (isNull)
                return false;
            if (n.textMode)
                return compareBy(n.op, QString::compare(cellAsText(c, f), n.text, Qt::CaseInsensitive), 0);
            std::optional<double> v = cellAsNumber(c, f);
            // A cell that cannot be read as a number fails every comparison, "<>" included.
            if (!v)
                return false;
            if (n.boolMode)
                v = *v != 0 ? -1 : 0;
            return compareBy(n.op, *v, n.number);
        }
    };
    return Eval{m_set, row}(*m_root);
}

// "*" and "%" each stand for any run of characters, an empty one included; every other character
// must match exactly, so callers fold case on both sides first.
bool likeMatch(const QString &text, const QString &pattern)
{
    // Iterative glob match: remember the last '*' and retry from one character further on.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    auto isStar = [&](qsizetype i) { return pattern[i] == QLatin1Char('*') || pattern[i] == QLatin1Char('%'); };
    while (t < text.size()) {
        if (p < pattern.size() && isStar(p)) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            // The last star swallows one more character and matching resumes behind it. With "*ab"
            // on "abcab" the first "ab" matches but "c" is left over, so the start moves on until
            // the final "ab" ends both strings. Earlier stars need no retry.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Stars left at the end match nothing, so "abc*" accepts "abc". Any other remainder means the
    // text was too short.
    while (p < pattern.size() && isStar(p))
        ++p;
    return p == pattern.size();
}

} // namespace jet::detail
