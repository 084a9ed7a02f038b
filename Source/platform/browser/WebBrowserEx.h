#pragma once
// TWebBrowserEx: the program's full browser control. The page that embeds it decides what happens
// before each navigation, replaces the browser's context menu and its script message boxes and
// prompts, may rewrite addresses before they load, reads values of the shown document by element
// name and prints it. The host flags of the older control are kept as values; the images and scripts
// download flags act on the engine's settings, the others have no effect here.
//
// The control also tells its page what a page's own script cannot fake: whether a navigation
// follows a mouse or key action of the user on the view (TakeUserAction), from which frame's origin
// a script message came (MessageOrigin), and how the last load of the top document ended (its HTTP
// status, and LoadFailed when it failed: no connection, or an answer that is no success).
//
// The engine itself (Qt WebEngine) is in the web library (WebEngineView.h), loaded when the first
// browser of the process is made: the control is a plain widget that holds the library's view of the
// page. Where the web engine cannot start (BrowserEngine.h), or the library cannot be loaded, the
// browser shows a notice in place of a page (browserengine::UnavailableText), loads nothing, and
// every call on it is harmless.
#include <QElapsedTimer>
#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include "BrowserEngine.h"
#include "LinkRoute.h"
#include "WebEngineView.h"

#include <functional>

// Host flags, bit i for element i.
enum TDocHostUIFlag : quint32 {
    dfDialog = 0x1,
    dfDisableHelpMenu = 0x2,
    dfNo3DBorder = 0x4,
    dfScrollNo = 0x8,
    dfDisableScriptInactive = 0x10,
    dfOpenNewWin = 0x20,
    dfDisableOffScreen = 0x40,
    dfFlatScrollBar = 0x80,
    dfDivBlockDefault = 0x100,
    dfActivateClientHitOnly = 0x200,
    dfOverrideBehaviorFactory = 0x400,
    dfCodePageLinkedFonts = 0x800,
    dfURLEncodingDisableUTF8 = 0x1000,
    dfURLEncodingEnableUTF8 = 0x2000,
    dfEnableFormsAutoComplete = 0x4000,
};

// Download and run controls.
enum TDownloadControl : quint32 {
    dlImages = 0x10,
    dlVideos = 0x20,
    dlBGSounds = 0x40,
    dlNoScripts = 0x80,
    dlNoJava = 0x100,
    dlNoRunActiveXCtls = 0x200,
    dlNoDLActiveXCtls = 0x400,
    dlDownloadOnly = 0x800,
    dlNoFrameDownload = 0x1000,
    dlResynchronize = 0x2000,
    dlPragmaNoCache = 0x4000,
    dlNoBehaviors = 0x8000,
    dlNoMetaCharSet = 0x10000,
    dlURLEncodingDisableUTF8 = 0x20000,
    dlURLEncodingEnableUTF8 = 0x40000,
    dlForceOffline = 0x10000000,
    dlNoClientPull = 0x20000000,
    dlSilent = 0x40000000,
    dlOfflineIfNotConnected = 0x80000000,
};

// Message box types as the pages' script boxes report them.
constexpr quint32 MbOk = 0x0;
constexpr quint32 MbOkCancel = 0x1;
constexpr quint32 MbIconWarning = 0x30;
constexpr int IdOk = 1;
constexpr int IdCancel = 2;

// One element's answer: its value and whether it is checked.
struct TElementValue
{
    bool Found = false;
    QString Value;
    bool Checked = false;
};
using TElementValues = QHash<QString, TElementValue>;

class QLabel;
class QPrinter;

class TWebBrowserEx : public QWidget, private IWebEngineHost
{
    Q_OBJECT
public:
    // The kinds of navigation OnBeforeNavigate is told.
    enum NavigationType {
        NavigationTypeLinkClicked = WebNavigationLinkClicked,
        NavigationTypeTyped = WebNavigationTyped,
        NavigationTypeFormSubmitted = WebNavigationFormSubmitted,
        NavigationTypeBackForward = WebNavigationBackForward,
        NavigationTypeReload = WebNavigationReload,
        NavigationTypeOther = WebNavigationOther,
        NavigationTypeRedirect = WebNavigationRedirect,
    };

    explicit TWebBrowserEx(QWidget *Parent = nullptr);
    ~TWebBrowserEx() override;

    // False when no page can be shown here (no engine, or no web library): the browser shows the
    // notice instead.
    bool EngineAvailable() const { return m_view != nullptr; }
    QUrl url() const;
    QString title() const;
    void load(const QUrl &Url);
    // Loads Url with extra request headers (name, value).
    void load(const QUrl &Url, const QList<QPair<QByteArray, QByteArray>> &Headers);
    void setHtml(const QString &Html, const QUrl &BaseUrl = QUrl());
    void reload();
    void back();
    void forward();
    void stop();
    // Prints the document into Printer; printFinished tells the end (false at once without a page).
    void print(QPrinter *Printer);
    QSize sizeHint() const override;
    // The widget that takes the page's keys and clicks (the engine's own, once it made it; else this).
    QWidget *InputWidget() const;

    // Runs Script in the page; Done (when given) gets its value once the page answered (never
    // without the engine: then the result is false and nothing runs).
    bool RunJavaScript(const QString &Script, TScriptWorld World, std::function<void(const QVariant &)> Done = {});
    bool RunJavaScript(const QString &Script, std::function<void(const QVariant &)> Done = {})
    {
        return RunJavaScript(Script, TScriptWorld::Page, std::move(Done));
    }
    // Writes the shown document with its resources into File as one MIME archive (".mht"); Done
    // (always called, at once without the engine) says whether it was written.
    void SaveArchive(const QString &File, std::function<void(bool Ok)> Done);
    // The cookies the pages of this browser set go with it (a bank's session ends with its run).
    void ForgetCookiesAtEnd();

    quint32 DocHostUIFlags = dfDisableHelpMenu | dfDisableScriptInactive;
    quint32 DownloadControls() const { return m_download; }
    void SetDownloadControls(quint32 Controls);
    // Style sheet text applied to every page.
    QString HostCSS() const { return m_hostCss; }
    void SetHostCSS(const QString &Css);
    QString HostNamespace;

    // Before each navigation the page did not start through NavigateUrl: Target, its kind, whether it
    // is the top document's; setting Cancel stops it. PageUrl is the document now shown.
    std::function<void(const QUrl &PageUrl, const QUrl &Target, NavigationType Type, bool IsMainFrame, bool &Cancel)>
        OnBeforeNavigate;
    // Replaces the context menu when it sets Handled.
    std::function<void(const QPoint &MousePos, bool &Handled)> OnShowContextMenu;
    // Rewrites an address before NavigateUrl loads it.
    std::function<void(QString &Url)> OnTranslateURL;
    // Replaces a script's message box: Handled starts true; Result is IdOk or IdCancel.
    std::function<void(const QString &Text, const QString &Caption, quint32 Type, int &Result, bool &Handled)>
        OnShowMessage;
    // Replaces a script's prompt: Value starts as the page's default text and is the answer when Ok is
    // set (Ok starts false, Handled true).
    std::function<void(const QString &Text, const QString &Caption, QString &Value, bool &Ok, bool &Handled)>
        OnShowPrompt;
    // A script closed the window.
    std::function<void()> OnClose;
    // A script of the page failed: its message. The page goes on; no box is shown.
    std::function<void(const QString &Message)> OnScriptError;

    // Whether a document was loaded (false before the first navigation).
    bool HasDocument() const { return m_hasDocument; }
    // Whether the last load ended without failure.
    bool LastLoadOk() const { return m_lastOk; }
    // The HTTP status of the top document shown now (0: no HTTP answer, a local page or none yet).
    int LastHttpStatus() const { return m_httpStatus; }
    // Whether the top document shown now came from an answer of success (2xx).
    bool ShowsSuccessPage() const { return m_httpStatus >= 200 && m_httpStatus < 300; }
    // Whether the navigation being asked about follows the user's own action on the view, once per
    // action: a mouse press or release less than a second ago counts at once. An Enter or space key
    // (never a held key's repeat) counts only when the page, asked now, says that the element the
    // key reached is still the focused one, got its focus from the user (a click on it or Tab, never
    // from the page's own script), and is a link with an address, a button, or an input of type
    // button, submit, reset or image (looked for into open shadow roots; the host of a closed one is
    // none of these); and only when no key that writes text reached the same element since the user
    // last gave it the focus, however long ago (typing into a button drawn as a field). A script's
    // own moves find no action. Done gets the answer, at once or when the page gave it (never when
    // the browser is gone by then).
    void TakeUserAction(std::function<void(bool Taken)> Done);
    // While OnShowMessage runs: the origin of the frame whose script shows the message (empty for
    // a frame without one of its own, such as a data: address).
    QUrl MessageOrigin() const { return m_messageOrigin; }
    bool IsLoading() const { return m_loading; }
    void NavigateUrl(const QString &Url);
    // Shows Html as a page; its relative links resolve against BaseUrl.
    void LoadHtmlString(const QString &Html, const QUrl &BaseUrl = QUrl());
    // Reads the value and checked state of the elements named Names (by name, else by id) in one
    // script call; Done gets the answers when the engine has them.
    void ReadElements(const QStringList &Names, std::function<void(const TElementValues &)> Done);
    // Routes the page's links through Routes: a command goes to RunCommand (its text), an outside
    // address to OpenOutside (by default the user's browser); both and refusals stop the navigation.
    // Reloads and history moves are always allowed. Replaces OnBeforeNavigate.
    void RouteLinks(const TLinkRoutes &Routes, std::function<void(const QString &Command)> RunCommand,
                    std::function<void(const QUrl &Url)> OpenOutside = {});
    bool CanGoBack() const;
    bool CanGoForward() const;
    // Prints the document with the default printer; false when there is nothing to print.
    bool Print();

signals:
    // The back or forward state changed.
    void CommandStateChange();
    void DocumentComplete(bool Ok);
    // A load of the top document failed: no answer, or one that is no success (the engine then
    // shows its error page or the answer's own body).
    void LoadFailed(int HttpStatus);
    void loadStarted();
    void loadProgress(int Percent);
    void loadFinished(bool Ok);
    void printFinished(bool Ok);
    // A page whose certificate the engine does not trust was refused (nothing is asked).
    void CertificateNotTrusted(const QUrl &Url, const QString &Description);

protected:
    void contextMenuEvent(QContextMenuEvent *Event) override;
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    // What the engine's view tells (IWebEngineHost).
    bool AcceptNavigation(const QUrl &Target, int Type, bool IsMainFrame) override;
    bool ScriptMessage(const QUrl &Origin, const QString &Text, quint32 Type, int &Result) override;
    bool ScriptPrompt(const QUrl &Origin, const QString &Text, QString &Value, bool &Ok) override;
    bool ScriptError(const QString &Message) override;
    bool ContextMenu(const QPoint &GlobalPos) override;
    void LoadStarted() override;
    void LoadProgress(int Percent) override;
    void LoadFinished(bool Ok) override;
    void LoadEnded(TLoadEnd End, int HttpStatus) override;
    void HistoryChanged() override;
    void CloseRequested() override;
    void PrintFinished(bool Ok) override;
    void CertificateRefused(const QUrl &Url, const QString &Description) override;

    // Runs Show with MessageOrigin set to Origin.
    void fromOrigin(const QUrl &Origin, const std::function<void()> &Show);
    void installHostCss();
    // Puts the watch of the focus and keys into every page, in the program's own script world.
    void installKeyWatch();
    void watchChild(QObject *Child);

    IWebEngineView *m_view = nullptr; // the engine's view of the page; null without the engine
    quint32 m_download = dlImages | dlVideos | dlBGSounds;
    QString m_hostCss;
    bool m_hasDocument = false;
    bool m_lastOk = false;
    bool m_loading = false;
    int m_httpStatus = 0;
    QElapsedTimer m_userAction; // valid while an action is not yet taken
    bool m_keyAction = false;   // the action is a key, which the page must confirm
    QUrl m_messageOrigin;
    QUrl m_ownLoad; // the address NavigateUrl asked for, not offered to OnBeforeNavigate
    QLabel *m_notice = nullptr; // shown instead of pages without the engine
};
