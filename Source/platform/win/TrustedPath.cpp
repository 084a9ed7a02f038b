#include "TrustedPath.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStringList>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <acl/libacl.h> // after sys/acl.h, whose types it uses
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace win {

namespace {

constexpr int MaxLinks = 40; // as the kernel allows on one path

bool ownedByRootOrUser(const struct stat &St) { return St.st_uid == 0 || St.st_uid == ::getuid(); }

// Runs the reentrant look-up Call(buffer, size) with Buffer grown while the call finds it too small.
template<typename Lookup>
void lookUp(std::vector<char> &Buffer, Lookup Call)
{
    Buffer.resize(16384);
    while (Call(Buffer.data(), Buffer.size()) == ERANGE && Buffer.size() < (1u << 20))
        Buffer.resize(Buffer.size() * 2);
}

// Walks a database from where it stands with its reentrant NextEntry(entry, buffer, size, &found),
// Buffer grown while an entry does not fit, until Visit(entry) returns false or the entries end.
template<typename Entry, typename Next, typename Visit>
void walkEntries(std::vector<char> &Buffer, Next NextEntry, Visit Visitor)
{
    Entry entry{};
    Entry *found = nullptr;
    for (;;) {
        const int error = NextEntry(&entry, Buffer.data(), Buffer.size(), &found);
        if (error == ERANGE && Buffer.size() < (1u << 20)) {
            Buffer.resize(Buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found || !Visitor(static_cast<const Entry &>(entry)))
            return;
    }
}

// The account of Uid; false when it has none.
bool accountOf(uid_t Uid, QString *Name = nullptr)
{
    std::vector<char> buffer;
    struct passwd pw{};
    struct passwd *found = nullptr;
    lookUp(buffer, [&](char *Data, size_t Size) { return ::getpwuid_r(Uid, &pw, Data, Size, &found); });
    if (!found)
        return false;
    if (Name)
        *Name = QString::fromLocal8Bit(pw.pw_name);
    return true;
}

bool isAccountOf(const char *Name, uid_t Uid)
{
    std::vector<char> buffer;
    struct passwd pw{};
    struct passwd *found = nullptr;
    lookUp(buffer, [&](char *Data, size_t Size) { return ::getpwnam_r(Name, &pw, Data, Size, &found); });
    return found && pw.pw_uid == Uid;
}

// Whether Gid has members and all of them are Owner: the names every entry of the group database
// with that number lists (a database may hold one number under several names), and every account
// whose primary group it is. The name of the group (or of the entry that lists another account) goes
// to *Name.
bool onlyMemberIs(gid_t Gid, uid_t Owner, QString *Name)
{
    std::vector<char> buffer;
    struct group gr{};
    struct group *found = nullptr;
    lookUp(buffer, [&](char *Data, size_t Size) { return ::getgrgid_r(Gid, &gr, Data, Size, &found); });
    if (!found)
        return false;
    *Name = QString::fromLocal8Bit(gr.gr_name);
    int members = 0;
    for (char **member = gr.gr_mem; member && *member; ++member, ++members)
        if (!isAccountOf(*member, Owner))
            return false;
    // The walks through the databases are one for the whole process.
    static QMutex walking;
    const QMutexLocker lock(&walking);
    std::vector<char> entry(16384);
    bool alone = true;
    // The look-up above gives the first entry of the number only.
    ::setgrent();
    walkEntries<struct group>(entry, ::getgrent_r, [&](const struct group &Other) {
        for (char **member = Other.gr_mem; Other.gr_gid == Gid && member && *member; ++member, ++members) {
            if (!isAccountOf(*member, Owner)) {
                *Name = QString::fromLocal8Bit(Other.gr_name);
                alone = false;
            }
        }
        return alone;
    });
    ::endgrent();
    if (!alone)
        return false;
    ::setpwent();
    walkEntries<struct passwd>(entry, ::getpwent_r, [&](const struct passwd &Pw) {
        if (Pw.pw_gid == Gid) {
            ++members;
            alone = Pw.pw_uid == Owner;
        }
        return alone;
    });
    ::endpwent();
    return alone && members > 0;
}

// Whether members of Gid other than Owner may write, as the group that owns a file or as one its
// ACL names; *Why then says so, after Prefix.
bool groupOthersMayWrite(gid_t Gid, uid_t Owner, const QString &Prefix, QString *Why)
{
    QString group;
    if (onlyMemberIs(Gid, Owner, &group))
        return false;
    QString owner;
    *Why = Prefix
        + (group.isEmpty() ? QStringLiteral("可被组 %1 写入").arg(Gid)
           : accountOf(Owner, &owner) ? QStringLiteral("可被组 %1 中 %2 以外的用户写入").arg(group, owner)
                                      : QStringLiteral("可被组 %1 写入").arg(group));
    return true;
}

// The access ACL of what Fd holds open (an O_PATH descriptor too); null with errno set when it cannot
// be read. A file without one gives the ACL its mode bits make.
acl_t accessAcl(int Fd)
{
    acl_t acl = ::acl_get_fd(Fd);
    if (!acl && errno == EBADF) {
        // A kernel that reads no attributes through an O_PATH descriptor reads them through its name.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(Fd);
        acl = ::acl_get_file(self.constData(), ACL_TYPE_ACCESS);
    }
    return acl;
}

bool mayWrite(acl_entry_t Entry)
{
    acl_permset_t perms = nullptr;
    return ::acl_get_permset(Entry, &perms) == 0 && ::acl_get_perm(perms, ACL_WRITE) == 1;
}

// Whether an entry of the ACL lets someone but Owner (and root) write, through the mask; Why says who.
bool aclOthersMayWrite(acl_t Acl, uid_t Owner, gid_t Group, QString *Why)
{
    const QString listed = QStringLiteral("按访问控制列表");
    std::vector<acl_entry_t> entries;
    bool maskWrites = true; // without named entries there is no mask
    acl_entry_t entry = nullptr;
    for (int at = ACL_FIRST_ENTRY; ::acl_get_entry(Acl, at, &entry) == 1; at = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (::acl_get_tag_type(entry, &tag) != 0)
            continue;
        if (tag == ACL_MASK)
            maskWrites = mayWrite(entry);
        else if (tag == ACL_GROUP_OBJ || tag == ACL_USER || tag == ACL_GROUP)
            entries.push_back(entry);
    }
    if (!maskWrites)
        return false;
    // The group that owns the file first, in the words it has without an ACL.
    for (const bool owning : {true, false}) {
        for (acl_entry_t e : entries) {
            acl_tag_t tag = ACL_UNDEFINED_TAG;
            ::acl_get_tag_type(e, &tag);
            if ((tag == ACL_GROUP_OBJ) != owning || !mayWrite(e))
                continue;
            if (tag == ACL_GROUP_OBJ) {
                if (groupOthersMayWrite(Group, Owner, QString(), Why))
                    return true;
                continue;
            }
            void *qualifier = ::acl_get_qualifier(e);
            if (!qualifier)
                continue;
            const unsigned id = tag == ACL_USER ? unsigned(*static_cast<uid_t *>(qualifier))
                                                : unsigned(*static_cast<gid_t *>(qualifier));
            ::acl_free(qualifier);
            if (tag == ACL_GROUP) {
                if (groupOthersMayWrite(gid_t(id), Owner, listed, Why))
                    return true;
            } else if (id != Owner && id != 0) {
                QString user;
                *Why = listed + QStringLiteral("可被用户 %1 写入").arg(accountOf(uid_t(id), &user) ? user : QString::number(id));
                return true;
            }
        }
    }
    return false;
}

bool othersMayWrite(int Fd, const struct stat &St, const QString &Name, QString *Why)
{
    QString why;
    if (!OthersMayWrite(Fd, St, &why))
        return false;
    if (Why)
        *Why = QStringLiteral("%1 %2").arg(Name, why);
    return true;
}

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
    if (!Last && st.st_uid == 0 && (st.st_mode & S_ISVTX))
        return true;
    return !othersMayWrite(Fd, st, QStringLiteral("文件夹 %1").arg(Name), Why);
}

QStringList components(const QString &Path) { return Path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

} // namespace

bool OthersMayWrite(int Fd, const struct stat &St, QString *Why)
{
    QString why;
    bool others = false;
    if (St.st_mode & S_IWOTH) {
        why = QStringLiteral("可被所有用户写入");
        others = true;
    } else if (St.st_mode & S_IWGRP) {
        // Under an ACL the group bits are its mask: what they let through goes to the owning group
        // and to every user and group the ACL names.
        if (const acl_t acl = accessAcl(Fd)) {
            others = aclOthersMayWrite(acl, St.st_uid, St.st_gid, &why);
            ::acl_free(acl);
        } else if (errno == ENOTSUP) {
            others = groupOthersMayWrite(St.st_gid, St.st_uid, QString(), &why);
        } else {
            why = QStringLiteral("的访问控制列表无法读取");
            others = true;
        }
    }
    if (Why)
        *Why = why;
    return others;
}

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
    else
        othersMayWrite(fd, st, File, &why);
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
