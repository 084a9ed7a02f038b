/*
 * Resolves the plug-in's addresses by reading the ini file afresh for each lookup and falling back
 * to a built-in constant when the value is empty or fails its check. Addresses must pass the https
 * test, while the statement host is matched against a host name pattern. The login address is the
 * resolved bank origin plus a fixed path, so a setting can move only the server.
 */
#include "GalvickSettings.h"

#include "LogUtils.h"
#include "PluginSettings.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

namespace cmb {
namespace {

const QString BuiltInBank = QStringLiteral("https://pbsz.ebank.cmbchina.com");
const QString BuiltInStatementHost = QStringLiteral("cmbchina.com");
const QString BuiltInHelp = QStringLiteral("https://www.tovrin.com.cn/larkspend/onlinehelp/plugin/galvick.htm");
const QString LoginPath = QStringLiteral("/Galvick_GenShell/UI/GenShellPC/Login/Login.aspx");

QString setting(const char *Key)
{
    const QSettings s(SettingsFile(), QSettings::IniFormat);
    return s.value(QLatin1String(Key)).toString().trimmed();
}

// An https address with a host and no user part; anything else is refused (and logged without its query).
bool isSecure(const QUrl &Url, const char *What)
{
    if (plugset::IsHttpsAddress(Url))
        return true;
    pluglog::Log(QStringLiteral("%1 refused, not an https address: %2")
                     .arg(QLatin1String(What),
                          Url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString().left(200)));
    return false;
}

} // namespace

QString SettingsFile()
{
    return plugset::SettingsPath(QStringLiteral("Galvick.ini"));
}

QString BankAddress()
{
    const QString text = setting("Bank/Address");
    if (text.isEmpty())
        return BuiltInBank;
    const QUrl url(text);
    if (!isSecure(url, "bank address"))
        return BuiltInBank;
    return plugset::OriginOf(url);
}

QString LoginUrl() { return BankAddress() + LoginPath; }

QString StatementHost()
{
    // Needs at least two labels joined by dots, each starting and ending with a letter or digit:
    // "a-b.com" passes, "localhost" and "-a.com" do not. An empty setting fails too, so it needs
    // no test of its own.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    const QString host = setting("Bank/StatementHost");
    return host.size() <= 253 && hostName.match(host).hasMatch() ? host : BuiltInStatementHost;
}

QString HelpUrl()
{
    const QString text = setting("Help/Address");
    // The empty test comes first so that a missing key is not logged as a refused address.
    return !text.isEmpty() && isSecure(QUrl(text), "help address") ? text : BuiltInHelp;
}

bool OpenHelp()
{
    const QUrl url(HelpUrl());
    if (!isSecure(url, "help address"))
        return false;
    QDesktopServices::openUrl(url);
    return true;
}

} // namespace cmb
