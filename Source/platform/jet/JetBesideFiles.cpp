#include "JetBesideFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

namespace jet {

namespace {

const char *const Suffixes[] = {"-journal", "-wal", "-shm"};

QString problemOf(const QString &name, uid_t bookOwner)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(name).constData(), &st) != 0)
        return QString(); // not there: SQLite makes it itself, without following a link
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("账簿旁的文件 %1 是一个链接，不是当前用户自己的文件").arg(name);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("账簿旁的 %1 不是普通文件").arg(name);
    if (st.st_uid != ::geteuid() && st.st_uid != bookOwner)
        return QStringLiteral("账簿旁的文件 %1 的属主不是当前用户").arg(name);
    if (st.st_nlink != 1)
        return QStringLiteral("账簿旁的文件 %1 还有别的名字（硬链接），不是当前用户自己的文件").arg(name);
    return QString();
}

} // namespace

QString besideFileProblem(const QString &fileName)
{
    // The owner of the database file itself (through a link, as SQLite opens it).
    struct stat book {};
    const uid_t bookOwner = ::stat(QFile::encodeName(fileName).constData(), &book) == 0 ? book.st_uid : ::geteuid();
    QStringList bases{fileName};
    // SQLite keeps the files beside the name it resolves every link of the path to.
    if (const QString resolved = QFileInfo(fileName).canonicalFilePath();
        !resolved.isEmpty() && resolved != QFileInfo(fileName).absoluteFilePath())
        bases << resolved;
    for (const QString &base : std::as_const(bases))
        for (const char *suffix : Suffixes)
            if (QString why = problemOf(base + QLatin1String(suffix), bookOwner); !why.isEmpty())
                return why;
    return QString();
}

void checkBesideFiles(const QString &fileName)
{
    if (const QString why = besideFileProblem(fileName); !why.isEmpty())
        throw EBesideFile(why, SQLITE_CANTOPEN);
}

} // namespace jet
