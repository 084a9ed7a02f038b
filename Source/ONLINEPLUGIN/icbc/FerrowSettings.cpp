#include "FerrowSettings.h"

#include "LogUtils.h"

#include <QDesktopServices>
#include <QUrl>

namespace icbc {

namespace {
THosts g_hosts;
std::function<void(const QString &)> g_opener;
} // namespace

const THosts &Hosts() { return g_hosts; }
void SetHosts(const THosts &Hosts) { g_hosts = Hosts; }

QString SecureUrl(const QString &Path) { return g_hosts.Scheme + QStringLiteral("://") + g_hosts.SecureHost + Path; }
QString LogonPageUrl() { return SecureUrl(QStringLiteral("/icbc/perbank/index2.jsp")); }
QString LogonServletUrl()
{
    return SecureUrl(QStringLiteral("/servlet/com.icbc.inbs.servlet.ICBCINBSEstablishSessionServlet"));
}
QString TimeoutPageUrl() { return SecureUrl(QStringLiteral("/icbc/perbank/icbcerror.jsp")); }

bool SamePage(const QUrl &Url, const QString &Expected)
{
    const QUrl e(Expected);
    return Url.scheme().compare(e.scheme(), Qt::CaseInsensitive) == 0
           && Url.host().compare(e.host(), Qt::CaseInsensitive) == 0 && Url.port() == e.port()
           && Url.path().compare(e.path(), Qt::CaseInsensitive) == 0;
}

bool OpenLink(const QString &Url)
{
    const QUrl url(Url);
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        pluglog::Log(QStringLiteral("link refused"));
        return false;
    }
    if (g_opener)
        g_opener(Url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

void SetLinkOpener(std::function<void(const QString &Url)> Opener) { g_opener = std::move(Opener); }

} // namespace icbc
