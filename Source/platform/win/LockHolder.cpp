#include "LockHolder.h"
#include "TrustedPath.h"

#include <QFile>
#include <QMap>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace win {

namespace {

// A file as the table of locks names it: the device of its file system's superblock and its inode.
struct LockedFile
{
    quint64 dev = 0;
    quint64 ino = 0;
};

// The superblock's device of the mount MountId (/proc/self/mountinfo), which the table of locks
// shows: on some file systems (btrfs subvolumes, overlays) a file's st_dev is another number.
bool mountDevice(quint64 MountId, quint64 &Dev)
{
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : info.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 3 || f.at(0).toULongLong() != MountId)
            continue;
        const QList<QByteArray> numbers = f.at(2).split(':');
        bool majorOk = false;
        bool minorOk = false;
        const unsigned major = numbers.value(0).toUInt(&majorOk);
        const unsigned minor = numbers.value(1).toUInt(&minorOk);
        if (!majorOk || !minorOk)
            return false;
        Dev = makedev(major, minor);
        return true;
    }
    return false;
}

bool lockedFileOf(const QString &File, LockedFile &Out)
{
    struct statx info {};
    if (::statx(AT_FDCWD, QFile::encodeName(File).constData(), AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_MNT_ID, &info) != 0)
        return false;
    Out.ino = info.stx_ino;
    if (!(info.stx_mask & STATX_MNT_ID) || !mountDevice(info.stx_mnt_id, Out.dev))
        Out.dev = makedev(info.stx_dev_major, info.stx_dev_minor);
    return true;
}

// What the process calls itself, without characters that would break a line of a message.
QString programName(pid_t Pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(Pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    QString name = QString::fromLocal8Bit(comm.readAll().trimmed());
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
    return name;
}

TLockHolder holderOf(pid_t Pid)
{
    TLockHolder holder;
    holder.Pid = Pid;
    struct stat info {};
    if (::stat(QFile::encodeName(QStringLiteral("/proc/%1").arg(Pid)).constData(), &info) == 0)
        holder.User = UserName(info.st_uid);
    holder.Program = programName(Pid);
    return holder;
}

} // namespace

QList<TLockHolder> LockHolders(const QStringList &Files)
{
    QList<LockedFile> files;
    for (const QString &file : Files)
        if (LockedFile locked; lockedFileOf(file, locked))
            files << locked;
    QList<TLockHolder> holders;
    QFile table(QStringLiteral("/proc/locks"));
    if (files.isEmpty() || !table.open(QIODevice::ReadOnly))
        return holders;
    // "1: POSIX  ADVISORY  READ 4128 fd:00:1054848 1073741826 1073742335": one lock a line; a
    // process waiting for a lock has "->" after the number, and holds nothing by that line.
    QMap<pid_t, bool> pids;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 8 || f.at(1) != "POSIX")
            continue;
        const QList<QByteArray> where = f.at(5).split(':');
        if (where.size() != 3)
            continue;
        bool ok = false;
        const pid_t pid = pid_t(f.at(4).toLongLong(&ok));
        // A lock of another namespace's process shows none (0).
        if (!ok || pid <= 0 || pid == ::getpid())
            continue;
        const quint64 dev = makedev(where.at(0).toUInt(nullptr, 16), where.at(1).toUInt(nullptr, 16));
        const quint64 ino = where.at(2).toULongLong();
        for (const LockedFile &file : std::as_const(files))
            if (file.dev == dev && file.ino == ino)
                pids.insert(pid, true);
    }
    for (auto it = pids.cbegin(); it != pids.cend(); ++it)
        holders << holderOf(it.key());
    return holders;
}

} // namespace win
