#pragma once
// Whether a folder or file of the installation can be trusted to steer this user's program: nobody
// but root or this user can have put it there or changed it.
//
// A folder is walked from "/" as its path is written, one component at a time, never resolving the
// path first: every folder reached must be owned by root or this user and writable by nobody else
// (OthersMayWrite), unless it lies above the last one and is root's and sticky (as /tmp). A link met on the
// way must be owned by root or this user; it lies in a folder that passed, and its target is then
// walked the same way (so whoever may write the folder that holds a link never chooses where the
// path leads). A file must be a regular file (no link) of root or this user, writable by nobody else,
// in a folder that passes.
#include <QString>

#include <sys/stat.h>

#include <vector>

namespace win {

// Who may write a file or folder besides root, as its mode bits and its access ACL say: its owner;
// its owning group when that may write (the ACL's entry for it, through the mask, where there is an
// ACL; else the mode's group bits); everyone when the others may; and every user and group that an
// entry of the ACL lets write through the mask.
struct TWriters
{
    uid_t Owner = 0;
    gid_t Group = 0;
    bool GroupWrites = false;
    bool Everyone = false;
    bool Unknown = false; // the ACL could not be read: anybody may be among them
    std::vector<uid_t> Users;
    std::vector<gid_t> Groups;
};

// The writers of what Fd holds open (any descriptor, O_PATH too), whose status is St.
TWriters ReadWriters(int Fd, const struct stat &St);
// Whether Uid is a member of Gid: its primary group, or one that an entry of the group database lists
// it in.
bool IsMemberOf(uid_t Uid, gid_t Gid);
// Whether Uid is among Writers (root always is): the owner, a named user, a member of a group that may
// write, or anybody when everyone may. An ACL that could not be read names nobody.
bool MayWrite(const TWriters &Writers, uid_t Uid);
// Whether somebody besides root and the writers of Allowed (its owner, its users and its groups with
// their members; never everyone) is among Writers. A group counts as Allowed's when Allowed has it or
// when every member it has is Allowed's; a group without members, or one that cannot be looked up,
// counts as one others may be in. Why, when given, says who else: "可被所有用户写入", "可被组 G 中
// O 以外的用户写入" (O the owner of Allowed, or, with Whose, "不能写入" Whose "的用户"), ...
bool OthersThan(const TWriters &Writers, const TWriters &Allowed, QString *Why = nullptr, const QString &Whose = QString());

// Whether anybody but the owner (and root) may write the file or folder open as Fd (any descriptor,
// O_PATH too), whose status is St: it is writable by others, or by a group with a member other than
// its owner, or its access ACL lets a user other than the owner (and root), or such a group, write
// (through the ACL's mask). A group's members are the names every entry of the group database with its
// number lists and the accounts whose primary group it is. The owner's private group (no other account
// has it as its primary group, and it lists no other member), which several systems give every user
// together with the umask 002, is no such group. A group without any member, or one that cannot be
// looked up, counts as one others may be in; so does an ACL that cannot be read. Why, when given,
// says who may write.
bool OthersMayWrite(int Fd, const struct stat &St, QString *Why = nullptr);

// The folder Folder, walked as above, as an O_PATH descriptor that the caller closes; -1 when it or
// anything on the way fails (Why, when given, then says what).
int OpenTrustedFolder(const QString &Folder, QString *Why = nullptr);
// The folder Folder, walked from "/" in the same way, as an O_PATH descriptor that the caller closes,
// when nobody but root and the writers of Allowed may write it or any folder on the way (OthersThan):
// each is owned by one of them, or lies above Folder and is root's with the sticky bit (as /tmp), and
// a link met on the way is owned by one of them. -1 otherwise: Where gets the folder (or link) that
// failed, Why who else may write it (Whose as OthersThan takes it).
int OpenFolderWrittenBy(const QString &Folder, const TWriters &Allowed, const QString &Whose, QString *Where, QString *Why);
bool IsTrustedFolder(const QString &Folder, QString *Why = nullptr);
bool IsTrustedFile(const QString &File, QString *Why = nullptr);
// The file File, checked as above, open for reading as a descriptor that the caller closes; -1 when
// it fails (Why, when given, then says what).
int OpenTrustedFile(const QString &File, QString *Why = nullptr);

// The folder part and the name part of Path as written (no cleaning, no links resolved); a relative
// Path is taken from the current folder.
QString FolderPart(const QString &Path);
QString NamePart(const QString &Path);

// The name of the account Uid, its number when it has none.
QString UserName(uid_t Uid);

} // namespace win
