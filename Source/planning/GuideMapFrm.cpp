/*
 * Shows a local guide page in an embedded browser and splits its links into commands run through
 * m_links and web addresses handed to the desktop opener. The constructor routes the links before
 * the first load, then showGuide loads the page or a local notice. RefreshData calls showGuide
 * again only when the browser has left the page. Closing hides the window and tells the owner by a
 * posted message, so the same object serves the next show.
 */
#include "GuideMapFrm.h"

#include "ServicePages.h"
#include "WebPageKit.h"

#include "HTMLNavigate.h"
#include "SettingUT.h"
#include "UserMessages.h"
#include "WebBrowserEx.h"
#include "WindowMessages.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>

TFrmGuideMap::TFrmGuideMap(QWidget *Parent) : TChildForm(Parent), m_links(std::make_unique<THTMLNavigate>())
{
    ResidentPage = true;
    setObjectName(QStringLiteral("FrmGuideMap"));
    lblName = webpagekit::AddTitle(this);
    lblName->setText(GetTitle());
    WebBrowserEx = webpagekit::AddBrowser(this, "WebBrowserEx");
    QStringList folders;
    if (Settings)
        folders << Settings->GetHtmlPath();
    // "$" commands only from the program's own pages; web addresses open outside, through the
    // opener that the tests can stand in for.
    WebBrowserEx->RouteLinks(
        TLinkRoutes(folders), [this](const QString &Command) { m_links->ExecuteLink(Command); },
        [](const QUrl &Url) {
            // The opener is fetched at each click and may be empty; the address is then dropped.
            if (servicepages::DesktopOpener())
                servicepages::DesktopOpener()(Url);
        });
    WebBrowserEx->OnShowContextMenu = [](const QPoint &, bool &Handled) { Handled = true; };
    servicepages::RouteScriptBoxes(WebBrowserEx);
    showGuide();
}

// Defined here, where THTMLNavigate is a complete type, because the unique_ptr member has to
// delete it.
TFrmGuideMap::~TFrmGuideMap() = default;

QString TFrmGuideMap::GuidePage()
{
    // The path is joined as it stands, so GetHtmlPath must end with a separator. Without Settings
    // the result is empty and showGuide falls back to the notice.
    return Settings ? Settings->GetHtmlPath() + QStringLiteral("guide/guide.htm") : QString();
}

void TFrmGuideMap::showGuide()
{
    const QString page = GuidePage();
    if (!page.isEmpty() && QFileInfo(page).isFile())
        WebBrowserEx->NavigateUrl(QUrl::fromLocalFile(page).toString());
    else
        WebBrowserEx->LoadHtmlString(servicepages::NoticePage(QStringLiteral("系统文件丢失，您可能需要重新安装软件。"), GetTitle()));
}

void TFrmGuideMap::RefreshData()
{
    TChildForm::RefreshData();
    lblName->setText(GetTitle());
    // A guide that is already displayed is not loaded again.
    if (WebBrowserEx->url() != QUrl::fromLocalFile(GuidePage()))
        showGuide();
}

void TFrmGuideMap::showEvent(QShowEvent *Event)
{
    TChildForm::showEvent(Event);
    WebBrowserEx->setFocus();
}

void TFrmGuideMap::closeEvent(QCloseEvent *Event)
{
    if (!GetCanClose()) {
        Event->ignore();
        return;
    }
    win::PostMessageToWindow(OwnerWnd, UM_PAGECLOSED, PageIndex, PageId);
    hide();
    Event->ignore();
}
