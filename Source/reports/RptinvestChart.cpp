/*
 * Shows the investment composition pie as a report page that uses only its chart tab. The
 * constructor puts the chart on TabSheet2, RefreshData brings that tab to the front before the
 * base class refreshes, and BuildChart fills the pie through FillInvestPieChart.
 */
#include "RptinvestChart.h"

#include "InvestCharts.h"

#include "LsChart.h"

#include <QLabel>
#include <QLayout>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

namespace reports {

TRptinvestChartFM::TRptinvestChartFM(QWidget *parent) : TReportFormFm(parent)
{
    setObjectName(QStringLiteral("TRptinvestChartFM"));
    ChartProperty = new TLsChart(TabSheet2);
    ChartProperty->setObjectName(QStringLiteral("ChartProperty"));
    ChartProperty->setBackgroundBrush(Qt::white);
    ChartProperty->PercentFormat = QStringLiteral("##0.##%");
    TabSheet2->layout()->addWidget(ChartProperty);
}

void TRptinvestChartFM::BuildChart()
{
    TReportFormFm::BuildChart();
    FillInvestPieChart(ChartProperty);
    // A pie without points also loses its title, so an old caption cannot stand over the no-data
    // notice.
    if (ChartProperty->PointCount() == 0) {
        ChartProperty->SetTitle(QString());
        ChartProperty->ShowNoData();
    }
}

void TRptinvestChartFM::RefreshData()
{
    CreateReport();
    {
        // With its signals blocked, the tab control moves to index 1 without telling its
        // listeners, so the page itself is switched separately below.
        const QSignalBlocker blocker(RzTabControl);
        RzTabControl->setCurrentIndex(1);
    }
    PageControl->setCurrentWidget(TabSheet2);
    TReportFormFm::RefreshData();
    RzTabControl->setVisible(false);
    // The buttons of the report tab have nothing to act on.
    for (QToolButton *b : {SPZoom, SpZoomIn, SpZoomout, Spnext, SpPre, sbtnExportToExcel, sbtnPrint})
        b->setVisible(false);
    SetCaptionText(GetTitle());
}

void TRptinvestChartFM::PrintChart() { PrintChartTitled(ChartProperty, GetTitle()); }

} // namespace reports
