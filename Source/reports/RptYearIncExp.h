#pragma once
// "年度收支一览": the income and expense of one calendar year category by category, spread over the
// twelve months (or four quarters, or the year alone) with a column for the whole year, grouped by
// kind, optionally by person, and by parent category with optional child categories, closed by
// subtotals per parent, person and kind and the grand total. The chart tab shows income and expense
// per month as pairs of bars (six months a page) and the year's income or expense by parent
// category as a pie.
#include "ReportForm.h"

#include "Currency.h"

#include <QSet>

#include <array>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TLsQuery;

namespace reports {

// One statement row of the year whose amount is not 0: its own-currency amount in the slot of its
// month or quarter (none when grouped by year) and in AllSum.
struct RYearStatItem
{
    int CategoryID = 0;
    int TransObjectID = 0;
    int PersonID = 0;
    QString Person;
    int CType = 0;
    QString CName;
    int FatherID = 0;
    QString FatherCName;
    std::array<Currency, 12> SectSum{};
    Currency AllSum;
    double Rate = 1; // into the base currency
};

// One pie item: a kind and parent category, summed in the base currency (signed).
struct RYearStatGraphItem
{
    int CType = 0;
    int FatherID = 0;
    QString Name;
    Currency Sum;
};

class TRptYearIncExpFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptYearIncExpFm(QWidget *parent = nullptr);
    ~TRptYearIncExpFm() override;

    QString GetTitle() override { return QStringLiteral("年度收支统计表"); }
    void RefreshData() override;
    void ApplyTheme() override;
    void SetDefaultOptions() override;
    void BuildReport() override;
    void BuildChart() override;
    TLsChart *GetPieSeries() override { return Pie; }
    TLsChart *GetSecondSeries() override { return Bar; }
    void PrintChart() override;

    const std::vector<RYearStatItem> &Rows() const { return m_rows; }
    const std::vector<RYearStatGraphItem> &PieItems() const { return m_pieItems; }
    // The month bars of the last chart build, in the base currency (expense positive).
    const std::array<Currency, 12> &MonthIncome() const { return m_monthIncome; }
    const std::array<Currency, 12> &MonthExpense() const { return m_monthExpense; }
    // 1 income, 2 expense.
    int PieKind() const { return m_pieKind; }
    // The currencies whose rate into the base currency is not known (last build).
    const QSet<int> &MissingRates() const { return m_missing; }

    // The option strip.
    QLabel *lbStatYear = nullptr;
    QSpinBox *edtStatYear = nullptr;
    QCheckBox *ckbListChild = nullptr;
    QGroupBox *RadBoxDateGroupKind = nullptr;
    QRadioButton *rbByMonth = nullptr, *rbByQuarter = nullptr, *rbByYear = nullptr;

    // The chart tab.
    QGroupBox *pnlBar = nullptr, *pnlPie = nullptr;
    TLsChart *Bar = nullptr, *Pie = nullptr;
    QToolButton *btnChartLeft = nullptr, *btnChartRigth = nullptr, *btnChartUp = nullptr, *btnChartDown = nullptr;
    QPushButton *btnChangePieType = nullptr;

    void edtStatYearChange(int Year);
    void ckbListChildClick(bool On);
    void RadBoxDateGroupKindClick(int Index);
    void btnChangePieTypeClick();
    void btnChartLeftClick();
    void btnChartRigthClick();
    void btnChartUpClick();
    void btnChartDownClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildStrip();
    void BuildChartTab();
    void ShowStrip(bool Report);
    bool OpenRows(TLsQuery &Query);
    void LoadRows(TLsQuery &Query);
    void ManualBuild();
    void FillPie();

    std::vector<RYearStatItem> m_rows;
    std::vector<RYearStatGraphItem> m_pieItems;
    std::array<Currency, 12> m_monthIncome{}, m_monthExpense{};
    int m_pieKind = 1;
    bool m_loadingStrip = false;
    QSet<int> m_missing;
};

} // namespace reports
