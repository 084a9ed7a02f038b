#pragma once
// The system drops every POSIX lock a process holds on a file when the process closes any descriptor
// of that file in its descriptor table (KeptLocks.h): a look at an open book by a descriptor of the
// program's own lets another program take the book for one nobody holds. The lock watch holds every
// test executable to the rule that this never happens: it knows the files SQLite has open (through
// the open and close of SQLite's own file layer), and a close, in the program's own descriptor table
// (not in a thread's table of its own), of any other descriptor of a file on which the process holds
// a POSIX lock fails the running test, with the file and the place of the close. It sees every close
// through the definitions of close, fclose, close_range and unshare in LockWatch.cpp, which every
// test executable links.
#include <QString>

namespace testenv {

// Starts the watch (the test entry does, before any test).
void WatchLocks();

// How many POSIX locks (ranges) this process holds on File, as /proc/locks shows them.
int PosixLocksOn(const QString &File);

} // namespace testenv
