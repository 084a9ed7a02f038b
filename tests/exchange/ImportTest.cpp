// The importer: what the exporter wrote comes back into a fresh book; damaged and hostile documents
// change nothing; the question, the reference and account readers, reminders and the diary.
#include "ExchangeFixture.h"

#include "ImportUt.h"
#include "ExchangeInstall.h"

#include "HTMLNavigate.h"
#include "MainCtrl.h"
#include "MainUnit.h"

#include "ExchangeBusy.h"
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

#include <QDir>
#include <QFile>

namespace import_test {

using namespace exchangetest;

namespace {

// The whole content of a book: every table's rows in order.
QString bookContent(jet::Connection &C)
{
    QStringList tables;
    {
        jet::Statement st = C.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        while (st.step())
            tables << st.columnText(0);
    }
    QString all;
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

QStringList namedContent(jet::Connection &C)
{
    QStringList all;
    for (const char *q : NameQueries)
        all << QString::fromLatin1(q).left(40) + QLatin1Char('\n') + testenv::rowsText(C, QString::fromLatin1(q));
    return all;
}

class ImportTest : public ExchangeTest
{
protected:
    using ExchangeTest::count;
    int count(const QString &FromWhere) { return testenv::TemplateBookTest::count(FromWhere); }
    static TDateTime day(int Year, int Month, int Day) { return jetdate::encodeDate(Year, Month, Day); }

    void addDeals()
    {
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
        native(QStringLiteral("INSERT INTO TBDiary (TheDate, Content) VALUES (45000, '今天开始记账')"));
        native(QStringLiteral("INSERT INTO TBBudget (ID, Name, Description, CurrTypeID, BeginDate, EndDate, BudgetWay) "
                              "VALUES (1, '家庭预算', '', 1, 45000, 45365, 1)"));
        native(QStringLiteral("INSERT INTO TBBudgetItem (BudgetID, categoryID, Sum1, Sum12) VALUES (1, 111, 600, 650)"));
        TSchedule remind;
        remind.Clear();
        remind.Describe = QStringLiteral("交房租");
        remind.BeginDate = day(2024, 1, 5);
        remind.SetCyc(TSchedule::CycMonth);
        remind.Frequency = 1;
        remind.RepeatTimes = 12;
        ASSERT_TRUE(remind.Save());
        TPlanTrans plan;
        plan.Clear();
        auto *planned = dynamic_cast<TIncExp *>(plan.NewTransaction(2));
        ASSERT_NE(planned, nullptr);
        planned->SetCategory(Meals);
        planned->SetSum(Currency::fromUnits(-50));
        planned->SetAcctID(Bank);
        plan.Describe = QStringLiteral("每周聚餐");
        plan.BeginDate = day(2024, 2, 1);
        plan.SetCyc(TSchedule::CycWeek);
        plan.Frequency = 1;
        plan.RepeatTimes = 10;
        ASSERT_TRUE(plan.Save());
        native(QStringLiteral("UPDATE TBRemindTypeSet SET IsRemind = CASE WHEN id IN (1, 4) THEN -1 ELSE 0 END"));
    }

    // Accounts of more kinds with their own data, and transactions on them.
    void addMoreKinds()
    {
        TCreditCardAcct card;
        card.Clear();
        card.Name = QStringLiteral("信用卡");
        card.CurrType = 1;
        card.Limited = 20000;
        card.Detail->SetAcctNo(QStringLiteral("4367"));
        ASSERT_TRUE(card.Save());
        TFixedDepositAcct deposit;
        deposit.Clear();
        deposit.Name = QStringLiteral("一年定期");
        deposit.CurrType = 1;
        deposit.InitSum = 5000;
        deposit.BeginDate = day(2024, 1, 10);
        deposit.Term = 12;
        deposit.SetRate(1.75);
        ASSERT_TRUE(deposit.Save());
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
        TAssetInvest invest;
        invest.AssetAcct = house.ID;
        invest.CashAcct = Bank;
        invest.SetCashSum(Currency::fromUnits(300));
        invest.SetAssetSum(Currency::fromUnits(300));
        invest.TDate = day(2024, 3, 6);
        ASSERT_TRUE(invest.Save());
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

    int importBytes(const QByteArray &Xml, const std::function<void(TImport &)> &Setup = {})
    {
        TImport importer;
        importer.SelectAllKinds();
        if (Setup)
            Setup(importer);
        return importer.ImportXml(Xml, nullptr);
    }
    static QByteArray doc(const QString &Body, const QString &RootAttrs = QString())
    {
        return gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<INOUTDATA VERSION=\"1\" %1>%2</INOUTDATA>")
                               .arg(RootAttrs, Body));
    }
    static QString acctList()
    {
        return QStringLiteral("<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\" RMBPRICE=\"1\"/></CURRENCYS>"
                              "<ACCTLIST><ACCOUNT NAME=\"现金\" TYPE=\"1\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/></ACCTLIST>");
    }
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

TEST_F(ImportTest, WhatTheExporterWroteComesBackIntoAFreshBook)
{
    addDeals();
    const QStringList before = namedContent(*conn.GetConnection());
    ASSERT_EQ(exportWith(), 0);
    {
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("fresh")));
        testenv::TemplateBook fresh(folder.file(QStringLiteral("fresh")));
        ASSERT_TRUE(fresh.ok()) << fresh.error().toStdString();
        RebuildDicTables();
        InitAcctObjBalance();
        TImport importer;
        importer.SelectAllKinds();
        ASSERT_TRUE(importer.ClearForUpgrade());
        EXPECT_EQ(importer.ImportFromFile(outFile, nullptr), 0) << fresh.logText().toStdString();
        EXPECT_FALSE(ExchangeBusy);
        const QStringList after = namedContent(*fresh.connection().GetConnection());
        ASSERT_EQ(after.size(), before.size());
        for (qsizetype i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i], before[i]);
        // The balance cache holds the imported holdings.
        ASSERT_NE(AcctObjBalance, nullptr);
    }
    CurrentConnection = &conn;
    RebuildDicTables();
    InitAcctObjBalance();
}

TEST_F(ImportTest, HostileAndDamagedDocumentsChangeNothing)
{
    addDeals();
    const QString good = doc(acctList() + QStringLiteral("<TRANSLIST>") + incomes(10) + QStringLiteral("</TRANSLIST>"));
    const QByteArray deep = [] {
        QByteArray b = "<INOUTDATA>";
        for (int i = 0; i < 300; ++i)
            b += "<A>";
        for (int i = 0; i < 300; ++i)
            b += "</A>";
        return b + "</INOUTDATA>";
    }();
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"not well-formed", QByteArray("<INOUTDATA><PERSONS></INOUTDATA>")},
        {"truncated in TRANSLIST", gbk::encode(good).left(gbk::encode(good).size() - 200)},
        {"billion laughs", QByteArray("<?xml version=\"1.0\"?><!DOCTYPE INOUTDATA [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                                      "\"&a;&a;&a;&a;&a;&a;&a;&a;\">]><INOUTDATA><DIARYS><DIARY DATE=\"2024-1-1\" "
                                      "CONTENT=\"&b;\"/></DIARYS></INOUTDATA>")},
        {"external entity", QByteArray("<?xml version=\"1.0\"?><!DOCTYPE INOUTDATA [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                       "<INOUTDATA><DIARYS><DIARY DATE=\"2024-1-1\" CONTENT=\"&x;\"/></DIARYS></INOUTDATA>")},
        {"huge attribute", QByteArray("<INOUTDATA><DIARYS><DIARY DATE=\"2024-1-1\" CONTENT=\"") + QByteArray(200000, 'a')
                               + QByteArray("\"/></DIARYS></INOUTDATA>")},
        {"deep nesting", deep},
        {"not GBK", QByteArray("<INOUTDATA><DIARYS><DIARY DATE=\"2024-1-1\" CONTENT=\"\x81\x20\xff\"/></DIARYS></INOUTDATA>")},
        {"empty root", QByteArray("<INOUTDATA VERSION=\"1\"/>")},
        {"other root", QByteArray("<SysInfo><A/></SysInfo>")},
        {"TRANSTYPE x after ten records",
         doc(acctList() + QStringLiteral("<TRANSLIST>") + incomes(10)
             + QStringLiteral("<TRANS TRANSTYPE=\"x\"><INCEXP ACCTNAME=\"现金\" CATEGORY=\"意外来钱\" AMOUNT=\"1\"/></TRANS></TRANSLIST>"))},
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
        const QString content = bookContent(*conn.GetConnection());
        EXPECT_EQ(importBytes(c.bytes), -1);
        EXPECT_FALSE(ExchangeBusy);
        EXPECT_EQ(bookContent(*conn.GetConnection()), content);
    }
    EXPECT_GT(count(QStringLiteral("from TBStdAcct")), 0);
}

TEST_F(ImportTest, AFileOverTheSizeLimitOrMissingIsRefused)
{
    EXPECT_EQ(TImport().ImportFromFile(folder.file(QStringLiteral("none.xml")), nullptr), -1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("导入文件不存在！"));
    QFile big(folder.file(QStringLiteral("big.xml")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(TImport::MaxFileSize + 1));
    big.close();
    const QString content = bookContent(*conn.GetConnection());
    EXPECT_EQ(TImport().ImportFromFile(big.fileName(), nullptr), -1);
    EXPECT_EQ(bookContent(*conn.GetConnection()), content);
}

TEST_F(ImportTest, TheQuestionAndItsAnswers)
{
    const QString cr = QStringLiteral("\r");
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
        EXPECT_EQ(importBytes(doc(body, c.attrs), [](TImport &I) { I.PluginResult = true; }), 0);
        EXPECT_TRUE(boxes.empty());
    }
    // The note came in once, however often it was imported.
    EXPECT_EQ(count(QStringLiteral("from TBDiary where Content = '新的一天'")), 1);
}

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
    ASSERT_EQ(importBytes(doc(body)), 0) << templateBook.logText().toStdString();
    EXPECT_EQ(count(QStringLiteral("from TBPerson where Name = '外星人'")), 0);
    EXPECT_EQ(value(QStringLiteral("select Address from TBPerson where Name = '王五'"), QStringLiteral("Address")), QStringLiteral("上海"));
    for (const auto &[name, birth] : {std::pair{"甲成员", 0.0}, std::pair{"乙成员", 0.0}, std::pair{"丙成员", day(1980, 2, 3)}}) {
        TFamilies member;
        ASSERT_TRUE(member.Load(value(QStringLiteral("select ID from TBPerson where Name = '%1'").arg(QString::fromUtf8(name)),
                                      QStringLiteral("ID")).toInt()))
            << name;
        EXPECT_EQ(int(member.Type), 0) << name;
        EXPECT_EQ(std::max(member.Birth, 0.0), birth) << name;
    }
    EXPECT_EQ(count(QStringLiteral("from TBCategory where CName = '家庭'")), 1);
    EXPECT_EQ(value(QStringLiteral("select p.CName as P from TBCategory c join TBCategory p on p.ID = c.ID1 where c.CName = '孩子'"),
                    QStringLiteral("P")),
              QStringLiteral("家庭"));
    // The cycle ends: both made, one of them at the top.
    EXPECT_EQ(count(QStringLiteral("from TBCategory where CName in ('甲', '乙')")), 2);
    EXPECT_EQ(count(QStringLiteral("from TBCategory where CName in ('甲', '乙') and ID1 = 0")), 1);
    EXPECT_EQ(value(QStringLiteral("select Code from TBOpenFund where ShortName = '新基金'"), QStringLiteral("Code")),
              QStringLiteral("新基金"));
    EXPECT_EQ(count(QStringLiteral("from TBPracType where TypeName = '家电\")'")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType = 2 and PersonID = 0")), 1);
}

TEST_F(ImportTest, LongChainsOfParentsAndLinksEndWithoutExhaustingTheStack)
{
    QString categories, accounts;
    const int n = 300;
    for (int i = 0; i < n; ++i) {
        categories += QStringLiteral("<CATEGORY NAME=\"类%1\" CTYPE=\"2\" FNAME=\"类%2\"/>").arg(i).arg(i + 1);
        accounts += QStringLiteral("<ACCOUNT NAME=\"户%1\" TYPE=\"10\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"户%2\"/>")
                        .arg(i)
                        .arg(i + 1);
    }
    const QString body = QStringLiteral("<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\"/></CURRENCYS>"
                                        "<CATEGORYLIST>%1</CATEGORYLIST><ACCTLIST>%2</ACCTLIST>")
                             .arg(categories, accounts);
    ASSERT_EQ(importBytes(doc(body)), 0) << templateBook.logText().toStdString();
    EXPECT_EQ(count(QStringLiteral("from TBCategory where CName like '类%'")), n);
    EXPECT_EQ(count(QStringLiteral("from TBStdAcct where Name like '户%'")), n);
    // Every record still has its parent or link, but for those where a chain was cut.
    EXPECT_LT(count(QStringLiteral("from TBCategory where CName like '类%' and ID1 = 0")), n / 16);
}

TEST_F(ImportTest, AnUndoneImportLeavesTheDictionariesAsTheBook)
{
    // As in the program: saves keep the dictionaries current.
    InstallDicAdapters();
    struct Remove
    {
        ~Remove() { RemoveDicAdapters(); }
    } remove;
    RebuildDicTables();
    DicTables->AcctTable->Load();
    DicTables->CategoryTable->Load();
    const QString accounts = [] {
        QStringList names;
        for (int i = 0; i < DicTables->AcctTable->GetCount(); ++i)
            names << DicTables->AcctTable->GetItem(i).Name;
        return names.join(QLatin1Char(','));
    }();
    const QByteArray bad = doc(QStringLiteral("<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\"/></CURRENCYS>"
                                              "<CATEGORYLIST><CATEGORY NAME=\"新类目\" CTYPE=\"2\"/></CATEGORYLIST>"
                                              "<ACCTLIST><ACCOUNT NAME=\"新账户\" TYPE=\"1\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/></ACCTLIST>"
                                              "<TRANSLIST><TRANS TRANSTYPE=\"x\"/></TRANSLIST>"));
    EXPECT_EQ(importBytes(bad), -1);
    EXPECT_EQ(count(QStringLiteral("from TBStdAcct where Name = '新账户'")), 0);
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
    const QString accounts = QStringLiteral(
        "<ACCOUNT NAME=\"甲现金\" TYPE=\"1\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>"
        "<ACCOUNT NAME=\"甲活期\" TYPE=\"2\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>"
        "<ACCOUNT NAME=\"甲定期\" TYPE=\"5\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><DEPOSITEACCT BEGINDATE=\"2024-1-1\" TERM=\"12\" "
        "INITSUM=\"1000\" YRATE=\"2\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"甲借贷\" TYPE=\"6\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><DEBTACCT BEGINDATE=\"2024-1-1\" PAYFREQ=\"1\" "
        "PAYMODE=\"0\" TIMES=\"12\" CORPUSSUM=\"1200\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"甲资产\" TYPE=\"7\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><ASSETACCT NAME=\"车\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"甲股票\" TYPE=\"8\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"甲活期\"><SECUACCT TYPE=\"1\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"甲国债\" TYPE=\"9\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"甲活期\"/>"
        "<ACCOUNT NAME=\"甲基金\" TYPE=\"10\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"甲活期\"/>"
        "<ACCOUNT NAME=\"甲物品\" TYPE=\"11\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>"
        "<ACCOUNT NAME=\"甲外汇\" TYPE=\"12\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>"
        "<ACCOUNT NAME=\"甲保险\" TYPE=\"13\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><INSUREACCT TYPE=\"1\" BEGINDATE=\"2024-1-1\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"甲黄金\" TYPE=\"14\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"甲活期\"/>"
        "<ACCOUNT NAME=\"甲理财\" TYPE=\"15\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><MONEYACCT BEGINDATE=\"2024-1-1\" TERM=\"6\" "
        "INITSUM=\"1000\" YRATE=\"3\"/></ACCOUNT>");
    const QString refs = QStringLiteral(
        "<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\" RMBPRICE=\"1\"/>"
        "<CURRENCY CNNAME=\"美元\" CASHORBILL=\"0\" ENABBR=\"USD\" RMBPRICE=\"7\"/></CURRENCYS>"
        "<SECURITIES><SECURITY CODE=\"600001\" NAME=\"甲股\" TYPE=\"1\"/><SECURITY CODE=\"580001\" NAME=\"甲权证\" TYPE=\"1\"/></SECURITIES>"
        "<OPENFUNDS><OPENFUND FULLNAME=\"甲基金全称\" SHORTNAME=\"甲基\" CODE=\"100001\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/></OPENFUNDS>"
        "<DEBTOBJECTS><DEBTOBJECT NAME=\"甲国债券\" PARVALUE=\"100\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/></DEBTOBJECTS>"
        "<PRACS><PRAC NAME=\"甲电视\" TYPE=\"家电\" CURRNAME=\"人民币\" CURRTYPE=\"0\" PRICE=\"100\"/></PRACS>");
    const struct
    {
        int kind;
        const char *element;
    } records[] = {
        {0, "<CASHADJUST ACCTNAME=\"甲现金\" CURRNAME=\"人民币\" CURRTYPE=\"0\" QUANTITY=\"5\" INCDEC=\"1\"/>"},
        {1, "<INCEXP ACCTNAME=\"甲现金\" CATEGORY=\"意外来钱\" AMOUNT=\"10\"/>"},
        {2, "<INCEXP ACCTNAME=\"甲现金\" CATEGORY=\"早午晚餐\" AMOUNT=\"-10\"/>"},
        {3, "<SPLIT ACCT=\"甲现金\"><INCEXP CATEGORY=\"早午晚餐\" AMOUNT=\"-3\"/><INCEXP CATEGORY=\"房租\" AMOUNT=\"-4\"/></SPLIT>"},
        {4, "<CASHXFER OUTACCT=\"甲活期\" INACCT=\"甲现金\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"20\"/>"},
        {5, "<CURREXCHANGE ACCTNAME=\"甲外汇\" OUTCURRNAME=\"人民币\" OUTCURRTYPE=\"0\" INCURRNAME=\"美元\" INCURRTYPE=\"0\" PRICE=\"7\" "
            "OUTQUAN=\"70\" INQUAN=\"10\"/>"},
        {6, "<CURRCHGXFER OUTACCT=\"甲活期\" INACCT=\"甲外汇\" PRICE=\"1\" OUTAMOUNT=\"10\" INAMOUNT=\"10\"/>"},
        {7, "<RECONCILE ACCTNAME=\"甲活期\" CURRNAME=\"人民币\" CURRTYPE=\"0\" NEWBALA=\"500\"/>"},
        {8, "<LZCASHDEP INACCTNAME=\"甲定期\" OUTACCTNAME=\"甲活期\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"100\"/>"},
        {9, "<CASHWITHDRAW FIXEDACCTNAME=\"甲定期\" CASHINACCTNAME=\"甲活期\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"50\" INTEREST=\"1\"/>"},
        {10, "<FIXDEPMATURE FIXEDACCTNAME=\"甲定期\" CASHINACCTNAME=\"甲活期\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"50\" INTEREST=\"1\"/>"},
        {11, "<STOCKIN ACCTNAME=\"甲股票\" BONDNAME=\"600001\" QUANTITY=\"100\" COST=\"900\"/>"},
        {12, "<STOCKOUT ACCTNAME=\"甲股票\" BONDNAME=\"600001\" QUANTITY=\"10\"/>"},
        {13, "<STOCKBUY INVESTACCTNAME=\"甲股票\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"600001\" PRICE=\"10\" QUANTITY=\"100\" CASHSUM=\"1000\"/>"},
        {14, "<STOCKSELL INVESTACCTNAME=\"甲股票\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"600001\" PRICE=\"11\" QUANTITY=\"50\" CASHSUM=\"550\"/>"},
        {15, "<STOCKDIVID ACCTNAME=\"甲股票\" BONDNAME=\"600001\" QUANTITY=\"10\"/>"},
        {16, "<STOCKQUOTA INVESTACCTNAME=\"甲股票\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"600001\" PRICE=\"5\" QUANTITY=\"10\" CASHSUM=\"50\"/>"},
        {17, "<STOCKBUYNEW INVESTACCTNAME=\"甲股票\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"600001\" PRICE=\"5\" QUANTITY=\"10\" CASHSUM=\"50\"/>"},
        {18, "<STOCKINTEREST INVESTACCTNAME=\"甲股票\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"600001\" INTERSUM=\"8\"/>"},
        {19, "<STOCKBONDMATURE INVESTACCTNAME=\"甲股票\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"600001\" PRICE=\"10\" QUANTITY=\"10\" CASHSUM=\"100\"/>"},
        {20, "<NMARKETBONDIN ACCTNAME=\"甲国债\" BONDNAME=\"甲国债券\" QUANTITY=\"10\" COST=\"1000\"/>"},
        {21, "<NMARKETBONDOUT ACCTNAME=\"甲国债\" BONDNAME=\"甲国债券\" QUANTITY=\"1\"/>"},
        {22, "<NMARKETBONDBUY INVESTACCTNAME=\"甲国债\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲国债券\" PRICE=\"100\" QUANTITY=\"5\" CASHSUM=\"500\"/>"},
        {23, "<NMARKETBONDSELL INVESTACCTNAME=\"甲国债\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲国债券\" PRICE=\"100\" QUANTITY=\"1\" CASHSUM=\"100\"/>"},
        {24, "<NMARKETBONDMATURE INVESTACCTNAME=\"甲国债\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲国债券\" PRICE=\"100\" QUANTITY=\"1\" CASHSUM=\"100\"/>"},
        {25, "<NMARKETBONDCASHAHEAD INVESTACCTNAME=\"甲国债\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲国债券\" PRICE=\"100\" QUANTITY=\"1\" CASHSUM=\"100\"/>"},
        {26, "<NMARKETBONDINTEREST INVESTACCTNAME=\"甲国债\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲国债券\" INTERSUM=\"3\"/>"},
        {27, "<FUNDIN ACCTNAME=\"甲基金\" BONDNAME=\"甲基\" QUANTITY=\"100\" COST=\"100\"/>"},
        {28, "<FUNDOUT ACCTNAME=\"甲基金\" BONDNAME=\"甲基\" QUANTITY=\"10\"/>"},
        {29, "<FUNDBUY INVESTACCTNAME=\"甲基金\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲基\" PRICE=\"1\" QUANTITY=\"100\" CASHSUM=\"100\"/>"},
        {30, "<FUNDSELL INVESTACCTNAME=\"甲基金\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲基\" PRICE=\"1\" QUANTITY=\"10\" CASHSUM=\"10\"/>"},
        {31, "<FUNDINTEREST INVESTACCTNAME=\"甲基金\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲基\" INTERSUM=\"2\"/>"},
        {32, "<FUNDREINVEST INVESTACCTNAME=\"甲基金\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲基\" PRICE=\"1\" QUANTITY=\"2\" CASHSUM=\"2\"/>"},
        {33, "<DEBTLEND DEBTACCT=\"甲借贷\" FUNDACCT=\"甲活期\" AMOUNT=\"-100\"/>"},
        {34, "<DEBTLEND DEBTACCT=\"甲借贷\" FUNDACCT=\"甲活期\" AMOUNT=\"100\"/>"},
        {35, "<DEBTWITHDRAW DEBTACCT=\"甲借贷\" FUNDACCT=\"甲活期\" CORPUS=\"10\" INTEREST=\"1\"/>"},
        {36, "<DEBTWITHDRAW DEBTACCT=\"甲借贷\" FUNDACCT=\"甲活期\" CORPUS=\"10\" INTEREST=\"1\"/>"},
        {37, "<DEBTWITHDRAW DEBTACCT=\"甲借贷\" FUNDACCT=\"甲活期\" CORPUS=\"10\" INTEREST=\"1\"/>"},
        {38, "<DEBTWITHDRAW DEBTACCT=\"甲借贷\" FUNDACCT=\"甲活期\" CORPUS=\"10\" INTEREST=\"1\"/>"},
        {39, "<PRACASSETBUY PRACACCTNAME=\"甲物品\" CASHACCTNAME=\"甲活期\" PRACOBJNAME=\"甲电视\" QUANTITY=\"2\" PRICE=\"100\" CASHSUM=\"200\"/>"},
        {40, "<PRACASSETSELL PRACACCTNAME=\"甲物品\" CASHACCTNAME=\"甲活期\" PRACOBJNAME=\"甲电视\" QUANTITY=\"1\" PRICE=\"100\" CASHSUM=\"100\"/>"},
        {41, "<PRACCHECK ACCTNAME=\"甲物品\" PRACOBJNAME=\"甲电视\" FQUANTITY=\"1\"/>"},
        {42, "<ASSETINVEST ASSETACCT=\"甲资产\" CASHACCT=\"甲活期\" CASHSUM=\"100\" ASSETVALUE=\"100\"/>"},
        {43, "<ASSETINVEST ASSETACCT=\"甲资产\" CASHACCT=\"甲活期\" CASHSUM=\"10\" ASSETVALUE=\"10\"/>"},
        {44, "<ASSETINCDEC ACCTNAME=\"甲资产\" VALUE=\"5\"/>"},
        {45, "<ASSETINCDEC ACCTNAME=\"甲资产\" VALUE=\"5\"/>"},
        {46, "<INSUREPAYFEE INSUREACCTNAME=\"甲保险\" FUNDACCTNAME=\"甲活期\" AMOUNT=\"100\"/>"},
        {47, "<INSUREOVER INSUREACCTNAME=\"甲保险\" FUNDACCTNAME=\"甲活期\" AMOUNT=\"10\"/>"},
        {48, "<INSUREGETFEE INSUREACCTNAME=\"甲保险\" FUNDACCTNAME=\"甲活期\" AMOUNT=\"10\"/>"},
        {49, "<INSUREBALAIN ACCTNAME=\"甲保险\" INCDECVALUE=\"10\"/>"},
        {50, "<INSUREBALAOUT ACCTNAME=\"甲保险\" INCDECVALUE=\"5\"/>"},
        {51, "<DEBTADJUST ACCTNAME=\"甲借贷\" CURRNAME=\"人民币\" CURRTYPE=\"0\" QUANTITY=\"5\" INCDEC=\"1\"/>"},
        {52, "<INVESTFEE ACCTNAME=\"甲股票\" ISFEE=\"True\" AMOUNT=\"3\"/>"},
        {53, "<GOIDIN ACCTNAME=\"甲黄金\" WEIGHT=\"2\" COST=\"800\"/>"},
        {54, "<GOIDOUT ACCTNAME=\"甲黄金\" WEIGHT=\"1\"/>"},
        {55, "<GOLDBUY INVESTACCTNAME=\"甲黄金\" FUNDACCTNAME=\"甲活期\" PRICE=\"400\" QUANTITY=\"1\" CASHSUM=\"400\"/>"},
        {56, "<GOLDSELL INVESTACCTNAME=\"甲黄金\" FUNDACCTNAME=\"甲活期\" PRICE=\"410\" QUANTITY=\"1\" CASHSUM=\"410\"/>"},
        {57, "<PRACINC ACCTNAME=\"甲活期\" PRACACCTNAME=\"甲物品\" AMOUNT=\"30\"/>"},
        {58, "<MONEYWITHDRAW INVESTACCTNAME=\"甲理财\" FUNDACCTNAME=\"甲活期\" AMOUNT=\"100\" PROLOSS=\"1\" CURRTYPE=\"1\"/>"},
        {59, "<MONEYMATURE INVESTACCTNAME=\"甲理财\" FUNDACCTNAME=\"甲活期\" FACTCASHSUM=\"101\" PROFIT=\"1\" CURRTYPE=\"1\"/>"},
        {60, "<FUNDOrderBUY INVESTACCTNAME=\"甲基金\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲基\" PRICE=\"1\" QUANTITY=\"100\" CASHSUM=\"100\"/>"},
        {61, "<STOCKOrderBUY INVESTACCTNAME=\"甲股票\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"600001\" PRICE=\"5\" QUANTITY=\"100\" CASHSUM=\"500\"/>"},
        {64, "<ExertionRight InvestAcctName=\"甲股票\" CAcctName=\"甲活期\" ExerRightName=\"580001\" ExerRightObjName=\"600001\" "
             "Quantity=\"10\" Price=\"5\" ExerPercent=\"1\" Flag=\"2\"/>"},
        {65, "<ExertionRightNo InvestAcctName=\"甲股票\" ExerRightName=\"580001\" Quantity=\"1\"/>"},
        {69, "<FUNSPLIT ACCTNAME=\"甲基金\" FUNDNAME=\"甲基\" PROPORTION=\"2\" BEFOREAMOUNT=\"1\" AFTERAMOUNT=\"2\"/>"},
    };
    for (const auto &r : records) {
        SCOPED_TRACE(r.kind);
        native(QStringLiteral("SAVEPOINT k"));
        const QString body = refs + QStringLiteral("<ACCTLIST>") + accounts
                             + QStringLiteral("</ACCTLIST><TRANSLIST><TRANS TRANSTYPE=\"%1\" TRANSDATE=\"2024-2-1\">%2</TRANS></TRANSLIST>")
                                   .arg(r.kind)
                                   .arg(QString::fromUtf8(r.element));
        const int before = count(QStringLiteral("from TBTransaction"));
        EXPECT_EQ(importBytes(doc(body), [](TImport &I) {
                      I.DataKinds = 0;
                      I.SetKind(ekTransInfo, true);
                  }),
                  0)
            << templateBook.logText().toStdString();
        EXPECT_GT(count(QStringLiteral("from TBTransaction")), before);
        EXPECT_GE(count(QStringLiteral("from TBTransaction where TransType = %1 or (%1 = 57 and TransType in (1, 2))").arg(r.kind)), 1);
        native(QStringLiteral("ROLLBACK TO k"));
        native(QStringLiteral("RELEASE k"));
    }
}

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
    EXPECT_EQ(value(QStringLiteral("select Description from TBStdAcct where ID = 2"), QStringLiteral("Description")),
              QStringLiteral("发工资"));
    EXPECT_EQ(value(QStringLiteral("select AcctNo from TBAcctDetail where AcctID = 2"), QStringLiteral("AcctNo")),
              QStringLiteral("6222001"));
    EXPECT_EQ(count(QStringLiteral("from TBStdAcct where Name in ('甲账户', '乙账户')")), 2);
    EXPECT_EQ(count(QStringLiteral("from TBStdAcct where Name in ('甲账户', '乙账户') and CAcct = 0")), 1);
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
    EXPECT_EQ(count(QStringLiteral("from TBAcctDetail where Password = 'secret'")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBStdAcct where Name = '定期一'")), 1);
}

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
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(), QStringLiteral("select id, IsRemind <> 0 from TBRemindTypeSet order by id")),
              testenv::rowsText(*conn.GetConnection(),
                                QStringLiteral("select 1, 1 union all select 2, 0 union all select 3, 0 union all "
                                               "select 4, 1 union all select 5, 0")));
    EXPECT_EQ(count(QStringLiteral("from TBSecurities where SecuCode = '000002'")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBRemindSetting where RemindType = 3 and MinValue = 5 and MaxValue = 20")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBRemindSetting where RemindType = 1")), 0);
    EXPECT_EQ(value(QStringLiteral("select Content from TBDiary where TheDate = %1").arg(day(2024, 1, 2)), QStringLiteral("Content")),
              QStringLiteral("甲乙"));
}

TEST_F(ImportTest, PlansOfTheDocument)
{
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
    EXPECT_EQ(count(QStringLiteral("from TBSchedule where Describe = '已有计划'")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBSchedule where Describe = '还房贷'")), 0);
    // The transfer runs the other way, of the positive amount, once.
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(),
                                QStringLiteral("select s.RepeatTimes, p.AcctNo1, p.AcctNo2, round(p.Sum2, 2) from TBSchedule s "
                                               "join TBPlanTransaction p on p.ID = s.PlanTransId where s.Describe = '反向转账'")),
              QStringLiteral("1|%1|%2|300.0\n").arg(Bank).arg(Cash));
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(),
                                QStringLiteral("select round(p.Price, 4), p.AssetID1 from TBSchedule s join TBPlanTransaction p "
                                               "on p.ID = s.PlanTransId where s.Describe = '定投'")),
              QStringLiteral("1.0|%1\n").arg(Fund));
}

class ImportWindowTest : public ImportTest
{
protected:
    // 现金 with 800 before March 2024, 100 in March and 50 in April.
    void SetUp() override
    {
        ImportTest::SetUp();
        if (HasFatalFailure())
            return;
        addIncExp(Cash, Windfall, 800, day(2024, 2, 10));
        addIncExp(Cash, Windfall, 60, day(2024, 3, 1));
        addIncExp(Cash, Windfall, 40, day(2024, 3, 31));
        addIncExp(Cash, Windfall, 50, day(2024, 4, 15));
        InitAcctObjBalance();
    }
    QString cashWindow(const QString &Window, const QString &Extra = QString())
    {
        return QStringLiteral("<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\"/></CURRENCYS>"
                              "<ACCTLIST><ACCOUNT NAME=\"现金\" TYPE=\"1\" CURRNAME=\"人民币\" CURRTYPE=\"0\">%1%2</ACCOUNT></ACCTLIST>"
                              "<TRANSLIST><TRANS TRANSTYPE=\"1\" TRANSDATE=\"2024-3-15\"><INCEXP ACCTNAME=\"现金\" "
                              "CATEGORY=\"意外来钱\" AMOUNT=\"7\"/></TRANS></TRANSLIST>")
            .arg(Window, Extra);
    }
    QString dates() { return testenv::rowsText(*conn.GetConnection(), QStringLiteral("select TDate, round(Sum1, 2), FIID from TBTransaction where AcctNo1 = 1 order by TDate, ID")); }
    double balanceAt(TDateTime Day)
    {
        return value(QStringLiteral("select sum(Amount) as B from TBStatement where AcctID = 1 and TransDate <= %1").arg(Day),
                     QStringLiteral("B"))
            .toDouble();
    }
};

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
        QStringList days = c.kept;
        days << QString::number(day(2024, 3, 15));
        std::sort(days.begin(), days.end());
        QStringList got;
        for (const QString &line : dates().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            got << line.section(QLatin1Char('|'), 0, 0).section(QLatin1Char('.'), 0, 0);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, days);
        EXPECT_EQ(count(QStringLiteral("from TBTransaction where FIID = 'BalaAdjust'")), 0);
        native(QStringLiteral("ROLLBACK TO w"));
        native(QStringLiteral("RELEASE w"));
    }
}

TEST_F(ImportWindowTest, OpeningClosingAndOnlineAdjustments)
{
    const QString window = QStringLiteral("<TRANS BEGINDATE=\"2024-3-1\" ENDDATE=\"2024-3-31\" BEGINBALA=\"1000\"/>");
    const double endBefore = balanceAt(day(2024, 3, 31));
    ASSERT_EQ(importBytes(doc(cashWindow(window), QStringLiteral("ADDTRANSTYPE=\"3\""))), 0) << templateBook.logText().toStdString();
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where FIID = 'BalaAdjust' and Description = '联网余额调整' and TDate = %1")
                        .arg(day(2024, 3, 1))),
              1);
    EXPECT_EQ(balanceAt(day(2024, 3, 1)), 1000);
    // The later transaction keeps its balance: the window's end is where it was.
    EXPECT_EQ(balanceAt(day(2024, 3, 31)), endBefore);

    // The online balance, dated on the last transaction; a second currency in the account goes to 0.
    native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate) "
                          "SELECT ID, 1, 6, 2, 30, 0, 0, TDate FROM TBTransaction WHERE AcctNo1 = 1 ORDER BY ID LIMIT 1"));
    const QString online = QStringLiteral("<ACCTSTAT LASTDOWNDATE=\"2024-1-1\" ONLINEBALA=\"5000\"/>");
    const QByteArray plugin = doc(cashWindow(window, online), QStringLiteral("KEEPACCTONLINEBALA=\"0\" ADDTRANSTYPE=\"3\""));
    ASSERT_EQ(importBytes(plugin, [](TImport &I) { I.PluginResult = true; }), 0) << templateBook.logText().toStdString();
    const auto sum = [this](int Object) {
        return value(QStringLiteral("select sum(Amount) as B from TBStatement where AcctID = 1 and TransObjectID = %1").arg(Object),
                     QStringLiteral("B"))
            .toDouble();
    };
    EXPECT_EQ(sum(1), 5000);
    EXPECT_EQ(sum(2), 0);
    // One adjustment per currency, both on the last transaction's day.
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where FIID = 'OnlineBalaAdjust' and TDate = %1").arg(day(2024, 4, 15))), 2);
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

TEST_F(ImportTest, TheOldBookConversionCarriesTheRowsOrLeavesTheNewBookEmpty)
{
    const TMainFormHooks savedForm = TMainForm::Hooks();
    const auto savedExport = TMainCtrl::Hooks().ExportForUpgrade;
    const auto savedImport = TMainCtrl::Hooks().ImportForUpgrade;
    InstallExchange();
    ASSERT_TRUE(bool(TMainCtrl::Hooks().ImportForUpgrade));
    addDeals();
    const QStringList before = namedContent(*conn.GetConnection());
    ASSERT_EQ(TMainCtrl::Hooks().ExportForUpgrade(outFile, QStringLiteral("5.13"), nullptr), 0);
    const QString broken = folder.file(QStringLiteral("out/broken.xml"));
    {
        // The same document, cut off inside its transactions.
        QByteArray cut = testenv::readAll(outFile);
        cut.truncate(cut.lastIndexOf("<TRANS ") + 20);
        testenv::writeAll(broken, cut);
    }
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        const QString sub = fails ? QStringLiteral("failed") : QStringLiteral("converted");
        ASSERT_TRUE(QDir(folder.path()).mkpath(sub));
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
            EXPECT_EQ(testenv::rowsText(c, QStringLiteral("select count(*) from TBStdAcct")), QStringLiteral("0\n"));
            EXPECT_EQ(testenv::rowsText(c, QStringLiteral("select count(*) from TBPerson")), QStringLiteral("0\n"));
            EXPECT_EQ(testenv::rowsText(c, QStringLiteral("select count(*) from TBTransaction")), QStringLiteral("0\n"));
            EXPECT_EQ(testenv::rowsText(c, QStringLiteral("select count(*) from TBCategory where ID >= 100")), QStringLiteral("0\n"));
        }
        EXPECT_FALSE(ExchangeBusy);
    }
    CurrentConnection = &conn;
    RebuildDicTables();
    InitAcctObjBalance();
    THTMLNavigate::RegisterCommand(QStringLiteral("_ExportData"), {});
    THTMLNavigate::RegisterCommand(QStringLiteral("_ImportData"), {});
    TMainCtrl::Hooks().ExportForUpgrade = savedExport;
    TMainCtrl::Hooks().ImportForUpgrade = savedImport;
    TMainForm::Hooks() = savedForm;
}

} // namespace
} // namespace import_test
