/*
 * Supplies the settings path and the bank's base address, with a built-in address as fallback.
 */
#include "CcbSettings.h"

#include "PluginSettings.h"

#include <QSettings>
#include <QUrl>

namespace ccbset {

QString SettingsFile()
{
    return plugset::SettingsPath(QStringLiteral("Haspel.ini"));
}

QString BankBase()
{
    static const QString builtIn = QStringLiteral("https://ibsbjstar.ccb.com.cn");
    QSettings s(SettingsFile(), QSettings::IniFormat);
    // A missing key gives an empty URL, which is no https address, so the built-in one is
    // returned.
    const QUrl url(s.value(QStringLiteral("Bank/Address")).toString().trimmed());
    // A user part is dropped, not refused.
    if (!plugset::IsHttpsAddress(url.adjusted(QUrl::RemoveUserInfo)))
        return builtIn;
    return plugset::OriginOf(url);
}

} // namespace ccbset
