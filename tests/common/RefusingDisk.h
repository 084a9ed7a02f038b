#pragma once
// A book whose disk refuses the next write, for the tests of what a refused save tells the user:
// the errors of a full disk, of one that turned read-only and of a broken one, each with the reason
// the program names after the failure, and the book opened again on SQLite's failing file layer
// while an object lives.
#include "DBAccess.h"
#include "FailingVfs.h"
#include "WholeFile.h"

#include <QString>

#include <cerrno>
#include <optional>
#include <ostream>

namespace testenv {

struct DiskRefusal
{
    const char *name;
    int Errno;
    const char *reason;
};

inline void PrintTo(const DiskRefusal &r, std::ostream *os) { *os << r.name; }

inline constexpr DiskRefusal DiskRefusals[] = {
    {"Full", ENOSPC, "磁盘空间不足"}, {"ReadOnly", EROFS, "文件系统只读"}, {"Broken", EIO, "磁盘读写错误"}};

// While it lives, Connection's book (Book) is open on the failing file layer; failNextWrite makes
// the next write or sync of the book (or its journal) fail. Afterwards the book is open as before,
// with nothing failing.
class RefusingDisk
{
public:
    RefusingDisk(TDBConnect &Connection, const QString &Book) : m_connection(Connection), m_book(Book)
    {
        m_vfs.emplace(Book);
        reopen();
    }
    ~RefusingDisk()
    {
        wholefile_test::FailCall(0, 0);
        m_connection.Close();
        m_vfs.reset();
        reopen();
    }
    RefusingDisk(const RefusingDisk &) = delete;
    RefusingDisk &operator=(const RefusingDisk &) = delete;

    // Only the book's writes count: a file another part of the program writes meanwhile (settings,
    // the shadow copy) neither fails nor takes the failure.
    void failNextWrite(int Errno) const { wholefile_test::FailCall(1, Errno, m_book); }
    // The file of Book whose write fails, which the reason names: a save writes the book's log.
    static QString WrittenFile(const QString &Book) { return Book + QStringLiteral("-wal"); }
    static void failNothing() { wholefile_test::FailCall(0, 0); }

private:
    // The book's file opened again as it is (the installation the connection would check first
    // may be another folder's in a test).
    void reopen()
    {
        m_connection.Close();
        m_connection.GetConnection()->open(m_connection.GetDatabase());
    }

    TDBConnect &m_connection;
    QString m_book;
    std::optional<FailingVfs> m_vfs;
};

} // namespace testenv
