#pragma once
// A reply document of the web service read from its text: an XML document whose root is `string`.
// Records are elements found by their exact tag anywhere in the document; a record's fields are its
// child elements, matched without regard to case. A service that sends the records as escaped text
// inside `string` gives the same document.
//
// Only text is read: a text that does not begin with an XML declaration is no document (it is never
// taken for a file name). Depth and size are bounded, and a document with a DTD is refused, so no
// entity is ever expanded or loaded.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace market {

class TReplyRecord
{
public:
    // The field's text, trimmed; empty when the record has no such field.
    QString Field(const QString &Name) const { return m_fields.value(Name.toLower()).trimmed(); }
    void SetField(const QString &Name, const QString &Text) { m_fields.insert(Name.toLower(), Text); }

private:
    QHash<QString, QString> m_fields;
};

class TReplyDocument
{
public:
    // False when Text has no XML declaration, is not well-formed, or breaks the bounds.
    bool Load(const QString &Text);
    QList<TReplyRecord> Records(const QString &Tag) const;
    int Count(const QString &Tag) const;
    // The text of the element at Path from the root ("string", "PRICE", "TBDATE", "DATE"), trimmed;
    // empty when there is none, and empty with Several set when a step of the path names more than one
    // element (a reply that says two things at once is believed in neither).
    QString PathText(const QStringList &Path, bool *Several = nullptr) const;
    // The text began with an XML declaration.
    static bool HasDeclaration(const QString &Text);

private:
    struct Node
    {
        QString Name;
        QString Text;
        std::vector<int> Children;
    };
    bool parse(const QString &Text);

    std::vector<Node> m_nodes; // m_nodes[0] is the root
};

} // namespace market
