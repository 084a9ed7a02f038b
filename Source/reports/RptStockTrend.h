#pragma once
// The market value trend of the household's securities accounts: one point per day with security
// prices, the market value of the holdings, the accounts' cash, their sum, and the Shanghai and
// Shenzhen indexes drawn on the same scale. A page of its own with a period kept in the book's
// report settings; no report.
#include "ChildFormUnt.h"

#include "JetDate.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class TLsChart;
class TLsDatetimePicker;
class TReportSet;

namespace reports {

class TRptStockTrendFM : public TChildForm
{
    Q_OBJECT
public:
    explicit TRptStockTrendFM(QWidget *parent = nullptr);
    ~TRptStockTrendFM() override;

    QString GetTitle() override { return QStringLiteral("市值大势分析图"); }
    bool GetCanPrint() override { return true; }
    void RefreshData() override;

    // Gathers the days again and draws them.
    void Rebuild();
    // Draws the gathered days as the check boxes ask, without reading the book.
    void Redraw();
    // The values of day Index in the value labels.
    void ShowValues(int Index);
    void CbDateSectChange(int Index);
    void UpBtnClick();
    void DownBtnClick();

    // The gathered days: dates and the five values of each.
    QList<TDateTime> Dates;
    QList<double> MarketValues, Cash, Totals, Shanghai, Shenzhen;
    double ShanghaiScale = 0, ShenzhenScale = 0;

    std::unique_ptr<TReportSet> ReportSet;
    QComboBox *AcctTypeCM = nullptr, *CbDateSect = nullptr;
    TLsDatetimePicker *edBeginDate = nullptr, *edEndDate = nullptr;
    QToolButton *Sprefurbish = nullptr, *SpeedButton1 = nullptr, *UpBtn = nullptr, *DownBtn = nullptr;
    QLabel *Panel2 = nullptr;
    TLsChart *Chart1 = nullptr;
    QCheckBox *CBzichan = nullptr, *CBshizhi = nullptr, *CByue = nullptr, *CBhuzhi = nullptr, *CBshenzhi = nullptr;
    QLabel *Lbzichan = nullptr, *Lbshizhi = nullptr, *Lbyue = nullptr, *LbHuzhi = nullptr, *Lbshenzhi = nullptr;
    QLabel *LbDate = nullptr, *Label3 = nullptr;

protected:
    void PrintPage() override;

private:
    void LoadSettings();
    // The set's period in the strip; a preset's dates worked out for today into the set.
    void ShowPeriod();
    void DateEdited();
    bool Gather();
    void ReadIndexes();
    bool m_loading = false;
};

} // namespace reports
