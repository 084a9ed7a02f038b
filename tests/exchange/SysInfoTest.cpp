// The system-information document of the book: what an online-banking plug-in is told, and that no
// password is ever among it.
#include "ExchangeFixture.h"

#include "AcctDetail.h"
#include "FakeSecretStore.h"
#include "SecretStore.h"

namespace sys_info_test {

using namespace exchangetest;

namespace {

class SysInfoTest : public ExchangeTest
{
protected:
    // Finds an account of the last built document by name, or gives null. The pointer belongs to
    // doc, so the next build() ends its life.
    TXmlNode *acct(const QString &Name)
    {
        TXmlNode *list = doc.Root() ? doc.Root()->FirstChild(QStringLiteral("AcctList")) : nullptr;
        if (list)
            for (const auto &c : list->Children())
                if (c->AttrText(QStringLiteral("Name")) == Name)
                    return c.get();
        return nullptr;
    }
    // Parses the exporter's text back into doc, which acct() and the tests read, so it must run
    // first. The check is an EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    QString build()
    {
        TExport exporter;
        const QString text = exporter.BuildSysInfo();
        doc.Clear();
        EXPECT_TRUE(doc.FromText(text));
        return text;
    }
};

TEST_F(SysInfoTest, AccountsCurrenciesAndCategories)
{
    const QString text = build();
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>")));
    ASSERT_NE(doc.Root(), nullptr);
    EXPECT_EQ(doc.Root()->Name(), QStringLiteral("SysInfo"));
    EXPECT_EQ(doc.Root()->AttrText(QStringLiteral("InfoVer")), QStringLiteral("4.5"));
    QStringList sections;
    for (const auto &c : doc.Root()->Children())
        sections << c->Name();
    // The list is compared in order, so a moved section fails as much as a missing one.
    EXPECT_EQ(sections, (QStringList{"CurrList", "CATEGORYLIST", "AcctList", "AcctGroupList"}));

    EXPECT_EQ(acct(QStringLiteral("注销账户")), nullptr) << "written-off accounts are left out";
    EXPECT_NE(acct(QStringLiteral("隐藏账户")), nullptr);
    EXPECT_NE(acct(QStringLiteral("结清账户")), nullptr);
    TXmlNode *bare = acct(QStringLiteral("结清账户"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->AttrText(QStringLiteral("Type")), QStringLiteral("2"));
    EXPECT_EQ(bare->AttrText(QStringLiteral("AcctNo")), QString());
    EXPECT_EQ(bare->AttrText(QStringLiteral("InstID")), QStringLiteral("0"));
    EXPECT_EQ(bare->AttrText(QStringLiteral("IsOnline")), QStringLiteral("False"));
    EXPECT_EQ(bare->AttrText(QStringLiteral("DepTaxDeduct")), QStringLiteral("False"));
    // Day zero of the date count used by OLE and Delphi, so a date of 0 prints as this day.
    EXPECT_EQ(bare->AttrText(QStringLiteral("DepBeginDate")), QStringLiteral("1899-12-30"));
    EXPECT_EQ(bare->AttrText(QStringLiteral("CurrName")), QStringLiteral("人民币"));
    EXPECT_EQ(bare->AttrText(QStringLiteral("CurrType")), QStringLiteral("0"));
    TXmlNode *bank = acct(QStringLiteral("工资卡"));
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->AttrText(QStringLiteral("AcctNo")), QStringLiteral("6222001"));
    EXPECT_EQ(bank->AttrText(QStringLiteral("Descri")), QStringLiteral("发工资"));
    EXPECT_FALSE(bank->HasAttr(QStringLiteral("Pass")));

    TXmlNode *categories = doc.Root()->FirstChild(QStringLiteral("CATEGORYLIST"));
    // Without the flag, the checks inside the loop would be skipped unnoticed if the category were
    // missing.
    bool sawMeals = false;
    for (const auto &c : categories->Children()) {
        EXPECT_FALSE(c->HasAttr(QStringLiteral("HIDE")));
        if (c->AttrText(QStringLiteral("NAME")) == QStringLiteral("早午晚餐")) {
            sawMeals = true;
            EXPECT_EQ(c->AttrText(QStringLiteral("FNAME")), QStringLiteral("食品酒水"));
            EXPECT_EQ(c->AttrText(QStringLiteral("CTYPE")), QStringLiteral("2"));
        }
    }
    EXPECT_TRUE(sawMeals);
    TXmlNode *group = doc.Root()->FirstChild(QStringLiteral("AcctGroupList"))->FirstChild(QStringLiteral("AcctGroupInfo"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->AttrText(QStringLiteral("Name")), QStringLiteral("一卡通"));
    EXPECT_EQ(group->AttrText(QStringLiteral("AcctNo")), QStringLiteral("G01"));
}

TEST_F(SysInfoTest, NoGroupsNoGroupListAndNoPasswordAnywhere)
{
    // The store is a local object that SetSecretStore is given by pointer, which is why the
    // pointer is set back to null before the test ends.
    testenv::FakeSecretStore secrets;
    SetSecretStore(&secrets);
    TAcctDetail detail;
    detail.Password = QStringLiteral("Pw#778899");
    ASSERT_TRUE(detail.StorePassword(Bank));
    // Proves that a password was really stored; without this, its absence from the texts below
    // would prove nothing.
    ASSERT_FALSE(secrets.secrets.isEmpty());
    // With no group left, the whole AcctGroupList section must be gone, not merely empty.
    native(QStringLiteral("DELETE FROM TBAcctGroup"));
    native(QStringLiteral("DELETE FROM TBAcctDetail WHERE GroupID=1"));

    const QString text = build();
    EXPECT_EQ(doc.Root()->FirstChild(QStringLiteral("AcctGroupList")), nullptr);
    EXPECT_FALSE(text.contains(QStringLiteral("Pw#778899")));
    // The leading space and the equals sign match an attribute named exactly Pass, not a longer
    // name that ends in it.
    EXPECT_FALSE(text.contains(QStringLiteral(" Pass=")));

    // Nor does an export of every kind carry it.
    ASSERT_EQ(exportWith(), 0);
    // The password is plain ASCII, which has the same bytes in GB2312, so the raw export can be
    // searched for it.
    EXPECT_FALSE(bytes.contains("Pw#778899"));
    EXPECT_FALSE(bytes.contains("PASSWORD"));
    SetSecretStore(nullptr);
}

} // namespace
} // namespace sys_info_test
