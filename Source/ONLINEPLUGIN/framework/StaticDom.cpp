/*
 * Answers DOM queries over trees that gumbo builds from HTML text. Each parse adds one document's
 * elements to shared tables and numbers them on from the last, so a handle is a table index plus
 * one and 0 means no node. Queries turn a handle into a gumbo node, walk the tree and turn the
 * results back into handles. Values and selections set by callers live in maps keyed by handle and
 * are consulted before the page's own attributes. Frame documents are parsed on first request into
 * the same tables, which only grow, so earlier handles stay valid.
 */
#include "StaticDom.h"

#include "GumboBudget.h"

#include <gumbo.h>

#include <vector>

namespace {

// Gives the lower-case tag name, or an empty string for null and for nodes of another type. A
// template has its own node type, so it has an empty name here although the walks below visit it.
QString tagOf(const GumboNode *N)
{
    if (!N || N->type != GUMBO_NODE_ELEMENT)
        return {};
    const GumboElement &e = N->v.element;
    if (e.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromLatin1(gumbo_normalized_tagname(e.tag));
    // Works on a copy because gumbo trims the piece in place: "<Foo-Bar x=1>" shrinks to
    // "Foo-Bar", which is then lowered to "foo-bar". The piece points into the source bytes, so
    // those must outlive the tree.
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    return QString::fromUtf8(piece.data, qsizetype(piece.length)).toLower();
}

// N must not be null. Leaves such as text and comments give nullptr, which the callers take as
// nothing to descend into.
const GumboVector *childrenOf(const GumboNode *N)
{
    if (N->type == GUMBO_NODE_DOCUMENT)
        return &N->v.document.children;
    if (N->type == GUMBO_NODE_ELEMENT || N->type == GUMBO_NODE_TEMPLATE)
        return &N->v.element.children;
    return nullptr;
}

void appendText(const GumboNode *Root, QString &Out)
{
    // Depth first, children in order, with a stack of our own.
    std::vector<const GumboNode *> stack{Root};
    while (!stack.empty()) {
        const GumboNode *n = stack.back();
        stack.pop_back();
        switch (n->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            Out += QString::fromUtf8(n->v.text.text);
            continue;
        case GUMBO_NODE_ELEMENT: {
            const GumboTag tag = n->v.element.tag;
            if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE)
                continue;
            if (tag == GUMBO_TAG_BR) {
                Out += QLatin1Char('\n');
                continue;
            }
            break;
        }
        default:
            break;
        }
        // Pushed last to first so that the first child is popped first. Counting i down to 1 and
        // using i - 1 keeps the unsigned index from wrapping below zero.
        if (const GumboVector *kids = childrenOf(n))
            for (unsigned i = kids->length; i > 0; --i)
                stack.push_back(static_cast<const GumboNode *>(kids->data[i - 1]));
    }
}

// The elements of a parsed page in document order, the document node first; none when one of them lies
// deeper than Limit (the document's children at 1).
std::vector<const GumboNode *> elementsOf(const GumboOutput *Out, int Limit)
{
    std::vector<const GumboNode *> out;
    std::vector<std::pair<const GumboNode *, int>> stack{{Out->document, 0}};
    while (!stack.empty()) {
        const auto [n, depth] = stack.back();
        stack.pop_back();
        // With a limit of 200 an element at depth 200 is kept and one at 201 drops the whole list.
        // An accepted page holds at least its document node, so an empty list can only mean
        // refusal.
        if (depth > Limit)
            return {};
        out.push_back(n);
        if (const GumboVector *kids = childrenOf(n))
            for (unsigned i = kids->length; i > 0; --i) {
                const auto *k = static_cast<const GumboNode *>(kids->data[i - 1]);
                // Text and comments are left out here and therefore get no handle; their content
                // is reached through the element around them.
                if (k->type == GUMBO_NODE_ELEMENT || k->type == GUMBO_NODE_TEMPLATE)
                    stack.emplace_back(k, depth + 1);
            }
    }
    return out;
}

} // namespace

// The page itself is parsed first, which makes it the front of m_docs and so the one Document()
// returns.
TStaticDom::TStaticDom(const QString &Html, Loader Frames) : m_loader(std::move(Frames))
{
    parse(Html);
}

// Uses no loader, so text inside frames is not included. A br first becomes a line break, which
// simplified() then folds: "a<br>b" gives "a b".
QString TStaticDom::TextOf(const QString &Html)
{
    TStaticDom dom(Html);
    const THtmlNode doc = dom.Document();
    const THtmlNode body = dom.Body(doc);
    return dom.InnerText(body ? body : doc).simplified();
}

// Defined here because destroying the unique_ptr in Doc needs the complete TGumboBudget, which the
// header only declares.
TStaticDom::~TStaticDom() = default;

THtmlNode TStaticDom::parse(const QString &Html)
{
    // Source must be filled before this runs, since the tree refers to its bytes. The parser may
    // go one level deeper than elementsOf accepts, leaving room for a text inside an element at
    // the greatest allowed depth.
    const auto parsed = [](Doc &D) {
        D.Budget = std::make_unique<TGumboBudget>(TGumboBudget::TLimits{MaxParseBytes, MaxNodes, ParseDepth, MaxAttributes, MaxMatching});
        D.Output = D.Budget->Parse(D.Source.constData(), size_t(D.Source.size()));
        return D.Output ? elementsOf(D.Output, MaxDepth) : std::vector<const GumboNode *>();
    };
    Doc d;
    d.Source = Html.toUtf8();
    // Measured in UTF-8 bytes, not characters: 1,500,000 characters of three bytes each make
    // 4,500,000 bytes, over the limit of 4,194,304.
    const bool tooLarge = d.Source.size() > MaxBytes;
    std::vector<const GumboNode *> elements;
    if (!tooLarge)
        elements = parsed(d);
    if (elements.empty()) {
        // Too large, or more than the bounds allow: an empty document stands for it.
        m_refused = true;
        d.Source.clear();
        // Replaces the budget and with it the rejected tree. The empty source still yields a
        // document node, so the refused page has a valid handle.
        elements = parsed(d);
    }
    // Taken before d is appended, so it is the index d will have in m_docs.
    const int docIndex = int(m_docs.size());
    for (const GumboNode *n : elements) {
        m_nodes.push_back(n);
        m_nodeDoc.push_back(docIndex);
        // The size after the push is the index plus one: if the first document fills handles 1 to
        // 10, the next starts at 11.
        m_handles.insert(n, THtmlNode(m_nodes.size()));
    }
    d.Handle = handleOf(d.Output->document);
    // Moving hands over the budget and the source buffer without relocating them, so the node
    // pointers stored above stay valid, also when m_docs grows later.
    m_docs.push_back(std::move(d));
    return m_docs.back().Handle;
}

THtmlNode TStaticDom::handleOf(const GumboNode *Node) const { return m_handles.value(Node, 0); }

const GumboNode *TStaticDom::node(THtmlNode Handle) const
{
    return Handle > 0 && Handle <= THtmlNode(m_nodes.size()) ? m_nodes[size_t(Handle - 1)] : nullptr;
}

// The result points into m_docs and must not be kept across a parse, which may reallocate that
// vector.
const TStaticDom::Doc *TStaticDom::docOf(THtmlNode Handle) const
{
    return Handle > 0 && Handle <= THtmlNode(m_nodes.size()) ? &m_docs[size_t(m_nodeDoc[size_t(Handle - 1)])] : nullptr;
}

// Node itself is never part of the result, only its descendants.
void TStaticDom::collect(const GumboNode *Node, const QString &Tag, QList<THtmlNode> &Out) const
{
    // Document order, with a stack of our own: the children of a node before its next sibling.
    std::vector<const GumboNode *> stack;
    const auto pushChildren = [&stack](const GumboNode *N) {
        if (const GumboVector *kids = childrenOf(N))
            for (unsigned i = kids->length; i > 0; --i) {
                const auto *k = static_cast<const GumboNode *>(kids->data[i - 1]);
                if (k->type == GUMBO_NODE_ELEMENT || k->type == GUMBO_NODE_TEMPLATE)
                    stack.push_back(k);
            }
    };
    const bool all = Tag == QLatin1String("*");
    pushChildren(Node);
    while (!stack.empty()) {
        const GumboNode *k = stack.back();
        stack.pop_back();
        if (all || tagOf(k).compare(Tag, Qt::CaseInsensitive) == 0)
            Out.append(handleOf(k));
        pushChildren(k);
    }
}

THtmlNode TStaticDom::Body(THtmlNode Doc)
{
    const QList<THtmlNode> bodies = ElementsByTag(Doc, QStringLiteral("body"));
    return bodies.isEmpty() ? 0 : bodies.first();
}

QList<THtmlNode> TStaticDom::ElementsByTag(THtmlNode Root, const QString &Tag)
{
    QList<THtmlNode> out;
    if (const GumboNode *n = node(Root))
        collect(n, Tag, out);
    return out;
}

// The id counts only where the name is empty: an element with name "a" and id "b" is found as "a",
// not as "b".
QList<THtmlNode> TStaticDom::ElementsByName(THtmlNode Doc, const QString &Name)
{
    QList<THtmlNode> out;
    for (THtmlNode e : ElementsByTag(Doc, QStringLiteral("*")))
        if (Attribute(e, QStringLiteral("name")) == Name
            || (Attribute(e, QStringLiteral("name")).isEmpty() && Attribute(e, QStringLiteral("id")) == Name))
            out.append(e);
    return out;
}

// Looks at the table's direct children and one level into its sections, so rows of a table nested
// in a cell are not mixed in. Sections are taken in tree order.
QList<THtmlNode> TStaticDom::Rows(THtmlNode Table)
{
    QList<THtmlNode> out;
    const GumboNode *t = node(Table);
    if (!t || tagOf(t) != QLatin1String("table"))
        return out;
    const GumboVector &kids = t->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i) {
        const auto *k = static_cast<const GumboNode *>(kids.data[i]);
        const QString tag = tagOf(k);
        if (tag == QLatin1String("tr"))
            out.append(handleOf(k));
        else if (tag == QLatin1String("thead") || tag == QLatin1String("tbody") || tag == QLatin1String("tfoot")) {
            const GumboVector &rows = k->v.element.children;
            for (unsigned r = 0; r < rows.length; ++r) {
                const auto *row = static_cast<const GumboNode *>(rows.data[r]);
                if (tagOf(row) == QLatin1String("tr"))
                    out.append(handleOf(row));
            }
        }
    }
    return out;
}

// Direct children only, for the same reason as in Rows. A cell spanning several columns is one
// entry, so list positions need not equal visual columns.
QList<THtmlNode> TStaticDom::Cells(THtmlNode Row)
{
    QList<THtmlNode> out;
    const GumboNode *r = node(Row);
    if (!r || r->type != GUMBO_NODE_ELEMENT)
        return out;
    const GumboVector &kids = r->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i) {
        const auto *k = static_cast<const GumboNode *>(kids.data[i]);
        const QString tag = tagOf(k);
        if (tag == QLatin1String("td") || tag == QLatin1String("th"))
            out.append(handleOf(k));
    }
    return out;
}

// Searches all descendants, so options inside an optgroup count too. Every option index in this
// class refers to this list.
QList<THtmlNode> TStaticDom::Options(THtmlNode Select)
{
    return TagName(Select) == QLatin1String("select") ? ElementsByTag(Select, QStringLiteral("option")) : QList<THtmlNode>();
}

QString TStaticDom::TagName(THtmlNode Node) { return tagOf(node(Node)); }

// A missing attribute and an empty one both compare as empty; code that must tell them apart asks
// gumbo directly, as Value does.
QString TStaticDom::Attribute(THtmlNode Node, const QString &Name)
{
    const GumboNode *n = node(Node);
    if (!n || n->type != GUMBO_NODE_ELEMENT)
        return {};
    const GumboAttribute *a = gumbo_get_attribute(&n->v.element.attributes, Name.toLower().toUtf8().constData());
    return a ? QString::fromUtf8(a->value) : QString();
}

QString TStaticDom::InnerText(THtmlNode Node)
{
    QString out;
    if (const GumboNode *n = node(Node))
        appendText(n, out);
    return out;
}

QString TStaticDom::InnerHtml(THtmlNode Node)
{
    const GumboNode *n = node(Node);
    const Doc *d = docOf(Node);
    if (!n || !d || n->type != GUMBO_NODE_ELEMENT)
        return {};
    const GumboElement &e = n->v.element;
    // An element whose start or end tag the parser implied has no complete span in the source, so
    // its text is returned instead.
    if (!e.original_tag.data || !e.original_end_tag.data)
        return InnerText(Node);
    // Offsets count bytes, hence the cut is made in Source and decoded afterwards. For "<b>hi</b>"
    // at offset 10, from is 10 + 3 = 13 and to is 15, giving "hi".
    const qsizetype from = qsizetype(e.start_pos.offset + e.original_tag.length);
    const qsizetype to = qsizetype(e.end_pos.offset);
    return to >= from ? QString::fromUtf8(d->Source.mid(from, to - from)) : QString();
}

QString TStaticDom::Value(THtmlNode Node)
{
    // A value stored by SetValue wins over everything the page says, including a select's current
    // option.
    if (m_values.contains(Node))
        return m_values.value(Node);
    const QString tag = TagName(Node);
    if (tag == QLatin1String("select")) {
        const QList<THtmlNode> options = Options(Node);
        const int i = SelectedIndex(Node);
        if (i < 0 || i >= options.size())
            return {};
        const GumboNode *o = node(options[i]);
        // Presence is tested, not content: an option "All" with value="" yields an empty string,
        // while one without the attribute yields "All".
        return o && gumbo_get_attribute(&o->v.element.attributes, "value") ? Attribute(options[i], QStringLiteral("value"))
                                                                           : InnerText(options[i]).trimmed();
    }
    if (tag == QLatin1String("textarea"))
        return InnerText(Node);
    if (tag == QLatin1String("option") && !node(Node)->v.element.attributes.length)
        return InnerText(Node).trimmed();
    return Attribute(Node, QStringLiteral("value"));
}

bool TStaticDom::SetValue(THtmlNode Node, const QString &Value)
{
    if (!node(Node))
        return false;
    m_values.insert(Node, Value);
    return true;
}

int TStaticDom::SelectedIndex(THtmlNode Select)
{
    if (TagName(Select) != QLatin1String("select"))
        return -1;
    // A stored -1 is a real answer, nothing selected, so contains() is asked rather than the value
    // compared.
    if (m_selected.contains(Select))
        return m_selected.value(Select);
    return DefaultSelectedIndex(Select);
}

// Reads the page only and ignores SetSelectedIndex. The first option bearing the selected
// attribute wins, whatever its value; without one the result is 0, or -1 for an empty list.
int TStaticDom::DefaultSelectedIndex(THtmlNode Select)
{
    if (TagName(Select) != QLatin1String("select"))
        return -1;
    const QList<THtmlNode> options = Options(Select);
    for (int i = 0; i < options.size(); ++i)
        if (gumbo_get_attribute(&node(options[i])->v.element.attributes, "selected"))
            return i;
    return options.isEmpty() ? -1 : 0;
}

bool TStaticDom::SetSelectedIndex(THtmlNode Select, int Index)
{
    if (TagName(Select) != QLatin1String("select") || Index < -1 || Index >= Options(Select).size())
        return false;
    m_selected.insert(Select, Index);
    // Value looks in m_values first, so an older SetValue would otherwise hide the new selection.
    m_values.remove(Select);
    return true;
}

// Runs nothing; it only records the call, for example "click:login". True means that the handle
// exists, not that the method does.
bool TStaticDom::Invoke(THtmlNode Node, const QString &Method)
{
    if (!node(Node))
        return false;
    QString name = Attribute(Node, QStringLiteral("name"));
    if (name.isEmpty())
        name = Attribute(Node, QStringLiteral("id"));
    Invocations.append(Method + QLatin1Char(':') + name);
    return true;
}

// Folds the arguments into the method text, so a call of f with 1 and 2 on "login" is recorded as
// "f(1,2):login".
bool TStaticDom::Call(THtmlNode Node, const QString &Method, const QVariantList &Args)
{
    QStringList args;
    for (const QVariant &a : Args)
        args.append(a.toString());
    return Invoke(Node, Method + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')'));
}

QList<THtmlFrame> TStaticDom::Frames(THtmlNode Doc)
{
    QList<THtmlFrame> out;
    QList<THtmlNode> frames;
    for (THtmlNode e : ElementsByTag(Doc, QStringLiteral("*"))) {
        const QString tag = TagName(e);
        if (tag == QLatin1String("frame") || tag == QLatin1String("iframe"))
            frames.append(e);
    }
    for (THtmlNode f : frames) {
        THtmlFrame frame;
        frame.Name = Attribute(f, QStringLiteral("name"));
        // Each frame is loaded once and its document remembered, so later calls return the same
        // handles. Without a loader the frame's document stays 0. Frames inside a frame load only
        // when Frames is called with that frame's document.
        if (!m_frameDocs.contains(f) && m_loader)
            m_frameDocs.insert(f, parse(m_loader(Attribute(f, QStringLiteral("src")))));
        frame.Document = m_frameDocs.value(f, 0);
        out.append(frame);
    }
    return out;
}
