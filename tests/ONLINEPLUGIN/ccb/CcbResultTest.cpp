// The result document made from the online user's accounts and transactions.
#include "CCBParserUnt.h"
#include "CcbResult.h"
#include "StatementCheck.h"
#include "HaspelFixture.h"
#include "ResultXmlUnt.h"

#include <QDate>

#include <cmath>

namespace ccbresult_test {
namespace {

using namespace haspeltest;

class CcbResultTest : public HaspelTest
{
protected:
    void SetUp() override
    {
        HaspelTest::SetUp();
        user.Parse = info.parse.get();
        user.UserNo = UserNo;
        user.Operation = 1;
        bank = user.AddBank();
    }
    TAcctInfo *account(const QString &No, const QString &Type, const QString &Linked)
    {
        TAcctInfo *a = bank->AddAccount();
        a->AcctNo = No;
        a->TypeCode = Type;
        a->LinkedAcct = Linked;
        a->CurrName = QStringLiteral("人民币");
        a->BranchName = QStringLiteral("苏州市");
        a->BalanceRead = true; // as the bank's balance reply sets it
        return a;
    }
    QList<const TXmlNode *> children(const QString &Section, const QString &Name)
    {
        QList<const TXmlNode *> out;
        const TXmlNode *s = doc.Root() ? doc.Root()->FirstChild(Section) : nullptr;
        if (s)
            for (const auto &c : s->Children())
                if (c->Name() == Name)
                    out.append(c.get());
        return out;
    }

    SysInfo info;
    TUserInfo user;
    TBankInfo *bank = nullptr;
    TXmlDocument doc;
    TResultXml builder{&doc};
};

TEST_F(CcbResultTest, TwoAccountsOfOneUserShareOneNewGroup)
{
    account(QStringLiteral("A1"), QStringLiteral("12"), QStringLiteral("工资卡"))->Balance = 12.345678;
    account(QStringLiteral("A2"), QStringLiteral("13"), QStringLiteral("存折"));
    BuildResult(user, &builder);
    const auto groups = children(QStringLiteral("ACCTLIST"), QStringLiteral("ACCTGROUP"));
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0]->AttrText(QStringLiteral("NAME")), QStringLiteral("建设银行网银") + UserNo);
    const auto accts = children(QStringLiteral("ACCTLIST"), QStringLiteral("ACCOUNT"));
    ASSERT_EQ(accts.size(), 2);
    for (const TXmlNode *a : accts) {
        EXPECT_EQ(a->FirstChild(QStringLiteral("ACCTGROUP"))->AttrText(QStringLiteral("NAME")), QStringLiteral("建设银行网银") + UserNo);
        EXPECT_EQ(a->AttrText(QStringLiteral("DESCRIPTION")), QStringLiteral("中国建设银行苏州市联网账户"));
        EXPECT_EQ(a->AttrText(QStringLiteral("TYPE")), QStringLiteral("2"));
        EXPECT_EQ(a->FirstChild(QStringLiteral("ACCTDETAIL"))->AttrText(QStringLiteral("BANK")), QStringLiteral("1"));
        // Operation 1: no period texts.
        const TXmlNode *t = a->FirstChild(QStringLiteral("TRANS"));
        EXPECT_TRUE(!t || !t->HasAttr(QStringLiteral("BEGINDATE")));
    }
    EXPECT_EQ(accts[0]->FirstChild(QStringLiteral("ACCTSTAT"))->AttrText(QStringLiteral("ONLINEBALA")), QStringLiteral("12.3457"));
}

TEST_F(CcbResultTest, AnOnlineGroupOfTheBookIsUsed)
{
    SysInfo withGroup(sysInfoText().replace(QStringLiteral("</AcctList>"),
                                            QStringLiteral("</AcctList><AcctGroupList><AcctGroupInfo Name=\"我的建行\" IsOnline=\"True\" InstID=\"1\" ClientNo=\"%1\"/></AcctGroupList>")
                                                .arg(UserNo)));
    user.Parse = withGroup.parse.get();
    account(QStringLiteral("A1"), QStringLiteral("12"), QStringLiteral("工资卡"));
    BuildResult(user, &builder);
    EXPECT_TRUE(children(QStringLiteral("ACCTLIST"), QStringLiteral("ACCTGROUP")).isEmpty());
    const auto accts = children(QStringLiteral("ACCTLIST"), QStringLiteral("ACCOUNT"));
    ASSERT_EQ(accts.size(), 1);
    EXPECT_EQ(accts[0]->FirstChild(QStringLiteral("ACCTGROUP"))->AttrText(QStringLiteral("NAME")), QStringLiteral("我的建行"));
}

TEST_F(CcbResultTest, DepositSubAccountsAndAForeignCurrency)
{
    TAcctInfo *parent = account(QStringLiteral("K"), QStringLiteral("91"), QString());
    const struct
    {
        const char *sign, *type;
        int depType;
    } subs[] = {{"1", "31", 1}, {"2", "21", 0}};
    for (const auto &s : subs) {
        auto sub = std::make_unique<TAcctInfo>(&user);
        sub->IsSubAccount = true;
        sub->AcctNo = QStringLiteral("K-") + QLatin1String(s.sign);
        sub->TypeCode = QLatin1String(s.type);
        sub->LinkedAcct = QStringLiteral("定期") + QLatin1String(s.sign);
        sub->CurrName = sub->CurrCode = QStringLiteral("美元");
        sub->CashFlag = QStringLiteral("1");
        sub->OpenDate = jetdate::encodeDate(2006, 1, 15);
        parent->SubAccounts.push_back(std::move(sub));
    }
    BuildResult(user, &builder);
    const auto accts = children(QStringLiteral("ACCTLIST"), QStringLiteral("ACCOUNT"));
    ASSERT_EQ(accts.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(accts[i]->AttrText(QStringLiteral("TYPE")), QStringLiteral("5"));
        const TXmlNode *dep = accts[i]->FirstChild(QStringLiteral("DEPOSITEACCT"));
        ASSERT_NE(dep, nullptr);
        EXPECT_EQ(dep->AttrText(QStringLiteral("TYPE")), QString::number(subs[i].depType));
        EXPECT_EQ(dep->AttrText(QStringLiteral("BEGINDATE")), QStringLiteral("2006-01-15"));
    }
    // The parent without a book account is not written; its sub-accounts got the new group.
    EXPECT_EQ(children(QStringLiteral("ACCTLIST"), QStringLiteral("ACCTGROUP")).size(), 1);
    const auto currs = children(QStringLiteral("CURRENCYS"), QStringLiteral("CURRENCY"));
    ASSERT_EQ(currs.size(), 1);
    EXPECT_EQ(currs[0]->AttrText(QStringLiteral("CNNAME")), QStringLiteral("美元"));
    EXPECT_EQ(currs[0]->AttrText(QStringLiteral("ENABBR")), QStringLiteral("美元"));
    EXPECT_EQ(currs[0]->AttrText(QStringLiteral("RMBPRICE")), QStringLiteral("1"));
    EXPECT_EQ(currs[0]->AttrText(QStringLiteral("CASHORBILL")), QStringLiteral("1"));
}

// The book knows a currency by its name and kind, a remittance one under its name with "(汇)": an
// account of a kind the book lacks brings that currency along (else the import leaves the account
// out), with the abbreviation and rate of the other kind; an account of a kind the book has names
// the book's currency.
TEST_F(CcbResultTest, ACurrencyOfAKindTheBookLacksIsWrittenWithTheRateOfItsOtherKind)
{
    QString text = sysInfoText();
    text.replace(QStringLiteral("</CurrList>"),
                 QStringLiteral("<Currency CNNAME=\"美元\" ENABBR=\"USD\" RMBPRICE=\"7.9\" CASHORBILL=\"0\"/>"
                                "<Currency CNNAME=\"港元(汇)\" ENABBR=\"HKD\" RMBPRICE=\"0.9\" CASHORBILL=\"1\"/></CurrList>"));
    SysInfo book(text);
    user.Parse = book.parse.get();
    const struct
    {
        const char16_t *currName;
        const char *flag;
        const char16_t *written; // "name|abbreviation|rate|kind", empty when none
        const char16_t *accountCurrency;
    } cases[] = {{u"美元", "0", u"", u"美元"},
                 {u"美元", "1", u"美元|USD|7.9|1", u"美元"},
                 {u"港元", "1", u"", u"港元(汇)"},
                 {u"港元", "0", u"港元|HKD|0.9|0", u"港元"},
                 {u"人民币", "x", u"", u"人民币"},
                 {u"欧元", "1", u"欧元|欧元|1|1", u"欧元"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.currName).toStdString() + c.flag);
        TXmlDocument out;
        TResultXml writer(&out);
        TAcctInfo *a = account(QStringLiteral("F"), QStringLiteral("13"), QStringLiteral("外币"));
        a->CurrName = a->CurrCode = QString::fromUtf16(c.currName);
        a->CashFlag = QLatin1String(c.flag);
        EnsureCurrency(*a, &writer);
        QStringList written;
        if (const TXmlNode *section = out.Root() ? out.Root()->FirstChild(QStringLiteral("CURRENCYS")) : nullptr)
            for (const auto &e : section->Children())
                written << QStringList{e->AttrText(QStringLiteral("CNNAME")), e->AttrText(QStringLiteral("ENABBR")),
                                       e->AttrText(QStringLiteral("RMBPRICE")), e->AttrText(QStringLiteral("CASHORBILL"))}
                               .join(QLatin1Char('|'));
        EXPECT_EQ(written.join(QLatin1Char(';')), QString::fromUtf16(c.written));
        TResultAcctInfo record;
        ASSERT_TRUE(ConvertAccount(*a, &record, QString()));
        EXPECT_EQ(record.CurrName, QString::fromUtf16(c.accountCurrency));
        a->Trans.push_back(std::make_unique<TTransInfo>());
        a->Trans.back()->Owner = a;
        TResultTransInfo trans;
        ASSERT_TRUE(ConvertTrans(*a->Trans.back(), trans));
        EXPECT_EQ(trans.CurrName, QString::fromUtf16(c.accountCurrency));
    }
}

// An account whose balance the bank's answer did not give is written without an online balance: the
// book keeps its own, and no adjustment forces it to 0.
TEST_F(CcbResultTest, AnUnreadBalanceIsNotWritten)
{
    account(QStringLiteral("A1"), QStringLiteral("12"), QStringLiteral("工资卡"))->Balance = 0;
    account(QStringLiteral("A2"), QStringLiteral("12"), QStringLiteral("存折"))->BalanceRead = false;
    BuildResult(user, &builder);
    const auto accts = children(QStringLiteral("ACCTLIST"), QStringLiteral("ACCOUNT"));
    ASSERT_EQ(accts.size(), 2);
    EXPECT_EQ(accts[0]->FirstChild(QStringLiteral("ACCTSTAT"))->AttrText(QStringLiteral("ONLINEBALA")), QStringLiteral("0"));
    const TXmlNode *unread = accts[1]->FirstChild(QStringLiteral("ACCTSTAT"));
    EXPECT_TRUE(!unread || !unread->HasAttr(QStringLiteral("ONLINEBALA")));
}

TEST_F(CcbResultTest, UpdatingWritesThePeriodAndTheTransactions)
{
    user.Operation = 4;
    user.Scope.HasForm = true;
    user.Scope.LoginAcctNo = QStringLiteral("C1");
    TAcctInfo *card = account(QStringLiteral("C1"), QStringLiteral("11"), QStringLiteral("龙卡"));
    card->Usable = 8500;
    card->Balance = -1500;
    const struct
    {
        const char16_t *place, *memo;
        int dir, kind;
        qint64 amount, after;
        const char16_t *description;
    } lines[] = {{u"超市", u"消费", 0, 2, 30, -130, u"超市|消费"},
                 {u"  ", u"还款", 1, 1, 50, -80, u"还款"},
                 {u"XIAOHU", u"xiaohu", 0, 0, 80, 0, u"xiaohu"}};
    int day = 1;
    for (const auto &l : lines) {
        TTransInfo *t = card->AddTrans();
        t->Place = QString::fromUtf16(l.place);
        t->Memo = QString::fromUtf16(l.memo);
        t->Category = l.kind == 2 ? QStringLiteral("其他支出") : l.kind == 1 ? QStringLiteral("其他收入") : t->Memo;
        t->Direction = l.dir;
        t->Kind = quint8(l.kind);
        t->Amount = Currency::fromUnits(l.amount);
        t->BalanceAfter = Currency::fromUnits(l.after);
        t->Date = jetdate::encodeDate(2006, 3, day++);
    }
    BuildResult(user, &builder);
    const auto accts = children(QStringLiteral("ACCTLIST"), QStringLiteral("ACCOUNT"));
    ASSERT_EQ(accts.size(), 1);
    EXPECT_EQ(accts[0]->AttrText(QStringLiteral("TYPE")), QStringLiteral("3"));
    EXPECT_EQ(accts[0]->FirstChild(QStringLiteral("CREDITCARDACCT"))->AttrText(QStringLiteral("LIMITED")), QStringLiteral("8500"));
    const TXmlNode *period = accts[0]->FirstChild(QStringLiteral("TRANS"));
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->AttrText(QStringLiteral("BEGINDATE")), QStringLiteral("2006-03-01"));
    EXPECT_EQ(period->AttrText(QStringLiteral("BEGINBALA")), QStringLiteral("-100"));
    EXPECT_EQ(period->AttrText(QStringLiteral("ENDDATE")), QStringLiteral("2006-03-03"));
    EXPECT_EQ(period->AttrText(QStringLiteral("ENDBALA")), QStringLiteral("0"));
    const auto trans = children(QStringLiteral("TRANSLIST"), QStringLiteral("TRANS"));
    ASSERT_EQ(trans.size(), 3);
    for (int i = 0; i < 3; ++i) {
        TResultTransInfo r;
        ASSERT_TRUE(ConvertTrans(*card->Trans[size_t(i)], r));
        EXPECT_EQ(r.Description, QString::fromUtf16(lines[i].description)) << i;
        EXPECT_EQ(r.FIID, QStringLiteral("建行网银交易数据"));
        EXPECT_EQ(r.AcctName, QStringLiteral("龙卡"));
        EXPECT_EQ(r.CurrType, 0);
    }
    TResultTransInfo closing;
    ConvertTrans(*card->Trans[2], closing);
    EXPECT_EQ(closing.IncDec, -1);
    EXPECT_EQ(closing.TransType, 0);
}

} // namespace
} // namespace ccbresult_test

namespace ccbresult_test {
namespace {

// The balances at a statement's ends come from the running balances the bank printed and the amounts
// beside them, in either order of listing, never across a row left out or past a cut end.
TEST_F(CcbResultTest, StatementEndsComeOnlyFromWhatTheBankPrinted)
{
    struct Row
    {
        int day;
        int amount; // signed: money in is positive
        int balance; // after the row; 0: unreadable
    };
    struct Case
    {
        const char *name;
        std::vector<Row> rows;
        int leftOutAt; // number of listed rows before a left-out row; -1: none
        bool cut;
        bool hasOpening;
        int opening;
        bool hasClosing;
        int closing;
    };
    const Case cases[] = {
        {"whole", {{1, 100, 1100}, {2, -50, 1050}}, -1, false, true, 1000, true, 1050},
        {"first balance unreadable", {{1, 100, 0}, {2, -50, 1050}}, -1, false, true, 1000, true, 1050},
        {"no balance readable", {{1, 100, 0}, {2, -50, 0}}, -1, false, false, 0, false, 0},
        {"row left out between", {{1, 100, 0}, {3, -50, 1050}}, 1, false, false, 0, true, 1050},
        {"cut, oldest first", {{1, 100, 1100}, {2, -50, 1050}}, -1, true, true, 1000, false, 0},
        {"cut, newest first", {{2, -50, 1050}, {1, 100, 1100}}, -1, true, false, 0, true, 1050},
        {"newest first, whole", {{2, -50, 1050}, {1, 100, 0}}, -1, false, true, 1000, true, 1050},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TAcctInfo *a = account(QStringLiteral("S"), QStringLiteral("12"), QStringLiteral("工资卡"));
        a->StatementWanted = true;
        a->StatementWhole = !c.cut;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            if (int(i) == c.leftOutAt)
                a->LeaveOut({QStringLiteral("2024-13-45"), QStringLiteral("存款"), QStringLiteral("1"), BadDateWhy});
            TTransInfo *t = a->AddTrans();
            t->Date = jetdate::fromDate(QDate(2006, 3, c.rows[i].day));
            t->Direction = c.rows[i].amount > 0 ? 1 : 0;
            t->Amount = Currency::fromDouble(std::abs(c.rows[i].amount));
            t->BalanceRead = c.rows[i].balance != 0;
            t->BalanceAfter = Currency::fromDouble(c.rows[i].balance);
        }
        const TStatementEnds ends = StatementEnds(*a);
        EXPECT_EQ(ends.HasOpening, c.hasOpening);
        if (c.hasOpening) {
            EXPECT_EQ(ends.Opening, Currency::fromDouble(c.opening));
        }
        EXPECT_EQ(ends.HasClosing, c.hasClosing);
        if (c.hasClosing) {
            EXPECT_EQ(ends.Closing, Currency::fromDouble(c.closing));
        }
    }
}

// A statement not read whole (a row left out, a walk cut at a page the bank did not answer) keeps the
// bank's balance, gives no balance at its ends, and says what was not read, as every bank says it; a
// whole one gives its ends and says nothing.
TEST_F(CcbResultTest, AnIncompleteStatementKeepsTheBanksBalanceAndGivesNoEnds)
{
    user.Operation = 4;
    const struct
    {
        const char *what;
        bool leftOut, cut;
        QStringList unread;
    } cases[] = {
        {"a row left out", true, false,
         {QStringLiteral("账户“建行工资卡”有1条交易没有导入："), QStringLiteral("    昨天 存款 1：日期不正确")}},
        {"a page not answered", false, true,
         {QStringLiteral("账户“建行工资卡”：交易明细没有下载完整（网银没有返回第2页），2006-03-02至2006-03-31的交易没有下载完整。")}},
        {"whole", false, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TAcctInfo *a = account(QStringLiteral("4367420011112222"), QStringLiteral("12"), QStringLiteral("建行工资卡"));
        a->Balance = 1234.5;
        a->StatementWanted = true;
        a->StatementWhole = !c.cut;
        a->StatementBegin = jetdate::fromDate(QDate(2006, 3, 1));
        a->StatementEnd = jetdate::fromDate(QDate(2006, 3, 31));
        if (c.cut)
            a->StatementCut = stmtcheck::PageNotAnswered(2);
        if (c.leftOut)
            a->LeaveOut({QStringLiteral("昨天"), QStringLiteral("存款"), QStringLiteral("1"), BadDateWhy});
        for (int day : {1, 2}) {
            TTransInfo *t = a->AddTrans();
            t->Date = jetdate::fromDate(QDate(2006, 3, day));
            t->Direction = 1;
            t->Amount = Currency::fromUnits(100);
            t->BalanceRead = true;
            t->BalanceAfter = Currency::fromUnits(1000 + 100 * day);
        }
        TResultAcctInfo record;
        ASSERT_TRUE(ConvertAccount(*a, &record, QString()));
        EXPECT_TRUE(record.OnlineBalaKnown);
        EXPECT_EQ(record.OnlineBala, Currency::fromDouble(1234.5));
        EXPECT_EQ(record.BeginBala.isEmpty(), !c.unread.isEmpty());
        EXPECT_EQ(record.EndBala.isEmpty(), !c.unread.isEmpty());
        EXPECT_EQ(record.Unread, c.unread);
    }
}

} // namespace
} // namespace ccbresult_test
