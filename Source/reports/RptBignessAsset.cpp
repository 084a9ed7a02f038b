/*
 * Prints a table of holdings, one row for each account and object with a quantity other than zero,
 * and closes it with a total in the base currency. SetDefaultOptions fills ReportSet, and
 * BuildReport takes the holding query, the title and the sort direction from that same set. The
 * rows are read into a list, sorted by amount and printed in their own currency, while the total
 * is converted row by row. A failed query or an empty result ends the build with no data.
 */
#include "RptBignessAsset.h"

#include "AssetSums.h"
#include "HoldingsKit.h"
#include "PeriodPresets.h"

#include "DBAccess.h"
#include "ErrProcess.h"
#include "ReportSet.h"
#include "Statistic.h"
#include "tvUtils.h"

#include <algorithm>

namespace reports {

namespace {

// One row of the holding query. Quant is the value itself, so it is printed and summed as an
// amount with no price applied.
struct TAssetLine
{
    int AcctId = 0;
    int Object = 0;
    // Gives the currency name in the row; the conversion into the base currency goes by Object
    // instead.
    int LocalCurr = 0;
    double Quant = 0;
};

// Left edges of the three columns. The currency column has no width of its own: it fills the gap
// of 470 - 330 = 140, and the table ends at 470 + 200 = 670.
constexpr int ColName = 0, BignessAssetColCurr = 330, ColValue = 470, ValueWidth = 200;

} // namespace

TRptBignessAssetFm::TRptBignessAssetFm(QWidget *parent) : TReportFormFm(parent)
{
    setObjectName(QStringLiteral("TRptBignessAssetFm"));
}

void TRptBignessAssetFm::SetDefaultOptions()
{
    TReportSet &s = *ReportSet;
    s.ReportIndex = 15;
    s.AcctTypeSetStr = QStringLiteral("7");
    // The same account type as the text above, here as a bit mask (bit 7, so 128); the two must be
    // changed together.
    s.AcctTypeSet = 1u << 7;
    s.InvestKind = 0;
    s.AcctSetString.clear();
    s.CategorySetStr.clear();
    s.ObjSetStr.clear();
    s.SecuTypeStr.clear();
    s.DateSectIndex = PeriodAll;
    s.SetEndDate(ReportToday());
    s.GroupByObj = s.GroupByAcct = s.GroupByCategory = s.GroupByPerson = false;
    // With OrderBySum set below, a false SumOrderAscending lists the largest amount first.
    s.DateOrderAscending = s.SumOrderAscending = false;
    s.ShowObjRange = s.ShowPersonRange = s.OrderBySum = true;
    s.ShowCategoryRange = s.EnabledGroupByObj = s.EnabledGroupByAcct = s.EnabledGroupByCategory = false;
    s.EnabledGroupByPerson = s.OrderByDate = false;
}

void TRptBignessAssetFm::BuildReport()
{
    TReportFormFm::BuildReport();
    // Reset before the early returns, so a failed or empty build leaves 0 here and not the total
    // of the build before.
    Total = 0;
    TReportSet &set = *ReportSet;
    TLsQuery q;
    TStatistic statistic(&q);
    QString holding;
    statistic.GetHoldingSQL(set, holding);
    // The outer select lets the filter use the holding query's Quant column by name.
    const QString sql = QStringLiteral("select * from  (") + holding + QStringLiteral(") as h where Quant<>0");
    if (!q.OpenSQL(sql, jet::FetchMode::ForwardOnly)) {
        ShowErrorBox(QStringLiteral("读取重大资产失败，无法生成报表。"));
        SetHasData(false);
        return;
    }
    QList<TAssetLine> lines;
    for (; !q.Eof(); q.Next())
        lines << TAssetLine{q.FieldByName(u"AcctID")->AsInteger(), q.FieldByName(u"TransObjectID")->AsInteger(),
                            q.FieldByName(u"LocalCurr")->AsInteger(), RoundAmount(q.FieldByName(u"Quant")->AsFloat())};
    // The forward-only result can't be read a second time, so sorting and printing work on the
    // copied list.
    q.Close();
    if (lines.isEmpty()) {
        SetHasData(false);
        return;
    }
    const bool ascending = set.SumOrderAscending;
    // Amounts are compared as they stand, each in its own currency; rows of equal amount keep the
    // order of the query.
    std::stable_sort(lines.begin(), lines.end(), [ascending](const TAssetLine &a, const TAssetLine &b) {
        return ascending ? a.Quant < b.Quant : a.Quant > b.Quant;
    });

    TNameBook names;
    TRateBook rates;
    const int base = BaseCurrencyId();
    const int width = Report.ContentWidth();
    Report.AddTitleRow(MakeRow({TextCell(set.GetReportTitle(), 0, width, BandTitle, Qt::AlignCenter, 16)}, 34));
    Report.AddHeadRow(MakeRow({TextCell(QStringLiteral("资产名称"), ColName, BignessAssetColCurr, BandHead),
                               TextCell(QStringLiteral("估值币种"), BignessAssetColCurr, ColValue - BignessAssetColCurr, BandHead),
                               TextCell(QStringLiteral("当前价值"), ColValue, ValueWidth, BandHead,
                                        Qt::AlignRight | Qt::AlignVCenter)}));
    Currency sum;
    for (const TAssetLine &l : lines) {
        Report.AddRow(MakeRow({TextCell(names.Acct(l.AcctId), ColName, BignessAssetColCurr), TextCell(names.Currency(l.LocalCurr), BignessAssetColCurr, ColValue - BignessAssetColCurr),
                               AmountCell(l.Quant, ColValue, ValueWidth)}));
        // The value is held in the object's terms; the total adds each value's figure (to the cent)
        // converted into the base currency and taken to the cent.
        sum += Currency::fromDouble(CentsIn(l.Quant, rates.Rate(l.Object, base)));
    }
    Total = sum.toDouble();
    TReportCell total = AmountCell(Total, ColValue, ValueWidth, BandTotal);
    total.Border = true;
    Report.AddRow(MakeRow({TextCell(QStringLiteral("总计"), ColName, BignessAssetColCurr, BandTotal),
                           TextCell(names.Currency(base), BignessAssetColCurr, ColValue - BignessAssetColCurr, BandTotal), total}));
    // Comes after the loop, when the rate book has been asked for the rates of the printed rows.
    AddMissingRatesRow(Report, rates);
    ShowReport();
}

} // namespace reports
