#include "CcbSettings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace ccbset {
namespace {

int readPause(QSettings &S, const char *Key, int Default)
{
    bool ok = false;
    const int value = S.value(QLatin1String(Key)).toInt(&ok);
    // A day at most: a damaged value never stops the download for good.
    return ok && value >= 0 && value <= 86400000 ? value : Default;
}

} // namespace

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

TPauses Pauses()
{
    QSettings s(SettingsFile(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Pacing"));
    TPauses p;
    p.BankEntry = readPause(s, "BankEntry", p.BankEntry);
    p.Account = readPause(s, "Account", p.Account);
    p.SubAccount = readPause(s, "SubAccount", p.SubAccount);
    p.Statement = readPause(s, "Statement", p.Statement);
    return p;
}

} // namespace ccbset
