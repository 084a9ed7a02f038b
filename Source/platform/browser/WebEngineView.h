#pragma once
// What passes between the browser control (TWebBrowserEx, linked into the programs and plug-ins) and
// the web library (libWebBrowserEx.so in the program's folder), the only part of the installation that
// links Qt WebEngine. The browser loads the library when it makes its first view of a page, so that a
// start that shows no web page maps none of the engine (WebEngineLibrary.h).
//
// Both sides are built from this header by the same build: they speak through the virtual functions
// below only, so the library needs no symbol of the program and the program none of the library but
// its two exports. A library of another interface version is not used.
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QPoint;
class QPrinter;
class QWidget;

// Bumped whenever anything below changes.
inline constexpr int WebEngineInterfaceVersion = 1;

// The kinds of navigation, in the engine's order.
enum TWebNavigationType {
    WebNavigationLinkClicked,
    WebNavigationTyped,
    WebNavigationFormSubmitted,
    WebNavigationBackForward,
    WebNavigationReload,
    WebNavigationOther,
    WebNavigationRedirect,
};

// Where a script runs: with the page's own scripts, or in the program's own world, which the page
// can neither see nor change.
enum class TScriptWorld { Page, Program };

// When an added script runs in each document.
enum class TScriptStart { DocumentCreation, DocumentReady };

// How a load of the top document ended (the engine's loading states).
enum class TLoadEnd { Started, Stopped, Succeeded, Failed };

// What the engine's view tells its browser. Called on the user interface thread, never after
// IWebEngineView::Detach.
class IWebEngineHost
{
public:
    // Whether a navigation may go ahead.
    virtual bool AcceptNavigation(const QUrl &Target, int Type, bool IsMainFrame) = 0;
    // A script's message box (Type as TWebBrowserEx's MbOk...): true when the browser answered it.
    virtual bool ScriptMessage(const QUrl &Origin, const QString &Text, quint32 Type, int &Result) = 0;
    // A script's prompt: true when the browser answered it (Value and Ok then hold the answer).
    virtual bool ScriptPrompt(const QUrl &Origin, const QString &Text, QString &Value, bool &Ok) = 0;
    // A script of the page failed: true when the browser took the message.
    virtual bool ScriptError(const QString &Message) = 0;
    // The context menu asked at GlobalPos: true when the browser replaced it.
    virtual bool ContextMenu(const QPoint &GlobalPos) = 0;
    virtual void LoadStarted() = 0;
    virtual void LoadProgress(int Percent) = 0;
    virtual void LoadFinished(bool Ok) = 0;
    // The top document's load changed state; HttpStatus is the answer's status (0: none).
    virtual void LoadEnded(TLoadEnd End, int HttpStatus) = 0;
    // Going back or forward became possible or impossible.
    virtual void HistoryChanged() = 0;
    // A script closed the window.
    virtual void CloseRequested() = 0;
    virtual void PrintFinished(bool Ok) = 0;
    // A certificate the engine does not trust: the page was refused.
    virtual void CertificateRefused(const QUrl &Url, const QString &Description) = 0;

protected:
    ~IWebEngineHost() = default;
};

// The engine's view of one browser: a widget the browser places inside itself.
class IWebEngineView
{
public:
    virtual ~IWebEngineView() = default;
    virtual QWidget *Widget() = 0;
    // The browser goes: no call reaches it any more.
    virtual void Detach() = 0;

    virtual QUrl Url() const = 0;
    virtual QString Title() const = 0;
    // Loads Url with the extra request headers given.
    virtual void Load(const QUrl &Url, const QList<QPair<QByteArray, QByteArray>> &Headers) = 0;
    virtual void SetHtml(const QString &Html, const QUrl &BaseUrl) = 0;
    virtual void Reload() = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void Stop() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    // Prints the document; the host hears PrintFinished.
    virtual void Print(QPrinter *Printer) = 0;

    // Runs Script; Done (when given) gets its value.
    virtual void RunScript(const QString &Script, TScriptWorld World, const std::function<void(const QVariant &)> &Done) = 0;
    // Runs Source in every later document of the top frame (and of its frames when SubFrames), in
    // place of the script of that Name; an empty Source only takes that script away.
    virtual void SetScript(const QString &Name, const QString &Source, TScriptStart Start, TScriptWorld World,
                           bool SubFrames) = 0;
    // Whether pages load their pictures and run their scripts.
    virtual void SetContent(bool Images, bool Scripts) = 0;
    // Writes the document with its resources into File as one MIME archive; Done says whether it did.
    virtual void SaveArchive(const QString &File, const std::function<void(bool Ok)> &Done) = 0;
    // The cookies the pages of this view set are deleted when the view goes.
    virtual void ForgetCookiesAtEnd() = 0;
};

// The library's two exports.
using TWebEngineInterfaceFn = int (*)();
using TMakeWebEngineViewFn = IWebEngineView *(*)(IWebEngineHost *Host, QWidget *Parent);
inline constexpr const char *WebEngineInterfaceSymbol = "LarkspendWebEngineInterface";
inline constexpr const char *MakeWebEngineViewSymbol = "LarkspendMakeWebEngineView";
