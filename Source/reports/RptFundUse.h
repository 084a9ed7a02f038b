#pragma once
// The money that can be spent: the positive cash balances of the cash, current, card, cheque,
// fixed-deposit, stock, bond, fund and foreign-exchange accounts at the end date, per account kind
// and optionally per account, with kind subtotals and a total in the base currency; the chart tab
// shows them as a pie per account.
#include "ReportForm.h"

class QCheckBox;
class TLsChart;

namespace reports {

class TRptFundUseFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptFundUseFm(QWidget *parent = nullptr);

    void SetDefaultOptions() override;
    // The page's panels and charts in the colour scheme's colours.
    void ApplyTheme() override;
    void BuildReport() override;
    void BuildChart() override;
    void RefreshData() override;
    void OptionsChanged() override;
    TLsChart *GetPieSeries() override { return Chart; }
    void PrintChart() override;

    QCheckBox *ckAcct = nullptr;
    TLsChart *Chart = nullptr;

    // One cash balance of the end date: the account, its kind and currency, the currency held and
    // its quantity.
    struct TCashLine
    {
        int Acct = 0, Kind = 0, LocalCurr = 0, Object = 0;
        double Quant = 0;
    };
    // The positive cash balances of the set's accounts; false when the query failed.
    bool ReadCash(QList<TCashLine> &Lines);
};

} // namespace reports
