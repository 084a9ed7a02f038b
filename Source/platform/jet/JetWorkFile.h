#pragma once
// Work files: the copies that are written beside a database file under a unique name and renamed
// over it (or removed) when the work ends. A process killed midway leaves its work file behind, up
// to the size of the database; the next operation on the same file removes it.
//
// Names: folder of the target + "~$" + file name of the target + "." + six letters or digits + a
// suffix (".tmp", ".compact", ".copy"), with SQLite's journals beside it ("-wal", "-shm",
// "-journal") and the journals of a replaced file moved aside (".old-wal", ".old-journal"). The
// target may itself be a work file (a copy written into a work file).
//
// A work file is held, for the life of its WorkFile, by a lock on a descriptor of its own (flock,
// which SQLite's own record locks never meet); the kernel drops it with the process. A work file
// that nobody holds is stale.
#include <QString>
#include <QStringList>

namespace jet {

// The longest path (in bytes of the file system's encoding) of a database file that SQLite opens
// together with its journals: the engine's limit less the longest name it adds ("-journal").
int maxDatabasePathBytes();

class WorkFile
{
public:
    // Makes an empty file (mode 0600) under a unique work name beside Target and holds it. Throws
    // Error when the folder takes no new file.
    WorkFile(const QString &target, const QString &suffix);
    // Releases the hold; the file itself is left to the caller (renamed into place or removed).
    ~WorkFile();
    WorkFile(const WorkFile &) = delete;
    WorkFile &operator=(const WorkFile &) = delete;

    QString fileName() const { return m_fileName; }
    // Holds the file that is now under the work name, after a copy was renamed over it (the hold
    // was on the file it replaced).
    void holdAgain();
    // Ends the hold before the file is opened as a database for good: closing a descriptor of a
    // file drops every record lock this process holds on it, SQLite's included.
    void release();

private:
    QString m_fileName;
    int m_fd = -1;
};

// Removes the stale work files in Folder whose target's file name matches TargetPattern (a regular
// expression, matched whole), with their journals; a work file that a live process holds stays.
// Journals whose work file is gone are removed too. Returns the names removed.
QStringList removeStaleWorkFiles(const QString &folder, const QString &targetPattern);

} // namespace jet
