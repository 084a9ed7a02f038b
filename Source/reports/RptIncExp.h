#pragma once
// "日常收支表": the income and expense of a period, line by line or summed, grouped on request by
// description, account and person, always by kind, and on request by parent and child category,
// with a subtotal on every group row and the closing income, expense and balance. Amounts are
// converted into the base currency once when the rows are loaded; the page sorts the rows and works
// out every subtotal itself (without details the lines are summed into one row per printed group as
// they are read: each line converted on its own, so the sums are those of the lines). The rows are
// kept as small fixed records (names and descriptions once each in a text list); the printed rows
// are made from them as the report's pages are shown. The chart tab shows income against expense
// per month (or person) as bars and the make-up of income or expense per category (or person) as a
// pie with the totals, summed as the lines are read.
#include "ReportForm.h"

#include "Currency.h"
#include "tvUtils.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;
class TLsDatetimePicker;
struct TIncExpLineSum;

namespace reports {

class TIncExpGraphList;

// One line of the report. Texts are places in the text list of the lines (TIncExpLines::Texts).
struct RIncExpItem
{
    int TransID = 0;
    int Day = 0; // the date, a whole day serial
    int AcctID = 0;
    int CategoryID = 0;
    int FatherID = 0;
    int TransObjectID = 0;
    int PersonID = 0;
    int CName = 0;
    int Description = 0; // "无" for a blank one when grouped by description
    qint8 CType = 0;
    Currency Quant;      // in the line's own currency
    Currency LocalQuant; // in the base currency
};

// The lines of one build with the names they show.
struct TIncExpLines
{
    std::vector<RIncExpItem> Rows;
    QStringList Texts;
    QHash<int, QString> Accts, Persons, Categories, Currencies;
    // The name a row shows for its account and person ("无" for none).
    QString AcctName(int ID) const;
    QString PersonName(int ID) const;
    // The parent's name: the category list's, or the row's own for a row without parent.
    QString FatherCName(const RIncExpItem &Row) const;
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
    void ChartPages(int &Page, int &Count) override
    {
        Page = m_barPage + 1;
        Count = BarPageCount();
    }
    void PrintChart() override;

    // The rows of the last build, sorted, without zero amounts and those outside the amount range:
    // with details one a line, without one a group of lines the report sums (the group's first line
    // with the group's sum in the base currency).
    const std::vector<RIncExpItem> &Rows() const { return m_lines->Rows; }
    // The bar page on show (ten bars a page) and the number of pages.
    int BarPage() const { return m_barPage; }
    // The bars' figures, income and expense (positive).
    const QList<double> &BarIncome() const { return m_barIncome; }
    const QList<double> &BarExpense() const { return m_barExpense; }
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
    // One line as it is read: the record (without its texts) and its texts.
    struct TReadLine
    {
        RIncExpItem Item;
        QString CName, Description;
    };
    // Reads the period's lines into Take, amounts converted into the base currency, zero amounts and
    // those outside the amount range left out (descriptions only WithDescription, persons only
    // WithPersons: else PersonID may be 0); progress with Progress as its text when given.
    void ReadLines(bool WithDescription, bool WithPersons, const std::function<void(TReadLine &)> &Take,
                   const QString &Progress);
    // The same walk (Walk: the statistic's TIncExpWalk options, descriptions or none) handing on each
    // line's record without its texts and the walk's line, whose names live as long as the walk.
    void WalkLines(unsigned Walk, const std::function<void(RIncExpItem &, const TIncExpLineSum &)> &Take,
                   const QString &Progress);
    // The rows of the report, sorted: without details one row per printed group of lines, its amount
    // in the base currency the sum of theirs.
    void LoadRows();
    void ManualBuild();
    void ShowBarPage();
    void ShiftBarAxis(double Share);
    void SaveSet();

    std::shared_ptr<TIncExpLines> m_lines = std::make_shared<TIncExpLines>();
    QStringList m_barCategories;
    QList<double> m_barIncome, m_barExpense;
    int m_barPage = 0;
    bool m_pieMarksHidden = false;
    bool m_loadingStrip = false;
    QSet<int> m_missing;
};

} // namespace reports
