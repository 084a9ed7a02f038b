#include "BookRights.h"

#include "AccessAcl.h"
#include "TrustedPath.h"

#include <QFile>

#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <acl/libacl.h> // after sys/acl.h, whose types it uses
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace win {

namespace {

constexpr unsigned ReadWrite = 06;

unsigned permsOf(acl_entry_t Entry)
{
    acl_permset_t set = nullptr;
    if (::acl_get_permset(Entry, &set) != 0)
        return 0;
    return (::acl_get_perm(set, ACL_READ) == 1 ? 04u : 0u) | (::acl_get_perm(set, ACL_WRITE) == 1 ? 02u : 0u);
}

bool addEntry(acl_t *Acl, acl_tag_t Tag, const void *Id, unsigned Perms)
{
    acl_entry_t entry = nullptr;
    acl_permset_t set = nullptr;
    if (::acl_create_entry(Acl, &entry) != 0 || ::acl_set_tag_type(entry, Tag) != 0 || (Id && ::acl_set_qualifier(entry, Id) != 0)
        || ::acl_get_permset(entry, &set) != 0 || ::acl_clear_perms(set) != 0)
        return false;
    if (((Perms & 04) && ::acl_add_perm(set, ACL_READ) != 0) || ((Perms & 02) && ::acl_add_perm(set, ACL_WRITE) != 0))
        return false;
    return ::acl_set_permset(entry, set) == 0;
}

bool isMember(gid_t Gid) { return Gid == ::getegid() || IsMemberOf(::geteuid(), Gid); }

bool noAclsHere(int Errno) { return Errno == ENOTSUP || Errno == EOPNOTSUPP; }

// A file system that takes no rights at all (a FAT disk mounted in user space) refuses both an ACL and
// a change of mode, with one of these.
bool noRightsHere(int Errno) { return noAclsHere(Errno) || Errno == ENOSYS; }

// The test's file system that takes no rights: every file shows MountMode (0: off).
mode_t &mountModeForTest()
{
    static mode_t mode = 0;
    return mode;
}

} // namespace

namespace bookrights_test {
void NoRightsTaken(mode_t MountMode) { mountModeForTest() = MountMode; }
} // namespace bookrights_test

TBookRights TBookRights::Of(int Fd, const struct stat &St)
{
    TBookRights rights;
    if (!S_ISREG(St.st_mode))
        return rights;
    rights.m_book = true;
    rights.m_owner = St.st_uid;
    rights.m_group = St.st_gid;
    rights.m_ownerPerms = (St.st_mode >> 6) & ReadWrite;
    rights.m_otherPerms = St.st_mode & ReadWrite;
    const acl_t acl = detail::AccessAcl(Fd);
    if (!acl) {
        // Without ACLs the group bits are the group's own; an ACL that cannot be read may have made
        // them its mask, so the group gets nothing then.
        rights.m_groupPerms = noAclsHere(errno) ? (St.st_mode >> 3) & ReadWrite : 0;
        return rights;
    }
    unsigned mask = ReadWrite;
    acl_entry_t entry = nullptr;
    for (int at = ACL_FIRST_ENTRY; ::acl_get_entry(acl, at, &entry) == 1; at = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (::acl_get_tag_type(entry, &tag) != 0)
            continue;
        const unsigned perms = permsOf(entry);
        if (tag == ACL_USER_OBJ) {
            rights.m_ownerPerms = perms;
        } else if (tag == ACL_GROUP_OBJ) {
            rights.m_groupPerms = perms;
        } else if (tag == ACL_OTHER) {
            rights.m_otherPerms = perms;
        } else if (tag == ACL_MASK) {
            mask = perms;
        } else if (tag == ACL_USER || tag == ACL_GROUP) {
            void *qualifier = ::acl_get_qualifier(entry);
            if (!qualifier)
                continue;
            Entry named;
            named.Group = tag == ACL_GROUP;
            named.Id = named.Group ? *static_cast<gid_t *>(qualifier) : *static_cast<uid_t *>(qualifier);
            named.Perms = perms;
            ::acl_free(qualifier);
            rights.m_named.push_back(named);
        }
    }
    ::acl_free(acl);
    // What the mask held back was never given.
    rights.m_groupPerms &= mask;
    for (Entry &named : rights.m_named)
        named.Perms &= mask;
    return rights;
}

TBookRights TBookRights::OfFile(const QString &Book)
{
    const int fd = ::open(QFile::encodeName(Book).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return TBookRights();
    struct stat st {};
    const TBookRights rights = ::fstat(fd, &st) == 0 ? Of(fd, st) : TBookRights();
    ::close(fd);
    return rights;
}

bool TBookRights::IsOwn() const { return m_book && m_owner == ::geteuid(); }

bool TBookRights::Lends() const
{
    if (!m_book)
        return false;
    if (IsOwn() || ((m_groupPerms & 02) && isMember(m_group)))
        return true;
    return std::any_of(m_named.begin(), m_named.end(), [](const Entry &Named) {
        return (Named.Perms & 02) && (Named.Group ? isMember(gid_t(Named.Id)) : uid_t(Named.Id) == ::geteuid());
    });
}

bool TBookRights::GiveTo(int Fd) const
{
    struct stat st {};
    if (::fstat(Fd, &st) != 0)
        return false;
    // The book's group first: a change of group takes set-ID bits off, and none is given.
    const bool bookGroup = m_book && (st.st_gid == m_group || ::fchown(Fd, uid_t(-1), m_group) == 0);
    std::vector<Entry> named;
    const auto add = [&](bool Group, unsigned Id, unsigned Perms) {
        if (!Group && uid_t(Id) == st.st_uid)
            return; // the file's owner: its own entry says what it may
        const auto same = std::find_if(named.begin(), named.end(), [&](const Entry &E) { return E.Group == Group && E.Id == Id; });
        if (same != named.end())
            same->Perms |= Perms;
        else
            named.push_back({Group, Id, Perms});
    };
    for (const Entry &e : m_named)
        add(e.Group, e.Id, e.Perms);
    if (m_book && st.st_uid != m_owner)
        add(false, m_owner, m_ownerPerms);
    if (m_book && !bookGroup)
        add(true, m_group, m_groupPerms);
    const unsigned group = bookGroup ? m_groupPerms : 0;
    const unsigned other = m_book ? m_otherPerms : 0;

    // A whole ACL, also where it has no more entries than the mode bits: one the file inherited from
    // its folder goes.
    acl_t acl = ::acl_init(int(named.size()) + 4);
    bool built = acl && addEntry(&acl, ACL_USER_OBJ, nullptr, ReadWrite) && addEntry(&acl, ACL_GROUP_OBJ, nullptr, group)
                 && addEntry(&acl, ACL_OTHER, nullptr, other);
    unsigned mask = group;
    for (const Entry &e : named) {
        if (!built)
            break;
        const uid_t user = uid_t(e.Id);
        const gid_t groupId = gid_t(e.Id);
        built = e.Group ? addEntry(&acl, ACL_GROUP, &groupId, e.Perms) : addEntry(&acl, ACL_USER, &user, e.Perms);
        mask |= e.Perms;
    }
    if (built && !named.empty())
        built = addEntry(&acl, ACL_MASK, nullptr, mask);
    const mode_t mountMode = mountModeForTest();
    if (mountMode != 0) {
        ::fchmod(Fd, mountMode); // what the test's file system shows for every file
        errno = ENOSYS;
    }
    bool given = built && mountMode == 0 && ::acl_set_fd(Fd, acl) == 0;
    const int why = errno;
    if (acl)
        ::acl_free(acl);
    errno = why;
    // No ACLs here: what the owner's, group's and others' own entries carry, and nothing more.
    if (!given && built && noRightsHere(why)) {
        given = mountMode == 0 && ::fchmod(Fd, mode_t(0600 | (group << 3) | other)) == 0;
        // No rights taken at all: every file has what the mount gives it. Enough where that lets the
        // group and the others read or write nothing the book does not (a mount of the user's alone);
        // else the file system is refused as one that takes no rights.
        if (!given && (mountMode != 0 || noRightsHere(errno) || (errno == EPERM && st.st_uid == ::geteuid()))) {
            struct stat now {};
            given = ::fstat(Fd, &now) == 0 && (now.st_mode & 066 & ~mode_t((group << 3) | other)) == 0;
            if (!given)
                errno = ENOTSUP;
        }
    }
    return given;
}

bool TBookRights::GiveToOwnFile(const QString &File) const
{
    const int fd = ::open(QFile::encodeName(File).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool given = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && GiveTo(fd);
    const int why = errno;
    ::close(fd);
    errno = why;
    return given;
}

} // namespace win
