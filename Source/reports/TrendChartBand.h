#pragma once
// The chart tab of the monthly trend pages: the month frame in the page's option strip, and a group
// holding the paging and axis buttons, the line chart with its crosshair and the side panel that
// shows the figures of the month under the pointer ("日期" and the page's three lines).
#include "ChartSidePanel.h"

#include <QList>
#include <QString>

class QGroupBox;
class QToolButton;
class TLsChart;

namespace reports {

class TReportDateSelOptionFrame;
class TReportFormFm;

struct TTrendChartBand
{
    TReportDateSelOptionFrame *Frame = nullptr;
    QGroupBox *Group = nullptr;
    TLsChart *Chart = nullptr;
    TChartSidePanel *Panel = nullptr;
    QToolButton *Left = nullptr, *Right = nullptr, *Up = nullptr, *Down = nullptr;
};

TTrendChartBand BuildTrendChartBand(TReportFormFm &Page, const QString &Caption, const QList<TSidePanelRow> &Lines);

} // namespace reports
