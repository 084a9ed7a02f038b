#include "JetBesideFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace jet {

namespace {

// The account of Uid: its name and primary group; false when it has none.
bool accountOf(uid_t Uid, QString &Name, gid_t &Group, std::vector<char> &Buffer)
{
    struct passwd pw {};
    struct passwd *found = nullptr;
    Buffer.resize(16384);
    while (::getpwuid_r(Uid, &pw, Buffer.data(), Buffer.size(), &found) == ERANGE && Buffer.size() < (1u << 20))
        Buffer.resize(Buffer.size() * 2);
    if (!found)
        return false;
    Name = QString::fromLocal8Bit(pw.pw_name);
    Group = pw.pw_gid;
    return true;
}

// Whether Uid is a member of Gid: its primary group, or one that any entry of the group database
// lists it in.
bool isMemberOf(uid_t Uid, gid_t Gid)
{
    std::vector<char> buffer;
    QString name;
    gid_t primary = 0;
    if (!accountOf(Uid, name, primary, buffer))
        return false;
    if (primary == Gid)
        return true;
    const QByteArray user = name.toLocal8Bit();
    std::vector<gid_t> groups(64);
    int count = static_cast<int>(groups.size());
    while (::getgrouplist(user.constData(), primary, groups.data(), &count) < 0) {
        if (count <= static_cast<int>(groups.size()))
            return false;
        groups.resize(static_cast<size_t>(count));
    }
    groups.resize(static_cast<size_t>(count));
    return std::find(groups.begin(), groups.end(), Gid) != groups.end();
}

// Whether Uid may write Book already: its owner, or a member of its group when the group may write
// it. A file of such a user beside the book lends them nothing they do not have.
bool mayWriteBook(uid_t Uid, const struct stat &Book)
{
    if (Uid == Book.st_uid)
        return true;
    return (Book.st_mode & S_IWGRP) != 0 && isMemberOf(Uid, Book.st_gid);
}

QString ownerName(uid_t Uid)
{
    std::vector<char> buffer;
    QString name;
    gid_t group = 0;
    return accountOf(Uid, name, group, buffer) ? name : QString::number(Uid);
}

QString problemOf(const QString &name, const struct stat *book)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(name).constData(), &st) != 0)
        return QString(); // not there: SQLite makes it itself, without following a link
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("账簿旁的文件 %1 是一个链接，不是当前用户自己的文件").arg(name);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("账簿旁的 %1 不是普通文件").arg(name);
    if (st.st_uid != ::geteuid() && !(book && mayWriteBook(st.st_uid, *book)))
        return QStringLiteral("账簿旁的文件 %1 的属主 %2 不是当前用户，也不能写入这个账簿").arg(name, ownerName(st.st_uid));
    if (st.st_nlink != 1)
        return QStringLiteral("账簿旁的文件 %1 还有别的名字（硬链接），不是当前用户自己的文件").arg(name);
    return QString();
}

// SQLite's default file layer (the one the process began with).
sqlite3_vfs *&besideBaseVfs()
{
    static sqlite3_vfs *base = nullptr;
    return base;
}

// The open of a rollback journal or a write-ahead log, under the rule above: SQLite opens them by
// name whenever it needs them, also long after the database itself was checked (a close that leaves
// WAL mode looks for a hot journal, and would play back and remove whatever stands under the name).
int besideOpen(sqlite3_vfs *, const char *zName, sqlite3_file *file, int flags, int *outFlags)
{
    sqlite3_vfs *base = besideBaseVfs();
    if (zName && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) != 0) {
        const QString name = QFile::decodeName(zName);
        for (const char *suffix : BesideSuffixes) {
            if (!name.endsWith(QLatin1String(suffix)))
                continue;
            const QString database = name.left(name.size() - int(std::strlen(suffix)));
            struct stat book {};
            const bool bookThere = ::stat(QFile::encodeName(database).constData(), &book) == 0;
            if (const QString why = problemOf(name, bookThere ? &book : nullptr); !why.isEmpty()) {
                file->pMethods = nullptr;
                sqlite3_log(SQLITE_CANTOPEN, "%s", why.toUtf8().constData());
                return SQLITE_CANTOPEN;
            }
            break;
        }
    }
    return base->xOpen(base, zName, file, flags, outFlags);
}

sqlite3_vfs &besideVfs()
{
    static sqlite3_vfs layer = [] {
        sqlite3_vfs copy = *besideBaseVfs();
        copy.zName = "larkspend-beside";
        copy.pNext = nullptr;
        copy.xOpen = &besideOpen;
        return copy;
    }();
    return layer;
}

// Before any database of the process is opened.
[[maybe_unused]] const bool besideLayerInstalled = (InstallBesideFileLayer(), true);

} // namespace

void InstallBesideFileLayer()
{
    static std::once_flag once;
    std::call_once(once, [] {
        besideBaseVfs() = sqlite3_vfs_find(nullptr);
        if (besideBaseVfs())
            sqlite3_vfs_register(&besideVfs(), 1);
    });
}

QString besideFileProblem(const QString &fileName)
{
    // The database file itself (through a link, as SQLite opens it).
    struct stat book {};
    const bool bookThere = ::stat(QFile::encodeName(fileName).constData(), &book) == 0;
    QStringList bases{fileName};
    // SQLite keeps the files beside the name it resolves every link of the path to.
    if (const QString resolved = QFileInfo(fileName).canonicalFilePath();
        !resolved.isEmpty() && resolved != QFileInfo(fileName).absoluteFilePath())
        bases << resolved;
    for (const QString &base : std::as_const(bases))
        for (const char *suffix : BesideSuffixes)
            if (QString why = problemOf(base + QLatin1String(suffix), bookThere ? &book : nullptr); !why.isEmpty())
                return why;
    return QString();
}

void checkBesideFiles(const QString &fileName)
{
    if (const QString why = besideFileProblem(fileName); !why.isEmpty())
        throw EBesideFile(why, SQLITE_CANTOPEN);
}

} // namespace jet
