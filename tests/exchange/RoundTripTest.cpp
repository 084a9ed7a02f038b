// A book's export imported into a new book gives the same book: every account of every kind with
// its data, every transaction kind with its lines, the balances, the reference records, reminders,
// plans, diary and budgets, compared by name (the row IDs of the two books differ).
#include "EveryKindDocument.h"
#include "ExchangeFixture.h"

#include "ImportUt.h"
#include "StdAcct.h"

#include "Gbk.h"

#include <QDate>
#include <QDir>

namespace round_trip_test {

using namespace exchangetest;

namespace {

// These helpers turn an ID column into the name behind it, as a scalar subquery for the SELECT
// list; an ID that matches no row gives NULL. Column goes into the SQL as it stands and must be
// qualified where the looked-up table has a column of that name: a plain CAcct would be read from
// the TBStdAcct inside the subquery, hence a.CAcct, and likewise c.ID1 for categories.
QString accountOf(const char *Column) { return QStringLiteral("(SELECT Name FROM TBStdAcct WHERE ID = %1)").arg(QLatin1String(Column)); }
QString personOf(const char *Column) { return QStringLiteral("(SELECT Name FROM TBPerson WHERE ID = %1)").arg(QLatin1String(Column)); }
// One lookup names a currency (CurrType), the object of a statement line (TransObjectID) and the
// assets of a transaction (AssetID1, AssetID2).
QString objectOf(const char *Column)
{
    return QStringLiteral("(SELECT ObjName FROM TBStdTransObject WHERE TransObjID = %1)").arg(QLatin1String(Column));
}
QString categoryOf(const char *Column) { return QStringLiteral("(SELECT CName FROM TBCategory WHERE ID = %1)").arg(QLatin1String(Column)); }

// What a book holds, each row by the names of what it refers to.
QStringList namedBook(jet::Connection &C)
{
    // One text for all the lines of a transaction; the query around it must alias its transaction
    // table as t. The inner ORDER BY sorts the lines by their text, so the order in which an
    // import wrote them does not count. A missing name becomes an empty string, because joining
    // NULL with || makes the whole line NULL and group_concat skips it. The arg call fills %1 to
    // %3; %4, the table of the lines, stays open for the two queries that use it.
    const QString lines =
        QStringLiteral("(SELECT group_concat(line, ';') FROM (SELECT coalesce(%1, '') || ',' || coalesce(%2, '') || ',' "
                       "|| coalesce(%3, '') || ',' || round(s.Amount, 4) || ',' || round(s.Cost, 4) || ',' || round(s.ESum, 4) "
                       "AS line FROM %4 s WHERE s.TransID = t.ID ORDER BY line))")
            .arg(accountOf("s.AcctID"), categoryOf("s.CategoryID"), objectOf("s.TransObjectID"));
    // The 20 columns that describe a transaction t, shared by the real transactions and those of
    // the plans. Dates are cut to whole days and sums rounded to four places, so that a time of
    // day or the last bits of a float make no difference. The transaction query sorts by column
    // number: its 20 is the last column here, the name of AssetID2, so adding or moving a column
    // changes the sorting.
    const QString head = QStringLiteral(
        "t.TransType, cast(t.TDate AS integer), t.Description, t.FIID, %1, round(t.Price, 4), round(t.Commission, 4), "
        "round(t.Commission2, 4), round(t.TotalFee, 4), round(t.FiscalFee, 4), round(t.TransFee, 4), round(t.TackFee, 4), "
        "t.ChargeMode, round(t.Sum1, 4), round(t.Sum2, 4), %2, %3, %4, %5, %6")
                             .arg(personOf("t.PersonID"), categoryOf("t.CategoryID"), accountOf("t.AcctNo1"),
                                  accountOf("t.AcctNo2"), objectOf("t.AssetID1"), objectOf("t.AssetID2"));
    // Each query ends in an ORDER BY, since rows are compared as text and two books may store them
    // in a different order. A detail row takes the account's name or, when that is NULL, the
    // group's. The object of a reminder is an account for types 1 and 2, a security code for 3, a
    // fund's short name for 4 and the bare number otherwise. The queries for plans and
    // transactions replace %4 in a copy of lines, which keeps the template intact.
    const QStringList queries = {
        // A member's birthday and sex, an institution's icon: what each kind has.
        QStringLiteral("SELECT Name, Type, Address, Connect, CASE WHEN Type = 0 THEN cast(Birth AS integer) END, CASE WHEN "
                       "Type = 0 THEN Sex END, CASE WHEN Type = 2 THEN Icon END FROM TBPerson ORDER BY Name, Type"),
        QStringLiteral("SELECT a.Name, a.AcctType, c.ChineseName, c.CashOrBill, a.Description, a.HideFlag, a.Finished, a.WriteOff, "
                       "%1, %2 FROM TBStdAcct a LEFT JOIN TBCurrency c ON c.TransObjID = a.CurrType ORDER BY a.Name")
            .arg(accountOf("a.CAcct"), personOf("a.Owner")),
        QStringLiteral("SELECT coalesce(%1, (SELECT Name FROM TBAcctGroup WHERE ID = d.GroupID)), d.AcctNo, d.CardNo, d.ClientNo, "
                       "d.Rate, d.Contact, d.Tele, d.BankID, d.IsOnline, d.Note, %2 FROM TBAcctDetail d ORDER BY 1, 2")
            .arg(accountOf("d.AcctID"), personOf("d.InstitutionID")),
        QStringLiteral("SELECT g.Name, %1 FROM TBAcctRelation r JOIN TBAcctGroup g ON g.ID = r.GroupID ORDER BY 1, 2")
            .arg(accountOf("r.AcctID")),
        QStringLiteral("SELECT %1, round(Limited, 4) FROM TBCreditCardAcct ORDER BY 1").arg(accountOf("AcctID")),
        QStringLiteral("SELECT %1, type, term, round(InitSum, 4), TaxDeduct, round(EndAmount, 4), cast(BeginDate AS integer), "
                       "cast(EndDate AS integer), Yrate, InformDate, RemindFlag FROM TBDepositAcct ORDER BY 1")
            .arg(accountOf("AcctID")),
        QStringLiteral("SELECT %1, %2, %3, PayFreq, PayMode, cast(BeginDate AS integer), cast(EndDate AS integer), %4, "
                       "round(CorpusSum, 4), Times, AnnualRate, round(PaySum, 4), PaidTimes, round(RemainSum, 4) FROM TBDebtAcct "
                       "ORDER BY 1")
            .arg(accountOf("AcctID"), personOf("Creditor"), personOf("Cautionern"), accountOf("AssetAcctID")),
        QStringLiteral("SELECT %1, cast(TDate AS integer), Rate FROM TBDebtRate ORDER BY 1, 2").arg(accountOf("AcctID")),
        QStringLiteral("SELECT %1, AssetName, round(AssetValue, 4), (SELECT TypeName FROM TBPracType WHERE ID = AssetType), %2 "
                       "FROM TBAssetAcct ORDER BY 1")
            .arg(accountOf("AcctID"), accountOf("DebtAcctID")),
        QStringLiteral("SELECT %1, code1, code2, SecuAcctType FROM TBSecurityAcct ORDER BY 1").arg(accountOf("AcctID")),
        QStringLiteral("SELECT %1, %2, %3, %4, round(Amount, 4), cast(BeginDate AS integer), cast(EndDate AS integer), Years, %5, "
                       "IsForLife, InsureType, AsSave FROM TBInsure ORDER BY 1")
            .arg(accountOf("AcctID"), personOf("Owner"), personOf("Beneficiary"), personOf("Insurer"), personOf("Institution")),
        QStringLiteral("SELECT c.CName, c.CType, %1, c.mandatory, c.Description, c.HideFlag FROM TBCategory c ORDER BY 1, 2")
            .arg(categoryOf("c.ID1")),
        QStringLiteral("SELECT ChineseName, EnglishAbbr, CashOrBill, round(RMBPrice, 4) FROM TBCurrency ORDER BY 1, 3"),
        QStringLiteral("SELECT SecuCode, SecuName, SecuType FROM TBSecurities ORDER BY 1"),
        QStringLiteral("SELECT ShortName, FullName, Code, SGRate, SHRate, %1 FROM TBOpenFund ORDER BY 1").arg(objectOf("CurrType")),
        QStringLiteral("SELECT DebtName, cast(PubDate AS integer), cast(EndDate AS integer), Rate, round(ParValue, 4), TaxFlag, "
                       "PayType FROM TBDebtObject ORDER BY 1"),
        QStringLiteral("SELECT p.PracName, t.TypeName, p.Description, round(p.value, 4), round(p.InitValue, 4) FROM TBPracObj p "
                       "LEFT JOIN TBPracType t ON t.ID = p.Type ORDER BY 1"),
        QStringLiteral("SELECT Name, Description, %1, cast(BeginDate AS integer), cast(EndDate AS integer), BudgetWay FROM TBBudget "
                       "ORDER BY 1")
            .arg(objectOf("CurrTypeID")),
        QStringLiteral("SELECT b.Name, %1, i.Sum1, i.Sum2, i.Sum3, i.Sum4, i.Sum5, i.Sum6, i.Sum7, i.Sum8, i.Sum9, i.Sum10, i.Sum11, "
                       "i.Sum12 FROM TBBudgetItem i JOIN TBBudget b ON b.ID = i.BudgetID ORDER BY 1, 2")
            .arg(categoryOf("i.categoryID")),
        QStringLiteral("SELECT s.Describe, s.Type, cast(s.Begindate AS integer), s.Cyc, s.Frequency, s.RepeatTimes, s.AheadDays, "
                       "s.AutoExecute, s.ExcutedTimes, s.Endflag, %1, %2, %3 FROM TBSchedule s LEFT JOIN TBPlanTransaction t "
                       "ON t.ID = s.PlanTransId ORDER BY 1")
            .arg(accountOf("s.AcctID"), head, QString(lines).replace(QStringLiteral("%4"), QStringLiteral("TBPlanStatement"))),
        QStringLiteral("SELECT cast(TheDate AS integer), Content FROM TBDiary ORDER BY 1"),
        QStringLiteral("SELECT id, IsRemind FROM TBRemindTypeSet ORDER BY id"),
        QStringLiteral("SELECT RemindType, CASE WHEN RemindType IN (1, 2) THEN %1 WHEN RemindType = 3 THEN (SELECT SecuCode FROM "
                       "TBSecurities WHERE TransObjID = ObjectID) WHEN RemindType = 4 THEN (SELECT ShortName FROM TBOpenFund WHERE "
                       "TransObjID = ObjectID) ELSE ObjectID END, MinValue, MaxValue FROM TBRemindSetting ORDER BY 1, 2")
            .arg(accountOf("ObjectID")),
        QStringLiteral("SELECT Type, YJFL, YHSL, ZDYJ, GHF, FJF, JSFL, JSFSX, JYGF FROM TBTransFee ORDER BY 1"),
        QStringLiteral("SELECT %1, Type, YJFL, YHSL, ZDYJ, GHF, FJF, JSFL, JSFSX, JYGF FROM TBAcctTransFee ORDER BY 1, 2")
            .arg(accountOf("AcctID")),
        // Every transaction with its lines, and every balance of every account.
        QStringLiteral("SELECT %1, %2 FROM TBTransaction t ORDER BY 1, 2, 3, 20")
            .arg(head, QString(lines).replace(QStringLiteral("%4"), QStringLiteral("TBStatement"))),
        QStringLiteral("SELECT %1, %2, round(sum(Amount), 4), round(sum(Cost), 4) FROM TBStatement GROUP BY 1, 2 ORDER BY 1, 2")
            .arg(accountOf("AcctID"), objectOf("TransObjectID")),
        QStringLiteral("SELECT %1, cast(PriceDate AS integer), round(ObjectQuant, 4), round(MessureQuant, 4) FROM TBStdPrice "
                       "ORDER BY 1, 2")
            .arg(objectOf("ObjectID")),
    };
    // Each entry starts with the first 60 characters of its SQL, so a failed comparison shows
    // which query differs. Entry i comes from the same query in each book, which lets the test
    // compare by index.
    QStringList all;
    for (const QString &q : queries)
        all << q.left(60) + QLatin1Char('\n') + testenv::rowsText(C, q);
    return all;
}

// The book's content beyond the fixture's: persons, groups, categories, budgets, reminders, diary,
// plans and fee tables, every account kind and every transaction kind (an order with its allotment
// among them), on days of their own.
QByteArray everything()
{
    QString trans;
    // Each record gets a day of its own from 1 February 2024 on. The order written below is dated
    // 1 June, 121 days later, so up to 121 records stay clear of it.
    QDate day(2024, 2, 1);
    for (const everykind::TRecord &r : everykind::Records) {
        // The first arg puts the kind into all three %1 places, the second call fills %2 to %4 in
        // one pass. Odd kinds carry a person, even ones none: a kind 29 would get FIID F29 and 王五,
        // a kind 4 would get F4 and an empty PERSON.
        trans += QStringLiteral("<TRANS TRANSTYPE=\"%1\" TRANSDATE=\"%2\" DESCRIPTION=\"第%1笔\" PERSON=\"%3\" FIID=\"F%1\">%4</TRANS>")
                     .arg(r.kind)
                     .arg(day.toString(QStringLiteral("yyyy-M-d")), r.kind % 2 ? QStringLiteral("王五") : QString(),
                          QString::fromUtf8(r.element));
        day = day.addDays(1);
    }
    // The order (60) holds its allotment (62) as a child element, and both carry the number 7, as
    // TransBID and as TransRelationID. The sums fit each other: of the 1000 paid, 600 shares at a
    // price of 1 are allotted and 400 come back.
    trans += QStringLiteral(
        "<TRANS TRANSTYPE=\"60\" TRANSDATE=\"2024-6-1\" DESCRIPTION=\"认购\"><FUNDOrderBUY INVESTACCTNAME=\"甲基金\" "
        "FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲基\" PRICE=\"1\" QUANTITY=\"1000\" CASHSUM=\"1000\" COMMISSION=\"10\" TransBID=\"7\">"
        "<FundMarkBuyOperat TRANSTYPE=\"62\" TRANSDATE=\"2024-6-8\" DESCRIPTION=\"配售\" SAcctName=\"甲基金\" CAcctName=\"甲活期\" "
        "OrderBuyBondName=\"甲基\" BondName=\"甲基\" SavingRate=\"0.35\" Interest=\"1\" CashSum=\"1000\" ReturnCash=\"400\" "
        "SignPrice=\"1\" SignQuantity=\"600\" SignBuyTotal=\"600\" SignFee=\"6\" TransRelationID=\"7\"/></FUNDOrderBUY></TRANS>");
    // ACCTLIST is opened in one literal and closed in the next, with the accounts of everykind
    // between, so these pieces must stay together. The category 宠物 comes before the 家庭杂费 it names
    // as FNAME, so a parent listed after its child is covered. The reminder switches mix True and
    // False, the budget items fill just some months and 甲提醒 has already run 2 of its 12 times, so
    // values lost on the way can show up as differences.
    const QString body = everykind::References()
                          + QStringLiteral(
                              "<PERSONS><PERSON NAME=\"王五\" TYPE=\"1\" ADDRESS=\"上海\" CONNECT=\"139\"/>"
                              "<PERSON NAME=\"李家\" TYPE=\"0\" BIRTH=\"1980-2-3\" SEX=\"1\"/>"
                              "<PERSON NAME=\"甲银行\" TYPE=\"2\" THEICON=\"3\"/></PERSONS>"
                              "<CATEGORYLIST><CATEGORY NAME=\"宠物\" CTYPE=\"2\" FNAME=\"家庭杂费\" DESCRIPITON=\"猫\"/>"
                              "<CATEGORY NAME=\"家庭杂费\" CTYPE=\"2\" MANDATORY=\"True\"/></CATEGORYLIST>"
                              "<TRANSFEES><ACCT NAME=\"\"><TRANSFEE TYPE=\"1\" YJFL=\"0.003\" YHSL=\"0.001\" ZDYJ=\"5\" GHF=\"1\"/></ACCT>"
                              "<ACCT NAME=\"甲股票\"><TRANSFEE TYPE=\"1\" YJFL=\"0.002\" ZDYJ=\"5\"/></ACCT></TRANSFEES>"
                              "<ACCTLIST><ACCTGROUP NAME=\"甲一卡通\"><ACCTDETAIL CARDNO=\"6222\" ACCTNO=\"G1\"/></ACCTGROUP>")
                          + everykind::Accounts()
                          + QStringLiteral(
                              "</ACCTLIST>"
                              "<BUDGETS><BUDGET NAME=\"甲预算\" DESCRIPTION=\"全年\" CURRNAME=\"人民币\" CURRTYPE=\"0\" "
                              "BEGINDATE=\"2024-1-1\" ENDDATE=\"2024-12-31\" WAY=\"12\"><BUDGETITEM CATEGORYNAME=\"早午晚餐\" "
                              "SUM1=\"-600\" SUM12=\"-650\"/><BUDGETITEM CATEGORYNAME=\"意外来钱\" SUM6=\"100\"/></BUDGET></BUDGETS>"
                              "<REMINDSET ACCTBALA=\"True\" CREDIT=\"False\" BONDPRICE=\"True\" FUNDPRICE=\"False\" BUDGET=\"True\">"
                              "<REMINDITEM REMINDTYPE=\"1\" ITEMNAME=\"甲活期\" MINVALUE=\"100\" MAXVALUE=\"0\"/>"
                              "<REMINDITEM REMINDTYPE=\"3\" ITEMNAME=\"600001\" MINVALUE=\"5\" MAXVALUE=\"20\"/>"
                              "<REMINDITEM REMINDTYPE=\"4\" ITEMNAME=\"甲基\" MINVALUE=\"0.9\" MAXVALUE=\"1.5\"/></REMINDSET>"
                              "<DIARYS><DIARY DATE=\"2024-1-2\" CONTENT=\"开始记账\"/><DIARY DATE=\"2024-3-8\" CONTENT=\"买了电视\"/></DIARYS>"
                              "<PLANS><PLAN NAME=\"甲提醒\" PlanType=\"2\" BEGINDATE=\"2024-1-5\" Cyc=\"1\" FREQNUMBER=\"1\" "
                              "REPEATTIMES=\"12\" AHEADDAYS=\"3\" ExcutedTimes=\"2\" ENDFLAG=\"False\"/>"
                              "<PLAN NAME=\"甲工资\" PlanType=\"3\" AutoExecute=\"True\" TransType=\"1\" ACCTNAME=\"甲活期\" Person=\"王五\" "
                              "CategoryName=\"意外来钱\" Amount=\"8000\" InAcctName=\"\" BEGINDATE=\"2030-1-10\" Cyc=\"1\" "
                              "FREQNUMBER=\"1\" REPEATTIMES=\"12\" AHEADDAYS=\"1\"/>"
                              "<PLAN NAME=\"甲转账\" PlanType=\"3\" AutoExecute=\"False\" TransType=\"4\" ACCTNAME=\"甲活期\" "
                              "InAcctName=\"甲现金\" CategoryName=\"\" Amount=\"200\" BEGINDATE=\"2030-1-1\" Cyc=\"4\" FREQNUMBER=\"2\" "
                              "REPEATTIMES=\"5\"/>"
                              "<PLAN NAME=\"甲定投\" PlanType=\"3\" TransType=\"29\" ACCTNAME=\"甲基金\" InAcctName=\"甲活期\" "
                              "CategoryName=\"甲基\" Amount=\"500\" BEGINDATE=\"2030-1-1\" Cyc=\"1\" FREQNUMBER=\"1\" REPEATTIMES=\"24\"/>"
                              "</PLANS><TRANSLIST>")
                          + trans + QStringLiteral("</TRANSLIST>");
    // GBK keeps the codes of GB2312, the encoding the header names. The body goes in through the
    // only arg call here, so a percent sign within it would not be read as a place marker.
    return gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<INOUTDATA VERSION=\"1.1\">%1</INOUTDATA>")
                           .arg(body));
}

class RoundTripTest : public ExchangeTest
{
};

// The importer, the exporter and the rebuild calls are handed no book and work on the current one,
// the TemplateBook made last. The order of the steps follows from that: fill the source, read and
// export it, and only then make the fresh book and import there.
TEST_F(RoundTripTest, ABooksExportImportedIntoANewBookGivesTheSameBook)
{
    // Each book is made from the template and links a public database of its own (the default fee
    // table lives there); the first is filled through the importer and the model.
    const auto book = [this](const QString &Name, std::unique_ptr<testenv::TemplateBook> &Book) {
        ASSERT_TRUE(QDir(folder.path()).mkpath(Name));
        Book = std::make_unique<testenv::TemplateBook>(folder.file(Name));
        ASSERT_TRUE(Book->ok()) << Book->error().toStdString();
        // With one lslink.mdb between them, the second book would show the first one's fee table
        // even if the import had dropped it, so each gets a writable copy.
        const QString link = folder.file(Name + QStringLiteral("/lslink.mdb"));
        ASSERT_TRUE(testenv::copyWritable(testenv::dataDir() + QStringLiteral("/lslink.mdb"), link));
        Book->connection().GetConnection()->attach(link, QStringLiteral("lslink"));
        // These two calls are repeated whenever the current book changes, as at the end of the
        // test: what is kept in memory must come from the book now in use.
        RebuildDicTables();
        InitAcctObjBalance();
    };
    std::unique_ptr<testenv::TemplateBook> source, fresh;
    book(QStringLiteral("source"), source);
    {
        TImport writer;
        writer.SelectAllKinds();
        ASSERT_EQ(writer.ImportXml(everything(), nullptr), 0) << source->logText().toStdString();
        ASSERT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
        // The account is found by name, as the import assigns the ID; trimmed takes off the line
        // break that ends a row of rowsText.
        const std::unique_ptr<TStdAcct> cheques = TStdAcct::CreateByID(
            testenv::rowsText(*source->connection().GetConnection(), QStringLiteral("select ID from TBStdAcct where Name = '甲支票'"))
                .trimmed()
                .toInt());
        ASSERT_NE(cheques, nullptr);
        // Gives at least one account a set Finished flag, so that losing it shows in the
        // comparison.
        ASSERT_TRUE(cheques->SetFinished(true));
    }
    jet::Connection &s = *source->connection().GetConnection();
    // The book holds what the test means it to.
    ASSERT_EQ(testenv::rowsText(s, QStringLiteral("select count(distinct AcctType) from TBStdAcct")), QStringLiteral("15\n"));
    // A kind dropped by the first import would be missing from both books, and the comparison
    // alone would still pass. The expression count(*) > 0 yields 1 for one transaction or many, so
    // only presence is asked for.
    for (const everykind::TRecord &r : everykind::Records)
        ASSERT_EQ(testenv::rowsText(s, QStringLiteral("select count(*) > 0 from TBTransaction where TransType = %1").arg(r.kind)),
                  QStringLiteral("1\n"))
            << r.kind;
    // Here the number counts: the three types together must give exactly 3, so a lost one (2)
    // fails as well as a doubled one (4).
    ASSERT_EQ(testenv::rowsText(s, QStringLiteral("select count(*) from TBTransaction where TransType in (62, 66, 68)")),
              QStringLiteral("3\n"))
        << "the allotment";
    const QStringList before = namedBook(s);
    ASSERT_EQ(exportWith(), 0);

    book(QStringLiteral("fresh"), fresh);
    TImport importer;
    importer.SelectAllKinds();
    // The comparison takes whole tables, so any row the template brings and the export lacks would
    // count as a difference. Clearing therefore comes before the import.
    ASSERT_TRUE(importer.ClearForUpgrade());
    ASSERT_EQ(importer.ImportFromFile(outFile, nullptr), 0) << fresh->logText().toStdString();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    const QStringList after = namedBook(*fresh->connection().GetConnection());
    ASSERT_EQ(after.size(), before.size());
    // EXPECT lets the loop go on, so one run reports every query that differs.
    for (qsizetype i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i]);
    // Both books go before the fixture's own connection becomes current again; the rebuild calls
    // then read from it, so nothing later works with data of a book that is gone.
    fresh.reset();
    source.reset();
    CurrentConnection = &conn;
    RebuildDicTables();
    InitAcctObjBalance();
}

} // namespace
} // namespace round_trip_test
