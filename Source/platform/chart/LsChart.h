#pragma once
// The chart of the pages and reports: a pie whose marks show the label and the percent, with the
// small slices gathered into one "其它" slice, or bars of up to two named, coloured series over
// named categories, with mark formats, bar width, axis ranges and an axis title. An empty chart is
// titled "无数据". Texts are drawn in "宋体" 9 points (the installed CJK font). The fillers give data;
// the facade owns every QtCharts object.
#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

struct TChartPoint
{
    QString Label;
    double Value = 0;
};

struct TBarSeriesData
{
    QString Name;
    QColor Color;
    QList<double> Values; // one per category
};

class QPieSlice;

class TLsChart : public QChartView
{
    Q_OBJECT
public:
    explicit TLsChart(QWidget *parent = nullptr);

    // Pie options.
    // The largest MaxSlices points become slices, the rest one "其它" slice when their sum is not 0.
    int MaxSlices = 8;
    QString OtherLabel = QStringLiteral("其它");
    // Value format of the marks: thousands and two decimals, negatives in brackets.
    QString ValueFormat = QStringLiteral("#,##0.00;(#,##0.00)");
    // Percent format of the marks: up to two decimals.
    QString PercentFormat = QStringLiteral("##0.## %");
    QString NoDataTitle = QStringLiteral("无数据");

    // Bar options.
    // The mark over each bar (empty: no marks); "%.2f"-like through QString::number.
    bool ShowBarMarks = true;
    int MarkDecimals = 2;
    double BarWidth = 0.6; // share of the category width
    QString LeftAxisTitle = QStringLiteral("金额");
    // Both 0: the range follows the data (with 0 always included).
    double AxisMin = 0, AxisMax = 0;

    // Removes every series and axis; the title becomes empty.
    void Clear();
    // The title is rich text (the caller escapes stored text in it); every other text the chart is
    // given is plain and drawn as given.
    void SetTitle(const QString &Title);
    QString Title() const;

    // A pie over the points (sized by the absolute value, largest first); marks are hidden when a
    // label is longer than 10 GBK bytes. No point: an empty line and "无数据" under the title.
    void ShowPie(const QList<TChartPoint> &Points);
    // "无数据" on a line of its own under the title in force.
    void ShowNoData();
    // A pie of exactly these slices in this order (sized by the absolute value, zeros kept), the
    // marks shown when ShowMarks; the title is kept.
    void ShowSlices(const QList<TChartPoint> &Slices, bool ShowMarks);
    bool MarksVisible() const { return m_marksVisible; }
    // Bars over Categories; a chart without a value above 0 is titled "无数据".
    void ShowBars(const QStringList &Categories, const QList<TBarSeriesData> &Series);

    // The points drawn: slices of the pie (the "其它" slice counted) or bars of all series.
    int PointCount() const;
    // The marks of the pie ("label percent") in slice order, or the bars' values as text.
    QStringList MarkTexts() const;
    // The series names in drawing order.
    QStringList SeriesNames() const;

    // Formats Value with ValueFormat; Percent (0..100) with PercentFormat.
    QString FormatValue(double Value) const;
    QString FormatPercent(double Percent) const;

    static QFont ChartFont();

    // Pointing at a slice pulls it out and shows its mark ("label percent") as a tip; off by default.
    bool HoverTips = false;
    // The mark of the slice under the pointer; empty when none.
    QString HoverText() const { return m_hoverText; }

signals:
    // The pointer entered (On) or left a slice of the pie, by its index in slice order.
    void SliceHovered(int Index, bool On);

private:
    void sliceHovered(QPieSlice *Slice, bool On);

    QString m_hoverText;
    QStringList m_marks;
    QStringList m_barNames; // as given; the chart holds them escaped
    bool m_marksVisible = true;
    int m_points = 0;
};
