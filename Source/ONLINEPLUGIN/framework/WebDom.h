#pragma once
// TWebDom: the live document of a page in the embedded browser. Each call runs a small script in the
// application's own script world (the page cannot see or change it) and waits for its answer in a local
// event loop; element handles are kept in a registry inside the page, so they lapse when the page
// navigates. Frames are reached through window.frames (same origin only).
#include "HtmlDom.h"
#include "WebBrowserEx.h"

#include <QPointer>
#include <QVariant>

#include <functional>

class TWebDom : public IHtmlDom
{
public:
    explicit TWebDom(TWebBrowserEx *Browser) : m_browser(Browser) {}

    // True while the page answers no script (its own script waits for a box of the page), or should
    // be read no more: a call then returns an invalid value at once instead of waiting over the box.
    std::function<bool()> PageHeld;

    THtmlNode Document() override;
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
    QRect Bounds(THtmlNode Node) override;
    QImage Render(THtmlNode Node) override;

    // Runs Body (a function body using the registry helpers h, g and hs) and returns its value; an
    // invalid value when the page is gone or did not answer in time.
    QVariant Run(const QString &Body);

private:
    QList<THtmlNode> handles(const QVariant &Value);
    QPointer<TWebBrowserEx> m_browser;
};
