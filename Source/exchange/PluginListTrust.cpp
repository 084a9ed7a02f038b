/*
 * Holds one library file from the trust check to the mapping, all through one descriptor. Open
 * must succeed before Load, and Load before Resolve; Id stays readable after Unload. Closing rests
 * on m_keep: once a mapping has to outlive the object, its descriptor is left open so that no
 * later file can take the same /proc/self/fd name.
 */
#include "PluginListTrust.h"

#include "TrustedPath.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// 2 s and 5 ns become 2000000005; the cast comes first so that the product is computed in 64 bits.
qint64 timespecNanoseconds(const struct timespec &Time) { return qint64(Time.tv_sec) * 1000000000 + Time.tv_nsec; }

QByteArray procName(int Fd) { return "/proc/self/fd/" + QByteArray::number(Fd); }

} // namespace

bool IsTrustedPluginFolder(const QString &Folder, QString *Why)
{
    return win::IsTrustedFolder(Folder, Why);
}

TPluginFile::~TPluginFile() { close(); }

TPluginFile::TPluginFile(TPluginFile &&Other) noexcept
    : m_fd(std::exchange(Other.m_fd, -1)), m_handle(std::exchange(Other.m_handle, nullptr)),
      m_keep(std::exchange(Other.m_keep, false)), m_id(Other.m_id)
{
}

TPluginFile &TPluginFile::operator=(TPluginFile &&Other) noexcept
{
    if (this != &Other) {
        close();
        m_fd = std::exchange(Other.m_fd, -1);
        m_handle = std::exchange(Other.m_handle, nullptr);
        m_keep = std::exchange(Other.m_keep, false);
        m_id = Other.m_id;
    }
    return *this;
}

bool TPluginFile::Open(const QString &Path)
{
    // An earlier file is let go first, so after a failed Open the object holds no file at all.
    close();
    // The path as written: a link on it is checked where it lies, not skipped by resolving it.
    const QString name = win::NamePart(Path);
    if (Path.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    const int fd = win::OpenTrustedFile(Path);
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_fd = fd;
    // The inode tells a replaced file from the old one, and the size and times tell a rewritten
    // one, although the path is the same.
    m_id = {st.st_dev, st.st_ino, st.st_size, timespecNanoseconds(st.st_mtim), timespecNanoseconds(st.st_ctim)};
    return true;
}

bool TPluginFile::Load(bool Keep)
{
    if (m_handle)
        return true;
    if (m_fd < 0)
        return false;
    m_handle = ::dlopen(procName(m_fd).constData(), RTLD_LAZY | RTLD_LOCAL | (Keep ? RTLD_NODELETE : 0));
    // A failed dlopen leaves m_keep false, so the descriptor is still closed later.
    m_keep = Keep && m_handle;
    return m_handle != nullptr;
}

void *TPluginFile::Resolve(const char *Symbol) const { return m_handle ? ::dlsym(m_handle, Symbol) : nullptr; }

void TPluginFile::Unload()
{
    if (!m_handle || m_keep)
        return;
    ::dlclose(m_handle);
    m_handle = nullptr;
    // A library the loader cannot unmap (it holds unique symbols) stays known by its /proc name: that
    // name must then never stand for another file, so the descriptor stays open.
    if (void *still = ::dlopen(procName(m_fd).constData(), RTLD_LAZY | RTLD_NOLOAD)) {
        ::dlclose(still);
        m_keep = true;
    }
}

void TPluginFile::close()
{
    Unload();
    if (m_fd >= 0 && !m_keep)
        ::close(m_fd);
    m_fd = -1;
    m_handle = nullptr;
    m_keep = false;
}
