#pragma once
// "月收支走势图": three lines over a range of months, the income, the expense and the balance of
// every month that has rows, with a crosshair that shows the figures of the month under the pointer
// in a side panel. A chart page only: its tab strip is hidden and it always shows the chart tab.
#include "ReportForm.h"

#include <QList>
#include <QSet>
#include <QStringList>

class QGroupBox;
class QToolButton;
class TChartSidePanel;

namespace reports {

class TReportDateSelOptionFrame;

class TRptIncExpTideFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptIncExpTideFm(QWidget *parent = nullptr);
    ~TRptIncExpTideFm() override;

    QString GetTitle() override { return QStringLiteral("月收支走势图"); }
    void RefreshData() override;
    void ApplyTheme() override;
    void SetDefaultOptions() override;
    void BuildChart() override;
    void OptionsChanged() override;
    // The frame's months are refused when they run backwards.
    bool PeriodAccepted() override;
    void PrintChart() override;

    // The months of the last build, in calendar order, and their figures in currency units.
    const QStringList &Months() const { return m_months; }
    const QList<double> &Income() const { return m_income; }
    const QList<double> &Expense() const { return m_expense; }
    const QList<double> &Balance() const { return m_balance; }
    const QSet<int> &MissingRates() const { return m_missing; }

    TReportDateSelOptionFrame *ReportDateSelOption = nullptr;
    QGroupBox *pnlBar = nullptr;
    TLsChart *Bar = nullptr;
    TChartSidePanel *Panel4 = nullptr;
    QToolButton *btnChartLeft = nullptr, *btnChartRigth = nullptr, *btnChartUp = nullptr, *btnChartDown = nullptr;

    // The side panel for month Index (−1: cleared).
    void ShowMonth(int Index);
    void btnChartLeftClick();
    void btnChartRigthClick();
    void btnChartUpClick();
    void btnChartDownClick();

private:
    void TakeFramePeriod();
    void LoadFrame();
    bool m_frameLoaded = false;

    QStringList m_months;
    QList<double> m_income, m_expense, m_balance;
    QSet<int> m_missing;
};

} // namespace reports
