// The bank's result pages read from stand-ins parsed from text: balance tables, fixed-deposit details,
// the account a query page shows, and the statement results with their layouts and pages.
#include "ICBCAccountUnt.h"
#include "ResultXmlUnt.h"
#include "ICBCGlobals.h"
#include "LogUtils.h"
#include "StaticDom.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pagereaders_test {
namespace {

Currency money(double Units) { return Currency::fromDouble(Units); }

QString page(const QString &Body) { return QStringLiteral("<html><body>") + Body + QStringLiteral("<p>中国工商银行版权所有</p></body></html>"); }

QString table(const QStringList &Rows)
{
    QString html = QStringLiteral("<table>");
    for (const QString &row : Rows) {
        html += QStringLiteral("<tr>");
        for (const QString &cell : row.split(QLatin1Char('|')))
            html += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

const QString NextLink = QStringLiteral("<a href=\"javascript:onNextPage(2)\">【下一页】</a>");

class PageReadersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pluglog::SetLogFolder(dir.path());
        pluglog::InitLog(QStringLiteral("Ferrow"));
        icbc::SetCallGlobals(QStringLiteral("0000111122223333"), QStringLiteral("工行0000111122223333-00001(港币)"),
                             QStringLiteral("活期(港币)"));
    }
    void TearDown() override
    {
        icbc::ResetGlobals();
        pluglog::CloseLog();
        pluglog::SetLogFolder(QString());
    }
    TICBCAccount *account(TICBCAccountGroupList &List, const QString &Type, const QString &Code)
    {
        TICBCAccountGroup *g = List.AddGroup();
        g->CardNum = QStringLiteral("0000111122223333");
        TICBCAccount *a = g->Add();
        a->CardNum = g->CardNum;
        a->CardType = Type;
        a->AccountType = Type;
        a->AccountCode = Code;
        return a;
    }
    QTemporaryDir dir;
};

const QString Layout0Head = QStringLiteral("序号|交易日期|业务摘要|币种|钞/汇|收入金额|支出金额|余额");

TEST_F(PageReadersTest, ThreePagesAreReadOnceEachAndTheRepeatedPageIsNotReadAgain)
{
    TICBCAccountGroupList list;
    TStaticDom p1(page(table({Layout0Head, QStringLiteral("1|2006-03-01|工资|港币|钞|1,000.00|0|1,000.00"),
                              QStringLiteral("2|2006-03-02|消费|美元|汇|0|5|20")}) + NextLink));
    EXPECT_EQ(list.ParseHistoryResult(p1, p1.Document()), TICBCAccountGroupList::HistoryNextPage);
    EXPECT_EQ(p1.Invocations.size(), 1);
    const QString secondTable = table({Layout0Head, QStringLiteral("3|2006-03-03|消费|港币|钞|0|100|900")});
    TStaticDom p2(page(secondTable + NextLink));
    EXPECT_EQ(list.ParseHistoryResult(p2, p2.Document()), TICBCAccountGroupList::HistoryNextPage);
    // The next page has not come yet: the same table again.
    TStaticDom same(page(secondTable + NextLink));
    EXPECT_EQ(list.ParseHistoryResult(same, same.Document()), TICBCAccountGroupList::HistoryWait);
    EXPECT_TRUE(same.Invocations.isEmpty());
    TStaticDom p3(page(table({Layout0Head, QStringLiteral("4|2006-03-04|存款利息|港币|钞|1.5|0|901.5")})));
    EXPECT_EQ(list.ParseHistoryResult(p3, p3.Document()), TICBCAccountGroupList::HistoryComplete);
    ASSERT_EQ(list.History.Count(), 3);
    EXPECT_EQ(list.History.Recs(0)->Credit, money(1000));
    EXPECT_EQ(list.History.Recs(0)->CurrName, QStringLiteral("港元"));
    EXPECT_EQ(list.History.Recs(1)->Debit, money(100));
    EXPECT_EQ(list.History.Recs(2)->Balance, money(901.5));
    EXPECT_TRUE(list.History.Recs(2)->BankBalance);
}

TEST_F(PageReadersTest, CardPagesKeepARunningTotalAcrossPages)
{
    TICBCAccountGroupList list;
    const QString head = QStringLiteral("序号|卡号|交易日期|收入金额|支出金额|余额|交易场所|摘要");
    TStaticDom p1(page(table({head, QStringLiteral("1|0000111122223333|2006-03-01|100|0||柜台|存入")}) + NextLink));
    EXPECT_EQ(list.ParseHistoryResult(p1, p1.Document()), TICBCAccountGroupList::HistoryNextPage);
    TStaticDom p2(page(table({head, QStringLiteral("2|0000111122223333|2006-03-02|0|30||商场|消费")})));
    EXPECT_EQ(list.ParseHistoryResult(p2, p2.Document()), TICBCAccountGroupList::HistoryComplete);
    ASSERT_EQ(list.History.Count(), 2);
    EXPECT_EQ(list.History.Recs(0)->Balance, money(100));
    EXPECT_EQ(list.History.Recs(1)->Balance, money(70));
    EXPECT_FALSE(list.History.Recs(1)->BankBalance);
    EXPECT_EQ(list.History.Recs(1)->Summary, QStringLiteral("消费"));
}

TEST_F(PageReadersTest, TodaysRowsAreDatedNowAndFilteredByCurrency)
{
    TICBCAccountGroupList list;
    list.TodayMode = true;
    icbc::SetCallGlobals(QString(), QStringLiteral("工行0000111122223333-00001(美元)"), QString());
    TStaticDom today(page(table({QStringLiteral("序号|收入金额|支出金额|手续费|摘要"), QStringLiteral("1|10|0|0|存入"),
                                 QStringLiteral("2|0|0|0|查询")})));
    EXPECT_EQ(list.ParseHistoryResult(today, today.Document()), TICBCAccountGroupList::HistoryComplete);
    EXPECT_EQ(list.History.Count(), 0);

    TStaticDom layout4(page(table({QStringLiteral("业务摘要|币种|钞/汇|收入金额|支出金额|手续费|对方账号"),
                                   QStringLiteral("结汇|美元|汇|0|20|0|x"), QStringLiteral("消费|人民币|钞|0|5|0|y"),
                                   QStringLiteral("空|美元|汇|0|0|0|z")})));
    const TDateTime before = jetdate::now();
    EXPECT_EQ(list.ParseHistoryResult(layout4, layout4.Document()), TICBCAccountGroupList::HistoryComplete);
    ASSERT_EQ(list.History.Count(), 1);
    EXPECT_GE(list.History.Recs(0)->TransDate, before);
    EXPECT_EQ(list.History.Recs(0)->CashOrRemit, QStringLiteral("汇"));
    EXPECT_FALSE(list.History.Recs(0)->BankBalance);
}

TEST_F(PageReadersTest, ErrorLayoutNoDataAndUnknownTables)
{
    TICBCAccountGroupList list;
    QString text;
    TStaticDom error(page(table({QStringLiteral("支出金额|收入金额"), QStringLiteral("1|2")})));
    EXPECT_EQ(list.ParseHistoryResult(error, error.Document(), &text), TICBCAccountGroupList::HistoryError);
    EXPECT_EQ(text, QStringLiteral("支出金额"));
    TStaticDom none(page(QStringLiteral("在您选择的时间段内没有历史明细")));
    EXPECT_EQ(list.ParseHistoryResult(none, none.Document()), TICBCAccountGroupList::HistoryComplete);
    TStaticDom notYet(page(QStringLiteral("请稍候")));
    EXPECT_EQ(list.ParseHistoryResult(notYet, notYet.Document()), TICBCAccountGroupList::HistoryWait);
    TStaticDom odd(page(table({QStringLiteral("交易日期|说明"), QStringLiteral("2006-03-01|x")})));
    EXPECT_EQ(list.ParseHistoryResult(odd, odd.Document()), TICBCAccountGroupList::HistoryComplete);
    EXPECT_EQ(list.History.Count(), 0);
}

TEST_F(PageReadersTest, BalanceTableRowOfTheAccountAndCurrency)
{
    TICBCAccountGroupList list;
    TICBCAccount *a = account(list, QStringLiteral("活期"), QStringLiteral("00001"));
    TICBCBalanceRec *rmb = a->Balances.Add();
    rmb->CurrencyType = QStringLiteral("人民币");
    TICBCBalanceRec *usd = a->Balances.Add();
    usd->CurrencyType = QStringLiteral("美元");
    const QString head = QStringLiteral("卡号|存款种类|账户代码|账号|币种|当前余额|可用余额");
    TStaticDom dom(page(table({head, QStringLiteral("0000111122223333|活期|00002|0000111122223333|美元|9|9"),
                               QStringLiteral("0000111122223333|活期|00001|0000111122223333|美圆|1,234.50|1,200.00")})));
    EXPECT_TRUE(usd->ReadBalanceTable(dom, dom.Document()));
    EXPECT_EQ(usd->FBalance, money(1234.5));
    EXPECT_EQ(usd->CanUse, money(1200));
    EXPECT_FALSE(rmb->ReadBalanceTable(dom, dom.Document()));

    TICBCAccount *b = account(list, QStringLiteral("活期"), QStringLiteral("00003"));
    TICBCBalanceRec *one = b->Balances.Add();
    TStaticDom plain(page(table({QStringLiteral("卡号|存款种类|账户代码|账号|币种|余额"),
                                 QStringLiteral("0000111122223333|活期|00003|0000111122223333|人民币|88.00")})));
    EXPECT_TRUE(one->ReadBalanceTable(plain, plain.Document()));
    EXPECT_EQ(one->FBalance, money(88));
    EXPECT_EQ(one->CanUse, money(88));
    EXPECT_EQ(one->CurrencyType, QStringLiteral("人民币"));

    TStaticDom missing(page(table({QStringLiteral("卡号|当前余额|可用余额"), QStringLiteral("1|2|3")})));
    EXPECT_FALSE(one->ReadBalanceTable(missing, missing.Document()));
    EXPECT_FALSE(one->Unsupported.isEmpty());

    // A balance printed unreadably is none: the account is written without an online balance.
    TStaticDom unreadable(page(table({QStringLiteral("卡号|存款种类|账户代码|账号|币种|余额"),
                                      QStringLiteral("0000111122223333|活期|00003|0000111122223333|人民币|***")})));
    EXPECT_TRUE(one->ReadBalanceTable(unreadable, unreadable.Document()));
    EXPECT_FALSE(one->BalanceKnown);
    EXPECT_TRUE(one->FBalance.isZero());
    TResultAcctInfo record;
    ASSERT_TRUE(one->FillResultAcct(record));
    EXPECT_FALSE(record.OnlineBalaKnown);
}

TEST_F(PageReadersTest, DepositDetailsNeedTheFiveColumnsAndARow)
{
    TICBCAccountGroupList list;
    TICBCBalanceRec *r = account(list, QStringLiteral("定期"), QStringLiteral("00002"))->Balances.Add();
    const QString head = QStringLiteral("账户状态|开户日期|钞汇|存期(年)|约转存期");
    TStaticDom headOnly(page(table({head})));
    EXPECT_FALSE(r->ReadDepositInfo(headOnly, headOnly.Document()));
    TStaticDom dom(page(table({head, QStringLiteral("正常|2005-06-01|钞|3|3年")})));
    ASSERT_TRUE(r->ReadDepositInfo(dom, dom.Document()));
    EXPECT_EQ(r->Info.Status, QStringLiteral("正常"));
    EXPECT_EQ(r->Info.OpenDate, QStringLiteral("2005-06-01"));
    EXPECT_EQ(r->Info.Term, QStringLiteral("3"));
    EXPECT_EQ(r->Info.TermUnit, QStringLiteral("年"));
    EXPECT_EQ(r->Info.RolloverTerm, QStringLiteral("3年"));
}

TEST_F(PageReadersTest, QueryPageShowsTheAccountSelectedInBothLists)
{
    TICBCAccountGroupList list;
    TICBCAccount *mine = account(list, QStringLiteral("活期"), QStringLiteral("00001"));
    TICBCAccount *other = account(list, QStringLiteral("活期"), QStringLiteral("00002"));
    const QString lists = QStringLiteral("<select name=\"acctSelList\"><option selected>0000111122223333</option></select>"
                                         "<select name=\"acctSelList2\"><option>00002 0000111122223333</option>"
                                         "<option selected>00001 0000111122223333</option></select>");
    TStaticDom dom(page(lists));
    EXPECT_TRUE(mine->IsCurrentQueryPage(dom, dom.Document()));
    EXPECT_FALSE(other->IsCurrentQueryPage(dom, dom.Document()));
    TStaticDom disabled(page(QStringLiteral("<select name=\"acctSelList\"><option selected>0000111122223333</option></select>"
                                            "<select name=\"acctSelList2\" disabled><option>x</option></select>")));
    EXPECT_TRUE(other->IsCurrentQueryPage(disabled, disabled.Document()));
    TStaticDom wrongCard(page(QStringLiteral("<select name=\"acctSelList\"><option selected>0000999900000000</option></select>"
                                             "<select name=\"acctSelList2\" disabled><option>x</option></select>")));
    EXPECT_FALSE(mine->IsCurrentQueryPage(wrongCard, wrongCard.Document()));
}

TEST_F(PageReadersTest, OneAccountBalanceFromThePlainTableRowOfTheNamesCurrency)
{
    icbc::SetCallGlobals(QString(), QStringLiteral("工行0000111122223333-00001(美元)"), QStringLiteral("活期(美元)"));
    TICBCAccountGroupList list;
    list.FAccountCardNum = QStringLiteral("0000111122223333");
    list.FAccountSerialNo = QStringLiteral("00001");
    TStaticDom plain(page(table({QStringLiteral("币种|余额"), QStringLiteral("人民币|10.00"), QStringLiteral("美元|20.00")})));
    ASSERT_TRUE(list.ReadBalanceQueryResult(plain, plain.Document()));
    ASSERT_NE(list.BalanceRec, nullptr);
    EXPECT_EQ(list.BalanceRec->FBalance, money(20));
    EXPECT_EQ(list.BalanceRec->CurrencyType, QStringLiteral("美元"));
    EXPECT_EQ(list.BalanceRec->GetAcctNo(), QStringLiteral("工行0000111122223333-00001(美元)"));

    icbc::SetCallGlobals(QString(), QStringLiteral("工行0000111122223333-00001(欧元)"), QStringLiteral("活期(欧元)"));
    TICBCAccountGroupList other;
    other.FAccountCardNum = list.FAccountCardNum;
    other.FAccountSerialNo = list.FAccountSerialNo;
    // Without a row of its currency the account still gets its record (the statement comes), with no
    // balance, and the run says so.
    EXPECT_TRUE(other.ReadBalanceQueryResult(plain, plain.Document()));
    ASSERT_NE(other.BalanceRec, nullptr);
    EXPECT_FALSE(other.BalanceRec->BalanceKnown);
    EXPECT_EQ(other.BalanceRec->GetAcctNo(), QStringLiteral("工行0000111122223333-00001(欧元)"));
    EXPECT_TRUE(other.NoBalanceRow);
    EXPECT_TRUE(other.LeftOut.Text().contains(QStringLiteral("网银中没有该账户的欧元余额"))) << other.LeftOut.Text().toStdString();
}

} // namespace
} // namespace pagereaders_test
