#include "GeneratedPages.h"

#include "SettingUT.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace genpages {

namespace {

constexpr QFileDevice::Permissions OwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
    QFileDevice::WriteUser | QFileDevice::ExeUser;

QString privateFolder(const QString &Path)
{
    const QString path = QDir::cleanPath(Path);
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        return QString();
    if (!QFileInfo(path).isDir())
        return QString();
    QFile::setPermissions(path, OwnerFolder);
    return path;
}

} // namespace

QString &FolderOverride()
{
    static QString folder;
    return folder;
}

QString Folder()
{
    return privateFolder(FolderOverride().isEmpty() ? TSettings::UserDataFolder() + QStringLiteral("/Pages")
                                                    : FolderOverride());
}

QString SubFolder(const QString &Name)
{
    const QString root = Folder();
    return root.isEmpty() ? QString() : privateFolder(root + QLatin1Char('/') + Name);
}

bool Write(const QString &File, const QByteArray &Bytes)
{
    // Owner-only from its creation, whatever an old file's mode was: the pages hold the book's figures.
    return WriteWholeFile(File, Bytes, TWholeFile::Private);
}

} // namespace genpages
