/*
 * Builds the controls shared by the monthly trend pages and returns pointers to them in one
 * struct. The month frame goes into the page's option strip, while the buttons, chart and side
 * panel go into a group on TabSheet2. No button is connected and no data is loaded here; that is
 * left to the caller. The struct owns nothing, as the widgets belong to their Qt parents.
 */
#include "TrendChartBand.h"

#include "ReportForm.h"
#include "UReportDateSelOptionFrame.h"

#include "LsChart.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

TTrendChartBand BuildTrendChartBand(TReportFormFm &Page, const QString &Caption, const QList<TSidePanelRow> &Lines)
{
    TTrendChartBand band;
    band.Frame = new TReportDateSelOptionFrame(Page.PnSimpleCustom);
    band.Frame->setObjectName(QStringLiteral("ReportDateSelOption"));
    band.Frame->SetMode(TReportDateSelOptionFrame::MonthMode);
    band.Frame->SetFrameController(&Page);
    Page.CustomLayout->addWidget(band.Frame);
    Page.CustomLayout->addStretch(1);

    // A widget takes only one layout, so the tab's vertical layout is reused; a tab without any
    // gets a new one.
    auto *column = qobject_cast<QVBoxLayout *>(Page.TabSheet2->layout());
    if (!column)
        column = new QVBoxLayout(Page.TabSheet2);
    band.Group = new QGroupBox(Caption, Page.TabSheet2);
    band.Group->setObjectName(QStringLiteral("pnlBar"));
    auto *barLayout = new QVBoxLayout(band.Group);
    auto *nav = new QHBoxLayout;
    // Appends each new button to nav, so the order of the four calls below is their order on
    // screen.
    auto button = [&](const QString &Name, Qt::ArrowType Arrow) {
        auto *b = new QToolButton(band.Group);
        b->setObjectName(Name);
        b->setArrowType(Arrow);
        nav->addWidget(b);
        return b;
    };
    band.Left = button(QStringLiteral("btnChartLeft"), Qt::LeftArrow);
    band.Right = button(QStringLiteral("btnChartRigth"), Qt::RightArrow);
    band.Up = button(QStringLiteral("btnChartUp"), Qt::UpArrow);
    band.Down = button(QStringLiteral("btnChartDown"), Qt::DownArrow);
    nav->addStretch(1);
    barLayout->addLayout(nav);
    auto *chartRow = new QHBoxLayout;
    band.Chart = new TLsChart(band.Group);
    band.Chart->setObjectName(QStringLiteral("Bar"));
    band.Chart->Crosshair = true;
    band.Chart->LeftAxisTitle.clear();
    chartRow->addWidget(band.Chart, 1);
    // The date row goes first, with an invalid colour, so the page's own lines start at row 1,
    // counted from 0.
    QList<TSidePanelRow> rows{{QStringLiteral("日期"), QColor(), QStringLiteral("Label7")}};
    rows << Lines;
    band.Panel = new TChartSidePanel(rows, band.Group);
    band.Panel->setObjectName(QStringLiteral("Panel4"));
    chartRow->addWidget(band.Panel);
    barLayout->addLayout(chartRow, 1);
    column->addWidget(band.Group, 1);
    return band;
}

} // namespace reports
