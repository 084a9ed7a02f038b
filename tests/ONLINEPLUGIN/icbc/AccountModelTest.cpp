// The account tree read from a stand-in of the bank's account overview, its keys, and how a balance
// record fills a result account and finds its book account.
#include "ExchangeXml.h"
#include "ICBCAccountUnt.h"
#include "ICBCGlobals.h"
#include "LogUtils.h"
#include "ResultXmlUnt.h"
#include "StaticDom.h"
#include "SysInfoUnt.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace accountmodel_test {
namespace {

// A page that can't be opened fails the test but does not stop it: the caller goes on with an
// empty string, so later failures in the same test may only follow from this one.
QString sitePage(const QString &Name)
{
    QFile f(QStringLiteral(LARKSPEND_TEST_DATA "/site/") + Name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Name.toStdString();
    return QString::fromUtf8(f.readAll());
}

// Gives each test its own log folder and call globals. Both are process-wide state, so what SetUp
// sets TearDown has to put back, or the next test would start with it.
class AccountModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body; TearDown still runs.
        ASSERT_TRUE(dir.isValid());
        // The folder is set before the log is opened, so that the log goes into the temporary
        // directory.
        pluglog::SetLogFolder(dir.filePath(QStringLiteral("logs")));
        pluglog::InitLog(QStringLiteral("Ferrow"));
        icbc::SetCallGlobals(QStringLiteral("0000111122223333"), QString(), QString());
    }
    void TearDown() override
    {
        icbc::ResetGlobals();
        // The log is closed while its folder still exists: the temporary directory is a member and
        // is removed only after TearDown.
        pluglog::CloseLog();
        pluglog::SetLogFolder(QString());
    }
    QTemporaryDir dir;
};

TEST_F(AccountModelTest, OverviewBecomesGroupsOfSupportedAccounts)
{
    TStaticDom dom(sitePage(QStringLiteral("overview.html")));
    TICBCAccountGroupList list;
    ASSERT_TRUE(list.ParseDocument(dom, dom.Document()));
    // Card 1 (current and fixed), the credit card, card 2 (its bond account dropped); no passbook, no fund.
    ASSERT_EQ(list.GroupCount(), 3);
    const TICBCAccountGroup *card = list.Groups(0);
    EXPECT_EQ(card->CardType, QStringLiteral("灵通卡"));
    ASSERT_EQ(card->Count(), 2);
    EXPECT_EQ(card->Accounts(0)->AccountCode, QStringLiteral("00001"));
    EXPECT_TRUE(card->Accounts(0)->MultiCurrency);
    EXPECT_EQ(card->Accounts(0)->QueryBalanceUrl, QStringLiteral("balance.html?row=1"));
    EXPECT_EQ(card->Accounts(1)->AcctTypeCode(), 5);
    EXPECT_FALSE(card->Accounts(1)->MultiCurrency);

    const TICBCAccountGroup *credit = list.Groups(1);
    EXPECT_EQ(credit->CardType, QStringLiteral("贷记卡"));
    ASSERT_EQ(credit->Count(), 1);
    TICBCAccount *cc = credit->Accounts(0);
    EXPECT_EQ(cc->AccountType, QStringLiteral("信用卡"));
    EXPECT_EQ(cc->AccountCode, QStringLiteral("信用卡"));
    EXPECT_EQ(cc->AcctTypeCode(), 3);
    // The overview alone gives the account no record to ask for a key, so one is added by hand.
    TICBCBalanceRec *rec = cc->Balances.Add();
    rec->CurrencyType = QStringLiteral("人民币");
    // The key is 工行, the card number, a dash, the account code and the currency in brackets. A
    // credit card has the word 信用卡 where another account has a code such as 00001.
    EXPECT_EQ(rec->GetAcctNo(), QStringLiteral("工行0000444455556666-信用卡(人民币)"));

    const TICBCAccountGroup *second = list.Groups(2);
    EXPECT_EQ(second->CardNum, QStringLiteral("0000555566667777"));
    ASSERT_EQ(second->Count(), 1);
    EXPECT_EQ(second->Accounts(0)->AccountCode, QStringLiteral("00004"));

    // The number of a left-out entry is looked for in every group, so that it is also caught if it
    // was filed under another card.
    for (int g = 0; g < list.GroupCount(); ++g)
        for (int a = 0; a < list.Groups(g)->Count(); ++a)
            EXPECT_NE(list.Groups(g)->Accounts(a)->CardNum, QStringLiteral("0000111122224444"));
}

TEST_F(AccountModelTest, PageWithoutTheOverviewTableIsRefused)
{
    // A real page of the same site, but one without the overview table; below, handle 0 stands for
    // no document at all. Both must return false.
    TStaticDom dom(sitePage(QStringLiteral("balance_multi.html")));
    TICBCAccountGroupList list;
    EXPECT_FALSE(list.ParseDocument(dom, dom.Document()));
    EXPECT_FALSE(list.ParseDocument(dom, 0));
}

TEST_F(AccountModelTest, MultiCurrencyAccountGetsARecordPerOfferedCurrency)
{
    TStaticDom overview(sitePage(QStringLiteral("overview.html")));
    TICBCAccountGroupList list;
    ASSERT_TRUE(list.ParseDocument(overview, overview.Document()));
    TStaticDom page(sitePage(QStringLiteral("balance_multi.html")));
    TICBCAccount *acct = list.Groups(0)->Accounts(0);
    acct->MakeBalanceRecs(page, page.Document());
    ASSERT_EQ(acct->Balances.Count(), 2);
    EXPECT_EQ(acct->Balances.Recs(0)->CurrencyType, QStringLiteral("人民币"));
    EXPECT_EQ(acct->Balances.Recs(1)->CurrencyType, QStringLiteral("美元"));
    // 美圆 is another spelling of 美元 and must find the same record.
    EXPECT_EQ(acct->Balances.IndexOfCurrency(QStringLiteral("美圆")), 1);
    // Both lookups, by parts and by whole key, return the record held by the account itself, not a
    // copy, which is why pointers are compared.
    EXPECT_EQ(list.FindBalance(QStringLiteral("0000111122223333"), QStringLiteral("00001"), QStringLiteral("美元")),
              acct->Balances.Recs(1));
    EXPECT_EQ(list.FindBalanceByKey(QStringLiteral("工行0000111122223333-00001(美元)")), acct->Balances.Recs(1));

    // The same page offers two currencies, but this account is not multi-currency: it gets a
    // single record, with the currency left empty.
    TICBCAccount *single = list.Groups(0)->Accounts(1);
    single->MakeBalanceRecs(page, page.Document());
    ASSERT_EQ(single->Balances.Count(), 1);
    EXPECT_EQ(single->Balances.Recs(0)->CurrencyType, QString());

    // Counts the selected records over all groups: two of the first account and one of the second.
    // The other accounts have had no records made.
    EXPECT_EQ(list.Count(), 3);
    acct->Balances.Recs(1)->Selected = false;
    EXPECT_EQ(list.Count(), 2);
    // Item numbers skip deselected records: with the dollar record off, the fixed deposit moves
    // from 2 to 1, and 2 is past the end, which gives null.
    EXPECT_EQ(list.Item(1), single->Balances.Recs(0));
    EXPECT_EQ(list.Item(2), nullptr);
}

TEST_F(AccountModelTest, FixedDepositTermInMonths)
{
    const struct
    {
        const char16_t *term, *unit;
        // Years are multiplied by twelve, so 3 年 gives 36, while 6 月 stays 6. A term not written
        // in digits, such as 一年, gives 0 rather than a guess.
        int months;
    } cases[] = {{u"3", u"年", 36}, {u"一年", u"年", 0}, {u"6", u"月", 6}};
    for (const auto &c : cases) {
        TICBCAccountGroupList list;
        TICBCAccountGroup *g = list.AddGroup();
        g->CardNum = QStringLiteral("0000111122223333");
        TICBCAccount *a = g->Add();
        a->CardType = QStringLiteral("定期");
        a->AccountType = a->CardType;
        a->CardNum = g->CardNum;
        a->AccountCode = QStringLiteral("00002");
        TICBCBalanceRec *r = a->Balances.Add();
        r->CurrencyType = QStringLiteral("人民币");
        // The name set here is the one the account node is found by further down.
        r->Name = QStringLiteral("定期存款");
        r->Info.Term = QString::fromUtf16(c.term);
        r->Info.TermUnit = QString::fromUtf16(c.unit);
        r->Info.OpenDate = QStringLiteral("2005-06-01");
        TResultXml result;
        TResultAcctInfo record;
        ASSERT_TRUE(r->FillResultAcct(record));
        // The record is filled first and written second; the checks read the resulting XML, so
        // they cover both steps.
        record.WriteTo(&result);
        const TXmlNode *acct = result.FindAcctNode(QStringLiteral("定期存款"), false);
        ASSERT_NE(acct, nullptr);
        EXPECT_EQ(acct->AttrText(QStringLiteral("TYPE")), QStringLiteral("5"));
        const TXmlNode *dep = acct->FirstChild(QStringLiteral("DEPOSITEACCT"));
        ASSERT_NE(dep, nullptr);
        EXPECT_EQ(dep->AttrText(QStringLiteral("TERM")), QString::number(c.months));
        EXPECT_EQ(dep->AttrText(QStringLiteral("BEGINDATE")), QStringLiteral("2005-06-01"));
        const TXmlNode *detail = acct->FirstChild(QStringLiteral("ACCTDETAIL"));
        // The account number in the result is the record's key, built from the card number,
        // account code and currency set above.
        EXPECT_EQ(detail->AttrText(QStringLiteral("ACCTNO")), QStringLiteral("工行0000111122223333-00002(人民币)"));
        EXPECT_EQ(detail->AttrText(QStringLiteral("BANK")), QStringLiteral("4"));
        const TXmlNode *group = acct->FirstChild(QStringLiteral("ACCTGROUP"));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->AttrText(QStringLiteral("NAME")), QStringLiteral("工行-0000111122223333"));
        // No statement: no balances of a period.
        EXPECT_FALSE(acct->FirstChild(QStringLiteral("TRANS"))->HasAttr(QStringLiteral("BEGINBALA")));
    }
}

TEST_F(AccountModelTest, CreditCardLimitAndCurrencyName)
{
    TICBCAccountGroupList list;
    TICBCAccountGroup *g = list.AddGroup();
    TICBCAccount *a = g->Add();
    a->CardType = QStringLiteral("贷记卡");
    TICBCBalanceRec *r = a->Balances.Add();
    r->CurrencyType = QStringLiteral("港币");
    // For a credit card the usable amount is reported as the card's limit.
    r->CanUse = Currency::fromUnits(5000);
    r->Name = QStringLiteral("信用卡(港币)");
    TResultAcctInfo record;
    r->FillResultAcct(record);
    EXPECT_EQ(record.AcctType, 3);
    EXPECT_EQ(record.Limited, Currency::fromUnits(5000));
    // The bank's 港币 is translated to 港元, while the record's name keeps the bank's wording.
    EXPECT_EQ(record.CurrName, QStringLiteral("港元"));
    EXPECT_EQ(record.CurrType, QStringLiteral("0"));
}

TEST_F(AccountModelTest, BookAccountFoundByKeyOrByCardCodeAndCurrency)
{
    // Three book accounts: one of another card, one whose number holds the right card, code and
    // dollar currency but not in the key's form, and one whose number is exactly the key of the
    // renminbi record.
    TXmlDocument doc;
    ASSERT_TRUE(doc.FromText(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><SysInfo><AcctList>"
        "<AcctInfo Name=\"其他\" AcctNo=\"工行0000999900000000-00001(人民币)\" InstID=\"4\"/>"
        "<AcctInfo Name=\"美元活期\" AcctNo=\"旧式 0000111122223333 00001 (美元)\" CardNo=\"\" InstID=\"4\"/>"
        "<AcctInfo Name=\"人民币活期\" AcctNo=\"工行0000111122223333-00001(人民币)\" InstID=\"4\"/>"
        "</AcctList></SysInfo>")));
    TSysInfoParse parse(&doc);
    parse.ParseAll();
    TICBCAccountGroupList list;
    TICBCAccount *a = list.AddGroup()->Add();
    a->CardNum = QStringLiteral("0000111122223333");
    a->AccountCode = QStringLiteral("00001");
    TICBCBalanceRec *rmb = a->Balances.Add();
    rmb->CurrencyType = QStringLiteral("人民币");
    TICBCBalanceRec *usd = a->Balances.Add();
    usd->CurrencyType = QStringLiteral("美元");
    TICBCBalanceRec *eur = a->Balances.Add();
    eur->CurrencyType = QStringLiteral("欧元");
    // Matched by the whole key.
    ASSERT_NE(rmb->FindSysAccount(&parse, 4), nullptr);
    EXPECT_EQ(rmb->FindSysAccount(&parse, 4)->Name, QStringLiteral("人民币活期"));
    // No account has the dollar key, so the match comes from card number, code and currency all
    // being found in the account's number.
    ASSERT_NE(usd->FindSysAccount(&parse, 4), nullptr);
    EXPECT_EQ(usd->FindSysAccount(&parse, 4)->Name, QStringLiteral("美元活期"));
    // The institution has to match as well: the same record finds nothing under 2.
    EXPECT_EQ(usd->FindSysAccount(&parse, 2), nullptr);
    // Card and code alone are not enough: without a euro account the result is null, not one of
    // the account's other currencies.
    EXPECT_EQ(eur->FindSysAccount(&parse, 4), nullptr);
}

} // namespace
} // namespace accountmodel_test
