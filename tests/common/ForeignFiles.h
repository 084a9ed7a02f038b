#pragma once
// Files of the user's that another program makes and keeps writing, under names that look like the
// program's own work files: what a clean-up of leftovers must never touch.
//
// A child process makes each file (O_EXCL), holds some of them with flock, and on each Write()
// appends a line to the files it is still writing. The parent keeps what each file must hold; a
// check says whether every file is still there under its name, the same file, holding exactly that.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv {

// Names of each kind the program gives its work files, with their journals, and those of files it
// renames aside; %1 is where a variant's mark goes (the name keeps its kind).
inline QStringList WorkFileLookalikes()
{
    return {QStringLiteral(".movie%1.mkv.Ab12Cd.part"),       QStringLiteral(".报表%1.xls.Qw12Er.part"),
            QStringLiteral("~$Home%1.ls4.aB3dE9.tmp"),       QStringLiteral("~$Home%1.ls4.aB3dE9.compact"),
            QStringLiteral("~$报表%1.xls.Zx98Cv.copy"),        QStringLiteral("~$~$Home%1.ls4.Qw12Er.tmp.Zx98Cv.copy"),
            QStringLiteral("~$Home%1.ls4.aB3dE9.compact-journal"), QStringLiteral("~$Home%1.ls4.Gone01.tmp-wal"),
            QStringLiteral("~$Home%1.ls4.Gone03.tmp-shm"),   QStringLiteral("~$Home%1.ls4.Qw12Er.tmp.old-wal"),
            QStringLiteral("~$Home%1.ls4.Gone02.tmp.old-journal")};
}

class ForeignFiles
{
public:
    enum Kind { Idle, Held, Written, HeldAndWritten };
    struct File
    {
        QString Path;
        Kind How;
    };

    // Every lookalike name in Folder, once for each kind.
    static QList<File> EveryKindIn(const QString &Folder)
    {
        static const char *const marks[] = {"", "-held", "-written", "-both"};
        QList<File> files;
        for (const QString &name : WorkFileLookalikes())
            for (int kind = Idle; kind <= HeldAndWritten; ++kind)
                files << File{Folder + QLatin1Char('/') + name.arg(QString::fromLatin1(marks[kind])), Kind(kind)};
        return files;
    }

    explicit ForeignFiles(const QList<File> &Files) : m_files(Files)
    {
        int ask[2];
        int answer[2];
        if (::pipe(ask) != 0 || ::pipe(answer) != 0)
            return;
        QList<QByteArray> names;
        for (const File &f : m_files)
            names << QFile::encodeName(f.Path);
        m_child = ::fork();
        if (m_child == 0) {
            // Only system calls here: the parent's other threads are not in this process.
            ::close(ask[1]);
            ::close(answer[0]);
            int fds[256];
            const int count = int(names.size()) < 256 ? int(names.size()) : 256;
            for (int i = 0; i < count; ++i) {
                fds[i] = ::open(names[i].constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                if (fds[i] < 0)
                    ::_exit(3);
                if (m_files[i].How == Held || m_files[i].How == HeldAndWritten)
                    ::flock(fds[i], LOCK_EX);
                if (::write(fds[i], "by another program\n", 19) != 19)
                    ::_exit(4);
            }
            char c = 'r';
            if (::write(answer[1], &c, 1) != 1)
                ::_exit(5);
            while (::read(ask[0], &c, 1) == 1 && c == 'w') {
                for (int i = 0; i < count; ++i)
                    if ((m_files[i].How == Written || m_files[i].How == HeldAndWritten) && ::write(fds[i], "one more line\n", 14) != 14)
                        ::_exit(6);
                if (::write(answer[1], &c, 1) != 1)
                    ::_exit(7);
            }
            ::_exit(0);
        }
        ::close(ask[0]);
        ::close(answer[1]);
        m_ask = ask[1];
        m_answer = answer[0];
        char c = 0;
        m_ready = m_child > 0 && ::read(m_answer, &c, 1) == 1;
        for (const File &f : m_files) {
            struct stat info {};
            ::lstat(QFile::encodeName(f.Path).constData(), &info);
            m_inodes << info.st_ino;
            m_expected << QByteArray("by another program\n");
        }
    }
    ~ForeignFiles()
    {
        if (m_ask >= 0)
            ::close(m_ask); // the child ends at the end of its input
        if (m_answer >= 0)
            ::close(m_answer);
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
    }
    ForeignFiles(const ForeignFiles &) = delete;
    ForeignFiles &operator=(const ForeignFiles &) = delete;

    bool Ready() const { return m_ready; }
    // The files the child is still writing get one more line.
    bool Write()
    {
        char c = 'w';
        if (::write(m_ask, &c, 1) != 1 || ::read(m_answer, &c, 1) != 1)
            return false;
        for (qsizetype i = 0; i < m_files.size(); ++i)
            if (m_files[i].How == Written || m_files[i].How == HeldAndWritten)
                m_expected[i] += "one more line\n";
        return true;
    }
    // Each file is still the child's under its name, with everything it wrote and nothing else.
    void ExpectWhole(const std::string &Where) const
    {
        for (qsizetype i = 0; i < m_files.size(); ++i) {
            const QByteArray name = QFile::encodeName(m_files[i].Path);
            struct stat info {};
            EXPECT_EQ(::lstat(name.constData(), &info), 0) << Where << ": " << name.constData() << " was removed";
            EXPECT_EQ(info.st_ino, m_inodes[i]) << Where << ": " << name.constData() << " was replaced";
            QFile file(m_files[i].Path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.readAll() == m_expected[i]) << Where << ": " << name.constData();
        }
    }
    QStringList Names() const
    {
        QStringList names;
        for (const File &f : m_files)
            names << f.Path.mid(f.Path.lastIndexOf(QLatin1Char('/')) + 1);
        return names;
    }

private:
    QList<File> m_files;
    QList<ino_t> m_inodes;
    QList<QByteArray> m_expected;
    pid_t m_child = -1;
    int m_ask = -1;
    int m_answer = -1;
    bool m_ready = false;
};

} // namespace testenv
