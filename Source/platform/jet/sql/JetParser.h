#pragma once
// Parser of Jet SQL into a compact tree (nodes in one vector, linked by index).
#include "JetLexer.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace jet::detail {

enum class NK : uint8_t {
    // expressions
    Number,     // tok
    HexNumber,  // tok
    String,     // tok
    Date,       // tok
    Null,
    Bool,       // op: 1 true, 0 false
    Column,     // tok name, tok2 qualifier (or -1), tok3 schema (or -1)
    Star,       // tok2 qualifier (or -1)
    Func,       // tok name, a first argument (list by next)
    Unary,      // op: UnaryOp, a operand
    Binary,     // op: BinOp, a, b
    IsNull,     // op 1 = IS NOT NULL, a
    In,         // op 1 = NOT IN, a expr, b first list item, c subquery (one of b/c)
    Between,    // op 1 = NOT BETWEEN, a, b, c
    Like,       // op 1 = NOT LIKE, a value, b pattern
    Exists,     // a query
    Subquery,   // a query
    // queries
    Query,      // a first term (SelectCore or Query, linked by next, op of each later term = UnionOp),
                // b first order item, flags 1 = written in parentheses
    SelectCore, // a first item, b first source, c where, d first group expr, e having,
                // tok top count (or -1), tok2 into table (or -1), op: 1 distinct, flags 1 = top percent
    SelectItem, // a expr, tok2 alias (or -1)
    OrderItem,  // a expr, op 1 = descending
    // sources of FROM
    Table,      // tok name, tok3 schema (or -1), tok2 alias (or -1)
    Derived,    // a query, tok2 alias (or -1)
    Join,       // op JoinOp, a left, b right, c condition
    Group,      // a inner source (a parenthesised join)
    // statements
    Insert,     // tok table, tok3 schema, a first column (Column nodes), b first value, c query
    Update,     // a first source, b first assignment, c where
    Assign,     // a column (Column), b value
    Delete,     // a first target (Star nodes, may be -1), b first source, c where
    CreateTable,// tok name, a first column definition, b first table constraint
    ColumnDef,  // tok name, tok2 type word (or -1), tok3 first size number, tok4 second size number,
                // a default expression, tok5 constraint name, op ColumnFlags
    TableConstraint, // op ConstraintKind, tok2 name (or -1), a first column (Column), b referenced columns,
                     // tok referenced table
    CreateIndex,// tok index name, tok2 table, a first column (OrderItem), op 1 = unique, flags 1 = WITH PRIMARY
    AlterTable, // tok table, op AlterOp, a ColumnDef / TableConstraint, tok2 column or constraint name
    DropTable,  // tok table
    DropIndex,  // tok index, tok2 table
};

enum UnaryOp : uint8_t { UMinus, UPlus, UNot };

enum BinOp : uint8_t {
    BPow, BMul, BDiv, BIntDiv, BMod, BAdd, BSub, BConcat,
    BEq, BNe, BLt, BGt, BLe, BGe,
    BAnd, BOr, BXor, BEqv, BImp
};

enum UnionOp : uint8_t { UnionDistinct = 0, UnionAll = 1 };
enum JoinOp : uint8_t { JoinComma, JoinInner, JoinLeft, JoinRight, JoinFull };

enum ColumnFlags : uint8_t {
    ColNotNull = 1,
    ColPrimaryKey = 2,
    ColUnique = 4,
    ColCounter = 8, // counter types: the type word is COUNTER/AUTOINCREMENT/IDENTITY
};

enum ConstraintKind : uint8_t { ConPrimary, ConUnique, ConForeign };
enum AlterOp : uint8_t { AlterAddColumn, AlterAlterColumn, AlterDropColumn, AlterAddConstraint, AlterDropConstraint };

struct Node
{
    NK kind = NK::Null;
    uint8_t op = 0;
    uint8_t flags = 0;
    int8_t type = -1; // memo of the value type (translator)
    int tok = -1, tok2 = -1, tok3 = -1, tok4 = -1, tok5 = -1;
    int a = -1, b = -1, c = -1, d = -1, e = -1;
    int next = -1;
};

struct Ast
{
    std::vector<Node> nodes;
    int root = -1;
    QString error;
    int errorTok = -1;
};

// Parses one statement (an optional trailing ';' allowed). On failure ast.root is -1 and
// ast.error says why.
void parse(QStringView text, const std::vector<Token> &tokens, Ast &ast);

} // namespace jet::detail
