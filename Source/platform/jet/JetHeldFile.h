#pragma once
// Databases opened through a descriptor the program holds. A work file made beside a book is opened
// by SQLite by its name; in a folder that another user may write, that name may lead to a file of
// theirs by then (a link, a file put in place of the one made). The layer "larkspend-held" opens a
// registered name only when it leads to the very file open on the registered descriptor: a mark
// written through the descriptor past the file's end must be read back through SQLite's own file,
// else the open is refused (SQLITE_CANTOPEN). When the disk refused that mark, the errno of the
// refused call is what the layer gives as its last error, so that the failure names its cause. Every other call goes to SQLite's default layer as it
// is at that moment, so a test's layer over it still sees every write.
//
// Nothing is ever made beside a held database: its rollback journal lives in memory, its log is
// refused, and both look absent, so a journal another user put beside it is never read.
#include <QByteArray>
#include <QString>

struct sqlite3;

namespace jet {

// The name of the layer, for sqlite3_open_v2 and for URIs ("vfs=").
extern const char HeldVfsName[];

// Registers Name (an absolute path, in the file system's encoding) as the file open on Fd until
// the object goes.
class HeldName
{
public:
    HeldName(const QByteArray &name, int fd);
    ~HeldName();
    HeldName(const HeldName &) = delete;
    HeldName &operator=(const HeldName &) = delete;

private:
    QByteArray m_name;
};

// Whether Name (a full path, in the file system's encoding) is registered: a file the program made
// and holds, opened only through the layer.
bool isHeldName(const char *name);

// Opens the registered Name through the layer (flags as sqlite3_open_v2's; CREATE is never used).
// SQLite's result code; *Db is set even on failure, for its message, and must be closed.
int openHeldDatabase(const QByteArray &name, sqlite3 **db, int flags);

// A URI that names the registered file through the layer (for VACUUM INTO on a connection opened
// with SQLITE_OPEN_URI).
QString heldUri(const QByteArray &name);

// Tests: the next mark written to tell a held file fails with Errno, as a full, read-only or broken
// disk fails it (0: none fails).
namespace heldfile_test {
void FailNextMark(int Errno);
}

} // namespace jet
