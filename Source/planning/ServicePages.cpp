#include "ServicePages.h"

#include "WebService.h"

#include "GlobalVar.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include "WebBrowserEx.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace servicepages {

QString ServiceRoot()
{
    QString base = Settings ? Settings->ServiceURL() : DefaultServiceURL();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl root(base, QUrl::StrictMode);
    if (!market::IsAllowedAddress(root) || !root.path().isEmpty() || root.hasQuery() || root.hasFragment())
        return QString();
    return base;
}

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

bool IsServicePage(const QUrl &Url)
{
    const QUrl root(ServiceRoot());
    if (!root.isValid() || root.host().isEmpty() || !TLinkRoutes::IsWebAddress(Url))
        return false;
    return Url.scheme().compare(root.scheme(), Qt::CaseInsensitive) == 0
        && Url.host().compare(root.host(), Qt::CaseInsensitive) == 0 && Url.port(-1) == root.port(-1)
        && Url.userInfo().isEmpty();
}

std::function<void(const QUrl &)> &DesktopOpener()
{
    static std::function<void(const QUrl &)> opener = [](const QUrl &Url) { QDesktopServices::openUrl(Url); };
    return opener;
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
    Web->OnBeforeNavigate = [](const QUrl &, const QUrl &Target, QWebEnginePage::NavigationType Type, bool IsMainFrame,
                               bool &Cancel) {
        if (Type == QWebEnginePage::NavigationTypeReload || Type == QWebEnginePage::NavigationTypeBackForward)
            return;
        const bool clicked = Type == QWebEnginePage::NavigationTypeLinkClicked || Type == QWebEnginePage::NavigationTypeFormSubmitted;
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
        if (IsMainFrame && clicked && TLinkRoutes::IsWebAddress(Target) && DesktopOpener())
            DesktopOpener()(Target);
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
