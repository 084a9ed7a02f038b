#include "Leftovers.h"

#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Longest first: ".old-wal" also ends in "-wal".
const char *const Journals[] = {".old-wal", ".old-journal", "-wal", "-shm", "-journal"};

// "~$" + target + "." + six letters or digits + a work suffix; the target is the first group.
const QRegularExpression &workName()
{
    static const QRegularExpression re(QStringLiteral("^~\\$(.+)\\.[A-Za-z0-9]{6}\\.(?:tmp|compact|copy)$"));
    return re;
}

QString targetOf(const QString &name)
{
    const QRegularExpressionMatch m = workName().match(name);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Whether Name is a work file of a target that matches Pattern, or a work file of such a work file.
bool belongsTo(const QString &name, const QRegularExpression &pattern)
{
    for (QString target = targetOf(name); !target.isEmpty(); target = targetOf(target))
        if (pattern.match(target).hasMatch())
            return true;
    return false;
}

// This user's own regular file, not a link.
bool isOwnFile(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool removeFile(const QString &path) { return ::unlink(QFile::encodeName(path).constData()) == 0; }

} // namespace

QStringList RemoveStaleWorkFiles(const QString &Folder, const QString &TargetPattern)
{
    const QRegularExpression pattern(QStringLiteral("^(?:") + TargetPattern + QStringLiteral(")$"));
    QStringList removed;
    if (Folder.isEmpty() || !pattern.isValid())
        return removed;
    const QString prefix = QDir::cleanPath(Folder) + QLatin1Char('/');
    const QStringList names = QDir(Folder).entryList({QStringLiteral("~$*")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const QString path = prefix + name;
        if (belongsTo(name, pattern)) {
            const QByteArray native = QFile::encodeName(path);
            if (!isOwnFile(native))
                continue;
            // Taking the hold proves that no live process has it; it is kept while the file goes.
            const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (fd < 0)
                continue;
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
                && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                if (removeFile(path))
                    removed << name;
                for (const char *journal : Journals)
                    if (isOwnFile(QFile::encodeName(path + QLatin1String(journal))) && removeFile(path + QLatin1String(journal)))
                        removed << name + QLatin1String(journal);
            }
            ::close(fd);
            continue;
        }
        // A journal left without its work file (the work file was renamed into place or removed).
        for (const char *journal : Journals) {
            const QLatin1String suffix(journal);
            const QString base = name.endsWith(suffix) ? name.chopped(suffix.size()) : QString();
            if (base.isEmpty() || !belongsTo(base, pattern))
                continue;
            if (!QFileInfo::exists(prefix + base) && isOwnFile(QFile::encodeName(path)) && removeFile(path))
                removed << name;
            break;
        }
    }
    return removed;
}

QStringList RemoveLeftoversIn(const QString &Folder)
{
    QStringList removed = RemoveStaleWorkFiles(Folder, QStringLiteral(".+"));
    const QStringList before = QDir(Folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden, QDir::Name);
    if (!before.isEmpty() && RemoveWholeFileLeftovers(Folder) > 0)
        for (const QString &name : before)
            if (!QFileInfo::exists(QDir(Folder).filePath(name)))
                removed << name;
    return removed;
}
