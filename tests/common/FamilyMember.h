#pragma once
// The family's other member for tests that run as root: an account of the system (not root) with a
// group of its own, played by child processes under its identity.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv {

struct FamilyMember
{
    uid_t Uid = 0;
    gid_t Gid = 0;
};

// The first account of the system that is not root and whose group is neither root's nor nobody's.
inline std::optional<FamilyMember> findFamilyMember()
{
    std::optional<FamilyMember> found;
    ::setpwent();
    while (const struct passwd *pw = ::getpwent()) {
        if (pw->pw_uid != 0 && pw->pw_gid != 0 && pw->pw_gid != 65534 && pw->pw_uid < 60000) {
            found = FamilyMember{pw->pw_uid, pw->pw_gid};
            break;
        }
    }
    ::endpwent();
    return found;
}

// Runs Body in a child process under Who's identity (their group and groups too) and returns what it
// returned (0 to 96); 97 when the child did not end normally, 98 when the account cannot be looked
// up, 99 when the child could not take the identity. Body may use only plain system calls: the other
// threads of the test are not in the child.
template<typename Body>
int runAsMember(const FamilyMember &Who, const Body &body)
{
    const struct passwd *pw = ::getpwuid(Who.Uid);
    if (!pw)
        return 98;
    std::vector<gid_t> groups(64);
    int count = int(groups.size());
    if (::getgrouplist(pw->pw_name, Who.Gid, groups.data(), &count) < 0)
        return 98;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(size_t(count), groups.data()) != 0 || ::setgid(Who.Gid) != 0 || ::setuid(Who.Uid) != 0)
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 97;
    return WEXITSTATUS(status);
}

// While it lives, the member's program passes through Folder and every folder above it to reach a
// book below: those that others could not search may be searched, and get their modes back at its
// end. A folder that tests running side by side share must be searchable before they start (the test
// command makes its scratch folder so): one test's end would take the passage from under another's.
class PassableFolders
{
public:
    explicit PassableFolders(const QString &Folder)
    {
        for (QString at = QFileInfo(Folder).absoluteFilePath(); at != QLatin1String("/"); at = QFileInfo(at).absolutePath()) {
            struct stat st {};
            const QByteArray name = QFile::encodeName(at);
            if (::stat(name.constData(), &st) == 0 && (st.st_mode & S_IXOTH) == 0 && ::chmod(name.constData(), (st.st_mode & 07777) | S_IXOTH) == 0)
                m_changed.emplace_back(name, st.st_mode & 07777);
        }
    }
    ~PassableFolders()
    {
        for (const auto &[name, mode] : m_changed)
            ::chmod(name.constData(), mode);
    }
    PassableFolders(const PassableFolders &) = delete;
    PassableFolders &operator=(const PassableFolders &) = delete;

private:
    std::vector<std::pair<QByteArray, mode_t>> m_changed;
};

// What the member's open of Name (in the folder open as Dir) for writing gave: 0 when it was refused
// for their rights (EACCES), 1 when it opened, 2 for another errno of the open, else as runAsMember.
inline int memberOpensForWriting(const FamilyMember &Who, int Dir, const QByteArray &Name)
{
    return runAsMember(Who, [&] {
        const int fd = ::openat(Dir, Name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errno == EACCES ? 0 : 2;
        return 1;
    });
}

} // namespace testenv
