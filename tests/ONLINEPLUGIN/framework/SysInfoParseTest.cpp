// The system-information reader.
#include "ExchangeXml.h"
#include "SysInfoUnt.h"

#include <gtest/gtest.h>

#include <memory>

namespace sysinfo_test {
namespace {

// Feeds small SysInfo documents to TSysInfoParse and checks the lists, defaults and lookups it
// gives. This helper wraps a body in the root element and parses it; the test then builds the
// reader on the raw pointer, calls ParseAll and asks for entries by index or key. The test keeps
// the document in a local of its own while the reader works on it. The converters and the text
// filter are static and need no document.
std::unique_ptr<TXmlDocument> load(const QString &Body, const QString &RootAttrs = QString())
{
    auto doc = std::make_unique<TXmlDocument>();
    // Both values go into one arg call, so a percent sign in the attributes is not taken for a
    // place to fill.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<SysInfo %1>%2</SysInfo>").arg(RootAttrs, Body);
    EXPECT_TRUE(doc->FromText(text)) << text.toStdString();
    return doc;
}

// The gaps are deliberate: the second account has a Type that is no number and the first one's
// number in capitals, a foreign element stands among the accounts, and a lower-case group section
// comes before the proper one.
const QString Accounts = QStringLiteral(
    "<AcctList>"
    "<AcctInfo Name=\"工资卡\" Type=\"2\" AcctNo=\"abc123\" ClientNo=\"C01\" IsOnline=\"True\" InstID=\"4\" Rate=\"2.25\" "
    "LastDown=\"2006-3-24\" DepTaxDeduct=\"1\" Pass=\"stored\"><AcctGroupInfo Name=\"A\"/><AcctGroupInfo Name=\"B\"/></AcctInfo>"
    "<AcctInfo Name=\"现金\" Type=\"x\" InstID=\"4\" AcctNo=\"ABC123\"/>"
    "<Other Name=\"skip\"/>"
    "</AcctList>"
    "<acctgrouplist><AcctGroupInfo Name=\"lower\"/></acctgrouplist>"
    "<AcctGroupList><AcctGroupInfo Name=\"一卡通\" IsOnline=\"false\" InstID=\"2\"/></AcctGroupList>"
    "<CurrList><Currency CNNAME=\"美元\" ENABBR=\"USD\" RMBPRICE=\"8.0123\" CASHORBILL=\"1\"/><Currency CNNAME=\"日元\"/></CurrList>"
    "<CATEGORYLIST><CATEGORY NAME=\"餐饮\" FNAME=\"日常\" CTYPE=\"2\"/></CATEGORYLIST>");

TEST(SysInfoParseTest, ReadsEveryListWithItsDefaults)
{
    auto doc = load(Accounts);
    TSysInfoParse p(doc.get());
    ASSERT_TRUE(p.ParseAll());
    EXPECT_EQ(p.InfoVer, 4);
    ASSERT_EQ(p.AcctCount(), 2);
    const TSysAccountInfo *a = p.GetAcct(0);
    EXPECT_EQ(a->Name, QStringLiteral("工资卡"));
    // Rates and prices are kept in ten-thousandths: 2.25 becomes 22500.
    EXPECT_EQ(a->Rate.raw, 22500);
    EXPECT_TRUE(a->IsOnline);
    EXPECT_TRUE(a->DepTaxDeduct);
    EXPECT_EQ(a->InstID, 4);
    EXPECT_EQ(a->LastDown, jetdate::encodeDate(2006, 3, 24));
    EXPECT_EQ(a->GroupNames, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // A password never comes through the document.
    EXPECT_TRUE(a->Pass.isEmpty());
    const TSysAccountInfo *b = p.GetAcct(1);
    // An unreadable or missing whole number becomes -1, which keeps it apart from a real 0; a
    // missing rate becomes 0.
    EXPECT_EQ(b->AcctType, -1);
    EXPECT_EQ(b->Rate.raw, 0);
    EXPECT_EQ(b->DepTerm, -1);
    EXPECT_FALSE(b->IsOnline);
    EXPECT_EQ(p.GetAcct(2), nullptr);
    EXPECT_EQ(p.GetAcct(-1), nullptr);
    // Section names are exact: the lower-case group section is not read.
    ASSERT_EQ(p.GroupCount(), 1);
    EXPECT_EQ(p.GetGroup(0)->Name, QStringLiteral("一卡通"));
    ASSERT_EQ(p.CurrCount(), 2);
    EXPECT_EQ(p.GetCurr(0)->RmbPrice.raw, 80123);
    EXPECT_EQ(p.GetCurr(1)->CashOrBill, -1);
    // Name and CashOrBill must both match, so the same name with 0 finds nothing.
    EXPECT_EQ(p.FindCurrency(QStringLiteral("美元"), 1), p.GetCurr(0));
    EXPECT_EQ(p.FindCurrency(QStringLiteral("美元"), 0), nullptr);
    ASSERT_EQ(p.CategoryCount(), 1);
    EXPECT_EQ(p.GetCategory(0)->FName, QStringLiteral("日常"));
}

TEST(SysInfoParseTest, AccountLookupsDifferInLetterCase)
{
    auto doc = load(Accounts, QStringLiteral("InfoVer=\"4.5\""));
    TSysInfoParse p(doc.get());
    p.ParseAll();
    EXPECT_EQ(p.InfoVer, 4.5);
    // FindAccount ignores letter case and takes the first match: the first account, written
    // abc123, wins over the second, whose number is exactly ABC123.
    EXPECT_EQ(p.FindAccount(QStringLiteral("ABC123"), 4, false), p.GetAcct(0));
    EXPECT_EQ(p.FindAccount(QStringLiteral("ABC123"), 4, true), p.GetAcct(0));
    EXPECT_EQ(p.FindAccount(QStringLiteral("abc123"), 3, false), nullptr);
    EXPECT_NE(p.FindAcctNode(QStringLiteral("abc123"), QStringLiteral("C01"), 4, true), nullptr);
    // FindAcctNode compares letter case. The first account is spelled differently and the second
    // has no ClientNo C01, so neither fits.
    EXPECT_EQ(p.FindAcctNode(QStringLiteral("ABC123"), QStringLiteral("C01"), 4, false), nullptr);
    EXPECT_NE(p.FindAcctNodeByName(QStringLiteral("现金")), nullptr);
    EXPECT_EQ(p.FindAcctNodeByName(QStringLiteral("现")), nullptr);
}

TEST(SysInfoParseTest, LowerCaseAccountSectionGivesNoAccountsAndNoDocumentNothing)
{
    auto doc = load(QStringLiteral("<acctlist><AcctInfo Name=\"x\"/></acctlist>"));
    TSysInfoParse p(doc.get());
    p.ParseAll();
    EXPECT_EQ(p.AcctCount(), 0);
    TSysInfoParse none(nullptr);
    // Having no document counts as success and leaves the defaults, so a true result does not mean
    // that anything was read.
    EXPECT_TRUE(none.ParseAll());
    EXPECT_EQ(none.InfoVer, 4);
    EXPECT_EQ(none.AcctCount(), 0);
}

TEST(SysInfoParseTest, ConvertersAndFilter)
{
    EXPECT_FALSE(TSysInfoParse::VarAsBool(QVariant()));
    EXPECT_TRUE(TSysInfoParse::VarAsBool(QStringLiteral("TRUE")));
    // Besides the word true in capitals, a number other than zero counts as true.
    EXPECT_TRUE(TSysInfoParse::VarAsBool(QStringLiteral("2")));
    EXPECT_EQ(TSysInfoParse::VarAsInt(QStringLiteral("x")), -1);
    EXPECT_EQ(TSysInfoParse::VarAsInt(QStringLiteral("12")), 12);
    EXPECT_EQ(TSysInfoParse::VarAsDate(QString()), 0);
    EXPECT_EQ(TSysInfoParse::VarAsStr(QVariant()), QString());
    const QByteArray gbkChar("\xb9\xa4", 2);
    // The filter works on bytes: the tab and the control byte 01 go, the line break stays, and
    // both bytes of a GBK character must pass unharmed.
    EXPECT_EQ(TSysInfoParse::FilterXmlText(QByteArray("a\tb\r\nc\x01") + gbkChar), QByteArray("ab\r\nc") + gbkChar);
}

} // namespace
} // namespace sysinfo_test
