#pragma once
// The rights of every file made for a book: a copy that takes its place (compacted, restored,
// recovered, converted, a new book in place of an old one), the work file that becomes it, and the
// files SQLite makes beside it ("-journal", "-wal", "-shm", a super-journal). One rule, read from the
// book's descriptor: the file gets the book's access ACL (the book's owner's, group's and others' own
// entries where it has none), so that whoever may read or write the book may read or write the file,
// and nobody else may.
//
// The file's owner is its maker, who may always read and write it. Made by anyone but the book's
// owner, it keeps the book's owner's rights in an entry of that user's own. The file takes the book's
// group; where its maker cannot give it that group, the file's group gets nothing and the book's group
// keeps its rights in an entry of its own. Every entry gives what it gave through the book's mask and
// never more, and the file's mask is what its entries give together. Never an execute, set-ID or
// sticky bit. On a file system without ACLs the file keeps only what its owner's, group's and others'
// entries can carry: rights are lost there, never gained. On one that takes no rights at all (a FAT
// disk mounted in user space, where every file shows the mount's mode) a file is the book's only
// while that mode gives nobody more than the book does (a mount of the user's alone).
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

#include <vector>

namespace win {

class TBookRights
{
public:
    // None: what is made with them is its maker's alone (0600).
    TBookRights() = default;
    // The rights of the book open as Fd (any descriptor, O_PATH too), whose status is St; none when it
    // is no regular file.
    static TBookRights Of(int Fd, const struct stat &St);
    // The same for the file under the name Book, never followed.
    static TBookRights OfFile(const QString &Book);

    // Whether they were read from a book (a regular file).
    bool IsBook() const { return m_book; }
    // Whether the book is this user's own.
    bool IsOwn() const;
    // Whether the book lends them to a file with other contents in its place (a restore, a new book):
    // it is this user's own, or this user may write it through its group or an entry of its ACL. A
    // book that everybody may write lends nothing for that: such a file may be anyone's.
    bool Lends() const;

    // The same rights, read from the same book (its owner, group and entries).
    bool operator==(const TBookRights &) const = default;

    // Gives them to the file open as Fd, a file of this user's that was made for the book. False, with
    // errno set, when the system refused.
    bool GiveTo(int Fd) const;
    // Gives them to File when it is a regular file of this user's (never through a link).
    bool GiveToOwnFile(const QString &File) const;

private:
    struct Entry
    {
        bool Group = false;
        unsigned Id = 0;
        unsigned Perms = 0; // read 4, write 2
        bool operator==(const Entry &) const = default;
    };

    bool m_book = false;
    uid_t m_owner = 0;
    gid_t m_group = 0;
    unsigned m_ownerPerms = 06;
    unsigned m_groupPerms = 0;
    unsigned m_otherPerms = 0;
    std::vector<Entry> m_named; // the ACL's users and groups, as the mask lets them through
};

namespace bookrights_test {
// MountMode not 0: GiveTo acts as on a file system that takes no rights (a FAT disk mounted in user
// space), where every file shows MountMode and neither an ACL nor a mode can be set. 0: off.
void NoRightsTaken(mode_t MountMode);
} // namespace bookrights_test

} // namespace win
