#pragma once
// The installation's own HTML pages (data/Html of the sources) laid out into a test's installation.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace shelltest {

// Copies every page into Install's Html folder; false when one cannot be copied.
inline bool copyProgramPages(const QString &Install)
{
    const QString from = QStringLiteral(LARKSPEND_SOURCE_DIR "/data/Html");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = Install + QStringLiteral("/Html/") + file.mid(from.size() + 1);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

} // namespace shelltest
