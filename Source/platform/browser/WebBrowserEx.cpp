#include "WebBrowserEx.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

class TWebPageEx : public QWebEnginePage
{
public:
    TWebPageEx(TWebBrowserEx *Browser) : QWebEnginePage(Browser), m_browser(Browser) {}

protected:
    bool acceptNavigationRequest(const QUrl &Url, NavigationType Type, bool IsMainFrame) override
    {
        return m_browser->beforeNavigate(Url, Type, IsMainFrame);
    }
    void javaScriptAlert(const QUrl &Origin, const QString &Msg) override
    {
        int result = IdOk;
        if (!m_browser->showMessage(Origin, Msg, MbOk | MbIconWarning, result))
            QWebEnginePage::javaScriptAlert(Origin, Msg);
    }
    bool javaScriptConfirm(const QUrl &Origin, const QString &Msg) override
    {
        int result = IdCancel;
        if (m_browser->showMessage(Origin, Msg, MbOkCancel | MbIconWarning, result))
            return result == IdOk;
        return QWebEnginePage::javaScriptConfirm(Origin, Msg);
    }
    bool javaScriptPrompt(const QUrl &Origin, const QString &Msg, const QString &DefaultValue, QString *Result) override
    {
        bool ok = false;
        QString value = DefaultValue;
        if (m_browser->showPrompt(Origin, Msg, value, ok)) {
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
        if (Level == ErrorMessageLevel && m_browser->OnScriptError)
            m_browser->OnScriptError(Message);
        else
            QWebEnginePage::javaScriptConsoleMessage(Level, Message, Line, Source);
    }

private:
    TWebBrowserEx *m_browser;
};

namespace {

// The engine's shared graphics context, made before the first view of the engine exists.
QWidget *withSharedContext(QWidget *Parent)
{
    if (browserengine::Available())
        browserengine::MakeSharedContext();
    return Parent;
}

} // namespace

TWebBrowserEx::TWebBrowserEx(QWidget *Parent) : QWebEngineView(withSharedContext(Parent))
{
    if (!browserengine::Available()) {
        // No page is ever made: making one starts the engine.
        setAcceptDrops(false);
        m_notice = new QLabel(browserengine::UnavailableText(), this);
        m_notice->setObjectName(QStringLiteral("lblWebUnavailable"));
        m_notice->setTextFormat(Qt::PlainText);
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setWordWrap(true);
        m_notice->setMargin(12);
        m_notice->setAutoFillBackground(true);
        m_notice->setGeometry(rect());
        return;
    }
    QWebEngineView::setPage(new TWebPageEx(this));
    SetDownloadControls(m_download);
    installKeyWatch();
    connect(page(), &QWebEnginePage::loadStarted, this, [this] { m_loading = true; });
    connect(page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_loading = false;
        m_hasDocument = true;
        m_lastOk = ok;
        emit DocumentComplete(ok);
    });
    connect(page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &Info) {
        const int status = Info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain ? Info.errorCode() : 0;
        if (Info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            m_httpStatus = status;
        else if (Info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
            m_httpStatus = status;
            emit LoadFailed(status);
        }
        // A stopped load (the user's stop, a navigation the page refused) leaves the document as it was.
    });
    connect(page(), &QWebEnginePage::windowCloseRequested, this, [this] {
        if (OnClose)
            OnClose();
    });
    connect(page()->action(QWebEnginePage::Back), &QAction::changed, this, &TWebBrowserEx::CommandStateChange);
    connect(page()->action(QWebEnginePage::Forward), &QAction::changed, this, &TWebBrowserEx::CommandStateChange);
}

QWebEnginePage *TWebBrowserEx::page() const { return m_notice ? nullptr : QWebEngineView::page(); }

QUrl TWebBrowserEx::url() const { return m_notice ? QUrl() : QWebEngineView::url(); }

QString TWebBrowserEx::title() const { return m_notice ? QString() : QWebEngineView::title(); }

void TWebBrowserEx::load(const QUrl &Url)
{
    if (!m_notice)
        QWebEngineView::load(Url);
}

void TWebBrowserEx::setHtml(const QString &Html, const QUrl &BaseUrl)
{
    if (!m_notice)
        QWebEngineView::setHtml(Html, BaseUrl);
}

void TWebBrowserEx::reload()
{
    if (!m_notice)
        QWebEngineView::reload();
}

void TWebBrowserEx::back()
{
    if (!m_notice)
        QWebEngineView::back();
}

void TWebBrowserEx::forward()
{
    if (!m_notice)
        QWebEngineView::forward();
}

void TWebBrowserEx::stop()
{
    if (!m_notice)
        QWebEngineView::stop();
}

void TWebBrowserEx::print(QPrinter *Printer)
{
    if (m_notice)
        emit printFinished(false);
    else
        QWebEngineView::print(Printer);
}

void TWebBrowserEx::showEvent(QShowEvent *Event)
{
    if (m_notice)
        QWidget::showEvent(Event);
    else
        QWebEngineView::showEvent(Event);
}

void TWebBrowserEx::hideEvent(QHideEvent *Event)
{
    if (m_notice)
        QWidget::hideEvent(Event);
    else
        QWebEngineView::hideEvent(Event);
}

void TWebBrowserEx::closeEvent(QCloseEvent *Event)
{
    if (m_notice)
        QWidget::closeEvent(Event);
    else
        QWebEngineView::closeEvent(Event);
}

void TWebBrowserEx::resizeEvent(QResizeEvent *Event)
{
    QWebEngineView::resizeEvent(Event);
    if (m_notice)
        m_notice->setGeometry(rect());
}

void TWebBrowserEx::SetDownloadControls(quint32 Controls)
{
    m_download = Controls;
    if (m_notice)
        return;
    QWebEngineSettings *settings = page()->settings();
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, Controls & dlImages);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, !(Controls & dlNoScripts));
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
}

void TWebBrowserEx::SetHostCSS(const QString &Css)
{
    m_hostCss = Css;
    if (!m_notice)
        installHostCss();
}

void TWebBrowserEx::installHostCss()
{
    static const QString name = QStringLiteral("LarkspendHostCss");
    QWebEngineScriptCollection &scripts = page()->scripts();
    for (const QWebEngineScript &s : scripts.find(name))
        scripts.remove(s);
    if (m_hostCss.isEmpty())
        return;
    // The text goes in as a JSON string, so that no quote in it can end the script.
    const QByteArray css = QJsonDocument(QJsonObject{{QStringLiteral("c"), m_hostCss}}).toJson(QJsonDocument::Compact);
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setSourceCode(QStringLiteral("(function(){var s=document.createElement('style');s.textContent=%1.c;"
                                        "(document.head||document.documentElement).appendChild(s);})();")
                             .arg(QString::fromUtf8(css)));
    scripts.insert(script);
}

void TWebBrowserEx::NavigateUrl(const QString &Url)
{
    QString url = Url;
    if (OnTranslateURL)
        OnTranslateURL(url);
    QUrl target = QUrl::fromUserInput(url);
    m_ownLoad = target;
    load(target);
}

void TWebBrowserEx::LoadHtmlString(const QString &Html, const QUrl &BaseUrl)
{
    m_ownLoad = QUrl();
    setHtml(Html, BaseUrl);
}

bool TWebBrowserEx::beforeNavigate(const QUrl &Target, QWebEnginePage::NavigationType Type, bool IsMainFrame)
{
    if (IsMainFrame && m_ownLoad.isValid() && Target == m_ownLoad) {
        m_ownLoad = QUrl();
        return true;
    }
    bool cancel = false;
    if (OnBeforeNavigate)
        OnBeforeNavigate(url(), Target, Type, IsMainFrame, cancel);
    return !cancel;
}

void TWebBrowserEx::fromOrigin(const QUrl &Origin, const std::function<void()> &Show)
{
    // Boxes may nest (a page's box over another's): each sees its own origin, and the outer one's after.
    const QUrl outer = m_messageOrigin;
    m_messageOrigin = Origin;
    Show();
    m_messageOrigin = outer;
}

bool TWebBrowserEx::showMessage(const QUrl &Origin, const QString &Text, quint32 Type, int &Result)
{
    if (!OnShowMessage)
        return false;
    bool handled = true;
    fromOrigin(Origin, [&] { OnShowMessage(Text, title(), Type, Result, handled); });
    return handled;
}

bool TWebBrowserEx::showPrompt(const QUrl &Origin, const QString &Text, QString &Value, bool &Ok)
{
    if (!OnShowPrompt)
        return false;
    bool handled = true;
    fromOrigin(Origin, [&] { OnShowPrompt(Text, title(), Value, Ok, handled); });
    return handled;
}

void TWebBrowserEx::installKeyWatch()
{
    // In the program's own script world, before any script of the page: the page can neither read
    // nor replace what it keeps, and its listeners come first. Focus counts as the user's when it
    // moves while a real mouse press or Tab is handled, and (for a press) onto the pressed element or
    // one around it; any other move, such as a page's focus() from a timer or from another key's
    // handler, takes that away. A real Enter or space (no repeat) remembers the element it reached,
    // unless a key that writes text reached the same element since the user last put the focus there
    // (a click on it, Tab onto it): that is typing, whatever the element looks like and however long
    // the pause. The question at the navigation takes that answer once.
    static const QString script = QStringLiteral(
        "(function(){if(window.__larkspendKeyTarget)return;"
        "var pending=null,byUser=false,keyEl=null,typedEl=null;"
        "function deep(){var e=document.activeElement;"
        "while(e&&e.shadowRoot&&e.shadowRoot.activeElement)e=e.shadowRoot.activeElement;return e;}"
        "function acts(e){if(!e||e.namespaceURI!=='http://www.w3.org/1999/xhtml')return false;var t=e.localName;"
        "if(t==='a'||t==='area')return !!e.getAttribute('href');if(t==='button')return true;"
        "if(t!=='input')return false;"
        "return ['button','submit','reset','image'].indexOf((e.getAttribute('type')||'').toLowerCase())>=0;}"
        "function user(path){var p={path:path};pending=p;setTimeout(function(){if(pending===p)pending=null;},0);}"
        "function moved(){var e=deep();byUser=!!pending&&(!pending.path||pending.path.indexOf(e)>=0);"
        "if(byUser)typedEl=null;}"
        "addEventListener('mousedown',function(ev){if(ev.isTrusted){typedEl=null;user(ev.composedPath());}},true);"
        "addEventListener('keydown',function(ev){if(!ev.isTrusted||ev.repeat)return;"
        "var e=deep(),press=ev.key===' '||ev.key==='Enter',typing=!!e&&e===typedEl;"
        "if(!press&&ev.key.length===1&&!ev.ctrlKey&&!ev.metaKey&&!ev.altKey)typedEl=e;"
        "keyEl=press&&byUser&&!typing?e:null;if(ev.key==='Tab')user(null);},true);"
        "addEventListener('focusin',moved,true);"
        "addEventListener('focusout',function(){if(!pending)byUser=false;},true);"
        "window.__larkspendKeyTarget=function(){var e=keyEl;keyEl=null;return !!e&&byUser&&deep()===e&&acts(e);};"
        "})();");
    QWebEngineScript watch;
    watch.setName(QStringLiteral("LarkspendKeyWatch"));
    watch.setInjectionPoint(QWebEngineScript::DocumentCreation);
    watch.setWorldId(QWebEngineScript::ApplicationWorld);
    watch.setRunsOnSubFrames(false);
    watch.setSourceCode(script);
    page()->scripts().insert(watch);
}

void TWebBrowserEx::TakeUserAction(std::function<void(bool Taken)> Done)
{
    const bool recent = m_userAction.isValid() && m_userAction.elapsed() < 1000;
    m_userAction.invalidate();
    QWebEnginePage *web = page();
    if (!recent || !m_keyAction || !web) {
        Done(recent && !m_keyAction);
        return;
    }
    // Asked now, in the program's own script world: the page's scripts cannot answer in its place.
    QPointer<TWebBrowserEx> self(this);
    web->runJavaScript(QStringLiteral("!!(window.__larkspendKeyTarget&&window.__larkspendKeyTarget())"),
                       QWebEngineScript::ApplicationWorld, [self, Done](const QVariant &Taken) {
                           if (self)
                               Done(Taken.toBool());
                       });
}

bool TWebBrowserEx::event(QEvent *Event)
{
    // The engine draws and takes input in a child widget of its own, made when it is needed.
    if (Event->type() == QEvent::ChildAdded || Event->type() == QEvent::ChildPolished) {
        QObject *child = static_cast<QChildEvent *>(Event)->child();
        if (child && child->isWidgetType()) {
            child->removeEventFilter(this);
            child->installEventFilter(this);
        }
    }
    return QWebEngineView::event(Event);
}

bool TWebBrowserEx::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::ChildAdded: {
        QObject *child = static_cast<QChildEvent *>(Event)->child();
        if (child && child->isWidgetType()) {
            child->removeEventFilter(this);
            child->installEventFilter(this);
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        m_userAction.start();
        m_keyAction = false;
        break;
    case QEvent::KeyPress: {
        // Space and Enter may act on a link or button (the page says, at the navigation); a held
        // key's repeats are no new action. Any other key ends what a click before it allowed.
        const auto *key = static_cast<QKeyEvent *>(Event);
        if (key->isAutoRepeat())
            break;
        const int code = key->key();
        if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Space) {
            m_userAction.start();
            m_keyAction = true;
        } else {
            m_userAction.invalidate();
        }
        break;
    }
    default:
        break;
    }
    return QWebEngineView::eventFilter(Watched, Event);
}

void TWebBrowserEx::contextMenuEvent(QContextMenuEvent *Event)
{
    bool handled = false;
    if (OnShowContextMenu)
        OnShowContextMenu(Event->globalPos(), handled);
    if (handled || m_notice)
        Event->accept();
    else
        QWebEngineView::contextMenuEvent(Event);
}

void TWebBrowserEx::ReadElements(const QStringList &Names, std::function<void(const TElementValues &)> Done)
{
    if (m_notice)
        return; // nothing is shown, so nothing is read
    const QByteArray names = QJsonDocument(QJsonArray::fromStringList(Names)).toJson(QJsonDocument::Compact);
    const QString script = QStringLiteral(
                               "(function(n){var r={};for(var i=0;i<n.length;i++){"
                               "var e=document.getElementsByName(n[i])[0]||document.getElementById(n[i]);"
                               "if(e)r[n[i]]={v:(e.value===undefined||e.value===null)?'':String(e.value),c:!!e.checked};}"
                               "return r;})(%1)")
                               .arg(QString::fromUtf8(names));
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [Names, Done](const QVariant &Answer) {
        const QVariantMap map = Answer.toMap();
        TElementValues values;
        for (const QString &name : Names) {
            TElementValue v;
            const auto it = map.constFind(name);
            if (it != map.constEnd()) {
                const QVariantMap e = it->toMap();
                v.Found = true;
                v.Value = e.value(QStringLiteral("v")).toString();
                v.Checked = e.value(QStringLiteral("c")).toBool();
            }
            values.insert(name, v);
        }
        Done(values);
    });
}

bool TWebBrowserEx::CanGoBack() const
{
    return !m_notice && page()->action(QWebEnginePage::Back)->isEnabled();
}

bool TWebBrowserEx::CanGoForward() const
{
    return !m_notice && page()->action(QWebEnginePage::Forward)->isEnabled();
}

bool TWebBrowserEx::Print()
{
    if (!m_hasDocument || QPrinterInfo::availablePrinterNames().isEmpty())
        return false;
    auto *printer = new QPrinter(QPrinter::HighResolution);
    connect(this, &QWebEngineView::printFinished, this, [printer](bool) { delete printer; },
            Qt::SingleShotConnection);
    print(printer);
    return true;
}

void TWebBrowserEx::RouteLinks(const TLinkRoutes &Routes, std::function<void(const QString &Command)> RunCommand,
                               std::function<void(const QUrl &Url)> OpenOutside)
{
    if (!OpenOutside)
        OpenOutside = [](const QUrl &Url) { QDesktopServices::openUrl(Url); };
    OnBeforeNavigate = [Routes, RunCommand, OpenOutside](const QUrl &PageUrl, const QUrl &Target,
                                                         QWebEnginePage::NavigationType Type, bool, bool &Cancel) {
        if (Type == QWebEnginePage::NavigationTypeReload || Type == QWebEnginePage::NavigationTypeBackForward)
            return;
        switch (Routes.Route(PageUrl, Target)) {
        case TLinkRoute::Follow:
            return;
        case TLinkRoute::Command:
            Cancel = true;
            if (RunCommand)
                RunCommand(TLinkRoutes::LinkText(Target));
            return;
        case TLinkRoute::OpenOutside:
            Cancel = true;
            OpenOutside(Target);
            return;
        case TLinkRoute::Refuse:
            Cancel = true;
            return;
        }
    };
}
