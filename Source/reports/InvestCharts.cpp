#include "InvestCharts.h"

#include "CenterData.h"
#include "LsChart.h"

#include "DBAccess.h"
#include "PriceMemory.h"

#include <cmath>

void FillInvestPieChart(TLsChart *Chart)
{
    if (!Chart)
        return;
    QList<TChartPoint> points;
    if (CenterBookOpen()) {
        const int base = CenterBaseCurrency();
        TLsQuery q;
        // Object types 3 (securities) and 4 (funds) held in accounts that are shown.
        if (q.OpenSQL(QStringLiteral("select c.TransObjID, c.ObjName, Sum(a.Amount) as TQuant from TBStatement as a, TBStdAcct as b, "
                                     "TBStdTransObject as c where a.AcctID=b.ID and a.TransObjectID=c.TransObjID and "
                                     "c.ObjectTypeID in (3,4) and b.HideFlag=0 group by c.TransObjID, c.ObjName"))) {
            for (; !q.Eof(); q.Next()) {
                const double quant = std::round(q.FieldByName(u"TQuant")->AsFloat() * 10000.0) / 10000.0;
                const int object = q.FieldByName(u"TransObjID")->AsInteger();
                const double rate = PriceMemory ? PriceMemory->GetRate(object, base) : 1.0;
                const double value = std::round(quant * rate * 10000.0) / 10000.0;
                if (value > 0)
                    points << TChartPoint{q.FieldByName(u"ObjName")->AsString(), value};
            }
        }
    }
    if (points.isEmpty()) {
        Chart->ShowNoData();
        return;
    }
    Chart->ShowPie(points);
}
