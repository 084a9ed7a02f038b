/*
 * Draws pies, paged bar charts and paged line charts in a QChartView, adding its own scene items
 * for marks, leader lines and the page text. ShowBars and ShowLines store the whole data and a
 * kind, then a draw method clears the chart and rebuilds the current page from it; turning a page
 * or shifting the value axis redraws from the same store. A pie is drawn straight from its
 * argument and leaves the kind at NoData, so paging and shifting refuse it. PageSize, AxisMin and
 * AxisMax are read while drawing, so a change to them shows at the next draw. The items placed by
 * pixel are laid out again when the plot area moves.
 */
#include "LsChart.h"

#include "MoneyText.h"

#include "Gbk.h"

#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QFontMetricsF>
#include <QFrame>
#include <QGraphicsLayout>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLocale>
#include <QCursor>
#include <QPieSeries>
#include <QPieSlice>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

TLsChart::TLsChart(QWidget *parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->setFont(ChartFont());
    chart()->setTitleFont(ChartFont());
    chart()->legend()->setFont(ChartFont());
    chart()->setMargins(QMargins(4, 4, 4, 4));
    chart()->setBackgroundRoundness(0);
    chart()->legend()->setAlignment(Qt::AlignRight);
    // Without tracking, Qt reports pointer moves only while a button is held, and the crosshair
    // has to follow a pointer with no button down.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // The marks beside the pie follow it wherever the layout moves it.
    connect(chart(), &QChart::plotAreaChanged, this, [this] {
        // Each of the three tests for its own kind of chart and returns if another is shown, so
        // all can be called on any change of the plot area.
        LayOutPieLabels();
        LayOutBarMarks();
        ThinCategoryLabels();
    });
}

QFont TLsChart::ChartFont()
{
    QFont f(QStringLiteral("宋体"), 9);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// Empties what is drawn but keeps the stored categories, series data, page number and axis range,
// which is why the draw methods can call it and then rebuild from them. The title and m_kind are
// lost, so a caller that needs them saves them first and sets them again.
void TLsChart::Clear()
{
    // The kind is reset before anything else: the changes below can move the plot area, and
    // LayOutBarMarks and ThinCategoryLabels then find NoData and leave the half-emptied chart
    // alone.
    m_kind = NoData;
    chart()->setMargins(QMargins(4, 4, 4, 4));
    HideCrosshair();
    if (m_pageText)
        m_pageText->hide();
    ClearPieLabels();
    ClearBarMarks();
    // Forgotten before the loop below deletes the axis it points to.
    m_lineAxis = nullptr;
    m_labelStep = 0;
    chart()->removeAllSeries();
    for (QAbstractAxis *axis : chart()->axes()) {
        // The chart leaves a removed axis's lines and labels in the scene until the event loop runs
        // its deferred deletions; hidden first, a rebuild before then does not draw them twice.
        axis->setVisible(false);
        chart()->removeAxis(axis);
        // removeAxis hands ownership back to the caller, so the axis would leak if it were not
        // deleted here.
        delete axis;
    }
    chart()->setTitle(QString());
    m_marks.clear();
    m_barNames.clear();
    m_points = 0;
}

void TLsChart::SetTitle(const QString &Title) { chart()->setTitle(Title); }

QString TLsChart::Title() const { return chart()->title(); }

QString TLsChart::FormatValue(double Value) const
{
    // "#,##0.00;(#,##0.00)": grouped with two decimals, a negative in brackets.
    const QString text = moneytext::Grouped(Value, 2);
    Q_UNUSED(ValueFormat);
    // A leading minus is exchanged for brackets, so "-1,234.50" becomes "(1,234.50)"; other texts
    // pass unchanged.
    return text.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + text.mid(1) + QLatin1Char(')') : text;
}

QString TLsChart::FormatPercent(double Percent) const
{
    // "##0.## %" or "##0.##%": at most two decimals, trailing zeros dropped, the sign as the format
    // spaces it.
    QString text = QString::number(Percent, 'f', 2);
    // The test for a point keeps the zeros of whole numbers: "50.00" shrinks to "50." and then
    // "50", where the loop stops, while "12.50" ends as "12.5".
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text + (PercentFormat.endsWith(QLatin1String(" %")) ? QStringLiteral(" %") : QStringLiteral("%"));
}

// The title is rich text: a line break there needs "<br>", a "\n" would be drawn as a blank.
void TLsChart::ShowNoData() { SetTitle(Title() + QStringLiteral("<br>") + NoDataTitle); }

// Prepares the points for ShowSlices: zeros are dropped, the rest ordered by absolute size, and
// whatever exceeds MaxSlices is gathered into one slice. With nothing left to draw, the title
// carries the no-data text instead.
void TLsChart::ShowPie(const QList<TChartPoint> &Points)
{
    const QString title = Title();
    Clear();
    SetTitle(title);
    QList<TChartPoint> sorted;
    for (const TChartPoint &p : Points)
        if (p.Value != 0)
            sorted << p;
    if (sorted.isEmpty()) {
        ShowNoData();
        return;
    }
    // The sort is stable, so points of equal size keep the order in which they were given and the
    // same data gives the same pie.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TChartPoint &a, const TChartPoint &b) { return std::abs(a.Value) > std::abs(b.Value); });
    // If MaxSlices were 10, twelve points would give the ten largest plus one slice with the sum
    // of the last two, so a pie has at most MaxSlices + 1 slices.
    QList<TChartPoint> slices = sorted.mid(0, MaxSlices);
    double other = 0;
    for (qsizetype i = MaxSlices; i < sorted.size(); ++i)
        other += sorted[i].Value;
    if (other != 0)
        slices << TChartPoint{OtherLabel, other};
    // One long label turns the marks off for the whole pie, and ShowSlices then shows the legend
    // in their place. The length is counted in GBK bytes, where a Chinese character takes two:
    // five of them, or ten Latin letters, still fit. The label of the collected slice counts too.
    bool showMarks = true;
    for (const TChartPoint &p : slices)
        if (gbk::byteLength(p.Label) > 10)
            showMarks = false;
    ShowSlices(slices, showMarks);
}

// Draws the slices in the order given, without sorting or merging. That order is shared by the
// series, m_marks, m_pieLabels and m_pieLeaders: LayOutPieLabels and sliceHovered use one index
// for all of them, so none may be filtered or reordered alone.
void TLsChart::ShowSlices(const QList<TChartPoint> &Slices, bool ShowMarks)
{
    const QString title = Title();
    Clear();
    SetTitle(title);
    double total = 0;
    for (const TChartPoint &p : Slices)
        total += std::abs(p.Value);
    m_marksVisible = ShowMarks;
    auto *series = new QPieSeries();
    series->setPieSize(0.6);
    for (const TChartPoint &p : Slices) {
        // "label and percent"
        const double percent = total != 0 ? std::abs(p.Value) * 100.0 / total : 0;
        const QString mark = p.Label + QLatin1Char(' ') + FormatPercent(percent);
        // The chart draws its texts as rich text: a stored name is escaped so that it shows as typed.
        QPieSlice *slice = series->append(mark.toHtmlEscaped(), std::abs(p.Value));
        // The marks are the chart's own items beside the pie (LayOutPieLabels), never the slices'.
        slice->setLabelVisible(false);
        slice->setLabelFont(ChartFont());
        m_marks << mark;
    }
    connect(series, &QPieSeries::hovered, this, &TLsChart::sliceHovered);
    m_hoverText.clear();
    chart()->addSeries(series);
    chart()->legend()->setVisible(!m_marksVisible);
    m_points = int(Slices.size());
    if (m_marksVisible) {
        for (const QString &mark : std::as_const(m_marks)) {
            auto *label = new QGraphicsSimpleTextItem(mark);
            label->setFont(ChartFont());
            label->setZValue(5);
            chart()->scene()->addItem(label);
            auto *leader = new QGraphicsPathItem();
            leader->setPen(QPen(QColor(96, 96, 96), 1));
            leader->setZValue(4);
            chart()->scene()->addItem(leader);
            m_pieLabels << label;
            m_pieLeaders << leader;
        }
        // The legend's change takes effect with the next layout; forcing it now gives
        // LayOutPieLabels the final plot area instead of the previous one.
        if (QGraphicsLayout *layout = chart()->layout())
            layout->activate();
        LayOutPieLabels();
    }
}

void TLsChart::RotatePie(double Degrees)
{
    for (QAbstractSeries *s : chart()->series())
        if (auto *pie = qobject_cast<QPieSeries *>(s); pie && pie->count() > 0) {
            // Both ends turn by the same angle, so the pie keeps its full span. The labels are
            // separate items and do not turn with it, hence the new layout.
            pie->setPieStartAngle(pie->pieStartAngle() + Degrees);
            pie->setPieEndAngle(pie->pieEndAngle() + Degrees);
            LayOutPieLabels();
        }
}

// Deleting a graphics item also takes it out of its scene; the lists are emptied as well, so that
// LayOutPieLabels does not reach a deleted item.
void TLsChart::ClearPieLabels()
{
    qDeleteAll(m_pieLabels);
    qDeleteAll(m_pieLeaders);
    m_pieLabels.clear();
    m_pieLeaders.clear();
}

namespace {

// Where the texts stand in the chart's scene.
QList<QRectF> sceneRects(const QList<QGraphicsSimpleTextItem *> &Texts)
{
    QList<QRectF> rects;
    for (const QGraphicsSimpleTextItem *text : Texts)
        rects << text->sceneBoundingRect();
    return rects;
}

} // namespace

QList<QRectF> TLsChart::PieLabelRects() const { return sceneRects(m_pieLabels); }

// Puts a label beside each slice: it finds the middle of the slice on the rim, sorts the labels
// into a left and a right column, moves them apart vertically, then draws a leader from the rim
// over an elbow to the text.
void TLsChart::LayOutPieLabels()
{
    if (m_pieLabels.isEmpty())
        return;
    QPieSeries *pie = nullptr;
    for (QAbstractSeries *s : chart()->series())
        if ((pie = qobject_cast<QPieSeries *>(s)))
            break;
    // Labels and slices are paired by index below, so differing counts mean that the two do not
    // belong together.
    if (!pie || pie->count() != m_pieLabels.size())
        return;
    // The pie's place as the chart draws it: centred in the plot area, PieSize of its smaller side.
    const QRectF plot = chart()->plotArea();
    const QPointF centre = chart()->mapToScene(plot.center());
    const double radius = std::min(plot.width(), plot.height()) / 2.0 * pie->pieSize();
    // The marks stay between the plot's top and bottom: never over the title.
    const QRectF bounds = chart()->mapRectToScene(plot);
    // In a plot of 400 by 300 with a pie size of 0.6 the radius is 150 * 0.6 = 90 and the arm 90 *
    // 0.12 + 4 = 14.8 pixels.
    const double arm = radius * 0.12 + 4;
    constexpr double Gap = 2;
    struct Placed
    {
        int Index;
        QPointF Edge, Elbow;
        double Y; // the label's top
        double Height, Width;
    };
    QList<Placed> left, right;
    for (int i = 0; i < m_pieLabels.size(); ++i) {
        const QPieSlice *slice = pie->slices().at(i);
        const double angle = (slice->startAngle() + slice->angleSpan() / 2.0) * M_PI / 180.0; // 0 at the top, clockwise
        // Scene y grows downwards, so the cosine is negated: 0 degrees gives (0, -1), straight up,
        // and 90 degrees gives (1, 0), to the right.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        const QRectF text = m_pieLabels.at(i)->boundingRect();
        Placed p{i, centre + radius * direction, centre + (radius + arm) * direction, 0, text.height(), text.width()};
        p.Y = p.Elbow.y() - p.Height / 2;
        (direction.x() >= 0 ? right : left) << p;
    }
    // Each column top to bottom, every label at least Gap below the one above it, then lifted from
    // the bottom edge as far as needed.
    auto spread = [&](QList<Placed> &Column) {
        // Example with labels 12 high at 50 and 55 and a bottom edge at 70: the downward pass
        // moves the second to 50 + 12 + 2 = 64. The upward pass lifts it to 70 - 12 = 58, and then
        // the first to 58 - 2 - 12 = 44. The second pass needs the order and gaps made by the
        // first.
        std::stable_sort(Column.begin(), Column.end(), [](const Placed &a, const Placed &b) { return a.Y < b.Y; });
        for (qsizetype k = 0; k < Column.size(); ++k) {
            Column[k].Y = std::max(Column[k].Y, bounds.top());
            if (k > 0)
                Column[k].Y = std::max(Column[k].Y, Column[k - 1].Y + Column[k - 1].Height + Gap);
        }
        for (qsizetype k = Column.size() - 1; k >= 0; --k) {
            const double floor = k + 1 < Column.size() ? Column[k + 1].Y - Gap : bounds.bottom();
            Column[k].Y = std::min(Column[k].Y, floor - Column[k].Height);
        }
    };
    spread(left);
    spread(right);
    auto place = [&](const QList<Placed> &Column, bool OnRight) {
        for (const Placed &p : Column) {
            // The labels of a column share one edge facing the pie: right-hand texts start at the
            // same x, and left-hand texts end at the same x, which is why their width is
            // subtracted.
            const double x = OnRight ? centre.x() + radius + arm + 8 : centre.x() - radius - arm - 8 - p.Width;
            m_pieLabels.at(p.Index)->setPos(x, p.Y);
            QPainterPath path(p.Edge);
            path.lineTo(p.Elbow);
            path.lineTo(OnRight ? x - 2 : x + p.Width + 2, p.Y + p.Height / 2);
            m_pieLeaders.at(p.Index)->setPath(path);
        }
    };
    place(left, false);
    place(right, true);
}

void TLsChart::sliceHovered(QPieSlice *Slice, bool On)
{
    if (!Slice || !Slice->series())
        return;
    // The slice's position in its series is also its position in m_marks, which holds the
    // unescaped text.
    const int index = int(Slice->series()->slices().indexOf(Slice));
    if (HoverTips) {
        Slice->setExploded(On);
        m_hoverText = On && index >= 0 && index < m_marks.size() ? m_marks.at(index) : QString();
        // A tooltip would read a name containing tags as rich text; the conversion shows it as
        // typed and keeps it on one line.
        if (On)
            QToolTip::showText(QCursor::pos(), Qt::convertFromPlainText(m_hoverText, Qt::WhiteSpaceNoWrap), this);
        else
            QToolTip::hideText();
    }
    emit SliceHovered(index, On);
}

void TLsChart::ShowBars(const QStringList &Categories, const QList<TBarSeriesData> &Series)
{
    m_kind = Bars;
    m_categories = Categories;
    m_bars = Series;
    m_lines.clear();
    // The page survives new data as far as it can: page index 4 becomes 1 when the new data fills
    // two pages. PageCount is at least 1, so the upper bound is never below 0.
    m_page = std::clamp(m_page, 0, PageCount() - 1);
    DrawBarsPage();
}

void TLsChart::SetValueAxis(QValueAxis *Axis, double Lo, double Hi, bool Any)
{
    Axis->setLabelsFont(ChartFont());
    Axis->setTitleFont(ChartFont());
    Axis->setTitleText(LeftAxisTitle.toHtmlEscaped());
    // AxisMin and AxisMax both at 0 mean that the range follows the data; anything else is a fixed
    // range and is used as it stands.
    if (AxisMin != 0 || AxisMax != 0) {
        Axis->setRange(AxisMin, AxisMax);
    } else if (Any && Hi > Lo) {
        // The top gets 15 percent of headroom, 200 becoming 230, before applyNiceNumbers rounds
        // the range.
        Axis->setRange(Lo, Hi * 1.15);
        Axis->applyNiceNumbers();
    } else {
        // Nothing to show: an axis of its own would only count 0 to 1.
        Axis->setRange(0, 1);
        Axis->setLabelsVisible(false);
    }
    RoundTicks(Axis);
}

void TLsChart::RoundTicks(QValueAxis *Axis)
{
    // About five steps over the range, each 1, 2 or 5 times a power of ten, counted from 0: a range
    // set by a page (10,881.63 for instance) still reads 0, 2,000, 4,000 …, never 10663.
    const double range = Axis->max() - Axis->min();
    if (!(range > 0))
        return;
    // The step is the first candidate not below a fifth of the range, so the range holds at most
    // five steps. A range of 9,000 gives rough 1,800 and power 1,000: 1,000 is too small, 2,000 is
    // taken. A range of 12,000 gives rough 2,400 and so a step of 5,000.
    const double rough = range / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= rough) {
            step = factor * power;
            break;
        }
    // Dynamic ticks are counted from the anchor and not from the axis minimum, so the labels stay
    // multiples of the step even when the range starts at an odd value.
    Axis->setTickType(QValueAxis::TicksDynamic);
    Axis->setTickAnchor(0);
    Axis->setTickInterval(step);
    // As many decimals as the step needs, so that no two labels read alike.
    const int decimals = std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 0, 4);
    Axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
}

double TLsChart::ValueAxisStep() const
{
    for (QAbstractAxis *a : chart()->axes(Qt::Vertical))
        if (auto *v = qobject_cast<QValueAxis *>(a))
            return v->tickType() == QValueAxis::TicksDynamic ? v->tickInterval() : 0;
    return 0;
}

void TLsChart::DrawBarsPage()
{
    const QString title = Title();
    // Clear resets the kind, and LayOutBarMarks at the end of this method draws nothing unless it
    // is Bars again.
    const TKind kind = m_kind;
    Clear();
    m_kind = kind;
    SetTitle(title);
    const int first = PageSize > 0 ? m_page * PageSize : 0;
    // With 23 categories, a page size of 10 and page index 2, first is 20 and count is min(10, 3)
    // = 3. The lower bound of 0 covers a page that starts beyond the last category; a page size of
    // 0 or less takes them all.
    const int count = PageSize > 0 ? std::max(0, std::min<int>(PageSize, int(m_categories.size()) - first)) : int(m_categories.size());
    auto *bars = new QBarSeries();
    bars->setBarWidth(BarWidth);
    // Both start at 0, so the range takes in the base line of the bars even when all values are
    // positive or all negative.
    double lo = 0, hi = 0;
    bool any = false;
    for (const TBarSeriesData &s : m_bars) {
        m_barNames << s.Name;
        auto *set = new QBarSet(s.Name.toHtmlEscaped());
        if (s.Color.isValid())
            set->setColor(s.Color);
        set->setLabelFont(ChartFont());
        set->setLabelColor(Qt::black);
        for (double v : s.Values.mid(first, count)) {
            // The mark reads the value as money to the cent (MarkDecimals), not its binary digits.
            const double p = std::pow(10.0, MarkDecimals);
            *set << std::round(v * p) / p;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            any = any || v != 0;
            // The text of each value on the page is recorded here, including those for which
            // LayOutBarMarks finds no room.
            m_marks << FormatValue(v);
            ++m_points;
        }
        bars->append(set);
    }
    // The marks are the chart's own (LayOutBarMarks): amounts as the reports print them, and none
    // drawn over another.
    bars->setLabelsVisible(false);
    chart()->addSeries(bars);
    auto *x = new QBarCategoryAxis();
    QStringList categories;
    for (const QString &c : m_categories.mid(first, count))
        categories << c.toHtmlEscaped();
    x->append(categories);
    x->setLabelsFont(ChartFont());
    chart()->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    auto *y = new QValueAxis();
    SetValueAxis(y, lo, hi, hi > lo);
    // The axis has to belong to the chart before a series can be attached to it, so addAxis comes
    // first.
    chart()->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
    chart()->legend()->setVisible(true);
    chart()->legend()->setAlignment(Qt::AlignTop);
    Q_UNUSED(any);
    DrawPageText();
    if (QGraphicsLayout *layout = chart()->layout())
        layout->activate();
    LayOutBarMarks();
}

void TLsChart::ClearBarMarks()
{
    qDeleteAll(m_barMarks);
    m_barMarks.clear();
}

// Makes the marks anew instead of moving them, because which of them fit depends on the size of
// the plot. It works from the stored data and computes the same page slice as DrawBarsPage; the
// two must agree, or marks would stand over the wrong bars.
void TLsChart::LayOutBarMarks()
{
    ClearBarMarks();
    if (m_kind != Bars || !ShowBarMarks || m_bars.isEmpty())
        return;
    // The kind is already Bars while DrawBarsPage is still building, so a change of the plot area
    // can arrive before there is a series.
    QAbstractSeries *series = chart()->series().value(0);
    const QRectF plot = chart()->plotArea();
    if (!series || !(plot.width() > 0))
        return;
    const int first = PageSize > 0 ? m_page * PageSize : 0;
    const int count = PageSize > 0 ? std::max(0, std::min<int>(PageSize, int(m_categories.size()) - first)) : int(m_categories.size());
    const auto sets = int(m_bars.size());
    const QFontMetricsF metrics(ChartFont());
    QList<QRectF> taken;
    // Left to right; a mark that would overprint one already placed is left out.
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < sets; ++j) {
            const double v = m_bars[j].Values.value(first + i);
            // Category i is centred on the value i, and its bars share BarWidth around it. With a
            // width of 0.8 and two sets, the bars of category 0 are centred on -0.4 + 0.5 * 0.4 =
            // -0.2 and on 0.2.
            const double x = i - BarWidth / 2 + (j + 0.5) * BarWidth / sets;
            const QPointF end = chart()->mapToPosition(QPointF(x, v), series);
            // A bar whose end the moved value axis leaves out of sight has no mark.
            if (end.y() < plot.top() - 1 || end.y() > plot.bottom() + 1)
                continue;
            const QString text = moneytext::Grouped(v, MarkDecimals);
            const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
            // A mark stands 2 pixels beyond the end of its bar: above it for zero and positive
            // values, below it for negative ones.
            QRectF place(QPointF(end.x() - size.width() / 2, v < 0 ? end.y() + 2 : end.y() - 2 - size.height()), size);
            // The widened rectangle is both tested and stored, so marks side by side keep at least
            // 4 pixels between their texts.
            const QRectF room = place.adjusted(-2, -1, 2, 1);
            if (std::any_of(taken.cbegin(), taken.cend(), [&](const QRectF &r) { return r.intersects(room); }))
                continue;
            taken << room;
            auto *mark = new QGraphicsSimpleTextItem(text);
            mark->setFont(ChartFont());
            mark->setBrush(Qt::black);
            mark->setZValue(9);
            mark->setPos(place.topLeft());
            chart()->scene()->addItem(mark);
            m_barMarks << mark;
        }
}

QStringList TLsChart::BarMarksShown() const
{
    QStringList texts;
    for (const QGraphicsSimpleTextItem *mark : m_barMarks)
        texts << mark->text();
    return texts;
}

QList<QRectF> TLsChart::BarMarkRects() const { return sceneRects(m_barMarks); }

int TLsChart::CategoryLabelStep(const QStringList &Labels) const
{
    if (Labels.size() < 2)
        return 1;
    // As many labels as fit side by side: every step-th category, never an elided one.
    double width = chart()->plotArea().width();
    // Before the first layout the plot has no width, so it is estimated from the viewport, with
    // 100 pixels allowed for what stands beside the plot.
    if (!(width > 0))
        width = std::max(1, viewport()->width() - 100);
    // Labels sit on the first and last edge, so n labels have n - 1 gaps. With 51 labels over 500
    // pixels the pitch is 10; a widest label of 60 needs 70 with its spacing, so every seventh is
    // shown.
    const double pitch = width / double(Labels.size() - 1);
    const QFontMetricsF metrics(ChartFont());
    double widest = 0;
    for (const QString &label : Labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    return std::max(1, int(std::ceil((widest + 10) / std::max(1.0, pitch))));
}

void TLsChart::ThinCategoryLabels()
{
    // A caller that chose the labels itself keeps them.
    if (m_kind != Lines || !m_lineAxis || m_lineLabels.size() < 2 || m_lineAxis->categoriesLabels() != m_shownLabels)
        return;
    const int step = CategoryLabelStep(m_lineLabels);
    if (step == m_labelStep)
        return;
    // Stored before the axis is touched: new labels can move the plot area and lead back here, and
    // an unchanged step then ends the call.
    m_labelStep = step;
    for (const QString &label : m_lineAxis->categoriesLabels())
        m_lineAxis->remove(label);
    // The label keeps its category's own index as its value, so thinning does not shift it against
    // the points.
    for (qsizetype i = 0; i < m_lineLabels.size(); i += step)
        m_lineAxis->append(m_lineLabels[i].toHtmlEscaped(), double(i));
    // The range runs to the last category even if that one has no label.
    m_lineAxis->setRange(0, double(m_lineLabels.size() - 1));
    // Remembered as the axis reports them; if the axis later holds other labels, a caller has set
    // them, and the check at the top leaves them alone.
    m_shownLabels = m_lineAxis->categoriesLabels();
}

QStringList TLsChart::CategoryLabelsShown() const
{
    if (m_kind == Lines && m_lineAxis)
        return m_lineAxis->categoriesLabels();
    return {};
}

void TLsChart::ShowLines(const QStringList &Categories, const QList<TLineSeriesData> &Series, bool ShowPoints)
{
    m_kind = Lines;
    m_categories = Categories;
    m_lines = Series;
    m_bars.clear();
    m_pointsVisible = ShowPoints;
    m_page = std::clamp(m_page, 0, PageCount() - 1);
    DrawLinesPage();
}

void TLsChart::DrawLinesPage()
{
    const QString title = Title();
    Clear();
    m_kind = Lines;
    SetTitle(title);
    HideCrosshair();
    // The last category's label is centred on the plot's right edge: room for its second half.
    chart()->setMargins(QMargins(4, 4, 28, 4));
    const int first = PageSize > 0 ? m_page * PageSize : 0;
    const int count = PageSize > 0 ? std::max(0, std::min<int>(PageSize, int(m_categories.size()) - first)) : int(m_categories.size());
    // The categories sit on the values 0..n-1 so that the first is at the plot's left edge and the
    // last at its right; a single one sits in the middle.
    auto *x = new QCategoryAxis();
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The first category lies on the value 0, so the axis has to start below that to give it any
    // extent.
    x->setStartValue(-1);
    const QStringList shown = m_categories.mid(first, count);
    // Only the labels that will fit: an axis given one label per category of a long range spends
    // most of the chart's time laying out labels that are dropped once it is laid out.
    const int step = CategoryLabelStep(shown);
    for (qsizetype i = 0; i < shown.size(); i += step)
        x->append(shown[i].toHtmlEscaped(), double(i));
    m_lineAxis = x;
    m_lineLabels = shown;
    m_labelStep = step;
    m_shownLabels = x->categoriesLabels();
    if (count > 1)
        x->setRange(0, count - 1);
    else
        x->setRange(-1, 1);
    x->setLabelsFont(ChartFont());
    x->setGridLineVisible(true);
    chart()->addAxis(x, Qt::AlignBottom);
    auto *y = new QValueAxis();
    double lo = 0, hi = 0;
    // Kept because the value axis joins the chart only after the loop has found the range of all
    // lines, and they can be attached to it only then.
    QList<QLineSeries *> made;
    for (const TLineSeriesData &s : m_lines) {
        auto *line = new QLineSeries();
        line->setName(s.Name.toHtmlEscaped());
        QPen pen(s.Color.isValid() ? s.Color : QColor(Qt::black));
        pen.setWidth(s.Width);
        line->setPen(pen);
        const QList<double> values = s.Values.mid(first, count);
        for (qsizetype i = 0; i < values.size(); ++i) {
            line->append(double(i), values[i]);
            lo = std::min(lo, values[i]);
            hi = std::max(hi, values[i]);
            m_marks << FormatValue(values[i]);
            ++m_points;
        }
        if (m_pointsVisible) {
            // The point marker: a diamond (a square on its corner), a circle or a square.
            QImage marker(12, 12, QImage::Format_ARGB32);
            marker.fill(Qt::transparent);
            QPainter painter(&marker);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(pen.color().darker());
            painter.setBrush(pen.color());
            if (s.Pointer == TLineSeriesData::Diamond)
                painter.drawPolygon(QPolygonF({QPointF(6, 0.5), QPointF(11.5, 6), QPointF(6, 11.5), QPointF(0.5, 6)}));
            else if (s.Pointer == TLineSeriesData::Circle)
                painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
            else
                painter.drawRect(QRectF(1.5, 1.5, 9, 9));
            painter.end();
            line->setMarkerSize(12);
            line->setLightMarker(marker);
        }
        line->setPointsVisible(m_pointsVisible);
        line->setPointLabelsVisible(false);
        chart()->addSeries(line);
        line->attachAxis(x);
        made << line;
        m_barNames << s.Name;
    }
    // lo is never above 0 and hi never below it, so the condition is false just when no value
    // differs from 0; the axis is then drawn without labels.
    SetValueAxis(y, lo, hi, hi != lo || hi != 0);
    // Replaces the range SetValueAxis chose, unless a fixed one is in force. Data from -40 to 200
    // gives -46 to 230 before rounding, and the ticks are worked out again because the step
    // depends on the range.
    if (AxisMin == 0 && AxisMax == 0 && hi > lo) {
        // Below 0 the axis reaches as far as the data does.
        y->setRange(lo < 0 ? lo * 1.15 : 0, hi * 1.15);
        y->applyNiceNumbers();
        RoundTicks(y);
    }
    chart()->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries *s : made)
        s->attachAxis(y);
    chart()->legend()->setVisible(true);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    DrawPageText();
    // Once laid out (and after a caller that labels the axis itself has done so).
    QTimer::singleShot(0, this, [this] { ThinCategoryLabels(); });
}

int TLsChart::PageCount() const
{
    if (PageSize <= 0)
        return 1;
    // Rounds up: 23 categories at 10 a page give (23 + 9) / 10 = 3. An empty chart still counts as
    // one page, which the clamping of m_page relies on.
    return std::max(1, int((m_categories.size() + PageSize - 1) / PageSize));
}

QString TLsChart::PageCaption(int Page, int Count) { return QStringLiteral("第%1页/共%2页").arg(Page).arg(Count); }

QString TLsChart::PageText() const { return PageCount() > 1 ? PageCaption(m_page + 1, PageCount()) : QString(); }

QStringList TLsChart::PageCategories() const
{
    if (PageSize <= 0)
        return m_categories;
    return m_categories.mid(m_page * PageSize, PageSize);
}

// Pages count from 0 here and from 1 in PageText. False means that nothing was redrawn, either at
// the first page or because no bars or lines are shown.
bool TLsChart::PriorPage()
{
    if (m_page <= 0 || m_kind == NoData)
        return false;
    --m_page;
    m_kind == Bars ? DrawBarsPage() : DrawLinesPage();
    return true;
}

bool TLsChart::NextPage()
{
    if (m_page + 1 >= PageCount() || m_kind == NoData)
        return false;
    ++m_page;
    m_kind == Bars ? DrawBarsPage() : DrawLinesPage();
    return true;
}

// The text item is made once and reused; Clear merely hides it. With a single page the text is
// empty and the item stays hidden.
void TLsChart::DrawPageText()
{
    if (!m_pageText) {
        m_pageText = new QGraphicsSimpleTextItem();
        m_pageText->setFont(ChartFont());
        m_pageText->setZValue(10);
        chart()->scene()->addItem(m_pageText);
    }
    m_pageText->setText(PageText());
    m_pageText->setVisible(!PageText().isEmpty());
    const QRectF r = chart()->geometry();
    m_pageText->setPos(r.right() - m_pageText->boundingRect().width() - 8, r.top() + 4);
    // Sent on each bar or line draw, and also when a resize comes through here. A slot that
    // redraws the page would lead straight back to this signal.
    emit PageShown();
}

double TLsChart::ValueAxisMin() const
{
    for (QAbstractAxis *a : chart()->axes(Qt::Vertical))
        if (auto *v = qobject_cast<QValueAxis *>(a))
            return v->min();
    return 0;
}

double TLsChart::ValueAxisMax() const
{
    for (QAbstractAxis *a : chart()->axes(Qt::Vertical))
        if (auto *v = qobject_cast<QValueAxis *>(a))
            return v->max();
    return 0;
}

// Share is a fraction of the visible range: with 0 to 200 shown, 0.1 moves it to 20 to 220. The
// result is written to AxisMin and AxisMax, so a range that followed the data is fixed from now
// on, for new data too, until both are set to 0.
void TLsChart::ShiftValueAxis(double Share)
{
    if (m_kind == NoData)
        return;
    const double lo = ValueAxisMin(), hi = ValueAxisMax();
    if (hi <= lo)
        return;
    const double shift = (hi - lo) * Share;
    AxisMin = lo + shift;
    AxisMax = hi + shift;
    if (AxisMin == 0 && AxisMax == 0)
        AxisMax = 1e-9; // a range at 0..0 would mean "follow the data"
    m_kind == Bars ? DrawBarsPage() : DrawLinesPage();
}

// Goes from chart to scene to viewport coordinates, the ones in which mouse positions and the
// crosshair frame are given.
QRectF TLsChart::PlotRect() const
{
    const QRectF area = chart()->plotArea();
    const QPoint tl = mapFromScene(chart()->mapToScene(area.topLeft()));
    const QPoint br = mapFromScene(chart()->mapToScene(area.bottomRight()));
    return QRectF(QPointF(tl), QPointF(br));
}

int TLsChart::CategoryAt(double X) const
{
    const QRectF plot = PlotRect();
    const int n = int(PageCategories().size());
    if (n < 2 || X < plot.left() || X > plot.right() || plot.width() <= 0)
        return -1;
    // Rounds to the nearest category: with a plot from 50 to 450 and five categories the pitch is
    // 100, so X = 260 gives 2.1 and index 2. The index counts within the current page, not over
    // all categories.
    return std::clamp(int(std::lround((X - plot.left()) / (plot.width() / (n - 1)))), 0, n - 1);
}

void TLsChart::HideCrosshair()
{
    if (m_idxLine)
        m_idxLine->hide();
}

void TLsChart::TrackPointer(const QPointF &Pos)
{
    if (!Crosshair || m_kind != Lines || PageCategories().size() == 1)
        return;
    if (!m_idxLine) {
        m_idxLine = new QFrame(viewport());
        m_idxLine->setObjectName(QStringLiteral("IdxLine"));
        // The line lies right under the pointer; without this it would take the mouse moves meant
        // for the viewport.
        m_idxLine->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_idxLine->hide();
    }
    // Set on each move, so a changed CrosshairColor shows without making the line anew.
    m_idxLine->setStyleSheet(QStringLiteral("background:%1;border:none").arg(CrosshairColor.name()));
    const QRectF plot = PlotRect();
    if (!plot.contains(Pos)) {
        HideCrosshair();
        // -1 tells the listener that no category is picked, for instance so that it can empty its
        // figures.
        emit CrosshairMoved(-1);
        return;
    }
    m_idxLine->setGeometry(int(std::lround(Pos.x())), int(std::lround(plot.top())), 1, int(std::lround(plot.height())));
    m_idxLine->show();
    emit CrosshairMoved(CategoryAt(Pos.x()));
}

void TLsChart::mouseMoveEvent(QMouseEvent *event)
{
    TrackPointer(event->position());
    QChartView::mouseMoveEvent(event);
}

void TLsChart::leaveEvent(QEvent *event)
{
    // The pointer can leave the widget without a last move outside the plot, so the line is taken
    // down here too; the visibility test avoids a second -1 when TrackPointer has already sent
    // one.
    if (Crosshair && m_idxLine && m_idxLine->isVisible()) {
        HideCrosshair();
        emit CrosshairMoved(-1);
    }
    QChartView::leaveEvent(event);
}

void TLsChart::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, as it gives the chart the new size from which everything below is
    // placed.
    QChartView::resizeEvent(event);
    HideCrosshair();
    if (m_pageText)
        DrawPageText();
    if (!m_pieLabels.isEmpty()) {
        if (QGraphicsLayout *layout = chart()->layout())
            layout->activate();
        LayOutPieLabels();
    }
}

int TLsChart::PointCount() const { return m_points; }

QStringList TLsChart::MarkTexts() const { return m_marks; }

QStringList TLsChart::SeriesNames() const
{
    if (m_kind == Lines)
        return m_barNames;
    // All bar sets belong to a single series, so its own name says nothing about them; their names
    // come from m_barNames, unescaped and in drawing order.
    QStringList names;
    int bar = 0;
    for (QAbstractSeries *s : chart()->series()) {
        if (auto *bars = qobject_cast<QBarSeries *>(s)) {
            for (qsizetype i = 0; i < bars->count(); ++i)
                names << m_barNames.value(bar++);
        } else {
            names << s->name();
        }
    }
    return names;
}
