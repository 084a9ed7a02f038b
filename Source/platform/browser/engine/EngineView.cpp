// The web library's view of a page (WebEngineView.h) on Qt WebEngine: a QWebEngineView whose page
// hands navigations, script boxes and its context menu to the browser that made it.
#include "WebEngineView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QNetworkCookie>
#include <QPointer>
#include <QPrinter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

namespace {

// acceptNavigationRequest hands the engine's kind on as a plain int, with no table between, so the
// numbers must agree: a submitted form, for example, has to be 2 on both sides. A difference stops
// the build instead of mislabelling navigations.
static_assert(int(QWebEnginePage::NavigationTypeLinkClicked) == WebNavigationLinkClicked
              && int(QWebEnginePage::NavigationTypeFormSubmitted) == WebNavigationFormSubmitted
              && int(QWebEnginePage::NavigationTypeBackForward) == WebNavigationBackForward
              && int(QWebEnginePage::NavigationTypeReload) == WebNavigationReload
              && int(QWebEnginePage::NavigationTypeRedirect) == WebNavigationRedirect,
              "the browser's kinds of navigation are the engine's");

// Message box types as TWebBrowserEx reports them.
constexpr quint32 BoxOk = 0x0;
// Combined with the icon bits, a confirm box reaches the host as 0x1 | 0x30 = 0x31 and an alert as
// 0x0 | 0x30 = 0x30.
constexpr quint32 BoxOkCancel = 0x1;
constexpr quint32 BoxWarning = 0x30;
constexpr int AnswerOk = 1;
constexpr int AnswerCancel = 2;

quint32 worldOf(TScriptWorld World)
{
    return World == TScriptWorld::Program ? QWebEngineScript::ApplicationWorld : QWebEngineScript::MainWorld;
}

// Asks the host first in each override that consults it. Script boxes and console messages fall
// back to Qt's own handling when there is no host or it returns false; a navigation has no such
// fallback and is refused without a host.
class TEnginePage : public QWebEnginePage
{
public:
    // Host is a reference to the view's own pointer, not a copy, so the page sees it become null
    // the moment the view clears it. The view must therefore outlive the page, which its
    // destructor ensures by deleting the page itself.
    TEnginePage(IWebEngineHost *&Host, QObject *Parent) : QWebEnginePage(Parent), m_host(Host) {}

protected:
    bool acceptNavigationRequest(const QUrl &Url, NavigationType Type, bool IsMainFrame) override
    {
        return m_host ? m_host->AcceptNavigation(Url, int(Type), IsMainFrame) : false;
    }
    void javaScriptAlert(const QUrl &Origin, const QString &Msg) override
    {
        int result = AnswerOk;
        if (!m_host || !m_host->ScriptMessage(Origin, Msg, BoxOk | BoxWarning, result))
            QWebEnginePage::javaScriptAlert(Origin, Msg);
    }
    bool javaScriptConfirm(const QUrl &Origin, const QString &Msg) override
    {
        // Starts as Cancel, so a host that claims the box without setting an answer declines it.
        // The alert above starts as OK, but its result is not read.
        int result = AnswerCancel;
        if (m_host && m_host->ScriptMessage(Origin, Msg, BoxOkCancel | BoxWarning, result))
            return result == AnswerOk;
        return QWebEnginePage::javaScriptConfirm(Origin, Msg);
    }
    bool javaScriptPrompt(const QUrl &Origin, const QString &Msg, const QString &DefaultValue, QString *Result) override
    {
        bool ok = false;
        // The host edits a copy of the default text. Result is written only when the prompt was
        // confirmed; after a cancel it stays untouched and the false return tells the engine so.
        QString value = DefaultValue;
        if (m_host && m_host->ScriptPrompt(Origin, Msg, value, ok)) {
            if (ok && Result)
                *Result = value;
            return ok;
        }
        return QWebEnginePage::javaScriptPrompt(Origin, Msg, DefaultValue, Result);
    }
    // New windows of a page are not opened.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel Level, const QString &Message, int Line,
                                  const QString &Source) override
    {
        // Only error messages are offered to the host. Warnings and notes, and errors the host
        // does not take, go on to Qt's logging.
        if (Level == ErrorMessageLevel && m_host && m_host->ScriptError(Message))
            return;
        QWebEnginePage::javaScriptConsoleMessage(Level, Message, Line, Source);
    }

private:
    IWebEngineHost *&m_host; // the view's: null once the browser went
};

// Is both the widget and the interface the browser holds, so Widget() returns the object itself.
// Page signals are turned into host calls, and each handler tests m_host first, because the engine
// can still signal after Detach.
class TEngineView : public QWebEngineView, public IWebEngineView
{
public:
    TEngineView(IWebEngineHost *Host, QWidget *Parent) : QWebEngineView(Parent), m_host(Host)
    {
        setObjectName(QStringLiteral("WebEngineView"));
        // The page is set before anything is connected: the signals and the Back and Forward
        // actions used below belong to this page, and a later setPage would leave the connections
        // on the old one.
        setPage(new TEnginePage(m_host, this));
        QWebEnginePage *web = page();
        connect(web, &QWebEnginePage::loadStarted, this, [this] {
            if (m_host)
                m_host->LoadStarted();
        });
        connect(web, &QWebEnginePage::loadProgress, this, [this](int Percent) {
            if (m_host)
                m_host->LoadProgress(Percent);
        });
        connect(web, &QWebEnginePage::loadFinished, this, [this](bool Ok) {
            if (m_host)
                m_host->LoadFinished(Ok);
        });
        connect(web, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &Info) {
            if (!m_host)
                return;
            // The error code is an HTTP status only in this domain. A 404 answer gives 404, while
            // a refused connection carries a network code from another domain and is passed on as
            // 0.
            const int status = Info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain ? Info.errorCode() : 0;
            switch (Info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus:
                m_host->LoadEnded(TLoadEnd::Started, status);
                break;
            case QWebEngineLoadingInfo::LoadStoppedStatus:
                m_host->LoadEnded(TLoadEnd::Stopped, status);
                break;
            case QWebEngineLoadingInfo::LoadSucceededStatus:
                m_host->LoadEnded(TLoadEnd::Succeeded, status);
                break;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                m_host->LoadEnded(TLoadEnd::Failed, status);
                break;
            }
        });
        connect(web, &QWebEnginePage::windowCloseRequested, this, [this] {
            if (m_host)
                m_host->CloseRequested();
        });
        // A certificate the engine does not trust ends the page: nothing is asked, nothing accepted.
        connect(web, &QWebEnginePage::certificateError, this, [this](const QWebEngineCertificateError &Error) {
            // Rejecting needs a non-const object, hence the copy, which stands for the same
            // pending decision. It is settled before the host is told, so nothing the host does
            // can leave it open.
            QWebEngineCertificateError error = Error;
            error.rejectCertificate();
            if (m_host)
                m_host->CertificateRefused(Error.url(), Error.description());
        });
        connect(this, &QWebEngineView::printFinished, this, [this](bool Ok) {
            if (m_host)
                m_host->PrintFinished(Ok);
        });
        // QAction::changed fires for changes other than enabling too, so the host gets no value
        // with the call and must read CanGoBack and CanGoForward itself.
        const auto history = [this] {
            if (m_host)
                m_host->HistoryChanged();
        };
        connect(web->action(QWebEnginePage::Back), &QAction::changed, this, history);
        connect(web->action(QWebEnginePage::Forward), &QAction::changed, this, history);
    }

    ~TEngineView() override
    {
        // Both switches are cleared first because deleting the page below can still raise signals
        // and answer pending scripts. The cookies come next, since their store is reached through
        // the page.
        m_host = nullptr;
        *m_alive = false;
        QWebEngineCookieStore *store = page()->profile()->cookieStore();
        for (const QNetworkCookie &cookie : std::as_const(m_cookies))
            store->deleteCookie(cookie);
        // The page goes first, while the view is there: a page left without its view could still be
        // asked to draw a new document (a navigation under way) and would fail.
        delete page();
    }

    QWidget *Widget() override { return this; }
    // Answers of scripts still under way are dropped with it.
    void Detach() override
    {
        // Two switches are needed: the signal handlers and the page's overrides test m_host, while
        // script answers test m_alive, which they share and can read even after the view is gone.
        m_host = nullptr;
        *m_alive = false;
    }

    QUrl Url() const override { return url(); }
    QString Title() const override { return title(); }
    void Load(const QUrl &Url, const QList<QPair<QByteArray, QByteArray>> &Headers) override
    {
        if (Headers.isEmpty()) {
            load(Url);
            return;
        }
        // A header name given twice keeps its last value, since setHeader replaces an earlier one.
        QWebEngineHttpRequest request(Url);
        for (const auto &[name, value] : Headers)
            request.setHeader(name, value);
        load(request);
    }
    void SetHtml(const QString &Html, const QUrl &BaseUrl) override { setHtml(Html, BaseUrl); }
    void Reload() override { reload(); }
    void Back() override { back(); }
    void Forward() override { forward(); }
    void Stop() override { stop(); }
    bool CanGoBack() const override { return page()->action(QWebEnginePage::Back)->isEnabled(); }
    bool CanGoForward() const override { return page()->action(QWebEnginePage::Forward)->isEnabled(); }
    void Print(QPrinter *Printer) override { print(Printer); }

    void RunScript(const QString &Script, TScriptWorld World, const std::function<void(const QVariant &)> &Done) override
    {
        // The engine may call back with an invalid value while the page is being destroyed. The
        // lambda holds its own share of the flag and not the view, so the test works then too and
        // Done is not run for a browser that went.
        if (Done)
            page()->runJavaScript(Script, worldOf(World), [alive = m_alive, Done](const QVariant &Value) {
                if (*alive)
                    Done(Value);
            });
        else
            page()->runJavaScript(Script, worldOf(World));
    }
    void SetScript(const QString &Name, const QString &Source, TScriptStart Start, TScriptWorld World, bool SubFrames) override
    {
        QWebEngineScriptCollection &scripts = page()->scripts();
        // The collection allows several scripts of one name, so inserting without removing would
        // run the old and the new one in each document. find returns a list of its own, which
        // makes removing inside the loop possible.
        for (const QWebEngineScript &s : scripts.find(Name))
            scripts.remove(s);
        if (Source.isEmpty())
            return;
        QWebEngineScript script;
        script.setName(Name);
        script.setInjectionPoint(Start == TScriptStart::DocumentCreation ? QWebEngineScript::DocumentCreation
                                                                         : QWebEngineScript::DocumentReady);
        script.setWorldId(worldOf(World));
        script.setRunsOnSubFrames(SubFrames);
        script.setSourceCode(Source);
        scripts.insert(script);
    }
    void SetContent(bool Images, bool Scripts) override
    {
        QWebEngineSettings *settings = page()->settings();
        settings->setAttribute(QWebEngineSettings::AutoLoadImages, Images);
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, Scripts);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    }
    void SaveArchive(const QString &File, const std::function<void(bool Ok)> &Done) override
    {
        // The engine saves through its downloads: the one of this file is watched to its end.
        QWebEngineProfile *profile = page()->profile();
        // The handler must cut its own connection, but the handle exists only once connect has
        // returned; the shared pointer lets the lambda see it afterwards. Connecting comes before
        // save() so that the request cannot be missed.
        auto connection = std::make_shared<QMetaObject::Connection>();
        const QString target = QDir::cleanPath(File);
        *connection = connect(profile, &QWebEngineProfile::downloadRequested, this,
                              [target, connection, Done](QWebEngineDownloadRequest *Request) {
                                  // The profile announces every download made through it, so other
                                  // requests are passed over and the watch stays. Both paths are
                                  // cleaned before comparing: "/tmp/a/../b.mht" and "/tmp/b.mht"
                                  // count as the same file.
                                  if (!Request->isSavePageDownload()
                                      || QDir::cleanPath(QDir(Request->downloadDirectory()).filePath(Request->downloadFileName()))
                                             != target)
                                      return;
                                  QObject::disconnect(*connection);
                                  auto finished = std::make_shared<QMetaObject::Connection>();
                                  // Captures by value, as it may run long after this handler
                                  // ended. It serves a download that is already finished as well
                                  // as one still running; in the first case finished is an empty
                                  // connection and cutting it does nothing.
                                  const auto finish = [Request, finished, Done] {
                                      if (!Request->isFinished())
                                          return;
                                      QObject::disconnect(*finished);
                                      Done(Request->state() == QWebEngineDownloadRequest::DownloadCompleted);
                                  };
                                  if (Request->isFinished())
                                      finish();
                                  else
                                      *finished = QObject::connect(Request, &QWebEngineDownloadRequest::isFinishedChanged, Request,
                                                                   finish);
                              });
        page()->save(File, QWebEngineDownloadRequest::MimeHtmlSaveFormat);
    }
    void ForgetCookiesAtEnd() override
    {
        // A second connection would record each cookie twice. Only cookies added after the first
        // call are gathered; the destructor deletes them.
        if (m_forgetting)
            return;
        m_forgetting = true;
        connect(page()->profile()->cookieStore(), &QWebEngineCookieStore::cookieAdded, this,
                [this](const QNetworkCookie &Cookie) { m_cookies.append(Cookie); });
    }

protected:
    void contextMenuEvent(QContextMenuEvent *Event) override
    {
        if (m_host && m_host->ContextMenu(Event->globalPos()))
            Event->accept();
        else
            QWebEngineView::contextMenuEvent(Event);
    }

private:
    // Not owned. TEnginePage refers to this very member, so clearing it here silences the page as
    // well.
    IWebEngineHost *m_host;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // false once the browser went
    bool m_forgetting = false;
    QList<QNetworkCookie> m_cookies; // set by the pages of this view, when they are to go with it
};

} // namespace

// C linkage keeps the name unmangled: it must match the text of WebEngineInterfaceSymbol letter
// for letter, as the loader finds it by dlsym. The same holds for the maker below and
// MakeWebEngineViewSymbol.
extern "C" Q_DECL_EXPORT int LarkspendWebEngineInterface() { return WebEngineInterfaceVersion; }

extern "C" Q_DECL_EXPORT IWebEngineView *LarkspendMakeWebEngineView(IWebEngineHost *Host, QWidget *Parent)
{
    // Pages are drawn by the scene graph's software renderer and painted into their window as every
    // other widget is. With a graphics-library renderer, the first page would turn the whole window
    // into a surface of that library for the rest of the session, and every later repaint of any
    // part of it (a blinking dot in the status bar) would compose the whole window again.
    static const bool drawnInSoftware = [] {
        // Qt takes the graphics API only before the first QQuickWindow exists, so it is set ahead
        // of making a view. The static runs it once per process, however many views follow.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(drawnInSoftware);
    // The new view belongs to Parent as any child widget does.
    return new TEngineView(Host, Parent);
}
