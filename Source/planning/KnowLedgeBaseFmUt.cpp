/*
 * Shows the knowledge base in an embedded browser with navigation buttons, and puts a local notice
 * in place of a page that cannot be used. RefreshData fetches the home address and loads it; each
 * completed document then passes through documentComplete, which looks at the body. The tool
 * buttons act directly on the browser, whose CommandStateChange signal keeps back and forward in
 * step with the history.
 */
#include "KnowLedgeBaseFmUt.h"

#include "ServicePages.h"
#include "WebPageKit.h"

#include "UserMessages.h"
#include "WebBrowserEx.h"
#include "WindowMessages.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

TKnowLedgeBaseFm::TKnowLedgeBaseFm(QWidget *Parent) : TChildForm(Parent)
{
    ResidentPage = true;
    setObjectName(QStringLiteral("KnowLedgeBaseFm"));
    lblName = webpagekit::AddTitle(this);
    lblName->setText(GetTitle());
    tbBack = webpagekit::AddButton(this, "tbBack", QStringLiteral("后退"));
    tbForward = webpagekit::AddButton(this, "tbForward", QStringLiteral("前进"));
    tbStop = webpagekit::AddButton(this, "tbStop", QStringLiteral("停止"));
    tbRefresh = webpagekit::AddButton(this, "tbRefresh", QStringLiteral("刷新"));
    tbHome = webpagekit::AddButton(this, "tbHome", QStringLiteral("主页"));
    // There is no history yet; the CommandStateChange handler below enables these two later.
    tbBack->setEnabled(false);
    tbForward->setEnabled(false);
    WebBrowserEx = webpagekit::AddBrowser(this, "WebBrowserEx");
    servicepages::RouteServiceLinks(WebBrowserEx);
    servicepages::ShowNoticeOnFailedLoad(WebBrowserEx, NoticeText(), NoticeTitle());

    connect(WebBrowserEx, &TWebBrowserEx::CommandStateChange, this, [this] {
        tbBack->setEnabled(WebBrowserEx->CanGoBack());
        tbForward->setEnabled(WebBrowserEx->CanGoForward());
    });
    connect(WebBrowserEx, &TWebBrowserEx::DocumentComplete, this, [this] { documentComplete(); });
    connect(tbBack, &QToolButton::clicked, WebBrowserEx, &TWebBrowserEx::back);
    connect(tbForward, &QToolButton::clicked, WebBrowserEx, &TWebBrowserEx::forward);
    connect(tbStop, &QToolButton::clicked, WebBrowserEx, &TWebBrowserEx::stop);
    connect(tbRefresh, &QToolButton::clicked, this, [this] {
        if (WebBrowserEx->HasDocument())
            WebBrowserEx->reload();
    });
    // The address stays empty until the first RefreshData, and the button does nothing while it
    // is.
    connect(tbHome, &QToolButton::clicked, this, [this] {
        if (!m_home.isEmpty())
            goHome();
    });
}

TKnowLedgeBaseFm::~TKnowLedgeBaseFm()
{
    // The browser ends its load as it goes: no page of ours may hear of it then.
    WebBrowserEx->disconnect(this);
}

void TKnowLedgeBaseFm::RefreshData()
{
    TChildForm::RefreshData();
    lblName->setText(GetTitle());
    // The address is asked for on each refresh, so a changed one takes effect without making the
    // page anew.
    m_home = servicepages::KnowledgeBaseAddress();
    goHome();
}

void TKnowLedgeBaseFm::goHome()
{
    if (m_home.isEmpty())
        WebBrowserEx->LoadHtmlString(servicepages::NoticePage(NoticeText(), NoticeTitle()));
    else
        WebBrowserEx->NavigateUrl(m_home);
}

// The script answers later, through a callback, so the page may be gone by then; the QPointer
// turns null in that case and the callback leaves at once.
void TKnowLedgeBaseFm::documentComplete()
{
    // A body that does not speak of the product is not the knowledge base (an error page, a
    // captive portal): the local notice takes its place.
    QPointer<TKnowLedgeBaseFm> self(this);
    WebBrowserEx->RunJavaScript(QStringLiteral("document.body ? document.body.outerHTML : ''"), TScriptWorld::Program,
                                [self](const QVariant &Body) {
                                    // The match is case-sensitive, and an empty body fails it.
                                    // NoticeText carries the same word, so a notice showing that
                                    // text passes when its own load completes and is not replaced
                                    // over and over.
                                    if (!self || Body.toString().contains(QLatin1String("Larkspend")))
                                        return;
                                    self->WebBrowserEx->LoadHtmlString(servicepages::NoticePage(NoticeText(), NoticeTitle()));
                                });
}

void TKnowLedgeBaseFm::showEvent(QShowEvent *Event)
{
    TChildForm::showEvent(Event);
    WebBrowserEx->setFocus();
}

void TKnowLedgeBaseFm::closeEvent(QCloseEvent *Event)
{
    // A refused close leaves the page visible and sends the owner nothing.
    if (!GetCanClose()) {
        Event->ignore();
        return;
    }
    // The one instance stays: the owner hears of the close and the page only hides.
    win::PostMessageToWindow(OwnerWnd, UM_PAGECLOSED, PageIndex, PageId);
    hide();
    Event->ignore();
}
