#pragma once
// TStaticDom: a page parsed once from HTML text (gumbo). Values, selections and calls are kept in the
// object, not in the text. Frames load their documents through the given loader (by "src").
//
// A page larger than MaxBytes is refused, and so is one whose parse would build more than its bounds
// (TGumboBudget): more than MaxNodes nodes, a node deeper than MaxDepth while the tree is built (the
// parser's time per token grows with the depth of its open elements), a tag with more than MaxAttributes
// attributes, formatting elements whose attributes would take more than MaxMatching comparisons, more
// than MaxParseBytes held by the parser; or an element deeper than MaxDepth in the finished tree. The parse stops as soon as a bound is passed; a
// refused page's document stays empty and Refused() says so. Every walk of the tree uses a stack of its
// own, and the tree is freed without one.
#include "HtmlDom.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TGumboBudget;
struct GumboInternalNode;
struct GumboInternalOutput;

class TStaticDom : public IHtmlDom
{
public:
    using Loader = std::function<QString(const QString &Src)>;
    static constexpr qsizetype MaxBytes = 4 * 1024 * 1024;
    static constexpr int MaxDepth = 200;
    static constexpr int MaxNodes = 200000;
    static constexpr int MaxAttributes = 64; // of one tag
    static constexpr qint64 MaxMatching = 50'000'000;
    static constexpr size_t MaxParseBytes = 64 * 1024 * 1024;

    explicit TStaticDom(const QString &Html, Loader Frames = {});
    ~TStaticDom() override;

    // The text a reader of the page Html sees (its body's, without scripts and styles), white space
    // collapsed; empty for a page that is refused.
    static QString TextOf(const QString &Html);

    // The page (or one of its frames) was too large, too deep or too many nodes, and was left empty.
    bool Refused() const { return m_refused; }

    THtmlNode Document() override { return m_docs.empty() ? 0 : m_docs.front().Handle; }
    THtmlNode Body(THtmlNode Doc) override;
    QList<THtmlNode> ElementsByTag(THtmlNode Root, const QString &Tag) override;
    QList<THtmlNode> ElementsByName(THtmlNode Doc, const QString &Name) override;
    QList<THtmlNode> Rows(THtmlNode Table) override;
    QList<THtmlNode> Cells(THtmlNode Row) override;
    QList<THtmlNode> Options(THtmlNode Select) override;
    QString TagName(THtmlNode Node) override;
    QString Attribute(THtmlNode Node, const QString &Name) override;
    QString InnerText(THtmlNode Node) override;
    QString InnerHtml(THtmlNode Node) override;
    QString Value(THtmlNode Node) override;
    bool SetValue(THtmlNode Node, const QString &Value) override;
    int SelectedIndex(THtmlNode Select) override;
    int DefaultSelectedIndex(THtmlNode Select) override;
    bool SetSelectedIndex(THtmlNode Select, int Index) override;
    bool Invoke(THtmlNode Node, const QString &Method) override;
    bool Call(THtmlNode Node, const QString &Method, const QVariantList &Args) override;
    QList<THtmlFrame> Frames(THtmlNode Doc) override;
    QRect Bounds(THtmlNode) override { return {}; }
    QImage Render(THtmlNode) override { return {}; }

    // Every Invoke as "method:name-or-id", in order.
    QStringList Invocations;

private:
    struct Doc
    {
        QByteArray Source;
        std::unique_ptr<TGumboBudget> Budget; // holds the tree
        GumboInternalOutput *Output = nullptr;
        THtmlNode Handle = 0;
    };
    static constexpr int ParseDepth = MaxDepth + 1; // a text in the deepest element
    THtmlNode parse(const QString &Html);
    THtmlNode handleOf(const GumboInternalNode *Node) const;
    const GumboInternalNode *node(THtmlNode Handle) const;
    const Doc *docOf(THtmlNode Handle) const;
    void collect(const GumboInternalNode *Node, const QString &Tag, QList<THtmlNode> &Out) const;

    Loader m_loader;
    bool m_refused = false;
    std::vector<Doc> m_docs;
    std::vector<const GumboInternalNode *> m_nodes; // handle - 1
    std::vector<int> m_nodeDoc;
    QHash<const GumboInternalNode *, THtmlNode> m_handles;
    QHash<THtmlNode, QString> m_values;
    QHash<THtmlNode, int> m_selected;
    QHash<THtmlNode, THtmlNode> m_frameDocs;
};
