/*
 * Builds a tree of named elements from the raw bytes of a reply and looks elements up in it by
 * path. Load decodes the bytes, follows the XML tokens with a stack of the open elements, and
 * hands the tree to m_top only once the whole text has been read without error. Root and Find then
 * read that tree. The pointers they return belong to the reply and dangle after the next Load.
 */
#include "CcbReply.h"

#include "BankSession.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

const TReplyNode *TReplyNode::Child(const QString &AName) const
{
    for (const auto &c : Children)
        if (c->Name == AName)
            return c.get();
    return nullptr;
}

QString TReplyNode::ChildText(const QString &AName) const
{
    const TReplyNode *c = Child(AName);
    return c ? c->Text : QString();
}

bool TCcbReply::Load(const QByteArray &Bytes, const QByteArray &Charset)
{
    // The old tree goes first, so a refused reply cannot be answered from the one before it.
    m_top.reset();
    QByteArray charset = DeclaredCharset(Bytes);
    if (charset.isEmpty())
        charset = Charset;
    QString text = DecodePage(Bytes, charset);
    // The text is decoded already: the declaration's encoding must not be applied again.
    static const QRegularExpression decl(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    text.remove(decl);
    QXmlStreamReader reader(text);
    std::vector<TReplyNode *> stack;
    std::unique_ptr<TReplyNode> top;
    int count = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Checked before the push: with 32 elements open, a 33rd nested one is refused, as is
            // element number 200001 overall.
            if (int(stack.size()) >= MaxDepth || ++count > MaxNodes)
                return false;
            auto node = std::make_unique<TReplyNode>();
            node->Name = reader.name().toString();
            // The raw pointer stays good after the move, because Children holds pointers and its
            // growth never relocates a node.
            TReplyNode *raw = node.get();
            if (stack.empty()) {
                if (top)
                    return false;
                top = std::move(node);
            } else
                stack.back()->Children.push_back(std::move(node));
            stack.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.empty())
                stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text may arrive in pieces and around children: <A>x<B/>y</A> leaves "xy" in A.
            if (!stack.empty())
                stack.back()->Text += reader.text();
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // The bank's replies declare no entities: a reply that does is refused, nothing is resolved.
            return false;
        default:
            break;
        }
    }
    if (reader.hasError() || !top)
        return false;
    m_top = std::move(top);
    return true;
}

const TReplyNode *TCcbReply::Root() const
{
    return m_top && m_top->Name == QLatin1String("ROOT") ? m_top.get() : nullptr;
}

const TReplyNode *TCcbReply::Find(const QString &Path) const
{
    // An empty path yields the root itself, or null when the document element is not ROOT.
    const TReplyNode *node = Root();
    for (const QString &step : Path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!node)
            return nullptr;
        node = node->Child(step);
    }
    return node;
}
