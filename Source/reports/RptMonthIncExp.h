#pragma once
// "月平均收支表": what the household takes in and spends on average per month over a range of whole
// months, per category (and per person on request) in the base currency, with parent, type, person
// and grand totals. The chart tab shows the averages of income or of expense as bars, largest first
// and closing with the overall average, and their make-up as a pie of the eight largest and "其它".
#include "ReportForm.h"

#include "Statistic.h"

#include <QList>

class QCheckBox;
class QLabel;
class QRadioButton;
class QToolButton;

namespace reports {

class TReportDateSelOptionFrame;

class TRptMonthIncExpfm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptMonthIncExpfm(QWidget *parent = nullptr);
    ~TRptMonthIncExpfm() override;

    void SetDefaultOptions() override;
    // The page's panels and charts in the colour scheme's colours.
    void ApplyTheme() override;
    void BuildReport() override;
    void BuildChart() override;
    void OptionsChanged() override;
    // The frame's months are refused when they run backwards.
    bool PeriodAccepted() override;

protected:
    // The period in whole months from the start, as the month frame shows it and every refresh
    // takes it: a preset's first build averages over the same months as the next refresh.
    void SettingsLoaded() override;
    void WorkOutPeriod() override;

public:
    TLsChart *GetPieSeries() override { return Pie; }
    TLsChart *GetSecondSeries() override { return Bar; }
    void ChartPages(int &Page, int &Count) override
    {
        Page = m_barPage + 1;
        Count = BarPageCount();
    }
    void PrintChart() override;

    // The averages of the last build, in report order with the parent lines put in.
    const std::vector<TMonthIncExpEntry> &Lines() const { return m_lines; }
    // The range the averages cover ("从yyyy-MM到yyyy-MM").
    QString DateArea() const { return m_dateArea; }
    int BarPage() const { return m_barPage; }
    int BarPageCount() const;

    void RzRBIncClick();
    void btnChartLeftClick();
    void btnChartRigthClick();
    void btnChartUpClick();
    void btnChartDownClick();

    TReportDateSelOptionFrame *ReportDateSelOption = nullptr;
    QCheckBox *CkPerson = nullptr, *ckbListChild = nullptr;
    QRadioButton *RzRBInc = nullptr, *RzRBexp = nullptr;

    QWidget *pnlBar = nullptr, *pnlPie = nullptr;
    QLabel *pnlBarTitle = nullptr, *pnlPieTitle = nullptr;
    TLsChart *Bar = nullptr, *Pie = nullptr;
    QToolButton *btnChartLeft = nullptr, *btnChartRigth = nullptr, *btnChartUp = nullptr, *btnChartDown = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildStrip();
    void BuildChartTab();
    // The frame's period into the set, stored (before "刷新" and the options dialog).
    void TakePeriod();
    void LoadLines(std::vector<TMonthIncExpEntry> &Lines);
    void ManualBuild();
    void ShowBarPage();
    void ShiftBarAxis(double Share);

    std::vector<TMonthIncExpEntry> m_lines;
    QString m_dateArea;
    QStringList m_barNames;
    QList<double> m_barValues;
    int m_barPage = 0;
    bool m_pieMarksHidden = false;
    bool m_loading = false;
};

} // namespace reports
