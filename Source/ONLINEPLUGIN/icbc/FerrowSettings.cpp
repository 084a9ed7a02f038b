#include "FerrowSettings.h"

#include "LogUtils.h"
#include "PluginSettings.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>

namespace icbc {

namespace {
std::function<void(const QString &)> g_opener;
const QString BuiltInBase = QStringLiteral("https://mybank.icbc.com.cn");
} // namespace

QString SettingsFile()
{
    return plugset::SettingsPath(QStringLiteral("Ferrow.ini"));
}

QString BankBase()
{
    const QSettings s(SettingsFile(), QSettings::IniFormat);
    const QString text = s.value(QStringLiteral("Bank/Address")).toString().trimmed();
    if (text.isEmpty())
        return BuiltInBase;
    const QUrl url(text, QUrl::StrictMode);
    if (!plugset::IsHttpsAddress(url)) {
        // Logged once per value: the address is read at every look at the page.
        static QString refused;
        if (refused != text) {
            refused = text;
            pluglog::Log(QStringLiteral("bank address refused, the bank's own is used"));
        }
        return BuiltInBase;
    }
    return plugset::OriginOf(url);
}

QString BankHost() { return QUrl(BankBase()).host(); }

QString SecureUrl(const QString &Path) { return BankBase() + Path; }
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
           && Url.host().compare(e.host(), Qt::CaseInsensitive) == 0 && Url.port(443) == e.port(443)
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
