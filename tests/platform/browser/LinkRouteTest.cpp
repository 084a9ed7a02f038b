// What a link may do, by the page that holds it and the address it names.
#include "LinkRoute.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the link router against a table: each row names a kind of page, a link target and the
// route expected for the pair. The test turns the row's short marks into real URLs under a
// temporary folder, whose Html subfolder is the only program folder the router is given, and
// compares its answer. The last test checks the web address rule on its own, without a router.
struct RouteCase
{
    const char *Page;   // "P" program page, "W" a served page, "E" a local file elsewhere
    // "W:" likewise puts the target on the served host; a target with neither prefix is passed as
    // written, so "$_NewAccount" arrives as a relative URL without a scheme.
    const char *Target; // "P:" prefix: inside the program folder
    TLinkRoute Route;
};

class LinkRouteTable : public testing::TestWithParam<RouteCase>
{
};

TEST_P(LinkRouteTable, RoutesByPageAndAddress)
{
    QTemporaryDir dir;
    // Only the folders are made, no page file, so the expected routes can't depend on a page's
    // content.
    QDir(dir.path()).mkpath(QStringLiteral("Html/NavPanel"));
    const QString program = dir.filePath(QStringLiteral("Html"));
    TLinkRoutes routes({program});
    const RouteCase c = GetParam();
    QUrl page;
    if (QString::fromLatin1(c.Page) == QLatin1String("P"))
        page = QUrl::fromLocalFile(program + QStringLiteral("/NavPanel/Account.htm"));
    else if (QString::fromLatin1(c.Page) == QLatin1String("W"))
        page = QUrl(QStringLiteral("http://127.0.0.1:8080/a.htm"));
    else
        page = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Other/a.htm")));
    QString target = QString::fromUtf8(c.Target);
    // "P:../../Other/$Acct,0" becomes <temp>/Html/NavPanel/../../Other/$Acct,0, which starts with
    // the program folder's path yet leads out of it; hence its row expects Refuse.
    if (target.startsWith(QLatin1String("P:")))
        target = QUrl::fromLocalFile(program + QStringLiteral("/NavPanel/")).toString() + target.mid(2);
    else if (target.startsWith(QLatin1String("W:")))
        target = QStringLiteral("http://127.0.0.1:8080/") + target.mid(2);
    EXPECT_EQ(routes.Route(page, QUrl(target)), c.Route) << c.Page << " " << c.Target;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkRouteTable,
    testing::Values(RouteCase{"P", "P:$Acct,0", TLinkRoute::Command}, RouteCase{"P", "P:%24Acct,0", TLinkRoute::Command},
                    RouteCase{"P", "$_NewAccount", TLinkRoute::Command},
                    RouteCase{"W", "W:$Acct,0", TLinkRoute::Refuse}, RouteCase{"W", "W:%24Acct,0", TLinkRoute::Refuse},
                    // a served frame inside a program page: its links resolve to the server
                    RouteCase{"P", "W:$_RestoreBook", TLinkRoute::Refuse},
                    RouteCase{"E", "$Acct,0", TLinkRoute::Refuse},
                    RouteCase{"P", "P:../../Other/$Acct,0", TLinkRoute::Refuse},
                    RouteCase{"P", "HTTPS://127.0.0.1/a", TLinkRoute::OpenOutside},
                    RouteCase{"W", "http://example.org/x", TLinkRoute::OpenOutside},
                    RouteCase{"P", "file:///etc/passwd?http://", TLinkRoute::Refuse},
                    RouteCase{"P", "javascript:open('http://x')", TLinkRoute::Refuse},
                    RouteCase{"P", "P:$x?http://example.org", TLinkRoute::Command},
                    RouteCase{"W", "W:$x?http://example.org", TLinkRoute::Refuse},
                    RouteCase{"P", "P:Plan.htm", TLinkRoute::Follow}, RouteCase{"W", "W:b.htm", TLinkRoute::OpenOutside}));

TEST(LinkRoute, WebAddressNeedsSchemeAndHost)
{
    EXPECT_TRUE(TLinkRoutes::IsWebAddress(QUrl(QStringLiteral("HTTP://Example.org"))));
    // The third slash ends an empty host, so the scheme alone doesn't make it a web address.
    EXPECT_FALSE(TLinkRoutes::IsWebAddress(QUrl(QStringLiteral("http:///nohost"))));
    EXPECT_FALSE(TLinkRoutes::IsWebAddress(QUrl(QStringLiteral("ftp://example.org"))));
}

} // namespace
