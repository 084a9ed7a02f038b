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

namespace win {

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
bool IsTrustedFolder(const QString &Folder, QString *Why = nullptr);
bool IsTrustedFile(const QString &File, QString *Why = nullptr);
// The file File, checked as above, open for reading as a descriptor that the caller closes; -1 when
// it fails (Why, when given, then says what).
int OpenTrustedFile(const QString &File, QString *Why = nullptr);

// The folder part and the name part of Path as written (no cleaning, no links resolved); a relative
// Path is taken from the current folder.
QString FolderPart(const QString &Path);
QString NamePart(const QString &Path);

} // namespace win
