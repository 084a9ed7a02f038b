#include "JetWorkFile.h"

#include "JetError.h"
#include "JetHeldFile.h"

#include "Leftovers.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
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
    const QString folder = QDir::cleanPath(info.absolutePath());
    const QByteArray nativeFolder = QFile::encodeName(folder);
    const QByteArray prefix = QFile::encodeName(QStringLiteral("~$") + info.fileName() + QLatin1Char('.'));
    const QByteArray ending = QFile::encodeName(suffix);
    const TNameMaker newName = [&] { return prefix + RandomLetters(6) + ending; };
    const int dirFd = ::open(nativeFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QByteArray name;
    int fd = -1;
    if (dirFd >= 0) {
        // An unnamed file that gets its name once the ledger has it, else a new name recorded first.
        fd = OpenUnnamedFile(dirFd, O_RDWR);
        if (fd >= 0 && !LinkRecordedFile(fd, dirFd, nativeFolder, newName, name, m_record)) {
            ::close(fd);
            fd = -1;
            errno = EOPNOTSUPP;
        }
        if (fd < 0 && NoUnnamedFilesHere(errno))
            fd = CreateRecordedFile(dirFd, nativeFolder, newName, O_RDWR, name, m_record);
        const int why = errno;
        ::close(dirFd);
        errno = why;
    }
    if (fd < 0)
        throw Error(QStringLiteral("无法在 %1 中创建临时文件：%2")
                        .arg(QDir::toNativeSeparators(info.absolutePath()), QString::fromLocal8Bit(std::strerror(errno))));
    m_fd = fd;
    const QByteArray path = nativeFolder + '/' + name;
    m_fileName = QFile::decodeName(path);
    m_held = std::make_unique<HeldName>(path, fd);
    wholefile_test::RunOnTemporary(m_fileName, wholefile_test::TemporaryStep::Made);
}

WorkFile::~WorkFile() { release(); }

int WorkFile::openDatabase(sqlite3 **db, int flags) const
{
    *db = nullptr;
    if (m_fd < 0)
        return SQLITE_CANTOPEN;
    return openHeldDatabase(QFile::encodeName(m_fileName), db, flags);
}

QString WorkFile::databaseUri() const { return heldUri(QFile::encodeName(m_fileName)); }

void WorkFile::copyBytesFrom(const QString &source)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取 %1：%2").arg(source, in.errorString()));
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (!WriteDescriptor(m_fd, m_fileName, chunk.constData(), chunk.size()))
            throw Error(QStringLiteral("无法写入 %1：%2").arg(m_fileName, FileErrorReason(errno)));
    if (in.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("无法读取 %1：%2").arg(source, in.errorString()));
}

bool WorkFile::clearWalMark()
{
    // Bytes 18 and 19 of the header: 2 and 2 in write-ahead-log mode, 1 and 1 in rollback mode.
    constexpr off_t VersionBytes = 18;
    char version[2] = {};
    if (::pread(m_fd, version, 2, VersionBytes) != 2 || version[0] != 2 || version[1] != 2)
        return true;
    const char legacy[2] = {1, 1};
    return ::pwrite(m_fd, legacy, 2, VersionBytes) == 2;
}

bool WorkFile::setMode(unsigned mode) { return ::fchmod(m_fd, mode_t(mode)) == 0; }

bool WorkFile::sync() { return m_counted ? SyncDescriptor(m_fd, m_fileName) : ::fsync(m_fd) == 0; }

bool WorkFile::names(const QByteArray &name) const
{
    struct stat named {};
    struct stat held {};
    return m_fd >= 0 && ::lstat(name.constData(), &named) == 0 && ::fstat(m_fd, &held) == 0 && named.st_dev == held.st_dev
           && named.st_ino == held.st_ino;
}

void WorkFile::remove()
{
    // The record stays only while the file is there under its name (a later clean-up removes it).
    const QByteArray name = QFile::encodeName(m_fileName);
    if (!names(name) || ::unlink(name.constData()) == 0)
        m_record.Drop();
}

void WorkFile::renameOver(const QString &target)
{
    const QByteArray from = QFile::encodeName(m_fileName);
    const QByteArray to = QFile::encodeName(target);
    const auto swapped = [&] {
        return EFileError(QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(target), FileErrorReason(ESTALE)), ESTALE);
    };
    wholefile_test::RunOnTemporary(m_fileName, wholefile_test::TemporaryStep::Renaming);
    if (!names(from))
        throw swapped();
    if (int why = m_counted ? wholefile_test::CountCall(m_fileName) : 0;
        why != 0 || std::rename(from.constData(), to.constData()) != 0) {
        why = why ? why : errno;
        throw EFileError(QStringLiteral("无法替换 %1：%2").arg(QDir::toNativeSeparators(target), FileErrorReason(why)), why);
    }
    // The rename lasts before its record goes.
    if (const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    m_record.Drop();
    if (!names(to))
        throw swapped();
}

void WorkFile::release()
{
    m_held.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace jet
