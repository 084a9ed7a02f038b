#include "DialogFiles.h"

#include "ErrProcess.h"
#include "UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

QStringList FilesWithExtension(const QString &Folder, const QString &Ext)
{
    QStringList names;
    if (Folder.isEmpty())
        return names;
    for (const QFileInfo &entry : QDir(Folder).entryInfoList(QDir::Files))
        if (entry.fileName().endsWith(Ext, Qt::CaseInsensitive))
            names << entry.fileName();
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString ErrorText(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const ELsError *>(&e))
        return own->message;
    return QString::fromLocal8Bit(e.what());
}

QString FailureBoxText(const QString &Head, const std::exception &e, const QString &Reason)
{
    TErrProcess::WriteExceptionLog(e, Head);
    if (Reason.isEmpty())
        return Head + QStringLiteral("：") + ErrorText(e);
    return Head + QStringLiteral("！\n") + Reason;
}

namespace {

// Whether Folder is the "files" folder of a trash: <data home>/Trash, <top>/.Trash/<uid> or
// <top>/.Trash-<uid>.
bool isTrashFiles(const QString &Folder)
{
    const QFileInfo files(Folder);
    if (files.fileName() != QLatin1String("files"))
        return false;
    const QFileInfo trash(files.absolutePath());
    const QString name = trash.fileName();
    return name == QLatin1String("Trash") || name.startsWith(QLatin1String(".Trash-"))
           || QFileInfo(trash.absolutePath()).fileName() == QLatin1String(".Trash");
}

} // namespace

bool MoveFileToTrash(const QString &File)
{
    // The user's trash lives in the data folder, which a fresh account may not have yet.
    win::MakeOwnFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString inTrash;
    if (!QFile::moveToTrash(File, &inTrash))
        return false;
    const QFileInfo moved(inTrash);
    if (isTrashFiles(moved.absolutePath()))
        return true;
    // Not a trash: the file goes back, with the note and the folders made for it.
    const QDir top(QFileInfo(moved.absolutePath()).absolutePath());
    QFile::remove(top.filePath(QStringLiteral("info/") + moved.fileName() + QStringLiteral(".trashinfo")));
    QFile::rename(moved.absoluteFilePath(), File);
    top.rmdir(QStringLiteral("info"));
    top.rmdir(QStringLiteral("files"));
    return false;
}
