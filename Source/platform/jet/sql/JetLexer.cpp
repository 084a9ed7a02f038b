/*
 * Turns query text into a flat list of tokens that hold a type, a keyword code and offsets into
 * that text, not copies of it. tokenize() clears the list and has a Lexer scan the whole text
 * once, from left to right. Names are checked against a keyword table whose index by length is
 * built at compile time. A bracketed derived table is scanned by a nested run over the same text
 * and list, so its offsets stay absolute. The first error stops the scan, and the caller gets its
 * position and message instead of a partial list.
 */
#include "JetLexer.h"

#include <cstring>

namespace jet::detail {

namespace {

constexpr unsigned constLen(const char *s)
{
    unsigned n = 0;
    while (s[n])
        ++n;
    return n;
}

// The length is computed from the word itself, so a new entry needs only its text and code, in
// lower case because lookups are folded to lower case.
struct KwEntry
{
    const char *word;
    Kw kw;
    unsigned len = constLen(word);
};

// Sorted by length, then alphabetically; looked up by length bucket.
constexpr KwEntry kKeywords[] = {
    {"as", Kw::As},           {"by", Kw::By},           {"in", Kw::In},           {"is", Kw::Is},
    {"no", Kw::No},           {"on", Kw::On},           {"or", Kw::Or},           {"add", Kw::Add},
    {"all", Kw::All},         {"and", Kw::And},         {"asc", Kw::Asc},         {"eqv", Kw::Eqv},
    {"imp", Kw::Imp},         {"key", Kw::Key},         {"mod", Kw::Mod},         {"not", Kw::Not},
    {"set", Kw::Set},         {"top", Kw::Top},         {"xor", Kw::Xor},         {"yes", Kw::Yes},
    {"desc", Kw::Desc},       {"drop", Kw::Drop},       {"from", Kw::From},       {"full", Kw::Full},
    {"into", Kw::Into},       {"join", Kw::Join},       {"left", Kw::Left},       {"like", Kw::Like},
    {"null", Kw::Null},       {"true", Kw::True},       {"view", Kw::View},       {"with", Kw::With},
    {"alter", Kw::Alter},     {"false", Kw::False},     {"group", Kw::Group},     {"index", Kw::Index},
    {"inner", Kw::Inner},     {"order", Kw::Order},     {"outer", Kw::Outer},     {"pivot", Kw::Pivot},
    {"right", Kw::Right},     {"table", Kw::Table},     {"union", Kw::Union},     {"where", Kw::Where},
    {"column", Kw::Column},   {"create", Kw::Create},   {"delete", Kw::Delete},   {"exists", Kw::Exists},
    {"having", Kw::Having},   {"insert", Kw::Insert},   {"select", Kw::Select},   {"unique", Kw::Unique},
    {"update", Kw::Update},   {"values", Kw::Values},   {"between", Kw::Between}, {"default", Kw::Default},
    {"foreign", Kw::Foreign}, {"percent", Kw::Percent}, {"primary", Kw::Primary}, {"database", Kw::Database},
    {"distinct", Kw::Distinct}, {"procedure", Kw::Procedure}, {"transform", Kw::Transform},
    {"constraint", Kw::Constraint}, {"parameters", Kw::Parameters}, {"references", Kw::References},
    {"distinctrow", Kw::DistinctRow},
};

// Entries of each length, found once: kKeywords is sorted by length.
struct Buckets
{
    // Indexed by word length, 0 to 12, while the longest keyword has 11 letters. A longer keyword
    // needs larger arrays here, and a larger limit and buffer in lookupKeyword.
    unsigned first[13] = {};
    unsigned last[13] = {};
    constexpr Buckets()
    {
        const unsigned n = sizeof(kKeywords) / sizeof(kKeywords[0]);
        for (unsigned len = 0; len < 13; ++len) {
            // Starting both bounds at n leaves an empty range for a length no keyword has. For
            // length 3, first becomes 7 ("add") and last becomes 20, one past "yes".
            first[len] = n;
            last[len] = n;
            for (unsigned k = 0; k < n; ++k) {
                if (kKeywords[k].len == len) {
                    if (first[len] == n)
                        first[len] = k;
                    last[len] = k + 1;
                }
            }
        }
    }
};
constexpr Buckets kBuckets;

// Matches regardless of ASCII case. A character other than an ASCII letter ends the search at
// once, since no keyword contains one.
Kw lookupKeyword(QStringView word)
{
    const qsizetype n = word.size();
    if (n < 2 || n > 11)
        return Kw::None;
    char buf[12];
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = word[i].unicode();
        if (c >= 'A' && c <= 'Z')
            buf[i] = char(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z')
            buf[i] = char(c);
        else
            return Kw::None;
    }
    // The length check above keeps n within the bucket arrays and buf, which has no terminating
    // zero; hence memcmp with an explicit size.
    for (unsigned k = kBuckets.first[n]; k < kBuckets.last[n]; ++k) {
        const KwEntry &e = kKeywords[k];
        if (e.len == unsigned(n) && e.word[0] == buf[0] && std::memcmp(e.word, buf, size_t(n)) == 0)
            return e.kw;
    }
    return Kw::None;
}

// Classes of the ASCII characters: 1 starts a name, 2 continues one, 4 digit, 8 blank.
struct CharClasses
{
    unsigned char c[128] = {};
    constexpr CharClasses()
    {
        for (int i = 'a'; i <= 'z'; ++i)
            c[i] = 1 | 2;
        for (int i = 'A'; i <= 'Z'; ++i)
            c[i] = 1 | 2;
        c[int('_')] = 1 | 2;
        for (int i = '0'; i <= '9'; ++i)
            c[i] = 2 | 4;
        for (char b : {' ', '\t', '\n', '\r', '\f', '\v'})
            c[int(b)] = 8;
    }
};
constexpr CharClasses kClasses;

inline bool isIdentStart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return kClasses.c[u] & 1;
    // A character outside the 16-bit range arrives as two surrogates. The high one may start a
    // name and isIdentPart accepts the low one, so the pair stays in one token.
    return c.isLetter() || c.isMark() || c.isHighSurrogate();
}

inline bool isIdentPart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return kClasses.c[u] & 2;
    return c.isLetterOrNumber() || c.isMark() || c.isSurrogate();
}

inline bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

inline bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return kClasses.c[u] & 8;
    return c.isSpace();
}

inline bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Holds a view of the text and a reference to the caller's list, so both must outlive it. errorAt
// and error mean something only after run() has returned false.
class Lexer
{
public:
    Lexer(QStringView text, std::vector<Token> &out) : m_text(text), m_out(out) {}

    // Scans the half-open range [from, to) and appends its tokens, ending with an End token on
    // success. On failure, tokens already appended stay in the list.
    bool run(int from, int to, int depth);
    int errorAt = 0;
    QString error;

private:
    void push(Tok t, int start, int len, Kw kw = Kw::None)
    {
        Token tok;
        tok.type = t;
        tok.kw = kw;
        tok.start = start;
        tok.len = len;
        m_out.push_back(tok);
    }
    bool fail(int at, const char *message)
    {
        errorAt = at;
        error = QString::fromLatin1(message);
        return false;
    }
    // On success moves i past the whole bracketed construct; on failure i is unchanged and the
    // error is set.
    bool bracket(int &i, int to, int depth);

    QStringView m_text;
    std::vector<Token> &m_out;
};

// A '[' at i: a bracketed name, a dotted bracketed name, or Jet's "[select ...]." derived table.
bool Lexer::bracket(int &i, int to, int depth)
{
    const int open = i;
    int close = open + 1;
    while (close < to && m_text[close] != u']')
        ++close;
    if (close >= to)
        return fail(open, "Missing ] in bracketed name.");
    int s = open + 1;
    while (s < close && isSpace(m_text[s]))
        ++s;
    // The first word must be exactly "select" and a dot must follow the bracket. The test on the
    // character after those six letters keeps "[selection].x" a plain name.
    const bool derived = close + 1 < to && m_text[close + 1] == u'.' && close - s >= 6
                         && lookupKeyword(m_text.mid(s, 6)) == Kw::Select
                         && (close - s == 6 || !isIdentPart(m_text[s + 6]));
    if (derived) {
        if (depth > 64)
            return fail(open, "Query is too complex.");
        // The brackets are emitted as parentheses, so "[select a from t]." gives the same token
        // types as "(select a from t)".
        push(Tok::LParen, open, 1);
        if (!run(open + 1, close, depth + 1))
            return false;
        // Left in place, it would end the token list in the middle of the outer query.
        m_out.pop_back(); // the inner End token
        push(Tok::RParen, close, 1);
        i = close + 2; // skip "]."
        return true;
    }
    // A plain bracketed name; dots inside separate qualifier and name as Jet reads "[a.ID]".
    int part = open + 1;
    // The closing bracket is handled like a last dot, so the final part is pushed by the same
    // code. "[a.ID]" gives a name at offset 1, a dot at 2 and a name of length 2 at 3. An empty
    // part, as in "[]" or "[a..b]", is an error.
    for (int k = open + 1; k <= close; ++k) {
        if (k == close || m_text[k] == u'.') {
            if (k == part)
                return fail(open, "Invalid bracketing of name.");
            // Blanks inside the brackets remain part of the name, and no keyword code is set, so a
            // bracketed reserved word stays a name.
            push(Tok::BracketIdent, part, k - part);
            if (k < close)
                push(Tok::Dot, k, 1);
            part = k + 1;
        }
    }
    i = close + 1;
    return true;
}

// Each pass starts at the first character of a blank or token. Branches that set i themselves use
// continue; operators break out of the switch and share the increment at the bottom.
bool Lexer::run(int from, int to, int depth)
{
    int i = from;
    while (i < to) {
        const QChar c = m_text[i];
        const char16_t u = c.unicode();
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (isIdentStart(c)) {
            int j = i + 1;
            while (j < to && isIdentPart(m_text[j]))
                ++j;
            bool dollar = false;
            if (j < to && m_text[j] == u'$') {
                dollar = true;
            }
            const Kw kw = lookupKeyword(m_text.mid(i, j - i));
            // A name followed by $ is never a keyword: "Left$" becomes a plain name with the
            // dollar flag set. The $ is skipped but not counted in the token's length.
            push(Tok::Ident, i, j - i, dollar ? Kw::None : kw);
            if (dollar) {
                m_out.back().dollar = true;
                ++j;
            }
            i = j;
            continue;
        }
        // A dot starts a number only when a digit follows, so ".5" is a number while the dot in
        // "a.b" becomes a Dot token.
        if (isDigit(c) || (u == '.' && i + 1 < to && isDigit(m_text[i + 1]))) {
            int j = i;
            while (j < to && isDigit(m_text[j]))
                ++j;
            if (j < to && m_text[j] == u'.') {
                ++j;
                while (j < to && isDigit(m_text[j]))
                    ++j;
            }
            if (j < to && (m_text[j] == u'e' || m_text[j] == u'E')) {
                // The exponent is looked at through k, and j moves only if a digit is found. For
                // "1e+", j stays on the "e" and the check below rejects the text.
                int k = j + 1;
                if (k < to && (m_text[k] == u'+' || m_text[k] == u'-'))
                    ++k;
                if (k < to && isDigit(m_text[k])) {
                    while (k < to && isDigit(m_text[k]))
                        ++k;
                    j = k;
                }
            }
            // A number running straight into a name, as in "12abc", is an error rather than two
            // tokens.
            if (j < to && isIdentStart(m_text[j]))
                return fail(i, "Syntax error in number.");
            push(Tok::Number, i, j - i);
            i = j;
            continue;
        }
        switch (u) {
        case '"':
        case '\'': {
            int j = i + 1;
            for (;;) {
                if (j >= to)
                    return fail(i, "Syntax error in string in query expression.");
                // Only the quote character that opened the string can close it, and two in a row
                // stand for one inside it. 'it''s' is one token of length 7.
                if (m_text[j] == c) {
                    if (j + 1 < to && m_text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // The token keeps its outer quotes and any doubled ones, so whoever reads the value
            // has to strip and undouble them.
            push(Tok::String, i, j + 1 - i);
            i = j + 1;
            continue;
        }
        case '#': {
            int j = i + 1;
            while (j < to && m_text[j] != u'#')
                ++j;
            if (j >= to)
                return fail(i, "Syntax error in date in query expression.");
            // Unlike a string token, this one leaves out its delimiters. The text between them is
            // not checked here, and "##" gives a token of length 0.
            push(Tok::Date, i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        case '[':
            if (!bracket(i, to, depth))
                return false;
            continue;
        case '&':
            // Without a hex digit after "&H", the & is the operator and the H begins the next
            // name.
            if (i + 2 < to && (m_text[i + 1] == u'H' || m_text[i + 1] == u'h') && isHexDigit(m_text[i + 2])) {
                int j = i + 2;
                while (j < to && isHexDigit(m_text[j]))
                    ++j;
                // Eight hex digits are the most that fit in 32 bits.
                if (j - (i + 2) > 8)
                    return fail(i, "Syntax error in number.");
                // The token covers the digits only: "&H1F" yields start i + 2 and length 2.
                push(Tok::HexNumber, i + 2, j - i - 2);
                i = j;
                continue;
            }
            push(Tok::Amp, i, 1);
            break;
        case '(': push(Tok::LParen, i, 1); break;
        case ')': push(Tok::RParen, i, 1); break;
        case ',': push(Tok::Comma, i, 1); break;
        case '.': push(Tok::Dot, i, 1); break;
        case ';': push(Tok::Semicolon, i, 1); break;
        case '*': push(Tok::Star, i, 1); break;
        case '+': push(Tok::Plus, i, 1); break;
        case '-': push(Tok::Minus, i, 1); break;
        case '/': push(Tok::Slash, i, 1); break;
        case '\\': push(Tok::Backslash, i, 1); break;
        case '^': push(Tok::Caret, i, 1); break;
        case '=': push(Tok::Eq, i, 1); break;
        case '<':
            // Two-character operators are tried first, or "<>" would split into Lt and Gt. The
            // extra increment covers the second character.
            if (i + 1 < to && m_text[i + 1] == u'>') {
                push(Tok::Ne, i, 2);
                ++i;
            } else if (i + 1 < to && m_text[i + 1] == u'=') {
                push(Tok::Le, i, 2);
                ++i;
            } else {
                push(Tok::Lt, i, 1);
            }
            break;
        case '>':
            if (i + 1 < to && m_text[i + 1] == u'=') {
                push(Tok::Ge, i, 2);
                ++i;
            } else {
                push(Tok::Gt, i, 1);
            }
            break;
        default:
            return fail(i, "Invalid character in query expression.");
        }
        ++i;
    }
    push(Tok::End, to, 0);
    return true;
}

} // namespace

// On success errorAt and error are left untouched, so the return value is what tells the caller
// whether they apply. Token offsets are of type int and refer to this same text.
bool tokenize(QStringView text, std::vector<Token> &tokens, int &errorAt, QString &error)
{
    tokens.clear();
    Lexer lexer(text, tokens);
    if (!lexer.run(0, int(text.size()), 0)) {
        errorAt = lexer.errorAt;
        error = lexer.error;
        // Drops what was scanned before the error and leaves one token placed at the end of the
        // text, so the list is not empty even after a failure.
        tokens.clear();
        Token end;
        end.start = int(text.size());
        tokens.push_back(end);
        return false;
    }
    return true;
}

// Compares names without regard to case, one UTF-16 unit at a time. Names of different length
// never match, so "ß" does not equal "ss".
bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        // Plain ASCII pairs are folded by hand. If either character is outside ASCII, Qt's case
        // folding decides, which makes "É" equal "é".
        if (x < 128 && y < 128) {
            if (x >= 'A' && x <= 'Z')
                x = char16_t(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z')
                y = char16_t(y - 'A' + 'a');
            if (x != y)
                return false;
        } else if (a[i].toCaseFolded() != b[i].toCaseFolded()) {
            return false;
        }
    }
    return true;
}

} // namespace jet::detail
