#pragma once
// The securities held in accounts of one currency at one date: a bar chart of each security's
// market value beside its cost, ten a page, and a pie of the market values. Chart only.
#include "ReportForm.h"

class QComboBox;
class QLabel;
class QToolButton;
class TLsChart;
class TLsDatetimePicker;

namespace reports {

class TRptSecuritcontrastfm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptSecuritcontrastfm(QWidget *parent = nullptr);

    void SetDefaultOptions() override;
    // The page's panels and charts in the colour scheme's colours.
    void ApplyTheme() override;
    QString GetTitle() override { return QStringLiteral("证券成本与市值比较图"); }
    void RefreshData() override;
    void BuildChart() override;
    TLsChart *GetPieSeries() override { return Pie; }
    TLsChart *GetSecondSeries() override { return Bar; }
    void PrintChart() override;

protected:
    // The day picked in the strip holds while the page lives.
    void WorkOutPeriod() override {}

public:

    // Both charts from the chosen currency at the set's end date.
    void BuildCharts();
    void BarClick();
    void PieClick();

    QLabel *Label3 = nullptr, *Label1 = nullptr;
    QComboBox *AcctTypeCM = nullptr;
    TLsDatetimePicker *edBeginDate = nullptr;
    QWidget *pnlBar = nullptr, *pnlPie = nullptr;
    QLabel *pnlBarTitle = nullptr, *pnlPieTitle = nullptr;
    QToolButton *btnChartUp = nullptr, *btnChartDown = nullptr, *btnChartLeft = nullptr, *btnChartRigth = nullptr;
    TLsChart *Bar = nullptr, *Pie = nullptr;
private:
    bool m_endPicked = false; // the end picker was set to today
};

} // namespace reports
