#pragma once
// TRptTotalAssetFm, the report of the household's assets, claims and debts as of the end date: every
// account with a value other than 0, by "总资产", "债权" and "债务", by account kind and optionally by
// owner and account, closing with "净资产"; its chart tab shows their composition as a pie.
#include "ReportForm.h"

#include "AssetSums.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class TLsChart;
class TReportSet;

namespace reports {

// The account-kind names of the asset reports (1..15), empty for any other kind.
QString AssetKindName(int Kind);

// Fills Chart's pie with the composition of assets (Kind 0), claims (1) or debts (2 and any other
// value) as of the set's end date; ByType (Kind 0 only) makes the slices account kinds. A null Set
// stands for all accounts of all kinds up to the book's last transaction date at market value.
// Missing, when given, receives the currencies whose rate was unknown.
void FillAssetChart(TLsChart *Chart, int Kind, bool ByType, TReportSet *Set, QSet<int> *Missing = nullptr);
// Starts the read of the lines that the home page's asset chart (FillAssetChart without a set, at
// market value) makes, on a worker thread, so that the chart takes it instead of reading them.
void PrefetchHomeAssetChart();

class TRptTotalAssetFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptTotalAssetFm(QWidget *parent = nullptr);

    void SetDefaultOptions() override;
    void BuildReport() override;
    void BuildChart() override;
    void PrintChart() override;
    TLsChart *GetPieSeries() override { return Chart; }
    QString GetTitle() override;
    void RefreshData() override;
    void OptionsChanged() override;
    // The base's colours, then the pie takes the scheme's chart colour.
    void ApplyTheme() override;

    void ckAcctClick();
    void CkPerClick();
    void RdoTypeClick();
    void cbCalcSecuMethodChange(int Index);
    // Shows the panels of the tab in front.
    void ArrangePanels();

    QWidget *pnl1 = nullptr, *pnl2 = nullptr, *pnl3 = nullptr;
    QCheckBox *ckAcct = nullptr, *CkPer = nullptr, *CkAcctType = nullptr;
    QWidget *RdoType = nullptr;
    QButtonGroup *RdoTypeGroup = nullptr;
    QComboBox *cbCalcSecuMethod = nullptr;
    TLsChart *Chart = nullptr;

    TSecuCashMap SecuCash;
    // The net worth of the last build, in the base currency.
    double NetWorth = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_secuLabel = nullptr;
};

} // namespace reports
