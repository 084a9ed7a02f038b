#pragma once
// "预算收支对比表": one budget of the book against the income and expense booked in a period, period
// section by section (months, quarters or years), category by category, with the actual amount, the
// budget and the balance (actual − budget; positive where income beat its budget or spending stayed
// below it), closed by type, period and grand totals. The chart tab sets budget against actual per
// category for the whole period, ten categories a page. The figures come from TBudgetQuery.
#include "ReportForm.h"

#include "BudgetQuery.h"
#include "Currency.h"

#include <QElapsedTimer>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QToolButton;
class TLsDatetimePicker;

namespace reports {

class TRptBudgetFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptBudgetFm(QWidget *parent = nullptr);
    ~TRptBudgetFm() override;

    QString GetTitle() override;
    void SetDefaultOptions() override;
    void BuildReport() override;
    void BuildChart() override;
    TLsChart *GetSecondSeries() override { return Chart; }
    void ChartPages(int &Page, int &Count) override
    {
        Page = m_chartPage + 1;
        Count = ChartPageCount();
    }
    void PrintChart() override;
    void ApplyTheme() override;
    void OptionsChanged() override;

    // The budget CmBudgetList shows (0 when none).
    int ChosenBudgetID() const;
    // Reloads the budget list; the budget shown before stays chosen when it is still there,
    // otherwise the book's current budget is chosen. True when the choice stayed.
    bool ReloadBudgets();

    // The chart page on show (ten categories a page) and the number of pages.
    int ChartPage() const { return m_chartPage; }
    int ChartPageCount() const;

    void ckbDetailClick();
    void ckbChildClick();
    void CbDateSectChange(int Index);
    void RzShapeButton3Click(); // previous chart page
    void RzShapeButton4Click(); // next chart page
    void RzShapeButton1Click(); // the value range a tenth down
    void RzShapeButton2Click(); // the value range a tenth up

    QComboBox *CmBudgetList = nullptr;
    QCheckBox *ckbDetail = nullptr, *ckbChild = nullptr;
    // The period lives in the options dialog; these stay hidden under the strip.
    QComboBox *CbDateSect = nullptr;
    TLsDatetimePicker *edBeginDate = nullptr, *edEndDate = nullptr;
    QWidget *PaProgress = nullptr;
    QProgressBar *ProgressBar = nullptr;

    QWidget *Panel5 = nullptr;
    QLabel *Panel5Caption = nullptr;
    TLsChart *Chart = nullptr;
    QToolButton *RzShapeButton1 = nullptr, *RzShapeButton2 = nullptr, *RzShapeButton3 = nullptr,
                *RzShapeButton4 = nullptr;

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildStrip();
    void BuildChartTab();
    void ManualBuild(const TBudgetActualList &Items);
    void ShowChartPage();
    void ShiftChartAxis(double Share);
    void SaveSet();

    QStringList m_chartNames;
    QList<double> m_chartBudget, m_chartActual;
    int m_chartPage = 0;
    bool m_loading = false;
    QElapsedTimer m_progressShown; // since the progress window was last told
};

} // namespace reports
