#include "GeneratedPages.h"

#include "SettingUT.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace genpages {

namespace {

constexpr QFileDevice::Permissions OwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
    QFileDevice::WriteUser | QFileDevice::ExeUser;
constexpr QFileDevice::Permissions OwnerFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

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
    QFile f(File);
    // A new file is made owner-only; an old one is narrowed before the book's figures go into it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, OwnerFile))
        return false;
    if (!f.setPermissions(OwnerFile))
        return false;
    if (f.write(Bytes) != Bytes.size())
        return false;
    return f.flush();
}

} // namespace genpages
