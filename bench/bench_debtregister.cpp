// The loan register's overview refreshed for a 30-year monthly loan with 120 posted instalments and
// 20 rate changes: the terms, the state and the whole repayment schedule (posted rows, rate changes,
// 240 planned instalments); against the floor measured in the same run: the loan's own schedule
// computation (TDebtAcct::GetRepaySchedule) alone.
#include "DebtRegister.h"

#include "AcctObjBalance.h"
#include "DebtAcct.h"
#include "DebtTrans.h"
#include "DicTable.h"
#include "PriceMemory.h"

#include "BenchBook.h"

#include <QApplication>
#include <QDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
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
        // 600,000.00 borrowed over 30 years, monthly, equal instalments.
        TDebtAcct acct;
        acct.Name = QStringLiteral("房贷");
        acct.CurrType = 1;
        acct.SetCorpusSum(-600000);
        acct.SetRemainSum(-600000);
        acct.SetAnnualRate(0.0588);
        acct.SetPayFreq(1);
        acct.SetTimes(360);
        acct.SetRemainTimes(360);
        acct.SetBeginDate(jetdate::encodeDate(2015, 3, 15));
        acct.SetPayMode(dpmEqualPayment);
        if (!acct.Save())
            throw std::runtime_error("loan not stored");
        loan = acct.ID;
        TDebtBorrow borrow;
        borrow.DebtAcct = loan;
        borrow.CashAcct = 1;
        borrow.SetAmount(Currency::fromUnits(600000));
        borrow.SetTransDate(acct.BeginDate);
        borrow.Save();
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
    int rows = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            TDebtAcct acct;
            acct.Load(b.loan);
            TPayList list;
            acct.GetRepaySchedule(list);
            benchmark::DoNotOptimize(list.data());
        }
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

} // namespace
