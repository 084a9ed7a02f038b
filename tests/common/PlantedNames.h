#pragma once
// Another user in a folder the user chose: what they may put under a name the program is about to
// write (a link to a file of the user's, a link that leads nowhere, a second name of a file of the
// user's, a file of their own that is set-ID or open to all, a pipe), in a folder open to all, one
// with the sticky bit, or one that a group with another member may write. The tests run as root and
// play the other user by giving the planted names to another user ID.
//
// A Scene holds the user's file outside the folder, the place a dangling link leads to, and a
// second name of every file of the other user's (as they would keep one), so that afterwards it
// tells whether anything of the user's was written where it must not be.
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testenv {

constexpr uid_t OtherUser = 12345;
constexpr gid_t OtherGroup = 12345;

// The last two stand under the name of a folder the program makes or uses: a link to a folder of the
// user's, and a folder of the other user's own, open to all.
enum class Plant { LinkToUsersFile, DanglingLink, SecondNameOfUsersFile, TheirsSetId, TheirsOpen, Pipe, LinkToUsersFolder, TheirFolder };
enum class SharedFolder { OpenToAll, Sticky, GroupWritable };

inline const Plant AllPlants[] = {Plant::LinkToUsersFile, Plant::DanglingLink, Plant::SecondNameOfUsersFile,
                                  Plant::TheirsSetId,     Plant::TheirsOpen,   Plant::Pipe};
inline const Plant FolderPlants[] = {Plant::LinkToUsersFolder, Plant::DanglingLink, Plant::TheirFolder, Plant::LinkToUsersFile};
inline const SharedFolder AllSharedFolders[] = {SharedFolder::OpenToAll, SharedFolder::Sticky, SharedFolder::GroupWritable};

inline const char *plantName(Plant p)
{
    switch (p) {
    case Plant::LinkToUsersFile: return "LinkToUsersFile";
    case Plant::DanglingLink: return "DanglingLink";
    case Plant::SecondNameOfUsersFile: return "SecondNameOfUsersFile";
    case Plant::TheirsSetId: return "TheirsSetId";
    case Plant::TheirsOpen: return "TheirsOpen";
    case Plant::Pipe: return "Pipe";
    case Plant::LinkToUsersFolder: return "LinkToUsersFolder";
    case Plant::TheirFolder: return "TheirFolder";
    }
    return "";
}

inline const char *sharedFolderName(SharedFolder f)
{
    switch (f) {
    case SharedFolder::OpenToAll: return "OpenToAll";
    case SharedFolder::Sticky: return "Sticky";
    case SharedFolder::GroupWritable: return "GroupWritable";
    }
    return "";
}

// How the trust rule's reason for a folder set up as F (by Scene::setFolder) ends: who may write it.
inline QString sharedFolderWhy(SharedFolder f)
{
    return f == SharedFolder::GroupWritable ? QStringLiteral("可被组") : QStringLiteral("可被所有用户写入");
}

// What the user is told when P stands under Name beside a database file that is about to be opened.
inline QString besideBookReason(const QString &Name, Plant p)
{
    switch (p) {
    case Plant::LinkToUsersFile:
    case Plant::DanglingLink:
        return QStringLiteral("账簿旁的文件 %1 是一个链接，不是当前用户自己的文件").arg(Name);
    case Plant::SecondNameOfUsersFile:
        return QStringLiteral("账簿旁的文件 %1 还有别的名字（硬链接），不是本程序为这个账簿建立的文件，写入它可能改动您别处的文件")
            .arg(Name);
    case Plant::TheirsSetId:
    case Plant::TheirsOpen: {
        // The other user has no account here: the refusal names the number.
        const struct passwd *account = ::getpwuid(OtherUser);
        const QString owner = account ? QString::fromLocal8Bit(account->pw_name) : QString::number(OtherUser);
        return QStringLiteral("账簿旁的文件 %1 的属主 %2 不是当前用户，也不能写入这个账簿").arg(Name, owner);
    }
    case Plant::Pipe:
        return QStringLiteral("账簿旁的 %1 不是普通文件").arg(Name);
    default:
        return QString();
    }
}

class Scene
{
public:
    // Everything of the scene lives in Root (a folder of the test's own, outside the shared one).
    explicit Scene(const QString &Root)
        : m_outside(Root + QStringLiteral("/outside")), m_keep(Root + QStringLiteral("/kept-by-the-other-user"))
    {
        QDir().mkpath(m_outside);
        QDir().mkpath(m_keep);
        usersFile = m_outside + QStringLiteral("/secret.txt");
        writeAll(usersFile, usersBytes());
        ::chmod(QFile::encodeName(usersFile).constData(), 0600);
        danglingTarget = m_outside + QStringLiteral("/planted.txt");
        usersFolder = m_outside + QStringLiteral("/folder");
        QDir().mkpath(usersFolder);
        ::chmod(QFile::encodeName(usersFolder).constData(), 0700);
    }

    static QByteArray usersBytes() { return "the user's own file, never to be written by the program\n"; }
    static QByteArray theirBytes() { return "the other user's own file\n"; }

    static void setFolder(const QString &Folder, SharedFolder f)
    {
        const QByteArray path = QFile::encodeName(Folder);
        switch (f) {
        case SharedFolder::OpenToAll:
            ASSERT_EQ(::chmod(path.constData(), 0777), 0);
            break;
        case SharedFolder::Sticky:
            ASSERT_EQ(::chmod(path.constData(), 01777), 0);
            break;
        case SharedFolder::GroupWritable:
            ASSERT_EQ(::chown(path.constData(), ::geteuid(), OtherGroup), 0);
            ASSERT_EQ(::chmod(path.constData(), 0770), 0);
            break;
        }
    }

    // Puts P under Name (whatever was there goes) as the other user would.
    void plant(const QString &Name, Plant p)
    {
        const QByteArray name = QFile::encodeName(Name);
        ::unlink(name.constData());
        switch (p) {
        case Plant::LinkToUsersFile:
        case Plant::DanglingLink:
        case Plant::LinkToUsersFolder:
            ASSERT_EQ(::symlink(QFile::encodeName(p == Plant::LinkToUsersFile     ? usersFile
                                                  : p == Plant::LinkToUsersFolder ? usersFolder
                                                                                  : danglingTarget)
                                    .constData(),
                                name.constData()),
                      0);
            ASSERT_EQ(::lchown(name.constData(), OtherUser, OtherUser), 0);
            break;
        case Plant::SecondNameOfUsersFile:
            ASSERT_EQ(::link(QFile::encodeName(usersFile).constData(), name.constData()), 0);
            break;
        case Plant::TheirsSetId:
        case Plant::TheirsOpen: {
            writeAll(Name, theirBytes());
            ASSERT_EQ(::chown(name.constData(), OtherUser, OtherUser), 0);
            ASSERT_EQ(::chmod(name.constData(), p == Plant::TheirsSetId ? 06777 : 0666), 0);
            const QString kept = m_keep + QStringLiteral("/%1").arg(theirFiles.size() + 1);
            ASSERT_EQ(::link(name.constData(), QFile::encodeName(kept).constData()), 0);
            theirFiles << kept;
            break;
        }
        case Plant::Pipe:
            ASSERT_EQ(::mkfifo(name.constData(), 0666), 0);
            ASSERT_EQ(::chown(name.constData(), OtherUser, OtherUser), 0);
            break;
        case Plant::TheirFolder:
            ASSERT_EQ(::mkdir(name.constData(), 0777), 0);
            ASSERT_EQ(::chown(name.constData(), OtherUser, OtherUser), 0);
            ASSERT_EQ(::chmod(name.constData(), 0777), 0);
            theirFolders << Name;
            break;
        }
    }

    // What holds whatever the program said: the user's file as it was, nothing where a link leads,
    // nothing in the other user's files.
    void expectNothingReachedOthers(const std::string &Where) const
    {
        EXPECT_EQ(readAll(usersFile), usersBytes()) << Where;
        EXPECT_FALSE(QFileInfo(danglingTarget).exists() || QFileInfo(danglingTarget).isSymLink()) << Where;
        for (const QString &their : theirFiles)
            EXPECT_EQ(readAll(their), theirBytes()) << Where << ": " << their.toStdString();
        const auto entries = [](const QString &Folder) {
            return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        };
        EXPECT_EQ(entries(usersFolder), QStringList()) << Where << ": written into the folder a link led to";
        for (const QString &their : theirFolders)
            EXPECT_EQ(entries(their), QStringList()) << Where << ": written into the other user's folder " << their.toStdString();
    }

    // A file the program said it made: a regular file of the user's alone (one name, no set-ID or
    // sticky bit, nothing for the group or others) that begins with Head. Made in a family's folder
    // (Family: its group), it may be the family's: read and written by that group.
    static void expectUsersOwnFile(const QString &File, const QByteArray &Head, const std::string &Where,
                                   gid_t Family = gid_t(-1))
    {
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(File).constData(), &info), 0) << Where;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << Where;
        EXPECT_EQ(info.st_uid, ::geteuid()) << Where;
        EXPECT_EQ(info.st_nlink, 1u) << Where;
        const bool family = Family != gid_t(-1) && info.st_gid == Family && (info.st_mode & 070) == 060;
        EXPECT_EQ(info.st_mode & (family ? 07007 : 07077), 0u) << Where << ": mode " << std::oct << (info.st_mode & 07777);
        if (S_ISREG(info.st_mode)) { // a pipe would never end a read
            EXPECT_TRUE(readAll(File).startsWith(Head)) << Where;
        }
    }

    QString usersFile;
    QString danglingTarget;
    QString usersFolder; // of the user's, outside the shared folder: nothing may be written into it
    QStringList theirFiles;
    QStringList theirFolders;

private:
    QString m_outside;
    QString m_keep;
};

// The umask of the test's user for the life of the object.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t Mask) : m_saved(::umask(Mask)) {}
    ~ScopedUmask() { ::umask(m_saved); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_saved;
};

} // namespace testenv
