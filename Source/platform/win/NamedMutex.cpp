#include "NamedMutex.h"

#include "UserFolders.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

namespace win {
namespace {

struct Held
{
    int fd = -1;
    int handles = 0;
};

// The names this process holds, with the number of handles on each.
QMutex g_mutex;
QHash<QString, Held> &heldNames()
{
    static QHash<QString, Held> names;
    return names;
}

struct flock wholeFile(short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return fl;
}

// The lock as it stands on the file: 0 when free, else the process ID its holder wrote into it
// (-1 when unknown).
qint64 holderOnDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    struct flock fl = wholeFile(F_WRLCK);
    qint64 holder = 0;
    if (::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) {
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        bool ok = false;
        holder = n > 0 ? QByteArray(text, int(n)).trimmed().toLongLong(&ok) : 0;
        if (!ok || holder <= 0)
            holder = -1;
    }
    ::close(fd);
    return holder;
}

void writeHolder(int fd)
{
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Without the ID the lock still works; only its sharing with a library's copy is lost.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) < 0)
        return;
}

} // namespace

QString NamedMutex::LockFileFor(const QString &name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_.-]{1,100}$"));
    if (!valid.match(name).hasMatch() || name.startsWith(QLatin1Char('.')))
        return {};
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + name + QStringLiteral(".lock");
}

NamedMutex::NamedMutex(const QString &name) : m_name(name) { TryLock(); }

NamedMutex::~NamedMutex() { Release(); }

bool NamedMutex::TryLock()
{
    if (m_held)
        return true;
    QMutexLocker guard(&g_mutex);
    auto &names = heldNames();
    auto it = names.find(m_name);
    if (it != names.end()) {
        ++it->handles;
        m_held = true;
        return true;
    }
    const QString path = LockFileFor(m_name);
    if (path.isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    struct flock fl = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        ::close(fd);
        // A library linked with its own copy of this unit holds it for this same process: share it,
        // as a second handle on a mutex would.
        if (holderOnDisk(path) == qint64(::getpid())) {
            m_held = true;
            m_sharedWithCopy = true;
            return true;
        }
        return false;
    }
    // The holder's process ID tells a library's copy of this unit that the lock is its process's own.
    writeHolder(fd);
    names.insert(m_name, Held{fd, 1});
    m_held = true;
    return true;
}

void NamedMutex::Release()
{
    if (!m_held)
        return;
    m_held = false;
    if (m_sharedWithCopy) {
        m_sharedWithCopy = false;
        return;
    }
    QMutexLocker guard(&g_mutex);
    auto &names = heldNames();
    auto it = names.find(m_name);
    if (it == names.end())
        return;
    if (--it->handles > 0)
        return;
    // Closing the only descriptor of the description drops its lock. The file stays: removing it
    // could let two processes lock two different files of the same name.
    ::close(it->fd);
    names.erase(it);
}

bool NamedMutex::IsHeldByAnotherProcess(const QString &name)
{
    QMutexLocker guard(&g_mutex);
    // The lock is exclusive: while this process holds it, no other does.
    if (heldNames().contains(name))
        return false;
    const QString path = LockFileFor(name);
    if (path.isEmpty())
        return false;
    const qint64 holder = holderOnDisk(path);
    return holder != 0 && holder != qint64(::getpid());
}

} // namespace win
