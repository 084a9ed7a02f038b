#pragma once
// Who holds a file: the other processes with a record lock (fcntl) on it, as a database engine keeps
// on a database it has open, with their user and program where the system lets them be read.
//
// Read from the kernel's table of locks (/proc/locks), never by opening the file: a process that
// closes any descriptor of a file loses every record lock it holds on it, the engine's own included.
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace win {

struct TLockHolder
{
    pid_t Pid = 0;
    QString User;    // the user the process runs as; empty when it cannot be read
    QString Program; // its program's name; empty when it cannot be read
};

// The processes other than this one that hold a record lock on any of Files (each once, in the order
// of their ids). Files that do not exist hold nothing.
QList<TLockHolder> LockHolders(const QStringList &Files);

} // namespace win
