#pragma once
// A disk whose sectors under some files can no longer be read, for every reader of the process: while
// a FailingReads lives, each read of a file whose full name starts with Prefix that reaches the byte
// at From or one after it fails with EIO, whoever makes it (the program's own reads and copies, Qt's
// files, SQLite's file layer). The read calls of the process pass this layer on their way to the
// system (read, pread, the copy calls): only the executables that use it link it
// (LARKSPEND_FAILING_READS), as the power-cut layer.
#include <QByteArray>
#include <QString>

#include <atomic>

#include <sys/types.h>

namespace testenv {

class FailingReads
{
public:
    explicit FailingReads(const QString &Prefix, qint64 From = 0);
    ~FailingReads();
    FailingReads(const FailingReads &) = delete;
    FailingReads &operator=(const FailingReads &) = delete;

    // Reads failed so far.
    int failed() const { return s_failed.load(); }

    // Whether the read of Amount bytes at Offset of the file open on Fd fails (counted when it does).
    static bool fails(int Fd, size_t Amount, off_t Offset);

private:
    static std::atomic<bool> s_armed;
    static std::atomic<int> s_failed;
};

} // namespace testenv
