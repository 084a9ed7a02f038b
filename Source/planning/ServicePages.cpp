#include "ServicePages.h"

#include "WebService.h"

#include "GlobalVar.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include "WebBrowserEx.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace servicepages {

QString ServiceRoot() { return market::ServiceRoot(); }

QString KnowledgeBaseAddress()
{
    const QString root = ServiceRoot();
    return root.isEmpty() ? QString() : root + QStringLiteral("/Default.aspx?productid=1&ver=5.60&from=software");
}

QString CaseListAddress(bool ListOnly)
{
    const QString root = ServiceRoot();
    if (root.isEmpty())
        return QString();
    const QString code = DateCode.isEmpty() ? ReadDateCode() : DateCode;
    QUrl url(root + QStringLiteral("/caselist/login.aspx"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("p"), QStringLiteral("0003"));
    query.addQueryItem(QStringLiteral("v"), QStringLiteral("5.60.") + QString::fromLatin1(QUrl::toPercentEncoding(code)));
    if (ListOnly)
        query.addQueryItem(QStringLiteral("lts"), QStringLiteral("1"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

bool IsServicePage(const QUrl &Url) { return TLinkRoutes::IsWebAddress(Url) && market::IsServiceAddress(Url); }

std::function<void(const QUrl &)> &DesktopOpener()
{
    static std::function<void(const QUrl &)> opener = [](const QUrl &Url) { QDesktopServices::openUrl(Url); };
    return opener;
}

namespace {
const char *const NoticeShown = "ServiceNoticeShown";
}

void ShowNoticeOnFailedLoad(TWebBrowserEx *Web, const QString &Text, const QString &Title)
{
    QObject::connect(Web, &TWebBrowserEx::LoadFailed, Web, [Web, Text, Title](int) {
        Web->setProperty(NoticeShown, true);
        Web->LoadHtmlString(NoticePage(Text, Title));
    });
}

void LoadServicePage(TWebBrowserEx *Web, const QString &Address, const QString &Text, const QString &Title)
{
    Web->setProperty(NoticeShown, Address.isEmpty());
    if (Address.isEmpty())
        Web->LoadHtmlString(NoticePage(Text, Title));
    else
        Web->NavigateUrl(Address);
}

bool ShowsNotice(const TWebBrowserEx *Web) { return Web->property(NoticeShown).toBool(); }

bool IsServiceMessage(const TWebBrowserEx *Web)
{
    return Web->ShowsSuccessPage() && IsServicePage(Web->url()) && IsServicePage(Web->MessageOrigin());
}

void RouteScriptBoxes(TWebBrowserEx *Web)
{
    Web->OnShowMessage = [](const QString &Text, const QString &, quint32 Type, int &Result, bool &Handled) {
        Result = AppMessageBox(Text, ProductTitle(), int(Type)) == IDOK ? IdOk : IdCancel;
        Handled = true;
    };
}

void RouteServiceLinks(TWebBrowserEx *Web)
{
    Web->OnBeforeNavigate = [Web](const QUrl &, const QUrl &Target, TWebBrowserEx::NavigationType Type, bool IsMainFrame,
                                  bool &Cancel) {
        if (Type == TWebBrowserEx::NavigationTypeReload || Type == TWebBrowserEx::NavigationTypeBackForward)
            return;
        const bool clicked =
            Type == TWebBrowserEx::NavigationTypeLinkClicked || Type == TWebBrowserEx::NavigationTypeFormSubmitted;
        // The program's own notice pages come as text, never from a page's link.
        if (!clicked && (Target.scheme() == QLatin1String("data") || Target.toString() == QLatin1String("about:blank")))
            return;
        // A program command in a page from outside is never run, nor sent on as an address.
        if (TLinkRoutes::LinkText(Target).contains(QLatin1Char('$'))) {
            Cancel = true;
            return;
        }
        if (IsServicePage(Target))
            return;
        Cancel = true;
        // The user's browser opens only for the user's own click or key, once per action: a
        // page's script that moves or posts by itself opens nothing.
        if (IsMainFrame && clicked && TLinkRoutes::IsWebAddress(Target))
            Web->TakeUserAction([Target](bool Taken) {
                if (Taken && DesktopOpener())
                    DesktopOpener()(Target);
            });
    };
    Web->OnShowContextMenu = [](const QPoint &, bool &Handled) { Handled = true; };
    RouteScriptBoxes(Web);
}

QString NoticePage(const QString &Text, const QString &Title)
{
    return QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head><body bgcolor=\"#FFFFFF\">"
                          "<table width=\"100%\" cellpadding=\"3\" cellspacing=\"5\"><tr><td align=\"left\" valign=\"middle\" "
                          "width=\"100%\"><font face=\"宋体\" size=\"2\">%2</font></td></tr></table></body></html>")
        .arg(Title.toHtmlEscaped(), Text.toHtmlEscaped());
}

} // namespace servicepages
