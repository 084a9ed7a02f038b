#pragma once
// A reply of the bank's XML endpoint as a small tree of elements with their texts, read from the raw
// bytes in the character set the reply declares (GBK when none). A reply that is not well-formed XML,
// has a document type declaration or an entity reference, nests deeper than MaxDepth or has more than
// MaxNodes elements leaves the tree empty.
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

struct TReplyNode
{
    QString Name;
    QString Text;
    std::vector<std::unique_ptr<TReplyNode>> Children;

    const TReplyNode *Child(const QString &Name) const;
    // The text of the first child of that name; empty when there is none.
    QString ChildText(const QString &Name) const;
};

class TCcbReply
{
public:
    static constexpr int MaxDepth = 32;
    static constexpr int MaxNodes = 200000;

    bool Load(const QByteArray &Bytes, const QByteArray &Charset = QByteArray());
    // The document element when it is ROOT, else null.
    const TReplyNode *Root() const;
    // A path below ROOT such as "ERROR/ERRORLIST"; null when a step is missing.
    const TReplyNode *Find(const QString &Path) const;

private:
    std::unique_ptr<TReplyNode> m_top;
};
