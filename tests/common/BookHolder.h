#pragma once
// Another program that holds a book (a read, a write or the whole file), for the life of the object:
// the child ls_book_holder, or the sqlite3 shell; as this user, or as another account of the system
// (a family member's program). ready() is false when it could not take the book (why() says why).
#include <QProcess>
#include <QString>
#include <QStringList>

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

namespace testenv {

class BookHolder
{
public:
    enum Hold { Read, Write, Whole };
    enum Program { Holder, Sqlite3Shell };
    BookHolder(const QString &Book, Hold How) : BookHolder(Book, How, Holder) {}
    // Program holds the book; with Uid, as that account (its group and groups too).
    BookHolder(const QString &Book, Hold How, Program Which, uid_t Uid = uid_t(-1))
    {
        if (Uid != uid_t(-1))
            runAs(Uid);
        if (Which == Holder) {
            static const char *const hows[] = {"read", "write", "whole"};
            m_child.start(QStringLiteral(LARKSPEND_BOOK_HOLDER), {Book, QString::fromLatin1(hows[How])});
        } else {
            // Its output a line at a time, so that "ready" comes while it holds the book.
            static const char *const hows[] = {"BEGIN; SELECT count(*) FROM TBSystem;\n", "BEGIN IMMEDIATE;\n",
                                               "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM TBSystem; COMMIT;\n"};
            m_child.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("sqlite3"), QStringLiteral("-batch"), Book});
            if (m_child.waitForStarted(10000))
                m_child.write(QByteArray(hows[How]) + "SELECT 'ready';\n");
        }
        m_ready = m_child.waitForStarted(10000) && waitForReady();
        if (!m_ready)
            m_why = QString::fromLocal8Bit(m_child.readAllStandardError());
    }
    ~BookHolder()
    {
        m_child.closeWriteChannel();
        if (!m_child.waitForFinished(10000))
            m_child.kill();
        m_child.waitForFinished(10000);
    }
    BookHolder(const BookHolder &) = delete;
    BookHolder &operator=(const BookHolder &) = delete;

    bool ready() const { return m_ready; }
    QString why() const { return m_why; }
    qint64 pid() const { return m_child.processId(); }

private:
    bool waitForReady()
    {
        QByteArray out;
        while (!out.contains("ready") && m_child.waitForReadyRead(10000))
            out += m_child.readAllStandardOutput();
        return out.contains("ready");
    }
    void runAs(uid_t Uid)
    {
        const struct passwd *pw = ::getpwuid(Uid);
        if (!pw)
            return;
        const gid_t gid = pw->pw_gid;
        std::vector<gid_t> groups(64);
        int count = int(groups.size());
        if (::getgrouplist(pw->pw_name, gid, groups.data(), &count) < 0)
            count = 0;
        groups.resize(size_t(count));
        m_child.setChildProcessModifier([Uid, gid, groups] {
            if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(Uid) != 0)
                ::_exit(99);
        });
    }

    QProcess m_child;
    bool m_ready = false;
    QString m_why;
};

} // namespace testenv
