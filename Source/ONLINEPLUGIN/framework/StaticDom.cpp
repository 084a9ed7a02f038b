#include "StaticDom.h"

#include <gumbo.h>

#include <QSet>

#include <vector>

namespace {

QString tagOf(const GumboNode *N)
{
    if (!N || N->type != GUMBO_NODE_ELEMENT)
        return {};
    const GumboElement &e = N->v.element;
    if (e.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromLatin1(gumbo_normalized_tagname(e.tag));
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    return QString::fromUtf8(piece.data, qsizetype(piece.length)).toLower();
}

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
        if (const GumboVector *kids = childrenOf(n))
            for (unsigned i = kids->length; i > 0; --i)
                stack.push_back(static_cast<const GumboNode *>(kids->data[i - 1]));
    }
}

// What the depth count needs of HTML's tree building: elements without content, elements whose text
// is not markup, and the elements a start tag of the same family closes.
bool isVoidTag(const QByteArray &Name)
{
    static const QSet<QByteArray> names = {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr",
                                           "image", "img", "input", "isindex", "keygen", "link", "meta", "param",
                                           "source", "spacer", "track", "wbr"};
    return names.contains(Name);
}

bool isRawTextTag(const QByteArray &Name)
{
    static const QSet<QByteArray> names = {"script", "style", "textarea", "title", "xmp", "noembed", "noframes", "iframe"};
    return names.contains(Name);
}

bool closesParagraph(const QByteArray &Name)
{
    static const QSet<QByteArray> names = {"address", "article", "aside", "blockquote", "center", "details", "dialog",
                                           "dir", "div", "dl", "fieldset", "figcaption", "figure", "footer", "form",
                                           "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup", "li", "listing",
                                           "main", "menu", "nav", "ol", "p", "pre", "section", "summary", "table", "ul"};
    return names.contains(Name);
}

// The formatting elements, whose end tags the parser closes by its adoption agency.
bool isFormattingTag(const QByteArray &Name)
{
    static const QSet<QByteArray> names = {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike",
                                           "strong", "tt", "u"};
    return names.contains(Name);
}

// The elements an end tag of another name does not reach past.
bool isSpecialTag(const QByteArray &Name)
{
    static const QSet<QByteArray> names = {
        "address", "applet", "area",    "article", "aside",    "base",     "basefont", "bgsound",  "blockquote", "body",
        "br",      "button", "caption", "center",  "col",      "colgroup", "dd",       "details",  "dir",        "div",
        "dl",      "dt",     "embed",   "fieldset", "figcaption", "figure", "footer",  "form",     "frame",      "frameset",
        "h1",      "h2",     "h3",      "h4",      "h5",       "h6",       "head",     "header",   "hgroup",     "hr",
        "html",    "iframe", "img",     "input",   "keygen",   "li",       "link",     "listing",  "main",       "marquee",
        "menu",    "meta",   "nav",     "noembed", "noframes", "noscript", "object",   "ol",       "p",          "param",
        "plaintext", "pre",  "script",  "section", "select",   "source",   "style",    "summary",  "table",      "tbody",
        "td",      "template", "textarea", "tfoot", "th",      "thead",    "title",    "tr",       "track",      "ul",
        "wbr",     "xmp"};
    return names.contains(Name);
}

// The end tags of a table's parts look for their element in table scope, every other one in the
// default scope: an element of these names between the end tag and its element hides the element.
bool isTablePart(const QByteArray &Name)
{
    static const QSet<QByteArray> names = {"table", "caption", "colgroup", "tbody", "thead", "tfoot", "tr", "td", "th"};
    return names.contains(Name);
}

bool boundsScope(const QByteArray &Name, bool TableScope)
{
    static const QSet<QByteArray> table = {"html", "table", "template"};
    static const QSet<QByteArray> normal = {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"};
    return TableScope ? table.contains(Name) : normal.contains(Name);
}

// What an end tag does to the stack of open elements, as the parser's tree building does it: an end
// tag whose element is not in scope is ignored; a formatting element with a block opened inside it is
// moved above the block by the adoption agency (its rounds repeated, as the parser does, up to eight
// times); `</form>` takes the form alone; `</body>` and `</html>` close nothing.
void closeElement(std::vector<QByteArray> &Stack, const QByteArray &Name)
{
    if (Name == "body" || Name == "html" || Name == "br")
        return;
    const bool formatting = isFormattingTag(Name);
    const bool scoped = formatting || isSpecialTag(Name);
    const bool tableScope = isTablePart(Name);
    // The nearest open element of the name the end tag reaches: 0 when none, else its index + 1.
    const auto reached = [&]() -> size_t {
        for (size_t k = Stack.size(); k > 0; --k) {
            const QByteArray &open = Stack[k - 1];
            if (open == Name)
                return k;
            if (scoped ? boundsScope(open, tableScope) : isSpecialTag(open))
                return 0;
        }
        return 0;
    };
    for (int round = 0; round < (formatting ? 8 : 1); ++round) {
        const size_t at = reached();
        if (at == 0)
            return;
        const size_t element = at - 1;
        if (Name == "form") {
            Stack.erase(Stack.begin() + qsizetype(element));
            return;
        }
        size_t block = Stack.size();
        for (size_t k = at; formatting && k < Stack.size() && block == Stack.size(); ++k)
            if (isSpecialTag(Stack[k]))
                block = k;
        if (block == Stack.size()) {
            Stack.resize(element);
            return;
        }
        // The element goes above the block; what lies between keeps its formatting elements only.
        std::vector<QByteArray> rebuilt(Stack.begin(), Stack.begin() + qsizetype(element));
        for (size_t k = at; k < block; ++k)
            if (isFormattingTag(Stack[k]))
                rebuilt.push_back(Stack[k]);
        rebuilt.push_back(Stack[block]);
        rebuilt.push_back(Name);
        rebuilt.insert(rebuilt.end(), Stack.begin() + qsizetype(block) + 1, Stack.end());
        Stack.swap(rebuilt);
    }
}

// Pops the stack down to and including the nearest element named one of Names, when one lies above
// the nearest of Bounds; nothing otherwise.
void closeOpen(std::vector<QByteArray> &Stack, std::initializer_list<const char *> Names,
               std::initializer_list<const char *> Bounds)
{
    for (size_t i = Stack.size(); i > 0; --i) {
        const QByteArray &n = Stack[i - 1];
        for (const char *b : Bounds)
            if (n == b)
                return;
        for (const char *name : Names)
            if (n == name) {
                Stack.resize(i - 1);
                return;
            }
    }
}

} // namespace

TStaticDom::TStaticDom(const QString &Html, Loader Frames) : m_loader(std::move(Frames))
{
    parse(Html);
}

int TStaticDom::NestingDepth(const QByteArray &Utf8, int Limit)
{
    const char *s = Utf8.constData();
    const qsizetype n = Utf8.size();
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isNameChar = [&](char c) { return isAlpha(c) || (c >= '0' && c <= '9') || c == '-' || c == ':'; };
    // The end of a tag: the '>' outside quotes, or the end of the text.
    const auto tagEnd = [&](qsizetype From) {
        char quote = 0;
        for (qsizetype i = From; i < n; ++i) {
            if (quote) {
                if (s[i] == quote)
                    quote = 0;
            } else if (s[i] == '"' || s[i] == '\'')
                quote = s[i];
            else if (s[i] == '>')
                return i + 1;
        }
        return n;
    };
    std::vector<QByteArray> stack;
    int deepest = 0;
    qsizetype i = 0;
    while (i < n) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        if (Utf8.mid(i, 4) == "<!--") {
            const qsizetype end = Utf8.indexOf("-->", i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (i + 1 < n && (s[i + 1] == '!' || s[i + 1] == '?')) {
            i = tagEnd(i + 2);
            continue;
        }
        const bool closing = i + 1 < n && s[i + 1] == '/';
        qsizetype p = i + (closing ? 2 : 1);
        if (p >= n || !isAlpha(s[p])) {
            ++i;
            continue;
        }
        const qsizetype start = p;
        while (p < n && isNameChar(s[p]))
            ++p;
        const QByteArray name = Utf8.mid(start, p - start).toLower();
        i = tagEnd(p);
        if (closing) {
            closeElement(stack, name);
            continue;
        }
        if (name == "plaintext")
            break;
        if (isVoidTag(name))
            continue;
        // A row or cell outside its row and section gets them made around it.
        if (name == "td" || name == "th") {
            closeOpen(stack, {"td", "th"}, {"tr", "table"});
            if (!stack.empty() && stack.back() == "table")
                stack.push_back("tbody");
            if (!stack.empty() && (stack.back() == "tbody" || stack.back() == "thead" || stack.back() == "tfoot"))
                stack.push_back("tr");
        } else if (name == "tr") {
            closeOpen(stack, {"tr"}, {"table"});
            if (!stack.empty() && stack.back() == "table")
                stack.push_back("tbody");
        }
        else if (name == "thead" || name == "tbody" || name == "tfoot")
            closeOpen(stack, {"thead", "tbody", "tfoot"}, {"table"});
        else if (name == "li")
            closeOpen(stack, {"li"}, {"ul", "ol", "menu"});
        else if (name == "dt" || name == "dd")
            closeOpen(stack, {"dt", "dd"}, {"dl"});
        else if (name == "option" || name == "optgroup") {
            if (!stack.empty() && stack.back() == "option")
                stack.pop_back();
            if (name == "optgroup" && !stack.empty() && stack.back() == "optgroup")
                stack.pop_back();
        }
        if (closesParagraph(name) && !stack.empty() && stack.back() == "p")
            stack.pop_back();
        stack.push_back(name);
        deepest = std::max(deepest, int(stack.size()));
        if (deepest > Limit)
            return deepest;
        if (isRawTextTag(name)) {
            // Its text runs to its own end tag.
            const QByteArray end = "</" + name;
            qsizetype at = i;
            while ((at = Utf8.indexOf('<', at)) >= 0 && Utf8.mid(at, end.size()).toLower() != end)
                ++at;
            i = at < 0 ? n : at;
        }
    }
    return deepest;
}

QString TStaticDom::TextOf(const QString &Html)
{
    TStaticDom dom(Html);
    const THtmlNode doc = dom.Document();
    const THtmlNode body = dom.Body(doc);
    return dom.InnerText(body ? body : doc).simplified();
}

TStaticDom::~TStaticDom()
{
    for (Doc &d : m_docs)
        gumbo_destroy_output(&kGumboDefaultOptions, d.Output);
}

THtmlNode TStaticDom::parse(const QString &Html)
{
    Doc d;
    d.Source = Html.toUtf8();
    if (d.Source.size() > MaxBytes || NestingDepth(d.Source, MaxDepth) > MaxDepth) {
        m_refused = true;
        d.Source.clear();
    }
    m_docs.push_back(std::move(d));
    Doc &doc = m_docs.back();
    doc.Output = gumbo_parse_with_options(&kGumboDefaultOptions, doc.Source.constData(), size_t(doc.Source.size()));
    const int docIndex = int(m_docs.size()) - 1;
    // Handles in document order, the document node first.
    std::vector<const GumboNode *> stack{doc.Output->document};
    while (!stack.empty()) {
        const GumboNode *n = stack.back();
        stack.pop_back();
        m_nodes.push_back(n);
        m_nodeDoc.push_back(docIndex);
        m_handles.insert(n, THtmlNode(m_nodes.size()));
        if (const GumboVector *kids = childrenOf(n))
            for (unsigned i = kids->length; i > 0; --i) {
                const auto *k = static_cast<const GumboNode *>(kids->data[i - 1]);
                if (k->type == GUMBO_NODE_ELEMENT || k->type == GUMBO_NODE_TEMPLATE)
                    stack.push_back(k);
            }
    }
    doc.Handle = handleOf(doc.Output->document);
    return doc.Handle;
}

THtmlNode TStaticDom::handleOf(const GumboNode *Node) const { return m_handles.value(Node, 0); }

const GumboNode *TStaticDom::node(THtmlNode Handle) const
{
    return Handle > 0 && Handle <= THtmlNode(m_nodes.size()) ? m_nodes[size_t(Handle - 1)] : nullptr;
}

const TStaticDom::Doc *TStaticDom::docOf(THtmlNode Handle) const
{
    return Handle > 0 && Handle <= THtmlNode(m_nodes.size()) ? &m_docs[size_t(m_nodeDoc[size_t(Handle - 1)])] : nullptr;
}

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

QList<THtmlNode> TStaticDom::ElementsByName(THtmlNode Doc, const QString &Name)
{
    QList<THtmlNode> out;
    for (THtmlNode e : ElementsByTag(Doc, QStringLiteral("*")))
        if (Attribute(e, QStringLiteral("name")) == Name
            || (Attribute(e, QStringLiteral("name")).isEmpty() && Attribute(e, QStringLiteral("id")) == Name))
            out.append(e);
    return out;
}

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

QList<THtmlNode> TStaticDom::Options(THtmlNode Select)
{
    return TagName(Select) == QLatin1String("select") ? ElementsByTag(Select, QStringLiteral("option")) : QList<THtmlNode>();
}

QString TStaticDom::TagName(THtmlNode Node) { return tagOf(node(Node)); }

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
    if (!e.original_tag.data || !e.original_end_tag.data)
        return InnerText(Node);
    const qsizetype from = qsizetype(e.start_pos.offset + e.original_tag.length);
    const qsizetype to = qsizetype(e.end_pos.offset);
    return to >= from ? QString::fromUtf8(d->Source.mid(from, to - from)) : QString();
}

QString TStaticDom::Value(THtmlNode Node)
{
    if (m_values.contains(Node))
        return m_values.value(Node);
    const QString tag = TagName(Node);
    if (tag == QLatin1String("select")) {
        const QList<THtmlNode> options = Options(Node);
        const int i = SelectedIndex(Node);
        if (i < 0 || i >= options.size())
            return {};
        const GumboNode *o = node(options[i]);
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
    if (m_selected.contains(Select))
        return m_selected.value(Select);
    return DefaultSelectedIndex(Select);
}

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
    m_values.remove(Select);
    return true;
}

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
        if (!m_frameDocs.contains(f) && m_loader)
            m_frameDocs.insert(f, parse(m_loader(Attribute(f, QStringLiteral("src")))));
        frame.Document = m_frameDocs.value(f, 0);
        out.append(frame);
    }
    return out;
}
