#include "MarketFolders.h"

#include "SettingUT.h"
#include "TrustedPath.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace market {

namespace {

QString stripSlash(QString Path)
{
    while (Path.size() > 1 && (Path.endsWith(QLatin1Char('/')) || Path.endsWith(QLatin1Char('\\'))))
        Path.chop(1);
    return Path;
}

// Folder under the installation when it takes files, else RelativePath under the user's data folder.
QString chosen(const QString &InstallFolder, const QString &RelativePath)
{
    if (!InstallFolder.isEmpty() && CanWriteInto(InstallFolder))
        return InstallFolder;
    return TSettings::UserDataFolder() + QLatin1Char('/') + RelativePath;
}

} // namespace

bool CanWriteInto(const QString &Folder)
{
    if (Folder.isEmpty() || !QDir().mkpath(Folder) || !QFileInfo(Folder).isDir())
        return false;
    QTemporaryFile probe(Folder + QStringLiteral("/.probe-XXXXXX"));
    return probe.open();
}

QString StockCacheFolder()
{
    const QString install = Settings ? stripSlash(Settings->GetDataPath()) + QStringLiteral("/Stock") : QString();
    return chosen(install, QStringLiteral("Data/Stock"));
}

QString InfoFolder()
{
    // The pages are swapped in whole beside the folder, so its parent must take files; and it must
    // be one nobody else may write, or another user could swap the pages (or the old folder that is
    // removed after the swap) for something of their own.
    const QString html = Settings ? stripSlash(Settings->GetHtmlPath()) : QString();
    if (!html.isEmpty() && CanWriteInto(html) && win::IsTrustedFolder(html)) {
        const QFileInfo info(html + QStringLiteral("/info"));
        if (!info.exists() || (info.isDir() && !info.isSymLink()))
            return info.filePath();
    }
    return TSettings::UserDataFolder() + QStringLiteral("/html/info");
}

} // namespace market
