#include "GeneratedPages.h"

#include "SettingUT.h"
#include "UserFolders.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace genpages {

namespace {

// The pages hold every account name: their folders are the user's alone, made so and closed again
// at each use (a link under the name is never followed).
QString privateFolder(const QString &Path)
{
    const QString path = QDir::cleanPath(Path);
    if (!QFileInfo(path).isDir() && !win::MakeOwnFolder(path))
        return QString();
    if (!QFileInfo(path).isDir())
        return QString();
    win::CloseOwnFolder(path, 0700);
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
    // Written whole (a reader never sees half a page) but not synced: a page is made again from the
    // book whenever it is shown, and its sync on the window's thread would wait for everything else
    // the disk is writing (a book just copied in).
    TWholeFile file(File, TWholeFile::Private);
    file.setUnsynced();
    return file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size() && file.commit();
}

} // namespace genpages
