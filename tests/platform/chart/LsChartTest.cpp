// The chart's lines, its paging of categories, the moving of its value axis and the crosshair that
// picks the category under the pointer.
#include "LsChart.h"

#include <QApplication>

#include <cmath>
#include <QFontMetricsF>
#include <QFrame>
#include <QRegularExpression>
#include <QLineSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace lschart_test {
namespace {

void pump()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QStringList months(int Count)
{
    QStringList m;
    for (int i = 1; i <= Count; ++i)
        m << QStringLiteral("2024-%1").arg(i, 2, 10, QLatin1Char('0'));
    return m;
}

QList<TLineSeriesData> threeLines(int Count)
{
    QList<double> in, out, bal;
    for (int i = 0; i < Count; ++i) {
        in << 100.0 * (i + 1);
        out << 50.0 * (i + 1) + (i == 1 ? 400 : 0);
        bal << in.last() - out.last();
    }
    return {TLineSeriesData{QStringLiteral("收入"), Qt::green, in, 2, TLineSeriesData::Diamond},
            TLineSeriesData{QStringLiteral("支出"), Qt::red, out, 2, TLineSeriesData::Diamond},
            TLineSeriesData{QStringLiteral("节余"), Qt::blue, bal, 2, TLineSeriesData::Circle}};
}

QList<QLineSeries *> lineSeries(TLsChart &Chart)
{
    QList<QLineSeries *> lines;
    for (QAbstractSeries *s : Chart.chart()->series())
        if (auto *l = qobject_cast<QLineSeries *>(s))
            lines << l;
    return lines;
}

TEST(LsChartLines, ThreeLinesOverTheCategoriesInOrder)
{
    TLsChart chart;
    chart.ShowLines(months(4), threeLines(4), false);
    EXPECT_EQ(chart.SeriesNames(), (QStringList{QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("节余")}));
    const QList<QLineSeries *> lines = lineSeries(chart);
    ASSERT_EQ(lines.size(), 3);
    ASSERT_EQ(lines[2]->count(), 4);
    EXPECT_DOUBLE_EQ(lines[2]->at(1).y(), 200 - 500); // a negative balance is plotted below 0
    EXPECT_DOUBLE_EQ(lines[0]->at(3).x(), 3);
    EXPECT_FALSE(chart.PointsVisible());
    EXPECT_FALSE(lines[0]->pointsVisible());
    EXPECT_EQ(chart.PointCount(), 12);
    EXPECT_LT(chart.ValueAxisMin(), -300);

    chart.AxisMax = 1000 / 0.98;
    chart.ShowLines(months(1), threeLines(1), true);
    EXPECT_TRUE(lineSeries(chart)[0]->pointsVisible());
    EXPECT_DOUBLE_EQ(chart.ValueAxisMax(), 1000 / 0.98);
}

TEST(LsChartPaging, CategoriesGoNAPageAndTheAxisMovesByATenth)
{
    TLsChart chart;
    chart.PageSize = 6;
    QList<double> values;
    for (int i = 1; i <= 14; ++i)
        values << i * 10.0;
    chart.ShowBars(months(12) << QStringLiteral("2025-01") << QStringLiteral("2025-02"),
                   {TBarSeriesData{QStringLiteral("收入"), Qt::darkCyan, values}});
    EXPECT_EQ(chart.PageCount(), 3);
    EXPECT_EQ(chart.PageCategories(), months(6));
    EXPECT_EQ(chart.PointCount(), 6);
    EXPECT_EQ(chart.PageText(), QStringLiteral("第1页/共3页"));
    EXPECT_FALSE(chart.PriorPage());
    EXPECT_TRUE(chart.NextPage());
    EXPECT_TRUE(chart.NextPage());
    EXPECT_FALSE(chart.NextPage());
    EXPECT_EQ(chart.Page(), 2);
    EXPECT_EQ(chart.PageCategories(), (QStringList{QStringLiteral("2025-01"), QStringLiteral("2025-02")}));
    EXPECT_EQ(chart.MarkTexts(), (QStringList{QStringLiteral("130.00"), QStringLiteral("140.00")}));
    EXPECT_EQ(chart.PageText(), QStringLiteral("第3页/共3页"));

    const double lo = chart.ValueAxisMin(), hi = chart.ValueAxisMax();
    ASSERT_GT(hi, lo);
    chart.ShiftValueAxis(0.1);
    EXPECT_DOUBLE_EQ(chart.ValueAxisMin(), lo + (hi - lo) * 0.1);
    EXPECT_DOUBLE_EQ(chart.ValueAxisMax(), hi + (hi - lo) * 0.1);
    chart.ShiftValueAxis(-0.1);
    EXPECT_NEAR(chart.ValueAxisMin(), lo, 1e-9);
    EXPECT_EQ(chart.Page(), 2) << "moving the axis keeps the page";

    // Without a page size every category shows, as before.
    TLsChart all;
    all.ShowBars(months(12), {TBarSeriesData{QStringLiteral("收入"), Qt::darkCyan, values.mid(0, 12)}});
    EXPECT_EQ(all.PointCount(), 12);
    EXPECT_EQ(all.PageCount(), 1);
    EXPECT_TRUE(all.PageText().isEmpty());
}

TEST(LsChartCrosshair, TheEdgesPickTheFirstAndLastCategory)
{
    TLsChart chart;
    chart.Crosshair = true;
    chart.resize(600, 400);
    chart.show();
    chart.ShowLines(months(5), threeLines(5), false);
    pump();
    QList<int> moved;
    QObject::connect(&chart, &TLsChart::CrosshairMoved, &chart, [&moved](int Index) { moved << Index; });
    const QRectF plot = chart.PlotRect();
    ASSERT_GT(plot.width(), 100);
    const double y = plot.center().y();
    chart.TrackPointer(QPointF(plot.left(), y));
    chart.TrackPointer(QPointF(plot.right(), y));
    chart.TrackPointer(QPointF(plot.left() + plot.width() / 4 * 1.4, y)); // nearer to the second than the third
    chart.TrackPointer(QPointF(plot.left() + plot.width() / 4 * 1.6, y));
    ASSERT_EQ(moved.count(), 4);
    EXPECT_EQ(moved[0], 0);
    EXPECT_EQ(moved[1], 4);
    EXPECT_EQ(moved[2], 1);
    EXPECT_EQ(moved[3], 2);
    ASSERT_TRUE(chart.IdxLine());
    EXPECT_TRUE(chart.IdxLine()->isVisible());
    EXPECT_EQ(chart.IdxLine()->objectName(), QStringLiteral("IdxLine"));
    EXPECT_EQ(chart.IdxLine()->width(), 1);
    EXPECT_NEAR(chart.IdxLine()->height(), plot.height(), 1);

    chart.TrackPointer(QPointF(plot.right() + 5, y)); // outside: the panel is cleared, the line hidden
    ASSERT_EQ(moved.count(), 5);
    EXPECT_EQ(moved[4], -1);
    EXPECT_FALSE(chart.IdxLine()->isVisible());

    // One category: the crosshair stays off.
    chart.ShowLines(months(1), threeLines(1), true);
    pump();
    moved.clear();
    chart.TrackPointer(chart.PlotRect().center());
    EXPECT_EQ(moved.count(), 0);
    EXPECT_FALSE(chart.IdxLine()->isVisible());
}

// The value axis labels as drawn: at every multiple of the tick interval within the range when the
// ticks follow an interval, else at the fixed ticks.
QList<double> axisTicks(TLsChart &Chart)
{
    QList<double> ticks;
    for (QAbstractAxis *a : Chart.chart()->axes(Qt::Vertical))
        if (auto *y = qobject_cast<QValueAxis *>(a)) {
            if (y->tickType() == QValueAxis::TicksDynamic) {
                for (double v = std::ceil((y->min() - y->tickAnchor()) / y->tickInterval() - 1e-9) * y->tickInterval() + y->tickAnchor();
                     v <= y->max() + 1e-9; v += y->tickInterval())
                    ticks << v;
            } else {
                for (int i = 0; i < y->tickCount(); ++i)
                    ticks << y->min() + (y->max() - y->min()) * i / (y->tickCount() - 1);
            }
        }
    return ticks;
}

// 1, 2 or 5 times a power of ten.
bool roundStep(double Step)
{
    if (!(Step > 0))
        return false;
    const double mantissa = Step / std::pow(10.0, std::floor(std::log10(Step) + 1e-12));
    return std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 || std::abs(mantissa - 5) < 1e-9;
}

TEST(LsChartAxis, TicksAreRoundStepsFromZeroWhateverTheRange)
{
    struct Case
    {
        const char *name;
        double axisMax; // 0: the range follows the data
        QList<double> values;
    };
    const Case cases[] = {{"set by a page", 10881.63 / 0.98, {10881.63, 5000}},
                          {"a trend's maximum", 21327.0 / 0.98, {21327, 100}},
                          {"following the data", 0, {11559.246, 3.5}},
                          {"cents", 0, {0.37, 0.05}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLsChart chart;
        chart.AxisMax = c.axisMax;
        chart.ShowLines({QStringLiteral("一月"), QStringLiteral("二月")},
                        {TLineSeriesData{QStringLiteral("收入"), Qt::green, c.values, 2, TLineSeriesData::Diamond}}, false);
        if (c.axisMax > 0) {
            EXPECT_DOUBLE_EQ(chart.ValueAxisMax(), c.axisMax); // the range stays the page's
        }
        const QList<double> ticks = axisTicks(chart);
        ASSERT_GE(ticks.size(), 3);
        const double step = ticks.at(1) - ticks.at(0);
        EXPECT_TRUE(roundStep(step)) << step;
        for (double t : ticks)
            EXPECT_NEAR(std::remainder(t, step), 0, step * 1e-9) << t;
    }
}

TEST(LsChartBars, TheMarkOverABarIsTheAmountToTheCent)
{
    TLsChart chart;
    chart.ShowBars({QStringLiteral("本月")}, {TBarSeriesData{QStringLiteral("收入"), Qt::green, {11559.246}},
                                             TBarSeriesData{QStringLiteral("支出"), Qt::red, {0.005}}});
    auto *bars = qobject_cast<QBarSeries *>(chart.chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->barSets().size(), 2);
    EXPECT_DOUBLE_EQ(bars->barSets().at(0)->at(0), 11559.25);
    EXPECT_DOUBLE_EQ(bars->barSets().at(1)->at(0), 0.01);
    EXPECT_EQ(chart.MarkTexts(), (QStringList{QStringLiteral("11,559.25"), QStringLiteral("0.01")}));
}

// The marks over the bars read as the reports print amounts, and a mark that would overprint
// another is left out: low bars side by side (a daily report's) give marks at the same height.
TEST(LsChartBars, MarksAreGroupedAmountsAndNeverOverprintEachOther)
{
    TLsChart chart;
    chart.resize(360, 200);
    chart.show();
    chart.ShowBars({QStringLiteral("1日"), QStringLiteral("2日"), QStringLiteral("3日")},
                   {TBarSeriesData{QStringLiteral("收入"), Qt::green, {16075.9, 37300, 19873.56}},
                    TBarSeriesData{QStringLiteral("支出"), Qt::red, {14120.01, 37200, -2227.66}}});
    pump();
    const QStringList shown = chart.BarMarksShown();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QStringLiteral("16,075.90"));
    static const QRegularExpression grouped(QStringLiteral("^-?[0-9]{1,3}(,[0-9]{3})*\\.[0-9]{2}$"));
    for (const QString &mark : shown)
        EXPECT_TRUE(grouped.match(mark).hasMatch()) << mark.toStdString();
    const QList<QRectF> rects = chart.BarMarkRects();
    for (qsizetype i = 0; i < rects.size(); ++i)
        for (qsizetype j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(rects[i].intersects(rects[j])) << shown[i].toStdString() << " over " << shown[j].toStdString();
    EXPECT_LT(shown.size(), 6); // at this size some marks cannot all be shown
    // The chart's own labels are off: they would read "16075.9".
    auto *bars = qobject_cast<QBarSeries *>(chart.chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    EXPECT_FALSE(bars->isLabelsVisible());

    // Wide enough, every mark shows.
    chart.resize(1200, 600);
    pump();
    EXPECT_EQ(chart.BarMarksShown().size(), 6) << chart.BarMarksShown().join(QLatin1Char(' ')).toStdString();
}

// 42 months on one line chart: every n-th month is labelled in full, none elided.
TEST(LsChartLines, MonthLabelsAreThinnedToFitNotElided)
{
    TLsChart chart;
    chart.resize(700, 400);
    chart.show();
    QStringList many;
    for (int i = 0; i < 42; ++i)
        many << QStringLiteral("%1-%2").arg(2021 + i / 12).arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
    QList<double> values;
    for (int i = 0; i < 42; ++i)
        values << 100.0 * i;
    chart.ShowLines(many, {TLineSeriesData{QStringLiteral("收入"), Qt::green, values}}, false);
    pump();
    const QStringList shown = chart.CategoryLabelsShown();
    ASSERT_GE(shown.size(), 4);
    EXPECT_LT(shown.size(), 42);
    EXPECT_EQ(shown.first(), many.first());
    for (const QString &label : shown)
        EXPECT_TRUE(many.contains(label)) << label.toStdString();
    // Each shown label has the room of the categories up to the next.
    const int step = int(many.indexOf(shown.value(1)));
    const double room = chart.chart()->plotArea().width() / 41.0 * step;
    EXPECT_GE(room, QFontMetricsF(TLsChart::ChartFont()).horizontalAdvance(many.first()));
    const QString out = qEnvironmentVariable("LARKSPEND_SHOT_DIR");
    if (!out.isEmpty())
        chart.grab().save(out + QStringLiteral("/MonthLabels.png"));
    // Wider, more labels.
    chart.resize(1400, 400);
    pump();
    EXPECT_GT(chart.CategoryLabelsShown().size(), shown.size());
}

TEST(LsChartPie, TheMarksOfSmallSlicesDoNotOverlap)
{
    TLsChart chart;
    chart.resize(700, 420);
    chart.show();
    // Two large slices and seven small ones side by side.
    chart.ShowSlices({{QStringLiteral("食品"), 5000}, {QStringLiteral("房租"), 3000}, {QStringLiteral("书报"), 40},
                      {QStringLiteral("邮寄"), 30}, {QStringLiteral("打车"), 30}, {QStringLiteral("水果"), 20},
                      {QStringLiteral("烟酒"), 20}, {QStringLiteral("上网"), 10}, {QStringLiteral("其它"), 10}},
                     true);
    pump();
    const QList<QRectF> rects = chart.PieLabelRects();
    ASSERT_EQ(rects.size(), 9);
    const QRectF scene = chart.chart()->mapRectToScene(chart.chart()->rect());
    for (int i = 0; i < rects.size(); ++i) {
        EXPECT_TRUE(scene.contains(rects[i])) << i;
        for (int j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(rects[i].intersects(rects[j])) << i << " and " << j;
    }
    // Turning the pie takes its marks along, still apart.
    chart.RotatePie(90);
    const QList<QRectF> turned = chart.PieLabelRects();
    EXPECT_NE(turned, rects);
    for (int i = 0; i < turned.size(); ++i)
        for (int j = i + 1; j < turned.size(); ++j)
            EXPECT_FALSE(turned[i].intersects(turned[j])) << i << " and " << j;
    // Without marks there is none to place.
    chart.ShowSlices({{QStringLiteral("一个很长很长的名称"), 1}}, false);
    EXPECT_TRUE(chart.PieLabelRects().isEmpty());
}

} // namespace
} // namespace lschart_test
