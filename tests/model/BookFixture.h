#pragma once
// An installation of its own for the book tests: Program/ls.mdw, Data/blank4 and Data/lslink.mdb
// copied into a fresh folder, fresh runtime and configuration folders (so fresh book locks and a
// fresh registry), read-only settings on that installation, and a book object on the settings'
// connection. Message boxes and the password prompt are recorded and answered from the test.
// The process-wide objects that an open makes are put back as they were afterwards.
#include "AcctObjBalance.h"
#include "Book.h"
#include "BookPassword.h"
#include "DicTable.h"
#include "PriceMemory.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include "JetConnection.h"
#include "KeptLocks.h"
#include "NamedMutex.h"
#include "TemplateBook.h"
// ScopedUserFolders: fresh runtime and configuration folders for one test.
#include "../platform/win/WinTestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace booktest {

struct ShownBox
{
    QString text;
    QString caption;
    int flags = -1;
};

// The text of an error box: its number, two CRs and the message.
inline QString errorText(const QString &code, const QString &text)
{
    return QStringLiteral("错误编号：") + code + QStringLiteral("\r\r") + text;
}

inline QByteArray fileHash(const QString &path)
{
    return QCryptographicHash::hash(testenv::readAll(path), QCryptographicHash::Sha256);
}

// Every table of a database file, rows in rowid order, as text, but for the checkpoint of the lines'
// sums (TBBalanceMark, TBBalanceSums). Read from a copy, so that the file itself is never opened.
inline QString dumpDatabase(const QString &file, const testenv::TempFolder &scratch)
{
    static int n = 0;
    const QString copy = scratch.file(QStringLiteral("dump-%1.db").arg(++n));
    QFile::remove(copy);
    if (!testenv::copyFile(file, copy))
        return QStringLiteral("<cannot copy %1>").arg(file);
    jet::Connection c;
    c.open(copy);
    QString text;
    QStringList tables;
    {
        jet::Statement st = c.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        while (st.step())
            tables << st.columnText(0);
    }
    for (const QString &table : tables) {
        // The checkpoint of the lines' sums is derived from the lines, and made by an open.
        if (table.startsWith(QStringLiteral("TBBalance"), Qt::CaseInsensitive))
            continue;
        text += table + QStringLiteral(":\n") +
                testenv::rowsText(c, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
    }
    return text;
}

// Runs SQLite SQL on a closed book file (set up before the test opens it).
inline void editBook(const QString &file, const QString &sql)
{
    jet::Connection c;
    c.open(file);
    c.executeNative(sql);
}

// Overwrites bytes of a file in place.
inline void overwrite(const QString &file, qint64 offset, const QByteArray &bytes)
{
    // The book may be open here (KeptLocks.h).
    bool written = false;
    RunKeepingLocks([&] {
        QFile f(file);
        written = f.open(QIODevice::ReadWrite) && f.seek(offset) && f.write(bytes) == bytes.size();
    });
    ASSERT_TRUE(written);
}

// Overwrites the first page of a table's b-tree with garbage.
inline void damageTablePage(const QString &file, const QString &table, const testenv::TempFolder &scratch)
{
    const QString copy = scratch.file(QStringLiteral("pages.db"));
    QFile::remove(copy);
    ASSERT_TRUE(testenv::copyFile(file, copy));
    qint64 pageSize = 0;
    qint64 rootPage = 0;
    {
        jet::Connection c;
        c.open(copy);
        jet::Statement size = c.prepare(QStringLiteral("PRAGMA page_size"));
        ASSERT_TRUE(size.step());
        pageSize = size.columnInt(0);
        jet::Statement root = c.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='%1'").arg(table));
        ASSERT_TRUE(root.step());
        rootPage = root.columnInt(0);
    }
    ASSERT_GT(rootPage, 1);
    overwrite(file, (rootPage - 1) * pageSize, QByteArray(int(pageSize), '\xA5'));
}

// Another running instance of the program, played by a child process: it holds the lock of a book
// until the object goes.
class OtherInstance
{
public:
    explicit OtherInstance(const QString &bookFile)
    {
        const QString lockPath = win::NamedMutex::LockFileFor(TBook::BookLockName(bookFile));
        if (lockPath.isEmpty())
            return;
        const QByteArray path = QFile::encodeName(lockPath);
        int up[2];
        int down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // A child of a process with threads (the book's shadow copy runs on one) may call only
            // plain system calls: a lock that another thread held at the fork is never released here.
            // It takes the lock as the book lock does: an open-file lock on the whole lock file, with
            // its own process ID written into it.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != up[1] && fd != down[0])
                    ::close(fd);
            char c = '0';
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0) {
                char pid[24];
                const int n = std::snprintf(pid, sizeof pid, "%lld\n", static_cast<long long>(::getpid()));
                if (::ftruncate(fd, 0) == 0 && n > 0 && ::pwrite(fd, pid, size_t(n), 0) == n)
                    c = '1';
            }
            if (::write(up[1], &c, 1) != 1 || ::read(down[0], &c, 1) < 0)
                ::_exit(1);
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        m_down = down[1];
        char c = '0';
        m_held = m_pid > 0 && ::read(up[0], &c, 1) == 1 && c == '1';
        ::close(up[0]);
    }
    ~OtherInstance()
    {
        if (m_pid <= 0)
            return;
        const char c = 'x';
        if (::write(m_down, &c, 1) != 1)
            ::kill(m_pid, SIGKILL);
        ::close(m_down);
        ::waitpid(m_pid, nullptr, 0);
    }
    OtherInstance(const OtherInstance &) = delete;
    OtherInstance &operator=(const OtherInstance &) = delete;

    bool holds() const { return m_held; }

private:
    pid_t m_pid = -1;
    int m_down = -1;
    bool m_held = false;
};

// Whether another process sees the book held: a lock test through a description of the lock file
// of its own, which sees the locks of every other description, this process's included.
inline bool heldForOthers(const QString &bookFile)
{
    const QString path = win::NamedMutex::LockFileFor(TBook::BookLockName(bookFile));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Makes a file or folder immutable for the life of the object: nothing in such a folder can be
// created, renamed or deleted, and such a file cannot be deleted, even by root. Held() is false
// where the file system or the user's rights do not allow it; the test then skips.
class ScopedImmutable
{
public:
    explicit ScopedImmutable(const QString &path) : m_path(path) { m_held = set(true); }
    ~ScopedImmutable()
    {
        if (m_held)
            set(false);
    }
    ScopedImmutable(const ScopedImmutable &) = delete;
    ScopedImmutable &operator=(const ScopedImmutable &) = delete;

    bool Held() const { return m_held; }

private:
    bool set(bool on) const
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QString m_path;
    bool m_held = false;
};

// A full disk for the life of the object: no file of this process grows beyond Bytes (a write
// past it fails instead of raising SIGXFSZ).
class ScopedFullDisk
{
public:
    explicit ScopedFullDisk(rlim_t Bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit limit = m_old;
        limit.rlim_cur = Bytes;
        m_held = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~ScopedFullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    ScopedFullDisk(const ScopedFullDisk &) = delete;
    ScopedFullDisk &operator=(const ScopedFullDisk &) = delete;

    bool Held() const { return m_held; }

private:
    struct rlimit m_old {};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_held = false;
};

class BookFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        install = folder.file(QStringLiteral("install"));
        books = folder.file(QStringLiteral("books"));
        for (const char *sub : {"install/Program", "install/Data", "books", "log"})
            ASSERT_TRUE(QDir(folder.path()).mkpath(QString::fromLatin1(sub)));
        ASSERT_TRUE(QFile::copy(testenv::programDir() + QStringLiteral("/ls.mdw"), install + QStringLiteral("/Program/ls.mdw")));
        ASSERT_TRUE(copyWritable(testenv::dataDir() + QStringLiteral("/blank4"), install + QStringLiteral("/Data/blank4")));
        ASSERT_TRUE(copyWritable(testenv::dataDir() + QStringLiteral("/lslink.mdb"), install + QStringLiteral("/Data/lslink.mdb")));
        home = newBook(QStringLiteral("Home.ls4"));
        ASSERT_FALSE(home.isEmpty());

        TErrProcess::SetLogFolder(folder.file(QStringLiteral("log")));
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.file(QStringLiteral("data"))));
        m_savedProgramPath = GetDBProgramPath();
        m_savedConnection = CurrentConnection;
        m_savedPriceMemory = PriceMemory;
        m_savedBalance = AcctObjBalance;
        m_savedDataChange = DataChangeCount;
        PriceMemory = nullptr;
        AcctObjBalance = nullptr;
        m_savedHooks = TBook::Hooks();
        TBook::Hooks() = TBookHooks();

        m_savedBoxHook = GetMessageBoxHook();
        SetMessageBoxHook([this](const QString &text, const QString &caption, int flags) {
            boxes.push_back({text, caption, flags});
            return (flags & MB_TYPEMASK) == MB_YESNO ? (answerYes ? IDYES : IDNO) : IDOK;
        });
        m_savedPromptHook = GetPasswordPromptHook();
        SetPasswordPromptHook([this](const QString &bookName, QString &password) {
            prompted << bookName;
            if (passwords.empty())
                return false;
            const std::optional<QString> answer = passwords.front();
            passwords.pop_front();
            if (!answer)
                return false;
            password = *answer;
            return true;
        });

        settings = std::make_unique<TSettings>(true, install);
        boxes.clear(); // the settings' own notice of a fresh installation
        book = std::make_unique<TBook>(settings->DBConnect());
    }

    void TearDown() override
    {
        others.clear();
        book.reset();
        settings.reset();
        SetPasswordPromptHook(m_savedPromptHook);
        SetMessageBoxHook(m_savedBoxHook);
        TBook::Hooks() = m_savedHooks;
        if (AcctObjBalance)
            FreeAcctObjBalance();
        AcctObjBalance = m_savedBalance;
        PriceMemory = m_savedPriceMemory;
        CurrentConnection = m_savedConnection;
        DataChangeCount = m_savedDataChange;
        SetDBProgramPath(m_savedProgramPath);
        if (m_hadDataHome)
            qputenv("XDG_DATA_HOME", m_savedDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
        TErrProcess::SetLogFolder(QString());
    }

public:
    // The helpers and the state are open to the tables of cases.
    static bool copyWritable(const QString &from, const QString &to) { return testenv::copyWritable(from, to); }
    // A fresh book from the template in the books folder.
    QString newBook(const QString &name)
    {
        return testenv::copyTemplateBook(books, name);
    }
    // Stores a password digest in a closed book.
    void storeDigest(const QString &file, const QString &digest)
    {
        editBook(file, QStringLiteral("UPDATE TBSystem SET SysValue='%1' WHERE ID=2").arg(digest));
    }
    QString storedDigest(const QString &file) { return systemValue(file, 2); }
    // SysValue of the row ID of TBSystem in a closed book, read without writing to it; empty when none.
    static QString systemValue(const QString &file, int id)
    {
        jet::Connection c;
        jet::OpenOptions ro;
        ro.readOnly = true;
        c.open(file, ro);
        jet::Statement st = c.prepare(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=%1").arg(id));
        return st.step() ? st.columnText(0) : QString();
    }
    // Opens a book the way the controller does: check, then open with the digest of the check.
    int checkAndOpen(const QString &file)
    {
        QString hash;
        const int check = book->CanOpenBook(file, hash);
        if (check != BookCheck::Accepted)
            return check;
        return book->OpenBook(file, hash);
    }
    // Opens a book as the main window does after a check that failed: a check that found damage, or
    // could not read the file, goes on to the open, and so to the recovery.
    int checkAndOpenAsTheMainWindow(const QString &file)
    {
        QString hash;
        const int check = book->CanOpenBook(file, hash);
        for (const int damage : {BookCheck::NotABook, BookCheck::Damaged, BookCheck::Unreadable, BookCheck::OpenFailed})
            if (check == damage)
                return book->OpenBook(file, hash);
        return check;
    }
    // File (closed) as one copied in with a plain copy just before its open: nothing of it synced,
    // nothing else of the book beside it. False when it could not be made so.
    bool copyIn(const QString &file)
    {
        const QString elsewhere = folder.file(QStringLiteral("copied-in-") + QFileInfo(file).fileName());
        QFile::remove(elsewhere);
        if (!QFile::rename(file, elsewhere))
            return false;
        for (const QString &beside : {shadowOf(file), book->GetCheckMarkFileName(file)})
            QFile::remove(beside);
        return QFile::copy(elsewhere, file);
    }
    // The files of the books folder, by name.
    QStringList bookFolder() const { return QDir(books).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QString shadowOf(const QString &file) const { return QFileInfo(file).path() + QStringLiteral("/~$") + QFileInfo(file).completeBaseName(); }
    QString logText() const { return testenv::errorLog(folder.file(QStringLiteral("log"))); }

    testenv::TempFolder folder;
    ScopedUserFolders userFolders;
    QString install;
    QString books;
    QString home;
    std::unique_ptr<TSettings> settings;
    std::unique_ptr<TBook> book;
    std::vector<ShownBox> boxes;
    bool answerYes = true;
    std::deque<std::optional<QString>> passwords; // answers of the prompt; nullopt or none: cancel
    QStringList prompted;
    std::vector<std::unique_ptr<OtherInstance>> others;
    testenv::TempFolder scratch;

private:
    QByteArray m_savedDataHome;
    bool m_hadDataHome = false;
    QString m_savedProgramPath;
    TDBConnect *m_savedConnection = nullptr;
    TPriceMemory *m_savedPriceMemory = nullptr;
    TAcctObjBalance *m_savedBalance = nullptr;
    int m_savedDataChange = 0;
    TBookHooks m_savedHooks;
    MessageBoxHook m_savedBoxHook;
    PasswordPromptHook m_savedPromptHook;
};

} // namespace booktest
