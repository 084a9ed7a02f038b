// Currency names, account titles, the online lists and the writers that put them into a result.
#include "ExchangeXml.h"
#include "NetBankAccount.h"
#include "PlugTypePublicUnt.h"
#include "PluginIdentity.h"
#include "ResultXmlUnt.h"
#include "StatementCheck.h"
#include "SysInfoUnt.h"

#include <gtest/gtest.h>

namespace plugtype_test {
namespace {

// Checks how a bank's wording becomes the book's terms, and how accounts and transactions reach a
// result document. The first tests feed tables of texts to the currency and title parsers. The
// later ones fill lists whose items come from a factory, parse a small book with TSysInfoParse,
// and hand both to the Write functions, which match one against the other and add nodes to a
// TResultXml that the test reads back. The plug-in id is shared by the process, so the test that
// sets it returns it to zero at its end.
TEST(PlugTypePublicTest, CurrencyNames)
{
    // The third value is "1" where the text names 汇 without 钞: 美圆现汇 gives "1", but 丹麦克朗钞汇, which
    // has both, gives "0". An empty or unknown text such as 卢布 falls back to 人民币. A bare 法郎 means
    // the French one, while 瑞士法郎 keeps its own name.
    const struct
    {
        const char *text;
        const char *name;
        const char *cashOrBill;
    } cases[] = {{"美圆现汇", "美元", "1"},   {"港币现钞", "港元", "0"},     {"新台币", "新台币", "0"},
                 {"", "人民币", "0"},         {"瑞士法郎", "瑞士法郎", "0"}, {"法郎汇", "法国法郎", "1"},
                 {"新加坡元", "新加坡元", "0"}, {"卢布", "人民币", "0"},     {"丹麦克朗钞汇", "丹麦克郎", "0"}};
    for (const auto &c : cases) {
        QString name, cob;
        CurrencyName(QString::fromUtf8(c.text), name, cob);
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(cob, QString::fromUtf8(c.cashOrBill)) << c.text;
    }
    // Spelling and the cash or remittance suffix do not count in the comparison.
    EXPECT_TRUE(SameCurrency(QStringLiteral("美圆"), QStringLiteral("美元现钞")));
    EXPECT_FALSE(SameCurrency(QStringLiteral("美圆"), QStringLiteral("港币")));
    EXPECT_TRUE(IsCreditCardType(QStringLiteral("国际卡")));
    EXPECT_FALSE(IsCreditCardType(QStringLiteral("借记卡")));
}

TEST(PlugTypePublicTest, AccountTitles)
{
    // With the bracketed currency taken off, the last word is the code and the word before it the
    // number. 灵通卡 in the number's place leaves the number empty, and a title of one word gives
    // neither. Without brackets the currency is 人民币.
    const struct
    {
        const char *text;
        const char *number;
        const char *code;
        const char *currency;
    } cases[] = {{"灵通卡 6222020000001234 (美元)", "", "6222020000001234", "美元"},
                 {"6222020000001234 信用卡", "6222020000001234", "信用卡", "人民币"},
                 {"  理财金账户 6222****1234 0001 ( 港币 ) ", "6222****1234", "0001", "港币"},
                 {"定期存款", "", "", "人民币"},
                 {"", "", "", "人民币"}};
    for (const auto &c : cases) {
        QString number, code, currency;
        ParseAcctTitle(QString::fromUtf8(c.text), number, code, currency);
        EXPECT_EQ(number, QString::fromUtf8(c.number)) << c.text;
        EXPECT_EQ(code, QString::fromUtf8(c.code)) << c.text;
        EXPECT_EQ(currency, QString::fromUtf8(c.currency)) << c.text;
    }
}

class TestAccount : public TNetBankAccount
{
public:
    QString GetAcctNo() const override { return CardNo; }
    // There is one card number here, and it fills both number fields. An account without a name
    // reports false.
    bool FillResultAcct(TResultAcctInfo &Record) const override
    {
        Record.Name = AcctName;
        Record.AcctNo = Record.CardNo = CardNo;
        Record.OnlineBala = Balance;
        Record.CurrName = CurrName;
        return !AcctName.isEmpty();
    }
};

class TestTransaction : public TNetBankTransaction
{
public:
    bool FillResultTrans(TResultTransInfo &Record) const override
    {
        Record.TransDate = TransDate;
        Record.AcctName = AcctName;
        // A row is income (1) only with a positive credit; everything else, a zero credit
        // included, is 2. The amount is signed: a debit of 30 gives 0 - 30 = -30.
        Record.TransType = Credit.raw > 0 ? 1 : 2;
        Record.Amount = Credit - Debit;
        return true;
    }
};

std::unique_ptr<TXmlDocument> sysInfo()
{
    auto doc = std::make_unique<TXmlDocument>();
    // The book holds one account, one online group in lower case (c01) and two categories that
    // both have CTYPE 2. The letter case and the equal types are what the writer test turns on.
    EXPECT_TRUE(doc->FromText(QStringLiteral(
        "<SysInfo><AcctList><AcctInfo Name=\"工资卡\" AcctNo=\"CARD1\" InstID=\"4\"><AcctGroupInfo Name=\"一卡通\"/></AcctInfo>"
        "</AcctList><AcctGroupList><AcctGroupInfo Name=\"工行-c01\" IsOnline=\"true\" InstID=\"4\"/></AcctGroupList>"
        "<CATEGORYLIST><CATEGORY NAME=\"其他支出\" CTYPE=\"2\"/><CATEGORY NAME=\"其他收入\" CTYPE=\"2\"/></CATEGORYLIST></SysInfo>")));
    return doc;
}

TEST(PlugTypePublicTest, ListsOwnTheirItemsAndNormaliseCurrencies)
{
    TNetBankAccountList list([] { return std::make_unique<TestAccount>(); });
    TNetBankAccount *a = list.Add();
    a->SetCurrName(QStringLiteral("美圆现汇"));
    EXPECT_EQ(a->GetCurrName(), QStringLiteral("美元"));
    EXPECT_EQ(list.Count(), 1);
    // With one item, index 1 is just past the end and -1 just before the start; both must give
    // null.
    EXPECT_EQ(list.ItemIntf(1), nullptr);
    EXPECT_EQ(list.ItemIntf(-1), nullptr);
    EXPECT_EQ(list.Item(0), static_cast<INetBankAccount *>(a));
}

TEST(PlugTypePublicTest, WritersPutKnownAndNewAccountsAndTransactions)
{
    // The same id as the InstID of the account and the group in the book.
    plugid::SetId(4);
    auto doc = sysInfo();
    // The parser gets a bare pointer; doc keeps ownership and, being declared first, is destroyed
    // after it.
    TSysInfoParse parse(doc.get());
    parse.ParseAll();
    TNetBankAccountList accounts([] { return std::make_unique<TestAccount>(); });
    TNetBankAccount *known = accounts.Add();
    // Differs from the book's CARD1 in letter case only, and carries an outdated name. The match
    // must go by number, and the book's name must win.
    known->CardNo = QStringLiteral("card1");
    known->AcctName = QStringLiteral("旧名");
    TNetBankAccount *fresh = accounts.Add();
    fresh->CardNo = QStringLiteral("CARD2");
    fresh->AcctName = QStringLiteral("新卡");

    TXmlDocument out;
    TResultXml b(&out);
    // Writes only the account the book already has, so CARD2 is left out. It also renames the
    // list's item to 工资卡, which is the name the next writer uses for it.
    WriteKnownOnlineAccts(&b, &accounts, &parse, QStringLiteral("C01"), QStringLiteral("工行"));
    const TXmlNode *list = b.FindSection(QStringLiteral("ACCTLIST"), false);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ChildCount(), 1);
    EXPECT_EQ(list->Children()[0]->AttrText(QStringLiteral("NAME")), QStringLiteral("工资卡"));
    EXPECT_EQ(known->GetAcctName(), QStringLiteral("工资卡"));

    TXmlDocument out2;
    TResultXml b2(&out2);
    WriteNewOnlineAccts(&b2, &accounts, &parse, QStringLiteral("C01"), QStringLiteral("工行"));
    // The group is already online in the book (other letter case): not written again; both accounts are.
    EXPECT_EQ(b2.FindGroupNode(QStringLiteral("工行-C01"), false), nullptr);
    ASSERT_NE(b2.FindAcctNode(QStringLiteral("新卡"), false), nullptr);
    ASSERT_NE(b2.FindAcctNode(QStringLiteral("工资卡"), false), nullptr);
    EXPECT_NE(b2.FindAcctNode(QStringLiteral("工资卡"), false)->FirstChild(QStringLiteral("ACCTGROUP")), nullptr);
    TXmlDocument out3;
    TResultXml b3(&out3);
    // The book has no group for C02, so here the group node is written, unlike for C01 above.
    WriteNewOnlineAccts(&b3, &accounts, &parse, QStringLiteral("C02"), QStringLiteral("工行"));
    EXPECT_NE(b3.FindGroupNode(QStringLiteral("工行-C02"), false), nullptr);

    TNetBankTransactionList trans([] { return std::make_unique<TestTransaction>(); });
    TNetBankTransaction *t1 = trans.Add();
    // The balances follow on: 1000 + 100 = 1100, then 1100 - 30 = 1070. The opening balance is not
    // in the data; it is the first row's balance less its credit, 1100 - 100 = 1000.
    t1->Credit = Currency::fromUnits(100);
    t1->Balance = Currency::fromUnits(1100);
    TNetBankTransaction *t2 = trans.Add();
    t2->Debit = Currency::fromUnits(30);
    t2->Balance = Currency::fromUnits(1070);
    TXmlDocument out4;
    TResultXml b4(&out4);
    WriteOnlineTransactions(&b4, &trans, &parse, fresh);
    // "其他支出" is known with its type; "其他收入" only with another type; "资金存入" not at all.
    const TXmlNode *cats = b4.FindSection(QStringLiteral("CATEGORYLIST"), false);
    ASSERT_NE(cats, nullptr);
    EXPECT_EQ(cats->ChildCount(), 2);
    const TXmlNode *acct = b4.FindAcctNode(QStringLiteral("新卡"), false);
    ASSERT_NE(acct, nullptr);
    EXPECT_EQ(acct->FirstChild(QStringLiteral("TRANS"))->AttrText(QStringLiteral("BEGINBALA")), QStringLiteral("1000"));
    EXPECT_EQ(acct->FirstChild(QStringLiteral("TRANS"))->AttrText(QStringLiteral("ENDBALA")), QStringLiteral("1070"));
    EXPECT_EQ(b4.FindSection(QStringLiteral("TRANSLIST"), false)->ChildCount(), 2);
    // The rows were added without an account name; writing them gives them that of the account
    // passed in.
    EXPECT_EQ(t1->GetAcctName(), QStringLiteral("新卡"));

    // An account the driver lost a row of is written without its statement's ends, with the bank's
    // balance and with what was not read.
    TLeftOut left;
    // One lost row: the account, a label for the row and the reason. The reason appears below as
    // 金额无法识别.
    left.AddRow(QStringLiteral("新卡"), QStringLiteral("2006-03-02 消费"), stmtcheck::BadAmount);
    TXmlDocument out5;
    TResultXml b5(&out5);
    WriteOnlineTransactions(&b5, &trans, &parse, fresh, &left);
    const TXmlNode *guarded = b5.FindAcctNode(QStringLiteral("新卡"), false);
    ASSERT_NE(guarded, nullptr);
    const TXmlNode *window = guarded->FirstChild(QStringLiteral("TRANS"));
    // Either form will do: no TRANS node at all, or one without the two balances. Balances
    // computed around a missing row would not add up.
    EXPECT_TRUE(!window || !window->HasAttr(QStringLiteral("BEGINBALA")));
    EXPECT_TRUE(!window || !window->HasAttr(QStringLiteral("ENDBALA")));
    const TXmlNode *state = guarded->FirstChild(QStringLiteral("ACCTSTAT"));
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->HasAttr(QStringLiteral("ONLINEBALA")));
    QStringList unread;
    // Collected in document order, because the heading with the number of lost rows has to come
    // before the indented line for each row.
    for (const auto &c : guarded->Children())
        if (c->Name() == QLatin1String("UNREAD"))
            unread << c->AttrText(QStringLiteral("TEXT"));
    EXPECT_EQ(unread, (QStringList{QStringLiteral("账户“新卡”有1条交易没有导入："), QStringLiteral("    2006-03-02 消费：金额无法识别")}));
    // A lost row does not hold back the others: the two that were read are still written.
    EXPECT_EQ(b5.FindSection(QStringLiteral("TRANSLIST"), false)->ChildCount(), 2);

    // Also without a row: the bank's balance and what was not read, no window.
    TNetBankTransactionList none([] { return std::make_unique<TestTransaction>(); });
    TXmlDocument out6;
    TResultXml b6(&out6);
    WriteOnlineTransactions(&b6, &none, &parse, fresh, &left);
    const TXmlNode *alone = b6.FindAcctNode(QStringLiteral("新卡"), false);
    ASSERT_NE(alone, nullptr);
    EXPECT_TRUE(alone->FirstChild(QStringLiteral("ACCTSTAT"))->HasAttr(QStringLiteral("ONLINEBALA")));
    const TXmlNode *noWindow = alone->FirstChild(QStringLiteral("TRANS"));
    // With no rows there is no period to state, so a TRANS node, if there is one, must lack its
    // begin date.
    EXPECT_TRUE(!noWindow || !noWindow->HasAttr(QStringLiteral("BEGINDATE")));
    EXPECT_NE(alone->FirstChild(QStringLiteral("UNREAD")), nullptr);
    // Nothing left out and no row: nothing is written.
    TXmlDocument out7;
    TResultXml b7(&out7);
    WriteOnlineTransactions(&b7, &none, &parse, fresh);
    EXPECT_EQ(b7.FindAcctNode(QStringLiteral("新卡"), false), nullptr);
    plugid::SetId(0);
}

} // namespace
} // namespace plugtype_test
