#pragma once
// Writing a large file's pages back to the disk in small steps, ahead of its sync.
//
// On a journalling file system (ext4 with ordered data) the sync of a file whose pages have not yet
// been written makes the journal wait for all of them, and with it the sync of every other file on
// that file system: the settings, the record of work files, the log of a save. A file written back
// step by step beforehand (each step waited for, none holding the journal) leaves its own sync almost
// nothing to do, and the others' syncs never wait for it.
#include <sys/types.h>

// Bytes per step: a few tenths of a second on a slow disk.
constexpr off_t WriteBackStepBytes = off_t(8) << 20;

// Writes back Length bytes of the file open on Fd from Offset (0: to its end) and waits for them.
// 0, or the errno of a failure; a system or file that has no such call (a pipe, an old kernel, a
// file system of its own kind) counts as done: the sync that follows does the whole work then.
int WriteBackRange(int Fd, off_t Offset, off_t Length);
