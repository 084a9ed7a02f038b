// The chart's lines, its paging of categories, the moving of its value axis and the crosshair that
// picks the category under the pointer.
#include "LsChart.h"

#include <QApplication>
#include <QFrame>
#include <QLineSeries>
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
    EXPECT_EQ(chart.PageText(), QStringLiteral("Page 1 of 3"));
    EXPECT_FALSE(chart.PriorPage());
    EXPECT_TRUE(chart.NextPage());
    EXPECT_TRUE(chart.NextPage());
    EXPECT_FALSE(chart.NextPage());
    EXPECT_EQ(chart.Page(), 2);
    EXPECT_EQ(chart.PageCategories(), (QStringList{QStringLiteral("2025-01"), QStringLiteral("2025-02")}));
    EXPECT_EQ(chart.MarkTexts(), (QStringList{QStringLiteral("130.00"), QStringLiteral("140.00")}));
    EXPECT_EQ(chart.PageText(), QStringLiteral("Page 3 of 3"));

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

} // namespace
} // namespace lschart_test
