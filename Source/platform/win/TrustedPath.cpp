#include "TrustedPath.h"

#include "AccessAcl.h"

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

#include <algorithm>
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

// The entry of Uid's account, kept in Buffer; false when it has none.
bool passwdOf(uid_t Uid, struct passwd &Pw, std::vector<char> &Buffer)
{
    struct passwd *found = nullptr;
    lookUp(Buffer, [&](char *Data, size_t Size) { return ::getpwuid_r(Uid, &Pw, Data, Size, &found); });
    return found != nullptr;
}

// The account of Uid; false when it has none.
bool accountOf(uid_t Uid, QString *Name = nullptr)
{
    std::vector<char> buffer;
    struct passwd pw{};
    if (!passwdOf(Uid, pw, buffer))
        return false;
    if (Name)
        *Name = QString::fromLocal8Bit(pw.pw_name);
    return true;
}

// The number of the account Name; false when it has none.
bool uidOf(const char *Name, uid_t &Uid)
{
    std::vector<char> buffer;
    struct passwd pw{};
    struct passwd *found = nullptr;
    lookUp(buffer, [&](char *Data, size_t Size) { return ::getpwnam_r(Name, &pw, Data, Size, &found); });
    if (found)
        Uid = pw.pw_uid;
    return found != nullptr;
}

// Whether Gid has members and every one of them passes Allowed: the names every entry of the group
// database with that number lists (a database may hold one number under several names), and every
// account whose primary group it is. The name of the group (or of the entry that lists a member who
// does not pass) goes to *Name.
template<typename Pass>
bool everyMemberPasses(gid_t Gid, Pass Allowed, QString *Name)
{
    std::vector<char> buffer;
    struct group gr{};
    struct group *found = nullptr;
    lookUp(buffer, [&](char *Data, size_t Size) { return ::getgrgid_r(Gid, &gr, Data, Size, &found); });
    if (!found)
        return false;
    *Name = QString::fromLocal8Bit(gr.gr_name);
    // (entry name, member name) of every entry of the number, then the accounts whose primary group it
    // is; judged once the walks are over (a judge may look groups up itself).
    std::vector<std::pair<QString, QByteArray>> listed;
    for (char **member = gr.gr_mem; member && *member; ++member)
        listed.emplace_back(*Name, QByteArray(*member));
    std::vector<uid_t> primary;
    {
        // The walks through the databases are one for the whole process.
        static QMutex walking;
        const QMutexLocker lock(&walking);
        std::vector<char> entry(16384);
        // The look-up above gives the first entry of the number only.
        ::setgrent();
        walkEntries<struct group>(entry, ::getgrent_r, [&](const struct group &Other) {
            for (char **member = Other.gr_mem; Other.gr_gid == Gid && member && *member; ++member)
                listed.emplace_back(QString::fromLocal8Bit(Other.gr_name), QByteArray(*member));
            return true;
        });
        ::endgrent();
        ::setpwent();
        walkEntries<struct passwd>(entry, ::getpwent_r, [&](const struct passwd &Pw) {
            if (Pw.pw_gid == Gid)
                primary.push_back(Pw.pw_uid);
            return true;
        });
        ::endpwent();
    }
    for (const auto &[entry, member] : listed) {
        uid_t uid = 0;
        if (!uidOf(member.constData(), uid) || !Allowed(uid)) {
            *Name = entry;
            return false;
        }
    }
    for (const uid_t uid : primary)
        if (!Allowed(uid))
            return false;
    return !listed.empty() || !primary.empty();
}

bool mayWrite(acl_entry_t Entry)
{
    acl_permset_t perms = nullptr;
    return ::acl_get_permset(Entry, &perms) == 0 && ::acl_get_perm(perms, ACL_WRITE) == 1;
}

// The entries of Acl that let someone write, through the mask, into Writers.
void readAcl(acl_t Acl, TWriters &Writers)
{
    bool maskWrites = true; // without named entries there is no mask
    std::vector<acl_entry_t> writing;
    acl_entry_t entry = nullptr;
    for (int at = ACL_FIRST_ENTRY; ::acl_get_entry(Acl, at, &entry) == 1; at = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (::acl_get_tag_type(entry, &tag) != 0)
            continue;
        if (tag == ACL_MASK)
            maskWrites = mayWrite(entry);
        else if ((tag == ACL_GROUP_OBJ || tag == ACL_USER || tag == ACL_GROUP) && mayWrite(entry))
            writing.push_back(entry);
    }
    if (!maskWrites)
        return;
    for (acl_entry_t e : writing) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        ::acl_get_tag_type(e, &tag);
        if (tag == ACL_GROUP_OBJ) {
            Writers.GroupWrites = true;
            continue;
        }
        void *qualifier = ::acl_get_qualifier(e);
        if (!qualifier)
            continue;
        if (tag == ACL_USER)
            Writers.Users.push_back(*static_cast<uid_t *>(qualifier));
        else
            Writers.Groups.push_back(*static_cast<gid_t *>(qualifier));
        ::acl_free(qualifier);
    }
}

// Whether Uid is root or one of the writers of Allowed other than everyone.
bool allowedUser(uid_t Uid, const TWriters &Allowed)
{
    if (Uid == 0 || Uid == Allowed.Owner || std::find(Allowed.Users.begin(), Allowed.Users.end(), Uid) != Allowed.Users.end())
        return true;
    if (Allowed.GroupWrites && IsMemberOf(Uid, Allowed.Group))
        return true;
    for (const gid_t group : Allowed.Groups)
        if (IsMemberOf(Uid, group))
            return true;
    return false;
}

// Whether Gid is one of the groups of Allowed, or every member of it is Allowed's; else *Why says so,
// after Prefix.
bool allowedGroup(gid_t Gid, const TWriters &Allowed, const QString &Prefix, const QString &Whose, QString *Why)
{
    if ((Allowed.GroupWrites && Gid == Allowed.Group)
        || std::find(Allowed.Groups.begin(), Allowed.Groups.end(), Gid) != Allowed.Groups.end())
        return true;
    QString group;
    if (everyMemberPasses(Gid, [&](uid_t Uid) { return allowedUser(Uid, Allowed); }, &group))
        return true;
    QString owner;
    *Why = Prefix
        + (group.isEmpty()       ? QStringLiteral("可被组 %1 写入").arg(Gid)
           : !Whose.isEmpty()    ? QStringLiteral("可被组 %1 中不能写入%2的用户写入").arg(group, Whose)
           : accountOf(Allowed.Owner, &owner) ? QStringLiteral("可被组 %1 中 %2 以外的用户写入").arg(group, owner)
                                              : QStringLiteral("可被组 %1 写入").arg(group));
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

// Walks Folder from "/" as its path is written, one component at a time, never resolving the path
// first: every folder reached must pass Judge (Last: the folder asked for itself). A link met on the
// way must pass LinkOwner; it lies in a folder that passed, and its target is then walked the same
// way. The folder as an O_PATH descriptor that the caller closes; -1 when anything fails: Where gets
// the folder or link that failed (Judge's name for it), Why what Judge or the walk said.
template<typename FolderJudge, typename LinkJudge>
int walkFolder(const QString &Folder, FolderJudge Judge, LinkJudge LinkOwner, QString *Where, QString *Why)
{
    QString why;
    QString where;
    const auto failed = [&](int Fd) {
        if (Fd >= 0)
            ::close(Fd);
        if (Where)
            *Where = where;
        if (Why)
            *Why = why;
        return -1;
    };
    if (Folder.isEmpty()) {
        why = QStringLiteral("没有文件夹");
        return failed(-1);
    }
    QStringList pending = components(absolute(Folder));
    QString walked = QStringLiteral("/");
    where = walked;
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || !Judge(fd, pending.isEmpty(), walked, &why))
        return failed(fd);
    int links = 0;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name == QLatin1String("."))
            continue;
        const QString here = QDir(walked).filePath(name);
        where = here;
        const int next = ::openat(fd, QFile::encodeName(name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st{};
        if (next < 0 || ::fstat(next, &st) != 0) {
            if (next >= 0)
                ::close(next);
            why = QStringLiteral("%1 不存在").arg(here);
            return failed(fd);
        }
        if (S_ISLNK(st.st_mode)) {
            // The link lies in a folder that passed; its owner decides where it leads.
            char target[PATH_MAX];
            const ssize_t size = LinkOwner(st) && ++links <= MaxLinks ? ::readlinkat(next, "", target, sizeof target) : -1;
            ::close(next);
            if (size <= 0 || size >= ssize_t(sizeof target)) {
                why = QStringLiteral("链接 %1 的属主不是root或当前用户").arg(here);
                return failed(fd);
            }
            const QString to = QFile::decodeName(QByteArray(target, int(size)));
            pending = components(to) + pending;
            if (to.startsWith(QLatin1Char('/'))) {
                ::close(fd);
                walked = QStringLiteral("/");
                where = walked;
                fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (fd < 0 || !Judge(fd, pending.isEmpty(), walked, &why))
                    return failed(fd);
            }
            continue;
        }
        ::close(fd);
        fd = next;
        walked = here;
        if (!Judge(fd, pending.isEmpty(), walked, &why))
            return failed(fd);
    }
    return fd;
}

} // namespace

TWriters ReadWriters(int Fd, const struct stat &St)
{
    TWriters writers;
    writers.Owner = St.st_uid;
    writers.Group = St.st_gid;
    writers.Everyone = (St.st_mode & S_IWOTH) != 0;
    if (St.st_mode & S_IWGRP) {
        // Under an ACL the group bits are its mask: what they let through goes to the owning group
        // and to every user and group the ACL names.
        if (const acl_t acl = detail::AccessAcl(Fd)) {
            readAcl(acl, writers);
            ::acl_free(acl);
        } else if (errno == ENOTSUP) {
            writers.GroupWrites = true;
        } else {
            writers.Unknown = true;
        }
    }
    return writers;
}

bool IsMemberOf(uid_t Uid, gid_t Gid)
{
    std::vector<char> buffer;
    struct passwd pw{};
    if (!passwdOf(Uid, pw, buffer))
        return false;
    if (pw.pw_gid == Gid)
        return true;
    std::vector<gid_t> groups(64);
    int count = int(groups.size());
    while (::getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) {
        if (count <= int(groups.size()))
            return false;
        groups.resize(size_t(count));
    }
    groups.resize(size_t(count));
    return std::find(groups.begin(), groups.end(), Gid) != groups.end();
}

bool MayWrite(const TWriters &Writers, uid_t Uid) { return Writers.Everyone || allowedUser(Uid, Writers); }

bool OthersThan(const TWriters &Writers, const TWriters &Allowed, QString *Why, const QString &Whose)
{
    QString why;
    bool others = true;
    QString name;
    if (Writers.Everyone)
        why = QStringLiteral("可被所有用户写入");
    else if (Writers.Unknown)
        why = QStringLiteral("的访问控制列表无法读取");
    else if (!allowedUser(Writers.Owner, Allowed))
        why = QStringLiteral("属于%1用户 %2")
                  .arg(Whose.isEmpty() ? QString() : QStringLiteral("不能写入%1的").arg(Whose),
                       accountOf(Writers.Owner, &name) ? name : QString::number(Writers.Owner));
    // The group that owns the file first, in the words it has without an ACL.
    else if (Writers.GroupWrites && !allowedGroup(Writers.Group, Allowed, QString(), Whose, &why))
        ;
    else {
        others = false;
        const QString listed = QStringLiteral("按访问控制列表");
        for (const uid_t user : Writers.Users) {
            if (!allowedUser(user, Allowed)) {
                why = listed + QStringLiteral("可被用户 %1 写入").arg(accountOf(user, &name) ? name : QString::number(user));
                others = true;
                break;
            }
        }
        for (size_t i = 0; !others && i < Writers.Groups.size(); ++i)
            others = !allowedGroup(Writers.Groups[i], Allowed, listed, Whose, &why);
    }
    if (Why)
        *Why = others ? why : QString();
    return others;
}

bool OthersMayWrite(int Fd, const struct stat &St, QString *Why)
{
    TWriters owner;
    owner.Owner = St.st_uid;
    return OthersThan(ReadWriters(Fd, St), owner, Why);
}

QString FolderPart(const QString &Path)
{
    const QString path = absolute(Path);
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    return cut <= 0 ? QStringLiteral("/") : path.left(cut);
}

QString NamePart(const QString &Path) { return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1); }

QString UserName(uid_t Uid)
{
    QString name;
    return accountOf(Uid, &name) ? name : QString::number(Uid);
}

int OpenTrustedFolder(const QString &Folder, QString *Why)
{
    return walkFolder(
        Folder, [](int Fd, bool Last, const QString &Name, QString *Why) { return trustedFolder(Fd, Last, Name, Why); },
        [](const struct stat &St) { return ownedByRootOrUser(St); }, nullptr, Why);
}

int OpenFolderWrittenBy(const QString &Folder, const TWriters &Allowed, const QString &Whose, QString *Where, QString *Why)
{
    return walkFolder(
        Folder,
        [&](int Fd, bool Last, const QString &Name, QString *Why) {
            struct stat st{};
            if (::fstat(Fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
                *Why = QStringLiteral("不是文件夹");
                return false;
            }
            // Above the folder asked for, a folder open to all is taken only as root's sticky one.
            if (!Last && st.st_uid == 0 && (st.st_mode & S_ISVTX))
                return true;
            Q_UNUSED(Name);
            return !OthersThan(ReadWriters(Fd, st), Allowed, Why, Whose);
        },
        [&](const struct stat &St) { return allowedUser(St.st_uid, Allowed); }, Where, Why);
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
