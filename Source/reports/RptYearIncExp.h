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
#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
struct TIncExpLineSum;

namespace reports {

// The sums of one row of the report in the base currency: the twelve sections (months or quarters;
// none when grouped by year) and the whole year. Each statement row of the group adds its
// own-currency amounts times its rate, the sum rounded to a ten-thousandth after every addition.
using TYearSums = std::array<Currency, 13>;

// One row of the report (a kind, person, parent or category with its lines summed), as the lines
// are read: no line is kept.
struct RYearStatGroup
{
    int CType = 0, PersonID = 0, FatherID = 0, CategoryID = 0; // the keys that apply, others 0
    QString Name;       // the person's, the parent's or the category's name as printed
    TYearSums Sums{};   // every line of the group
    TYearSums Own{};    // a parent's lines booked on the parent itself
    bool HasChild = false; // a parent with a line of a child category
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

    // The lines that went into the last build (amounts of 0 left out).
    qsizetype LineCount() const { return m_lines; }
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
    // The year chosen in the strip holds the period (the kind stays as it was).
    void WorkOutPeriod() override {}

private:
    void BuildStrip();
    void BuildChartTab();
    void ShowStrip(bool Report);
    // The period's income and expense lines handed to Visit by account, currency, day, transaction and
    // category; false when the book cannot be read. LinesRead is told the count of lines read so far.
    bool WalkRows(const std::function<void(const TIncExpLineSum &)> &Visit, const std::function<void(int)> &LinesRead);
    // Reads the lines and sums them into their kind, person, parent and category and into the total.
    void LoadRows();
    void ManualBuild();
    void FillPie();

    // The groups of the last build by their keys (kind, person, parent, category; 0 where a level
    // does not apply), and the sums of all lines.
    std::map<std::array<int, 4>, RYearStatGroup> m_groups;
    TYearSums m_all{};
    qsizetype m_lines = 0;
    std::vector<RYearStatGraphItem> m_pieItems;
    std::array<Currency, 12> m_monthIncome{}, m_monthExpense{};
    int m_pieKind = 1;
    bool m_loadingStrip = false;
    QSet<int> m_missing;
};

} // namespace reports
