// The register overview's pie: which items get a slice, the "其它" slice, the marks and the title
// without data.
#include "PieFrame.h"

#include <QtMath>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPieSeries>
#include <QTemporaryDir>
#include <QPieSlice>
#include <QSet>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

struct PieCase
{
    const char *Label;
    QList<RPieDataItem> Items; // added in this order
    QStringList Slices;        // display names in drawing order
    QList<double> Values;
    bool Marks;
};

QString name(int i) { return QStringLiteral("项目%1").arg(i); }

// Twelve items valued 1..12, added smallest first.
QList<RPieDataItem> twelve(int keepValue = 0)
{
    QList<RPieDataItem> items;
    for (int v = 1; v <= 12; ++v)
        items << RPieDataItem{name(v), double(v), v == keepValue};
    return items;
}

class PieFrameTable : public ::testing::TestWithParam<PieCase>
{
};

TEST_P(PieFrameTable, SlicesInOrder)
{
    const PieCase &c = GetParam();
    TPieFrame frame;
    for (const RPieDataItem &item : c.Items)
        frame.AddData(item.Name, item.Keep, item.Value);
    frame.DrawPie();
    QStringList names;
    QList<double> values;
    for (const TChartPoint &p : frame.Slices())
        names << p.Label, values << p.Value;
    EXPECT_EQ(names, c.Slices);
    EXPECT_EQ(values, c.Values);
    EXPECT_EQ(frame.MarksVisible(), c.Marks);
    EXPECT_EQ(frame.Pie()->PointCount(), c.Slices.size());
    // The chart holds exactly those slices.
    const QList<QAbstractSeries *> series = frame.Pie()->chart()->series();
    ASSERT_EQ(series.size(), 1);
    EXPECT_EQ(static_cast<QPieSeries *>(series[0])->count(), c.Slices.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PieFrameTable,
    ::testing::Values(
        PieCase{"TwelveItemsEightSlicesAndOther",
                twelve(),
                {name(12), name(11), name(10), name(9), name(8), name(7), name(6), name(5), QStringLiteral("其它")},
                {12, 11, 10, 9, 8, 7, 6, 5, 1 + 2 + 3 + 4},
                true},
        PieCase{"KeepInNinthPlaceHasItsOwnSlice",
                twelve(4),
                {name(12), name(11), name(10), name(9), name(8), name(7), name(6), name(5), name(4),
                 QStringLiteral("其它")},
                {12, 11, 10, 9, 8, 7, 6, 5, 4, 1 + 2 + 3},
                true},
        PieCase{"NoOtherForASumOfZero",
                {{QStringLiteral("a"), 9, false}, {QStringLiteral("b"), 8, false}, {QStringLiteral("c"), 7, false},
                 {QStringLiteral("d"), 6, false}, {QStringLiteral("e"), 5, false}, {QStringLiteral("f"), 4, false},
                 {QStringLiteral("g"), 3, false}, {QStringLiteral("h"), 2, false}, {QStringLiteral("i"), 0, false},
                 {QStringLiteral("j"), 0, false}},
                {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                 QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h")},
                {9, 8, 7, 6, 5, 4, 3, 2},
                true},
        PieCase{"NoOtherForANegativeSum",
                {{QStringLiteral("a"), 9, false}, {QStringLiteral("b"), 8, false}, {QStringLiteral("c"), 7, false},
                 {QStringLiteral("d"), 6, false}, {QStringLiteral("e"), 5, false}, {QStringLiteral("f"), 4, false},
                 {QStringLiteral("g"), 3, false}, {QStringLiteral("h"), 2, false}, {QStringLiteral("i"), 1, false},
                 {QStringLiteral("j"), -3, false}},
                {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                 QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h")},
                {9, 8, 7, 6, 5, 4, 3, 2},
                true},
        // "人民币活期存款" is 14 GBK bytes; "五个汉字啊" is 10 and keeps the marks.
        PieCase{"LongNameHidesTheMarks",
                {{QStringLiteral("现金"), 5, false}, {QStringLiteral("人民币活期存款"), 3, false}},
                {QStringLiteral("现金"), QStringLiteral("人民币活期存款")},
                {5, 3},
                false},
        PieCase{"TenBytesKeepTheMarks",
                {{QStringLiteral("五个汉字啊"), 5, false}, {QStringLiteral("abcdefghij"), 3, false}},
                {QStringLiteral("五个汉字啊"), QStringLiteral("abcdefghij")},
                {5, 3},
                true},
        // A long name among the items summed into "其它" draws no slice and leaves the marks on.
        PieCase{"LongNameInOtherKeepsTheMarks",
                {{name(1), 9, false}, {name(2), 8, false}, {name(3), 7, false}, {name(4), 6, false},
                 {name(5), 5, false}, {name(6), 4, false}, {name(7), 3, false}, {name(8), 2, false},
                 {QStringLiteral("人民币活期存款"), 1, false}},
                {name(1), name(2), name(3), name(4), name(5), name(6), name(7), name(8), QStringLiteral("其它")},
                {9, 8, 7, 6, 5, 4, 3, 2, 1},
                true}),
    [](const ::testing::TestParamInfo<PieCase> &info) { return std::string(info.param.Label); });

TEST(PieFrame, TitleShowsOnlyWhenAskedOrWithoutData)
{
    TPieFrame frame;
    frame.PieTitle = QStringLiteral("资产分布");
    frame.AddData(QStringLiteral("现金"), false, 10);
    frame.DrawPie();
    EXPECT_TRUE(frame.TitleLines().isEmpty());
    EXPECT_TRUE(frame.Pie()->Title().isEmpty());

    frame.ShowPieTitle = true;
    frame.DrawPie();
    EXPECT_EQ(frame.TitleLines(), QStringList{QStringLiteral("资产分布")});
    EXPECT_EQ(frame.Pie()->Title(), QStringLiteral("资产分布"));

    // No data: the title shows even when not asked for, with the no-data line under it.
    frame.ShowPieTitle = false;
    frame.ClearPie();
    EXPECT_TRUE(frame.DataList.isEmpty());
    frame.DrawPie();
    EXPECT_EQ(frame.TitleLines(), (QStringList{QStringLiteral("资产分布"), QStringLiteral(" \r无数据")}));
    // Drawn as three lines: the title, a blank line and "无数据".
    EXPECT_EQ(frame.Pie()->Title(), QStringLiteral("资产分布<br> <br>无数据"));
    EXPECT_EQ(frame.Pie()->PointCount(), 0);
    EXPECT_TRUE(frame.Slices().isEmpty());
}

TEST(PieFrame, AddDataKeepsTheKeyAndShowsTheFirstSeparatorAsABlank)
{
    TPieFrame frame;
    const QString key = QStringLiteral("股票") + QChar(4) + QStringLiteral("600000") + QChar(4) + QStringLiteral("x");
    frame.AddData(key, true, 2.5);
    ASSERT_EQ(frame.DataList.size(), 1);
    EXPECT_EQ(frame.DataList[0].Key, key);
    EXPECT_EQ(frame.DataList[0].Item.Name, QStringLiteral("股票 600000") + QChar(4) + QStringLiteral("x"));
    EXPECT_EQ(frame.DataList[0].Item.Value, 2.5);
    EXPECT_TRUE(frame.DataList[0].Item.Keep);
    EXPECT_EQ(frame.OtherName, QStringLiteral("其它"));
    EXPECT_FALSE(frame.ShowPieTitle);
    EXPECT_TRUE(frame.PieTitle.isEmpty());
}

TEST(PieFrame, RedrawReplacesTheSlicesAndUsesOtherName)
{
    TPieFrame frame;
    frame.OtherName = QStringLiteral("其他资产");
    for (int v = 1; v <= 10; ++v)
        frame.AddData(name(v), false, v);
    frame.DrawPie();
    ASSERT_EQ(frame.Slices().size(), 9);
    EXPECT_EQ(frame.Slices().last().Label, QStringLiteral("其他资产"));
    EXPECT_EQ(frame.Slices().last().Value, 3);
    EXPECT_TRUE(frame.Pie()->MarkTexts().last().startsWith(QStringLiteral("其他资产 ")));

    frame.ClearPie();
    frame.AddData(QStringLiteral("现金"), false, 1);
    frame.AddData(QStringLiteral("存款"), false, 3);
    frame.DrawPie();
    EXPECT_EQ(frame.Pie()->MarkTexts(), (QStringList{QStringLiteral("存款 75 %"), QStringLiteral("现金 25 %")}));
    EXPECT_EQ(frame.Pie()->chart()->series().size(), 1);
}

// With hover tips on, the slice under the pointer comes out and its mark is the tip; off, nothing
// moves but the hover is still reported.
TEST(PieFrame, HoveredSliceComesOutWithItsMarkWhenTipsAreOn)
{
    for (bool tips : {true, false}) {
        SCOPED_TRACE(tips);
        TPieFrame frame;
        frame.Pie()->HoverTips = tips;
        frame.AddData(QStringLiteral("现金"), false, 1);
        frame.AddData(QStringLiteral("存款"), false, 3);
        frame.DrawPie();
        QList<std::pair<int, bool>> seen;
        QObject::connect(frame.Pie(), &TLsChart::SliceHovered, [&](int Index, bool On) { seen.append({Index, On}); });
        auto *series = qobject_cast<QPieSeries *>(frame.Pie()->chart()->series().first());
        ASSERT_NE(series, nullptr);
        QPieSlice *second = series->slices().at(1);
        emit series->hovered(second, true);
        EXPECT_EQ(second->isExploded(), tips);
        EXPECT_FALSE(series->slices().at(0)->isExploded());
        EXPECT_EQ(frame.Pie()->HoverText(), tips ? QStringLiteral("现金 25 %") : QString());
        emit series->hovered(second, false);
        EXPECT_FALSE(second->isExploded());
        EXPECT_EQ(frame.Pie()->HoverText(), QString());
        EXPECT_EQ(seen, (QList<std::pair<int, bool>>{{1, true}, {1, false}}));
    }
}

// The chart draws its texts as rich text: names that look like markup (a bold tag, a picture of a
// file) are shown as typed in slices, legend, categories and series, and load no picture.
TEST(LsChart, NamesThatLookLikeMarkupShowAsTyped)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("big.png"));
    QImage big(600, 600, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(picture, "PNG"));
    const QString bold = QStringLiteral("<b>x</b>");
    const QString image = QStringLiteral("<img src=") + picture + QLatin1Char('>');

    // The texts the chart's scene holds, and the tallest of them.
    auto drawn = [](TLsChart &Chart, int &Tallest) {
        Chart.resize(900, 700);
        Chart.show();
        QApplication::processEvents();
        QStringList texts;
        Tallest = 0;
        for (QGraphicsItem *item : Chart.scene()->items()) {
            if (auto *text = dynamic_cast<QGraphicsTextItem *>(item)) {
                texts << text->toPlainText();
                Tallest = std::max(Tallest, qCeil(text->boundingRect().height()));
            } else if (auto *plain = dynamic_cast<QGraphicsSimpleTextItem *>(item)) {
                texts << plain->text(); // the pie's marks: plain text, drawn as given
                Tallest = std::max(Tallest, qCeil(plain->boundingRect().height()));
            }
        }
        return texts.join(QLatin1Char('|'));
    };
    for (const bool marks : {true, false}) {
        SCOPED_TRACE(marks);
        TLsChart pie;
        pie.HoverTips = true;
        pie.ShowSlices({{bold, 1}, {image, 3}}, marks);
        int tallest = 0;
        EXPECT_TRUE(drawn(pie, tallest).contains(bold));
        EXPECT_LT(tallest, 300);
        EXPECT_TRUE(pie.MarkTexts().first().startsWith(bold));
        auto *series = qobject_cast<QPieSeries *>(pie.chart()->series().first());
        ASSERT_NE(series, nullptr);
        emit series->hovered(series->slices().at(0), true);
        EXPECT_TRUE(pie.HoverText().startsWith(bold)) << pie.HoverText().toStdString();
        emit series->hovered(series->slices().at(0), false);
    }
    TLsChart bars;
    bars.ShowBars({bold, image}, {TBarSeriesData{bold, Qt::red, {5, 6}}, TBarSeriesData{image, Qt::blue, {7, 8}}});
    int tallest = 0;
    const QString texts = drawn(bars, tallest);
    EXPECT_GE(texts.count(bold), 2) << texts.toStdString(); // a category and a series
    EXPECT_LT(tallest, 300);
    EXPECT_EQ(bars.SeriesNames(), (QStringList{bold, image}));
}

} // namespace

namespace {

// The labels the value axis of a bar chart writes (none when it writes none).
QStringList valueLabels(TLsChart &Chart)
{
    const QList<QAbstractAxis *> axes = Chart.chart()->axes(Qt::Vertical);
    auto *y = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.first());
    if (!y || !y->isVisible() || !y->labelsVisible())
        return {};
    QStringList labels;
    const int n = y->tickCount();
    for (int i = 0; i < n; ++i) {
        const double v = y->min() + (y->max() - y->min()) * i / (n - 1);
        labels << QString::asprintf(y->labelFormat().toLatin1().constData(), v);
    }
    return labels;
}

struct AxisCase
{
    const char *name;
    QList<double> values;
};

class BarAxis : public ::testing::TestWithParam<AxisCase>
{
};

// No two labels of the value axis read alike; a chart without amounts writes none at all.
TEST_P(BarAxis, LabelsAreDistinctOrAbsent)
{
    const AxisCase &c = GetParam();
    TLsChart bars;
    bars.ShowBars({QStringLiteral("本月")}, {TBarSeriesData{QStringLiteral("收入"), Qt::green, {c.values.at(0)}},
                                            TBarSeriesData{QStringLiteral("支出"), Qt::red, {c.values.at(1)}}});
    const QStringList labels = valueLabels(bars);
    if (c.values.at(0) == 0 && c.values.at(1) == 0) {
        EXPECT_TRUE(labels.isEmpty()) << labels.join(QLatin1Char(',')).toStdString();
        return;
    }
    ASSERT_GE(labels.size(), 2);
    EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size()) << labels.join(QLatin1Char(',')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Amounts, BarAxis,
                         ::testing::Values(AxisCase{"Nothing", {0, 0}}, AxisCase{"Cents", {0.5, 0.2}},
                                           AxisCase{"Small", {3, 1}}, AxisCase{"Large", {30500, 8606.65}}),
                         [](const ::testing::TestParamInfo<AxisCase> &I) { return std::string(I.param.name); });

} // namespace
