// Report pages over long periods and on their own defaults, on books written by the program's own
// writers: a daily report of more pages than the preview lays out at first shows, as the reader
// pages through it, the same pages and figures as the same report laid out whole, and prints every
// page; a print or an export stopped through its progress writes nothing; the comparison opens on
// the same period a year back.
#include "WrittenBook.h"

#include "ProgressUnit.h"
#include "ReportExport.h"
#include "RowProgress.h"
#include "RptAcctCapitalDetail.h"
#include "RptCompareIncExp.h"
#include "RptIncExp.h"
#include "RptYearIncExp.h"
#include "WriteFailures.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPrintPreviewWidget>
#include <QThread>
#include <QToolButton>

#include <map>

namespace report_on_demand_test {
namespace {

using namespace writtenbook;
using namespace reports;

// The printed lines of one page: the visible texts of each row, trimmed, joined by "|", a red text
// marked "!".
QStringList pageLines(TReportDoc &Doc, int Page)
{
    std::map<int, QStringList> rows;
    for (const TPlacedMemo &m : Doc.PageMemos(Page))
        if (!m.Memo.Text.trimmed().isEmpty())
            rows[m.Top] << m.Memo.Text.trimmed() + (m.Memo.FontColor == QColor(Qt::red) ? QStringLiteral("!") : QString());
    QStringList out;
    for (const auto &[top, cells] : rows)
        out << cells.join(QLatin1Char('|'));
    return out;
}

QString money(qint64 Yuan) { return FormatAmount(2, true, double(Yuan)) + (Yuan < 0 ? QStringLiteral("!") : QString()); }

class OnDemand : public WrittenBook
{
protected:
    // Lines of the two years 2023 and 2024 on a cash and a bank account: incomes of salary and bonus,
    // expenses of meals, fruit and food itself, whole yuan; the expected sums kept per account and kind.
    void writeLines(int Count)
    {
        cash = account(1, QStringLiteral("现金"));
        bank = account(2, QStringLiteral("活期"));
        const int categories[] = {Salary, Meals, Bonus, Fruit, Food};
        for (int i = 0; i < Count; ++i) {
            const int acct = i % 3 == 0 ? bank : cash;
            const int category = categories[i % 5];
            const bool income = category == Salary || category == Bonus;
            const qint64 amount = 10 + i % 97;
            incExp(acct, category, day(2023, 1, 1) + i * 730 / Count, double(amount),
                   QStringLiteral("第%1笔").arg(i % 13));
            (income ? incomeOf : expenseOf)[acct] += income ? amount : -amount;
            if (category == Meals || category == Fruit)
                children += -amount;
        }
    }
    TRptIncExpFm *dailyReport()
    {
        auto *page = newPage<TRptIncExpFm>();
        TReportSet &s = *page->ReportSet;
        s.DateSectIndex = PeriodCustom;
        s.SetBeginDate(day(2023, 1, 1));
        s.SetEndDate(day(2024, 12, 31));
        s.ListDetail = true;
        s.Showdescribe = true;
        s.ListCategory = 2; // parents, children and the parents' totals
        s.GroupByAcct = true;
        page->OptionsChanged();
        return page;
    }

    int cash = 0, bank = 0;
    std::map<int, qint64> incomeOf, expenseOf;
    qint64 children = 0;
};

// Counts the progress windows shown while it lives.
class ProgressWindowsShown : public QObject
{
public:
    ProgressWindowsShown() { qApp->installEventFilter(this); }
    ~ProgressWindowsShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *Object, QEvent *Event) override
    {
        if (Event->type() == QEvent::Show && qobject_cast<TProgressForm *>(Object))
            ++shown;
        return false;
    }
    int shown = 0;
};

// A page made in a moment shows no progress window (showing one paints the page while its report
// is still empty); its report is there.
TEST_F(OnDemand, APageMadeInAMomentShowsNoProgressWindow)
{
    writeLines(300);
    const std::pair<const char *, std::function<TReportFormFm *()>> pages[] = {
        {"daily", [&] { return dailyReport(); }},
        {"yearly", [&]() -> TReportFormFm * {
             auto *page = newPage<TRptYearIncExpFm>();
             page->ReportSet->SetBeginDate(day(2023, 1, 1));
             page->ReportSet->SetEndDate(day(2023, 12, 31));
             return page;
         }},
        {"cash flow", [&]() -> TReportFormFm * {
             auto *page = newPage<TRptAcctCapitalDetailFm>();
             page->ReportSet->DateSectIndex = PeriodCustom;
             page->ReportSet->SetBeginDate(day(2023, 1, 1));
             page->ReportSet->SetEndDate(day(2024, 12, 31));
             return page;
         }},
    };
    for (const auto &[name, make] : pages) {
        SCOPED_TRACE(name);
        ProgressWindowsShown seen;
        TReportFormFm *page = make();
        page->show();
        page->RefreshData();
        reporttest::pump();
        EXPECT_EQ(seen.shown, 0);
        EXPECT_GT(page->ReportView->pageCount(), 0);
        EXPECT_GT(page->Report.PageMemos(0).size(), 3);
    }
}

// Work that runs a while shows the window at its next block, moves it on at a later block and hides
// it at its end.
TEST(RowProgress, ShowsItsWindowOnceTheWorkHasRunAWhileAndHidesItAtTheEnd)
{
    ProgressWindowsShown seen;
    {
        TRowProgress progress(QStringLiteral("准备报表数据..."), 10);
        progress.Step(10);
        EXPECT_EQ(ProgressForm, nullptr); // at once: no window
        QThread::msleep(TRowProgress::DelayMs + 50);
        progress.Step(15);
        EXPECT_EQ(ProgressForm, nullptr); // between blocks
        progress.Step(20);
        ASSERT_NE(ProgressForm, nullptr);
        EXPECT_EQ(ProgressForm->RzPanel1()->text(), QStringLiteral("  准备报表数据..."));
        EXPECT_EQ(ProgressForm->RzProgressBar()->value(), 20);
        EXPECT_EQ(ProgressForm->RzProgressBar()->maximum(), 30); // the count is not known: a block ahead
        QThread::msleep(TRowProgress::MoveMs + 20);
        progress.Step(30, 100);
        EXPECT_EQ(ProgressForm->RzProgressBar()->value(), 30);
        EXPECT_EQ(ProgressForm->RzProgressBar()->maximum(), 100);
    }
    EXPECT_EQ(ProgressForm, nullptr);
    EXPECT_EQ(seen.shown, 1);
}

TEST_F(OnDemand, AReportOfManyPagesShowsAsItIsPagedWhatItsWholeLayoutShows)
{
    writeLines(4600);
    TRptIncExpFm *page = dailyReport();
    page->show();
    page->RefreshData();
    reporttest::pump();
    TReportDoc &doc = page->Report;
    ASSERT_FALSE(doc.AllLaidOut()); // only the pages near the first are laid out
    const int held = page->ReportView->pageCount();
    EXPECT_EQ(held, doc.PagesLaidOut());
    EXPECT_TRUE(page->lbPageCount->text().contains(QStringLiteral("已排出%1页").arg(held))) << page->lbPageCount->text();

    // The reader pages to the end; each page is read as the preview has it then.
    std::map<int, QStringList> seen;
    seen[1] = pageLines(doc, 0);
    for (int guard = 0; guard < 1000; ++guard) {
        const int current = page->ReportView->currentPage();
        if (current >= page->ReportView->pageCount() && doc.AllLaidOut())
            break;
        page->Spnext->click();
        reporttest::pump();
        const int now = page->ReportView->currentPage();
        ASSERT_EQ(now, current + 1);
        seen[now] = pageLines(doc, now - 1);
    }
    ASSERT_TRUE(doc.AllLaidOut());
    const int pages = doc.PageCount();
    EXPECT_GT(pages, held);
    EXPECT_EQ(page->ReportView->pageCount(), pages);
    EXPECT_EQ(page->lbPageCount->text(), QStringLiteral("第%1页，共%1页").arg(pages));
    ASSERT_EQ(int(seen.size()), pages);

    // The same report laid out whole at once.
    TRptIncExpFm *whole = dailyReport();
    whole->BuildReport();
    whole->Report.Paginate();
    ASSERT_EQ(whole->Report.PageCount(), pages);
    QStringList all;
    for (int p = 0; p < pages; ++p) {
        EXPECT_EQ(seen[p + 1], pageLines(whole->Report, p)) << "page " << p + 1;
        all << pageLines(whole->Report, p);
    }

    // Every group row carries the sum of its lines, also across page breaks.
    auto has = [&](const QString &Line) { return all.contains(Line); };
    for (int acct : {cash, bank}) {
        const QString name = acct == cash ? QStringLiteral("现金") : QStringLiteral("活期");
        EXPECT_TRUE(has(name + QLatin1Char('|') + money(incomeOf[acct] + expenseOf[acct]) + QStringLiteral("|人民币"))) << name;
    }
    EXPECT_TRUE(has(QStringLiteral("收入小计:|") + money(incomeOf[cash] + incomeOf[bank]) + QStringLiteral("|人民币")));
    EXPECT_TRUE(has(QStringLiteral("支出小计:|") + money(expenseOf[cash] + expenseOf[bank]) + QStringLiteral("|人民币")));
    const qint64 total = incomeOf[cash] + incomeOf[bank] + expenseOf[cash] + expenseOf[bank];
    EXPECT_TRUE(has(QStringLiteral("合计:|") + money(total) + QStringLiteral("|人民币")));
    qint64 childTotals = 0; // the food parents' "合计" rows hold their children and their own lines
    qint64 ownFood = 0;
    for (const QString &line : std::as_const(all)) {
        const QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() != 3 || cells[2] != QStringLiteral("人民币"))
            continue;
        QString figure = cells[1];
        figure.remove(QLatin1Char('!')).remove(QLatin1Char(','));
        const qint64 value = qint64(std::llround(figure.toDouble())); // signed, red or not
        if (cells[0] == QStringLiteral("食品酒水合计"))
            childTotals += value;
        else if (cells[0] == QStringLiteral("食品酒水"))
            ownFood += value;
    }
    EXPECT_EQ(childTotals - ownFood, children);

    // The print goes through every page, those the preview never laid out too.
    page->sbtnPrint->click();
    EXPECT_EQ(reporttest::pdfPages(pdf), pages);
}

TEST_F(OnDemand, APrintOrExportStoppedThroughItsProgressWritesNothing)
{
    writeLines(400);
    TRptIncExpFm *page = dailyReport();
    page->BuildReport();
    TReportDoc &doc = page->Report;
    ASSERT_GT(doc.PageCount(), 5);
    int asked = 0;
    doc.Progress = [&](int Done, int) {
        ++asked;
        return Done < 3; // "中止" after three pages
    };
    const QString sheet = folder.path() + QStringLiteral("/stopped.xls"), paper = folder.path() + QStringLiteral("/stopped.pdf");
    EXPECT_FALSE(ExportReportFile(doc, sheet));
    EXPECT_FALSE(QFile::exists(sheet));
    EXPECT_EQ(asked, 4);
    EXPECT_FALSE(ExportReportPdf(doc, paper));
    EXPECT_FALSE(QFile::exists(paper));
    doc.Progress = [](int, int) { return true; };
    EXPECT_TRUE(ExportReportFile(doc, sheet));
    EXPECT_TRUE(ExportReportPdf(doc, paper));
    EXPECT_EQ(reporttest::pdfPages(paper), doc.PageCount());
}

TEST_F(OnDemand, TheComparisonOpensOnTheSamePeriodAYearBack)
{
    today = day(2024, 3, 20);
    const int acct = account(1, QStringLiteral("现金"));
    incExp(acct, Meals, day(2024, 3, 5), 80);
    incExp(acct, Meals, day(2023, 3, 9), 30);
    incExp(acct, Meals, day(2022, 3, 9), 1000); // in neither period
    auto *page = newPage<TRptCompareIncExpFm>();
    const TReportSet &s = *page->ReportSet;
    EXPECT_EQ(s.DateSectIndex2, PeriodLastYear);
    EXPECT_EQ(s.GetBeginDate2(), day(2023, 3, 1));
    EXPECT_EQ(s.GetEndDate2(), day(2023, 3, 31));
    page->show();
    page->RefreshData();
    reporttest::pump();
    EXPECT_EQ(page->CbDateSect2->currentText(), QStringLiteral("去年同期"));
    QStringList all;
    for (int p = 0; p < page->Report.PageCount(); ++p)
        all << pageLines(page->Report, p);
    EXPECT_TRUE(all.contains(QStringLiteral("总计|-80.00!|-30.00!|-50.00!"))) << all.join(QLatin1Char('\n')).toStdString();
}

class ReportExportDisk : public OnDemand, public ::testing::WithParamInterface<int>
{
};

// Every failed write of an exported report (".xls") or of its PDF over an older one: the export
// fails and the older file stays.
TEST_P(ReportExportDisk, EveryFailedWriteKeepsTheOlderFile)
{
    writeLines(60);
    TRptIncExpFm *page = dailyReport();
    page->BuildReport();
    TReportDoc &doc = page->Report;
    for (const bool pdf : {false, true}) {
        const QString file = folder.path() + (pdf ? QStringLiteral("/报表.pdf") : QStringLiteral("/报表.xls"));
        testenv::writeAll(file, "older report");
        const auto write = [&] { return pdf ? ExportReportPdf(doc, file) : ExportReportFile(doc, file); };
        const int failed = testenv::FailEveryCall(GetParam(), write, [&](int At) {
            EXPECT_EQ(testenv::readAll(file), QByteArray("older report")) << pdf << " call " << At;
        });
        EXPECT_GE(failed, 3);
        EXPECT_NE(testenv::readAll(file), QByteArray("older report"));
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, ReportExportDisk, ::testing::Values(ENOSPC, EIO));

} // namespace
} // namespace report_on_demand_test
