// The importer: what the exporter wrote comes back into a fresh book; damaged and hostile documents
// change nothing; the question, the reference and account readers, reminders and the diary.
#include "EveryKindDocument.h"
#include "ExchangeFixture.h"

#include "ImportUt.h"
#include "ExchangeInstall.h"

#include "HTMLNavigate.h"
#include "MainCtrl.h"
#include "MainUnit.h"

#include "ExchangeBusy.h"
#include "DebtAcct.h"
#include "Diary.h"
#include "IncExp.h"
#include "Person.h"
#include "Schedule.h"
#include "AcctKinds.h"
#include "AssetTrans.h"
#include "BalaAdjust.h"
#include "DebtTrans.h"
#include "DepositAcct.h"
#include "StockTrans.h"
#include "Transfer.h"

#include "AcctDicAdapter.h"
#include "DicTable.h"
#include "Gbk.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace import_test {

using namespace exchangetest;

namespace {

// The text a document may hold at once in the tests that pass it (the importer's own limit is far
// above what a test should write).
constexpr qint64 TestTextLimit = 200000;

// The whole content of a book: every table's rows in order.
QString bookContent(jet::Connection &C)
{
    // The table names come from the book itself, so a table added to the schema is compared
    // without a change here. SQLite's own tables that sqlite_master lists, such as sqlite_sequence
    // when a book has one, take part too. An undone import must therefore restore those as well.
    QStringList tables;
    {
        // The statement lives in its own block: it is finished and destroyed before the tables are
        // read, so no cursor on sqlite_master is still open while rowsText runs its queries.
        jet::Statement st = C.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        while (st.step())
            tables << st.columnText(0);
    }
    QString all;
    // Each table's rows stand behind its name, so equal rows in two different tables cannot stand
    // for one another. The sort is by the first column alone, which is enough here because the two
    // texts compared come from the same book, before and after.
    for (const QString &t : tables)
        all += t + QLatin1Char('\n') + testenv::rowsText(C, QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(t));
    return all;
}

// What a book holds, by name instead of row IDs.
const char *const NameQueries[] = {
    "SELECT Name, Type, Address, Connect FROM TBPerson ORDER BY Name",
    "SELECT a.Name, a.AcctType, c.ChineseName, a.Description, a.HideFlag, (SELECT Name FROM TBStdAcct WHERE ID = a.CAcct) "
    "FROM TBStdAcct a LEFT JOIN TBCurrency c ON c.TransObjID = a.CurrType ORDER BY a.Name",
    "SELECT c.CName, c.CType, (SELECT CName FROM TBCategory WHERE ID = c.ID1) FROM TBCategory c ORDER BY c.CName, c.CType",
    "SELECT SecuCode, SecuName, SecuType FROM TBSecurities ORDER BY SecuCode",
    "SELECT ShortName, FullName, Code FROM TBOpenFund ORDER BY ShortName",
    "SELECT g.Name, (SELECT count(*) FROM TBAcctRelation r WHERE r.GroupID = g.ID) FROM TBAcctGroup g ORDER BY g.Name",
    // The holdings per account and object, and the transactions per kind.
    "SELECT a.Name, coalesce(f.ShortName, o.ObjName) AS N, round(sum(s.Amount), 4), round(sum(s.Cost), 4) "
    "FROM TBStatement s JOIN TBStdAcct a ON a.ID = s.AcctID LEFT JOIN TBStdTransObject o ON o.TransObjID = s.TransObjectID "
    "LEFT JOIN TBOpenFund f ON f.TransObjID = s.TransObjectID GROUP BY a.Name, N ORDER BY 1, 2",
    "SELECT TransType, count(*), round(sum(Sum1), 4), round(sum(Sum2), 4) FROM TBTransaction GROUP BY TransType ORDER BY 1",
    "SELECT a.Name, round(c.limited, 2) FROM TBCreditCardAcct c JOIN TBStdAcct a ON a.ID = c.AcctId ORDER BY 1",
    "SELECT a.Name, d.term, round(d.InitSum, 2), cast(d.BeginDate AS integer), cast(d.EndDate AS integer), d.Yrate "
    "FROM TBDepositAcct d JOIN TBStdAcct a ON a.ID = d.AcctID ORDER BY 1",
    "SELECT a.Name, d.AcctNo FROM TBAcctDetail d JOIN TBStdAcct a ON a.ID = d.AcctID WHERE d.AcctNo <> '' ORDER BY 1",
    "SELECT TheDate, Content FROM TBDiary ORDER BY TheDate",
    "SELECT id, IsRemind FROM TBRemindTypeSet ORDER BY id",
    "SELECT b.Name, b.BudgetWay, c.CName, i.Sum1, i.Sum12 FROM TBBudgetItem i JOIN TBBudget b ON b.ID = i.BudgetID "
    "JOIN TBCategory c ON c.ID = i.categoryID ORDER BY 1, 3",
    "SELECT s.Describe, s.Type, s.Cyc, s.Frequency, s.RepeatTimes, (SELECT Name FROM TBStdAcct WHERE ID = s.AcctID), "
    "p.TransType, round(p.Sum1, 4) FROM TBSchedule s LEFT JOIN TBPlanTransaction p ON p.ID = s.PlanTransId ORDER BY 1",
};

// Gives one text per entry of NameQueries, in the same order, so two books can be compared index
// by index. The first 40 characters of the query head each text, which shows in a failed
// comparison which query differs. A fresh book numbers its rows anew, so queries look names up
// where IDs would differ.
QStringList namedContent(jet::Connection &C)
{
    QStringList all;
    for (const char *q : NameQueries)
        all << QString::fromLatin1(q).left(40) + QLatin1Char('\n') + testenv::rowsText(C, QString::fromLatin1(q));
    return all;
}

// The tests work on the fixture's open book through importBytes, or on a second book through
// intoFreshBook. The current connection, the dictionaries and the balance cache are globals that
// follow the open book. A test that opens another one must therefore set CurrentConnection back to
// conn and rebuild both afterwards.
class ImportTest : public ExchangeTest
{
protected:
    using ExchangeTest::count;
    // The qualified call is needed: an unqualified count(FromWhere) would find this very method
    // and call itself without end.
    int count(const QString &FromWhere) { return testenv::TemplateBookTest::count(FromWhere); }
    static TDateTime day(int Year, int Month, int Day) { return jetdate::encodeDate(Year, Month, Day); }

    // Fills the fixture's book with rows for the round trips: an income, a meal, a transfer,
    // purchases, more account kinds, a note, a budget, a reminder and a plan. What is added here
    // is only checked by the round trips if a query in NameQueries reads it. The helper returns
    // void because the ASSERT_ macros return from the function they stand in.
    void addDeals()
    {
        // The sign tells the direction: the income is entered as +100 and the meal below as -35.
        // Both are TIncExp objects, so a sign lost on the way through the document would show in
        // the sums per transaction type that namedContent reads.
        TIncExp income;
        income.SetAcctID(Cash);
        income.SetCategory(Windfall);
        income.SetSum(Currency::fromUnits(100));
        income.PersonID = Person;
        income.TDate = day(2024, 3, 1);
        ASSERT_TRUE(income.Save());
        TIncExp meal;
        meal.SetAcctID(Bank);
        meal.SetCategory(Meals);
        meal.SetSum(Currency::fromUnits(-35));
        meal.TDate = day(2024, 3, 1);
        meal.Description = QStringLiteral("午饭");
        ASSERT_TRUE(meal.Save());
        TCashXfer xfer;
        xfer.SetFromAcct(Bank);
        xfer.SetToAcct(Cash);
        xfer.SetObject(1);
        xfer.SetAmount(Currency::fromUnits(200));
        xfer.TDate = day(2024, 3, 2);
        ASSERT_TRUE(xfer.Save());
        // Price, quantity and amount are given separately and chosen to agree: 100 shares at 10
        // make 1000. The fund purchase below does the same with 800 units at 1.25, which again
        // make 1000, so its price has decimals to carry through the document.
        TStockBuy buy;
        buy.SetSecuAcct(Stocks);
        buy.ObjectID = Security;
        buy.CashAcct = Bank;
        buy.Price = 10;
        buy.SetQuantity(Currency::fromUnits(100));
        buy.SetAmount(Currency::fromUnits(1000));
        buy.TDate = day(2024, 3, 3);
        ASSERT_TRUE(buy.Save());
        TFundBuy fund;
        fund.SetSecuAcct(Funds);
        fund.ObjectID = Fund;
        fund.CashAcct = Bank;
        fund.Price = 1.25;
        fund.SetQuantity(Currency::fromUnits(800));
        fund.SetAmount(Currency::fromUnits(1000));
        fund.TDate = day(2024, 3, 4);
        ASSERT_TRUE(fund.Save());
        addMoreKinds();
        // Dates in raw SQL are day numbers counted from 1899-12-30: 45000 is 2023-03-15, and the
        // budget's end below, 45365, is 2024-03-14.
        native(QStringLiteral("INSERT INTO TBDiary (TheDate, Content) VALUES (45000, '今天开始记账')"));
        native(QStringLiteral("INSERT INTO TBBudget (ID, Name, Description, CurrTypeID, BeginDate, EndDate, BudgetWay) "
                              "VALUES (1, '家庭预算', '', 1, 45000, 45365, 1)"));
        // The item must name a category that exists. namedContent joins TBBudgetItem to TBBudget
        // and TBCategory with inner joins, so an item without its category would be absent from
        // both sides and the comparison would prove nothing about it. The same holds for the
        // budget ID 1, which the row above sets.
        native(QStringLiteral("INSERT INTO TBBudgetItem (BudgetID, categoryID, Sum1, Sum12) VALUES (1, 111, 600, 650)"));
        // A reminder without a planned transaction. The schedule query of namedContent reaches
        // TBPlanTransaction through a LEFT JOIN, so this row stays in the comparison with empty
        // plan columns, beside the meal plan that does have one.
        TSchedule remind;
        remind.Clear();
        remind.Describe = QStringLiteral("交房租");
        remind.BeginDate = day(2024, 1, 5);
        remind.SetCyc(TSchedule::CycMonth);
        remind.Frequency = 1;
        remind.RepeatTimes = 12;
        ASSERT_TRUE(remind.Save());
        addMealPlan(QStringLiteral("每周聚餐"), false);
        // Switches 1 and 4 are set and the others cleared, so that the round trip meets both
        // states. True is written as -1, and namedContent reads IsRemind as it stands, so the
        // import has to give -1 back and not merely some value other than 0.
        native(QStringLiteral("UPDATE TBRemindTypeSet SET IsRemind = CASE WHEN id IN (1, 4) THEN -1 ELSE 0 END"));
    }

    // A weekly plan of meals for 50 from the wage card, entered into the book when due or not.
    void addMealPlan(const QString &Name, bool Automatic)
    {
        // The plan holds a transaction of its own, which NewTransaction creates for type 2. The
        // cast checks that this type yields an income-or-expense object before its category, sum
        // and account are set. The -50 makes it an expense, and saving the plan must bring both
        // parts into the book.
        TPlanTrans plan;
        plan.Clear();
        auto *planned = dynamic_cast<TIncExp *>(plan.NewTransaction(2));
        ASSERT_NE(planned, nullptr);
        planned->SetCategory(Meals);
        planned->SetSum(Currency::fromUnits(-50));
        planned->SetAcctID(Bank);
        plan.Describe = Name;
        plan.BeginDate = day(2024, 2, 1);
        plan.SetCyc(TSchedule::CycWeek);
        plan.Frequency = 1;
        plan.RepeatTimes = 10;
        plan.AutoExecute = Automatic;
        ASSERT_TRUE(plan.Save());
    }

    // Accounts of more kinds with their own data, and transactions on them.
    void addMoreKinds()
    {
        // The limit and the account number are kept in other tables than the account's name.
        // namedContent reads them through TBCreditCardAcct and TBAcctDetail, so an import that
        // made the account but dropped its details would be noticed.
        TCreditCardAcct card;
        card.Clear();
        card.Name = QStringLiteral("信用卡");
        card.CurrType = 1;
        card.Limited = 20000;
        card.Detail->SetAcctNo(QStringLiteral("4367"));
        ASSERT_TRUE(card.Save());
        // Only the begin date, the term of 12 and the rate are given; no end date is set here.
        // namedContent compares EndDate as well, so whatever the book holds there must come back
        // the same from the document.
        TFixedDepositAcct deposit;
        deposit.Clear();
        deposit.Name = QStringLiteral("一年定期");
        deposit.CurrType = 1;
        deposit.InitSum = 5000;
        deposit.BeginDate = day(2024, 1, 10);
        deposit.Term = 12;
        deposit.SetRate(1.75);
        ASSERT_TRUE(deposit.Save());
        // The account must be saved before the investment further down is built, because that
        // investment names it by house.ID.
        TAssetAcct house;
        house.Clear();
        house.Name = QStringLiteral("住房");
        house.CurrType = 1;
        house.AssetName = QStringLiteral("公寓");
        ASSERT_TRUE(house.Save());
        TGoldAcct gold;
        gold.Clear();
        gold.Name = QStringLiteral("黄金账户");
        gold.CurrType = 1;
        ASSERT_TRUE(gold.Save());
        TCashAdjust adjust;
        adjust.ObjectID = 1;
        adjust.SetAcct(Cash);
        adjust.SetDirection(1);
        adjust.SetQuantity(Currency::fromUnits(15));
        adjust.TDate = day(2024, 3, 5);
        ASSERT_TRUE(adjust.Save());
        // The amount leaving the bank and the amount added to the asset are two separate fields,
        // both 300 here. The transaction query sums Sum1 and Sum2 separately per type, so the two
        // sides are compared on their own.
        TAssetInvest invest;
        invest.AssetAcct = house.ID;
        invest.CashAcct = Bank;
        invest.SetCashSum(Currency::fromUnits(300));
        invest.SetAssetSum(Currency::fromUnits(300));
        invest.TDate = day(2024, 3, 6);
        ASSERT_TRUE(invest.Save());
        // The object is made by the factory from its type number and then filled through the
        // TStockTrans setters, which the cast must find. goldBuy owns the object and g only points
        // into it, so g must not be deleted or used after goldBuy ends. Two units at 400 make the
        // 800 paid.
        std::unique_ptr<TStdTransaction> goldBuy = TStdTransaction::CreateByTransType(TTT_GoldBuy, TransTableRecorded);
        auto *g = dynamic_cast<TStockTrans *>(goldBuy.get());
        ASSERT_NE(g, nullptr);
        g->SetSecuAcct(gold.ID);
        g->CashAcct = Bank;
        g->Price = 400;
        g->SetQuantity(Currency::fromUnits(2));
        g->SetAmount(Currency::fromUnits(800));
        g->TDate = day(2024, 3, 7);
        ASSERT_TRUE(g->Save());
        TXfer *lz = nullptr;
        Q_UNUSED(lz);
    }

    // The export file imported into a new book made from the template in the folder Sub, cleared first
    // as the old-book conversion clears it; Check reads that book. Afterwards the fixture's book is
    // the open one again.
    void intoFreshBook(const char *Sub, const std::function<void(testenv::TemplateBook &)> &Check)
    {
        // The folder has to exist before the template book is created in it. Sub keeps the new
        // book apart from the fixture's own files in the same temporary folder.
        ASSERT_TRUE(QDir(folder.path()).mkpath(QString::fromLatin1(Sub)));
        {
            // The fresh book lives in an inner block, so it is gone before the lines after the
            // block make the fixture's connection current again.
            testenv::TemplateBook fresh(folder.file(QString::fromLatin1(Sub)));
            ASSERT_TRUE(fresh.ok()) << fresh.error().toStdString();
            // The dictionaries and the balance cache are global and were filled from the fixture's
            // book. They are built again for the fresh one before the import looks up names, and
            // once more after the block. Without that, account IDs of one book would be used on
            // the other.
            RebuildDicTables();
            InitAcctObjBalance();
            TImport importer;
            importer.SelectAllKinds();
            // Clearing must precede the import, since it empties the book to make room for the
            // rows of the document. An ASSERT stands here because importing into a book not
            // cleared would give a misleading comparison.
            ASSERT_TRUE(importer.ClearForUpgrade());
            // An EXPECT rather than an ASSERT: when the import fails, its log is printed and Check
            // still runs and shows what did arrive in the book.
            EXPECT_EQ(importer.ImportFromFile(outFile, nullptr), 0) << fresh.logText().toStdString();
            Check(fresh);
        }
        CurrentConnection = &conn;
        RebuildDicTables();
        InitAcctObjBalance();
    }

    // The cases of a table run on one book: what a case writes is undone before the next.
    void beginCase() { native(QStringLiteral("SAVEPOINT onecase")); }
    // In SQLite, ROLLBACK TO undoes the work but leaves the savepoint open. RELEASE then removes
    // it, so that the next beginCase starts outside it instead of one level deeper. Both
    // statements act on the book alone: dictionaries and balances held in memory are not turned
    // back by them.
    void endCase()
    {
        native(QStringLiteral("ROLLBACK TO onecase"));
        native(QStringLiteral("RELEASE onecase"));
    }

    // Each call uses a new importer with every kind selected. Setup runs after that selection, so
    // a test can narrow it again; an empty function or nullptr leaves the defaults. The result is
    // 0 for a finished import, -1 for a refused or failed one, -2 when the user declines the
    // question and -3 when the user stops it.
    int importBytes(const QByteArray &Xml, const std::function<void(TImport &)> &Setup = {})
    {
        TImport importer;
        importer.SelectAllKinds();
        if (Setup)
            Setup(importer);
        return importer.ImportXml(Xml, nullptr);
    }
    // The declaration says GB2312 and the bytes are GBK, so Chinese names in Body arrive as the
    // importer expects them. RootAttrs goes into the root element, where the options of the whole
    // import stand. The two texts go through one arg call, so a percent sign with a digit inside
    // Body is not taken for a place to fill.
    static QByteArray doc(const QString &Body, const QString &RootAttrs = QString())
    {
        return gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<INOUTDATA VERSION=\"1\" %1>%2</INOUTDATA>")
                               .arg(RootAttrs, Body));
    }
    // An account names its currency by name and type, so the currency record goes along with it.
    // The account is one the fixture's book already holds, which lets the records of incomes()
    // resolve without adding an account.
    static QString acctList()
    {
        return QStringLiteral("<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\" RMBPRICE=\"1\"/></CURRENCYS>"
                              "<ACCTLIST><ACCOUNT NAME=\"现金\" TYPE=\"1\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/></ACCTLIST>");
    }
    // Gives Count incomes of 10 each on the cash account. The day is i % 28 + 1, so i = 0 gives
    // the 1st, i = 27 the 28th and i = 28 the 1st again. Any count thus keeps to days that May
    // has, and 400 records simply share days.
    static QString incomes(int Count)
    {
        QString s;
        for (int i = 0; i < Count; ++i)
            s += QStringLiteral("<TRANS TRANSTYPE=\"1\" TRANSDATE=\"2024-5-%1\"><INCEXP ACCTNAME=\"现金\" CATEGORY=\"意外来钱\" "
                                "AMOUNT=\"10\"/></TRANS>")
                     .arg(i % 28 + 1);
        return s;
    }
};

// The round trip compares by name and not by ID: the content is read before the export, the export
// is imported into a cleared template book, and the same queries are run there. A kind of record
// that the exporter or the importer loses shows as a difference in the query that covers it.
TEST_F(ImportTest, WhatTheExporterWroteComesBackIntoAFreshBook)
{
    addDeals();
    const QStringList before = namedContent(*conn.GetConnection());
    // exportWith writes to outFile, the file intoFreshBook reads. If the export failed, that file
    // would be missing or stale, so the test stops here.
    ASSERT_EQ(exportWith(), 0);
    // The lambda runs while the fresh book is still the current one. The ASSERT on the sizes comes
    // before the loop because the loop indexes both lists with the same i; it returns from the
    // lambda only, so the fixture's book is still restored afterwards.
    intoFreshBook("fresh", [&](testenv::TemplateBook &Fresh) {
        EXPECT_FALSE(ExchangeBusy);
        const QStringList after = namedContent(*Fresh.connection().GetConnection());
        ASSERT_EQ(after.size(), before.size());
        for (qsizetype i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i], before[i]);
        // The balance cache holds the imported holdings.
        ASSERT_NE(AcctObjBalance, nullptr);
    });
}

// One promise is checked for many kinds of bad input: the import answers -1, lowers the busy flag
// and leaves the book exactly as it was. The refusal may come before the first record or after ten
// good ones, and in the second case what was already saved has to be taken back.
TEST_F(ImportTest, HostileAndDamagedDocumentsChangeNothing)
{
    // The book gets rows in many tables first, so that a row lost or altered by a failed import
    // has something to show up in.
    addDeals();
    const QString good = doc(acctList() + QStringLiteral("<TRANSLIST>") + incomes(10) + QStringLiteral("</TRANSLIST>"));
    // Opens and closes 300 elements inside the root. The result is well-formed, so the depth of
    // nesting is the reason left for refusing it. A later case puts 40 nested elements behind ten
    // good records, where the depth is met only after work has begun.
    const QByteArray deep = [] {
        QByteArray b = "<INOUTDATA>";
        for (int i = 0; i < 300; ++i)
            b += "<A>";
        for (int i = 0; i < 300; ++i)
            b += "</A>";
        return b + "</INOUTDATA>";
    }();
    // Most cases break one rule in an otherwise plain document. The nested entities expand to 8
    // times 10, that is 80 characters, far under the text limit, so that refusal does not rest on
    // size. The long attribute holds 200001 characters against a limit of 200000. The last case
    // sets ADDTRANSTYPE to 2, which asks for deletions, so that its window dates matter.
    const struct
    {
        const char *name;
        // Bytes and not text, because some cases are damaged below the level of characters or
        // carry no encoding declaration at all.
        QByteArray bytes;
    } cases[] = {
        {"not well-formed", QByteArray("<INOUTDATA><PERSONS></INOUTDATA>")},
        {"truncated in TRANSLIST", gbk::encode(good).left(gbk::encode(good).size() - 200)},
        {"billion laughs", QByteArray("<?xml version=\"1.0\"?><!DOCTYPE INOUTDATA [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                                      "\"&a;&a;&a;&a;&a;&a;&a;&a;\">]><INOUTDATA><DIARYS><DIARY DATE=\"2024-1-1\" "
                                      "CONTENT=\"&b;\"/></DIARYS></INOUTDATA>")},
        {"external entity", QByteArray("<?xml version=\"1.0\"?><!DOCTYPE INOUTDATA [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                       "<INOUTDATA><DIARYS><DIARY DATE=\"2024-1-1\" CONTENT=\"&x;\"/></DIARYS></INOUTDATA>")},
        {"attribute text over the limit", QByteArray("<INOUTDATA><DIARYS><DIARY DATE=\"2024-1-1\" CONTENT=\"")
                                              + QByteArray(TestTextLimit + 1, 'a') + QByteArray("\"/></DIARYS></INOUTDATA>")},
        {"deep nesting", deep},
        {"not GBK", QByteArray("<INOUTDATA><DIARYS><DIARY DATE=\"2024-1-1\" CONTENT=\"\x81\x20\xff\"/></DIARYS></INOUTDATA>")},
        {"empty root", QByteArray("<INOUTDATA VERSION=\"1\"/>")},
        {"other root", QByteArray("<SysInfo><A/></SysInfo>")},
        {"TRANSTYPE x after ten records",
         doc(acctList() + QStringLiteral("<TRANSLIST>") + incomes(10)
             + QStringLiteral("<TRANS TRANSTYPE=\"x\"><INCEXP ACCTNAME=\"现金\" CATEGORY=\"意外来钱\" AMOUNT=\"1\"/></TRANS></TRANSLIST>"))},
        {"a record not well formed after ten records",
         doc(acctList() + QStringLiteral("<TRANSLIST>") + incomes(10)
             + QStringLiteral("<TRANS TRANSTYPE=\"1\"><INCEXP ACCTNAME=\"现金\"></TRANS></TRANSLIST>"))},
        {"a record nested too deep after ten records",
         doc(acctList() + QStringLiteral("<TRANSLIST>") + incomes(10) + QStringLiteral("<TRANS>").repeated(40)
             + QStringLiteral("</TRANS>").repeated(40) + QStringLiteral("</TRANSLIST>"))},
        {"amount beyond the money range",
         doc(acctList() + QStringLiteral("<TRANSLIST>") + incomes(3)
             + QStringLiteral("<TRANS TRANSTYPE=\"1\" TRANSDATE=\"2024-1-1\"><INCEXP ACCTNAME=\"现金\" CATEGORY=\"意外来钱\" "
                              "AMOUNT=\"1E300\"/></TRANS></TRANSLIST>"))},
        {"bad transaction date",
         doc(acctList() + QStringLiteral("<TRANSLIST>") + incomes(3)
             + QStringLiteral("<TRANS TRANSTYPE=\"1\" TRANSDATE=\"2024-2-30\"><INCEXP ACCTNAME=\"现金\" CATEGORY=\"意外来钱\" "
                              "AMOUNT=\"1\"/></TRANS></TRANSLIST>"))},
        {"dates with SQL in them",
         doc(QStringLiteral("<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\"/></CURRENCYS><ACCTLIST>"
                            "<ACCOUNT NAME=\"现金\" TYPE=\"1\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><TRANS BEGINDATE=\"2006-1-1# or 1=1 or #\" "
                            "ENDDATE=\"'); delete from TBStdAcct;--\"/></ACCOUNT></ACCTLIST><TRANSLIST>")
                 + incomes(2) + QStringLiteral("</TRANSLIST>"),
             QStringLiteral("ADDTRANSTYPE=\"2\""))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, so that one failing case is reported once and does not make the
        // cases after it fail too.
        const QString content = bookContent(*conn.GetConnection());
        // The limit on text is lowered to the test's own value; with the importer's default, the
        // case of the long attribute would need a far bigger document to be refused.
        EXPECT_EQ(importBytes(c.bytes, [](TImport &I) { I.Limits.MaxChars = TestTextLimit; }), -1);
        EXPECT_FALSE(ExchangeBusy);
        EXPECT_EQ(bookContent(*conn.GetConnection()), content);
    }
    // A last check that the book holds accounts at all, since comparing two empty books would
    // succeed without proving anything.
    EXPECT_GT(count(QStringLiteral("from TBStdAcct")), 0);
}

TEST_F(ImportTest, AFileOverTheSizeLimitOrMissingIsRefused)
{
    // A default importer is enough here, with no kinds selected, because the file is refused
    // before its content matters. Only the missing file is checked for its message.
    EXPECT_EQ(TImport().ImportFromFile(folder.file(QStringLiteral("none.xml")), nullptr), -1);
    // An ASSERT, since back() on an empty list of boxes would be undefined behaviour.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("导入文件不存在！"));
    QFile big(folder.file(QStringLiteral("big.xml")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Setting the length makes a file one byte over the limit without writing that many bytes from
    // the test. Its content is no document at all, and the size alone has to be enough for the
    // refusal.
    ASSERT_TRUE(big.resize(TImport::MaxFileSize + 1));
    big.close();
    const QString content = bookContent(*conn.GetConnection());
    EXPECT_EQ(TImport().ImportFromFile(big.fileName(), nullptr), -1);
    EXPECT_EQ(bookContent(*conn.GetConnection()), content);
}

// The root attributes decide whether the user is asked and what the question says. Each case runs
// twice: as a file import with the question switched on and answered No, and as a plug-in's
// import, which must go through without a box.
TEST_F(ImportTest, TheQuestionAndItsAnswers)
{
    // The lines of the message are parted by a carriage return alone, and the expected texts must
    // do the same to match.
    const QString cr = QStringLiteral("\r");
    // KEEPACCTONLINEBALA 0 announces changed balances; ADDTRANSTYPE 2 or 3 announces deletions
    // within a period, while 1 does not. So "0" with "3" names both, "1" with "2" names the
    // deletion alone, and "0" with "1" the balances alone. With neither attribute there is nothing
    // to warn about and no question.
    const struct
    {
        QString attrs;
        QString question; // empty: none asked
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("KEEPACCTONLINEBALA=\"0\" ADDTRANSTYPE=\"3\""),
         QStringLiteral("您导入的数据将会更新账户余额并且删除指定时间段内的交易数据!") + cr + QStringLiteral("您是否确定导入？")},
        {QStringLiteral("KEEPACCTONLINEBALA=\"1\" ADDTRANSTYPE=\"2\""),
         QStringLiteral("您导入的数据将会删除指定时间段内的交易数据!") + cr + QStringLiteral("您是否确定导入？")},
        {QStringLiteral("KEEPACCTONLINEBALA=\"0\" ADDTRANSTYPE=\"1\""),
         QStringLiteral("您导入的数据将会更新账户余额!") + cr + QStringLiteral("您是否确定导入？")},
    };
    const QString body = QStringLiteral("<DIARYS><DIARY DATE=\"2024-1-2\" CONTENT=\"新的一天\"/></DIARYS>");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attrs.toStdString());
        // Through the dialog, answered No.
        boxes.clear();
        answerYes = false;
        const QString content = bookContent(*conn.GetConnection());
        // Without a question the No answer is never used, so the import goes through and returns
        // 0. With one, the result is -2, which differs from the -1 of a failure, and the book must
        // be unchanged.
        const int declined = importBytes(doc(body, c.attrs), [](TImport &I) { I.AskBeforeImport = true; });
        if (c.question.isEmpty()) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(declined, 0);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.question);
            EXPECT_EQ(declined, -2);
            EXPECT_EQ(bookContent(*conn.GetConnection()), content);
        }
        EXPECT_FALSE(ExchangeBusy);
        // Through the plug-in host: never a question.
        boxes.clear();
        // Across the loop the same note is imported five times: once through the file path in the
        // case without a question, and four times this way. The count after the loop must still be
        // 1, so a repeated note is recognised and not added again.
        EXPECT_EQ(importBytes(doc(body, c.attrs), [](TImport &I) { I.PluginResult = true; }), 0);
        EXPECT_TRUE(boxes.empty());
    }
    // The note came in once, however often it was imported.
    EXPECT_EQ(count(QStringLiteral("from TBDiary where Content = '新的一天'")), 1);
}

// One document carries several awkward reference records: a person of an unknown type, members
// without a birthday, a fund without a code, a type name with a quote in it, a category standing
// before its parent, and two categories that are each other's parent. The import must succeed as a
// whole and settle each of them.
TEST_F(ImportTest, ReferenceRecordsAndTheirGuards)
{
    const QString body = QStringLiteral(
        "<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\" RMBPRICE=\"1\"/></CURRENCYS>"
        "<PERSONS><PERSON NAME=\"外星人\" TYPE=\"5\"/><PERSON NAME=\"王五\" TYPE=\"1\" ADDRESS=\"上海\"/>"
        // Members without a birthday, as this exporter and as day 0 writes them, and one with.
        "<PERSON NAME=\"甲成员\" TYPE=\"0\" BIRTH=\"\" SEX=\"0\"/><PERSON NAME=\"乙成员\" TYPE=\"0\" BIRTH=\"1899-12-30\" SEX=\"1\"/>"
        "<PERSON NAME=\"丙成员\" TYPE=\"0\" BIRTH=\"1980-2-3\" SEX=\"1\"/></PERSONS>"
        "<OPENFUNDS><OPENFUND FULLNAME=\"新基金全称\" SHORTNAME=\"新基金\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/></OPENFUNDS>"
        "<PRACS><PRAC NAME=\"电视\" TYPE=\"家电&quot;)\" CURRNAME=\"人民币\" CURRTYPE=\"0\" PRICE=\"3000\"/></PRACS>"
        "<CATEGORYLIST><CATEGORY NAME=\"孩子\" CTYPE=\"2\" FNAME=\"家庭\"/><CATEGORY NAME=\"家庭\" CTYPE=\"2\"/>"
        "<CATEGORY NAME=\"甲\" CTYPE=\"2\" FNAME=\"乙\"/><CATEGORY NAME=\"乙\" CTYPE=\"2\" FNAME=\"甲\"/></CATEGORYLIST>"
        "<TRANSLIST><TRANS TRANSTYPE=\"2\" TRANSDATE=\"2024-1-5\" PERSON=\"外星人\"><INCEXP ACCTNAME=\"现金\" CATEGORY=\"孩子\" "
        "AMOUNT=\"-12.5\"/></TRANS></TRANSLIST>");
    // The result is 0 although some records cannot be taken as they stand: an unusable detail of a
    // reference record does not fail the import.
    ASSERT_EQ(importBytes(doc(body)), 0) << templateBook.logText().toStdString();
    // Type 5 is not accepted, so this person is left out. The transaction that names him still
    // comes in, and the last check of the test finds it with PersonID 0.
    EXPECT_EQ(count(QStringLiteral("from TBPerson where Name = '外星人'")), 0);
    EXPECT_EQ(value(QStringLiteral("select Address from TBPerson where Name = '王五'"), QStringLiteral("Address")), QStringLiteral("上海"));
    // Each member is loaded through its class and not by SQL, so the check covers what the program
    // would see. An empty birthday and the day 1899-12-30, which is day number 0, must both read
    // back as none, while 1980-2-3 must come back as that day.
    for (const auto &[name, birth] : {std::pair{"甲成员", 0.0}, std::pair{"乙成员", 0.0}, std::pair{"丙成员", day(1980, 2, 3)}}) {
        TFamilies member;
        ASSERT_TRUE(member.Load(value(QStringLiteral("select ID from TBPerson where Name = '%1'").arg(QString::fromUtf8(name)),
                                      QStringLiteral("ID")).toInt()))
            << name;
        EXPECT_EQ(int(member.Type), 0) << name;
        // A missing birthday may be read back as 0 or as a negative number; max() turns both into
        // 0 before the comparison, and a real date passes through unchanged.
        EXPECT_EQ(std::max(member.Birth, 0.0), birth) << name;
    }
    // The parent is named by its child before its own record is reached. It must exist once, not
    // once for the mention and once for the record.
    EXPECT_EQ(count(QStringLiteral("from TBCategory where CName = '家庭'")), 1);
    EXPECT_EQ(value(QStringLiteral("select p.CName as P from TBCategory c join TBCategory p on p.ID = c.ID1 where c.CName = '孩子'"),
                    QStringLiteral("P")),
              QStringLiteral("家庭"));
    // The cycle ends: both made, one of them at the top.
    EXPECT_EQ(count(QStringLiteral("from TBCategory where CName in ('甲', '乙')")), 2);
    // 甲 names 乙 as parent and 乙 names 甲. A tree cannot hold both links, so one of the two ends at
    // the top with ID1 = 0 and the other keeps its parent.
    EXPECT_EQ(count(QStringLiteral("from TBCategory where CName in ('甲', '乙') and ID1 = 0")), 1);
    // The document gives this fund no code, and its short name is stored in that place.
    EXPECT_EQ(value(QStringLiteral("select Code from TBOpenFund where ShortName = '新基金'"), QStringLiteral("Code")),
              QStringLiteral("新基金"));
    // The type name holds an escaped quote and a closing bracket. It must be stored as plain text,
    // with the entity resolved and the bracket kept, and must not disturb the statement that looks
    // it up or writes it.
    EXPECT_EQ(count(QStringLiteral("from TBPracType where TypeName = '家电\")'")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType = 2 and PersonID = 0")), 1);
}

// Every record names the next one as its parent or link, so resolving the first by following the
// names would lead through 300 records. The import has to get through that without one nested call
// after another, and may cut a chain to do so.
TEST_F(ImportTest, LongChainsOfParentsAndLinksEndWithoutExhaustingTheStack)
{
    QString categories, accounts;
    const int n = 300;
    for (int i = 0; i < n; ++i) {
        // Record i points to i + 1, so the last one, 类299, names 类300, which the document does not
        // define. The accounts below form the same chain through CACCT.
        categories += QStringLiteral("<CATEGORY NAME=\"类%1\" CTYPE=\"2\" FNAME=\"类%2\"/>").arg(i).arg(i + 1);
        accounts += QStringLiteral("<ACCOUNT NAME=\"户%1\" TYPE=\"10\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"户%2\"/>")
                        .arg(i)
                        .arg(i + 1);
    }
    const QString body = QStringLiteral("<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\"/></CURRENCYS>"
                                        "<CATEGORYLIST>%1</CATEGORYLIST><ACCTLIST>%2</ACCTLIST>")
                             .arg(categories, accounts);
    ASSERT_EQ(importBytes(doc(body)), 0) << templateBook.logText().toStdString();
    // Exactly 300 rows means that each record was made once, however early another one mentioned
    // it, and that the undefined 类300 did not become a category. The last check allows fewer than
    // 300 / 16 = 18 categories at the top, so cutting chains may cost only a few parents.
    EXPECT_EQ(count(QStringLiteral("from TBCategory where CName like '类%'")), n);
    EXPECT_EQ(count(QStringLiteral("from TBStdAcct where Name like '户%'")), n);
    // Every record still has its parent or link, but for those where a chain was cut.
    EXPECT_LT(count(QStringLiteral("from TBCategory where CName like '类%' and ID1 = 0")), n / 16);
}

// While the dictionaries follow each save, a failed import has already put its new names into them
// when the book is rolled back. This test makes sure that the lists in memory are brought back as
// well, since a name left there would lead to an account the book does not have.
TEST_F(ImportTest, AnUndoneImportLeavesTheDictionariesAsTheBook)
{
    // As in the program: saves keep the dictionaries current.
    InstallDicAdapters();
    // The destructor takes the adapters off again however the test ends. They are installed for
    // the whole process, so leaving them on would change the tests that run afterwards.
    struct Remove
    {
        ~Remove() { RemoveDicAdapters(); }
    } remove;
    RebuildDicTables();
    // The two tables are loaded before the import, so that there is content in memory for the
    // failed import to disturb. Filled for the first time afterwards, they would match the book
    // without proving anything.
    DicTables->AcctTable->Load();
    DicTables->CategoryTable->Load();
    const QString accounts = [] {
        QStringList names;
        for (int i = 0; i < DicTables->AcctTable->GetCount(); ++i)
            names << DicTables->AcctTable->GetItem(i).Name;
        return names.join(QLatin1Char(','));
    }();
    // The new category and the new account come before the record with the unreadable TRANSTYPE,
    // so they are dealt with by the time the import fails. Both the book and the dictionary must
    // be without the account afterwards.
    const QByteArray bad = doc(QStringLiteral("<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\"/></CURRENCYS>"
                                              "<CATEGORYLIST><CATEGORY NAME=\"新类目\" CTYPE=\"2\"/></CATEGORYLIST>"
                                              "<ACCTLIST><ACCOUNT NAME=\"新账户\" TYPE=\"1\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/></ACCTLIST>"
                                              "<TRANSLIST><TRANS TRANSTYPE=\"x\"/></TRANSLIST>"));
    EXPECT_EQ(importBytes(bad), -1);
    EXPECT_EQ(count(QStringLiteral("from TBStdAcct where Name = '新账户'")), 0);
    // The names are read from the dictionary as the import left it, with no rebuilding in between;
    // a rebuild here would hide a stale entry. The order counts too, as the names are joined in
    // the order the table holds them.
    const QString after = [] {
        QStringList names;
        for (int i = 0; i < DicTables->AcctTable->GetCount(); ++i)
            names << DicTables->AcctTable->GetItem(i).Name;
        return names.join(QLatin1Char(','));
    }();
    EXPECT_EQ(after, accounts);
    EXPECT_FALSE(after.contains(QStringLiteral("新账户")));
}

// One record of every imported kind, each naming accounts and objects that exist only in the document.
TEST_F(ImportTest, EveryKindOfRecordBecomesATransactionOfItsKind)
{
    const QString accounts = everykind::Accounts();
    const QString refs = everykind::References();
    // Each record is imported on its own into the same starting book, so a kind that fails is
    // named by the trace and leaves nothing behind for the next one.
    for (const auto &r : everykind::Records) {
        SCOPED_TRACE(r.kind);
        beginCase();
        const QString body = refs + QStringLiteral("<ACCTLIST>") + accounts
                             + QStringLiteral("</ACCTLIST><TRANSLIST><TRANS TRANSTYPE=\"%1\" TRANSDATE=\"2024-2-1\">%2</TRANS></TRANSLIST>")
                                   .arg(r.kind)
                                   .arg(QString::fromUtf8(r.element));
        // Counted inside the case, after the rollback of the one before, so the comparison sees
        // this record's transactions alone.
        const int before = count(QStringLiteral("from TBTransaction"));
        // importBytes selects every kind first; this setup clears the choice again and selects
        // transactions alone. The accounts and objects the records name exist only in the
        // document, so the import must still bring in what a chosen transaction needs.
        EXPECT_EQ(importBytes(doc(body), [](TImport &I) {
                      I.DataKinds = 0;
                      I.SetKind(ekTransInfo, true);
                  }),
                  0)
            << templateBook.logText().toStdString();
        EXPECT_GT(count(QStringLiteral("from TBTransaction")), before);
        // The type in the book equals the type in the document except for 57, which becomes a
        // transaction of type 1 or 2. The check is for at least one and not exactly one, as a
        // record may bring more than a single transaction.
        EXPECT_GE(count(QStringLiteral("from TBTransaction where TransType = %1 or (%1 = 57 and TransType in (1, 2))").arg(r.kind)), 1);
        endCase();
    }
}

// The same document is imported twice into one book: first as a file, which must leave an account
// the book already has alone, then as a plug-in's result, which may refresh its details. The order
// matters, since the second import changes the account number that the first must leave.
TEST_F(ImportTest, AccountsExistingLinkedAndDeposits)
{
    const QString body = QStringLiteral(
        "<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\" RMBPRICE=\"1\"/></CURRENCYS>"
        "<ACCTLIST>"
        "<ACCOUNT NAME=\"工资卡\" TYPE=\"2\" CURRNAME=\"人民币\" CURRTYPE=\"0\" DESCRIPTION=\"改了\">"
        "<ACCTDETAIL ISONLINE=\"1\" BANK=\"4\" ACCTNO=\"NEW01\" PASSWORD=\"secret\"/>"
        "<ACCTSTAT LASTDOWNDATE=\"2024-6-1\" ONLINEBALA=\"5000\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"定期一\" TYPE=\"5\" CURRNAME=\"人民币\" CURRTYPE=\"0\">"
        "<DEPOSITEACCT BEGINDATE=\"2024-1-31\" TERM=\"13\" INITSUM=\"1000\" YRATE=\"2\" TYPE=\"0\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"甲账户\" TYPE=\"10\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"乙账户\"/>"
        "<ACCOUNT NAME=\"乙账户\" TYPE=\"10\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"甲账户\"/>"
        "</ACCTLIST>");
    // Through the dialog (keeping online balances): the existing account stays as it is.
    ASSERT_EQ(importBytes(doc(body)), 0) << templateBook.logText().toStdString();
    // The document says 改了 for the description, but the name matches an existing account of the
    // same type, so the book's own text stays, and so does the account number checked next.
    EXPECT_EQ(value(QStringLiteral("select Description from TBStdAcct where ID = 2"), QStringLiteral("Description")),
              QStringLiteral("发工资"));
    EXPECT_EQ(value(QStringLiteral("select AcctNo from TBAcctDetail where AcctID = 2"), QStringLiteral("AcctNo")),
              QStringLiteral("6222001"));
    EXPECT_EQ(count(QStringLiteral("from TBStdAcct where Name in ('甲账户', '乙账户')")), 2);
    // The two accounts link to each other. Both must be made, but only one link is kept, and the
    // other account ends with CAcct 0 instead of sending the import round in a circle.
    EXPECT_EQ(count(QStringLiteral("from TBStdAcct where Name in ('甲账户', '乙账户') and CAcct = 0")), 1);
    // Thirteen months after 2024-1-31 would be the 31st of February 2025. The end date is worked
    // out from the begin date and the term and must fall on the last day of that month, 2025-2-28.
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(), QStringLiteral("select cast(d.EndDate as integer) from TBDepositAcct d join TBStdAcct a "
                                                                      "on a.ID = d.AcctID where a.Name = '定期一'")),
              QString::number(day(2025, 2, 28)) + QLatin1Char('\n'));
    // Through the plug-in host: details and state refreshed, name and description kept; the password
    // never reaches the book.
    ASSERT_EQ(importBytes(doc(body), [](TImport &I) { I.PluginResult = true; }), 0);
    EXPECT_EQ(value(QStringLiteral("select Description from TBStdAcct where ID = 2"), QStringLiteral("Description")),
              QStringLiteral("发工资"));
    EXPECT_EQ(value(QStringLiteral("select AcctNo from TBAcctDetail where AcctID = 2"), QStringLiteral("AcctNo")),
              QStringLiteral("NEW01"));
    // Looks through all detail rows and not just those of account 2, so that the password is not
    // found under another account either.
    EXPECT_EQ(count(QStringLiteral("from TBAcctDetail where Password = 'secret'")), 0);
    // The deposit came in with the first import; the second must recognise it by its name and not
    // add another one.
    EXPECT_EQ(count(QStringLiteral("from TBStdAcct where Name = '定期一'")), 1);
}

// A plug-in's refresh of an online account changes only what its document says: a value the
// ACCTSTAT or ACCTDETAIL element leaves out is unknown, and the stored one stays.
TEST_F(ImportTest, ARefreshKeepsTheOnlineStateItsDocumentLeavesOut)
{
    // Builds the same account each time and varies just the two inner elements, so what a case
    // leaves out is the only difference from the complete first document.
    const auto account = [](const QString &Detail, const QString &State) {
        return QStringLiteral("<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\" RMBPRICE=\"1\"/></CURRENCYS>"
                              "<ACCTLIST><ACCOUNT NAME=\"工资卡\" TYPE=\"2\" CURRNAME=\"人民币\" CURRTYPE=\"0\">%1%2</ACCOUNT></ACCTLIST>")
            .arg(Detail, State);
    };
    const auto plugin = [](TImport &I) { I.PluginResult = true; };
    // Reads the three online values as one line, date, balance and bank, so that a case shows at
    // once which of them moved.
    const auto state = [this] {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("select cast(s.LastDownloadDate as integer), round(s.OnlineBalance, 2), d.BankID "
                                                "from TBAcctState s join TBAcctDetail d on d.AcctID = s.AcctID where s.AcctID = 2"));
    };
    const QString online = QStringLiteral("<ACCTDETAIL ISONLINE=\"1\" BANK=\"4\"/>");
    ASSERT_EQ(importBytes(doc(account(online, QStringLiteral("<ACCTSTAT LASTDOWNDATE=\"2024-6-1\" ONLINEBALA=\"5000\"/>"))), plugin), 0)
        << templateBook.logText().toStdString();
    // The balance is passed as text because SQLite's round() gives a real number, which is printed
    // as 5000.0 and not 5000. The day is turned into a whole number to match the cast in the
    // query.
    const auto row = [](TDateTime Day, const char *Balance, int Bank) {
        return QStringLiteral("%1|%2|%3\n").arg(qint64(Day)).arg(QLatin1String(Balance)).arg(Bank);
    };
    // Sets the starting state, 2024-6-1 with 5000 at bank 4. If this did not hold, the values the
    // cases expect to be kept would never have been there.
    ASSERT_EQ(state(), row(day(2024, 6, 1), "5000.0", 4));
    // A zero is a value and an absent or blank text is not: ONLINEBALA="0" must bring the balance
    // down to 0.0, while a missing attribute, an empty one or a single space leaves 5000.0. The
    // date follows the same rule, and the bank must stay 4 even when ACCTDETAIL does not give it.
    const struct
    {
        const char *detail, *stat, *name;
        TDateTime date;
        const char *balance;
    } cases[] = {
        {"<ACCTDETAIL ISONLINE=\"1\" BANK=\"4\"/>", "<ACCTSTAT LASTDOWNDATE=\"2024-7-1\"/>", "no balance", day(2024, 7, 1), "5000.0"},
        {"<ACCTDETAIL ISONLINE=\"1\" BANK=\"4\"/>", "<ACCTSTAT ONLINEBALA=\"0\"/>", "no date", day(2024, 6, 1), "0.0"},
        {"<ACCTDETAIL ISONLINE=\"1\" BANK=\"4\"/>", "<ACCTSTAT LASTDOWNDATE=\"\" ONLINEBALA=\" \"/>", "empty texts", day(2024, 6, 1),
         "5000.0"},
        {"<ACCTDETAIL ISONLINE=\"1\"/>", "<ACCTSTAT/>", "no bank", day(2024, 6, 1), "5000.0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the state of the complete document. Without the savepoint, the 0
        // of the second case would be what the third finds instead of 5000.
        native(QStringLiteral("SAVEPOINT w"));
        ASSERT_EQ(importBytes(doc(account(QString::fromUtf8(c.detail), QString::fromUtf8(c.stat))), plugin), 0)
            << templateBook.logText().toStdString();
        EXPECT_EQ(state(), row(c.date, c.balance, 4));
        native(QStringLiteral("ROLLBACK TO w"));
        native(QStringLiteral("RELEASE w"));
    }
}

// Covers three small readers in one document. Switches accept both "1" and "True", and a switch
// that is 0 or not given ends up off. A threshold is kept only if the thing it names can be found.
TEST_F(ImportTest, ReminderSwitchesThresholdsAndDiary)
{
    const QString body = QStringLiteral(
        "<SECURITIES><SECURITY CODE=\"000002\" NAME=\"万科A\" TYPE=\"1\"/></SECURITIES>"
        "<REMINDSET ACCTBALA=\"1\" BUDGET=\"0\" FUNDPRICE=\"True\">"
        "<REMIND REMINDTYPE=\"3\" ITEMNAME=\"000002\" MINVALUE=\"5\" MAXVALUE=\"20\"/>"
        "<REMIND REMINDTYPE=\"1\" ITEMNAME=\"没有的账户\" MINVALUE=\"5\"/></REMINDSET>"
        "<DIARYS><DIARY DATE=\"2024-1-2\" CONTENT=\"甲\"/><DIARY DATE=\"2024-1-2\" CONTENT=\"乙\"/>"
        "<DIARY DATE=\"2024-1-2\" CONTENT=\"甲乙\"/></DIARYS>");
    ASSERT_EQ(importBytes(doc(body)), 0) << templateBook.logText().toStdString();
    // The expected table is built by a query and printed by the same rowsText, so the two sides
    // are formatted alike. IsRemind is compared with 0 first, so that it does not matter which
    // number stands for on: ids 1 and 4 are on, the rest off.
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(), QStringLiteral("select id, IsRemind <> 0 from TBRemindTypeSet order by id")),
              testenv::rowsText(*conn.GetConnection(),
                                QStringLiteral("select 1, 1 union all select 2, 0 union all select 3, 0 union all "
                                               "select 4, 1 union all select 5, 0")));
    EXPECT_EQ(count(QStringLiteral("from TBSecurities where SecuCode = '000002'")), 1);
    // The threshold names the security by its code, and that security is brought in by the same
    // document. The other threshold names an account that does not exist; it is dropped without
    // failing the import.
    EXPECT_EQ(count(QStringLiteral("from TBRemindSetting where RemindType = 3 and MinValue = 5 and MaxValue = 20")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBRemindSetting where RemindType = 1")), 0);
    // Three notes for one day end as the single text 甲乙: the third, which is what the first two
    // make together, does not add its characters a second time.
    EXPECT_EQ(value(QStringLiteral("select Content from TBDiary where TheDate = %1").arg(day(2024, 1, 2)), QStringLiteral("Content")),
              QStringLiteral("甲乙"));
}

// Covers four plans: one whose name the book already has, a transfer of a negative amount, an
// expense planned on a loan account, and a regular fund purchase. The first must not be doubled,
// the third is not taken, and the import still ends with 0.
TEST_F(ImportTest, PlansOfTheDocument)
{
    // Both rows are written with plain SQL, past the classes that know the dictionaries. The
    // RebuildDicTables further down is what lets the import find the loan account by its name.
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType, CAcct, Owner, Description, HideFlag, "
                          "Finished, WriteOff) VALUES (20, '房贷', 6, 1, 0, 0, '', 0, 0, 0)"));
    native(QStringLiteral("INSERT INTO TBSchedule (AcctID, Describe, Begindate, Cyc, Frequency, Type, RepeatTimes, AheadDays, "
                          "PlanTransId, AutoExecute, ExcutedTimes, Endflag) VALUES (1, '已有计划', 45000, 1, 1, 2, 3, 0, 0, 0, 0, 0)"));
    RebuildDicTables();
    const QString body = QStringLiteral(
        "<PLANS>"
        "<PLAN NAME=\"已有计划\" PlanType=\"2\" BEGINDATE=\"2024-1-1\" Cyc=\"2\" FREQNUMBER=\"9\" REPEATTIMES=\"9\"/>"
        "<PLAN NAME=\"反向转账\" PlanType=\"3\" TransType=\"4\" ACCTNAME=\"现金\" InAcctName=\"工资卡\" Amount=\"-300\" "
        "BEGINDATE=\"2024-1-1\" Cyc=\"1\" FREQNUMBER=\"1\" REPEATTIMES=\"0\"/>"
        "<PLAN NAME=\"还房贷\" PlanType=\"3\" TransType=\"2\" ACCTNAME=\"房贷\" CategoryName=\"早午晚餐\" Amount=\"-1\" "
        "BEGINDATE=\"2024-1-1\" Cyc=\"1\" FREQNUMBER=\"1\"/>"
        "<PLAN NAME=\"定投\" PlanType=\"3\" TransType=\"29\" ACCTNAME=\"基金账户\" InAcctName=\"工资卡\" "
        "CategoryName=\"华夏成长\" Amount=\"500\" BEGINDATE=\"2024-1-1\" Cyc=\"1\" FREQNUMBER=\"1\"/>"
        "</PLANS>");
    ASSERT_EQ(importBytes(doc(body)), 0) << templateBook.logText().toStdString();
    // The document's plan has another cycle and count than the book's, but the same name, so it
    // does not become a second plan.
    EXPECT_EQ(count(QStringLiteral("from TBSchedule where Describe = '已有计划'")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBSchedule where Describe = '还房贷'")), 0);
    // The transfer runs the other way, of the positive amount, once.
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(),
                                QStringLiteral("select s.RepeatTimes, p.AcctNo1, p.AcctNo2, round(p.Sum2, 2) from TBSchedule s "
                                               "join TBPlanTransaction p on p.ID = s.PlanTransId where s.Describe = '反向转账'")),
              QStringLiteral("1|%1|%2|300.0\n").arg(Bank).arg(Cash));
    // The document gives no price for this plan, and 1.0 is stored. The fund is named in
    // CategoryName and must be resolved to the fund itself and put into AssetID1, not looked up as
    // a category.
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(),
                                QStringLiteral("select round(p.Price, 4), p.AssetID1 from TBSchedule s join TBPlanTransaction p "
                                               "on p.ID = s.PlanTransId where s.Describe = '定投'")),
              QStringLiteral("1.0|%1\n").arg(Fund));
}

// Tests how an import replaces a stretch of an account's history. From the rows made below, the
// cash balance is 800 before March, 900 at the end of March and 950 after the 15th of April. The
// document's window is March, and its own row is an income of 7 on the 15th; the expected figures
// below follow from these.
class ImportWindowTest : public ImportTest
{
protected:
    // 现金 with 800 before March 2024, 100 in March and 50 in April.
    void SetUp() override
    {
        ImportTest::SetUp();
        // An ASSERT that fails in the base SetUp returns from that method only, so this one has to
        // look for itself before it writes into a book that may not be open.
        if (HasFatalFailure())
            return;
        // The two March rows lie on the first and last day of the month, so the tests show that
        // both ends of a window belong to it.
        addIncExp(Cash, Windfall, 800, day(2024, 2, 10));
        addIncExp(Cash, Windfall, 60, day(2024, 3, 1));
        addIncExp(Cash, Windfall, 40, day(2024, 3, 31));
        addIncExp(Cash, Windfall, 50, day(2024, 4, 15));
        InitAcctObjBalance();
    }
    // Window and Extra stand inside the account element, the first for the period with its
    // balances, the second for the online state. MoreTrans goes behind the income of 7 that every
    // such document carries.
    QString cashWindow(const QString &Window, const QString &Extra = QString(), const QString &MoreTrans = QString())
    {
        return QStringLiteral("<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\"/></CURRENCYS>"
                              "<ACCTLIST><ACCOUNT NAME=\"现金\" TYPE=\"1\" CURRNAME=\"人民币\" CURRTYPE=\"0\">%1%2</ACCOUNT></ACCTLIST>"
                              "<TRANSLIST><TRANS TRANSTYPE=\"1\" TRANSDATE=\"2024-3-15\"><INCEXP ACCTNAME=\"现金\" "
                              "CATEGORY=\"意外来钱\" AMOUNT=\"7\"/></TRANS>%3</TRANSLIST>")
            .arg(Window, Extra, MoreTrans);
    }
    // Gives a line per cash transaction, with day, amount and FIID, the mark that sets balance
    // adjustments apart from ordinary rows. DeletionWindows takes the days out of it; other tests
    // print it when a check fails.
    QString dates() { return testenv::rowsText(*conn.GetConnection(), QStringLiteral("select TDate, round(Sum1, 2), FIID from TBTransaction where AcctNo1 = 1 order by TDate, ID")); }
    // Sums the cash account's lines up to and including Day. It adds whatever object a line is in,
    // so it is the balance in money only while the account holds one currency; the next test uses
    // a sum per object once there are two.
    double balanceAt(TDateTime Day)
    {
        return value(QStringLiteral("select sum(Amount) as B from TBStatement where AcctID = 1 and TransDate <= %1").arg(Day),
                     QStringLiteral("B"))
            .toDouble();
    }
};

// DELTRANSDATETYPE chooses which rows make way. With March as the window, 1 removes the rows
// inside it, 2 everything from its first day on, 3 everything up to its last day, and 5 nothing.
// The imported row of the 15th comes in whichever applies.
TEST_F(ImportWindowTest, DeletionWindows)
{
    const QString month = QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\"/>");
    const struct
    {
        int delType;
        QString window;
        QStringList kept; // days of the book's transactions left, besides the imported one
    } cases[] = {
        {1, month, {QString::number(day(2024, 2, 10)), QString::number(day(2024, 4, 15))}},
        {2, month, {QString::number(day(2024, 2, 10))}},
        {3, month, {QString::number(day(2024, 4, 15))}},
        {5, month, {QString::number(day(2024, 2, 10)), QString::number(day(2024, 3, 1)), QString::number(day(2024, 3, 31)),
                    QString::number(day(2024, 4, 15))}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.delType);
        native(QStringLiteral("SAVEPOINT w"));
        ASSERT_EQ(importBytes(doc(cashWindow(c.window), QStringLiteral("ADDTRANSTYPE=\"2\" DELTRANSDATETYPE=\"%1\"").arg(c.delType))), 0);
        // The row just imported is added to the expected days, and both lists are sorted, as its
        // place among them differs from case to case. The days are five-digit numbers, so sorting
        // them as text gives the order of time.
        QStringList days = c.kept;
        days << QString::number(day(2024, 3, 15));
        std::sort(days.begin(), days.end());
        QStringList got;
        // Takes the first column of a line and drops a decimal part, so that a day printed as
        // 45332.0 compares equal to 45332.
        for (const QString &line : dates().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            got << line.section(QLatin1Char('|'), 0, 0).section(QLatin1Char('.'), 0, 0);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, days);
        // ADDTRANSTYPE 2 replaces rows without touching balances, so no adjustment may appear; the
        // next test uses 3, which does write them.
        EXPECT_EQ(count(QStringLiteral("from TBTransaction where FIID = 'BalaAdjust'")), 0);
        native(QStringLiteral("ROLLBACK TO w"));
        native(QStringLiteral("RELEASE w"));
    }
}

// Follows one account through two imports: first a file's window with an opening balance, then a
// plug-in's document that also brings the bank's balance, imported twice over.
TEST_F(ImportWindowTest, OpeningClosingAndOnlineAdjustments)
{
    const QString window = QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\" BEGINBALA=\"1000\"/>");
    // Read before the import: 800 + 60 + 40 = 900. The opening balance of 1000 needs +200 on the
    // 1st of March, and with the row of 7 the month would end at 1007, so a second adjustment of
    // -107 on the last day brings it back to 900 for the April row that follows.
    const double endBefore = balanceAt(day(2024, 3, 31));
    ASSERT_EQ(importBytes(doc(cashWindow(window), QStringLiteral("ADDTRANSTYPE=\"3\""))), 0) << templateBook.logText().toStdString();
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where FIID = 'BalaAdjust' and Description = '联网余额调整' and TDate = %1")
                        .arg(day(2024, 3, 1))),
              1);
    EXPECT_EQ(balanceAt(day(2024, 3, 1)), 1000);
    // The later transaction keeps its balance: the window's end is where it was.
    EXPECT_EQ(balanceAt(day(2024, 3, 31)), endBefore);

    // The online balance, dated the bank's day, or the latest day of a row the document brought when
    // that is later (the bank's balance holds its rows); a second currency in the account is 0 there.
    native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate) "
                          "SELECT ID, 1, 6, 2, 30, 0, 0, TDate FROM TBTransaction WHERE AcctNo1 = 1 ORDER BY ID LIMIT 1"));
    // The bank's day is January, earlier than the document's row of the 15th of March, so the
    // adjustment must be dated the 15th. Dated in January, it would leave the later row to move
    // the balance away from 5000.
    const QString online = QStringLiteral("<ACCTSTAT LASTDOWNDATE=\"2024-1-1\" ONLINEBALA=\"5000\"/>");
    const QByteArray plugin = doc(cashWindow(window, online), QStringLiteral("KEEPACCTONLINEBALA=\"0\" ADDTRANSTYPE=\"3\""));
    ASSERT_EQ(importBytes(plugin, [](TImport &I) { I.PluginResult = true; }), 0) << templateBook.logText().toStdString();
    // Unlike balanceAt, this sums a single object, because the account now has a line in object 2.
    // Object 1 must reach 5000 while object 2 comes to 0.
    const auto sum = [this](int Object, TDateTime Day) {
        return value(QStringLiteral("select sum(Amount) as B from TBStatement where AcctID = 1 and TransObjectID = %1 and TransDate <= %2")
                         .arg(Object)
                         .arg(Day),
                     QStringLiteral("B"))
            .toDouble();
    };
    EXPECT_EQ(sum(1, day(2024, 3, 15)), 5000) << dates().toStdString();
    EXPECT_EQ(sum(2, day(2024, 3, 15)), 0) << dates().toStdString();
    // One adjustment, on the day of the document's latest row (the opening one took the second
    // currency out of the window already).
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where FIID = 'OnlineBalaAdjust'")), 1) << dates().toStdString();
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where FIID = 'OnlineBalaAdjust' and TDate = %1").arg(day(2024, 3, 15))), 1)
        << dates().toStdString();
    // Leaves out the row IDs, which change when rows are deleted and written again, and sorts by
    // content. Two equal texts mean that a repeated import replaces its own rows and adjustments
    // instead of adding a second set.
    const auto snapshot = [this] {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("select t.TDate, t.TransType, t.FIID, t.Description, s.TransObjectID, round(s.Amount, 2) "
                                                "from TBTransaction t join TBStatement s on s.TransID = t.ID where s.AcctID = 1 "
                                                "order by 1, 2, 3, 5, 6"));
    };
    const QString first = snapshot();
    // The same plug-in document again leaves the book as after the first time (row IDs aside).
    ASSERT_EQ(importBytes(plugin, [](TImport &I) { I.PluginResult = true; }), 0);
    EXPECT_EQ(snapshot(), first);
}

// A plug-in's statement it could not read whole brings neither an opening nor an online balance: the
// window's rows are replaced, and the adjustments an earlier complete statement wrote there stay, so that
// the book keeps the opening balance the bank gave. A complete statement replaces them, and a file's
// window without balances is replaced whole, as ever.
TEST_F(ImportWindowTest, AStatementWithoutBalancesKeepsTheEarlierAdjustmentsOfItsWindow)
{
    // The bank's day after the book's later row: the adjustment to its balance lies outside the window.
    const QString online = QStringLiteral("<ACCTSTAT LASTDOWNDATE=\"2024-4-30\" ONLINEBALA=\"5000\"/>");
    const QString pluginAttrs = QStringLiteral("KEEPACCTONLINEBALA=\"0\" ADDTRANSTYPE=\"3\"");
    const auto plugin = [](TImport &I) { I.PluginResult = true; };
    // The complete statement before: 1000 at the window's start, 5000 online.
    ASSERT_EQ(importBytes(doc(cashWindow(QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\" BEGINBALA=\"1000\"/>"),
                                         online),
                              pluginAttrs),
                          plugin),
              0)
        << templateBook.logText().toStdString();
    // The starting point of the cases: the first statement has written +200 on the 1st of March,
    // on top of 800. Without it, there would be no earlier adjustment to keep or to replace.
    ASSERT_EQ(balanceAt(day(2024, 3, 1)), 1000);
    // The opening column tells the cases apart. Kept, the earlier adjustment still gives 1000;
    // replaced by a complete statement, it becomes +300 and gives 1100; removed by a file's window
    // without balances, the account falls back to the 800 that stood before March.
    const struct
    {
        const char *what;
        QString window, attrs;
        bool plugin;
        double opening; // the balance at the window's start afterwards
        int openingAdjustments;
    } cases[] = {
        {"a plug-in's statement without balances", QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\"/>"),
         pluginAttrs, true, 1000, 1},
        {"a plug-in's complete statement", QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\" BEGINBALA=\"1100\"/>") + online,
         pluginAttrs, true, 1100, 1},
        {"a file's window without balances", QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\"/>"),
         QStringLiteral("ADDTRANSTYPE=\"3\""), false, 800, 0},
        {"a plug-in's statement file without balances, the book's balances kept",
         QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\"/>"),
         QStringLiteral("KEEPACCTONLINEBALA=\"1\" ADDTRANSTYPE=\"3\""), true, 1000, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        native(QStringLiteral("SAVEPOINT w"));
        // A case without the plug-in passes nullptr, which becomes an empty function that
        // importBytes does not call. The explicit std::function gives the two branches of the
        // condition a common type.
        ASSERT_EQ(importBytes(doc(cashWindow(c.window), c.attrs), c.plugin ? std::function<void(TImport &)>(plugin) : nullptr), 0)
            << templateBook.logText().toStdString();
        EXPECT_EQ(balanceAt(day(2024, 3, 1)), c.opening) << dates().toStdString();
        EXPECT_EQ(count(QStringLiteral("from TBTransaction where FIID = 'BalaAdjust' and TDate = %1").arg(day(2024, 3, 1))),
                  c.openingAdjustments);
        // The window's rows are the document's, and the later row keeps the online balance.
        EXPECT_EQ(count(QStringLiteral("from TBTransaction where AcctNo1 = 1 and (FIID is null or FIID = '') "
                                       "and TDate >= %1 and TDate <= %2")
                            .arg(day(2024, 3, 1))
                            .arg(day(2024, 3, 31))),
                  1)
            << dates().toStdString();
        // Asked for the end of the year, which lies behind both the April row and the bank's day
        // of the 30th of April, so the online adjustment is part of the sum.
        EXPECT_EQ(balanceAt(day(2024, 12, 31)), 5000) << dates().toStdString();
        native(QStringLiteral("ROLLBACK TO w"));
        native(QStringLiteral("RELEASE w"));
    }
}

// The book has a transaction after the window (the 15th of April). A plug-in's statement it could not
// read whole (no online balance) gets no adjustment at the window's end: the balance there is the one
// before the window, any opening balance the statement gave and the rows read, as the plug-in said. A
// whole statement that brings the bank's balance needs none either: its own balances stand, and the one
// adjustment on the bank's day carries the rest. A file's window, and a statement file that keeps the
// book's online balance, keep the later transaction's balance with that adjustment.
TEST_F(ImportWindowTest, AStatementNotReadWholeGetsNoAdjustmentAtItsEnd)
{
    // The bank's day after the book's later row: the adjustment to its balance lies outside the window.
    const QString online = QStringLiteral("<ACCTSTAT LASTDOWNDATE=\"2024-4-30\" ONLINEBALA=\"5000\"/>");
    const QString pluginAttrs = QStringLiteral("KEEPACCTONLINEBALA=\"0\" ADDTRANSTYPE=\"3\"");
    const auto plugin = [](TImport &I) { I.PluginResult = true; };
    // This is the 900 at the end of March that the April transaction was built upon. The cases
    // with an adjustment at the window's end must return to it.
    const double endBefore = balanceAt(day(2024, 3, 31)); // 800, 60 and 40
    // Worked through: without balances the month ends at 800 + 7 = 807, with an opening balance of
    // 1000 at 1007, and in neither plug-in case is that corrected. For the file's window the same
    // 1007 is brought back to 900 by one adjustment of -107 on the 31st of March.
    const struct
    {
        const char *what;
        QString window, attrs;
        bool plugin;
        double atEnd; // the balance at the window's end afterwards
        int endAdjustments;
    } cases[] = {
        {"a plug-in's statement without balances", QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\"/>"),
         pluginAttrs, true, 800 + 7, 0},
        {"a plug-in's statement with its opening balance only",
         QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\" BEGINBALA=\"1000\"/>"), pluginAttrs, true, 1000 + 7, 0},
        {"a plug-in's whole statement", QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\" BEGINBALA=\"1000\"/>") + online,
         pluginAttrs, true, 1000 + 7, 0},
        {"a file's window", QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\" BEGINBALA=\"1000\"/>"),
         QStringLiteral("ADDTRANSTYPE=\"3\""), false, endBefore, 1},
        // A plug-in's statement file keeps the book's online balance: it is whole when it gives its own
        // opening or closing balance.
        {"a plug-in's statement file not read whole", QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\"/>"),
         QStringLiteral("KEEPACCTONLINEBALA=\"1\" ADDTRANSTYPE=\"3\""), true, 800 + 7, 0},
        {"a plug-in's whole statement file",
         QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\" BEGINBALA=\"1000\" ENDBALA=\"1007\"/>"),
         QStringLiteral("KEEPACCTONLINEBALA=\"1\" ADDTRANSTYPE=\"3\""), true, endBefore, 1},
        {"a plug-in's whole statement file giving its closing balance only",
         QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\" ENDBALA=\"1007\"/>"),
         QStringLiteral("KEEPACCTONLINEBALA=\"1\" ADDTRANSTYPE=\"3\""), true, endBefore, 1},
        {"a plug-in's statement file giving the bank's balance of today",
         QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\"/>") + online,
         QStringLiteral("KEEPACCTONLINEBALA=\"1\" ADDTRANSTYPE=\"3\""), true, endBefore, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases start from the same book, with no earlier statement in it, so any adjustment
        // counted below was written by the case itself.
        native(QStringLiteral("SAVEPOINT w"));
        ASSERT_EQ(importBytes(doc(cashWindow(c.window), c.attrs), c.plugin ? std::function<void(TImport &)>(plugin) : nullptr), 0)
            << templateBook.logText().toStdString();
        // The balance and the number of adjustments are checked together: the balance alone could
        // be right by way of two corrections that cancel out, and the count alone says nothing
        // about the amount.
        EXPECT_EQ(balanceAt(day(2024, 3, 31)), c.atEnd) << dates().toStdString();
        EXPECT_EQ(count(QStringLiteral("from TBTransaction where FIID = 'BalaAdjust' and TDate = %1").arg(day(2024, 3, 31))),
                  c.endAdjustments)
            << dates().toStdString();
        native(QStringLiteral("ROLLBACK TO w"));
        native(QStringLiteral("RELEASE w"));
    }
}

// A plug-in's statement that says what it did not read (UNREAD) proves no balance at its window's
// edges, and what it did not reach is no less the bank's: after an earlier whole statement of the
// month, it replaces only the days from its earliest to its latest row (the 15th), the earlier rows of
// the other days and the window's opening adjustment stay, none is written anew although a later
// transaction follows, and the bank's balance of today is the book's through the one online
// adjustment, the earlier one replaced. The import says what was not read and what that adjustment
// carries. Without the bank's balance the online adjustment stays too (the book keeps the balance last
// taken from the bank), and the import says the balance was not adjusted.
TEST_F(ImportWindowTest, AStatementThatSaysWhatItDidNotReadGetsOneAdjustmentToTheBanksBalance)
{
    const QString pluginAttrs = QStringLiteral("KEEPACCTONLINEBALA=\"0\" ADDTRANSTYPE=\"3\"");
    const auto plugin = [](TImport &I) { I.PluginResult = true; };
    // The whole statement before: 7 on the 15th and 3 on the 20th, 1000 at the window's start (+200),
    // 5000 online on the bank's day (no adjustment at the window's end: the bank's balance rules).
    const QString twentieth = QStringLiteral("<TRANS TRANSTYPE=\"1\" TRANSDATE=\"2024-3-20\"><INCEXP ACCTNAME=\"现金\" "
                                             "CATEGORY=\"意外来钱\" AMOUNT=\"3\"/></TRANS>");
    // Gives the cases an earlier statement to work on: the 1st of March opens at 1000, March ends
    // at 1010, the April row makes it 1060, and the online adjustment of +3940 on the 30th of
    // April brings it to 5000.
    ASSERT_EQ(importBytes(doc(cashWindow(QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\" BEGINBALA=\"1000\"/>"),
                                         QStringLiteral("<ACCTSTAT LASTDOWNDATE=\"2024-4-30\" ONLINEBALA=\"5000\"/>"), twentieth),
                              pluginAttrs),
                          plugin),
              0)
        << templateBook.logText().toStdString();
    // Exactly one, the opening adjustment. The cases count again after their import, and that 1
    // must then be this same row and not a new one.
    ASSERT_EQ(count(QStringLiteral("from TBTransaction where FIID = 'BalaAdjust'")), 1) << dates().toStdString();
    // Two elements, each one line of the message the user gets. The second text begins with
    // spaces, which have to survive into the box.
    const QString unread = QStringLiteral("<UNREAD TEXT=\"账户“现金”有1条交易没有导入：\"/><UNREAD TEXT=\"    2024-13-45 存款：日期不正确\"/>");
    // The rows read (7 on the 15th) and, by mistake, an opening balance: neither edge takes one.
    const QString window = QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\" BEGINBALA=\"900\"/>");
    // atEnd is 800 + 200 + 7 + 3 = 1010, which holds only if the row of the 20th and the old
    // opening adjustment both stay. Adding the April income of 50 gives the 1060 that the online
    // balance is measured against.
    const double atEnd = 800 + 200 + 7 + 3, beforeOnline = atEnd + 50;
    // With 6000 from the bank, the one online adjustment is 6000 - 1060 = 4940, the figure in the
    // message. With 1060 nothing is left to adjust, so the earlier adjustment goes and none takes
    // its place. Without a bank balance the earlier one stays and the total remains 5000.
    const struct
    {
        const char *what;
        QString online;
        double today;
        int onlineAdjustments;
        QString said;
    } cases[] = {
        {"with the bank's balance", QStringLiteral("<ACCTSTAT LASTDOWNDATE=\"2024-4-30\" ONLINEBALA=\"6000\"/>"), 6000, 1,
         QStringLiteral("账户“现金”有1条交易没有导入：\n    2024-13-45 存款：日期不正确\n账户“现金”的余额已按网银余额6,000.00元调整："
                        "没有导入的交易由2024-04-30的一笔“联网余额调整”补足，金额为+4,940.00元。")},
        {"the bank's balance the rows make", QStringLiteral("<ACCTSTAT LASTDOWNDATE=\"2024-4-30\" ONLINEBALA=\"1060\"/>"), beforeOnline, 0,
         QStringLiteral("账户“现金”有1条交易没有导入：\n    2024-13-45 存款：日期不正确\n"
                        "账户“现金”的余额与网银余额1,060.00元一致，没有做“联网余额调整”。")},
        {"without the bank's balance", QString(), 5000, 1,
         QStringLiteral("账户“现金”有1条交易没有导入：\n    2024-13-45 存款：日期不正确\n账户“现金”的余额没有调整，请核对该账户的余额。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        native(QStringLiteral("SAVEPOINT w"));
        // Emptied for each case, as the check below expects exactly one box, the one from this
        // import.
        boxes.clear();
        ASSERT_EQ(importBytes(doc(cashWindow(window, c.online + unread), pluginAttrs), plugin), 0) << templateBook.logText().toStdString();
        EXPECT_EQ(count(QStringLiteral("from TBTransaction where FIID = 'BalaAdjust'")), 1) << dates().toStdString();
        // The 20th lies inside the stated window but behind the last row read, so its 3 must stay.
        // The 15th is the single day replaced: its 7 must be there once, neither missing nor
        // doubled.
        EXPECT_EQ(count(QStringLiteral("from TBTransaction where TDate = %1 and Sum1 = 3").arg(day(2024, 3, 20))), 1) << dates().toStdString();
        EXPECT_EQ(count(QStringLiteral("from TBTransaction where TDate = %1 and Sum1 = 7").arg(day(2024, 3, 15))), 1) << dates().toStdString();
        EXPECT_EQ(balanceAt(day(2024, 3, 31)), atEnd) << dates().toStdString();
        EXPECT_EQ(balanceAt(day(2024, 12, 31)), c.today) << dates().toStdString();
        EXPECT_EQ(count(QStringLiteral("from TBTransaction where FIID = 'OnlineBalaAdjust'")), c.onlineAdjustments) << dates().toStdString();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.front().text, c.said);
        native(QStringLiteral("ROLLBACK TO w"));
        native(QStringLiteral("RELEASE w"));
    }
}

// Runs the conversion through the hooks the main program calls, once with a whole export and once
// with one cut short. A conversion that fails must leave the new book empty, so that neither half
// of the old data nor the template's sample rows are taken for a converted book.
TEST_F(ImportTest, TheOldBookConversionCarriesTheRowsOrLeavesTheNewBookEmpty)
{
    // The hooks belong to the process and not to the test. They are saved before InstallExchange
    // puts its own in place and given back at the end, so the tests that follow find what was
    // there before.
    const TMainFormHooks savedForm = TMainForm::Hooks();
    const auto savedExport = TMainCtrl::Hooks().ExportForUpgrade;
    const auto savedImport = TMainCtrl::Hooks().ImportForUpgrade;
    InstallExchange();
    ASSERT_TRUE(bool(TMainCtrl::Hooks().ImportForUpgrade));
    addDeals();
    const QStringList before = namedContent(*conn.GetConnection());
    // Written through the hook for the conversion and not through exportWith, so that the version
    // text and the path of the real conversion are part of what is tested.
    ASSERT_EQ(TMainCtrl::Hooks().ExportForUpgrade(outFile, QStringLiteral("5.13"), nullptr), 0);
    const QString broken = folder.file(QStringLiteral("out/broken.xml"));
    {
        // The same document, cut off inside its transactions.
        QByteArray cut = testenv::readAll(outFile);
        // The search text ends with a space, so it finds a TRANS element and not TRANSLIST. Twenty
        // bytes on, the cut falls within the last such element, and the records before it are
        // complete and have been read when the document breaks off.
        cut.truncate(cut.lastIndexOf("<TRANS ") + 20);
        testenv::writeAll(broken, cut);
    }
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        const QString sub = fails ? QStringLiteral("failed") : QStringLiteral("converted");
        ASSERT_TRUE(QDir(folder.path()).mkpath(sub));
        // Each round gets its own folder and template book, since the result of the first must not
        // be what the second starts from.
        testenv::TemplateBook fresh(folder.file(sub));
        ASSERT_TRUE(fresh.ok()) << fresh.error().toStdString();
        RebuildDicTables();
        InitAcctObjBalance();
        jet::Connection &c = *fresh.connection().GetConnection();
        if (!fails) {
            EXPECT_EQ(TMainCtrl::Hooks().ImportForUpgrade(outFile, nullptr), 0) << fresh.logText().toStdString();
            const QStringList after = namedContent(c);
            ASSERT_EQ(after.size(), before.size());
            for (qsizetype i = 0; i < after.size(); ++i)
                EXPECT_EQ(after[i], before[i]);
        } else {
            EXPECT_EQ(TMainCtrl::Hooks().ImportForUpgrade(broken, nullptr), -1);
            // Zero rows, and not the rows of the template: the emptying done for the conversion
            // stays even though the import itself is undone.
            EXPECT_EQ(testenv::rowsText(c, QStringLiteral("select count(*) from TBStdAcct")), QStringLiteral("0\n"));
            EXPECT_EQ(testenv::rowsText(c, QStringLiteral("select count(*) from TBPerson")), QStringLiteral("0\n"));
            EXPECT_EQ(testenv::rowsText(c, QStringLiteral("select count(*) from TBTransaction")), QStringLiteral("0\n"));
            // Only categories with IDs from 100 up are required to be gone; the lower ones are
            // left out of the check.
            EXPECT_EQ(testenv::rowsText(c, QStringLiteral("select count(*) from TBCategory where ID >= 100")), QStringLiteral("0\n"));
        }
        EXPECT_FALSE(ExchangeBusy);
    }
    // The loop's books are closed by now, so the globals have to point to the fixture's book again
    // before anything else uses them.
    CurrentConnection = &conn;
    RebuildDicTables();
    InitAcctObjBalance();
    // The two commands are registered again with empty handlers, as registrations, like the hooks,
    // last beyond this test.
    THTMLNavigate::RegisterCommand(QStringLiteral("_ExportData"), {});
    THTMLNavigate::RegisterCommand(QStringLiteral("_ImportData"), {});
    TMainCtrl::Hooks().ExportForUpgrade = savedExport;
    TMainCtrl::Hooks().ImportForUpgrade = savedImport;
    TMainForm::Hooks() = savedForm;
}

// A document's account whose name the book holds with another kind is another account: the book's
// keeps its kind, its rows and its balance, and what the document says of it is left out and told.
TEST_F(ImportTest, ABookAccountOfAnotherKindKeepsItsKind)
{
    const QString rmb = QStringLiteral("<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\"/></CURRENCYS>");
    // An expense on the dollar account, which both cases add to their transactions. It names no
    // left-out account and must come in, which shows that the import goes on past the account it
    // refuses.
    const QString expense = QStringLiteral("<TRANS TRANSTYPE=\"2\" TRANSDATE=\"2024-2-2\"><INCEXP ACCTNAME=\"美元现金\" "
                                           "CATEGORY=\"早午晚餐\" AMOUNT=\"-8\"/></TRANS>");
    // Both documents use the name of a book account for another kind, one as a file and one as a
    // plug-in's result with a deletion window and an online balance. Each also has one transaction
    // naming that account, and this is the single record the message counts as not imported.
    const struct
    {
        const char *what;
        QString body, rootAttrs;
        bool plugin;
        int acct, kind;
        QString kindTable; // the table a conversion would have given the account a row in
    } cases[] = {
        {"a loan named like the current account, with the dialog's defaults",
         rmb + QStringLiteral("<ACCTLIST><ACCOUNT NAME=\"工资卡\" TYPE=\"6\" CURRNAME=\"人民币\" CURRTYPE=\"0\">"
                              "<DEBTACCT BEGINDATE=\"2024-1-1\" PAYFREQ=\"1\" PAYMODE=\"1\" TIMES=\"12\" REMAINTIMES=\"3\" "
                              "CORPUSSUM=\"-1200\" REMAINSUM=\"-300\" PAYSUM=\"100\" ISFINISHED=\"False\"/></ACCOUNT></ACCTLIST>"
                              "<TRANSLIST><TRANS TRANSTYPE=\"35\" TRANSDATE=\"2024-2-1\"><DEBTWITHDRAW DEBTACCT=\"工资卡\" "
                              "FUNDACCT=\"现金\" CORPUS=\"100\" INTEREST=\"5\"/></TRANS>")
             + expense + QStringLiteral("</TRANSLIST>"),
         QString(), false, Bank, 2, QStringLiteral("TBDebtAcct")},
        {"a plug-in's card result onto the cash account",
         rmb + QStringLiteral("<ACCTLIST><ACCOUNT NAME=\"现金\" TYPE=\"3\" CURRNAME=\"人民币\" CURRTYPE=\"0\">"
                              "<TRANS BEGINDATE=\"2024-2-1\" ENDDATE=\"2024-2-28\" BEGINBALA=\"900\"/>"
                              "<ACCTDETAIL ISONLINE=\"true\" BANK=\"4\" CARDNO=\"4367\"/>"
                              "<ACCTSTAT LASTDOWNDATE=\"2024-2-28\" ONLINEBALA=\"5000\"/>"
                              "<CREDITCARDACCT LIMITED=\"20000\"/></ACCOUNT></ACCTLIST>"
                              "<TRANSLIST><TRANS TRANSTYPE=\"2\" TRANSDATE=\"2024-2-3\"><INCEXP ACCTNAME=\"现金\" "
                              "CATEGORY=\"早午晚餐\" AMOUNT=\"-30\"/></TRANS>")
             + expense + QStringLiteral("</TRANSLIST>"),
         QStringLiteral("KEEPACCTONLINEBALA=\"0\" ADDTRANSTYPE=\"3\" DELTRANSDATETYPE=\"1\""), true, Cash, 1,
         QStringLiteral("TBCreditCardAcct")},
    };
    // The 800 on the cash account lies inside the second case's window, the 1st to the 28th of
    // February. If the window were applied to the refused account, this row would be deleted and
    // the comparison of rows would show it.
    addIncExp(Cash, Windfall, 800, day(2024, 2, 10));
    addIncExp(Bank, Windfall, 500, day(2024, 2, 10));
    InitAcctObjBalance();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        beginCase();
        // The transaction IDs are part of this text, so rows deleted and written again with the
        // same amounts would still be noticed.
        const QString rows = testenv::rowsText(
            *conn.GetConnection(),
            QStringLiteral("select t.ID, t.TransType, s.AcctID, s.Amount from TBTransaction t join TBStatement s on s.TransID = t.ID "
                           "where s.AcctID = %1 order by 1, 3, 4")
                .arg(c.acct));
        const int dollarsBefore = count(QStringLiteral("from TBStatement where AcctID = %1").arg(Dollars));
        boxes.clear();
        ASSERT_EQ(importBytes(doc(c.body, c.rootAttrs), [&](TImport &I) { I.PluginResult = c.plugin; }), 0)
            << templateBook.logText().toStdString();
        EXPECT_EQ(value(QStringLiteral("select AcctType from TBStdAcct where ID = %1").arg(c.acct), QStringLiteral("AcctType")).toInt(),
                  c.kind);
        EXPECT_EQ(count(QStringLiteral("from %1 where AcctID = %2").arg(c.kindTable).arg(c.acct)), 0);
        EXPECT_EQ(count(QStringLiteral("from TBAcctDetail where AcctID = %1 and CardNo = '4367'").arg(c.acct)), 0);
        // Its transactions and balance are the book's own; the other record still came in.
        EXPECT_EQ(testenv::rowsText(*conn.GetConnection(),
                                    QStringLiteral("select t.ID, t.TransType, s.AcctID, s.Amount from TBTransaction t join "
                                                   "TBStatement s on s.TransID = t.ID where s.AcctID = %1 order by 1, 3, 4")
                                        .arg(c.acct)),
                  rows);
        // The expense gives the dollar account one line more. The comparison with the count taken
        // before keeps this independent of what the account held already.
        EXPECT_EQ(count(QStringLiteral("from TBStatement where AcctID = %1").arg(Dollars)), dollarsBefore + 1);
        ASSERT_EQ(boxes.size(), 1u);
        // The name is read from the book after the import, so the message is compared with the
        // account as the book still calls it.
        const QString name = value(QStringLiteral("select Name from TBStdAcct where ID = %1").arg(c.acct), QStringLiteral("Name"));
        EXPECT_EQ(boxes[0].text, QStringLiteral("账户“%1”与账簿中同名账户的类型不同，没有导入。\n1  条记录未能导入").arg(name));
        endCase();
    }
}

TEST_F(ImportTest, ARecordNamingALeftOutAccountInAnySlotIsPassedOverAndCounted)
{
    // 工资卡 is the book's current account; the document's 工资卡 is a loan, so it is left out, and so is
    // every record that names it, in a slot that must resolve or in one that may stay empty.
    const QString body = QStringLiteral(
        "<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\"/></CURRENCYS>"
        "<ACCTLIST><ACCOUNT NAME=\"工资卡\" TYPE=\"6\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>"
        "<ACCOUNT NAME=\"车贷\" TYPE=\"6\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><DEBTACCT BEGINDATE=\"2024-1-1\" PAYFREQ=\"1\" "
        "PAYMODE=\"1\" TIMES=\"12\" CORPUSSUM=\"-1200\" ANNUALRATE=\"0.05\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"寿险\" TYPE=\"13\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><INSUREACCT TYPE=\"1\" BEGINDATE=\"2024-1-1\" "
        "YEARS=\"10\"/></ACCOUNT></ACCTLIST>"
        "<REMINDSET ACCTBALA=\"1\"><REMIND REMINDTYPE=\"1\" ITEMNAME=\"工资卡\" MINVALUE=\"5\"/></REMINDSET>"
        "<TRANSLIST>"
        "<TRANS TRANSTYPE=\"4\" TRANSDATE=\"2024-3-1\"><CASHXFER OUTACCT=\"工资卡\" INACCT=\"现金\" CURRNAME=\"人民币\" "
        "CURRTYPE=\"0\" AMOUNT=\"20000\"/></TRANS>"
        "<TRANS TRANSTYPE=\"4\" TRANSDATE=\"2024-3-1\"><CASHXFER OUTACCT=\"现金\" INACCT=\"工资卡\" CURRNAME=\"人民币\" "
        "CURRTYPE=\"0\" AMOUNT=\"30\"/></TRANS>"
        "<TRANS TRANSTYPE=\"33\" TRANSDATE=\"2024-3-1\"><DEBTLEND DEBTACCT=\"车贷\" FUNDACCT=\"工资卡\" AMOUNT=\"1000\"/></TRANS>"
        "<TRANS TRANSTYPE=\"35\" TRANSDATE=\"2024-3-2\"><DEBTWITHDRAW DEBTACCT=\"车贷\" FUNDACCT=\"工资卡\" CORPUS=\"100\" "
        "INTEREST=\"5\"/></TRANS>"
        "<TRANS TRANSTYPE=\"46\" TRANSDATE=\"2024-3-2\"><INSUREPAYFEE INSUREACCTNAME=\"寿险\" FUNDACCTNAME=\"工资卡\" "
        "AMOUNT=\"300\"/></TRANS>"
        "<TRANS TRANSTYPE=\"13\" TRANSDATE=\"2024-3-3\"><STOCKBUY INVESTACCTNAME=\"股票账户\" FUNDACCTNAME=\"工资卡\" "
        "BONDNAME=\"600000\" PRICE=\"10\" QUANTITY=\"100\" CASHSUM=\"1000\"/></TRANS>"
        "<TRANS TRANSTYPE=\"60\" TRANSDATE=\"2024-3-4\"><FUNDOrderBUY INVESTACCTNAME=\"基金账户\" FUNDACCTNAME=\"现金\" "
        "BONDNAME=\"华夏成长\" PRICE=\"1\" QUANTITY=\"1000\" CASHSUM=\"1000\"><FundMarkBuyOperat SAcctName=\"基金账户\" "
        "CAcctName=\"工资卡\" BondName=\"华夏成长\" OrderBuyBondName=\"华夏成长\" SignPrice=\"1\" SignQuantity=\"900\" "
        "SignBuyTotal=\"900\" ReturnCash=\"100\" TRANSDATE=\"2024-3-5\"/></FUNDOrderBUY></TRANS>"
        // Slots the document leaves empty keep their meaning: a transfer into cash from no account.
        "<TRANS TRANSTYPE=\"4\" TRANSDATE=\"2024-3-6\"><CASHXFER OUTACCT=\"\" INACCT=\"现金\" CURRNAME=\"人民币\" "
        "CURRTYPE=\"0\" AMOUNT=\"7\"/></TRANS>"
        "<TRANS TRANSTYPE=\"1\" TRANSDATE=\"2024-3-6\"><INCEXP ACCTNAME=\"现金\" CATEGORY=\"意外来钱\" AMOUNT=\"12\"/></TRANS>"
        "</TRANSLIST>"
        "<PLANS><PLAN NAME=\"转入工资卡\" PlanType=\"3\" TransType=\"4\" ACCTNAME=\"现金\" InAcctName=\"工资卡\" Amount=\"-300\" "
        "BEGINDATE=\"2024-1-1\" Cyc=\"1\" FREQNUMBER=\"1\" REPEATTIMES=\"0\"/>"
        "<PLAN NAME=\"工资卡提醒\" PlanType=\"2\" ACCTNAME=\"工资卡\" BEGINDATE=\"2024-1-5\" Cyc=\"1\" FREQNUMBER=\"1\" "
        "REPEATTIMES=\"12\"/></PLANS>");
    // The records name the refused account in different places: as source or target of a transfer,
    // as the paying account of a loan, an insurance or a share purchase, in the confirmation
    // nested inside a fund order whose own accounts are fine, in a threshold and in two plans. One
    // such name anywhere is enough for the whole record to be passed over.
    const int before = count(QStringLiteral("from TBTransaction"));
    // Whole rows, IDs included, so that the bank account's lines are shown to be the same ones and
    // not replacements with equal amounts.
    const QString bankLines = testenv::rowsText(*conn.GetConnection(), QStringLiteral("select * from TBStatement where AcctID = 2"));
    ASSERT_EQ(importBytes(doc(body)), 0) << templateBook.logText().toStdString();
    // The plain transfer and the income came in; nothing names no account where the document named one.
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), before + 2);
    // This transfer leaves its source empty in the document, and an empty source is stored as
    // account 0. That has to be told apart from a source that was named but left out, which must
    // not turn into the same 0.
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType = 4 and AcctNo1 = 0 and AcctNo2 = %1 and Sum2 = 7").arg(Cash)), 1);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType = 1 and Sum1 = 12")), 1);
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(), QStringLiteral("select * from TBStatement where AcctID = 2")), bankLines);
    EXPECT_EQ(count(QStringLiteral("from TBSchedule where Describe in ('转入工资卡', '工资卡提醒')")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBRemindSetting where RemindType = 1")), 0);
    // The ten are seven transactions, one reminder threshold and two plans. The refused account
    // has a sentence of its own and is not counted among them.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("账户“工资卡”与账簿中同名账户的类型不同，没有导入。\n10  条记录未能导入"));
}

TEST_F(ImportTest, TheExportOfEveryKindImportsBackPassingOverWhatCannotBeItsKind)
{
    // The kept export of a book holding a row of every kind, as a damaged book might hold them: its
    // wealth-product rows name a cash account and no currency. They are passed over and counted, and
    // the rest comes in as it does without them.
    QFile file(QStringLiteral(EXCHANGE_EXPECTED_DIR "/every-kind.xml"));
    // The test cannot go on without this file: an empty text would give two equal and meaningless
    // outcomes.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // The GBK bytes as Latin-1 text, so that the ASCII pattern cuts them unchanged.
    const QByteArray without = QString::fromLatin1(whole)
                                   .remove(QRegularExpression(QStringLiteral(
                                       "<TRANS [^>]*TRANSTYPE=\"5[89]\"[^>]*>\\s*<MONEY[A-Z]+ [^>]*/>\\s*</TRANS>")))
                                   .toLatin1();
    // Makes sure that the pattern really took something out. If the file's layout changed and the
    // pattern no longer matched, both imports would read the same bytes.
    ASSERT_LT(without.size(), whole.size());
    struct Outcome
    {
        int result, skipped;
        QString transactions;
    };
    // Returns a value, so it uses EXPECT_ throughout, as the ASSERT_ macros need a function that
    // returns void. Result and count are copied into the outcome, because both the importer and
    // the book end with the call.
    const auto importInto = [&](const char *Sub, const QByteArray &Bytes) {
        Outcome o{};
        EXPECT_TRUE(QDir(folder.path()).mkpath(QString::fromLatin1(Sub)));
        testenv::TemplateBook fresh(folder.file(QString::fromLatin1(Sub)));
        EXPECT_TRUE(fresh.ok()) << fresh.error().toStdString();
        RebuildDicTables();
        InitAcctObjBalance();
        TImport importer;
        importer.SelectAllKinds();
        o.result = importer.ImportXml(Bytes, nullptr);
        o.skipped = importer.Skipped;
        // The account columns are IDs, so both books must have numbered their accounts alike. They
        // do if the passed-over records add nothing to the book, neither a transaction nor an
        // account.
        o.transactions = testenv::rowsText(*fresh.connection().GetConnection(),
                                           QStringLiteral("select TransType, TDate, AcctNo1, AcctNo2, Sum1, Sum2, Description "
                                                          "from TBTransaction order by ID"));
        return o;
    };
    const Outcome all = importInto("whole", whole);
    const Outcome rest = importInto("rest", without);
    // importInto leaves the globals on a book that no longer exists; they are set back before the
    // checks.
    CurrentConnection = &conn;
    RebuildDicTables();
    InitAcctObjBalance();
    EXPECT_EQ(all.result, 0);
    EXPECT_EQ(rest.result, 0);
    // The difference of two stands for the wealth-product records the pattern removed. Other
    // records may be passed over in both imports, so the counts are compared with each other and
    // not with a fixed number.
    EXPECT_EQ(all.skipped, rest.skipped + 2);
    EXPECT_EQ(all.transactions, rest.transactions);
    EXPECT_FALSE(all.transactions.isEmpty());
}

// Another writer holds the book longer than a save waits: the import ends with the book as it was
// and says that the book is in use (held here by this very process, so nobody else is named), not
// the engine's own words.
TEST_F(ImportTest, AnImportIntoABookAnotherWriterHoldsSaysSo)
{
    // A second connection to the same file plays the other writer. BEGIN IMMEDIATE takes SQLite's
    // write lock at once, so the importer cannot write, while the content can still be read for
    // the comparison.
    jet::Connection other;
    other.open(conn.GetDatabase());
    other.executeNative(QStringLiteral("BEGIN IMMEDIATE"));
    // Sets a column to its own value: a real write inside the lock that changes no content.
    other.executeNative(QStringLiteral("UPDATE TBSystem SET NameValue=NameValue"));
    const QString content = bookContent(*conn.GetConnection());
    TImport importer;
    importer.SelectAllKinds();
    const int result = importer.ImportXml(doc(acctList() + QStringLiteral("<TRANSLIST>") + incomes(1) + QStringLiteral("</TRANSLIST>")), nullptr);
    // The lock is given up before the checks, so a failing check cannot leave the book held for
    // the rest of the fixture.
    other.executeNative(QStringLiteral("ROLLBACK"));
    other.close();
    EXPECT_EQ(bookContent(*conn.GetConnection()), content);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(importer.FailReason, QStringLiteral("账簿正在被其他程序或用户使用\r账簿没有接受导入的记录。"));
}

TEST_F(ImportTest, ASaveTheBookRefusesEndsTheImportAndSaysWhy)
{
    // The trigger lets the book itself refuse the save, with a text that can be recognised.
    // RAISE(ABORT) makes the INSERT fail with that text, and the reason the importer gives must
    // contain it. bookContent lists tables alone, so the trigger does not show up in the
    // comparison.
    native(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TBTransaction BEGIN SELECT RAISE(ABORT, '磁盘已满'); END"));
    TImport importer;
    importer.SelectAllKinds();
    const QString content = bookContent(*conn.GetConnection());
    EXPECT_EQ(importer.ImportXml(doc(acctList() + QStringLiteral("<TRANSLIST>") + incomes(1) + QStringLiteral("</TRANSLIST>")),
                                 nullptr),
              -1);
    EXPECT_EQ(bookContent(*conn.GetConnection()), content);
    // Here the general sentence comes first and the engine's text follows it. In the test of a
    // held book the order is different and the engine's words are left out, so the two failures
    // can be told apart.
    EXPECT_TRUE(importer.FailReason.startsWith(QStringLiteral("账簿没有接受导入的记录："))) << importer.FailReason.toStdString();
    EXPECT_TRUE(importer.FailReason.contains(QStringLiteral("磁盘已满"))) << importer.FailReason.toStdString();
    native(QStringLiteral("DROP TRIGGER refuse"));
}

TEST_F(ImportTest, ARecordWhoseCurrencyDoesNotResolveIsPassedOverAndCounted)
{
    // Four record types name the currency 火星币, which neither the document nor the book defines: a
    // transfer, an exchange, a balance correction and a matured deposit. The fifth record is an
    // ordinary income, there to show that the import carries on behind them.
    const QString body = QStringLiteral(
        "<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\"/></CURRENCYS><TRANSLIST>"
        "<TRANS TRANSTYPE=\"4\" TRANSDATE=\"2024-3-1\"><CASHXFER OUTACCT=\"工资卡\" INACCT=\"现金\" CURRNAME=\"火星币\" "
        "CURRTYPE=\"0\" AMOUNT=\"20\"/></TRANS>"
        "<TRANS TRANSTYPE=\"5\" TRANSDATE=\"2024-3-1\"><CURREXCHANGE ACCTNAME=\"美元现金\" OUTCURRNAME=\"火星币\" OUTCURRTYPE=\"0\" "
        "INCURRNAME=\"人民币\" INCURRTYPE=\"0\" PRICE=\"0.05\" OUTQUAN=\"100\" INQUAN=\"5\"/></TRANS>"
        "<TRANS TRANSTYPE=\"7\" TRANSDATE=\"2024-3-1\"><RECONCILE ACCTNAME=\"现金\" CURRNAME=\"火星币\" CURRTYPE=\"0\" "
        "QUANTITY=\"5\"/></TRANS>"
        "<TRANS TRANSTYPE=\"10\" TRANSDATE=\"2024-3-1\"><FIXDEPMATURE FIXEDACCTNAME=\"工资卡\" CASHINACCTNAME=\"现金\" "
        "CURRNAME=\"火星币\" CURRTYPE=\"0\" AMOUNT=\"50\" INTEREST=\"1\"/></TRANS>"
        "<TRANS TRANSTYPE=\"1\" TRANSDATE=\"2024-3-2\"><INCEXP ACCTNAME=\"现金\" CATEGORY=\"意外来钱\" AMOUNT=\"12\"/></TRANS>"
        "</TRANSLIST>");
    const int before = count(QStringLiteral("from TBTransaction"));
    ASSERT_EQ(importBytes(doc(body)), 0) << templateBook.logText().toStdString();
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), before + 1);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType = 1 and Sum1 = 12")), 1);
    // Passing over must be complete: a line stored with object 0 would be an amount in no
    // currency.
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransObjectID = 0")), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("4  条记录未能导入"));
}

// The counterpart of the tests where records are passed over and counted. A record that cannot be
// resolved is skipped and the import still returns 0, but once an object or the book refuses a
// write, the whole import is undone and returns -1.
TEST_F(ImportTest, EveryRefusedWriteFailsTheWholeImport)
{
    // The loan the third case refers to. It must exist beforehand with the same name and kind, so
    // that the document's remaining times and sums are written to it as an update. The setters can
    // refuse a value, so their results are checked here as well.
    TDebtAcct loan;
    loan.Clear();
    loan.Name = QStringLiteral("房贷");
    loan.CurrType = 1;
    ASSERT_TRUE(loan.SetCorpusSum(-12000));
    ASSERT_TRUE(loan.SetTimes(12));
    ASSERT_TRUE(loan.SetAnnualRate(0.05));
    ASSERT_TRUE(loan.Save());
    // The loan was saved after the dictionaries were built, and the import finds accounts through
    // them.
    RebuildDicTables();
    const QString rmb = QStringLiteral("<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\"/></CURRENCYS>");
    // A good income goes along with every case. If the refusal were merely skipped, this row would
    // be in the book afterwards and the comparison would fail.
    const QString income = QStringLiteral("<TRANSLIST><TRANS TRANSTYPE=\"1\" TRANSDATE=\"2024-3-2\"><INCEXP ACCTNAME=\"现金\" "
                                          "CATEGORY=\"意外来钱\" AMOUNT=\"12\"/></TRANS></TRANSLIST>");
    // In the first two cases the object refuses the value, a rate of 3000 and a premium plan with
    // frequency 0, so no trigger is needed. In the third the values are acceptable, and the
    // trigger makes the database refuse the update of PaidTimes.
    const struct
    {
        const char *what;
        QString body;
        QString trigger; // makes the book refuse one write
    } cases[] = {
        {"a rate change the loan refuses",
         rmb + QStringLiteral("<ACCTLIST><ACCOUNT NAME=\"车贷\" TYPE=\"6\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><DEBTACCT "
                              "BEGINDATE=\"2024-1-1\" PAYFREQ=\"1\" PAYMODE=\"1\" TIMES=\"12\" CORPUSSUM=\"-1200\" "
                              "ANNUALRATE=\"0.05\"><DEBTRATE RATEDATE=\"2024-06-01\" RATE=\"3000\"/></DEBTACCT></ACCOUNT></ACCTLIST>")
             + income,
         QString()},
        {"a premium plan the policy refuses",
         rmb + QStringLiteral("<ACCTLIST><ACCOUNT NAME=\"寿险\" TYPE=\"13\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><INSUREACCT "
                              "TYPE=\"1\" BEGINDATE=\"2024-1-1\" YEARS=\"10\"><INSUREREMIND REMINDTYPE=\"7\" PLANFREQ=\"0\" "
                              "PLANAMOUNT=\"100\" PLANACCT=\"现金\"/></INSUREACCT></ACCOUNT></ACCTLIST>")
             + income,
         QString()},
        {"a loan state the book refuses to take",
         rmb + QStringLiteral("<ACCTLIST><ACCOUNT NAME=\"房贷\" TYPE=\"6\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><DEBTACCT "
                              "REMAINTIMES=\"5\" PAYSUM=\"1000\" REMAINSUM=\"-5000\" ISFINISHED=\"False\"/></ACCOUNT></ACCTLIST>")
             + income,
         QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF PaidTimes ON TBDebtAcct BEGIN SELECT RAISE(ABORT, 'refused'); END")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The trigger is set before the content is read and dropped at the end of the round, so
        // that it cannot act on a later case.
        if (!c.trigger.isEmpty())
            native(c.trigger);
        const QString content = bookContent(*conn.GetConnection());
        EXPECT_EQ(importBytes(doc(c.body)), -1);
        EXPECT_EQ(bookContent(*conn.GetConnection()), content);
        EXPECT_FALSE(ExchangeBusy);
        if (!c.trigger.isEmpty())
            native(QStringLiteral("DROP TRIGGER refuse"));
    }
}

// Each document must be refused with a message that fits its cause, with the importer's own limits
// in force and not the lowered ones of the earlier test.
TEST_F(ImportTest, HostileFilesEndWithoutHoldingTheProgramAndSayWhy)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n";
    // The attribute names are numbered, A0 to A79999. Repeated names would make the document not
    // well-formed, and it would be refused for that and not for the number of attributes.
    QByteArray wide = head + "<INOUTDATA";
    for (int i = 0; i < 80000; ++i)
        wide += " A" + QByteArray::number(i) + "=\"1\"";
    wide += "><DIARYS><DIARY DATE=\"2024-1-1\" CONTENT=\"a\"/></DIARYS></INOUTDATA>";
    // At four bytes an element, this comes to about 8.4 million bytes, so it is the number of
    // elements and not the length of any text that goes beyond what is accepted.
    QByteArray many = head + "<INOUTDATA><PERSONS>";
    for (int i = 0; i < 2100000; ++i)
        many += "<A/>";
    many += "</PERSONS></INOUTDATA>";
    // 300,000 empty records stay within the limits, so the document is read to its end and then
    // refused because nothing in it can be imported. That is why its message differs from the two
    // cases before it.
    QByteArray empty = head + "<INOUTDATA VERSION=\"1.1\"><TRANSLIST>";
    for (int i = 0; i < 300000; ++i)
        empty += "<TRANS/>";
    empty += "</TRANSLIST></INOUTDATA>";
    // The last two cases concern the encoding. One declares an encoding that is not read; the
    // other has the mark of UTF-8 in front of a GB2312 declaration, which cannot both be true. The
    // message names the declared encoding in either case.
    const struct
    {
        const char *what;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"an element with 80,000 attributes", wide, QStringLiteral("导入文件超出了可以导入的范围。")},
        {"millions of empty elements", many, QStringLiteral("导入文件超出了可以导入的范围。")},
        {"records of no use", empty, QStringLiteral("导入文件中没有可以导入的记录。")},
        {"a document in an encoding not read",
         QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><INOUTDATA><DIARYS><DIARY DATE=\"2024-1-1\" CONTENT=\"a\"/>"
                    "</DIARYS></INOUTDATA>"),
         QStringLiteral("导入文件的编码“Shift_JIS”不能读取。")},
        {"a UTF-8 byte-order mark before a GB2312 declaration",
         "\xEF\xBB\xBF" + gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA><DIARYS>"
                                                     "<DIARY DATE=\"2024-1-1\" CONTENT=\"王五\"/></DIARYS></INOUTDATA>")),
         QStringLiteral("导入文件的编码“GB2312”不能读取。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString content = bookContent(*conn.GetConnection());
        // The importer is made here and not through importBytes, because FailReason has to be read
        // from it after the call.
        TImport importer;
        importer.SelectAllKinds();
        EXPECT_EQ(importer.ImportXml(c.bytes, nullptr), -1);
        EXPECT_EQ(importer.FailReason, c.reason);
        EXPECT_EQ(bookContent(*conn.GetConnection()), content);
        EXPECT_FALSE(ExchangeBusy);
    }
}

TEST_F(ImportTest, ADocumentIsReadInTheEncodingItDeclares)
{
    const QString body = QStringLiteral("<PERSONS><PERSON NAME=\"王五\" TYPE=\"1\" ADDRESS=\"上海\"/></PERSONS>"
                                        "<DIARYS><DIARY DATE=\"2024-1-2\" CONTENT=\"王五来过\"/></DIARYS>");
    // Has no XML declaration, as each case puts its own in front and encodes the text to match.
    // The Chinese names are what would come out wrong if the bytes were read in another encoding
    // than the one meant.
    const QString text = QStringLiteral("<INOUTDATA VERSION=\"1.1\">%1</INOUTDATA>").arg(body);
    // The second case names no encoding, so the byte-order mark alone says UTF-8. The third writes
    // gbk in small letters, and that has to be recognised too.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + text.toUtf8()},
        {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?>" + text.toUtf8()},
        {"GBK declared", "<?xml version=\"1.0\" encoding=\"gbk\"?>" + gbk::encode(text)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Undone after each case; otherwise the person and the note of the first would still be in
        // the book and satisfy the checks of the others.
        beginCase();
        ASSERT_EQ(importBytes(c.bytes), 0);
        EXPECT_EQ(value(QStringLiteral("select Address from TBPerson where Name = '王五'"), QStringLiteral("Address")),
                  QStringLiteral("上海"));
        EXPECT_EQ(count(QStringLiteral("from TBDiary where Content = '王五来过'")), 1);
        endCase();
    }
}

// Takes values at the upper end through export and import, where a length limit or a rounding on
// the way would cut them without an error.
TEST_F(ImportTest, TheLongestValuesTheBookHoldsExportAndImportBack)
{
    // 70,000 characters, more than a 16-bit length can count. In GBK the first half takes two
    // bytes each, so the note is 105,000 bytes long in the document.
    const QString note = QString(35000, QChar(u'记')) + QString(35000, QLatin1Char('x'));
    TDiary diary;
    diary.Clear();
    diary.TheDate = day(2024, 1, 2);
    diary.Content = note;
    ASSERT_TRUE(diary.Save());
    TIncExp largest;
    largest.SetAcctID(Cash);
    largest.SetCategory(Windfall);
    // The raw value counts ten-thousandths, so this is 999,999,999,999.9999.
    largest.SetSum(Currency::fromRaw(9999999999999999LL));
    largest.Description = QString(50, QChar(u'长'));
    largest.TDate = day(2999, 12, 31);
    ASSERT_TRUE(largest.Save());
    // The transaction as the book holds it (the largest amount as the book's storage gives it back).
    const QString stored = QStringLiteral("select Description, cast(round(Sum1 * 10000) as integer), cast(TDate as integer) "
                                          "from TBTransaction where TransType = 1 and Sum1 > 1e11");
    // The expected text is taken from the book and not from the literal above, because the stored
    // amount may differ from it in the last places. What matters is that the fresh book gives the
    // same text.
    const QString income = testenv::rowsText(*conn.GetConnection(), stored);
    // Makes sure that the query found the row; two empty results would compare equal as well.
    ASSERT_TRUE(income.startsWith(QString(50, QChar(u'长')))) << income.toStdString();
    ASSERT_EQ(exportWith(), 0);
    intoFreshBook("fresh", [&](testenv::TemplateBook &Fresh) {
        jet::Connection &c = *Fresh.connection().GetConnection();
        EXPECT_EQ(testenv::rowsText(c, QStringLiteral("select Content from TBDiary")), note + QLatin1Char('\n'));
        EXPECT_EQ(testenv::rowsText(c, stored), income);
    });
}

// Two plans that differ in name and in this one flag go through export and import, so that neither
// value can be mistaken for a default applied to both.
TEST_F(ImportTest, AutomaticPlansStayAutomatic)
{
    addMealPlan(QStringLiteral("自动聚餐"), true);
    addMealPlan(QStringLiteral("手动聚餐"), false);
    ASSERT_EQ(exportWith(), 0);
    intoFreshBook("fresh", [](testenv::TemplateBook &Fresh) {
        // Comparing with 0 makes the result independent of the number stored for true. The
        // expected order follows from sorting the names: 手 comes before 自.
        EXPECT_EQ(testenv::rowsText(*Fresh.connection().GetConnection(),
                                    QStringLiteral("select Describe, AutoExecute <> 0 from TBSchedule where Type = 3 order by 1")),
                  QStringLiteral("手动聚餐|0\n自动聚餐|1\n"));
    });
}

// A stop asked for in the middle must undo the records already saved and return -3, so that the
// caller can tell it from a failure.
TEST_F(ImportTest, StoppingTheImportLeavesTheBookAsItWas)
{
    const QString content = bookContent(*conn.GetConnection());
    TImport importer;
    importer.SelectAllKinds();
    // The user's 中止 arrives while the transactions are read, some of them saved already.
    struct TStop : QObject
    {
        TImport *importer = nullptr;
        bool armed = false;
        int steps = 0;
        bool event(QEvent *E) override
        {
            // Messages of other types go on to QObject. The cast below depends on this check,
            // since only an event of this type is a WindowMessageEvent.
            if (E->type() != win::WindowMessageEvent::Type())
                return QObject::event(E);
            const auto *m = static_cast<win::WindowMessageEvent *>(E);
            // The importer announces the number of steps of a stage before it begins. The document
            // has 400 transactions, so a maximum of 400 marks their stage, and the steps of
            // earlier stages are not counted. At the 50th step the stop is requested, with most of
            // the records still to come.
            if (m->msg() == UM_PROGRESSMAX && m->wParam() == 400)
                armed = true;
            else if (armed && m->msg() == UM_PROGRESSSTEP && ++steps == 50)
                importer->AbortRequested = true;
            return true;
        }
    } stop;
    // Set before the import begins, because event() uses the pointer during the call.
    stop.importer = &importer;
    EXPECT_EQ(importer.ImportXml(doc(acctList() + QStringLiteral("<TRANSLIST>") + incomes(400) + QStringLiteral("</TRANSLIST>")),
                                 &stop),
              -3);
    // Proves that the stop was really requested. If the announced maximum were not 400, the object
    // would never be armed and the import would simply run to its end.
    EXPECT_GE(stop.steps, 50);
    EXPECT_EQ(bookContent(*conn.GetConnection()), content);
    EXPECT_FALSE(ExchangeBusy);
}

} // namespace
} // namespace import_test
