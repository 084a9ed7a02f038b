#pragma once
// "重大资产统计": the household's major-asset accounts (houses, cars and the like) with their value in
// each account's currency at the end date, and the total in the base currency. No chart.
#include "ReportForm.h"

namespace reports {

class TRptBignessAssetFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptBignessAssetFm(QWidget *parent = nullptr);

    void SetDefaultOptions() override;
    void BuildReport() override;

    // The total of the last build in the base currency.
    double Total = 0;
};

} // namespace reports
