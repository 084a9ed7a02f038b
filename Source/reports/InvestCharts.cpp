#include "InvestCharts.h"

#include "AssetSums.h"
#include "CenterData.h"
#include "LsChart.h"

#include "AcctObjBalance.h"
#include "Gbk.h"

void FillInvestPieChart(TLsChart *Chart)
{
    if (!Chart)
        return;
    Chart->SetTitle(QString());
    Chart->Clear();
    if (!CenterBookOpen() || !AcctObjBalance)
        return;
    TStringValueList rows;
    AcctObjBalance->GetInvestDistribution(rows, reports::BaseCurrencyId());
    QList<TChartPoint> slices;
    bool marks = true;
    for (const TStringValue &r : std::as_const(rows)) {
        if (r.Value <= 0)
            continue;
        slices << TChartPoint{r.Text, double(r.Value)};
        if (gbk::byteLength(r.Text) > 10)
            marks = false;
    }
    if (!slices.isEmpty())
        Chart->ShowSlices(slices, marks);
}
