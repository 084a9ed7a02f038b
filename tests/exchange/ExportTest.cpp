// The exporter on a book made from the template: the document's bytes and values, what each choice
// of data kinds, account, window and book version writes, and failures that leave an old file alone.
#include "ExchangeFixture.h"

#include "ExchangeBusy.h"
#include "IncExp.h"
#include "StockInOut.h"
#include "StockTrans.h"
#include "Subscription.h"
#include "Transfer.h"

#include "Gbk.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include <QFileInfo>

#include <tuple>

namespace export_test {

using namespace exchangetest;

namespace {

// Each test fills the book through the fixture with native statements, helpers or the transaction
// classes, runs the exporter, and checks what it wrote. exportWith applies a test's settings and
// replaces both bytes, the raw file, and doc, its parsed form, so earlier results must be copied
// or checked before the next run. The helpers below read doc, mostly as lists of names, because
// the document links records by name. Tests of failures, progress messages and an unopened book
// drive TExport directly, since they need its return code, its target or its message sink.
class ExportTest : public ExchangeTest
{
protected:
    // Gives the same day numbers that other tests write out as plain numbers such as 45000, so
    // either form can be used for a transaction date or a window limit.
    static TDateTime day(int Year, int Month, int Day) { return jetdate::encodeDate(Year, Month, Day); }

    // The transactions of the selection cases: an income of 张三 on 现金, a transfer of dollars from
    // 美元现金 to 股票账户, a share purchase, a fund purchase and a bond moved in.
    void addDeals()
    {
        // The bond needs a row in both object tables under the same ID, 102. The deal below refers
        // to that ID, and the DEBTOBJECTS check expects the name stored here.
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (102, 5, '国债0701')"));
        native(QStringLiteral("INSERT INTO TBDebtObject (TransObjID, DebtName, CurrType, ParValue) VALUES (102, '国债0701', 1, 100)"));
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType, CAcct, Owner, Description, HideFlag, "
                              "Finished, WriteOff) VALUES (9, '国债账户', 9, 1, 0, 0, '', 0, 0, 0)"));
        // The five deals are saved in date order, one a day from 1 to 5 March 2024, so they stand
        // in TRANSLIST at indexes 0 to 4. The tests rely on this when they take trans(1) as the
        // transfer and trans(2) as the share purchase. A failed Save ends addDeals at once, so the
        // later deals are not made, while the calling test goes on to its own checks.
        TIncExp income;
        income.SetAcctID(Cash);
        income.SetCategory(Windfall);
        income.SetSum(Currency::fromUnits(100));
        income.PersonID = Person;
        income.TDate = day(2024, 3, 1);
        ASSERT_TRUE(income.Save());
        TCashXfer xfer;
        xfer.SetFromAcct(Dollars);
        xfer.SetToAcct(Stocks);
        // Object 2 is the dollar, which the export must give back as the transfer's CURRNAME.
        xfer.SetObject(2);
        xfer.SetAmount(Currency::fromUnits(20));
        xfer.TDate = day(2024, 3, 2);
        ASSERT_TRUE(xfer.Save());
        TStockBuy buy;
        buy.SetSecuAcct(Stocks);
        buy.ObjectID = Security;
        buy.CashAcct = Bank;
        // Price, quantity and amount agree, 10 × 100 = 1000, and the test reads the quantity and
        // the amount back as QUANTITY and CASHSUM.
        buy.Price = 10;
        buy.SetQuantity(Currency::fromUnits(100));
        buy.SetAmount(Currency::fromUnits(1000));
        buy.TDate = day(2024, 3, 3);
        ASSERT_TRUE(buy.Save());
        TFundBuy fund;
        fund.SetSecuAcct(Funds);
        fund.ObjectID = Fund;
        fund.CashAcct = Cash;
        fund.Price = 1;
        fund.SetQuantity(Currency::fromUnits(500));
        fund.SetAmount(Currency::fromUnits(500));
        fund.TDate = day(2024, 3, 4);
        ASSERT_TRUE(fund.Save());
        TNMarketBondIn bond;
        bond.SetAcct(9);
        bond.ObjectID = 102;
        bond.SetQuantity(Currency::fromUnits(10));
        bond.SetCost(Currency::fromUnits(1000));
        bond.TDate = day(2024, 3, 5);
        ASSERT_TRUE(bond.Save());
    }
    // Puts the element name before each NAME, since ACCTLIST holds both accounts and account
    // groups: a group reads ACCTGROUP:一卡通 and cannot be taken for an account of the same name. The
    // document's order is kept, so callers may compare the whole list.
    QStringList acctNames() const
    {
        QStringList names;
        if (TXmlNode *s = section("ACCTLIST"))
            for (const auto &c : s->Children())
                names << c->Name() + QLatin1Char(':') + c->AttrText(QStringLiteral("NAME"));
        return names;
    }
    // Collects one attribute from each child of a section, in document order. A missing section
    // and an empty one both give an empty list, so a test that must tell them apart asks section()
    // itself.
    QStringList names(const char *Section, const char *Key) const
    {
        QStringList list;
        if (TXmlNode *s = section(Section))
            for (const auto &c : s->Children())
                list << c->AttrText(QString::fromLatin1(Key));
        return list;
    }
    // Returns a node that the document still owns, or null when the section is missing or Index is
    // past its end. Index must be zero or more, as only the upper end is checked. Most callers use
    // the result without a null check, so they assert the number of transactions first or count on
    // the rows they added.
    TXmlNode *trans(int Index) const
    {
        TXmlNode *s = section("TRANSLIST");
        return s && Index < s->ChildCount() ? s->Children()[size_t(Index)].get() : nullptr;
    }
    // False means either that the account has no TRANS child or that the account is not in the
    // document at all. A test expecting false should therefore also check that the account was
    // written, as the account filter test does with acctNames.
    bool hasWindow(const QString &Acct) const
    {
        const auto found = find("ACCTLIST", "ACCOUNT", "NAME", Acct);
        return !found.empty() && found.front()->FirstChild(QStringLiteral("TRANS"));
    }
};

TEST_F(ExportTest, DocumentBytesValuesAndPlaceholder)
{
    // The second character of this name is in GBK but not in GB2312, so it shows that the file is
    // written in the wider set although its XML header says GB2312.
    native(QStringLiteral("INSERT INTO TBPerson (ID, Name, Type, Address, Connect, Sex, Icon) VALUES (11, '王喆', 1, '', '', 0, 0)"));
    const int meal = addIncExp(Cash, Meals, -50, 45000, QStringLiteral("x"), 11);
    // The control characters are built with char() inside the statement. The export is expected to
    // drop the tab and the zero character but keep the line break, so the text comes out as 午餐费,
    // CR LF, 二.
    native(QStringLiteral("UPDATE TBTransaction SET Description='午' || char(9) || '餐' || char(0) || '费' || char(13) || "
                          "char(10) || '二' WHERE ID=%1").arg(meal));
    // Two incomes whose account was removed from the book.
    for (int i = 0; i < 2; ++i) {
        // Both the statement line and the transaction header are set to account 0, so neither
        // still names an account. Two such incomes are needed to show that the second one reuses
        // the placeholder account made for the first.
        const int lost = addIncExp(99, Windfall, 30 + i, 45001);
        native(QStringLiteral("UPDATE TBStatement SET AcctID=0 WHERE TransID=%1 AND AcctID=99").arg(lost));
        native(QStringLiteral("UPDATE TBTransaction SET AcctNo1=0 WHERE ID=%1").arg(lost));
    }
    native(QStringLiteral("INSERT INTO TBBudget (ID, Name, Description, CurrTypeID, BeginDate, EndDate, BudgetWay) VALUES "
                          "(1, '家庭预算', '', 1, 45292, 45657, 1)"));
    // Sum3 is left out here and must still be written, as 0. The negative Sum1 keeps its sign,
    // because this run sets no old source version; OldBooksNegateExpenseBudgetLines covers the
    // case where signs change.
    native(QStringLiteral("INSERT INTO TBBudgetItem (BudgetID, categoryID, Sum1, Sum2) VALUES (1, 111, -1234.5, 100)"));

    ASSERT_EQ(exportWith(), 0);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"));
    // The two counts are equal only if no line feed stands without a carriage return before it.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    // The round trip gives the same bytes only if each part of the file decodes to a character
    // that encodes back to it.
    EXPECT_EQ(gbk::encode(gbk::decode(bytes)), bytes) << "the file is GBK throughout";
    EXPECT_TRUE(bytes.contains(gbk::encode(QStringLiteral("NAME=\"王喆\""))));

    // These are the root attributes of a run where the test changes nothing: online balances kept
    // and ADDTRANSTYPE 1. By the table in WindowsOfTheAccounts, this is the one combination that
    // gives accounts no window.
    EXPECT_EQ(doc.Root()->AttrText(QStringLiteral("VERSION")), QStringLiteral("1.1"));
    EXPECT_EQ(doc.Root()->AttrText(QStringLiteral("KEEPACCTONLINEBALA")), QStringLiteral("True"));
    EXPECT_EQ(doc.Root()->AttrText(QStringLiteral("ADDTRANSTYPE")), QStringLiteral("1"));
    EXPECT_FALSE(doc.Root()->HasAttr(QStringLiteral("DELTRANSDATETYPE")));
    const auto budget = find("BUDGETS", "BUDGET", "NAME", QStringLiteral("家庭预算"));
    ASSERT_EQ(budget.size(), 1u);
    TXmlNode *line = budget.front()->FirstChild(QStringLiteral("BUDGETITEM"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->AttrText(QStringLiteral("SUM1")), QStringLiteral("-1234.5"));
    EXPECT_EQ(line->AttrText(QStringLiteral("SUM2")), QStringLiteral("100"));
    EXPECT_EQ(line->AttrText(QStringLiteral("SUM3")), QStringLiteral("0"));

    // One meal and two incomes without an account make three. The count is asserted because the
    // lines below use trans(0) to trans(2) without a null check.
    ASSERT_EQ(section("TRANSLIST")->ChildCount(), 3);
    TXmlNode *first = trans(0);
    EXPECT_EQ(first->AttrText(QStringLiteral("DESCRIPTION")), QStringLiteral("午餐费\r\n二"));
    EXPECT_EQ(first->AttrText(QStringLiteral("PERSON")), QStringLiteral("王喆"));
    // The expected text comes from the shared formatter, so this checks which day is written
    // rather than how a date looks. WindowsOfTheAccounts compares dates with literal text.
    EXPECT_EQ(first->AttrText(QStringLiteral("TRANSDATE")), xmlvalue::DateText(45000));
    TXmlNode *incExp = first->FirstChild(QStringLiteral("INCEXP"));
    ASSERT_NE(incExp, nullptr);
    EXPECT_EQ(incExp->AttrText(QStringLiteral("ACCTNAME")), QStringLiteral("现金"));
    EXPECT_EQ(incExp->AttrText(QStringLiteral("CATEGORY")), QStringLiteral("早午晚餐"));
    // The meal was entered as -50 and is written without its sign. The direction is carried by the
    // transaction's TRANSTYPE, 1 for an income and 2 for an expense, as the bulk read test checks.
    EXPECT_EQ(incExp->AttrText(QStringLiteral("AMOUNT")), QStringLiteral("50"));

    const QString placeholder = QStringLiteral("已注销1类型");
    for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(trans(i)->FirstChild(QStringLiteral("INCEXP"))->AttrText(QStringLiteral("ACCTNAME")), placeholder);
    const auto added = find("ACCTLIST", "ACCOUNT", "NAME", placeholder);
    ASSERT_EQ(added.size(), 1u) << "the placeholder account is added once";
    EXPECT_EQ(added.front()->AttrText(QStringLiteral("TYPE")), QStringLiteral("1"));
    EXPECT_EQ(added.front()->AttrText(QStringLiteral("CURRNAME")), QStringLiteral("人民币"));
    EXPECT_EQ(added.front()->AttrText(QStringLiteral("CURRTYPE")), QStringLiteral("0"));
    // The placeholder goes out both hidden and written off, although no such account exists in the
    // book. The two incomes can then still name an account that the document defines.
    EXPECT_EQ(added.front()->AttrText(QStringLiteral("HIDEFLAG")), QStringLiteral("True"));
    EXPECT_EQ(added.front()->AttrText(QStringLiteral("WRITEOFF")), QStringLiteral("True"));

    // Each kind of reference record is written in its section.
    EXPECT_EQ(find("PERSONS", "PERSON", "NAME", QStringLiteral("张三")).size(), 1u);
    EXPECT_EQ(find("CURRENCYS", "CURRENCY", "CNNAME", QStringLiteral("美元")).front()->AttrText(QStringLiteral("RMBPRICE")),
              QStringLiteral("7.1"));
    EXPECT_EQ(find("SECURITIES", "SECURITY", "CODE", QStringLiteral("600000")).size(), 1u);
    EXPECT_EQ(find("OPENFUNDS", "OPENFUND", "SHORTNAME", QStringLiteral("华夏成长")).front()->AttrText(QStringLiteral("SGRATE")),
              QStringLiteral("0.015"));
    const auto category = find("CATEGORYLIST", "CATEGORY", "NAME", QStringLiteral("早午晚餐"));
    ASSERT_EQ(category.size(), 1u);
    EXPECT_EQ(category.front()->AttrText(QStringLiteral("FNAME")), QStringLiteral("食品酒水"));
    const auto bank = find("ACCTLIST", "ACCOUNT", "NAME", QStringLiteral("工资卡"));
    ASSERT_EQ(bank.size(), 1u);
    EXPECT_EQ(bank.front()->AttrText(QStringLiteral("OWNER")), QStringLiteral("张三"));
    EXPECT_EQ(bank.front()->FirstChild(QStringLiteral("ACCTGROUP"))->AttrText(QStringLiteral("NAME")), QStringLiteral("一卡通"));
    TXmlNode *detail = bank.front()->FirstChild(QStringLiteral("ACCTDETAIL"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->AttrText(QStringLiteral("INSTITUTION")), QStringLiteral("中国工商银行"));
    EXPECT_EQ(detail->AttrText(QStringLiteral("ACCTNO")), QStringLiteral("6222001"));
    // The account's details are exported, but a password attribute must not appear among them.
    EXPECT_FALSE(detail->HasAttr(QStringLiteral("PASSWORD")));
    EXPECT_EQ(find("ACCTLIST", "ACCTGROUP", "NAME", QStringLiteral("一卡通")).size(), 1u);
    const auto stocks = find("ACCTLIST", "ACCOUNT", "NAME", QStringLiteral("股票账户"));
    ASSERT_EQ(stocks.size(), 1u);
    // The linked cash account is written by its name, not by its ID in the book.
    EXPECT_EQ(stocks.front()->AttrText(QStringLiteral("CACCT")), QStringLiteral("工资卡"));
    EXPECT_NE(stocks.front()->FirstChild(QStringLiteral("SECUACCT")), nullptr);
    // Accounts that are hidden, finished or written off are still part of a full export; those
    // flags do not filter anything out.
    for (const char *name : {"隐藏账户", "结清账户", "注销账户"})
        EXPECT_EQ(find("ACCTLIST", "ACCOUNT", "NAME", QString::fromUtf8(name)).size(), 1u) << name;
    EXPECT_FALSE(ExchangeBusy);
}

TEST_F(ExportTest, SectionsComeInTheirOrder)
{
    // The shared fee tables of the public database, and one record of every other kind.
    const QString link = folder.file(QStringLiteral("lslink.mdb"));
    // The test attaches a copy in its own folder, so nothing it does can change the shared data
    // file.
    ASSERT_TRUE(testenv::copyWritable(testenv::dataDir() + QStringLiteral("/lslink.mdb"), link));
    conn.GetConnection()->attach(link, QStringLiteral("lslink"));
    native(QStringLiteral("INSERT INTO TBPracType (ID, TypeName) VALUES (50, '家电')"));
    native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (103, 2, '电视机'), "
                          "(102, 5, '国债0701')"));
    // Two of these numbers are looked up and one column is chosen: type 50 becomes 家电 from
    // TBPracType, measure object 2 becomes the currency 美元, and PRICE takes the current value 3000
    // rather than the initial 5000.
    native(QStringLiteral("INSERT INTO TBPracObj (TransObjID, PracName, Type, Description, value, InitValue, MessureObjID) "
                          "VALUES (103, '电视机', 50, '', 3000, 5000, 2)"));
    native(QStringLiteral("INSERT INTO TBDebtObject (TransObjID, DebtName, CurrType, ParValue, Rate) VALUES (102, '国债0701', 1, 100, 0.0325)"));
    native(QStringLiteral("INSERT INTO TBBudget (ID, Name, Description, CurrTypeID, BudgetWay) VALUES (1, '预算', '', 1, 1)"));
    // A flag of -1 counts as true and 0 as false: row 1 gives ACCTBALA True and row 3 gives
    // BONDPRICE False.
    native(QStringLiteral("INSERT INTO TBRemindTypeSet (id, IsRemind) VALUES (1, -1), (3, 0)"));
    // What ObjectID points to depends on RemindType. For type 1, object 2 is the account 工资卡; for
    // type 3, object 100 is the security 600000; type 5 has no object, and its ITEMNAME is plain
    // 0.
    native(QStringLiteral("INSERT INTO TBRemindSetting (RemindType, ObjectID, MinValue, MaxValue) VALUES (1, 2, 100, 0), "
                          "(3, 100, 5, 20), (5, 0, 0, 0)"));
    native(QStringLiteral("INSERT INTO TBDiary (Content, TheDate) VALUES ('日记', 45000)"));
    native(QStringLiteral("INSERT INTO TBSchedule (AcctID, Describe, Begindate, Cyc, Frequency, Type, RepeatTimes, "
                          "AheadDays, ExcutedTimes, Endflag) VALUES (0, '交房租', 45000, 1, 1, 2, 12, 3, 0, 0)"));
    // Account 3 is 股票账户, whose own fee table must come after the shared ones in TRANSFEES.
    native(QStringLiteral("INSERT INTO TBAcctTransFee (AcctID, Type, YJFL) VALUES (3, 1, 0.0003)"));
    addIncExp(Cash, Meals, -10);

    ASSERT_EQ(exportWith(), 0);
    QStringList order;
    for (const auto &child : doc.Root()->Children())
        order << child->Name();
    // The full list is compared, so a section that is missing, added or moved fails the test. The
    // transactions come last, after the sections whose records they refer to by name.
    EXPECT_EQ(order, (QStringList{"PERSONS", "CURRENCYS", "PRACS", "CATEGORYLIST", "SECURITIES", "OPENFUNDS", "TRANSFEES",
                                  "DEBTOBJECTS", "ACCTLIST", "BUDGETS", "REMINDSET", "DIARYS", "PLANS", "TRANSLIST"}));
    const auto tv = find("PRACS", "PRAC", "NAME", QStringLiteral("电视机"));
    ASSERT_EQ(tv.size(), 1u);
    EXPECT_EQ(tv.front()->AttrText(QStringLiteral("TYPE")), QStringLiteral("家电"));
    EXPECT_EQ(tv.front()->AttrText(QStringLiteral("CURRNAME")), QStringLiteral("美元"));
    EXPECT_EQ(tv.front()->AttrText(QStringLiteral("PRICE")), QStringLiteral("3000"));
    TXmlNode *fees = section("TRANSFEES");
    // How many shared tables there are depends on the attached database, so only the first and the
    // last are checked exactly.
    ASSERT_GE(fees->ChildCount(), 2);
    EXPECT_EQ(fees->Children().front()->AttrText(QStringLiteral("NAME")), QString()) << "the default table first";
    EXPECT_EQ(fees->Children().back()->AttrText(QStringLiteral("NAME")), QStringLiteral("股票账户"));
    TXmlNode *remind = section("REMINDSET");
    EXPECT_EQ(remind->AttrText(QStringLiteral("ACCTBALA")), QStringLiteral("True"));
    EXPECT_EQ(remind->AttrText(QStringLiteral("BONDPRICE")), QStringLiteral("False"));
    EXPECT_EQ(names("REMINDSET", "ITEMNAME"), (QStringList{"工资卡", "600000", "0"}));
    EXPECT_EQ(names("DIARYS", "CONTENT"), QStringList{"日记"});
    EXPECT_EQ(names("PLANS", "NAME"), QStringList{"交房租"});
    EXPECT_EQ(find("DEBTOBJECTS", "DEBTOBJECT", "NAME", QStringLiteral("国债0701")).front()->AttrText(QStringLiteral("RATE")),
              QStringLiteral("0.0325"));
}

TEST_F(ExportTest, OnlyTransactionsStillBringWhatTheyName)
{
    addDeals();
    // DataKinds is a mask with one bit for each kind. Assigning a single bit switches off all the
    // others, so any account, person, category or security in the result is there because a
    // transaction led to it.
    ASSERT_EQ(exportWith([](TExport &E) { E.DataKinds = 1u << ekTransInfo; }), 0);
    EXPECT_EQ(section("TRANSLIST")->ChildCount(), 5);
    const QStringList accts = acctNames();
    // Some of these are reached only in a second step: the group 一卡通 comes with 工资卡, which is
    // itself the cash account of the share purchase.
    for (const char *name : {"ACCOUNT:现金", "ACCOUNT:美元现金", "ACCOUNT:股票账户", "ACCOUNT:工资卡", "ACCOUNT:基金账户",
                             "ACCOUNT:国债账户", "ACCTGROUP:一卡通"})
        EXPECT_TRUE(accts.contains(QString::fromUtf8(name))) << name << " in " << accts.join(QLatin1Char(' ')).toStdString();
    // No deal touches this account, so it stays out here, while the full export in the first test
    // includes it.
    EXPECT_FALSE(accts.contains(QStringLiteral("ACCOUNT:隐藏账户")));
    // The owner of 工资卡 and the banks of its details and of its group.
    EXPECT_EQ(names("PERSONS", "NAME"), (QStringList{"张三", "招商银行", "中国工商银行"}));
    const QStringList categories = names("CATEGORYLIST", "NAME");
    EXPECT_TRUE(categories.contains(QStringLiteral("意外来钱")));
    EXPECT_TRUE(categories.contains(QStringLiteral("其他收入"))) << "a category brings its parent";
    EXPECT_FALSE(categories.contains(QStringLiteral("早午晚餐")));
    const QStringList currencies = names("CURRENCYS", "CNNAME");
    EXPECT_TRUE(currencies.contains(QStringLiteral("人民币")));
    EXPECT_TRUE(currencies.contains(QStringLiteral("美元")));
    EXPECT_FALSE(currencies.contains(QStringLiteral("欧元")));
    EXPECT_EQ(names("SECURITIES", "CODE"), QStringList{"600000"});
    EXPECT_EQ(names("OPENFUNDS", "SHORTNAME"), QStringList{"华夏成长"});
    EXPECT_EQ(names("DEBTOBJECTS", "NAME"), QStringList{"国债0701"});
    TXmlNode *buy = trans(2)->FirstChild(QStringLiteral("STOCKBUY"));
    ASSERT_NE(buy, nullptr);
    // A share is named by its code, whereas a fund is named by its short name, as the BondName
    // check of the allotment test shows.
    EXPECT_EQ(buy->AttrText(QStringLiteral("BONDNAME")), QStringLiteral("600000"));
    EXPECT_EQ(buy->AttrText(QStringLiteral("QUANTITY")), QStringLiteral("100"));
    EXPECT_EQ(buy->AttrText(QStringLiteral("CASHSUM")), QStringLiteral("1000"));
    EXPECT_EQ(buy->AttrText(QStringLiteral("FUNDACCTNAME")), QStringLiteral("工资卡"));
    TXmlNode *xfer = trans(1)->FirstChild(QStringLiteral("CASHXFER"));
    ASSERT_NE(xfer, nullptr);
    EXPECT_EQ(xfer->AttrText(QStringLiteral("OUTACCT")), QStringLiteral("美元现金"));
    EXPECT_EQ(xfer->AttrText(QStringLiteral("CURRNAME")), QStringLiteral("美元"));
    // Kinds that were not chosen and that no transaction refers to leave no section at all, not an
    // empty one.
    for (const char *absent : {"BUDGETS", "REMINDSET", "PLANS", "DIARYS"})
        EXPECT_EQ(section(absent), nullptr) << absent;
}

TEST_F(ExportTest, AnAccountFilterWritesThatAccountAndWhatItNames)
{
    addDeals();
    ASSERT_EQ(exportWith([](TExport &E) {
                  E.AcctFilter = Stocks;
                  // With type 2, accounts get a window even though online balances are kept.
                  // Without it the window checks below would have nothing to find.
                  E.SetAddTransType(2);
              }),
              0);
    // 工资卡 is here as the linked cash account of 股票账户, and it brings its group. The dollar account
    // on the other side of the transfer is not listed, although the transfer itself is written;
    // compare the second export below.
    EXPECT_EQ(acctNames(), (QStringList{"ACCOUNT:股票账户", "ACCOUNT:工资卡", "ACCTGROUP:一卡通"}));
    EXPECT_TRUE(hasWindow(QStringLiteral("股票账户")));
    EXPECT_FALSE(hasWindow(QStringLiteral("工资卡"))) << "only the filtered account gets a window";
    // The transfer into the account (its second account) and the purchase are written.
    ASSERT_EQ(section("TRANSLIST")->ChildCount(), 2);
    EXPECT_NE(trans(0)->FirstChild(QStringLiteral("CASHXFER")), nullptr);
    EXPECT_NE(trans(1)->FirstChild(QStringLiteral("STOCKBUY")), nullptr);

    // Without the accounts, the transfer's other account is added.
    ASSERT_EQ(exportWith([](TExport &E) {
                  E.AcctFilter = Stocks;
                  E.SetKind(ekAcctInfo, false);
              }),
              0);
    // With the account kind switched off, the accounts are gathered from the transactions, so the
    // transfer brings in the dollar account that the first export left out.
    EXPECT_TRUE(acctNames().contains(QStringLiteral("ACCOUNT:美元现金")));
}

TEST_F(ExportTest, WindowsOfTheAccounts)
{
    // All four combinations are tried. Windows are missing only for type 1 with online balances
    // kept; either type 2 or not keeping the balances is enough to write them.
    const struct
    {
        int addTransType;
        bool keepOnline;
        bool windows;
    } cases[] = {{1, true, false}, {2, true, true}, {1, false, true}, {2, false, true}};
    for (const auto &c : cases) {
        ASSERT_EQ(exportWith([&](TExport &E) {
                      E.SetAddTransType(c.addTransType);
                      E.SetKeepAcctOnlineBala(c.keepOnline);
                      E.BeginDate = day(2024, 1, 1);
                      E.EndDate = day(2024, 6, 30);
                  }),
                  0);
        EXPECT_EQ(doc.Root()->AttrText(QStringLiteral("ADDTRANSTYPE")), QString::number(c.addTransType));
        EXPECT_EQ(doc.Root()->AttrText(QStringLiteral("KEEPACCTONLINEBALA")), xmlvalue::BoolText(c.keepOnline));
        // A mix of plain, hidden and written-off accounts shows that the rule applies to them
        // alike.
        for (const char *acct : {"现金", "工资卡", "注销账户", "隐藏账户"})
            EXPECT_EQ(hasWindow(QString::fromUtf8(acct)), c.windows) << acct << " case " << c.addTransType << c.keepOnline;
        if (c.windows) {
            TXmlNode *window = find("ACCTLIST", "ACCOUNT", "NAME", QStringLiteral("现金")).front()->FirstChild(QStringLiteral("TRANS"));
            // Months and days are written without a leading zero, so the first of January is
            // 2024-1-1 and not 2024-01-01.
            EXPECT_EQ(window->AttrText(QStringLiteral("BEGINDATE")), QStringLiteral("2024-1-1"));
            EXPECT_EQ(window->AttrText(QStringLiteral("ENDDATE")), QStringLiteral("2024-6-30"));
        }
    }
}

TEST_F(ExportTest, OldBooksNegateExpenseBudgetLines)
{
    native(QStringLiteral("INSERT INTO TBBudget (ID, Name, Description, CurrTypeID, BudgetWay) VALUES (1, '预算', '', 1, 1)"));
    // Category 111 is an expense and 109 an income. Both sums are stored as positive numbers, so a
    // change of sign in the output can only come from the export.
    native(QStringLiteral("INSERT INTO TBBudgetItem (BudgetID, categoryID, Sum1) VALUES (1, 111, 200), (1, 109, 300)"));
    // The limit lies between 4.05 and 4.06: a book of version 4.05 has its expense line of 200
    // written as -200, while 4.06 and later keep 200. The income line stays 300 in all three
    // cases.
    const struct
    {
        const char *version;
        const char *expense;
    } cases[] = {{"4.05", "-200"}, {"4.06", "200"}, {"4.50", "200"}};
    for (const auto &c : cases) {
        ASSERT_EQ(exportWith([&](TExport &E) { E.SetSourceVersion(QString::fromLatin1(c.version)); }), 0);
        QStringList sums;
        // Each line becomes a text such as 早午晚餐=-200, which ties a sum to its category without
        // depending on the order of the lines.
        for (const auto &line : section("BUDGETS")->Children().front()->Children())
            sums << line->AttrText(QStringLiteral("CATEGORYNAME")) + QLatin1Char('=') + line->AttrText(QStringLiteral("SUM1"));
        EXPECT_TRUE(sums.contains(QStringLiteral("早午晚餐=") + QString::fromLatin1(c.expense))) << c.version;
        EXPECT_TRUE(sums.contains(QStringLiteral("意外来钱=300"))) << c.version;
    }
}

TEST_F(ExportTest, TheWindowAndTheOrders)
{
    // This expense is dated 2023, outside the 2024 windows used below, so the first export finds
    // no transactions and the later ones are not disturbed by it.
    addIncExp(Cash, Meals, -10, day(2023, 5, 1));
    ASSERT_EQ(exportWith([](TExport &E) {
                  E.BeginDate = day(2024, 1, 1);
                  E.EndDate = day(2024, 12, 31);
              }),
              0);
    ASSERT_NE(section("TRANSLIST"), nullptr) << "an empty window still gives the section";
    EXPECT_EQ(section("TRANSLIST")->ChildCount(), 0);

    // A fund subscription with its allotment and refund.
    TFundOrderBuy order;
    order.SecuAcct = Funds;
    order.CashAcct = Cash;
    order.ObjectID = Fund;
    order.Quantity = Currency::fromUnits(1000);
    order.SetAmount(Currency::fromUnits(1000));
    order.TDate = day(2024, 2, 1);
    ASSERT_TRUE(order.Save());
    TFundMarkBuyOperat allot;
    // The allotment is loaded by the order's own ID and then saved, which links the two. Its
    // figures add up to the order: 900 allotted and 100 refunded make 1000.
    ASSERT_TRUE(allot.Load(order.ID));
    // Nine days after the order, so that the last export of this test can choose a window holding
    // the order but not its allotment.
    allot.TDate = day(2024, 2, 10);
    allot.AllotObjectID = Fund;
    allot.AllotPrice = Currency::fromUnits(1);
    allot.AllotQuantity = Currency::fromUnits(900);
    allot.AllotAmount = Currency::fromUnits(900);
    allot.RefundAmount = Currency::fromUnits(100);
    ASSERT_TRUE(allot.Save());

    ASSERT_EQ(exportWith([](TExport &E) {
                  E.BeginDate = day(2024, 1, 1);
                  E.EndDate = day(2024, 12, 31);
              }),
              0);
    TXmlNode *list = section("TRANSLIST");
    // Saving the allotment also adds transaction rows of its own. They appear in the list after
    // the order, and their exact number is left open.
    ASSERT_GE(list->ChildCount(), 2);
    TXmlNode *orderNode = trans(0)->FirstChild(QStringLiteral("FUNDOrderBUY"));
    ASSERT_NE(orderNode, nullptr);
    EXPECT_EQ(orderNode->AttrText(QStringLiteral("CASHSUM")), QStringLiteral("1000"));
    TXmlNode *child = orderNode->FirstChild(QStringLiteral("FundMarkBuyOperat"));
    ASSERT_NE(child, nullptr) << "the allotment travels inside its order";
    EXPECT_EQ(child->AttrText(QStringLiteral("SignQuantity")), QStringLiteral("900"));
    EXPECT_EQ(child->AttrText(QStringLiteral("ReturnCash")), QStringLiteral("100"));
    EXPECT_EQ(child->AttrText(QStringLiteral("BondName")), QStringLiteral("华夏成长"));
    EXPECT_TRUE(child->HasAttr(QStringLiteral("TRANSDATE")));
    // The allotment is already written as a child of its order, so its own rows keep their place
    // in the list but carry no attributes and no children. Filling them in would state the same
    // allotment twice.
    for (int i = 1; i < list->ChildCount(); ++i) {
        EXPECT_EQ(trans(i)->ChildCount(), 0) << "the allotment's own rows stay empty";
        EXPECT_TRUE(trans(i)->Attrs().empty());
    }

    // An allotment outside the window leaves the order without a child.
    ASSERT_EQ(exportWith([](TExport &E) {
                  E.BeginDate = day(2024, 2, 1);
                  E.EndDate = day(2024, 2, 5);
              }),
              0);
    // The window starts on the order's own date, so the first day is included. It ends before 10
    // February, so the allotment's rows drop out too and only the order is left.
    ASSERT_EQ(section("TRANSLIST")->ChildCount(), 1);
    EXPECT_EQ(trans(0)->FirstChild(QStringLiteral("FUNDOrderBUY"))->ChildCount(), 0);
}

TEST_F(ExportTest, RentalIncomeOfGoodsIsWritten)
{
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType, CAcct, Owner, Description, HideFlag, "
                          "Finished, WriteOff) VALUES (12, '家用物品', 11, 1, 0, 0, '', 0, 0, 0)"));
    TPracInc rent;
    rent.SetAcctID(Cash);
    rent.RelatedAcctID = 12;
    rent.SetSum(Currency::fromUnits(800));
    rent.TDate = day(2024, 4, 1);
    ASSERT_TRUE(rent.Save());
    // Only transactions are chosen, so the goods account can reach ACCTLIST only through the
    // RelatedAcctID of this income.
    ASSERT_EQ(exportWith([](TExport &E) { E.DataKinds = 1u << ekTransInfo; }), 0);
    TXmlNode *node = trans(0)->FirstChild(QStringLiteral("PRACINC"));
    ASSERT_NE(node, nullptr);
    // Kind 57 is also the place of PRACINC in the table of EveryKindHasItsElement; the two must
    // stay in step.
    EXPECT_EQ(trans(0)->AttrText(QStringLiteral("TRANSTYPE")), QStringLiteral("57"));
    EXPECT_EQ(node->AttrText(QStringLiteral("ACCTNAME")), QStringLiteral("现金"));
    EXPECT_EQ(node->AttrText(QStringLiteral("PRACACCTNAME")), QStringLiteral("家用物品"));
    EXPECT_EQ(node->AttrText(QStringLiteral("AMOUNT")), QStringLiteral("800"));
    EXPECT_TRUE(acctNames().contains(QStringLiteral("ACCOUNT:家用物品")));
}

TEST_F(ExportTest, APlanWithoutItsTransactionIsSkippedAndTheNextWritten)
{
    // The first plan refers to transaction 999, which does not exist, and the second needs none.
    // The lost plan is inserted first, so an export that stopped at it would also lose 交房租.
    native(QStringLiteral("INSERT INTO TBSchedule (AcctID, Describe, Begindate, Cyc, Frequency, Type, RepeatTimes, "
                          "AheadDays, PlanTransId, ExcutedTimes, Endflag) VALUES "
                          "(0, '丢失的计划', 45000, 1, 1, 3, 12, 3, 999, 0, 0), (0, '交房租', 45000, 1, 1, 2, 12, 3, 0, 0, 0)"));
    native(QStringLiteral("INSERT INTO TBDiary (Content, TheDate) VALUES ('日记', 45000)"));
    ASSERT_EQ(exportWith(), 0);
    EXPECT_EQ(names("PLANS", "NAME"), QStringList{"交房租"});
    EXPECT_EQ(names("DIARYS", "CONTENT"), QStringList{"日记"});
}

TEST_F(ExportTest, AFailureLeavesTheOldFileAndClearsTheBusyFlag)
{
    testenv::writeAll(outFile, "old contents");
    // With the table renamed, reading the transactions fails even though the target can be
    // written. This shows that a failed read does not touch the file from an earlier export.
    native(QStringLiteral("ALTER TABLE TBTransaction RENAME TO TBTransactionGone"));
    TExport exporter;
    exporter.SelectAllKinds();
    exporter.EndDate = day(2999, 1, 1);
    EXPECT_EQ(exporter.ExportToFile(outFile, nullptr), -2);
    EXPECT_FALSE(ExchangeBusy);
    EXPECT_EQ(testenv::readAll(outFile), QByteArray("old contents"));
    // Listing the whole folder also catches a partly written file left under some other name.
    EXPECT_EQ(QDir(folder.file(QStringLiteral("out"))).entryList(QDir::Files), QStringList{"export.xml"})
        << "no temporary file is left";
    // The table is put back so that the next failure can come only from the target.
    native(QStringLiteral("ALTER TABLE TBTransactionGone RENAME TO TBTransaction"));
    // A target that cannot be written (a folder of that name) fails the same way.
    const QString dir = folder.file(QStringLiteral("out/taken.xml"));
    ASSERT_TRUE(QDir().mkpath(dir));
    TExport second;
    second.SelectAllKinds();
    EXPECT_EQ(second.ExportToFile(dir, nullptr), -2);
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_FALSE(ExchangeBusy);
    // Without an open book nothing is written.
    TDBConnect closed;
    // TExport is given no connection by its caller and works through CurrentConnection. Both an
    // unopened connection and a null one must end in the same -2, with the old file unchanged.
    CurrentConnection = &closed;
    TExport third;
    third.SelectAllKinds();
    EXPECT_EQ(third.ExportToFile(outFile, nullptr), -2);
    CurrentConnection = nullptr;
    EXPECT_EQ(third.ExportToFile(outFile, nullptr), -2);
    // The pointer must be restored before the test ends, as the book belongs to the fixture. The
    // checks in between are EXPECT and not ASSERT, so a failed one still reaches this line and
    // CurrentConnection is not left null or pointing at the local connection.
    CurrentConnection = &conn;
    EXPECT_EQ(testenv::readAll(outFile), QByteArray("old contents"));
}

TEST_F(ExportTest, BulkReadWritesWhatTheClassesWrite)
{
    native(QStringLiteral("INSERT INTO TBPerson (ID, Name, Type, Address, Connect, Sex, Icon) VALUES (11, '王喆', 1, '', '', 0, 0)"));
    // The amounts go to the edges: four decimals, then a single 0.0001, then a large negative
    // value. The text holds a line break and the characters XML must escape, so both ways of
    // reading have to agree on the hard cases.
    addIncExp(Cash, Windfall, 1234.5678, 45000, QStringLiteral("工资\r\n奖金 <&\"'>"), Person);
    addIncExp(Dollars, Meals, -0.0001, 45001, QString(), 11);
    addIncExp(Bank, Meals, -99999999.99, 45002);
    addIncomeOfALostAccount(45003);
    addTrans(1, 45004, Cash, 0, QStringLiteral("没有明细")); // an income without lines
    addTransfers(45005);
    // The cases are everything, transactions alone, one account, and a date window that leaves out
    // the first day, 45000, and the last, 45005.
    const std::vector<std::function<void(TExport &)>> setups = {
        [](TExport &) {},
        [](TExport &E) { E.DataKinds = 1u << ekTransInfo; },
        [](TExport &E) { E.AcctFilter = Cash; },
        [](TExport &E) {
            E.BeginDate = 45001;
            E.EndDate = 45004;
        },
    };
    for (size_t i = 0; i < setups.size(); ++i) {
        // The first run turns BulkRead off, and the second leaves it at its default, so the
        // comparison means something only while that default is on.
        ASSERT_EQ(exportWith([&](TExport &E) { setups[i](E); E.BulkRead = false; }), 0);
        // This must be a copy, because the next exportWith replaces bytes.
        const QByteArray oneByOne = bytes;
        ASSERT_EQ(exportWith([&](TExport &E) { setups[i](E); }), 0);
        EXPECT_TRUE(bytes == oneByOne) << "case " << i;
    }
    // The loop ended with the windowed case, so the full document is written again; the indexes
    // below count from the first row added, at day 45000.
    ASSERT_EQ(exportWith(), 0);
    EXPECT_EQ(trans(0)->FirstChild(QStringLiteral("INCEXP"))->AttrText(QStringLiteral("AMOUNT")), QStringLiteral("1234.5678"));
    EXPECT_EQ(trans(0)->AttrText(QStringLiteral("TRANSTYPE")), QStringLiteral("1"));
    EXPECT_EQ(trans(1)->AttrText(QStringLiteral("TRANSTYPE")), QStringLiteral("2"));
    EXPECT_EQ(trans(1)->FirstChild(QStringLiteral("INCEXP"))->AttrText(QStringLiteral("AMOUNT")), QStringLiteral("0.0001"));
    // An income without lines carries nothing of the income before it.
    EXPECT_EQ(trans(4)->FirstChild(QStringLiteral("INCEXP"))->AttrText(QStringLiteral("AMOUNT")), QStringLiteral("0"));
    EXPECT_EQ(trans(4)->FirstChild(QStringLiteral("INCEXP"))->AttrText(QStringLiteral("CATEGORY")), QString());
    EXPECT_EQ(trans(6)->FirstChild(QStringLiteral("CASHXFER"))->AttrText(QStringLiteral("AMOUNT")), QStringLiteral("71"));
    EXPECT_EQ(trans(7)->FirstChild(QStringLiteral("CASHXFER"))->AttrText(QStringLiteral("AMOUNT")), QStringLiteral("5"));
}

TEST_F(ExportTest, EveryKindHasItsElement)
{
    // One plain row of every kind (a header and a line on 现金), as a damaged or hand-made book might
    // hold them: each is written as its kind's element, and the allotment kinds stay empty.
    for (int kind = 0; kind < 72; ++kind) {
        const int id = addTrans(kind, 45000, Cash, Bank, QStringLiteral("K%1").arg(kind));
        addLine(id, Cash, 111, 1, -1, 0, 45000);
    }
    ASSERT_EQ(exportWith(), 0);
    // The position in this list is the kind, so an entry may not be removed or moved. Names are
    // compared exactly, including the mixed case of FUNDOrderBUY. Several kinds share an element,
    // such as 1 and 2 with INCEXP, and an empty text marks a kind that gets an element with no
    // content.
    const QStringList elements = {
        "CASHADJUST", "INCEXP", "INCEXP", "SPLIT", "CASHXFER", "CURREXCHANGE", "CURRCHGXFER", "RECONCILE",
        "LZCASHDEP", "CASHWITHDRAW", "FIXDEPMATURE", "STOCKIN", "STOCKOUT", "STOCKBUY", "STOCKSELL", "STOCKDIVID",
        "STOCKQUOTA", "STOCKBUYNEW", "STOCKINTEREST", "STOCKBONDMATURE", "NMARKETBONDIN", "NMARKETBONDOUT",
        "NMARKETBONDBUY", "NMARKETBONDSELL", "NMARKETBONDMATURE", "NMARKETBONDCASHAHEAD", "NMARKETBONDINTEREST",
        "FUNDIN", "FUNDOUT", "FUNDBUY", "FUNDSELL", "FUNDINTEREST", "FUNDREINVEST", "DEBTLEND", "DEBTLEND",
        "DEBTWITHDRAW", "DEBTWITHDRAW", "DEBTWITHDRAW", "DEBTWITHDRAW", "PRACASSETBUY", "PRACASSETSELL",
        "PRACCHECK", "ASSETINVEST", "ASSETINVEST", "ASSETINCDEC", "ASSETINCDEC", "INSUREPAYFEE", "INSUREOVER",
        "INSUREGETFEE", "INSUREBALAIN", "INSUREBALAOUT", "DEBTADJUST", "INVESTFEE", "GOIDIN", "GOIDOUT", "GOLDBUY",
        "GOLDSELL", "PRACINC", "MONEYWITHDRAW", "MONEYMATURE", "FUNDOrderBUY", "STOCKOrderBUY", "", "",
        "ExertionRight", "ExertionRightNo", "", "", "", "FUNSPLIT", "", ""};
    TXmlNode *list = section("TRANSLIST");
    // Kinds without an element of their own still take a place in the list, which keeps index and
    // kind equal for the entries after them.
    ASSERT_EQ(list->ChildCount(), 72);
    for (int kind = 0; kind < 72; ++kind) {
        TXmlNode *t = trans(kind);
        const QString expected = elements.value(kind);
        if (expected.isEmpty()) {
            EXPECT_EQ(t->ChildCount(), 0) << kind;
            EXPECT_TRUE(t->Attrs().empty()) << kind;
        } else {
            ASSERT_EQ(t->ChildCount(), 1) << kind;
            EXPECT_EQ(t->Children().front()->Name(), expected) << kind;
            EXPECT_EQ(t->AttrText(QStringLiteral("DESCRIPTION")), QStringLiteral("K%1").arg(kind));
        }
    }
    // A kind the export does not support is reported in the log, while the export itself still
    // returns 0.
    EXPECT_TRUE(logText().contains(QStringLiteral("不支持的数据格式TransType")));
}

TEST_F(ExportTest, ProgressGoesToTheWindowGiven)
{
    addIncExp(Cash, Meals, -10);
    addIncExp(Cash, Meals, -20);
    std::vector<std::pair<quint32, qint64>> messages;
    win::WindowMessageSink sink;
    // No event loop is run here between the export and the checks, so the messages must have
    // arrived by the time ExportToFile returns.
    QObject::connect(&sink, &win::WindowMessageSink::messageReceived,
                     [&](const win::WindowMessage &M) { messages.emplace_back(M.msg, M.wParam); });
    TExport exporter;
    exporter.DataKinds = 1u << ekTransInfo;
    exporter.EndDate = day(2999, 1, 1);
    ASSERT_EQ(exporter.ExportToFile(outFile, &sink), 0);
    // One message gives the maximum, 2 for the two transactions, and then one step follows for
    // each of them. Choosing only transactions leaves the unused reference records out of this
    // count.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], (std::pair<quint32, qint64>{UM_PROGRESSMAX, 2}));
    EXPECT_EQ(messages[1].first, UM_PROGRESSSTEP);
    EXPECT_EQ(messages[2].first, UM_PROGRESSSTEP);
}

TEST_F(ExportTest, TheFileIsTheUsersAlone)
{
    // Qt reports the owner's rights and those of the current user as separate flags, so both pairs
    // are needed for an exact comparison. Any right for the group or for others would make it
    // fail.
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                         | QFileDevice::WriteUser;
    // A new file, and a file that was open to others before.
    ASSERT_EQ(exportWith(), 0);
    EXPECT_EQ(QFile::permissions(outFile), own);
    // The old file is opened to the group and others first, to show that a new export does not
    // take over the rights of the file it replaces.
    ASSERT_TRUE(QFile::setPermissions(outFile, own | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_EQ(exportWith(), 0);
    EXPECT_EQ(QFile::permissions(outFile), own);
}

} // namespace
} // namespace export_test
