#pragma once
// "日常收支表": the income and expense of a period, line by line or summed, grouped on request by
// description, account and person, always by kind, and on request by parent and child category,
// with a subtotal on every group row and the closing income, expense and balance. Amounts are
// converted into the base currency once when the rows are loaded; the page sorts the rows and works
// out every subtotal itself. The chart tab shows income against expense per month (or person) as
// bars and the make-up of income or expense per category (or person) as a pie with the totals.
#include "ReportForm.h"

#include "Currency.h"
#include "tvUtils.h"

#include <QSet>

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;
class TLsDatetimePicker;

namespace reports {

class TIncExpGraphList;

struct RIncExpItem
{
    int TransID = 0;
    TDateTime TransDate = 0;
    int AcctID = 0;
    int CategoryID = 0;
    int CType = 0;
    QString CName;
    int FatherID = 0;
    QString FatherCName;
    int TransObjectID = 0;
    int PersonID = 0;
    QString Person;
    QString AcctName;
    Currency Quant;      // in the line's own currency
    Currency LocalQuant; // in the base currency
    QString Description;
};

class TRptIncExpFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptIncExpFm(QWidget *parent = nullptr);
    ~TRptIncExpFm() override;

    void ApplyTheme() override;
    void SetDefaultOptions() override;
    void BuildReport() override;
    void BuildChart() override;
    void OptionsChanged() override;
    TLsChart *GetPieSeries() override { return Pie; }
    TLsChart *GetSecondSeries() override { return Bar; }
    void PrintChart() override;

    // The rows of the last build, sorted, without zero amounts and those outside the amount range.
    const std::vector<RIncExpItem> &Rows() const { return m_rows; }
    // The bar page on show (ten bars a page) and the number of pages.
    int BarPage() const { return m_barPage; }
    int BarPageCount() const;
    // The currencies whose rate into the base currency is not known (last load of rows).
    const QSet<int> &MissingRates() const { return m_missing; }

    // The option strip.
    QComboBox *CbDateSect = nullptr;
    TLsDatetimePicker *edBeginDate = nullptr, *edEndDate = nullptr;
    QCheckBox *ckbGroupByDescri = nullptr, *CkAcct = nullptr, *CkPerson = nullptr, *ckbDetail = nullptr,
              *ckbDescription = nullptr, *ckbDate = nullptr, *ckbSum = nullptr, *rzGpperchart = nullptr;
    QComboBox *CbCategory = nullptr;
    QRadioButton *RzRBIn = nullptr, *RzRBout = nullptr;
    QLabel *lbOrder = nullptr, *m_groupLabel = nullptr, *m_listLabel = nullptr;

    // The chart tab.
    QGroupBox *pnlBar = nullptr, *pnlPie = nullptr;
    TLsChart *Bar = nullptr, *Pie = nullptr;
    QToolButton *btnChartLeft = nullptr, *btnChartRigth = nullptr, *btnChartUp = nullptr, *btnChartDown = nullptr;
    QLabel *lbTotalIncome = nullptr, *lbTotalExpense = nullptr, *lbTotalBalance = nullptr;

    void btnChartLeftClick();
    void btnChartRigthClick();
    void btnChartUpClick();
    void btnChartDownClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildStrip();
    void BuildChartTab();
    void LoadRows(bool ForChart, std::vector<RIncExpItem> &Rows);
    void ManualBuild();
    void ShowBarPage();
    void ShiftBarAxis(double Share);
    void SaveSet();

    std::vector<RIncExpItem> m_rows;
    QStringList m_barCategories;
    QList<double> m_barIncome, m_barExpense;
    int m_barPage = 0;
    bool m_pieMarksHidden = false;
    bool m_loadingStrip = false;
    QSet<int> m_missing;
};

} // namespace reports
