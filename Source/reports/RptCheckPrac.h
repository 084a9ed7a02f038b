#pragma once
// "家居物品清单": the household goods held at the end date, one line per kind of goods with its
// quantity and estimated value in the goods' valuation currency, grouped on request by account and
// by goods category (a "小计" only under a group of more than one line, in the account's currency),
// and the total in the base currency. Lines, subtotals and total rest on one valuation: each
// goods' unit value times its quantity, converted at the current rates.
#include "ReportForm.h"

class QCheckBox;

namespace reports {

class TRptCheckPracFM : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptCheckPracFM(QWidget *parent = nullptr);

    void SetDefaultOptions() override;
    void BuildReport() override;
    void RefreshData() override;
    void OptionsChanged() override;

    void ckAcctClick();
    void CkPracClick();

    QCheckBox *ckAcct = nullptr, *CkPrac = nullptr;
    // The total of the last build in the base currency.
    double Total = 0;
};

} // namespace reports
