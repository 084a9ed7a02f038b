#pragma once
// An advisory lock between this user's processes around a read-modify-write of a shared file
// (the ini file and the registry hive are rewritten whole by the program and by the companion).
#include <QString>

namespace win {

class ScopedFileLock
{
public:
    // Waits at most timeoutMs for the lock "<runtime folder>/<lockName>". When it cannot be had
    // (no runtime folder, or another process holds it too long) the caller goes on without it.
    explicit ScopedFileLock(const QString &lockName, int timeoutMs = 2000);
    ~ScopedFileLock();
    ScopedFileLock(const ScopedFileLock &) = delete;
    ScopedFileLock &operator=(const ScopedFileLock &) = delete;

    bool isLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace win
