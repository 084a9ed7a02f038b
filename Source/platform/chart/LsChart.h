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

// One line over the categories, with the point marker it draws when the chart shows its points.
struct TLineSeriesData
{
    enum TPointerStyle { Diamond, Circle, Rectangle };
    QString Name;
    QColor Color;
    QList<double> Values; // one per category
    int Width = 2;
    TPointerStyle Pointer = Diamond;
};

class QFrame;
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
    // The mark over each bar: its value with MarkDecimals decimals and thousands separators, as the
    // reports print amounts ("16,075.90", "-37,300.00"); a mark that would overprint one to its left
    // is left out.
    bool ShowBarMarks = true;
    int MarkDecimals = 2;
    double BarWidth = 0.6; // share of the category width
    QString LeftAxisTitle = QStringLiteral("金额");
    // Both 0: the range follows the data (with 0 always included). Either way the value axis is
    // labelled at round steps (1, 2 or 5 times a power of ten) counted from 0.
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
    // Turns the pie by Degrees (clockwise), its marks with it; nothing without a pie.
    void RotatePie(double Degrees);
    // The marks of the pie are laid out beside it, in a column left and right, each joined to its
    // slice by a leader line and moved apart from its neighbours so that no two overlap (small
    // slices next to each other included). Their places in the chart's scene, in slice order.
    QList<QRectF> PieLabelRects() const;
    // The value axis labels' step (0 without a value axis).
    double ValueAxisStep() const;
    // Bars over Categories; a chart without a value above 0 is titled "无数据". With PageSize above
    // 0 only the categories of the page on show are drawn (see the paging below).
    void ShowBars(const QStringList &Categories, const QList<TBarSeriesData> &Series);

    // Lines over Categories, the first category at the plot's left edge and the last at its right;
    // the point markers are drawn when ShowPoints. The legend goes under the plot. The value axis
    // takes AxisMin/AxisMax when either is set, else it follows the data. Paged like the bars.
    void ShowLines(const QStringList &Categories, const QList<TLineSeriesData> &Series, bool ShowPoints);
    bool PointsVisible() const { return m_pointsVisible; }

    // Paging of the categories: PageSize a page (0: all on one page). The page on show is kept
    // while it exists, so that the axis buttons of a page can redraw it; a new data set starts on
    // the first page through ShowBars/ShowLines after FirstPage().
    int PageSize = 0;
    int Page() const { return m_page; }
    int PageCount() const;
    void FirstPage() { m_page = 0; }
    // The previous or next page; false (nothing redrawn) at either end.
    bool PriorPage();
    bool NextPage();
    // "第n页/共m页" while there is more than one page, else empty; drawn in the chart's corner.
    QString PageText() const;
    // "第Page页/共Count页", the caption of a page of a paged chart.
    static QString PageCaption(int Page, int Count);
    // The categories of the page on show.
    QStringList PageCategories() const;

    // Moves the value axis by Share of its current range (minimum and maximum together) and
    // redraws; the range then stays fixed (AxisMin/AxisMax) until the caller resets them.
    void ShiftValueAxis(double Share);
    // The value axis range drawn (0, 0 without an axis).
    double ValueAxisMin() const;
    double ValueAxisMax() const;

    // Crosshair: while on, a one-pixel vertical line ("IdxLine") follows the pointer over the plot
    // and CrosshairMoved tells the category under it: i = round((x − left) ÷ ((right − left) ÷
    // (n − 1))) over the n categories of the page, −1 when the pointer leaves the plot or there are
    // fewer than two categories. With exactly one category the crosshair stays off.
    bool Crosshair = false;
    QColor CrosshairColor = QColor(0, 128, 128); // teal
    // The plot rectangle in viewport coordinates.
    QRectF PlotRect() const;
    // The category index for a pointer at viewport x (as above; −1 outside or with fewer than two).
    int CategoryAt(double X) const;
    // What the pointer at Pos does to the crosshair (the mouse handler calls it; tests may too).
    void TrackPointer(const QPointF &Pos);
    QFrame *IdxLine() const { return m_idxLine; }

    // The points drawn: slices of the pie (the "其它" slice counted) or bars of all series.
    int PointCount() const;
    // The marks of the pie ("label percent") in slice order, or the bars' values as text.
    QStringList MarkTexts() const;
    // The series names in drawing order.
    QStringList SeriesNames() const;
    // The bar marks drawn (those left out for overlapping not counted), left to right, and their
    // places in the chart's scene.
    QStringList BarMarksShown() const;
    QList<QRectF> BarMarkRects() const;
    // The category labels of a line chart: every n-th category's, as many as fit side by side (once
    // the chart is laid out; a caller that labels the axis itself keeps its labels).
    QStringList CategoryLabelsShown() const;

    // Formats Value with ValueFormat; Percent (0..100) with PercentFormat.
    QString FormatValue(double Value) const;
    QString FormatPercent(double Percent) const;

    static QFont ChartFont();

    // Pointing at a slice pulls it out and shows its mark ("label percent") as a tip; off by default.
    bool HoverTips = false;
    // The mark of the slice under the pointer; empty when none.
    QString HoverText() const { return m_hoverText; }

signals:
    // A page of the categories was drawn (Page(), PageCount() tell which).
    void PageShown();
    // The crosshair's category (of the page on show), −1 when none.
    void CrosshairMoved(int Index);
    // The pointer entered (On) or left a slice of the pie, by its index in slice order.
    void SliceHovered(int Index, bool On);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void sliceHovered(QPieSlice *Slice, bool On);
    void DrawBarsPage();
    void DrawLinesPage();
    void DrawPageText();
    void HideCrosshair();
    void SetValueAxis(class QValueAxis *Axis, double Lo, double Hi, bool Any);
    // Round steps on the axis's range, labelled with the decimals the step needs.
    static void RoundTicks(class QValueAxis *Axis);
    void LayOutPieLabels();
    void ClearPieLabels();
    void LayOutBarMarks();
    void ClearBarMarks();
    void ThinCategoryLabels();
    // Every how many categories a label fits on the plot's width (1 for fewer than two labels).
    int CategoryLabelStep(const QStringList &Labels) const;

    enum TKind { NoData, Bars, Lines } m_kind = NoData;
    QStringList m_categories;
    QList<TBarSeriesData> m_bars;
    QList<TLineSeriesData> m_lines;
    bool m_pointsVisible = false;
    int m_page = 0;
    QFrame *m_idxLine = nullptr;
    class QGraphicsSimpleTextItem *m_pageText = nullptr;

    QList<class QGraphicsSimpleTextItem *> m_pieLabels; // in slice order, null for a slice without a mark
    QList<class QGraphicsPathItem *> m_pieLeaders;
    QList<class QGraphicsSimpleTextItem *> m_barMarks;
    class QCategoryAxis *m_lineAxis = nullptr; // the category axis of the lines on show
    QStringList m_lineLabels;                  // its categories, all of them
    int m_labelStep = 0;                       // every how many categories a label is shown
    QStringList m_shownLabels;                 // the labels the chart put on the axis last
    QString m_hoverText;
    QStringList m_marks;
    QStringList m_barNames; // as given; the chart holds them escaped
    bool m_marksVisible = true;
    int m_points = 0;
};
