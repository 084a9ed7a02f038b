#include "WebBrowserEx.h"

#include "WebEngineLibrary.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>

#include <utility>

TWebBrowserEx::TWebBrowserEx(QWidget *Parent) : QWidget(Parent)
{
    QString why;
    TMakeWebEngineViewFn make = nullptr;
    if (browserengine::Available()) {
        // The engine's shared graphics context, made before the first view of the engine exists.
        browserengine::MakeSharedContext();
        make = browserengine::EngineLibrary(&why);
    }
    if (make)
        m_view = make(this, this);
    if (!m_view) {
        // No view is ever made: making one starts the engine.
        setAcceptDrops(false);
        m_notice = new QLabel(browserengine::UnavailableText(why), this);
        m_notice->setObjectName(QStringLiteral("lblWebUnavailable"));
        m_notice->setTextFormat(Qt::PlainText);
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setWordWrap(true);
        m_notice->setMargin(12);
        m_notice->setAutoFillBackground(true);
        m_notice->setGeometry(rect());
        return;
    }
    QWidget *view = m_view->Widget();
    view->setGeometry(rect());
    setFocusProxy(view);
    SetDownloadControls(m_download);
    installKeyWatch();
}

TWebBrowserEx::~TWebBrowserEx()
{
    // The view (and its page, first) goes while this browser is whole, and tells it nothing more;
    // what its going would still ask of the browser finds no page.
    if (IWebEngineView *view = std::exchange(m_view, nullptr)) {
        view->Detach();
        delete view->Widget();
    }
}

QUrl TWebBrowserEx::url() const { return m_view ? m_view->Url() : QUrl(); }

QString TWebBrowserEx::title() const { return m_view ? m_view->Title() : QString(); }

void TWebBrowserEx::load(const QUrl &Url) { load(Url, {}); }

void TWebBrowserEx::load(const QUrl &Url, const QList<QPair<QByteArray, QByteArray>> &Headers)
{
    if (m_view)
        m_view->Load(Url, Headers);
}

void TWebBrowserEx::setHtml(const QString &Html, const QUrl &BaseUrl)
{
    if (m_view)
        m_view->SetHtml(Html, BaseUrl);
}

void TWebBrowserEx::reload()
{
    if (m_view)
        m_view->Reload();
}

void TWebBrowserEx::back()
{
    if (m_view)
        m_view->Back();
}

void TWebBrowserEx::forward()
{
    if (m_view)
        m_view->Forward();
}

void TWebBrowserEx::stop()
{
    if (m_view)
        m_view->Stop();
}

void TWebBrowserEx::print(QPrinter *Printer)
{
    if (m_view)
        m_view->Print(Printer);
    else
        emit printFinished(false);
}

QSize TWebBrowserEx::sizeHint() const { return m_view ? m_view->Widget()->sizeHint() : QWidget::sizeHint(); }

QWidget *TWebBrowserEx::InputWidget() const
{
    QWidget *input = const_cast<TWebBrowserEx *>(this);
    while (input->focusProxy())
        input = input->focusProxy();
    return input;
}

bool TWebBrowserEx::RunJavaScript(const QString &Script, TScriptWorld World, std::function<void(const QVariant &)> Done)
{
    if (!m_view)
        return false;
    m_view->RunScript(Script, World, Done);
    return true;
}

void TWebBrowserEx::SaveArchive(const QString &File, std::function<void(bool Ok)> Done)
{
    if (!m_view) {
        if (Done)
            Done(false);
        return;
    }
    m_view->SaveArchive(File, [Done](bool Ok) {
        if (Done)
            Done(Ok);
    });
}

void TWebBrowserEx::ForgetCookiesAtEnd()
{
    if (m_view)
        m_view->ForgetCookiesAtEnd();
}

void TWebBrowserEx::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    if (m_view)
        m_view->Widget()->setGeometry(rect());
    if (m_notice)
        m_notice->setGeometry(rect());
}

void TWebBrowserEx::SetDownloadControls(quint32 Controls)
{
    m_download = Controls;
    if (m_view)
        m_view->SetContent(Controls & dlImages, !(Controls & dlNoScripts));
}

void TWebBrowserEx::SetHostCSS(const QString &Css)
{
    m_hostCss = Css;
    if (m_view)
        installHostCss();
}

void TWebBrowserEx::installHostCss()
{
    if (m_hostCss.isEmpty()) {
        m_view->SetScript(QStringLiteral("LarkspendHostCss"), QString(), TScriptStart::DocumentReady, TScriptWorld::Program,
                          false);
        return;
    }
    // The text goes in as a JSON string, so that no quote in it can end the script.
    const QByteArray css = QJsonDocument(QJsonObject{{QStringLiteral("c"), m_hostCss}}).toJson(QJsonDocument::Compact);
    m_view->SetScript(QStringLiteral("LarkspendHostCss"),
                      QStringLiteral("(function(){var s=document.createElement('style');s.textContent=%1.c;"
                                     "(document.head||document.documentElement).appendChild(s);})();")
                          .arg(QString::fromUtf8(css)),
                      TScriptStart::DocumentReady, TScriptWorld::Program, false);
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

bool TWebBrowserEx::AcceptNavigation(const QUrl &Target, int Type, bool IsMainFrame)
{
    if (IsMainFrame && m_ownLoad.isValid() && Target == m_ownLoad) {
        m_ownLoad = QUrl();
        return true;
    }
    bool cancel = false;
    if (OnBeforeNavigate)
        OnBeforeNavigate(url(), Target, NavigationType(Type), IsMainFrame, cancel);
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

bool TWebBrowserEx::ScriptMessage(const QUrl &Origin, const QString &Text, quint32 Type, int &Result)
{
    if (!OnShowMessage)
        return false;
    bool handled = true;
    fromOrigin(Origin, [&] { OnShowMessage(Text, title(), Type, Result, handled); });
    return handled;
}

bool TWebBrowserEx::ScriptPrompt(const QUrl &Origin, const QString &Text, QString &Value, bool &Ok)
{
    if (!OnShowPrompt)
        return false;
    bool handled = true;
    fromOrigin(Origin, [&] { OnShowPrompt(Text, title(), Value, Ok, handled); });
    return handled;
}

bool TWebBrowserEx::ScriptError(const QString &Message)
{
    if (!OnScriptError)
        return false;
    OnScriptError(Message);
    return true;
}

bool TWebBrowserEx::ContextMenu(const QPoint &GlobalPos)
{
    bool handled = false;
    if (OnShowContextMenu)
        OnShowContextMenu(GlobalPos, handled);
    return handled;
}

void TWebBrowserEx::LoadStarted()
{
    m_loading = true;
    emit loadStarted();
}

void TWebBrowserEx::LoadProgress(int Percent) { emit loadProgress(Percent); }

void TWebBrowserEx::LoadFinished(bool Ok)
{
    m_loading = false;
    m_hasDocument = true;
    m_lastOk = Ok;
    emit DocumentComplete(Ok);
    emit loadFinished(Ok);
}

void TWebBrowserEx::LoadEnded(TLoadEnd End, int HttpStatus)
{
    if (End == TLoadEnd::Succeeded)
        m_httpStatus = HttpStatus;
    else if (End == TLoadEnd::Failed) {
        m_httpStatus = HttpStatus;
        emit LoadFailed(HttpStatus);
    }
    // A stopped load (the user's stop, a navigation the page refused) leaves the document as it was.
}

void TWebBrowserEx::HistoryChanged() { emit CommandStateChange(); }

void TWebBrowserEx::CloseRequested()
{
    if (OnClose)
        OnClose();
}

void TWebBrowserEx::PrintFinished(bool Ok) { emit printFinished(Ok); }

void TWebBrowserEx::CertificateRefused(const QUrl &Url, const QString &Description)
{
    emit CertificateNotTrusted(Url, Description);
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
    m_view->SetScript(QStringLiteral("LarkspendKeyWatch"), script, TScriptStart::DocumentCreation, TScriptWorld::Program,
                      false);
}

void TWebBrowserEx::TakeUserAction(std::function<void(bool Taken)> Done)
{
    const bool recent = m_userAction.isValid() && m_userAction.elapsed() < 1000;
    m_userAction.invalidate();
    if (!recent || !m_keyAction || !m_view) {
        Done(recent && !m_keyAction);
        return;
    }
    // Asked now, in the program's own script world: the page's scripts cannot answer in its place.
    QPointer<TWebBrowserEx> self(this);
    m_view->RunScript(QStringLiteral("!!(window.__larkspendKeyTarget&&window.__larkspendKeyTarget())"), TScriptWorld::Program,
                      [self, Done](const QVariant &Taken) {
                          if (self)
                              Done(Taken.toBool());
                      });
}

void TWebBrowserEx::watchChild(QObject *Child)
{
    if (Child && Child->isWidgetType()) {
        Child->removeEventFilter(this);
        Child->installEventFilter(this);
    }
}

bool TWebBrowserEx::event(QEvent *Event)
{
    // The engine draws and takes input in child widgets of its own, made when they are needed.
    if (Event->type() == QEvent::ChildAdded || Event->type() == QEvent::ChildPolished)
        watchChild(static_cast<QChildEvent *>(Event)->child());
    return QWidget::event(Event);
}

void TWebBrowserEx::contextMenuEvent(QContextMenuEvent *Event)
{
    // Only the notice gets here: the view of a page asks ContextMenu itself.
    ContextMenu(Event->globalPos());
    Event->accept();
}

bool TWebBrowserEx::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::ChildAdded:
        watchChild(static_cast<QChildEvent *>(Event)->child());
        break;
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
    return QWidget::eventFilter(Watched, Event);
}

void TWebBrowserEx::ReadElements(const QStringList &Names, std::function<void(const TElementValues &)> Done)
{
    if (!m_view)
        return; // nothing is shown, so nothing is read
    const QByteArray names = QJsonDocument(QJsonArray::fromStringList(Names)).toJson(QJsonDocument::Compact);
    const QString script = QStringLiteral(
                               "(function(n){var r={};for(var i=0;i<n.length;i++){"
                               "var e=document.getElementsByName(n[i])[0]||document.getElementById(n[i]);"
                               "if(e)r[n[i]]={v:(e.value===undefined||e.value===null)?'':String(e.value),c:!!e.checked};}"
                               "return r;})(%1)")
                               .arg(QString::fromUtf8(names));
    m_view->RunScript(script, TScriptWorld::Program, [Names, Done](const QVariant &Answer) {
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

bool TWebBrowserEx::CanGoBack() const { return m_view && m_view->CanGoBack(); }

bool TWebBrowserEx::CanGoForward() const { return m_view && m_view->CanGoForward(); }

bool TWebBrowserEx::Print()
{
    if (!m_hasDocument || QPrinterInfo::availablePrinterNames().isEmpty())
        return false;
    auto *printer = new QPrinter(QPrinter::HighResolution);
    connect(this, &TWebBrowserEx::printFinished, this, [printer](bool) { delete printer; }, Qt::SingleShotConnection);
    print(printer);
    return true;
}

void TWebBrowserEx::RouteLinks(const TLinkRoutes &Routes, std::function<void(const QString &Command)> RunCommand,
                               std::function<void(const QUrl &Url)> OpenOutside)
{
    if (!OpenOutside)
        OpenOutside = [](const QUrl &Url) { QDesktopServices::openUrl(Url); };
    OnBeforeNavigate = [Routes, RunCommand, OpenOutside](const QUrl &PageUrl, const QUrl &Target, NavigationType Type, bool,
                                                         bool &Cancel) {
        if (Type == NavigationTypeReload || Type == NavigationTypeBackForward)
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
