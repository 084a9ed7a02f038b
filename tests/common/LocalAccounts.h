#pragma once
// The accounts and groups of this machine, for tests that act as another account or give a file to
// another group: which account has a group of its own, which group has more than one member.
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <optional>

namespace testenv {

struct LocalAccount
{
    uid_t uid;
    gid_t gid;
    QString name;
};

// Every account, and for each group the names of the accounts in it (as their primary group or
// listed by the group).
struct LocalAccounts
{
    QList<LocalAccount> all;
    QHash<gid_t, QSet<QString>> members;

    static LocalAccounts read()
    {
        LocalAccounts out;
        ::setpwent();
        while (const struct passwd *pw = ::getpwent()) {
            out.all.append({pw->pw_uid, pw->pw_gid, QString::fromLocal8Bit(pw->pw_name)});
            out.members[pw->pw_gid].insert(QString::fromLocal8Bit(pw->pw_name));
        }
        ::endpwent();
        ::setgrent();
        while (const struct group *gr = ::getgrent())
            for (char **m = gr->gr_mem; *m; ++m)
                out.members[gr->gr_gid].insert(QString::fromLocal8Bit(*m));
        ::endgrent();
        return out;
    }
    // Whether Who's primary group holds Who alone.
    bool hasPrivateGroup(const LocalAccount &Who) const { return members.value(Who.gid) == QSet<QString>{Who.name}; }
    // An account other than root whose primary group is its own alone (Private), or one it shares
    // with another account.
    std::optional<LocalAccount> find(bool Private) const
    {
        for (const LocalAccount &a : all) {
            if (a.uid != 0 && ::getgrgid(a.gid) && (Private ? hasPrivateGroup(a) : members.value(a.gid).size() > 1))
                return a;
        }
        return std::nullopt;
    }
    // A group with more than one member.
    std::optional<gid_t> sharedGroup() const
    {
        for (auto it = members.cbegin(); it != members.cend(); ++it)
            if (it->size() > 1 && ::getgrgid(it.key()))
                return it.key();
        return std::nullopt;
    }
};

// Gives Path (a link itself, not its target) to a group with more than one member, so that its
// group's write bit lets others write it; false when this process cannot (only root can give a file
// to any group).
inline bool giveToSharedGroup(const QString &Path)
{
    if (::geteuid() != 0)
        return false;
    const std::optional<gid_t> shared = LocalAccounts::read().sharedGroup();
    return shared && ::lchown(QFile::encodeName(Path).constData(), uid_t(-1), *shared) == 0;
}

} // namespace testenv
