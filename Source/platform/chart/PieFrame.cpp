#include "PieFrame.h"

#include "Gbk.h"

#include <QChart>
#include <QVBoxLayout>

#include <algorithm>

TPieFrame::TPieFrame(QWidget *parent) : QFrame(parent), m_pie(new TLsChart(this))
{
    m_pie->setObjectName(QStringLiteral("Pie"));
    // No axes, no walls, no zoom or panning: a plain white pie.
    m_pie->setBackgroundBrush(Qt::white);
    m_pie->chart()->setBackgroundBrush(Qt::white);
    m_pie->setInteractive(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pie);
}

TPieFrame::~TPieFrame() = default;

void TPieFrame::ClearPie()
{
    DataList.clear();
    m_slices.clear();
    m_titleLines.clear();
    m_pie->Clear();
}

void TPieFrame::AddData(const QString &Name, bool Keep, double Value)
{
    // Callers join parts of a name with #4; the first one shows as a blank.
    QString display = Name;
    const qsizetype sep = display.indexOf(QChar(4));
    if (sep >= 0)
        display[sep] = QLatin1Char(' ');
    DataList << TPieDataEntry{Name, RPieDataItem{display, Value, Keep}};
}

void TPieFrame::SortData()
{
    std::stable_sort(DataList.begin(), DataList.end(), [](const TPieDataEntry &a, const TPieDataEntry &b) {
        return a.Item.Value > b.Item.Value;
    });
}

void TPieFrame::DrawPie()
{
    m_slices.clear();
    m_titleLines.clear();
    if (!DataList.isEmpty())
        SortData();
    bool showMarks = true;
    double other = 0;
    for (qsizetype i = 0; i < DataList.size(); ++i) {
        const RPieDataItem &item = DataList.at(i).Item;
        if (i < MaxSlices || item.Keep) {
            m_slices << TChartPoint{item.Name, item.Value};
            if (gbk::byteLength(item.Name) > 10)
                showMarks = false;
        } else {
            other += item.Value;
        }
    }
    if (other > 0)
        m_slices << TChartPoint{OtherName, other};

    if (ShowPieTitle || DataList.isEmpty())
        m_titleLines << PieTitle;
    if (DataList.isEmpty())
        m_titleLines << NoDataLine();
    // The chart's title is rich text: every line, and the no-data line's CR, breaks the line.
    QStringList html;
    for (const QString &line : std::as_const(m_titleLines))
        html << line.toHtmlEscaped().replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    m_pie->SetTitle(html.join(QStringLiteral("<br>")));
    m_pie->ShowSlices(m_slices, showMarks);
}
