#pragma once
// The portfolio page: the investing center's composition pie on a page of its own, chart only.
#include "ReportForm.h"

class TLsChart;

namespace reports {

class TRptinvestChartFM : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptinvestChartFM(QWidget *parent = nullptr);

    void SetDefaultOptions() override {}
    QString GetTitle() override { return QStringLiteral("投资组合图"); }
    void BuildReport() override {}
    void BuildChart() override;
    void RefreshData() override;
    TLsChart *GetPieSeries() override { return ChartProperty; }
    void PrintChart() override;

    TLsChart *ChartProperty = nullptr;
};

} // namespace reports
