// The side bar's account page built from fixture books: cut names, groups folded or not, the
// investment placeholder, and names that look like markup or like a placeholder.
#include "ShellBook.h"

#include "NavAccountPage.h"

#include "Gbk.h"
#include "TestEnv.h"

#include <QUrl>

#include <QDir>
#include <QFile>

namespace nav_account_page_test {

using namespace shelltest;

namespace {

// Each test writes its rows into the book's file first, then build() opens the book and makes the
// pages, and list() reads back the list page that was written. The templates lie in a made-up
// installation folder, so a test can remove or add one without touching real files.
class NavAccountPageTest : public ShellBookTest
{
protected:
    void SetUp() override
    {
        ShellBookTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the rest would go on with a half-made book.
        if (HasFatalFailure())
            return;
        pages.add(QStringLiteral("TFinanceCenterFm"));
        nav = folder.file(QStringLiteral("install/Html/NavPanel"));
        QDir().mkpath(nav);
        // The placeholder stands here twice, in two spellings, so that a replacement that is
        // case-sensitive or stops at the first hit shows up. The meta names gb2312 so that a test
        // can see the written page say utf-8 instead.
        write(nav + QStringLiteral("/Account.htm"),
              QStringLiteral("<html><head><meta charset=\"gb2312\"></head><body><div $InvestVisible id=\"invest\">投资</div>"
                             "<div $INVESTVISIBLE id=\"i2\"></div><iframe src=\"Account1.htm\"></iframe></body></html>"));
        // This template becomes Account1.htm, the page the frame shows, with the account rows in
        // place of $FinanceAcctList.
        write(nav + QStringLiteral("/AccountList.htm"),
              QStringLiteral("<html><head></head><body><table>$FinanceAcctList</table></body></html>"));
    }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
    // caller goes on, though the test is marked failed. The file is closed when f goes out of
    // scope.
    static void write(const QString &File, const QString &Text)
    {
        QFile f(File);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Text.toUtf8());
    }
    // Inserts the account by SQL and returns its new ID. Kind 1 is listed under 现金 and kind 2
    // under 银行存款 when the page groups by kind. Group is an ID from addGroup, so the group must be
    // added first; 0 leaves the account without a group.
    int addAccount(const QString &Name, int Kind = 2, int Group = 0)
    {
        // A connection of its own to the book's file, since the tests add their rows before
        // build() opens the book in the controller.
        jet::Connection c;
        c.open(home);
        jet::Statement st = c.prepare(QStringLiteral("INSERT INTO TBStdAcct (Name, AcctType, CurrType) VALUES (?, ?, 1)"));
        st.bindText(1, Name);
        st.bindInt(2, Kind);
        st.step();
        // The highest ID is taken as the row just inserted, which holds as long as IDs grow and
        // nothing else inserts in between.
        jet::Statement id = c.prepare(QStringLiteral("SELECT max(ID) FROM TBStdAcct"));
        id.step();
        const int acct = int(id.columnInt(0));
        // No relation row is written for group 0; that absence is what puts an account among the
        // loose ones ahead of the groups.
        if (Group > 0)
            c.executeNative(QStringLiteral("INSERT INTO TBAcctRelation (AcctID, GroupID) VALUES (%1, %2)").arg(acct).arg(Group));
        return acct;
    }
    int addGroup(const QString &Name)
    {
        jet::Connection c;
        c.open(home);
        jet::Statement st = c.prepare(QStringLiteral("INSERT INTO TBAcctGroup (Name) VALUES (?)"));
        st.bindText(1, Name);
        st.step();
        jet::Statement id = c.prepare(QStringLiteral("SELECT max(ID) FROM TBAcctGroup"));
        id.step();
        return int(id.columnInt(0));
    }
    // Opens the book and builds both pages, returning the main page's path. Way 1 lists the user's
    // own groups folded, Way 2 groups by kind and unfolded. It checks with EXPECT because ASSERT
    // cannot be used in a function that returns a value. A second call in one test needs CloseBook
    // first.
    QString build(bool HideInvest, int Way)
    {
        EXPECT_TRUE(ctrl->OpenBook(home, false));
        const QString main = navpage::Build(nav, HideInvest, Way);
        EXPECT_FALSE(main.isEmpty());
        return main;
    }
    // Reads the list page from the output folder, so it has something to show only after a build.
    QString list() const { return navpage::ReadPage(navpage::OutputFolder() + QStringLiteral("/Account1.htm")); }

    QString nav;
};

// A name may take 14 bytes, a Chinese character counting as two. A longer one is cut, gets "..."
// and carries the whole name in its title.
TEST_F(NavAccountPageTest, NamesAreCutByBytesWithTitleOnlyWhenCut)
{
    addAccount(QStringLiteral("abcdefghijklmn"));  // 14 bytes
    addAccount(QStringLiteral("cdefghijklmnop1")); // 15 bytes
    addAccount(QStringLiteral("defghijklmnop中")); // 13 + a double-byte character
    build(false, 1);
    const QString html = list();
    EXPECT_TRUE(html.contains(QStringLiteral("> <a href=\"$Acct,")));
    EXPECT_TRUE(html.contains(QStringLiteral(" >abcdefghijklmn</a>"))) << "14 bytes: whole, no title";
    EXPECT_FALSE(html.contains(QStringLiteral("title=\"abcdefghijklmn\"")));
    // 15 bytes: the first 14, c to p, stay and only the "1" goes.
    EXPECT_TRUE(html.contains(QStringLiteral("title=\"cdefghijklmnop1\">cdefghijklmnop...</a>")));
    // The 13 letters and the two-byte 中 make 15 bytes. A cut at 14 would fall inside the
    // character, so it goes back to 13.
    EXPECT_TRUE(html.contains(QStringLiteral("title=\"defghijklmnop中\">defghijklmnop...</a>")))
        << "the cut never splits the character: 13 bytes";
    EXPECT_TRUE(html.contains(QStringLiteral("<font color=\"#996600\">收支流水账</font>")));
    // The journal is linked as account 0 and stands before the real accounts.
    EXPECT_LT(html.indexOf(QStringLiteral("$Acct,0")), html.indexOf(QStringLiteral("abcdefghijklmn")));
}

// Group names have a limit of their own, 16 bytes. Eight characters fit exactly; the added X makes
// 17 bytes, so that name is cut back to the eight characters and "...".
TEST_F(NavAccountPageTest, GroupsFoldedAfterUngroupedOrUnfoldedByKind)
{
    const int sixteen = addGroup(QStringLiteral("家庭日常开支账户")); // 16 bytes
    const int seventeen = addGroup(QStringLiteral("家庭日常开支账户X"));
    addAccount(QStringLiteral("钱包"), 1, seventeen);
    addAccount(QStringLiteral("工资卡"), 2, sixteen);
    addAccount(QStringLiteral("零钱"), 1);
    build(false, 1);
    QString html = list();
    const int loose = html.indexOf(QStringLiteral(">零钱</a>"));
    const int header = html.indexOf(QStringLiteral("GroupImg%1").arg(sixteen));
    // indexOf gives -1 for a missing text, and a missing loose account would then pass the order
    // check below, so both positions are checked first.
    ASSERT_GE(loose, 0);
    ASSERT_GE(header, 0);
    EXPECT_LT(loose, header) << "accounts of no group come first";
    EXPECT_TRUE(html.contains(QStringLiteral(">家庭日常开支账户</a></strong>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">家庭日常开支账户...</a></strong>")));
    EXPECT_TRUE(html.contains(QStringLiteral("menu_corner_plus.gif")));
    // The match is exact to the space: two before id and one after it. A change of spacing in the
    // row's markup breaks this check though the page looks the same.
    EXPECT_TRUE(html.contains(QStringLiteral("valign=\"top\" style=\"display:none\"  id=\"Group%1\" ").arg(sixteen)));
    // Accounts inside a group are indented by two non-breaking spaces; the loose one above has
    // none.
    EXPECT_TRUE(html.contains(QStringLiteral(">&nbsp;&nbsp;工资卡</a>")));

    // build() opens the book again, so it is closed before the second round.
    ASSERT_TRUE(ctrl->CloseBook());
    // By kind the user's groups no longer matter: the headers are the kinds' names, the groups
    // start open with the minus picture, and no row is hidden.
    build(false, 2);
    html = list();
    EXPECT_FALSE(html.contains(QStringLiteral("menu_corner_plus.gif")));
    EXPECT_TRUE(html.contains(QStringLiteral("menu_corner_minus.gif")));
    EXPECT_FALSE(html.contains(QStringLiteral("display:none")));
    EXPECT_TRUE(html.contains(QStringLiteral(">现金</a></strong>")));
    // Kind 1 comes before kind 2.
    EXPECT_LT(html.indexOf(QStringLiteral(">现金</a>")), html.indexOf(QStringLiteral(">银行存款</a>")));
}

TEST_F(NavAccountPageTest, InvestPlaceholderHidesOnlyWhenAsked)
{
    const QString main = build(true, 1);
    QString page = navpage::ReadPage(main);
    // One for each of the two placeholders in the template.
    EXPECT_EQ(page.count(QStringLiteral("style=\"display:none\"")), 2) << "every occurrence, any case";
    EXPECT_FALSE(page.contains(QStringLiteral("$InvestVisible"), Qt::CaseInsensitive));
    EXPECT_TRUE(page.contains(QStringLiteral("charset=utf-8")));
    // The book is still open from build(), so the pages are built directly, this time without
    // hiding.
    page = navpage::ReadPage(navpage::Build(nav, false, 1));
    EXPECT_FALSE(page.contains(QStringLiteral("display:none")));
}

// Account names are the user's text and may hold markup or the page's own placeholders. They must
// come out as text, neither as links nor as something to replace.
TEST_F(NavAccountPageTest, NamesStayText)
{
    // Unescaped, this name would close the attribute and the tag and add a link of its own with
    // the $_RestoreBook command.
    addAccount(QStringLiteral("\"><a href=\"$_RestoreBook\">x</a>"));
    // If the rows were put in first and the placeholder replaced again afterwards, this name would
    // pull the list into itself.
    addAccount(QStringLiteral("$FinanceAcctList"));
    addAccount(QStringLiteral("O'Brien"));
    build(false, 1);
    const QString html = list();
    EXPECT_FALSE(html.contains(QStringLiteral("href=\"$_RestoreBook\"")));
    EXPECT_EQ(html.count(QStringLiteral("<a href=")), 4) << "the journal and three accounts, no more links";
    // The name has 16 bytes, so the visible text is cut to "$FinanceAcctLi..." and the one full
    // copy is the title.
    EXPECT_EQ(html.count(QStringLiteral("$FinanceAcctList")), 1) << "the name, shown once, not replaced again";
    EXPECT_TRUE(html.contains(QStringLiteral("O&#39;Brien")));
}

// Without the list's template no path is returned and no list page is left behind, neither in the
// installation nor in the output folder.
TEST_F(NavAccountPageTest, MissingTemplateBuildsNothing)
{
    QFile::remove(nav + QStringLiteral("/AccountList.htm"));
    // Opened directly, not through build(), which expects a path to come back.
    ASSERT_TRUE(ctrl->OpenBook(home, false));
    EXPECT_TRUE(navpage::Build(nav, false, 1).isEmpty());
    EXPECT_FALSE(QFile::exists(nav + QStringLiteral("/Account1.htm")));
    EXPECT_FALSE(QFile::exists(navpage::OutputFolder() + QStringLiteral("/Account1.htm")));
}

// The pages go to the user's own folder, never the installation, readable by the user only (an
// older page there is narrowed too); the main page's frame is the list written beside it, its other
// links and pictures still resolve in the installation's folder.
TEST_F(NavAccountPageTest, PagesArePrivateAndTheFrameShowsTheWrittenList)
{
    const QString out = navpage::OutputFolder();
    ASSERT_FALSE(out.isEmpty());
    testenv::writeAll(out + QStringLiteral("/Account1.htm"), QByteArray("old"));
    // The older page starts out readable by others, so the check below shows that rewriting it
    // narrows its rights instead of keeping them.
    QFile::setPermissions(out + QStringLiteral("/Account1.htm"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const QString main = build(false, 1);
    EXPECT_EQ(QFileInfo(main).absolutePath(), QFileInfo(out).absoluteFilePath());
    EXPECT_FALSE(QFile::exists(nav + QStringLiteral("/AccountMain.htm")));
    EXPECT_FALSE(QFile::exists(nav + QStringLiteral("/Account1.htm")));
    // Qt reports the file owner's rights and the current user's rights as separate flags; for a
    // file of one's own both pairs are set.
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    EXPECT_EQ(QFile::permissions(main), owner);
    EXPECT_EQ(QFile::permissions(out + QStringLiteral("/Account1.htm")), owner);
    // Only these four flags are compared, so the owner's own rights on the folder do not matter.
    EXPECT_EQ(QFile::permissions(out) & (QFile::ReadOther | QFile::ReadGroup | QFile::ExeOther | QFile::ExeGroup),
              QFile::Permissions());
    const QString page = navpage::ReadPage(main);
    // The frame needs a full address: with the base below, a plain "Account1.htm" would be looked
    // up in the installation's folder, where no list is written.
    const QString frame = QUrl::fromLocalFile(out + QStringLiteral("/Account1.htm")).toString(QUrl::FullyEncoded);
    EXPECT_TRUE(page.contains(QStringLiteral("<iframe src=\"%1\">").arg(frame))) << page.toStdString();
    // The closing slash matters: without it a browser drops NavPanel when it resolves
    // "Images/x.gif" and looks one folder too high.
    EXPECT_TRUE(page.contains(QStringLiteral("<base href=\"%1/\">").arg(QUrl::fromLocalFile(nav).toString())));
    EXPECT_TRUE(list().contains(QStringLiteral("<table>")));
}

// WritePage adds a base only when the page goes to a folder other than the one its links belong
// to, and sets the declared charset to utf-8.
TEST_F(NavAccountPageTest, PageWrittenElsewhereGetsABaseToItsFolder)
{
    const QString other = folder.file(QStringLiteral("user"));
    QDir().mkpath(other);
    // The upper-case HEAD shows that the tag is found in any case and written back as it was.
    ASSERT_TRUE(navpage::WritePage(QStringLiteral("<html><HEAD><meta charset=\"GBK\"></HEAD><body></body></html>"),
                                   other + QStringLiteral("/Account1.htm"), nav));
    const QString page = navpage::ReadPage(other + QStringLiteral("/Account1.htm"));
    EXPECT_TRUE(page.contains(QStringLiteral("<HEAD><base href=\"%1/\">").arg(QUrl::fromLocalFile(nav).toString())))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("charset=utf-8")));
    // Page and links share the folder here, so no base is needed.
    ASSERT_TRUE(navpage::WritePage(QStringLiteral("<html><head></head></html>"), nav + QStringLiteral("/x.htm"), nav));
    EXPECT_FALSE(navpage::ReadPage(nav + QStringLiteral("/x.htm")).contains(QStringLiteral("<base")));
}

// The other templates are written as UTF-8, so ReadPage has to tell the two encodings apart by
// itself; this page declares no charset at all.
TEST_F(NavAccountPageTest, GbkTemplateIsDecoded)
{
    QFile f(nav + QStringLiteral("/g.htm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(gbk::encode(QStringLiteral("<p>收支流水账</p>")));
    // Closed before reading so that the bytes are on disk.
    f.close();
    EXPECT_EQ(navpage::ReadPage(nav + QStringLiteral("/g.htm")), QStringLiteral("<p>收支流水账</p>"));
}

// The rows keep the folding a user chose: a toggled group starts the other way, in either order.
TEST(NavAccountRowsTest, AToggledGroupStartsTheOtherWay)
{
    // Each row gives the account's ID and name, then its group's ID and name.
    const QList<TNavAcctRow> accounts{{1, QStringLiteral("钱包"), 7, QStringLiteral("家用")},
                                      {2, QStringLiteral("工资卡"), 8, QStringLiteral("工作")}};
    // The group must also be present: a group missing from the rows has no hidden row either and
    // would otherwise count as open.
    const auto open = [](const QString &Rows, int Group) {
        return !Rows.contains(QStringLiteral("style=\"display:none\"  id=\"Group%1\"").arg(Group))
               && Rows.contains(QStringLiteral("id=\"Group%1\"").arg(Group));
    };
    const auto minus = [](const QString &Rows, int Group) {
        return Rows.contains(QStringLiteral("id=\"GroupImg%1\" onmousedown=\"ShowGroup(%1)\" src=\"Images/menu_corner_minus.gif\"")
                                 .arg(Group));
    };
    // Way 1 starts groups folded, so the toggled 8 opens and 7 stays shut. With Way 2 below it is
    // the reverse: 7 stays open and 8 shuts.
    QString rows = navpage::AccountRows(accounts, 1, {8});
    EXPECT_FALSE(open(rows, 7));
    EXPECT_FALSE(minus(rows, 7));
    EXPECT_TRUE(open(rows, 8));
    EXPECT_TRUE(minus(rows, 8));
    rows = navpage::AccountRows(accounts, 2, {8});
    EXPECT_TRUE(open(rows, 7));
    EXPECT_TRUE(minus(rows, 7));
    EXPECT_FALSE(open(rows, 8));
    EXPECT_FALSE(minus(rows, 8));
}

// What the light view gets of the account page: the list's body where the main page's frame of the
// list stands, nothing styled "display:none", no script, and a group's picture and name as links
// "#ShowGroup(n)".
TEST(NavLightPageTest, TheListTakesTheFramesPlaceAndHiddenPartsGo)
{
    // The "<b>" inside the script is bait: the script has to go as a whole, not tag by tag.
    const QString list = QStringLiteral(
        "<html><head><style>body{padding:2px}</style><script>function ShowGroup(n){ var x = '<b>'; }</script></head>"
        "<body><table>ROWS</table></body></html>");
    // Each case pairs a main page and a list with texts that must and must not be in the result.
    // Hidden elements hold nested ones of the same tag, a div in a div and a tr in a tr, so the
    // end has to be found by depth and not at the first closing tag. A hidden span without an end
    // loses only its own tag, and its text stays.
    const struct
    {
        const char *name;
        QString main;
        QString list;
        QStringList has;
        QStringList hasNot;
    } cases[] = {
        {"the shipped form",
         QStringLiteral("<body><h1>我的账户</h1><iframe src=\"Account1.htm\" width=\"100%\" height=\"220\"></iframe>"
                        "<h2>账户管理</h2><div style=\"display:none\">\n<h2>投资</h2><div><a href=\"$TInvestingCenterFm\">投资中心</a></div>\n</div>"
                        "<h2>记账</h2></body>"),
         list,
         {"<h1>我的账户</h1><table>ROWS</table><h2>账户管理</h2><h2>记账</h2>"},
         {"iframe", "投资", "ShowGroup", "padding"}},
        {"a frame to the written list, quoted otherwise, without an end tag",
         QStringLiteral("<p>a</p><IFRAME frameborder=0 SRC='file:///home/u/Pages/NavPanel/account1.htm'><p>b</p>"), list,
         {"<p>a</p><table>ROWS</table><p>b</p>"}, {"IFRAME"}},
        {"another frame stays, and no frame keeps the page",
         QStringLiteral("<iframe src=\"Other.htm\"></iframe><p>x</p>"), list,
         {"<iframe src=\"Other.htm\"></iframe><p>x</p>"}, {"ROWS"}},
        {"hidden rows and a hidden element without its end",
         QStringLiteral("<iframe src=\"Account1.htm\"></iframe><span STYLE='color:red; DISPLAY: none'>gone<p>kept</p>"),
         QStringLiteral("<body><table><tr valign=\"top\"><td>open</td></tr>"
                        "<tr valign=\"top\" style=\"display:none\"  id=\"Group3\" ><td><table><tr><td>inner</td></tr></table>shut</td></tr>"
                        "<tr><td>after</td></tr></table></body>"),
         {"<td>open</td></tr><tr><td>after</td>", "gone<p>kept</p>"},
         {"shut", "inner", "STYLE", "Group3"}},
        {"a group's picture and name",
         QStringLiteral("<iframe src=\"Account1.htm\"></iframe>"),
         QStringLiteral("<body>") + navpage::AccountRows({{5, QStringLiteral("钱包"), 4, QStringLiteral("家用")}}, 1) +
             QStringLiteral("</body>"),
         {"<a href=\"#ShowGroup(4)\"><img id=\"GroupImg4\"",
          "<a href=\"#ShowGroup(4)\" style=\"TEXT-DECORATION:none\">家用</a>", "收支流水账"},
         {"钱包", "href=\"#\""}},
    };
    for (const auto &c : cases) {
        const QString page = navpage::LightPage(c.main, c.list);
        for (const QString &text : c.has)
            EXPECT_TRUE(page.contains(text)) << c.name << ": " << text.toStdString() << "\n" << page.toStdString();
        for (const QString &text : c.hasNot)
            EXPECT_FALSE(page.contains(text)) << c.name << ": " << text.toStdString() << "\n" << page.toStdString();
    }
    // The frame's height, which the list keeps as its room.
    const struct
    {
        const char *main;
        // The number in the list frame's own height attribute, so "180px" gives 180. It is 0 when
        // that frame has none, even if a picture after it does, and 0 when the only frame shows
        // another page.
        int height;
    } frames[] = {{"<iframe src=\"Account1.htm\" width=\"100%\" height=\"220\" frameborder=\"0\"></iframe>", 220},
                  {"<IFRAME HEIGHT='180px' SRC='account1.htm'>", 180},
                  {"<iframe src=\"Account1.htm\"></iframe><img height=\"300\">", 0},
                  {"<iframe src=\"Other.htm\" height=\"90\"></iframe>", 0}};
    for (const auto &f : frames)
        EXPECT_EQ(navpage::ListFrameHeight(QString::fromUtf8(f.main)), f.height) << f.main;
    // The whole link has to be "#ShowGroup(n)". A missing number, text after the bracket or a page
    // name before the "#" gives -1.
    EXPECT_EQ(navpage::ShowGroupOf(QStringLiteral("#ShowGroup(12)")), 12);
    for (const char *other : {"#ShowGroup()", "$Acct,12", "#ShowGroup(1)x", "Plan.htm#ShowGroup(1)"})
        EXPECT_EQ(navpage::ShowGroupOf(QString::fromLatin1(other)), -1) << other;
}

} // namespace
} // namespace nav_account_page_test
