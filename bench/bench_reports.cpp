// The report document and the report page base, offscreen: a 10,000-row document laid out on its
// pages with page 1 painted (the work every report page does before its first preview page shows),
// and a page of the base built to its first preview page with the same rows. The report pages of
// the reports subsystem add their own cases on the generated books of BenchBook.h.
#include "ReportDoc.h"
#include "ReportForm.h"

#include "ThemeUI.h"

#include "ReportSet.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

constexpr int Rows = 10000;

QApplication &application()
{
    static std::unique_ptr<QApplication> app;
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_reports";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        CreateThemeHolder();
        std::atexit([] { std::_Exit(0); }); // the figures are printed by then
    }
    return *app;
}

// A report of Rows rows of four cells, every seventh amount negative, under a title and heads.
void fill(reports::TReportDoc &Doc)
{
    using namespace reports;
    TReportRow title;
    title.Height = 30;
    title.Cells << TextCell(QStringLiteral("日常收支表"), 0, Doc.ContentWidth(), BandTitle, Qt::AlignCenter, 14);
    Doc.AddTitleRow(title);
    TReportRow head;
    int left = 0;
    for (const char *caption : {"日期", "收支项目", "账户", "金额"}) {
        head.Cells << TextCell(QString::fromUtf8(caption), left, 170, BandHead);
        left += 180;
    }
    Doc.AddHeadRow(head);
    for (int i = 0; i < Rows; ++i) {
        TReportRow row;
        const QString date =
            QStringLiteral("2024-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        row.Cells << TextCell(date, 0, 170) << TextCell(QStringLiteral("早午晚餐%1").arg(i % 40), 180, 170)
                  << TextCell(QStringLiteral("工资卡"), 360, 170)
                  << AmountCell(i % 7 == 0 ? -12.5 * i : 3.25 * i, 540, 170);
        Doc.AddRow(row);
    }
}

class TBenchReportFm : public reports::TReportFormFm
{
public:
    void SetDefaultOptions() override { ReportSet->ReportIndex = 1; }
    void BuildReport() override
    {
        TReportFormFm::BuildReport();
        fill(Report);
        ShowReport();
    }
};

void BM_DocumentPaginateAndPaintFirstPage(benchmark::State &state)
{
    application();
    QImage page(reports::TReportDoc::A4Width, reports::TReportDoc::A4Height, QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        reports::TReportDoc doc;
        fill(doc);
        page.fill(Qt::white);
        state.ResumeTiming();
        doc.Paginate();
        QPainter painter(&page);
        doc.PaintPage(painter, 0, 1.0);
        painter.end();
        benchmark::DoNotOptimize(doc.PageCount());
    }
    state.counters["rows"] = Rows;
}
BENCHMARK(BM_DocumentPaginateAndPaintFirstPage)->Unit(benchmark::kMillisecond);

void BM_ReportPageToFirstPreviewPage(benchmark::State &state)
{
    application();
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        auto page = std::make_unique<TBenchReportFm>();
        page->CreateReport();
        page->resize(1000, 700);
        page->show();
        page->RefreshData();
        QApplication::processEvents();
        const auto to = std::chrono::steady_clock::now();
        if (page->ReportView->pageCount() < 2) {
            state.SkipWithError("the preview holds no pages");
            break;
        }
        state.counters["pages"] = page->ReportView->pageCount();
        state.SetIterationTime(std::chrono::duration<double>(to - from).count());
        page.reset();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ReportPageToFirstPreviewPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
