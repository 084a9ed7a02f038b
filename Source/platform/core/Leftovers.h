#pragma once
// What killed writers of this program leave in a folder, and its removal.
//
// Two kinds of names are the program's own:
//   work files of the book's copies  "~$" + target + "." + six letters or digits + ".tmp", ".compact"
//                                    or ".copy", with SQLite's journals beside them ("-wal", "-shm",
//                                    "-journal", ".old-wal", ".old-journal");
//   named temporary files            "." + target + "." + six letters or digits + ".part" (the
//                                    whole-file writer's, WholeFile.h).
// A writer holds its file with a lock (flock) on a descriptor of its own while it writes; the kernel
// drops the lock with the process. A file of these names that nobody holds was left by a killed run.
// Only this user's own regular files go (never a link, nor what it points at), and a file that a
// running writer holds always stays.
#include <QString>
#include <QStringList>

// Removes the stale work files in Folder whose target's file name matches TargetPattern (a regular
// expression, matched whole), with their journals; journals whose work file is gone go too.
// Returns the names removed.
QStringList RemoveStaleWorkFiles(const QString &Folder, const QString &TargetPattern);

// Removes every leftover of both kinds in Folder, whatever its target. Returns the names removed.
QStringList RemoveLeftoversIn(const QString &Folder);
