#include "PluginSettings.h"

#include <QStandardPaths>
#include <QUrl>

namespace plugset {

QString SettingsPath(const QString &FileName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Larkspend/") + FileName;
}

bool IsHttpsAddress(const QUrl &Url)
{
    return Url.isValid() && Url.scheme() == QLatin1String("https") && !Url.host().isEmpty() && Url.userInfo().isEmpty();
}

QString OriginOf(const QUrl &Url)
{
    return Url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

} // namespace plugset
