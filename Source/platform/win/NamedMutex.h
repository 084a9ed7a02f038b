#pragma once
// A named mutex that other programs can see: a lock file "<runtime folder>/<name>.lock" held with an
// open-file-description lock for as long as a handle on it is open in this process. The kernel drops
// the lock when the process ends, however it ends, so a lock is never left behind by a crash.
//
// One process holds a name at a time. Several handles in one process (the program and a plug-in
// library loaded into it) share the one lock; it goes when the last of them is released. The lock
// file holds the holder's process ID, so that a library with its own copy of this code sees the
// lock of its own process as shared.
#include <QString>

namespace win {

class NamedMutex
{
public:
    // Opens a handle on Name and takes the lock when no other process holds it.
    explicit NamedMutex(const QString &name);
    // Releases this handle.
    ~NamedMutex();
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    QString Name() const { return m_name; }
    // True while this handle holds the lock.
    bool IsHeld() const { return m_held; }
    // Takes the lock when this handle does not hold it yet and no other process does;
    // true when this handle holds it afterwards.
    bool TryLock();
    // Lets go of this handle's share of the lock.
    void Release();

    // True when a process other than this one holds Name. Looks without taking anything, so it never
    // stands in the way of a process that is taking the lock at the same moment.
    static bool IsHeldByAnotherProcess(const QString &name);
    // The lock file of Name; empty when the name is not usable (letters, digits, '_', '-', '.' only)
    // or there is no runtime folder.
    static QString LockFileFor(const QString &name);

private:
    QString m_name;
    bool m_held = false;
    bool m_sharedWithCopy = false;
};

} // namespace win
