#pragma once
// The filter of a data set: a condition on the fields of each row, in the text form that the
// program sets (for example "Name = 'x' AND ID > 3" or "Name LIKE 'a*'").
//
// condition := and-part { OR and-part }
// and-part  := term { AND term }
// term      := NOT term | ( condition ) | field op value | field [NOT] LIKE text | field IS [NOT] NULL
// op        := = <> != < > <= >=
// field     := a name or [a name]; value := 'text' | "text" | #date# | number | NULL | TRUE | FALSE
// Text compares without case; LIKE takes * or % for any run of characters.
#include <QString>

#include <memory>

namespace jet {
class DataSet;
}

namespace jet::detail {

class RowFilter
{
public:
    // Raises EDatabaseError on a text that is not a condition or names an unknown field.
    RowFilter(const QString &text, const DataSet &set);
    ~RowFilter();
    bool matches(quint32 row) const;

    struct Node;

private:
    const DataSet &m_set;
    std::unique_ptr<Node> m_root;
};

// Wildcard match of case-folded texts: '*' and '%' match any run of characters.
bool likeMatch(const QString &foldedText, const QString &foldedPattern);

} // namespace jet::detail
