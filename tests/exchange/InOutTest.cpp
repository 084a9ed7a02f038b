// The exchange base: the data-kind keys in the program ini, the name maps and the finds on the
// document's sections.
#include "ExchangeFixture.h"

#include "IniUnt.h"

namespace in_out_test {

using namespace exchangetest;

namespace {

using InOutTest = ExchangeTest;

TEST_F(InOutTest, OptionsDefaultToEverythingAndRoundTrip)
{
    // LoadOptions reads the section named by OptionSection, so the name has to be set first.
    // 0x3fff is the low fourteen bits, one for each kind, at position 1 << ek....
    TInOut io;
    io.OptionSection = QStringLiteral("TTestOptions");
    io.LoadOptions();
    EXPECT_EQ(io.DataKinds, 0x3fff) << "an empty section selects every kind";

    // Written straight to the ini rather than through SaveOptions, so Fund can hold a text that is
    // neither 0 nor 1 and still keep its bit.
    Settings->IniFile()->WriteString(io.OptionSection, QStringLiteral("Budget"), QStringLiteral("0"));
    Settings->IniFile()->WriteString(io.OptionSection, QStringLiteral("Fund"), QStringLiteral("yes"));
    io.LoadOptions();
    EXPECT_EQ(io.DataKinds, 0x3fff & ~(1 << ekBudget)) << "only \"0\" clears a kind";

    io.DataKinds = (1 << ekAcctInfo) | (1 << ekRemindSet);
    io.SaveOptions();
    EXPECT_EQ(iniValue(io.OptionSection, QStringLiteral("AcctInfo")), QStringLiteral("1"));
    EXPECT_EQ(iniValue(io.OptionSection, QStringLiteral("TransInfo")), QStringLiteral("0"));
    EXPECT_EQ(iniValue(io.OptionSection, QStringLiteral("RemindSet")), QStringLiteral("1"));
    // A fresh object shares nothing with io but the section name, so an equal mask can only have
    // come from the ini.
    TInOut again;
    again.OptionSection = io.OptionSection;
    again.LoadOptions();
    EXPECT_EQ(again.DataKinds, io.DataKinds);
}

TEST_F(InOutTest, NameMapsAndFinds)
{
    TInOut io;
    io.LoadNameMaps();
    // The second argument is part of the match: the same name with 1 finds nothing, and 0 is the
    // result for not found.
    EXPECT_EQ(io.FindCurrencyID(QStringLiteral("人民币"), 0), 1);
    EXPECT_EQ(io.FindCurrencyID(QStringLiteral("人民币"), 1), 0);
    EXPECT_EQ(io.FindAcctID(QStringLiteral("工资卡")), Bank);
    EXPECT_EQ(io.FindSecurityID(QStringLiteral("600000")), Security);
    EXPECT_EQ(io.FindCategoryID(QStringLiteral("早午晚餐")), Meals);
    EXPECT_EQ(io.FindAcctGroupID(QStringLiteral("一卡通")), 1);

    // Assigning replaces the loaded map. "AB" comes first and contains "A", so the search stops at
    // 7 and never reaches the exact entry, 8.
    io.FundMap = {{QStringLiteral("AB"), 7}, {QStringLiteral("A"), 8}};
    EXPECT_EQ(io.FindFundID(QStringLiteral("A")), 7) << "the first short name that contains the text";
    EXPECT_EQ(io.FindFundID(QStringLiteral("a")), 0) << "case-sensitive";
    io.AcctMap = {{QStringLiteral("Visa卡"), 3}};
    EXPECT_EQ(io.FindAcctID(QStringLiteral("VISA卡")), 3);
}

TEST_F(InOutTest, DocumentFinds)
{
    TInOut io;
    // These searches must run before the first one with Create true, since that one also makes the
    // root they expect to be missing.
    EXPECT_EQ(io.GetSection(QStringLiteral("ACCTLIST"), false), nullptr);
    EXPECT_EQ(io.FindAcctNode(QStringLiteral("x"), false), nullptr);
    EXPECT_EQ(io.Document.Root(), nullptr) << "a search without Create adds nothing";

    TXmlNode *acct = io.FindAcctNode(QStringLiteral("Visa卡"), true);
    ASSERT_NE(acct, nullptr);
    EXPECT_EQ(io.Document.Root()->Name(), QStringLiteral("INOUTDATA"));
    EXPECT_EQ(io.FindAcctNode(QStringLiteral("VISA卡"), false), acct) << "accounts ignore ASCII case";
    TXmlNode *person = io.FindPersonNode(QStringLiteral("Tom"), true);
    EXPECT_EQ(io.FindPersonNode(QStringLiteral("tom"), false), nullptr) << "persons do not";
    EXPECT_EQ(io.FindPersonNode(QStringLiteral("Tom"), false), person);
    // The kind is stored as CASHORBILL and matched with the name, so 美元 created with 1 is not
    // found with 0.
    TXmlNode *dollar = io.FindCurrencyNode(QStringLiteral("美元"), 1, true);
    EXPECT_EQ(dollar->AttrText(QStringLiteral("CASHORBILL")), QStringLiteral("1"));
    EXPECT_EQ(io.FindCurrencyNode(QStringLiteral("美元"), 0, false), nullptr);
    EXPECT_EQ(io.FindCurrencyNode(QStringLiteral("美元"), 1, false), dollar);
    EXPECT_EQ(TInOut::FindChildNode(nullptr, QStringLiteral("A")), nullptr);

    // The length 8 is passed because the text holds a NUL, where the constructor would otherwise
    // stop. Tab and NUL are dropped, CR and LF stay.
    EXPECT_EQ(TInOut::FilterText(QByteArray("a\tb\0c\r\nd", 8)), QByteArray("abc\r\nd"));
    // Bytes from 0x7f up pass unchanged, which keeps multi-byte characters whole.
    EXPECT_EQ(TInOut::FilterText(QByteArray("\x7f\x80\xff")), QByteArray("\x7f\x80\xff"));
}

} // namespace
} // namespace in_out_test
