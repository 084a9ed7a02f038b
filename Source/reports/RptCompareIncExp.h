#pragma once
// "两段时间收支对比表": the income and expense of one period beside those of a second, category by
// category, with the difference (first − second), type subtotals and a grand total; the chart tab
// shows one bar series per period. The second period is a preset of its own or "去年同期" (the first
// period one year back), which follows every change of the first.
#include "ReportForm.h"

#include "Statistic.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class TLsDatetimePicker;

namespace reports {

// The entry of the second period's presets after the thirteen kinds.
inline constexpr int PeriodLastYear = 13;

class TRptCompareIncExpFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptCompareIncExpFm(QWidget *parent = nullptr);
    ~TRptCompareIncExpFm() override;

    void SetDefaultOptions() override;
    // The page's panels and charts in the colour scheme's colours.
    void ApplyTheme() override;
    void BuildReport() override;
    void BuildChart() override;
    void OptionsChanged() override;
    // Either range running backwards is refused.
    bool PeriodAccepted() override;
    TLsChart *GetSecondSeries() override { return Bar; }
    void ChartPages(int &Page, int &Count) override
    {
        Page = m_barPage + 1;
        Count = BarPageCount();
    }
    void PrintChart() override;

    // The comparison of the last build, in report order with the parent lines put in.
    const std::vector<TCompareIncExpEntry> &Lines() const { return m_lines; }
    int BarPage() const { return m_barPage; }
    int BarPageCount() const;
    // A range as the column heads show it: "yyyy年MM月dd日到yyyy年MM月dd日".
    static QString RangeText(TDateTime Begin, TDateTime End);

    void CbDateSectChange(int Index);
    void CbDateSect2Change(int Index);
    void btnChartLeftClick();
    void btnChartRigthClick();
    void btnChartUpClick();
    void btnChartDownClick();

    QComboBox *CbDateSect = nullptr, *CbDateSect2 = nullptr;
    TLsDatetimePicker *edBeginDate = nullptr, *edEndDate = nullptr, *edBeginDate2 = nullptr, *edEndDate2 = nullptr;
    QCheckBox *ckbListChild = nullptr;

    QWidget *pnlBar = nullptr;
    QLabel *pnlBarTitle = nullptr;
    TLsChart *Bar = nullptr;
    QToolButton *btnChartLeft = nullptr, *btnChartRigth = nullptr, *btnChartUp = nullptr, *btnChartDown = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildStrip();
    void BuildChartTab();
    void LoadLines(std::vector<TCompareIncExpEntry> &Lines);
    // The second period becomes the first one year back (29 February: 28 February).
    void FollowFirstRange();
    // The second period from its preset: "去年同期" the first one year back, another preset its
    // current dates, "自定义日期" the stored ones.
    void RecomputeSecondRange();
    void FirstRangeEdited();
    void SecondRangeEdited();
    void ShowPickers();
    void ManualBuild();
    void ShowBarPage();
    void ShiftBarAxis(double Share);
    void SaveSet();

    std::vector<TCompareIncExpEntry> m_lines;
    QStringList m_barNames;
    QList<double> m_first, m_second;
    QString m_firstTitle, m_secondTitle;
    int m_barPage = 0;
    bool m_loading = false;
};

} // namespace reports
