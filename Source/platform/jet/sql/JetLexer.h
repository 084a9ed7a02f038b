#pragma once
// Tokenizer of Jet SQL: one pass over the UTF-16 text, tokens point into it (no copies).
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace jet::detail {

enum class Tok : uint8_t {
    End,
    Ident,        // bare word (keywords too: see Token::kw)
    BracketIdent, // [name]; the token covers the name without brackets
    String,       // "..." or '...'; the token covers the quotes
    Number,       // 12, 1.5, .5, 1E5
    HexNumber,    // &H1F (token covers the digits only)
    Date,         // #...#; the token covers the text between the signs
    LParen,
    RParen,
    Comma,
    Dot,
    Semicolon,
    Star,
    Plus,
    Minus,
    Slash,
    Backslash,
    Caret,
    Amp,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Error // a character or construct that is not Jet SQL; start/len point at it
};

// Words the parser treats specially. Anything else is a plain name.
enum class Kw : uint8_t {
    None,
    Add, All, Alter, And, As, Asc, Between, By, Column, Constraint, Create, Database, Default, Delete, Desc,
    Distinct, DistinctRow, Drop, Eqv, Exists, False, Foreign, From, Full, Group, Having, Imp, In, Index,
    Inner, Insert, Into, Is, Join, Key, Left, Like, Mod, No, Not, Null, On, Or, Order, Outer, Parameters,
    Percent, Pivot, Primary, Procedure, References, Right, Select, Set, Table, Top, Transform, True,
    Union, Unique, Update, Values, View, Where, With, Xor, Yes
};

struct Token
{
    Tok type = Tok::End;
    Kw kw = Kw::None;
    bool dollar = false; // a name written with a trailing '$' (Left$, Mid$ ...)
    int start = 0;
    int len = 0;
};

// Tokenizes text into tokens (cleared first); always ends with a Tok::End token.
// Jet's derived tables "[select ...]." are turned into "( select ... )" tokens, and a bracketed
// name with dots ("[a.Amount]") into the qualified name a . Amount, as Jet reads them.
// Returns false and sets errorAt (offset) when the text holds an unterminated literal or a
// character that Jet SQL does not know.
bool tokenize(QStringView text, std::vector<Token> &tokens, int &errorAt, QString &error);

// Case-insensitive comparison of ASCII-only keywords and names (Unicode letters compared exactly
// after simple case folding).
bool sameName(QStringView a, QStringView b);

} // namespace jet::detail
