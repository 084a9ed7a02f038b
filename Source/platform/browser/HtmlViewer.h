#pragma once
// TtvHTMLViewer: the light HTML view of the center pages. It shows a file or a text, reports a click
// on a link (a hot spot) to its owner instead of following it, and tells the height of the laid-out
// document so that the owner can size the view to it.
#include <QTextBrowser>

#include <functional>

class TLinkRoutes;

class TtvHTMLViewer : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TtvHTMLViewer(QWidget *Parent = nullptr);

    // The owner's answer to a click on a link: Target is the link (in a file, resolved against it). When the
    // handler leaves Handled false and the target is a page file, the viewer shows it.
    std::function<void(const QString &Target, bool &Handled)> OnHotSpotClick;

    // False when the file cannot be read (the view is then emptied). The file is read every time,
    // also when it is the one shown already (a page written anew under the same name).
    bool LoadFromFile(const QString &FileName);
    // When set, the text of a page file passes through it before it is laid out (the file's own
    // character set already decoded).
    std::function<QString(const QString &Html)> HtmlFilter;
    // Relative pictures and links of Html are looked up in BaseFolder. A text without a folder (one
    // that came from outside) loads no picture or other file at all. PageFile, when given, is the file
    // the text stands for: its address when a link is judged, and CurrentFile(). A link of the text
    // never resolves against a file shown before it.
    void LoadFromString(const QString &Html, const QString &BaseFolder = QString(), const QString &PageFile = QString());
    // Links judged as the program's browser judges them (TLinkRoutes): a "$" command of a program
    // page goes to RunCommand, an http(s) address to OpenOutside (by default the user's browser), a
    // refused link does nothing, and a local page file is shown in the view.
    void RouteLinks(const TLinkRoutes &Routes, std::function<void(const QString &Command)> RunCommand,
                    std::function<void(const QUrl &Url)> OpenOutside = {});
    // Height in pixels of the whole document laid out at Width (by default the view's own).
    int DocumentHeight(int Width = -1) const;
    // The file shown last (empty for a text).
    QString CurrentFile() const { return m_file; }

protected:
    QVariant loadResource(int Type, const QUrl &Name) override;
    void doSetSource(const QUrl &Url, QTextDocument::ResourceType Type) override;

private:
    void hotSpot(const QUrl &Url);
    // Makes the browser forget the address it showed last: it would load that address again only
    // when told another, and resolves the links of any text shown after it against it.
    void forgetSource();
    bool m_forgetting = false;
    QString m_file;
    QUrl m_base; // where the links of a text resolve
    bool m_loadsFiles = false; // a page of the program's own: its pictures come from files
};
