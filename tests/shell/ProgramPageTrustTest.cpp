// A "$" command of the program's pages (the installation's Html and Center folders) runs only from a
// page that nobody but root or this user can have written or put there.
#include "LinkRoute.h"
#include "AclText.h"
#include "LocalAccounts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace program_page_trust_test {
namespace {

struct TrustCase
{
    const char *what;
    mode_t pageMode;
    mode_t folderMode; // of Html/NavPanel, the page's folder
    bool link;         // the page's name a link to a page written elsewhere
    TLinkRoute route;
    const char *acl = nullptr; // an access ACL set on the page ("%N": another account)
};

TEST(ProgramPageTrust, ACommandRunsOnlyFromAPageNobodyElseCouldHaveWritten)
{
    QTemporaryDir install;
    QTemporaryDir elsewhere;
    const QString html = install.filePath(QStringLiteral("Html"));
    const QString panel = html + QStringLiteral("/NavPanel");
    ASSERT_TRUE(QDir().mkpath(panel));
    const QString page = panel + QStringLiteral("/Account.htm");
    const TLinkRoutes routes({html});
    const TrustCase cases[] = {
        {"root's or this user's, 0644", 0644, 0755, false, TLinkRoute::Command},
        {"writable by all", 0666, 0755, false, TLinkRoute::Refuse},
        {"writable by a group with another member", 0664, 0755, false, TLinkRoute::Refuse},
        {"in a folder writable by all", 0644, 0777, false, TLinkRoute::Refuse},
        {"a link", 0644, 0755, true, TLinkRoute::Refuse},
        {"another user in its ACL", 0644, 0755, false, TLinkRoute::Refuse, "u::rw-,u:%N:rw-,g::r--,m::rw-,o::r--"},
    };
    const struct passwd *other = ::getpwuid(65534);
    for (const TrustCase &c : cases) {
        SCOPED_TRACE(c.what);
        ::chmod(QFile::encodeName(panel).constData(), 0755);
        QFile::remove(page);
        if (c.link) {
            const QString real = elsewhere.filePath(QStringLiteral("a.htm"));
            QFile f(real);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(QFile::link(real, page));
        } else {
            QFile f(page);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<a href=\"$_NewAccount\">x</a>");
            f.close();
            ASSERT_EQ(::chmod(QFile::encodeName(page).constData(), c.pageMode), 0);
            if (c.acl) {
                ASSERT_TRUE(other);
                ASSERT_TRUE(testenv::setAcl(page, QString::fromLatin1(c.acl).replace(QStringLiteral("%N"), QString::fromLocal8Bit(other->pw_name))));
            }
        }
        // Group-writable counts as others' only when someone but the owner is in the group.
        if (c.pageMode == 0664 && !testenv::giveToSharedGroup(page))
            continue;
        ASSERT_EQ(::chmod(QFile::encodeName(panel).constData(), c.folderMode), 0);
        EXPECT_EQ(routes.Route(QUrl::fromLocalFile(page), QUrl(QStringLiteral("$_NewAccount"))), c.route);
        EXPECT_EQ(routes.IsProgramPage(QUrl::fromLocalFile(page)), c.route == TLinkRoute::Command);
    }
    ::chmod(QFile::encodeName(panel).constData(), 0755);
}

} // namespace
} // namespace program_page_trust_test
