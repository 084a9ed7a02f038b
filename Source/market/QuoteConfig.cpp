#include "QuoteConfig.h"

#include "Gbk.h"

#include <QUrl>
#include <QXmlStreamReader>

#include <functional>
#include <vector>

namespace market {

namespace {

constexpr int MaxDepth = 16;
constexpr size_t MaxNodes = 20000;
// What a chart may ask for: more pictures or masks are left out, sizes and places are kept within
// a screen's reach.
constexpr int MaxChartItems = 32;
constexpr int MaxExtent = 10000;

int withinReach(int Value, bool Size) { return qBound(Size ? 0 : -MaxExtent, Value, MaxExtent); }

// A small element tree of the document: enough for paths, attributes and repeated children.
class TConfigTree
{
public:
    struct Node
    {
        QString Name;
        QString Text;
        QXmlStreamAttributes Attributes;
        std::vector<int> Children;
    };

    // False when the text is not well-formed, has a DTD or entity, or breaks the bounds.
    bool Load(const QString &Text)
    {
        m_nodes.clear();
        QXmlStreamReader xml(Text);
        std::vector<int> open;
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                if (int(open.size()) >= MaxDepth || m_nodes.size() >= MaxNodes)
                    return false;
                const int index = int(m_nodes.size());
                m_nodes.push_back({xml.name().toString(), QString(), xml.attributes(), {}});
                if (!open.empty())
                    m_nodes[size_t(open.back())].Children.push_back(index);
                else if (index != 0)
                    return false;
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
                return false;
            default:
                break;
            }
        }
        return !xml.hasError() && !m_nodes.empty();
    }

    const Node &At(int Index) const { return m_nodes[size_t(Index)]; }
    int Root() const { return m_nodes.empty() ? -1 : 0; }

    // The first child of Parent named Name; -1 when there is none.
    int Child(int Parent, const QString &Name) const
    {
        if (Parent < 0)
            return -1;
        for (int child : m_nodes[size_t(Parent)].Children)
            if (m_nodes[size_t(child)].Name == Name)
                return child;
        return -1;
    }
    QList<int> Children(int Parent, const QString &Name) const
    {
        QList<int> found;
        for (int child : m_nodes[size_t(Parent)].Children)
            if (m_nodes[size_t(child)].Name == Name)
                found << child;
        return found;
    }
    // The text of a child, trimmed; empty when there is none.
    QString ChildText(int Parent, const QString &Name) const
    {
        const int child = Child(Parent, Name);
        return child < 0 ? QString() : m_nodes[size_t(child)].Text.trimmed();
    }

private:
    std::vector<Node> m_nodes;
};

int attributeNumber(const QXmlStreamAttributes &Attributes, const QString &Name)
{
    bool ok = false;
    const int value = Attributes.value(Name).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// A mask's number: a missing child is 0; a text that is not an integer spoils the document.
bool maskNumber(const TConfigTree &Tree, int Mask, const QString &Name, int &Value)
{
    const int child = Tree.Child(Mask, Name);
    Value = 0;
    if (child < 0)
        return true;
    bool ok = false;
    Value = Tree.At(child).Text.trimmed().toInt(&ok);
    return ok;
}

// Reads one chart element into its lists; false when a mask is spoilt.
bool readChart(const TConfigTree &Tree, int Chart, int Hides, const std::function<QString(const QString &)> &Expand,
               TImageList &Pictures, TMaskList &Masks)
{
    Pictures.clear();
    Masks.clear();
    for (int url : Tree.Children(Chart, QStringLiteral("url"))) {
        const TConfigTree::Node &node = Tree.At(url);
        TImageInfoRec picture;
        picture.Address = WebAddressOnly(Expand(node.Text.trimmed()));
        picture.Extension = node.Attributes.value(QStringLiteral("extension")).toString();
        picture.TimeStamp = node.Attributes.value(QStringLiteral("filtersbuffer")) != QLatin1String("false");
        picture.X = withinReach(attributeNumber(node.Attributes, QStringLiteral("x")), false);
        picture.Y = withinReach(attributeNumber(node.Attributes, QStringLiteral("y")), false);
        picture.Width = withinReach(attributeNumber(node.Attributes, QStringLiteral("width")), true);
        picture.Height = withinReach(attributeNumber(node.Attributes, QStringLiteral("height")), true);
        Pictures << picture;
        if (Pictures.size() == MaxChartItems)
            break;
    }
    const QString hide = Tree.ChildText(Chart, QStringLiteral("hide"));
    if (hide.isEmpty())
        return true;
    for (const QString &name : hide.split(QLatin1Char(','))) {
        const int mask = Tree.Child(Hides, name.trimmed());
        if (mask < 0)
            break; // the first name without an element ends the chart's masks
        TMaskRect rect;
        if (!maskNumber(Tree, mask, QStringLiteral("x"), rect.X) || !maskNumber(Tree, mask, QStringLiteral("y"), rect.Y)
            || !maskNumber(Tree, mask, QStringLiteral("width"), rect.Width)
            || !maskNumber(Tree, mask, QStringLiteral("height"), rect.Height))
            return false;
        rect = {withinReach(rect.X, false), withinReach(rect.Y, false), withinReach(rect.Width, true),
                withinReach(rect.Height, true)};
        Masks << rect;
        if (Masks.size() == MaxChartItems)
            break;
    }
    return true;
}

// The document element ROOT of the reply, read as GBK text; -1 when there is none.
int loadRoot(TConfigTree &Tree, const QByteArray &Reply)
{
    if (Reply.isEmpty() || !Tree.Load(gbk::decode(Reply)))
        return -1;
    return Tree.At(Tree.Root()).Name == QLatin1String("ROOT") ? Tree.Root() : -1;
}

QString escapedForPattern(const QString &Value)
{
    // Inside \Q...\E everything is literal; an "\E" of the value itself is split off first.
    QString quoted = Value;
    quoted.replace(QLatin1String("\\E"), QLatin1String("\\E\\\\E\\Q"));
    return QStringLiteral("\\Q") + quoted + QStringLiteral("\\E");
}

} // namespace

QString ExpandPlaceholders(const QString &Template, const QList<QPair<QString, QString>> &Values, TTemplateUse Use)
{
    QString text = Template;
    for (const auto &[placeholder, value] : Values) {
        const QString quoted = Use == TTemplateUse::Address ? QString::fromLatin1(QUrl::toPercentEncoding(value))
                                                            : escapedForPattern(value);
        text.replace(placeholder, quoted, Qt::CaseSensitive);
    }
    return text;
}

QString WebAddressOnly(const QString &Address)
{
    if (Address.isEmpty())
        return {};
    const QUrl url(Address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return Address;
}

std::optional<TSecurityQuoteConfig> ParseSecurityQuoteConfig(const QByteArray &Reply, const QString &SecuCode,
                                                             int SecuType)
{
    TConfigTree tree;
    const int root = loadRoot(tree, Reply);
    if (root < 0)
        return std::nullopt;
    TSecurityQuoteConfig config;
    const int types = tree.Child(root, QStringLiteral("secutype"));
    if (types < 0)
        return std::nullopt;
    config.TypeCode = tree.ChildText(types, QStringLiteral("t") + QString::number(SecuType));
    const QList<QPair<QString, QString>> values{{QStringLiteral("{secucode}"), SecuCode},
                                                {QStringLiteral("{secutype}"), config.TypeCode}};
    auto address = [&values](const QString &Template) {
        return ExpandPlaceholders(Template, values, TTemplateUse::Address);
    };
    const int data = tree.Child(root, QStringLiteral("data"));
    if (data < 0)
        return std::nullopt;
    config.Pattern = ExpandPlaceholders(tree.ChildText(data, QStringLiteral("regexpr")), values, TTemplateUse::Pattern);
    config.QuoteUrl = WebAddressOnly(address(tree.ChildText(data, QStringLiteral("url"))));
    const int image = tree.Child(root, QStringLiteral("image"));
    if (image < 0)
        return std::nullopt;
    const int hides = tree.Child(image, QStringLiteral("hides"));
    if (hides < 0)
        return std::nullopt;
    for (int i = 0; i < ChartCount; ++i) {
        const int chart = tree.Child(image, QString::fromLatin1(ChartNames[i]));
        if (chart < 0 || !readChart(tree, chart, hides, address, config.Pictures[size_t(i)], config.Masks[size_t(i)]))
            return std::nullopt;
    }
    return config;
}

std::optional<TFundQuoteConfig> ParseFundQuoteConfig(const QByteArray &Reply, const QString &FundCode)
{
    TConfigTree tree;
    const int root = loadRoot(tree, Reply);
    if (root < 0)
        return std::nullopt;
    TFundQuoteConfig config;
    const QList<QPair<QString, QString>> values{{QStringLiteral("{fundcode}"), FundCode}};
    auto address = [&values](const QString &Template) {
        return ExpandPlaceholders(Template, values, TTemplateUse::Address);
    };
    const int data = tree.Child(root, QStringLiteral("data"));
    if (data < 0)
        return std::nullopt;
    config.QuoteUrl = WebAddressOnly(address(tree.ChildText(data, QStringLiteral("url"))));
    config.Pattern = ExpandPlaceholders(tree.ChildText(data, QStringLiteral("regexpr")), values, TTemplateUse::Pattern);
    const int image = tree.Child(root, QStringLiteral("image"));
    if (image < 0)
        return std::nullopt;
    const int hides = tree.Child(image, QStringLiteral("hides"));
    const int chart = tree.Child(image, QStringLiteral("default"));
    if (hides < 0 || chart < 0 || !readChart(tree, chart, hides, address, config.Pictures, config.Masks))
        return std::nullopt;
    return config;
}

} // namespace market
