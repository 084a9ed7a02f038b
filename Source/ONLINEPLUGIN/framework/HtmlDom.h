#pragma once
// One document interface for the bank drivers and the table parsers, with two back-ends: the live page
// of the embedded browser (TWebDom) and a page parsed once from text (TStaticDom). Nodes are handles,
// 0 for none; a handle stays meaningful while its document is shown. Texts are trimmed by the callers
// that want them so.
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariantList>

using THtmlNode = qint64;

struct THtmlFrame
{
    QString Name;
    THtmlNode Document = 0; // 0 when the frame's document cannot be reached
};

class IHtmlDom
{
public:
    virtual ~IHtmlDom() = default;
    // The top document.
    virtual THtmlNode Document() = 0;
    virtual THtmlNode Body(THtmlNode Doc) = 0;
    // Elements below Root (a document or an element) in document order; Tag "*" for all.
    virtual QList<THtmlNode> ElementsByTag(THtmlNode Root, const QString &Tag) = 0;
    // Elements of the document whose name (else id) is Name, in document order.
    virtual QList<THtmlNode> ElementsByName(THtmlNode Doc, const QString &Name) = 0;
    // A table's own rows, a row's own cells.
    virtual QList<THtmlNode> Rows(THtmlNode Table) = 0;
    virtual QList<THtmlNode> Cells(THtmlNode Row) = 0;
    virtual QList<THtmlNode> Options(THtmlNode Select) = 0;
    virtual QString TagName(THtmlNode Node) = 0; // lower case
    virtual QString Attribute(THtmlNode Node, const QString &Name) = 0;
    virtual QString InnerText(THtmlNode Node) = 0;
    virtual QString InnerHtml(THtmlNode Node) = 0;
    virtual QString Value(THtmlNode Node) = 0;
    virtual bool SetValue(THtmlNode Node, const QString &Value) = 0;
    virtual int SelectedIndex(THtmlNode Select) = 0;
    // The option the page as loaded marks selected (the first when none is marked), whatever has been
    // selected since: what a page that reloads on a change of the list shows. -1 when there is none.
    virtual int DefaultSelectedIndex(THtmlNode Select) = 0;
    virtual bool SetSelectedIndex(THtmlNode Select, int Index) = 0;
    // Calls a method of the element without arguments ("click", "focus", "onchange").
    virtual bool Invoke(THtmlNode Node, const QString &Method) = 0;
    // Calls a method of the element with Args (numbers, Booleans, texts); false when it has none.
    virtual bool Call(THtmlNode Node, const QString &Method, const QVariantList &Args) = 0;
    // The frames of a document's window, in order.
    virtual QList<THtmlFrame> Frames(THtmlNode Doc) = 0;
    // The element's box in the view's co-ordinates; empty when it has none.
    virtual QRect Bounds(THtmlNode Node) = 0;
    // The picture an image element shows, at its shown size; null when it cannot be drawn.
    virtual QImage Render(THtmlNode Node) = 0;
};
