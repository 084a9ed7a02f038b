#include "UserFolders.h"

#include "TrustedPath.h"
#include "WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

bool isPrivateFolder(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Makes Path as a folder with mode 0700 (its parents as needed) and returns it when it is a real
// folder of this user closed to others; empty otherwise.
QString privateFolder(const QString &path, bool makeParents)
{
    if (makeParents)
        MakeOwnFolder(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(path) ? path : QString();
}

} // namespace

bool MakeOwnFolder(const QString &Path)
{
    if (Path.isEmpty())
        return false;
    QStringList missing;
    for (QString at = QDir::cleanPath(QDir(Path).absolutePath()); !QFileInfo(at).exists() && !QFileInfo(at).isSymLink();
         at = QFileInfo(at).absolutePath()) {
        missing.prepend(at);
        if (at == QLatin1String("/"))
            break;
    }
    for (const QString &folder : std::as_const(missing)) {
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), 0700) != 0) {
            if (errno != EEXIST)
                return false;
            continue; // made by someone else meanwhile: theirs to keep as it is
        }
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            ::fchmod(fd, 0700);
            ::close(fd);
        }
        // Its name lasts once the folder above it is synced: a file written and synced in it (a
        // backup) would otherwise go with the folder at a power cut.
        SyncPath(QFileInfo(folder).absolutePath());
    }
    return QFileInfo(Path).isDir();
}

bool UsableOwnFolder(const QString &Path, QString *Why)
{
    const QString clean = QDir::cleanPath(QDir(Path).absolutePath());
    const QString shown = QDir::toNativeSeparators(clean);
    QString why;
    errno = 0;
    const int madeErrno = MakeOwnFolder(clean) ? 0 : errno;
    // Without a trailing '/', which would follow a link under the name.
    const int fd = ::open(QFile::encodeName(clean).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    bool usable = false;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        why = RefusalReason(madeErrno); // a folder above that is missing names no reason to act on
    else if (S_ISLNK(st.st_mode))
        why = QStringLiteral("文件夹 %1 是一个链接，不是当前用户自己的文件夹").arg(shown);
    else if (!S_ISDIR(st.st_mode))
        why = QStringLiteral("%1 不是文件夹").arg(shown);
    else if (st.st_uid != ::geteuid())
        why = QStringLiteral("文件夹 %1 的属主不是当前用户").arg(shown);
    else if (QString others; OthersMayWrite(fd, st, &others))
        why = QStringLiteral("文件夹 %1 %2").arg(shown, others);
    else
        usable = true;
    if (fd >= 0)
        ::close(fd);
    if (Why)
        *Why = why;
    return usable;
}

void CloseOwnFolder(const QString &Path, unsigned Keep)
{
    // Without a trailing '/', which would follow a link under the name.
    const int fd = ::open(QFile::encodeName(QDir::cleanPath(Path)).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st{};
    const mode_t keep = mode_t(Keep) & 07755;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777 & ~keep) != 0)
        ::fchmod(fd, st.st_mode & keep);
    ::close(fd);
}

QString RuntimeFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) && QFileInfo(xdg).isDir())
        return QDir::cleanPath(xdg);

    // The shared temporary folder is open to every user: only a folder of our own, closed to
    // others, keeps another user from planting a lock or a socket under our names.
    const QString shared = privateFolder(QDir::tempPath() + QStringLiteral("/larkspend-%1").arg(::geteuid()), false);
    if (!shared.isEmpty())
        return shared;
    // Someone else has that name: the user's own cache folder is out of other users' reach.
    return privateFolder(CacheFolder() + QStringLiteral("/Larkspend/runtime"), true);
}

QString CacheFolder()
{
    const QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!base.isEmpty() && QDir::isAbsolutePath(base))
        return QDir::cleanPath(base);
    return QDir::homePath() + QStringLiteral("/.cache");
}

namespace {
// $Variable when it is an absolute path, else Fallback under the home folder; with "/Larkspend".
QString xdgFolder(const char *Variable, const QString &Fallback)
{
    QString base = qEnvironmentVariable(Variable);
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + Fallback;
    return QDir::cleanPath(base) + QStringLiteral("/Larkspend");
}
} // namespace

QString ConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")); }

QString DataFolder() { return xdgFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")); }

QString ExecutablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ExecutableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(ExecutablePath()).absolutePath();
}

} // namespace win
