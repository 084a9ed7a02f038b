#include "JetWorkFile.h"

#include "JetError.h"

#include "Leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

int maxDatabasePathBytes()
{
    const sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    return (vfs ? vfs->mxPathname : 512) - int(std::strlen("-journal"));
}

WorkFile::WorkFile(const QString &target, const QString &suffix)
{
    const QFileInfo info(target);
    QByteArray name = QFile::encodeName(info.absolutePath() + QStringLiteral("/~$") + info.fileName()
                                        + QStringLiteral(".XXXXXX") + suffix);
    const int fd = ::mkostemps(name.data(), int(QFile::encodeName(suffix).size()), O_CLOEXEC);
    if (fd < 0)
        throw Error(QStringLiteral("无法在 %1 中创建临时文件：%2")
                        .arg(QDir::toNativeSeparators(info.absolutePath()), QString::fromLocal8Bit(std::strerror(errno))));
    // A new file of a unique name: nobody else can hold it yet.
    ::flock(fd, LOCK_EX | LOCK_NB);
    m_fd = fd;
    m_fileName = QFile::decodeName(name);
}

WorkFile::~WorkFile() { release(); }

void WorkFile::holdAgain()
{
    const int fd = ::open(QFile::encodeName(m_fileName).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    ::flock(fd, LOCK_EX | LOCK_NB);
    release();
    m_fd = fd;
}

void WorkFile::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

QStringList removeStaleWorkFiles(const QString &folder, const QString &targetPattern)
{
    return RemoveStaleWorkFiles(folder, targetPattern);
}

} // namespace jet
