#include "TrustedPath.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace win {

namespace {

constexpr int MaxLinks = 40; // as the kernel allows on one path

bool ownedByRootOrUser(const struct stat &St) { return St.st_uid == 0 || St.st_uid == ::getuid(); }

bool writableByOthers(const struct stat &St) { return (St.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

QString absolute(const QString &Path)
{
    return Path.startsWith(QLatin1Char('/')) ? Path : QDir::currentPath() + QLatin1Char('/') + Path;
}

// Whether the folder open as Fd may be on the path; Last: the folder asked for itself.
bool trustedFolder(int Fd, bool Last, const QString &Name, QString *Why)
{
    struct stat st{};
    if (::fstat(Fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (Why)
            *Why = QStringLiteral("%1 不是文件夹").arg(Name);
        return false;
    }
    if (!ownedByRootOrUser(st)) {
        if (Why)
            *Why = QStringLiteral("文件夹 %1 的属主不是root或当前用户").arg(Name);
        return false;
    }
    // Above the folder asked for, a folder open to all is taken only as root's sticky one (/tmp).
    if (writableByOthers(st) && !(!Last && st.st_uid == 0 && (st.st_mode & S_ISVTX))) {
        if (Why)
            *Why = QStringLiteral("文件夹 %1 可被组或其他用户写入").arg(Name);
        return false;
    }
    return true;
}

QStringList components(const QString &Path) { return Path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

} // namespace

QString FolderPart(const QString &Path)
{
    const QString path = absolute(Path);
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    return cut <= 0 ? QStringLiteral("/") : path.left(cut);
}

QString NamePart(const QString &Path) { return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1); }

int OpenTrustedFolder(const QString &Folder, QString *Why)
{
    if (Folder.isEmpty()) {
        if (Why)
            *Why = QStringLiteral("没有文件夹");
        return -1;
    }
    QStringList pending = components(absolute(Folder));
    QString walked = QStringLiteral("/");
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || !trustedFolder(fd, pending.isEmpty(), walked, Why)) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    int links = 0;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name == QLatin1String("."))
            continue;
        const QString here = QDir(walked).filePath(name);
        const int next = ::openat(fd, QFile::encodeName(name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st{};
        if (next < 0 || ::fstat(next, &st) != 0) {
            if (next >= 0)
                ::close(next);
            ::close(fd);
            if (Why)
                *Why = QStringLiteral("%1 不存在").arg(here);
            return -1;
        }
        if (S_ISLNK(st.st_mode)) {
            // The link lies in a folder that passed; its owner decides where it leads.
            char target[PATH_MAX];
            const ssize_t size = ownedByRootOrUser(st) && ++links <= MaxLinks
                ? ::readlinkat(next, "", target, sizeof target)
                : -1;
            ::close(next);
            if (size <= 0 || size >= ssize_t(sizeof target)) {
                ::close(fd);
                if (Why)
                    *Why = QStringLiteral("链接 %1 的属主不是root或当前用户").arg(here);
                return -1;
            }
            const QString to = QFile::decodeName(QByteArray(target, int(size)));
            pending = components(to) + pending;
            if (to.startsWith(QLatin1Char('/'))) {
                ::close(fd);
                walked = QStringLiteral("/");
                fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (fd < 0 || !trustedFolder(fd, pending.isEmpty(), walked, Why)) {
                    if (fd >= 0)
                        ::close(fd);
                    return -1;
                }
            }
            continue;
        }
        ::close(fd);
        fd = next;
        walked = here;
        if (!trustedFolder(fd, pending.isEmpty(), walked, Why)) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

bool IsTrustedFolder(const QString &Folder, QString *Why)
{
    const int fd = OpenTrustedFolder(Folder, Why);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int OpenTrustedFile(const QString &File, QString *Why)
{
    const int folder = OpenTrustedFolder(FolderPart(File), Why);
    if (folder < 0)
        return -1;
    // No link, and no pipe or device that would hold the open.
    int fd = ::openat(folder, QFile::encodeName(NamePart(File)).constData(),
                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    ::close(folder);
    struct stat st{};
    const bool statted = fd >= 0 && ::fstat(fd, &st) == 0;
    QString why;
    if (!statted)
        why = QStringLiteral("%1 不存在或是链接").arg(File);
    else if (!S_ISREG(st.st_mode))
        why = QStringLiteral("%1 不是普通文件").arg(File);
    else if (!ownedByRootOrUser(st))
        why = QStringLiteral("%1 的属主不是root或当前用户").arg(File);
    else if (writableByOthers(st))
        why = QStringLiteral("%1 可被组或其他用户写入").arg(File);
    if (Why)
        *Why = why;
    if (!why.isEmpty() && fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

bool IsTrustedFile(const QString &File, QString *Why)
{
    const int fd = OpenTrustedFile(File, Why);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace win
