// The loan register's overview refreshed for a 30-year monthly loan with 120 posted instalments and
// 20 rate changes: the terms, the state and the whole repayment schedule (posted rows, rate changes,
// 240 planned instalments); against the floor measured in the same run: the rows the schedule is
// made from (terms, rate changes, posted lines) read by bare statements of their own.
//
// The loan register page itself (nothing stood in for) on a copy of the large generated book with a
// loan of many instalments added, each against its floor in the same iteration:
// - BM_DebtRegisterPage_FirstOpenOnNewConnection: the page made, refreshed and painted at its newest
//   row with its footer right after the book's connection was opened again (the first click on the
//   register after the start); floor: on a new bare SQLite connection, the newest screen of each of
//   the loan's two sides read in its index's order (no sort) and the footer's two sums;
// - BM_DebtRegisterPage_OpenAgain: the same page refreshed and painted again (warm); floor: the same
//   on a connection that has read them before.
// LARKSPEND_BENCH_LARGE sets the book's transactions (default 100000; the 1,000,000 book is made once
// into the build tree and reused), LARKSPEND_BENCH_LOAN the loan's instalments (default 20000).
// LARKSPEND_BENCH_TRACE prints the statements of the first open's last iteration with their times.
#include "DebtRegister.h"

#include "AcctObjBalance.h"
#include "DebtAcct.h"
#include "DebtTrans.h"
#include "DicTable.h"
#include "PriceMemory.h"

#include "BenchBook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

QApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_debtregister";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *a = new QApplication(argc, argv);
    return *a;
}

// A loan of Corpus borrowed into the cash account 1 on Begin, repaid monthly in equal instalments
// over 30 years at Rate: its account (into acct) and the borrowing, both stored.
void storeLoan(TDebtAcct &acct, const QString &Name, double Corpus, double Rate, TDateTime Begin)
{
    acct.Name = Name;
    acct.CurrType = 1;
    acct.SetCorpusSum(-Corpus);
    acct.SetRemainSum(-Corpus);
    acct.SetAnnualRate(Rate);
    acct.SetPayFreq(1);
    acct.SetTimes(360);
    acct.SetRemainTimes(360);
    acct.SetBeginDate(Begin);
    acct.SetPayMode(dpmEqualPayment);
    if (!acct.Save())
        throw std::runtime_error("loan not stored");
    TDebtBorrow borrow;
    borrow.DebtAcct = acct.ID;
    borrow.CashAcct = 1;
    borrow.SetAmount(Currency::fromDouble(Corpus));
    borrow.SetTransDate(Begin);
    if (!borrow.Save())
        throw std::runtime_error("borrowing not stored");
}

struct Book : BenchBook
{
    std::unique_ptr<TPriceMemory> prices;
    int loan = 0;
    Book() : BenchBook(QStringLiteral("debt.mdb"))
    {
        open();
        prices = std::make_unique<TPriceMemory>();
        prices->Load();
        PriceMemory = prices.get();
        TLsQuery q;
        q.ExecSQL(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (1, '工资卡', 2, 1)"));
        RebuildDicTables();
        InitAcctObjBalance();
        TDebtAcct acct;
        storeLoan(acct, QStringLiteral("房贷"), 600000, 0.0588, jetdate::encodeDate(2015, 3, 15));
        loan = acct.ID;
        for (int i = 0; i < 20; ++i)
            acct.SaveRate(0.0588 - 0.001 * (i % 7), jetdate::fromDate(QDate(2015, 9, 1).addMonths(i * 6)));
        for (int i = 0; i < 120; ++i) {
            TDebtAcct now;
            now.Load(loan);
            double principal = 0, interest = 0;
            now.GetCurrentPayment(principal, interest);
            TDebtStagePay pay;
            pay.DebtAcct = loan;
            pay.CashAcct = 1;
            pay.SetPrincipal(Currency::fromDouble(std::round(principal * 100) / 100));
            pay.SetInterest(Currency::fromDouble(std::round(interest * 100) / 100));
            pay.SetTransDate(now.GetNextPayDate());
            if (!pay.Save())
                throw std::runtime_error("instalment not stored");
        }
        ReloadAcctObjBalance();
    }
};

Book &book()
{
    static Book b;
    return b;
}

std::vector<double> pageTimes, floorTimes;

void BM_DebtRegister_OverviewRefresh(benchmark::State &state)
{
    app();
    Book &b = book();
    registers::TDealFm::DealOptionFileOverride() = QDir::temp().filePath(QStringLiteral("bench-debt-DealOption.ini"));
    registers::TDebtRegisterFm page;
    page.PageId = b.loan;
    page.resize(1000, 700);
    page.SetPage(1);
    page.RefreshData(); // the page's creation is not what a refresh costs
    BareBook bare(b.file);
    int rows = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // The rows the schedule is made from: the loan's terms, its rate changes, and its posted
        // principal and interest lines by date.
        benchmark::DoNotOptimize(bare.read("SELECT * FROM TBDebtAcct WHERE AcctID=?1", {double(b.loan)}));
        // Read bare, in the order of the indexes they come through (the loan's account and date); putting
        // them in order is the page's own work.
        benchmark::DoNotOptimize(bare.read("SELECT * FROM TBDebtRate WHERE AcctID=?1", {double(b.loan)}));
        benchmark::DoNotOptimize(bare.read("SELECT c.TransDate, c.Amount, d.Amount FROM TBStatement AS c LEFT JOIN TBStatement AS d "
                                           "ON d.TransID=c.TransID AND d.AcctID=-1 AND d.CategoryID IN (52,53) WHERE c.AcctID=?1",
                                           {double(b.loan)}));
        floorTimes.push_back(seconds(start));
        start = std::chrono::steady_clock::now();
        page.RefreshData();
        rows = page.StagePayList->topLevelItemCount();
        pageTimes.push_back(seconds(start));
        state.SetIterationTime(pageTimes.back());
    }
    state.counters["floor_ms"] = median(floorTimes) * 1e3;
    state.counters["page_ms"] = median(pageTimes) * 1e3;
    state.counters["schedule_rows"] = rows;
}
BENCHMARK(BM_DebtRegister_OverviewRefresh)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

// --- the page on the large book ---------------------------------------------------------------------

constexpr int Screen = 40; // rows of one screen of the grid

int Transactions() { return benchSize("LARKSPEND_BENCH_LARGE", 100000); }
int LoanRows() { return benchSize("LARKSPEND_BENCH_LOAN", 20000); }

// Runs SQL on a bare connection; throws when SQLite refuses it.
void bareExec(sqlite3 *Db, const QString &Sql)
{
    char *error = nullptr;
    if (sqlite3_exec(Db, Sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// The columns of a table but those named in Skip, joined by commas and each prefixed by Prefix.
QString columnsOf(sqlite3 *Db, const char *Table, const QStringList &Skip, const QString &Prefix)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(Db, QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(Table)).toUtf8().constData(), -1, &stmt,
                       nullptr);
    QStringList names;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        if (!Skip.contains(name, Qt::CaseInsensitive))
            names << Prefix + name;
    }
    sqlite3_finalize(stmt);
    return names.join(QLatin1Char(','));
}

// A copy of the large book with a loan borrowed from the cash account and repaid in LoanRows()
// instalments, four a day, each with its interest line: one instalment posted through the loan's
// own transaction, the rest copies of its rows on later days.
struct LargeLoanBook : BenchBook
{
    std::unique_ptr<TPriceMemory> prices;
    int loan = 0;
    LargeLoanBook() : BenchBook(QStringLiteral("LoanLarge.ls4"), MadeByCaller)
    {
        QFile::remove(file);
        if (!QFile::copy(LargeBookFile(Transactions()), file)
            || !QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner))
            throw std::runtime_error("cannot copy the large book");
        open();
        prices = std::make_unique<TPriceMemory>();
        prices->Load();
        PriceMemory = prices.get();
        RebuildDicTables();
        InitAcctObjBalance();
        TDebtAcct acct;
        storeLoan(acct, QStringLiteral("长期房贷"), 5000000, 0.049, jetdate::encodeDate(2008, 1, 2));
        loan = acct.ID;
        TDebtPay pay;
        pay.DebtAcct = loan;
        pay.CashAcct = 1;
        pay.SetPrincipal(Currency::fromUnits(200));
        pay.SetInterest(Currency::fromDouble(31.5));
        pay.SetTransDate(acct.BeginDate + 1);
        if (!pay.Save())
            throw std::runtime_error("loan rows not stored");
        connection.Close();
        {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            const QString last = QString::number(pay.ID);
            bareExec(db, QStringLiteral("BEGIN"));
            bareExec(db, QStringLiteral("CREATE TEMP TABLE Copies AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                                        "i+1 FROM n WHERE i<%1) SELECT i FROM n")
                             .arg(LoanRows() - 1));
            const QString head = columnsOf(db, "TBTransaction", {QStringLiteral("ID"), QStringLiteral("TDate")}, QString());
            bareExec(db, QStringLiteral("INSERT INTO TBTransaction (%1,TDate) SELECT %2,t.TDate+(n.i/4) FROM Copies n, "
                                        "TBTransaction t WHERE t.ID=%3 ORDER BY n.i")
                             .arg(head, columnsOf(db, "TBTransaction", {QStringLiteral("ID"), QStringLiteral("TDate")},
                                                  QStringLiteral("t.")),
                                  last));
            const QString skip[] = {QStringLiteral("ID"), QStringLiteral("TransID"), QStringLiteral("TransDate")};
            bareExec(db, QStringLiteral("INSERT INTO TBStatement (TransID,TransDate,%1) SELECT t.ID,t.TDate,%2 FROM "
                                        "TBTransaction t, TBStatement s WHERE t.ID>%3 AND s.TransID=%3 ORDER BY t.ID, s.ID")
                             .arg(columnsOf(db, "TBStatement", {skip[0], skip[1], skip[2]}, QString()),
                                  columnsOf(db, "TBStatement", {skip[0], skip[1], skip[2]}, QStringLiteral("s.")), last));
            bareExec(db, QStringLiteral("COMMIT"));
            bareExec(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            sqlite3_close(db);
        }
        connection.Open();
        RebuildDicTables();
        InitAcctObjBalance();
    }
};

LargeLoanBook &largeBook()
{
    static LargeLoanBook b;
    return b;
}

// The floor's statements, bare, on a connection of their own.
struct BareLoan
{
    sqlite3 *db = nullptr;
    int loan;
    BareLoan(const QString &File, int Loan) : loan(Loan)
    {
        sqlite3_open_v2(QFile::encodeName(File).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    ~BareLoan() { sqlite3_close(db); }
    qint64 run(const char *Sql, int *FirstID = nullptr)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, Sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_bind_int(stmt, 1, loan);
        sqlite3_bind_int(stmt, 2, Screen);
        qint64 n = 0;
        double sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (FirstID && n == 0)
                *FirstID = sqlite3_column_int(stmt, 0);
            sum += ReadRow(stmt);
            ++n;
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(sum);
        return n;
    }
    // The list's last screen with the lines and the kind's name it joins (each line found by its
    // transaction): the newest rows of each side of the loan, a screen of each, read bare in the
    // order of that side's account, date and number index (newest first: no sort); which of the two
    // screens' rows make the page's screen is the page's own work.
    qint64 screen()
    {
        static const QByteArray columns = "SELECT a.ID,a.TDate,a.TransType,a.AcctNo1,a.AcctNo2,a.Sum1,a.Sum2,a.Description,"
                                          "a.PersonID,a.FIID,c.Amount,d.Amount,b.Name FROM TBTransaction a LEFT JOIN "
                                          "TBTransType b ON b.ID=a.TransType LEFT JOIN TBStatement c ON c.TransID=a.ID AND "
                                          "+c.AcctID=?1 LEFT JOIN TBStatement d ON d.TransID=a.ID AND +d.AcctID=-1 AND "
                                          "+d.CategoryID IN (52,53) ";
        static const QByteArray first = columns + "WHERE a.AcctNo1=?1 ORDER BY a.TDate DESC, a.ID DESC LIMIT ?2";
        static const QByteArray second = columns + "WHERE a.AcctNo2=?1 AND (a.AcctNo1 IS NULL OR a.AcctNo1<>a.AcctNo2) "
                                                   "ORDER BY a.TDate DESC, a.ID DESC LIMIT ?2";
        return run(first.constData()) + run(second.constData());
    }
    // The number of the loan's newest transaction (the page's newest row), for the check only.
    int newest()
    {
        int id = 0;
        run("SELECT a.ID FROM TBTransaction a WHERE a.AcctNo1=?1 OR a.AcctNo2=?1 ORDER BY a.TDate DESC, a.ID DESC LIMIT 1", &id);
        return id;
    }
    // The footer: the principal and the interest summed (an aggregate without grouping or sorting,
    // cheaper than stepping the rows out).
    qint64 sums()
    {
        return run("SELECT sum(c.Amount),sum(d.Amount) FROM TBTransaction a LEFT JOIN TBStatement c ON c.TransID=a.ID AND "
                   "+c.AcctID=?1 LEFT JOIN TBStatement d ON d.TransID=a.ID AND +d.AcctID=-1 AND +d.CategoryID IN (52,53) "
                   "WHERE a.AcctNo1=?1 OR a.AcctNo2=?1");
    }
};

std::unique_ptr<registers::TDebtRegisterFm> newLoanPage(int Loan)
{
    registers::TDealFm::DealOptionFileOverride() = QDir::temp().filePath(QStringLiteral("bench-debt-DealOption.ini"));
    auto page = std::make_unique<registers::TDebtRegisterFm>();
    page->PageId = Loan;
    page->resize(1000, 700);
    page->show();
    return page;
}

// The page painted once as the screen shows it (the grid's rows, the balance columns and the footer):
// repaint paints the window at once; a grab would paint all of it a second time into a new picture.
qint64 paint(registers::TDebtRegisterFm &Page)
{
    Page.repaint();
    QApplication::processEvents();
    return Page.width() + Page.EditEXp->text().size() + Page.EditInc->text().size();
}

// The newest list row is the one above the new row that an editing grid appends.
bool atNewestRow(registers::TDebtRegisterFm &Page, int NewestID)
{
    for (int r = Page.Rows.StoredCount() - 1; r >= 0 && r >= Page.Rows.StoredCount() - 2; --r)
        if (Page.Rows.Value(r, QStringLiteral("ID")).toInt() == NewestID)
            return Page.Rows.CurrentRow() >= r;
    return false;
}

void reportLoanPage(benchmark::State &state, const std::vector<double> &Floor, const std::vector<double> &Page, int Rows)
{
    state.counters["floor_ms"] = median(Floor) * 1e3;
    state.counters["page_ms"] = median(Page) * 1e3;
    state.counters["goal_ms"] = 2 * median(Floor) * 1e3 + 20;
    state.counters["list_rows_read"] = Rows;
    state.counters["loan_rows"] = LoanRows();
    state.counters["transactions"] = Transactions();
}

void BM_DebtRegisterPage_FirstOpenOnNewConnection(benchmark::State &state)
{
    app();
    LargeLoanBook &b = largeBook();
    int newest = 0;
    {
        BareLoan bare(b.file, b.loan);
        newest = bare.newest();
    }
    std::vector<double> floor, page;
    int rows = 0;
    int traced = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            BareLoan bare(b.file, b.loan);
            benchmark::DoNotOptimize(bare.screen());
            benchmark::DoNotOptimize(bare.sums());
        }
        floor.push_back(seconds(start));

        b.connection.Close();
        b.connection.Open();
        TraceStatements(b.connection.GetConnection()->handle(), ++traced == state.max_iterations);
        start = std::chrono::steady_clock::now();
        auto p = newLoanPage(b.loan);
        p->RefreshData();
        benchmark::DoNotOptimize(paint(*p));
        page.push_back(seconds(start));
        state.SetIterationTime(page.back());
        rows = p->Rows.Source() ? p->Rows.Source()->FetchedCount() : 0;
        if (!atNewestRow(*p, newest)) {
            state.SkipWithError("the page is not at the newest row");
            break;
        }
    }
    reportLoanPage(state, floor, page, rows);
}
BENCHMARK(BM_DebtRegisterPage_FirstOpenOnNewConnection)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

void BM_DebtRegisterPage_OpenAgain(benchmark::State &state)
{
    app();
    LargeLoanBook &b = largeBook();
    auto p = newLoanPage(b.loan);
    p->RefreshData();
    paint(*p);
    BareLoan bare(b.file, b.loan);
    const int newest = bare.newest();
    bare.screen();
    bare.sums();
    std::vector<double> floor, page;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bare.screen());
        benchmark::DoNotOptimize(bare.sums());
        floor.push_back(seconds(start));

        start = std::chrono::steady_clock::now();
        p->RefreshData();
        benchmark::DoNotOptimize(paint(*p));
        page.push_back(seconds(start));
        state.SetIterationTime(page.back());
        if (!atNewestRow(*p, newest)) {
            state.SkipWithError("the page is not at the newest row");
            break;
        }
    }
    reportLoanPage(state, floor, page, p->Rows.Source() ? p->Rows.Source()->FetchedCount() : 0);
}
BENCHMARK(BM_DebtRegisterPage_OpenAgain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

} // namespace
