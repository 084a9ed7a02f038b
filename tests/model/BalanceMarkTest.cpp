// The checkpoint of the lines' sums kept in the book: the balance cache and the balance reads that
// take it, with the lines it does not cover, give exactly what a read of every line gives, after
// whatever this program or another connection writes; a write that could change a covered line
// leaves no valid checkpoint, also one that comes while a checkpoint is being made; a read-only book
// is read as before and gets none.
#include "ModelBook.h"
#include "TransTestData.h"

#include "AcctObjBalance.h"
#include "BalanceLines.h"
#include "BalanceMark.h"
#include "ReadParts.h"
#include "ReportSet.h"
#include "Statistic.h"
#include "StdTransaction.h"
#include "TransType.h"

#include "JetConnection.h"
#include "JetDate.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

namespace balance_mark_test {

namespace {

using namespace modeltest;

// Accounts (kind, currency): cash (1, RMB), current (2, USD), stocks (8, RMB), funds (10, RMB),
// hidden cash (1, RMB, hidden), an insurance policy that is no saving (13, RMB).
constexpr int Cash = 1, Dollars = 2, Stocks = 3, Funds = 4, Hidden = 5, Policy = 6;
constexpr int Rmb = 1, Usd = 2, Share = 100, Warrant = 105;

class BalanceMarkBook : public ModelBook
{
protected:
    void SetUp() override
    {
        ModelBook::SetUp();
        if (HasFatalFailure())
            return;
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType, HideFlag) VALUES (1, '现金', 1, 1, 0), "
                              "(2, '美元活期', 2, 2, 0), (3, '股票账户', 8, 1, 0), (4, '基金账户', 10, 1, 0), "
                              "(5, '旧钱包', 1, 1, 1), (6, '意外险', 13, 1, 0)"));
        native(QStringLiteral("INSERT INTO TBInsure (AcctID, AsSave) VALUES (6, 0)"));
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES "
                              "(100, 3, '浦发银行'), (105, 3, '认购权证')"));
        today = jetdate::today();
        cover = balancemark::CoverDay(today);
    }
    // Every read of every line in parts side by side, as on a large book.
    const readparts::TPartsForTests parts{3};
    void TearDown() override
    {
        balancelines::DropBalancePrefetch();
        SetAcctBalanceCacheLink({});
        ModelBook::TearDown();
    }
    sqlite3 *db() { return conn.GetConnection()->handle(); }

    // A recorded transaction saved through the transaction base.
    int save(TStdTransaction &t, TDateTime Date, int Person, int Kind, const std::vector<TStatement> &Lines)
    {
        t.Category.TransType = quint8(Kind);
        t.PersonID = Person;
        t.SetTransDate(Date);
        t.Statements.Clear();
        for (const TStatement &line : Lines)
            t.Statements.Add(line);
        EXPECT_TRUE(t.Save());
        return t.ID;
    }
    int add(TDateTime Date, int Person, int Kind, const std::vector<TStatement> &Lines)
    {
        TStdTransaction t;
        return save(t, Date, Person, Kind, Lines);
    }
    // Loads transaction ID afresh, as the registers do, changes it and saves it.
    void edit(int ID, TDateTime Date, int Person, int Kind, const std::vector<TStatement> &Lines)
    {
        TStdTransaction t;
        ASSERT_TRUE(t.Load(ID));
        save(t, Date, Person, Kind, Lines);
    }
    // Transactions of every sort on Date, N telling them apart: income and spending in two
    // currencies and for two persons, a share bought with its cost, a fund, a warrant given up with
    // its category-23 line, the hidden account, the policy that holds nothing. Returns the first ID.
    int writeDay(TDateTime Date, int N)
    {
        const int first = add(Date, 0, TTT_Inc, {makeLine(Cash, 101, Rmb, 100 + N), makeLine(-1, 101, Rmb, -100 - N)});
        add(Date, 2, TTT_Exp, {makeLine(Dollars, 102, Usd, -0.37 * N - 1), makeLine(-1, 102, Usd, 0.37 * N + 1)});
        add(Date, 3, TTT_Exp, {makeLine(Cash, 102, Rmb, -12.5), makeLine(-1, 102, Rmb, 12.5)});
        add(Date, 2, 13, {makeLine(Stocks, 0, Share, 100 * N, 1000.1234 * N), makeLine(Stocks, 0, Rmb, -1000.1234 * N)});
        add(Date, 0, 17, {makeLine(Funds, 0, Rmb, -50), makeLine(Funds, 0, Share, 7.77, 50)});
        add(Date, 2, TTT_ExertionRightNo, {makeLine(Stocks, 23, Warrant, -10, -3.3), makeLine(Stocks, 23, Rmb, 1.1)});
        add(Date, 0, TTT_Inc, {makeLine(Hidden, 101, Rmb, 9), makeLine(Policy, 101, Rmb, 4)});
        return first;
    }
    void writeBook()
    {
        writeDay(cover - 400, 1);
        writeDay(cover - 35, 2);
        writeDay(cover, 3); // the last day a checkpoint covers
        writeDay(cover + 1, 4);
        writeDay(today, 5);
        writeDay(today + 20, 6);
    }

    balancemark::TMark mark()
    {
        balancemark::TMark m;
        EXPECT_TRUE(balancemark::ReadMark(db(), m));
        return m;
    }
    // The balance cache's standard load; Make as the open's.
    std::string load(bool Make = false)
    {
        TAcctObjBalance c;
        c.SQLText = AcctObjBalanceLoadSQL(today);
        c.MakeMark = Make;
        c.Refresh();
        return itemsText(c);
    }
    std::string fullLoad()
    {
        const balancemark::TIgnoreForTests everyLine;
        return load();
    }
    void makeMark()
    {
        load(true);
        ASSERT_TRUE(mark().Valid());
    }
    static std::string itemsText(const TAcctObjBalance &c)
    {
        TAcctObjBalanceItemList items;
        c.CopyItemsTo(items);
        std::string text;
        for (const auto &[key, item] : items)
            text += QStringLiteral("%1/%2 %3 %4 %5 %6 %7 %8 %9\n")
                        .arg(item->AcctID)
                        .arg(item->TransObjectID)
                        .arg(item->LastSum, 0, 'f', 4)
                        .arg(item->CurrenctSum, 0, 'f', 4)
                        .arg(item->LastCost, 0, 'f', 4)
                        .arg(item->Counts)
                        .arg(item->Name, item->CurrName, item->TransName)
                        .toStdString();
        return text;
    }

    // The reads of the balance reports: the period of this month (which a checkpoint serves), the
    // assets up to today (the home page's), periods that begin in what a checkpoint covers (its
    // lines in the period read again), the whole book's period (all its lines in the period), an
    // end that lies in what a checkpoint covers (read line by line), and filters of accounts and
    // persons.
    struct Read
    {
        const char *what;
        double begin, end;
        unsigned which;
        QString accounts, persons;
    };
    std::vector<Read> reads() const
    {
        const unsigned all = TBalanceRows::UpTo | TBalanceRows::Period | TBalanceRows::Asset | TBalanceRows::SecuCash;
        return {{"this month", cover + 1, today, all, {}, {}},
                {"assets", 0, today, TBalanceRows::Asset, {}, {}},
                {"a year", cover - 60, today + 30, all, {}, {}},
                {"from the last covered day", cover, today, all, {}, {}},
                {"the whole book", cover - 1000, today + 30, all, {}, {}},
                {"from the first line's day", cover - 400, today, all, {}, {}},
                {"ended before", cover - 60, cover - 10, all, {}, {}},
                {"accounts and a person", cover + 1, today + 30, all, QStringLiteral("1,3"), QStringLiteral("2")},
                {"a year of accounts and a person", cover - 60, today, all, QStringLiteral("1,3"), QStringLiteral("2")}};
    }
    std::string balances(const Read &R, bool Prefetch = false)
    {
        TReportSet set;
        set.SetBeginDate(R.begin);
        set.SetEndDate(R.end);
        set.AcctSetString = R.accounts;
        set.PersonSetStr = R.persons;
        TStatistic stat;
        if (Prefetch)
            stat.PrefetchBalances(set, R.which);
        TBalanceRows rows;
        EXPECT_TRUE(stat.ReadBalances(set, R.which, rows));
        std::string out;
        for (const QList<TBalanceRow> *list : {&rows.UpToRows, &rows.PeriodRows, &rows.AssetRows, &rows.SecuCashRows}) {
            for (const TBalanceRow &r : *list)
                out += QStringLiteral("%1 %2/%3/%4 %5 %6\n")
                           .arg(r.AcctName)
                           .arg(r.AcctId)
                           .arg(r.PersonID)
                           .arg(r.TransObjectID)
                           .arg(r.Bala, 0, 'f', 4)
                           .arg(r.HoldCost, 0, 'f', 4)
                           .toStdString();
            out += "--\n";
        }
        return out;
    }
    std::string fullBalances(const Read &R)
    {
        const balancemark::TIgnoreForTests everyLine;
        return balances(R);
    }
    // The month balances as the asset trend reads them: from a begin (the book's first day) to an
    // end, with a person filter.
    struct MonthRead
    {
        const char *what;
        double begin, end;
        QString persons;
    };
    std::vector<MonthRead> monthReads() const
    {
        return {{"from the first line's day", cover - 400, today + 30, {}},
                {"from the first line's day to today", cover - 400, today, {}},
                {"from before the first line", cover - 1000, today, {}},
                {"from after the first line", cover - 60, today, {}},
                {"ended in what a checkpoint covers", cover - 400, cover - 10, {}},
                {"a person", cover - 400, today, QStringLiteral("2")}};
    }
    static std::string monthRowText(int Acct, int Type, int Curr, int Person, int Object, int ObjectType, int Month, double Bala)
    {
        return QStringLiteral("%1 %2/%3/%4/%5/%6 %7 %8\n")
            .arg(Month)
            .arg(Acct)
            .arg(Type)
            .arg(Curr)
            .arg(Person)
            .arg(Object)
            .arg(ObjectType)
            .arg(Bala, 0, 'f', 4)
            .toStdString();
    }
    std::string monthBalances(const MonthRead &R)
    {
        TReportSet set;
        set.SetEndDate(R.end);
        set.PersonSetStr = R.persons;
        std::vector<TMonthBalanceRow> rows;
        EXPECT_TRUE(TStatistic().GetMonthBalances(set, R.begin, rows));
        std::string out;
        for (const TMonthBalanceRow &r : rows)
            out += monthRowText(r.AcctID, r.AcctType, r.LocalCurr, r.PersonID, r.TransObjectID, r.ObjectTypeID, r.TransMonth, r.Bala);
        return out;
    }
    // The same rows from the month-balance select.
    std::string selectedMonthBalances(const MonthRead &R)
    {
        TReportSet set;
        set.SetEndDate(R.end);
        set.PersonSetStr = R.persons;
        QString sql;
        TStatistic().GetMonthBalanceSQL(set, sql, R.begin);
        EXPECT_TRUE(q->OpenSQL(sql)) << sql.toStdString();
        std::string out;
        for (q->First(); !q->Eof(); q->Next()) {
            auto field = [&](const char *Name) { return q->FieldByName(QLatin1String(Name)); };
            out += monthRowText(field("AcctId")->AsInteger(), field("AcctType")->AsInteger(), field("LocalCurr")->AsInteger(),
                                field("PersonID")->AsInteger(), field("TransObjectID")->AsInteger(),
                                field("ObjectTypeID")->AsInteger(), field("TransMonth")->AsInteger(), field("Bala")->AsFloat());
        }
        q->Close();
        return out;
    }
    // The income and expense sums per category key and account of the pages that sum them, over
    // the whole book, a year and this month, per person or not, with a person filter, and over
    // periods of covered days alone that do not hold every covered line (lines before them or
    // after them).
    struct SumsRead
    {
        const char *what;
        double begin, end;
        bool byPerson, children;
        QString persons;
    };
    std::vector<SumsRead> sumsReads() const
    {
        return {{"the whole book", cover - 1000, today + 30, false, true, {}},
                {"the whole book per person", cover - 1000, today + 30, true, false, {}},
                {"a year of parents", cover - 60, today, false, false, {}},
                {"this month", cover + 1, today, false, true, {}},
                {"a person", cover - 1000, today, false, true, QStringLiteral("2")},
                {"covered days after the first line", cover - 60, cover, false, true, {}},
                {"the whole book to a covered day", cover - 1000, cover - 10, false, true, {}}};
    }
    const SumsRead &sumsRead(const char *What) const
    {
        static const std::vector<SumsRead> all = sumsReads();
        for (const SumsRead &r : all)
            if (std::string(r.what) == What)
                return r;
        return all.front();
    }
    std::string incomeSums(const SumsRead &R)
    {
        TReportSet set;
        set.SetBeginDate(R.begin);
        set.SetEndDate(R.end);
        set.GroupByPerson = R.byPerson;
        set.ListChild = R.children;
        set.PersonSetStr = R.persons;
        std::vector<TCategoryIncExpSum> rows;
        EXPECT_TRUE(TStatistic().ReadCategoryIncExpSums(set, false, rows));
        std::string out;
        for (const TCategoryIncExpSum &r : rows)
            out += QStringLiteral("%1/%2/%3/%4/%5 %6 %7\n")
                       .arg(r.CType)
                       .arg(r.PersonID)
                       .arg(r.ParentID)
                       .arg(r.CategoryID)
                       .arg(r.AcctID)
                       .arg(r.CName)
                       .arg(r.Sum)
                       .toStdString();
        return out;
    }
    std::string fullIncomeSums(const SumsRead &R)
    {
        const balancemark::TIgnoreForTests everyLine;
        return incomeSums(R);
    }
    // The rows of the summed daily report as its page adds them up from the walk of the lines that
    // may take the checkpoint's sums per category: per kind, parent, category, account and object, a
    // row listed where one of its rows is not 0 (a summed row: one of its lines), the rows of the
    // base currency alone summed ahead; and the name of each kind's group of parent 0, which its
    // first row gives. Summed counts the summed rows.
    std::string summaryRows(const SumsRead &R, const QString &Objects = {}, int *Summed = nullptr)
    {
        TReportSet set;
        set.SetBeginDate(R.begin);
        set.SetEndDate(R.end);
        set.PersonSetStr = R.persons;
        set.ObjSetStr = Objects;
        TStatistic stat;
        stat.SummedObjects = [](int Object) { return Object == Rmb; };
        std::map<std::tuple<int, int, int, int, int>, qint64> rows;
        std::map<int, QString> kindGroupNames;
        int summed = 0;
        EXPECT_TRUE(stat.WalkIncExpLines(set, false, [&](const TIncExpLineSum &Line) {
            summed += Line.Summed ? 1 : 0;
            if (Line.Sum == 0 && Line.NonZeroLines == 0)
                return;
            rows[{Line.CType, Line.ParentID, Line.CategoryID, Line.AcctID, Line.TransObjectID}] += Line.Sum;
            if (Line.ParentID == 0 && !kindGroupNames.count(Line.CType))
                kindGroupNames[Line.CType] = *Line.Name;
        }, IncExpWalkNoPersons | IncExpWalkSelectOrder | IncExpWalkTotals));
        if (Summed)
            *Summed = summed;
        std::string out;
        for (const auto &[key, sum] : rows) {
            const auto &[type, parent, category, acct, object] = key;
            out += QStringLiteral("%1/%2/%3/%4/%5 %6\n").arg(type).arg(parent).arg(category).arg(acct).arg(object).arg(sum).toStdString();
        }
        for (const auto &[type, name] : kindGroupNames)
            out += QStringLiteral("%1 %2\n").arg(type).arg(name).toStdString();
        return out;
    }
    std::string fullSummaryRows(const SumsRead &R, const QString &Objects = {})
    {
        const balancemark::TIgnoreForTests everyLine;
        return summaryRows(R, Objects);
    }
    // The cache's load and every read, also through a prefetch, equal the same read of every line;
    // the month balances equal the rows of their select; the income and expense sums equal those
    // read with every header.
    void expectSameAsFull()
    {
        std::string full = fullLoad();
        EXPECT_EQ(load(), full) << "the balance cache";
        EXPECT_NE(full, "");
        for (const Read &r : reads()) {
            SCOPED_TRACE(r.what);
            const std::string every = fullBalances(r);
            EXPECT_EQ(balances(r), every);
            EXPECT_EQ(balances(r, true), every) << "through a prefetch";
        }
        for (const MonthRead &r : monthReads()) {
            SCOPED_TRACE(r.what);
            EXPECT_EQ(monthBalances(r), selectedMonthBalances(r)) << "the month balances";
        }
        for (const SumsRead &r : sumsReads()) {
            SCOPED_TRACE(r.what);
            const std::string every = fullIncomeSums(r);
            EXPECT_EQ(incomeSums(r), every) << "the income and expense sums";
            EXPECT_NE(every, "");
            for (const QString &objects : {QString(), QString::number(Rmb)})
                EXPECT_EQ(summaryRows(r, objects), fullSummaryRows(r, objects)) << "the summed report's rows " << objects.toStdString();
        }
    }
    // Runs SQL on a connection of its own, as the companion or a plug-in would.
    void otherConnection(const QString &Sql)
    {
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(sqlite3_db_filename(db(), "main"), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        const QByteArray text = Sql.toUtf8();
        EXPECT_EQ(sqlite3_exec(other, text.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << Sql.toStdString() << ": " << sqlite3_errmsg(other);
        sqlite3_close_v2(other);
    }

    TDateTime today = 0;
    double cover = 0;
};

TEST_F(BalanceMarkBook, TheOpenMakesACheckpointThatTheReadsTakeAndThatAddsUpToEveryLine)
{
    writeBook();
    EXPECT_EQ(mark().LastLineID, -1) << "a new book has no checkpoint";
    const std::string before = fullLoad();
    EXPECT_EQ(load(true), before);
    const balancemark::TMark made = mark();
    ASSERT_TRUE(made.Valid());
    EXPECT_EQ(made.LastDay, cover);
    EXPECT_EQ(made.LastLineID, value(QStringLiteral("SELECT max(ID) AS M FROM TBStatement"), QStringLiteral("M")).toLongLong());
    EXPECT_GT(count(QStringLiteral("FROM TBBalanceSums")), 0);
    expectSameAsFull();

    // The reads do take the checkpoint: a sum changed behind the triggers' back shows.
    native(QStringLiteral("UPDATE TBBalanceSums SET Amount=Amount+10000"));
    EXPECT_NE(load(), fullLoad());
    for (const Read &r : reads()) {
        SCOPED_TRACE(r.what);
        if (std::string(r.what) != "ended before") {
            EXPECT_NE(balances(r), fullBalances(r));
        }
    }
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

// Each write of the program, made after a checkpoint: the reads equal those of every line, and a
// write that changed a covered line left the checkpoint invalid (the next open makes a new one).
TEST_F(BalanceMarkBook, AfterEachWriteOfTheProgramTheReadsEqualThoseOfEveryLine)
{
    writeBook();
    const int old = writeDay(cover - 70, 7);
    const int recent = writeDay(cover + 1, 8);
    struct Step
    {
        const char *what;
        std::function<void()> write;
        bool staysValid;
    };
    const std::vector<Step> steps = {
        {"a new transaction", [&] { add(today, 2, TTT_Inc, {makeLine(Cash, 101, Rmb, 5), makeLine(-1, 101, Rmb, -5)}); }, true},
        {"one dated later in this month changed", [&] { edit(recent, today, 0, TTT_Inc, {makeLine(Cash, 101, Rmb, 7)}); }, true},
        {"an old amount changed", [&] { edit(old, cover - 70, 0, TTT_Inc, {makeLine(Cash, 101, Rmb, 1.5), makeLine(-1, 101, Rmb, -1.5)}); }, false},
        {"an old date moved into this month", [&] { edit(old, today, 0, TTT_Inc, {makeLine(Cash, 101, Rmb, 1.5)}); }, false},
        {"an old one moved back before the checkpoint's day", [&] { edit(old, cover - 1, 0, TTT_Inc, {makeLine(Cash, 101, Rmb, 1.5)}); }, true}, // its lines are new
        {"an old person changed", [&] { edit(old + 1, cover - 70, 3, TTT_Exp, {makeLine(Dollars, 102, Usd, -3.59)}); }, false},
        {"an old kind changed to a warrant given up",
         [&] { edit(old + 2, cover - 70, 3, TTT_ExertionRightNo, {makeLine(Stocks, 23, Rmb, -12.5)}); }, false},
        {"an old one deleted",
         [&] {
             TStdTransaction t;
             ASSERT_TRUE(t.Load(old + 3));
             ASSERT_TRUE(t.Delete());
         },
         false},
        {"many new ones, as an import writes them",
         [&] {
             for (int i = 0; i < 30; ++i)
                 add(today - (i % 3), i % 4, i % 2 ? TTT_Inc : TTT_Exp, {makeLine(i % 2 ? Cash : Dollars, 101, i % 2 ? Rmb : Usd, i + 0.01)});
             InitAcctObjBalance();
         },
         true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        makeMark();
        s.write();
        EXPECT_EQ(mark().Valid(), s.staysValid);
        expectSameAsFull();
    }
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

// What another connection writes (the companion, a plug-in) reaches the checkpoint through the
// book's own triggers: each write that could change a covered line leaves none valid, the others
// keep it, and the reads equal those of every line either way.
TEST_F(BalanceMarkBook, AnotherConnectionsWritesInvalidateTheCheckpointWhereTheyMustAndOnlyThere)
{
    writeBook();
    writeDay(cover - 70, 7);
    const QString covered = QStringLiteral("(SELECT min(s.ID) FROM TBStatement s WHERE s.AcctID=%1 AND s.TransDate<=%D "
                                           "AND EXISTS (SELECT 1 FROM TBTransaction h WHERE h.ID=s.TransID))")
                                .arg(Cash);
    const QString coveredTrans = QStringLiteral("(SELECT TransID FROM TBStatement WHERE ID=%1)").arg(covered);
    const QString orphan = QStringLiteral("(SELECT min(TransID) FROM TBStatement s WHERE NOT EXISTS "
                                          "(SELECT 1 FROM TBTransaction h WHERE h.ID=s.TransID))");
    struct Case
    {
        const char *what;
        QString sql;
        bool staysValid;
    };
    const std::vector<Case> cases = {
        {"a new line", QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) "
                                      "VALUES (%1, 1, 1, 3, %D)").arg(coveredTrans), true},
        {"a line's text", QStringLiteral("UPDATE TBStatement SET Description='备注' WHERE ID=%1").arg(covered), true},
        {"a line dated after the checkpoint",
         QStringLiteral("UPDATE TBStatement SET Amount=Amount+1 WHERE ID=(SELECT max(ID) FROM TBStatement WHERE TransDate>%D "
                        "AND ID<=(SELECT LastLineID FROM TBBalanceMark))"), true},
        {"a transaction's text", QStringLiteral("UPDATE TBTransaction SET Description='备注' WHERE ID=%1").arg(coveredTrans), true},
        {"an amount", QStringLiteral("UPDATE TBStatement SET Amount=Amount+1 WHERE ID=%1").arg(covered), false},
        {"a cost", QStringLiteral("UPDATE TBStatement SET Cost=Cost+1 WHERE ID=%1").arg(covered), false},
        {"an account", QStringLiteral("UPDATE TBStatement SET AcctID=%2 WHERE ID=%1").arg(covered).arg(Funds), false},
        {"an object", QStringLiteral("UPDATE TBStatement SET TransObjectID=%2 WHERE ID=%1").arg(covered).arg(Share), false},
        {"a category", QStringLiteral("UPDATE TBStatement SET CategoryID=101 WHERE ID=(SELECT min(s.ID) FROM TBStatement s, "
                                      "TBTransaction h WHERE h.ID=s.TransID AND h.TransType=65 AND s.CategoryID=23 "
                                      "AND s.TransDate<=%D)"), false},
        {"a date out of the checkpoint", QStringLiteral("UPDATE TBStatement SET TransDate=%T WHERE ID=%1").arg(covered), false},
        {"a date into the checkpoint",
         QStringLiteral("UPDATE TBStatement SET TransDate=%D WHERE ID=(SELECT max(ID) FROM TBStatement WHERE TransDate>%D "
                        "AND ID<=(SELECT LastLineID FROM TBBalanceMark))"), false},
        {"a line moved to another transaction",
         QStringLiteral("UPDATE TBStatement SET TransID=(SELECT max(ID) FROM TBTransaction) WHERE ID=%1").arg(covered), false},
        {"a line deleted", QStringLiteral("DELETE FROM TBStatement WHERE ID=%1").arg(covered), false},
        {"a line written with an old ID",
         QStringLiteral("INSERT INTO TBStatement (ID, TransID, AcctID, TransObjectID, Amount, TransDate) SELECT min(s.ID)+1, "
                        "min(s.TransID), 1, 1, 7, %D FROM TBStatement s WHERE NOT EXISTS (SELECT 1 FROM TBStatement t "
                        "WHERE t.ID=s.ID+1) AND s.ID<(SELECT LastLineID FROM TBBalanceMark)"), false},
        {"a person", QStringLiteral("UPDATE TBTransaction SET PersonID=9 WHERE ID=%1").arg(coveredTrans), false},
        {"a kind", QStringLiteral("UPDATE TBTransaction SET TransType=65 WHERE ID=%1").arg(coveredTrans), false},
        {"a transaction's ID",
         QStringLiteral("UPDATE TBTransaction SET ID=(SELECT max(ID)+100 FROM TBTransaction) WHERE ID=%1").arg(coveredTrans), false},
        {"a transaction deleted, its lines left", QStringLiteral("DELETE FROM TBTransaction WHERE ID=%1").arg(coveredTrans), false},
        {"a transaction written for lines without one",
         QStringLiteral("INSERT INTO TBTransaction (ID, TransType, PersonID, TDate) VALUES (%1, 1, 2, %D)").arg(orphan), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makeMark();
        QString sql = c.sql;
        sql.replace(QStringLiteral("%D"), QString::number(cover, 'f', 1)).replace(QStringLiteral("%T"), QString::number(today, 'f', 1));
        otherConnection(sql);
        EXPECT_EQ(mark().Valid(), c.staysValid);
        expectSameAsFull();
    }
}

// A covered line changed between the checkpoint's start and its end, by the book's own connection
// or by another, leaves no valid checkpoint; with nothing changed in between, the checkpoint holds.
TEST_F(BalanceMarkBook, ALineChangedWhileACheckpointIsMadeLeavesNoneValid)
{
    writeBook();
    const QString change = QStringLiteral("UPDATE TBStatement SET Amount=Amount+1 WHERE ID=(SELECT min(ID) FROM TBStatement)");
    for (int by = 0; by < 3; ++by) {
        SCOPED_TRACE(by);
        balancemark::TMark started;
        QString error;
        ASSERT_TRUE(balancemark::Start(db(), cover, started, error)) << error.toStdString();
        EXPECT_FALSE(mark().Valid());
        EXPECT_EQ(count(QStringLiteral("FROM TBBalanceSums")), 0);
        if (by == 1)
            native(change);
        else if (by == 2)
            otherConnection(change);
        balancemark::TSumMap sums;
        bool overflowed = false;
        balancemark::TCoveredSums line;
        line.Add({Cash, 0, Rmb, balancemark::PlainLine}, 10000, 0, overflowed);
        line.AddTo(sums, overflowed);
        EXPECT_EQ(balancemark::Finish(db(), started, sums, {}, error), by == 0) << error.toStdString();
        EXPECT_EQ(mark().Valid(), by == 0);
        EXPECT_EQ(count(QStringLiteral("FROM TBBalanceSums")), by == 0 ? 1 : 0);
    }
    // A checkpoint begun by another open in between: the first one's sums are not stored either.
    balancemark::TMark first, second;
    QString error;
    ASSERT_TRUE(balancemark::Start(db(), cover, first, error));
    ASSERT_TRUE(balancemark::Start(db(), cover, second, error));
    EXPECT_FALSE(balancemark::Finish(db(), first, {}, {}, error));
    EXPECT_FALSE(mark().Valid());
}

// A book opened read-only is read as before, from a valid checkpoint or line by line, and is
// written nothing.
TEST_F(BalanceMarkBook, AReadOnlyBookShowsTheSameFiguresAndIsWrittenNothing)
{
    writeBook();
    makeMark();
    jet::Connection *c = conn.GetConnection();
    const QString file = c->fileName();
    for (bool valid : {true, false}) {
        SCOPED_TRACE(valid);
        if (!valid) {
            c->close();
            c->open(file);
            otherConnection(QStringLiteral("UPDATE TBStatement SET Amount=Amount+1 WHERE ID=(SELECT min(ID) FROM TBStatement)"));
            native(QStringLiteral("DROP TRIGGER TBBalanceMark_TransDelete"));
        }
        c->close();
        c->open(file, {.readOnly = true});
        // The open's step that adds what is missing leaves a read-only book as it is.
        QString error;
        EXPECT_TRUE(balancemark::Ensure(db(), error)) << error.toStdString();
        EXPECT_EQ(count(QStringLiteral("FROM sqlite_master WHERE name='TBBalanceMark_TransDelete'")), valid ? 1 : 0);
        const balancemark::TMark before = mark();
        const QString sums = dumpTable(conn, QStringLiteral("TBBalanceSums"), QStringLiteral("rowid"));
        EXPECT_EQ(before.Valid(), valid);
        const std::string full = fullLoad();
        EXPECT_EQ(load(true), full);
        EXPECT_EQ(mark(), before);
        EXPECT_EQ(dumpTable(conn, QStringLiteral("TBBalanceSums"), QStringLiteral("rowid")), sums);
        for (const Read &r : reads()) {
            SCOPED_TRACE(r.what);
            const std::string every = fullBalances(r);
            EXPECT_EQ(balances(r), every);
        }
    }
    c->close();
    c->open(file);
}

// A read started before the open makes its checkpoint is still taken: the checkpoint changes no
// figure. A line written after it still drops it.
TEST_F(BalanceMarkBook, APrefetchStartedBeforeTheCheckpointIsWrittenIsStillTaken)
{
    writeBook();
    const Read home = reads()[1];
    const std::string every = fullBalances(home);
    TReportSet set;
    set.SetBeginDate(home.begin);
    set.SetEndDate(home.end);
    TStatistic stat;
    stat.PrefetchBalances(set, home.which);
    ASSERT_TRUE(balancelines::HasBalancePrefetch());
    load(true);
    ASSERT_TRUE(mark().Valid());
    TBalanceRows rows;
    ASSERT_TRUE(stat.ReadBalances(set, home.which, rows));
    EXPECT_FALSE(balancelines::HasBalancePrefetch()) << "taken";
    EXPECT_EQ(balances(home), every);

    stat.PrefetchBalances(set, home.which);
    add(today, 0, TTT_Inc, {makeLine(Cash, 101, Rmb, 5)});
    ASSERT_TRUE(stat.ReadBalances(set, home.which, rows));
    EXPECT_FALSE(balancelines::HasBalancePrefetch());
    EXPECT_NE(balances(home), every) << "the line written after the prefetch is counted";
}

// A book without the checkpoint's tables and triggers gets them at its open, and a trigger made
// anew invalidates a checkpoint (lines may have changed while it was missing); a book that has
// them all is written nothing. The template holds the same statements.
TEST_F(BalanceMarkBook, TheTablesAndTriggersAreAddedWhereMissing)
{
    writeBook();
    makeMark();
    const auto schema = [this] {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name LIKE 'TBBalance%' ORDER BY name"))
            .simplified();
    };
    const QString made = schema();
    const int changes = sqlite3_total_changes(db());
    QString error;
    ASSERT_TRUE(balancemark::Ensure(db(), error)) << error.toStdString();
    EXPECT_EQ(sqlite3_total_changes(db()), changes);
    EXPECT_TRUE(mark().Valid());

    native(QStringLiteral("DROP TRIGGER TBBalanceMark_LineUpdate"));
    ASSERT_TRUE(balancemark::Ensure(db(), error)) << error.toStdString();
    EXPECT_FALSE(mark().Valid());
    EXPECT_EQ(schema(), made);

    native(QStringLiteral("DROP TABLE TBBalanceMark; DROP TABLE TBBalanceSums; DROP TRIGGER TBBalanceMark_TransDelete"));
    EXPECT_EQ(load(true), fullLoad()) << "read line by line";
    ASSERT_TRUE(balancemark::Ensure(db(), error)) << error.toStdString();
    conn.GetConnection()->schemaChanged();
    EXPECT_EQ(schema(), made);
    makeMark();
    expectSameAsFull();
}

// The month balances count the lines a checkpoint covers without looking up their headers where
// its sums show every such line of an account and object has a header of an ordinary kind and a
// kept person (one person for a loan, whose lines are summed per person); a line without its
// header, a header without a person and a loan of two persons are looked up line by line. The rows
// equal those of the month-balance select either way.
TEST_F(BalanceMarkBook, MonthBalancesTakeWhatTheCheckpointShowsOfTheCoveredLines)
{
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType, HideFlag) VALUES (7, '房贷', 6, 1, 0), "
                          "(8, '车贷', 6, 1, 0)"));
    constexpr int Loan = 7, CarLoan = 8;
    writeBook();
    add(cover - 100, 2, TTT_Exp, {makeLine(Loan, 102, Rmb, -500), makeLine(-1, 102, Rmb, 500)});
    add(cover - 30, 2, TTT_Exp, {makeLine(Loan, 102, Rmb, -20.5), makeLine(-1, 102, Rmb, 20.5)});
    add(cover + 1, 3, TTT_Exp, {makeLine(Loan, 102, Rmb, -70), makeLine(-1, 102, Rmb, 70)}); // after the checkpoint
    add(cover - 90, 2, TTT_Exp, {makeLine(CarLoan, 102, Rmb, -300), makeLine(-1, 102, Rmb, 300)});
    add(cover - 80, 3, TTT_Exp, {makeLine(CarLoan, 102, Rmb, -40), makeLine(-1, 102, Rmb, 40)});
    const int nobody = add(cover - 50, 2, TTT_Inc, {makeLine(Dollars, 101, Usd, 8), makeLine(-1, 101, Usd, -8)});
    native(QStringLiteral("UPDATE TBTransaction SET PersonID=NULL WHERE ID=%1").arg(nobody));
    makeMark();
    expectSameAsFull();

    // The loan's covered lines take their person from the checkpoint: a person changed there
    // behind the triggers' back shows.
    native(QStringLiteral("UPDATE TBBalanceSums SET PersonID=3 WHERE AcctID=%1").arg(Loan));
    const MonthRead all = monthReads().front();
    EXPECT_NE(monthBalances(all), selectedMonthBalances(all)) << "the checkpoint is taken";
    native(QStringLiteral("UPDATE TBBalanceMark SET Gen=Gen+1"));
    makeMark();
    EXPECT_EQ(monthBalances(all), selectedMonthBalances(all));

    // A covered line whose header is gone (written by another program) is not counted.
    otherConnection(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                                   "VALUES (999999, %1, 0, %2, 123, %3)")
                        .arg(Cash)
                        .arg(Rmb)
                        .arg(cover - 20));
    native(QStringLiteral("UPDATE TBBalanceMark SET Gen=Gen+1")); // a checkpoint that covers it
    makeMark();
    EXPECT_LT(value(QStringLiteral("SELECT max(ID) AS M FROM TBStatement"), QStringLiteral("M")).toLongLong(), mark().LastLineID + 1);
    expectSameAsFull();
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

// The income and expense sums read no header of a covered line where the checkpoint shows every
// covered line of its account and object has one with a person: instalments (looked up by kind)
// count under their kind, lines without their header or category (whose account and object are
// then looked up line by line) count nothing, and a header without a person (covered or not)
// keeps its lines out, as a read of every header does.
TEST_F(BalanceMarkBook, IncomeSumsReadNoHeaderOfACoveredLineWhereTheCheckpointShowsItHasOne)
{
    writeBook();
    add(cover - 100, 2, 37, {makeLine(Cash, 102, Rmb, -80), makeLine(-1, 102, Rmb, 80)});  // instalment paid
    add(cover - 90, 3, 38, {makeLine(Cash, 101, Rmb, 60), makeLine(-1, 101, Rmb, -60)});   // instalment received
    add(cover - 80, 0, 37, {makeLine(Cash, 0, Rmb, -7), makeLine(-1, 0, Rmb, 7)});        // without a category
    otherConnection(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                                   "VALUES (999999, %1, 101, %2, 123, %3)")
                        .arg(Cash)
                        .arg(Rmb)
                        .arg(cover - 20));
    // A line without a category in the policy account, whose transaction has another line.
    const int noCategory = add(cover - 70, 2, TTT_Inc, {makeLine(Policy, 101, Rmb, 5), makeLine(Hidden, 101, Rmb, 6)});
    native(QStringLiteral("UPDATE TBStatement SET CategoryID=NULL WHERE TransID=%1 AND AcctID=%2").arg(noCategory).arg(Policy));
    makeMark();
    expectSameAsFull();

    // The checkpoint is taken: a covered header's person dropped behind the triggers' back shows,
    // also over covered days that do not hold every covered line (their headers are then only
    // looked up by ID).
    native(QStringLiteral("DROP TRIGGER TBBalanceMark_TransUpdate"));
    for (const char *what : {"the whole book", "covered days after the first line", "the whole book to a covered day"}) {
        const SumsRead &read = sumsRead(what);
        ASSERT_STREQ(read.what, what);
        SCOPED_TRACE(what);
        const std::string taken = incomeSums(read), full = fullIncomeSums(read);
        native(QStringLiteral("UPDATE TBTransaction SET PersonID=NULL WHERE ID=(SELECT max(TransID) FROM TBStatement WHERE "
                              "AcctID=%1 AND CategoryID=102 AND TransDate>=%2 AND TransDate<=%3 AND TransID IN (SELECT ID FROM "
                              "TBTransaction WHERE PersonID IS NOT NULL))")
                   .arg(Dollars)
                   .arg(read.begin)
                   .arg(std::min(read.end, cover)));
        EXPECT_NE(fullIncomeSums(read), full) << "a read of every header drops the line";
        EXPECT_EQ(incomeSums(read), taken) << "the checkpoint is taken";
    }
    // A checkpoint made now shows the header without a person: every header is read.
    native(QStringLiteral("UPDATE TBBalanceMark SET Gen=Gen+1"));
    makeMark();
    expectSameAsFull();
    // A header without a person among the lines the checkpoint does not cover.
    const int recent = add(cover + 1, 2, TTT_Inc, {makeLine(Cash, 101, Rmb, 44), makeLine(-1, 101, Rmb, -44)});
    native(QStringLiteral("UPDATE TBTransaction SET PersonID=NULL WHERE ID=%1").arg(recent));
    native(QStringLiteral("UPDATE TBTransaction SET PersonID=2 WHERE PersonID IS NULL AND ID<>%1").arg(recent));
    native(QStringLiteral("UPDATE TBBalanceMark SET Gen=Gen+1"));
    makeMark();
    expectSameAsFull();
    // Headers gone, so that their IDs have gaps: one deleted through the program on the first day
    // (its lines go with it), then one deleted behind the program's back within the covered days
    // of the shorter reads (its lines stay without it).
    {
        TStdTransaction t;
        ASSERT_TRUE(t.Load(int(value(QStringLiteral("SELECT min(ID)+1 AS M FROM TBTransaction"), QStringLiteral("M")).toLongLong())));
        ASSERT_TRUE(t.Delete());
    }
    makeMark();
    expectSameAsFull();
    native(QStringLiteral("DELETE FROM TBTransaction WHERE ID=(SELECT max(TransID) FROM TBStatement WHERE AcctID=%1 AND "
                          "CategoryID=102 AND TransDate=%2)")
               .arg(Cash)
               .arg(cover - 35));
    makeMark();
    expectSameAsFull();
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

} // namespace
} // namespace balance_mark_test

namespace balance_mark_test {
namespace {

// The summed daily report takes the checkpoint's sums per category for the covered lines of the
// ordinary kinds where the period holds every covered line, and reads only the others: after each
// write its rows equal those of every line read, whether the checkpoint stays valid (then the sums
// are taken) or not; instalments, kindless headers and lines without a category count as when read.
TEST_F(BalanceMarkBook, TheSummedReportTakesTheSumsPerCategoryAndReadsOnlyTheLinesTheyDoNotHold)
{
    writeBook();
    add(cover - 100, 2, TTT_DebtStagePay, {makeLine(Cash, 102, Rmb, -80), makeLine(-1, 102, Rmb, 80)});
    add(cover - 90, 3, TTT_DebtStageWithdrawal, {makeLine(Funds, 101, Rmb, 60), makeLine(-1, 101, Rmb, -60)});
    add(cover - 80, 0, TTT_DebtStagePay, {makeLine(Cash, 0, Rmb, -7), makeLine(-1, 0, Rmb, 7)}); // without a category
    // A spending and its refund on another day: a row of 0 that the report lists.
    add(cover - 60, 2, TTT_Exp, {makeLine(Funds, 103, Rmb, -15), makeLine(-1, 103, Rmb, 15)});
    add(cover - 50, 2, TTT_Exp, {makeLine(Funds, 103, Rmb, 15), makeLine(-1, 103, Rmb, -15)});
    // Written by no window of the program (an old book, a damaged one): a header without a kind in
    // the same group as the instalments received, after them in the walk, and a line without a
    // category.
    const int kindless = add(cover - 95, 2, TTT_Inc, {makeLine(Cash, 104, Rmb, 33), makeLine(-1, 104, Rmb, -33)});
    native(QStringLiteral("UPDATE TBTransaction SET TransType=NULL WHERE ID=%1").arg(kindless));
    const int noCategory = add(cover - 70, 2, TTT_Inc, {makeLine(Cash, 101, Rmb, 5), makeLine(Cash, 101, Rmb, 6)});
    native(QStringLiteral("UPDATE TBStatement SET CategoryID=NULL WHERE ID=(SELECT min(ID) FROM TBStatement WHERE TransID=%1)").arg(noCategory));
    const int old = writeDay(cover - 70, 7);
    const int recent = writeDay(cover + 1, 8);
    const SumsRead &whole = sumsRead("the whole book");
    struct Step
    {
        const char *what;
        std::function<void()> write;
        bool staysValid;
    };
    const std::vector<Step> steps = {
        {"nothing written", [] {}, true},
        {"added after it, dated within it",
         [&] { add(cover - 3, 2, TTT_Exp, {makeLine(Cash, 102, Rmb, -4.25), makeLine(-1, 102, Rmb, 4.25)}); }, true},
        {"added after it, dated after it", [&] { add(today, 2, TTT_Inc, {makeLine(Funds, 101, Rmb, 9.5)}); }, true},
        {"an instalment added after it, dated within it",
         [&] { add(cover - 2, 2, TTT_DebtStageWithdrawal, {makeLine(Cash, 101, Rmb, 12), makeLine(-1, 101, Rmb, -12)}); }, true},
        {"one dated after it changed", [&] { edit(recent, today, 0, TTT_Inc, {makeLine(Cash, 104, Rmb, 7)}); }, true},
        {"one dated after it deleted",
         [&] {
             TStdTransaction t;
             ASSERT_TRUE(t.Load(recent + 1));
             ASSERT_TRUE(t.Delete());
         },
         true},
        {"a covered one re-dated after it", [&] { edit(old, today, 0, TTT_Inc, {makeLine(Cash, 101, Rmb, 1.5)}); }, false},
        {"a covered header's person changed", [&] { edit(old + 1, cover - 70, 3, TTT_Exp, {makeLine(Dollars, 102, Usd, -3.59)}); }, false},
        {"a covered header's kind changed to an instalment",
         [&] { edit(old + 2, cover - 70, 3, TTT_DebtStagePay, {makeLine(Cash, 102, Rmb, -12.5)}); }, false},
        {"a covered amount changed", [&] { edit(old + 6, cover - 70, 0, TTT_Inc, {makeLine(Funds, 101, Rmb, 2.25)}); }, false},
        {"a covered one deleted",
         [&] {
             TStdTransaction t;
             ASSERT_TRUE(t.Load(old + 4));
             ASSERT_TRUE(t.Delete());
         },
         false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        makeMark();
        s.write();
        ASSERT_EQ(mark().Valid(), s.staysValid);
        for (const QString &objects : {QString(), QString::number(Rmb), QStringLiteral("%1,%2").arg(Rmb).arg(Usd)}) {
            SCOPED_TRACE(objects.toStdString());
            int summed = 0;
            const std::string rows = summaryRows(whole, objects, &summed);
            EXPECT_EQ(rows, fullSummaryRows(whole, objects));
            // The dollar account's covered lines are read, the others summed.
            EXPECT_EQ(summed > 0, s.staysValid) << "the sums are taken while the checkpoint is valid";
        }
    }
    // Sums per category that another writer left disagreeing with the checkpoint's, and a book
    // whose checkpoint was made before the sums per category existed: neither is taken.
    makeMark();
    native(QStringLiteral("DELETE FROM TBBalanceCatSums WHERE Amount>0"));
    int summed = 0;
    EXPECT_EQ(summaryRows(whole, {}, &summed), fullSummaryRows(whole));
    EXPECT_EQ(summed, 0);
    native(QStringLiteral("DROP TABLE TBBalanceCatSums"));
    QString error;
    ASSERT_TRUE(balancemark::Ensure(db(), error)) << error.toStdString();
    conn.GetConnection()->schemaChanged();
    EXPECT_FALSE(mark().Valid()) << "made before the sums per category";
    EXPECT_EQ(summaryRows(whole, {}, &summed), fullSummaryRows(whole));
    EXPECT_EQ(summed, 0);
    makeMark();
    EXPECT_EQ(summaryRows(whole, {}, &summed), fullSummaryRows(whole));
    EXPECT_GT(summed, 0);
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

} // namespace
} // namespace balance_mark_test
