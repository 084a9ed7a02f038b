#pragma once
// The system drops every POSIX record lock a process holds on a file as soon as the process closes
// any descriptor of that file, whoever opened it: a look at the book's file, or at the index beside
// it, by a descriptor of the program's own would take away the locks SQLite holds while the book is
// open here, and another program would then take the open book for one that nobody holds (and check
// it in, compact it or replace it under this one). Descriptors that must read or sync such a file are
// opened and closed in a descriptor table of their own, whose closes drop no lock of the program's.
#include <functional>

// A table of its own holds none of the program's descriptors but the standard three: a copy would keep
// its open file, and an open-file lock on it (win::NamedMutex), after the program let it go.
//
// Runs Fn on a thread with a descriptor table of its own, and waits for it. Fn opens and closes its
// descriptors there; it must hand none of them back, and uses none of the program's. False when no such table could be made (Fn not
// run, errno set).
bool RunKeepingLocks(const std::function<void()> &Fn);

// Gives the calling thread a descriptor table of its own (for a thread that lives on its own).
bool OwnDescriptorTable();
