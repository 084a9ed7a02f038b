// The text of the home page's account list: four links a category, all accounts in the totals, the
// placeholder row of an empty category, names cut at 10 bytes, and names that look like markup or
// placeholders shown as text.
#include "HomeList.h"

#include <gtest/gtest.h>

namespace {

// Totals stand in braces and the overall sums in angle brackets, so a test that looks for
// "{500.00}" or "<...>" finds a figure in its slot and not a number from elsewhere on the page.
const QString Template = QStringLiteral("[$Acct1]{$AcctTotal1}[$acct2]{$AcctTotal2}[$Debt2]{$DebtTotal2}<$Profit><$TotalAsset><$TotalDebt>");

// The balance b fills two neighbouring fields, so these tests do not tell the two apart.
THomeListAcct acct(int id, const QString &name, int kind, double b) { return {id, name, kind, b, b, false}; }

} // namespace

TEST(HomeListTest, FiveAccountsGiveFourLinksAndTheTotalOfFive)
{
    QList<THomeListAcct> list;
    for (int i = 1; i <= 5; ++i)
        list << acct(i, QStringLiteral("钱包%1").arg(i), 1, 100);
    THomeListTotals totals;
    const QString page = BuildHomeListText(Template, list, QStringLiteral("人民币"), &totals);
    // The comma matters: it counts links that carry an account id, so the link to more accounts is
    // left out.
    EXPECT_EQ(page.count(QStringLiteral("href=\"$Acct,")), 4);
    // 5 x 100 = 500.00, so the fifth account counts although it has no link of its own.
    EXPECT_TRUE(page.contains(QStringLiteral("{500.00}")));
    EXPECT_TRUE(page.contains(QStringLiteral("更多账户...")));
    EXPECT_EQ(totals.Count[0], 5);
}

TEST(HomeListTest, AnEmptyCategoryKeepsItsInvitationAndZero)
{
    const QString page = BuildHomeListText(Template, {}, QStringLiteral("人民币"));
    // The list has no icons: the hint names the link itself.
    EXPECT_EQ(page.count(QStringLiteral("点击此处建账。")), 3);
    EXPECT_FALSE(page.contains(QStringLiteral("图标")));
    // No debt is no warning: nothing is red in an empty book.
    EXPECT_FALSE(page.contains(QStringLiteral("color=red")));
    EXPECT_TRUE(page.contains(QStringLiteral("{0.00}")));
    EXPECT_TRUE(page.contains(QStringLiteral("<按人民币合计:&nbsp;&nbsp;0.00>")));
}

struct NameCase
{
    const char *name;
    bool cut;
    const char *shown;
};

class HomeListNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(HomeListNameTest, NamesAreCutAtTenBytes)
{
    const NameCase c = GetParam();
    const QString link = HomeListLink(acct(7, QString::fromUtf8(c.name), 1, 1));
    // The title attribute is expected just when the name was cut.
    EXPECT_EQ(link.contains(QStringLiteral("title=")), c.cut) << link.toStdString();
    // The closing bracket before and the tag after pin both ends, so a name with a byte too many
    // fails.
    EXPECT_TRUE(link.contains(QStringLiteral(">%1</a>").arg(QString::fromUtf8(c.shown)))) << link.toStdString();
}

// A Chinese character counts as two bytes here: five make 10 and stay whole. With a leading "a"
// the fifth would end at byte 11, so it goes entirely and 1 + 4 x 2 = 9 bytes remain.
INSTANTIATE_TEST_SUITE_P(Cases, HomeListNameTest,
                         ::testing::Values(NameCase{"工商银行卡", false, "工商银行卡"},      // 10 bytes
                                           NameCase{"工商银行卡A", true, "工商银行卡..."},   // 11 bytes
                                           NameCase{"a工商银行卡", true, "a工商银行..."},    // never half a character
                                           NameCase{"abcdefghij", false, "abcdefghij"}));

TEST(HomeListTest, AGroupedCurrentAccountIsInTheSecondRow)
{
    const QString page = BuildHomeListText(Template, {acct(3, QStringLiteral("活期"), 2, 50)}, QStringLiteral("人民币"));
    EXPECT_TRUE(page.contains(QStringLiteral("{50.00}")));
    const int second = int(page.indexOf(QStringLiteral("$Acct,3")));
    // The first category is empty and its total is the first "{0.00}", so a link behind it lies in
    // a later row. A missing link gives -1 and fails too.
    EXPECT_GT(second, int(page.indexOf(QStringLiteral("{0.00}"))));
}

TEST(HomeListTest, NamesThatLookLikeMarkupOrPlaceholdersStayText)
{
    // Unescaped, the first name would close the href attribute and open a link of its own.
    const QList<THomeListAcct> list{acct(1, QStringLiteral("\"><a href=\"$_RestoreBook\">"), 1, 10),
                                    acct(2, QStringLiteral("$Profit"), 1, 10), acct(3, QStringLiteral("信用卡"), 3, -20)};
    const QString page = BuildHomeListText(Template, list, QStringLiteral("人民币"));
    EXPECT_FALSE(page.contains(QStringLiteral("href=\"$_RestoreBook\""))) << page.toStdString();
    // The escaped name contributes "&lt;a", which this count does not match.
    EXPECT_EQ(page.count(QStringLiteral("<a ")), 3 + 2 + 1) << "two links, two more-account links, one debt link, the empty row's hint";
    EXPECT_TRUE(page.contains(QStringLiteral("&quot;&gt;&lt;a")));
    EXPECT_TRUE(page.contains(QStringLiteral(">$Profit</a>"))) << "the name is not replaced";
    EXPECT_TRUE(page.contains(QStringLiteral("{<font color=red>-20.00</font>}")));
    EXPECT_TRUE(page.contains(QStringLiteral("<按人民币合计:&nbsp;&nbsp;<font color=red>-20.00</font>>")));
}
