#include "ReplyDocument.h"

#include <QXmlStreamReader>

namespace market {

namespace {

constexpr int ReplyDocumentMaxDepth = 32;
constexpr size_t ReplyDocumentMaxNodes = 2000000;

QString withoutDeclaration(const QString &Text)
{
    QString t = Text.trimmed();
    if (t.startsWith(QLatin1String("<?xml"))) {
        const qsizetype end = t.indexOf(QLatin1String("?>"));
        t = end < 0 ? QString() : t.mid(end + 2);
    }
    return t;
}

} // namespace

bool TReplyDocument::HasDeclaration(const QString &Text)
{
    QString t = Text;
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    return t.trimmed().startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive);
}

bool TReplyDocument::Load(const QString &Text)
{
    m_nodes.clear();
    if (!HasDeclaration(Text) || !parse(Text))
        return false;
    // The records as escaped text inside the root: read that text as the root's content.
    const Node &root = m_nodes.front();
    const QString inner = root.Text.trimmed();
    if (root.Children.empty() && inner.startsWith(QLatin1Char('<'))) {
        const QString name = root.Name;
        if (!parse(QStringLiteral("<?xml version=\"1.0\"?><") + name + QLatin1Char('>') + withoutDeclaration(inner)
                   + QStringLiteral("</") + name + QLatin1Char('>')))
            return false;
    }
    return true;
}

bool TReplyDocument::parse(const QString &Text)
{
    m_nodes.clear();
    QXmlStreamReader xml(Text);
    std::vector<int> open;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (int(open.size()) >= ReplyDocumentMaxDepth || m_nodes.size() >= ReplyDocumentMaxNodes)
                return m_nodes.clear(), false;
            const int index = int(m_nodes.size());
            m_nodes.push_back({xml.name().toString(), QString(), {}});
            if (!open.empty())
                m_nodes[size_t(open.back())].Children.push_back(index);
            else if (index != 0)
                return m_nodes.clear(), false;
            open.push_back(index);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty())
                m_nodes[size_t(open.back())].Text += xml.text();
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // Replies declare no entities: a document that does is refused, and nothing is resolved.
            return m_nodes.clear(), false;
        default:
            break;
        }
    }
    if (xml.hasError() || m_nodes.empty())
        return m_nodes.clear(), false;
    return true;
}

QList<TReplyRecord> TReplyDocument::Records(const QString &Tag) const
{
    QList<TReplyRecord> records;
    for (const Node &node : m_nodes) {
        if (node.Name != Tag)
            continue;
        TReplyRecord record;
        for (int child : node.Children)
            record.SetField(m_nodes[size_t(child)].Name, m_nodes[size_t(child)].Text);
        records.append(record);
    }
    return records;
}

int TReplyDocument::Count(const QString &Tag) const
{
    int n = 0;
    for (const Node &node : m_nodes)
        n += node.Name == Tag ? 1 : 0;
    return n;
}

QString TReplyDocument::PathText(const QStringList &Path, bool *Several) const
{
    if (Several)
        *Several = false;
    if (m_nodes.empty() || Path.isEmpty() || m_nodes.front().Name != Path.front())
        return {};
    int at = 0;
    for (qsizetype i = 1; i < Path.size(); ++i) {
        int next = -1;
        for (int child : m_nodes[size_t(at)].Children)
            if (m_nodes[size_t(child)].Name == Path.at(i)) {
                if (next >= 0) {
                    if (Several)
                        *Several = true;
                    return {};
                }
                next = child;
            }
        if (next < 0)
            return {};
        at = next;
    }
    return m_nodes[size_t(at)].Text.trimmed();
}

} // namespace market
