// The result document builder, its records, and the document read back by the main program's importer.
#include "../../exchange/ExchangeFixture.h"

#include "ImportUt.h"
#include "PluginIdentity.h"
#include "ResultXmlUnt.h"

#include <gtest/gtest.h>

namespace resultxml_test {
namespace {

// Sets plug-in ID 4 for each test, which the records write out as BANK and FIID. The ID is global,
// so TearDown resets it, also after a test that switched it to 1.
class ResultXmlTest : public ::testing::Test
{
protected:
    void SetUp() override { plugid::SetId(4); }
    void TearDown() override { plugid::SetId(0); }
    TXmlDocument doc;
};

TEST_F(ResultXmlTest, ANewBuilderHoldsTheDeclarationAndTheEmptyRoot)
{
    TResultXml b(&doc);
    EXPECT_EQ(b.Ready, 1);
    EXPECT_TRUE(b.IsActive());
    // The root is self-closing: a new builder adds no sections, they appear once a record is
    // written.
    EXPECT_EQ(b.GetDocumentText(), QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<INOUTDATA VERSION=\"1.1\" "
                                                  "KEEPACCTONLINEBALA=\"False\" ADDTRANSTYPE=\"3\" DELTRANSDATETYPE=\"1\"/>\r\n"));
    // The setter changes the document's root at once, with no separate save step.
    b.SetKeepAcctOnlineBala(true);
    EXPECT_EQ(doc.Root()->AttrText(QStringLiteral("KEEPACCTONLINEBALA")), QStringLiteral("True"));
}

// Accounts are matched by name without regard to case, so writing Card and then CARD leaves one
// node. Group entries aren't compared and are added with each write.
TEST_F(ResultXmlTest, OneAccountPerNameButGroupsAppendedEachTime)
{
    TResultXml b(&doc);
    TResultAcctInfo acct;
    acct.Name = QStringLiteral("Card");
    acct.GroupNames = {QStringLiteral("工行-C01")};
    // The raw value counts ten-thousandths: 12345000 / 10000 = 1234.5, the text expected in
    // ONLINEBALA.
    acct.OnlineBala = Currency::fromRaw(12345000);
    acct.BeginBala = QStringLiteral("100");
    acct.WriteTo(&b);
    // Only the name changes; GroupNames still holds its one entry, so the second write adds it
    // again and the node ends with two groups.
    acct.Name = QStringLiteral("CARD");
    TXmlNode *node = acct.WriteTo(&b);
    // With false the lookup only searches and returns null when nothing is found, so checking
    // doesn't alter the document.
    const TXmlNode *list = b.FindSection(QStringLiteral("ACCTLIST"), false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ChildCount(), 1);
    // The first spelling stays; a later write under another case doesn't rename the account.
    EXPECT_EQ(node->AttrText(QStringLiteral("NAME")), QStringLiteral("Card"));
    int groups = 0;
    for (const auto &child : node->Children())
        groups += child->Name() == QLatin1String("ACCTGROUP");
    EXPECT_EQ(groups, 2);
    EXPECT_EQ(node->FirstChild(QStringLiteral("ACCTSTAT"))->AttrText(QStringLiteral("ONLINEBALA")), QStringLiteral("1234.5"));
    EXPECT_EQ(node->FirstChild(QStringLiteral("ACCTSTAT"))->AttrText(QStringLiteral("DownBeginBala")), QStringLiteral("100"));
    // BeginBala was filled and is written, while the end balance was left empty and its attribute
    // is omitted.
    EXPECT_FALSE(node->FirstChild(QStringLiteral("ACCTSTAT"))->HasAttr(QStringLiteral("DownEndBala")));
    const TXmlNode *detail = node->FirstChild(QStringLiteral("ACCTDETAIL"));
    EXPECT_EQ(detail->AttrText(QStringLiteral("BANK")), QStringLiteral("4"));
    EXPECT_EQ(detail->AttrText(QStringLiteral("ISONLINE")), QStringLiteral("true"));
    EXPECT_EQ(detail->AttrText(QStringLiteral("PASSWORD")), QString());
    EXPECT_EQ(b.FindAcctNode(QStringLiteral("card"), false), node);
    EXPECT_EQ(b.FindGroupNode(QStringLiteral("card"), false), nullptr);
}

// AcctType selects the extra child element: 5 adds DEPOSITEACCT, 3 adds CREDITCARDACCT. A deposit
// with nothing else filled in gets term 1 and today as its begin date.
TEST_F(ResultXmlTest, DepositAndCreditAccountsGetTheirOwnElements)
{
    TResultXml b(&doc);
    TResultAcctInfo acct;
    acct.Name = QStringLiteral("定期");
    acct.AcctType = 5;
    const TXmlNode *dep = acct.WriteTo(&b)->FirstChild(QStringLiteral("DEPOSITEACCT"));
    ASSERT_NE(dep, nullptr);
    EXPECT_EQ(dep->AttrText(QStringLiteral("TERM")), QStringLiteral("1"));
    EXPECT_EQ(dep->AttrText(QStringLiteral("BEGINDATE")), jetdate::toDate(jetdate::today()).toString(QStringLiteral("yyyy-MM-dd")));
    // The record is reused, so Reset clears the deposit's values before the credit card is filled
    // in.
    acct.Reset();
    acct.Name = QStringLiteral("信用卡");
    acct.AcctType = 3;
    acct.Limited = Currency::fromUnits(5000);
    EXPECT_EQ(acct.WriteTo(&b)->FirstChild(QStringLiteral("CREDITCARDACCT"))->AttrText(QStringLiteral("LIMITED")),
              QStringLiteral("5000"));
}

// TransType decides the child element and the attribute holding the amount: type 0 writes
// QUANTITY, types 1, 2 and 4 write AMOUNT. Types 3 and 9 get a transaction node without a child.
TEST_F(ResultXmlTest, TransactionsByType)
{
    TResultXml b(&doc);
    const struct
    {
        int type;
        const char *child;
        const char *amountAttr;
    } cases[] = {{0, "CASHADJUST", "QUANTITY"}, {1, "INCEXP", "AMOUNT"}, {2, "INCEXP", "AMOUNT"},
                 {3, nullptr, nullptr}, {4, "CASHXFER", "AMOUNT"}, {9, nullptr, nullptr}};
    for (const auto &c : cases) {
        TResultTransInfo t;
        t.TransType = quint8(c.type);
        t.TransDate = jetdate::encodeDate(2006, 3, 5);
        t.AcctName = QStringLiteral("甲");
        // A negative amount must come out with its sign in every type that writes one.
        t.Amount = Currency::fromUnits(-7);
        t.IncDec = -1;
        const TXmlNode *node = t.WriteTo(&b);
        EXPECT_EQ(node->AttrText(QStringLiteral("TRANSDATE")), QStringLiteral("2006-03-05"));
        EXPECT_EQ(node->AttrText(QStringLiteral("FIID")), QStringLiteral("4"));
        // The date and FIID above are checked for these types too; only the child is absent, so
        // the remaining checks are skipped.
        if (!c.child) {
            EXPECT_EQ(node->ChildCount(), 0) << c.type;
            continue;
        }
        const TXmlNode *child = node->FirstChild(QString::fromLatin1(c.child));
        ASSERT_NE(child, nullptr) << c.type;
        EXPECT_EQ(child->AttrText(QString::fromLatin1(c.amountAttr)), QStringLiteral("-7"));
        if (c.type == 0) {
            EXPECT_EQ(child->AttrText(QStringLiteral("INCDEC")), QStringLiteral("-1"));
        }
        if (c.type == 4) {
            EXPECT_EQ(child->AttrText(QStringLiteral("OUTACCT")), QStringLiteral("甲"));
        }
    }
    // A record without an FIID of its own takes the current plug-in ID, now 1 in place of 4. An
    // FIID set by the driver, X9 below, takes precedence.
    plugid::SetId(1);
    TResultTransInfo t;
    EXPECT_EQ(t.WriteTo(&b)->AttrText(QStringLiteral("FIID")), QStringLiteral("1"));
    t.FIID = QStringLiteral("X9");
    EXPECT_EQ(t.WriteTo(&b)->AttrText(QStringLiteral("FIID")), QStringLiteral("X9"));
    // An inactive builder writes nothing.
    b.Deactivate();
    // WriteTo returns null on an inactive builder, so a caller that uses the node has to test it
    // first.
    EXPECT_EQ(t.WriteTo(&b), nullptr);
    EXPECT_EQ(TResultAcctInfo().WriteTo(&b), nullptr);
}

// A category is identified by name and type together. A repeat of both is dropped; a known name
// with another type is kept under a name that carries the type as a suffix.
TEST_F(ResultXmlTest, CategoriesCurrenciesAndTheCategoryList)
{
    TResultXml b(&doc);
    TCategoryList list;
    list.AddCategory(QStringLiteral("利息"), 2);
    list.AddCategory(QStringLiteral("利息"), 2);
    list.AddCategory(QStringLiteral("利息"), 1);
    // Dropped as well, although the matching entry is now stored with a suffix. The five calls
    // therefore leave three items: 利息, 利息(收入) and 工资.
    list.AddCategory(QStringLiteral("利息"), 1);
    list.AddCategory(QStringLiteral("工资"), 1);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(1)->Name, QStringLiteral("利息(收入)"));
    EXPECT_EQ(list.Items(1)->CType, 1);
    TCategoryList other;
    other.AddCategory(QStringLiteral("杂项"), 1);
    other.AddCategory(QStringLiteral("杂项"), 2);
    // The suffix goes to whichever entry comes second, here the type 2 one, so the order of the
    // calls decides which name stays plain.
    EXPECT_EQ(other.Items(1)->Name, QStringLiteral("杂项(支出)"));
    for (int i = 0; i < list.Count(); ++i)
        list.Items(i)->WriteTo(&b);
    EXPECT_EQ(b.FindSection(QStringLiteral("CATEGORYLIST"), false)->ChildCount(), 3);
    b.WriteCategoryDetail(QStringLiteral("利息"), QStringLiteral("收入"), 1, QStringLiteral("说明"));
    EXPECT_EQ(b.FindCategoryNode(QStringLiteral("利息"), false)->AttrText(QStringLiteral("DESCRIPITON")), QStringLiteral("说明"));

    TResultCurrencyInfo c;
    c.CnName = QStringLiteral("美元");
    c.CashOrBill = 1;
    c.EnAbbr = QStringLiteral("USD");
    c.WriteTo(&b);
    c.EnAbbr = QStringLiteral("usd");
    c.WriteTo(&b);
    c.CashOrBill = 0;
    c.WriteTo(&b);
    // Currencies are matched on abbreviation, ignoring case, plus CashOrBill. USD/1 and usd/1
    // share a node and usd/0 adds another, which makes two.
    EXPECT_EQ(b.FindSection(QStringLiteral("CURRENCYS"), false)->ChildCount(), 2);
}

// The builder's document goes into a book through the importer as the host runs it.
class ResultImportTest : public exchangetest::ExchangeTest
{
protected:
    // The base fixture prepares the book first; TearDown reverses the order and resets the ID
    // before the base cleans up.
    void SetUp() override
    {
        ExchangeTest::SetUp();
        plugid::SetId(4);
    }
    void TearDown() override
    {
        plugid::SetId(0);
        ExchangeTest::TearDown();
    }
    // As the plug-in host imports a result: every kind, no question.
    int importResult(const QByteArray &Xml)
    {
        // A new importer for each call, so no selection or state carries over from an earlier
        // import.
        TImport importer;
        importer.SelectAllKinds();
        importer.PluginResult = true;
        return importer.ImportXml(Xml, nullptr);
    }
    // Expects the tail of a query, starting at "from", and returns the number of matching rows.
    int bookRows(const QString &FromWhere) { return testenv::TemplateBookTest::count(FromWhere); }
};

// Writes a group, an account, a category and three transactions, imports the bytes and then looks
// for each in the book's tables. The records refer to each other by name only, and the importer
// has to turn those names into row IDs.
TEST_F(ResultImportTest, TheImporterTakesEveryRecord)
{
    TXmlDocument result;
    TResultXml b(&result);
    TResultAcctGroupInfo group;
    group.Name = group.AcctNo = group.CardNo = QStringLiteral("工行-C99");
    group.ClientNo = QStringLiteral("C99");
    group.WriteTo(&b);
    TResultAcctInfo acct;
    acct.Name = QStringLiteral("网银卡");
    acct.AcctNo = acct.CardNo = QStringLiteral("6222020000009999");
    acct.ClientNo = QStringLiteral("C99");
    acct.CurrName = QStringLiteral("人民币");
    acct.CurrType = QStringLiteral("0");
    // Must equal the group's Name above, as the name is the only link between account and group.
    acct.GroupNames = {QStringLiteral("工行-C99")};
    acct.OnlineBala = Currency::fromUnits(1000);
    acct.LastDownDate = jetdate::encodeDate(2024, 1, 31);
    acct.WriteTo(&b);
    TCategoryList categories;
    categories.AddCategory(QStringLiteral("网银杂项"), 2);
    categories.Items(0)->WriteTo(&b);
    const struct
    {
        int day;
        int type;
        qint64 amount;
        // Only 网银杂项 is also written as a category record; the other two names appear in the
        // document through their transactions alone.
        const char *category;
    } rows[] = {{10, 1, 1500, "意外来钱"}, {12, 2, -300, "网银杂项"}, {15, 2, -200, "早午晚餐"}};
    for (const auto &r : rows) {
        TResultTransInfo t;
        t.TransDate = jetdate::encodeDate(2024, 1, r.day);
        t.TransType = quint8(r.type);
        t.AcctName = acct.Name;
        t.Category = QString::fromUtf8(r.category);
        t.Amount = Currency::fromUnits(r.amount);
        t.Description = QStringLiteral("网银");
        t.WriteTo(&b);
    }
    const QByteArray bytes = result.ToBytes();
    // A failed import stops the test here and prints the book's log, since the queries below would
    // only fail as a consequence.
    ASSERT_EQ(importResult(bytes), 0) << templateBook.logText().toStdString();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(bookRows(QStringLiteral("from TBStdAcct where Name = '网银卡'")), 1);
    // The ID is assigned during the import, so it is looked up by name and then used to find the
    // detail row and the transactions.
    const QString acctId = value(QStringLiteral("select ID from TBStdAcct where Name = '网银卡'"), QStringLiteral("ID"));
    EXPECT_EQ(value(QStringLiteral("select CardNo from TBAcctDetail where AcctID = %1").arg(acctId), QStringLiteral("CardNo")),
              QStringLiteral("6222020000009999"));
    EXPECT_EQ(bookRows(QStringLiteral("from TBAcctGroup where Name = '工行-C99'")), 1);
    EXPECT_EQ(bookRows(QStringLiteral("from TBCategory where CName = '网银杂项'")), 1);
    // Filtering on the account ID as well as the description shows that all three transactions
    // were attached to the imported account.
    EXPECT_EQ(bookRows(QStringLiteral("from TBTransaction where Description = '网银' and AcctNo1 = %1").arg(acctId)), 3);
}

} // namespace
} // namespace resultxml_test
