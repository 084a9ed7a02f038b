#include "LsChart.h"

#include "MoneyText.h"

#include "Gbk.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLocale>
#include <QCursor>
#include <QPieSeries>
#include <QPieSlice>
#include <QTextDocument>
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
}

QFont TLsChart::ChartFont()
{
    QFont f(QStringLiteral("宋体"), 9);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

void TLsChart::Clear()
{
    chart()->removeAllSeries();
    for (QAbstractAxis *axis : chart()->axes())
        chart()->removeAxis(axis), delete axis;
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
    return text.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + text.mid(1) + QLatin1Char(')') : text;
}

QString TLsChart::FormatPercent(double Percent) const
{
    // "##0.## %": at most two decimals, trailing zeros dropped.
    QString text = QString::number(Percent, 'f', 2);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    Q_UNUSED(PercentFormat);
    return text + QStringLiteral(" %");
}

// The title is rich text: a line break there needs "<br>", a "\n" would be drawn as a blank.
void TLsChart::ShowNoData() { SetTitle(Title() + QStringLiteral("<br>") + NoDataTitle); }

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
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TChartPoint &a, const TChartPoint &b) { return std::abs(a.Value) > std::abs(b.Value); });
    QList<TChartPoint> slices = sorted.mid(0, MaxSlices);
    double other = 0;
    for (qsizetype i = MaxSlices; i < sorted.size(); ++i)
        other += sorted[i].Value;
    if (other != 0)
        slices << TChartPoint{OtherLabel, other};
    bool showMarks = true;
    for (const TChartPoint &p : slices)
        if (gbk::byteLength(p.Label) > 10)
            showMarks = false;
    ShowSlices(slices, showMarks);
}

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
        slice->setLabelVisible(m_marksVisible);
        slice->setLabelFont(ChartFont());
        slice->setLabelArmLengthFactor(0.12);
        m_marks << mark;
    }
    connect(series, &QPieSeries::hovered, this, &TLsChart::sliceHovered);
    m_hoverText.clear();
    chart()->addSeries(series);
    chart()->legend()->setVisible(!m_marksVisible);
    m_points = int(Slices.size());
}

void TLsChart::sliceHovered(QPieSlice *Slice, bool On)
{
    if (!Slice || !Slice->series())
        return;
    const int index = int(Slice->series()->slices().indexOf(Slice));
    if (HoverTips) {
        Slice->setExploded(On);
        m_hoverText = On && index >= 0 && index < m_marks.size() ? m_marks.at(index) : QString();
        if (On)
            QToolTip::showText(QCursor::pos(), Qt::convertFromPlainText(m_hoverText, Qt::WhiteSpaceNoWrap), this);
        else
            QToolTip::hideText();
    }
    emit SliceHovered(index, On);
}

void TLsChart::ShowBars(const QStringList &Categories, const QList<TBarSeriesData> &Series)
{
    const QString title = Title();
    Clear();
    SetTitle(title);
    auto *bars = new QBarSeries();
    bars->setBarWidth(BarWidth);
    double lo = 0, hi = 0;
    bool any = false;
    for (const TBarSeriesData &s : Series) {
        m_barNames << s.Name;
        auto *set = new QBarSet(s.Name.toHtmlEscaped());
        if (s.Color.isValid())
            set->setColor(s.Color);
        set->setLabelFont(ChartFont());
        set->setLabelColor(Qt::black);
        for (double v : s.Values) {
            *set << v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            any = any || v > 0;
            m_marks << FormatValue(v);
            ++m_points;
        }
        bars->append(set);
    }
    bars->setLabelsVisible(ShowBarMarks);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    bars->setLabelsFormat(QStringLiteral("@value"));
    bars->setLabelsPrecision(MarkDecimals + 6);
    chart()->addSeries(bars);
    auto *x = new QBarCategoryAxis();
    QStringList categories;
    for (const QString &c : Categories)
        categories << c.toHtmlEscaped();
    x->append(categories);
    x->setLabelsFont(ChartFont());
    chart()->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    auto *y = new QValueAxis();
    y->setLabelsFont(ChartFont());
    y->setTitleFont(ChartFont());
    y->setTitleText(LeftAxisTitle.toHtmlEscaped());
    if (AxisMin != 0 || AxisMax != 0) {
        y->setRange(AxisMin, AxisMax);
    } else if (hi > lo) {
        y->setRange(lo, hi * 1.15);
        y->applyNiceNumbers();
    } else {
        // Nothing to show: an axis of its own would only count 0 to 1.
        y->setRange(0, 1);
        y->setLabelsVisible(false);
    }
    // As many decimals as the steps between the labels need, so that no two labels read alike.
    const double step = y->tickCount() > 1 ? (y->max() - y->min()) / (y->tickCount() - 1) : 1;
    const int decimals = step > 0 ? std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 0, 4) : 0;
    y->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
    chart()->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
    chart()->legend()->setVisible(true);
    chart()->legend()->setAlignment(Qt::AlignTop);
    Q_UNUSED(any);
}

int TLsChart::PointCount() const { return m_points; }

QStringList TLsChart::MarkTexts() const { return m_marks; }

QStringList TLsChart::SeriesNames() const
{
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
