#include "DialogFiles.h"

#include "ErrProcess.h"

#include <QDir>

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
