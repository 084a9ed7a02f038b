#include "CcbSettings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace ccbset {

QString SettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Larkspend/Haspel.ini");
}

QString BankBase()
{
    static const QString builtIn = QStringLiteral("https://ibsbjstar.ccb.com.cn");
    QSettings s(SettingsFile(), QSettings::IniFormat);
    const QUrl url(s.value(QStringLiteral("Bank/Address")).toString().trimmed());
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return builtIn;
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

} // namespace ccbset
