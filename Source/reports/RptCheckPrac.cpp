#include "RptCheckPrac.h"

#include "AssetSums.h"
#include "HoldingsKit.h"
#include "PeriodPresets.h"

#include "DBAccess.h"
#include "ReportSet.h"
#include "Statistic.h"
#include "tvUtils.h"

#include <QCheckBox>
#include <QHBoxLayout>

#include <algorithm>

namespace reports {

namespace {

struct TGoodsLine
{
    int AcctId = 0;
    int Object = 0;
    int LocalCurr = 0;
    double Quantity = 0;
    QString Name;
    int Kind = 0;
    QString KindName;
    int Measure = 0; // the currency the goods are valued in
    double Estimate = 0;
};

constexpr int CheckPracColAcct = 0, ColKind = 110, CheckPracColName = 220, ColQuant = 400, CheckPracColCurr = 490, CheckPracColValue = 560, CheckPracValueWidth = 158;

} // namespace

TRptCheckPracFM::TRptCheckPracFM(QWidget *parent) : TReportFormFm(parent)
{
    setObjectName(QStringLiteral("TRptCheckPracFM"));
    ckAcct = new QCheckBox(QStringLiteral("按账户分组"), PnSimpleCustom);
    ckAcct->setObjectName(QStringLiteral("ckAcct"));
    CkPrac = new QCheckBox(QStringLiteral("按物品种类分组"), PnSimpleCustom);
    CkPrac->setObjectName(QStringLiteral("CkPrac"));
    CustomLayout->insertWidget(1, ckAcct);
    CustomLayout->insertWidget(2, CkPrac);
    connect(ckAcct, &QCheckBox::clicked, this, &TRptCheckPracFM::ckAcctClick);
    connect(CkPrac, &QCheckBox::clicked, this, &TRptCheckPracFM::CkPracClick);
}

void TRptCheckPracFM::SetDefaultOptions()
{
    TReportSet &s = *ReportSet;
    s.ReportIndex = 14;
    s.AcctTypeSetStr = QStringLiteral("11");
    s.AcctTypeSet = 1u << 11;
    s.InvestKind = 0;
    s.AcctSetString.clear();
    s.CategorySetStr.clear();
    s.ObjSetStr.clear();
    s.SecuTypeStr.clear();
    s.DateSectIndex = PeriodAll;
    s.SetEndDate(ReportToday());
    s.GroupByObj = s.GroupByAcct = s.GroupByPracKind = s.GroupByCategory = s.GroupByPerson = false;
    s.DateOrderAscending = s.SumOrderAscending = false;
    s.ShowObjRange = s.ShowPersonRange = s.EnabledGroupByAcct = true;
    s.ShowCategoryRange = s.EnabledGroupByObj = s.EnabledGroupByCategory = s.EnabledGroupByPerson = false;
    s.OrderByDate = s.OrderBySum = false;
}

void TRptCheckPracFM::OptionsChanged()
{
    ckAcct->setChecked(ReportSet->GroupByAcct);
    CkPrac->setChecked(ReportSet->GroupByPracKind);
}

void TRptCheckPracFM::RefreshData()
{
    CreateReport();
    OptionsChanged();
    TReportFormFm::RefreshData();
}

void TRptCheckPracFM::ckAcctClick()
{
    ReportSet->GroupByAcct = ckAcct->isChecked();
    ReportSet->SaveToIni();
}

void TRptCheckPracFM::CkPracClick()
{
    ReportSet->GroupByPracKind = CkPrac->isChecked();
    ReportSet->SaveToIni();
}

void TRptCheckPracFM::BuildReport()
{
    TReportFormFm::BuildReport();
    Total = 0;
    TReportSet &set = *ReportSet;
    const bool byAcct = set.GroupByAcct, byKind = set.GroupByPracKind;
    TLsQuery q;
    TStatistic statistic(&q);
    QString holding;
    statistic.GetHoldingSQL(set, holding);
    const QString sql =
        QStringLiteral("Select a.Acctid,a.TransObjectid,a.LocalCurr,a.Quant as Quantity ,c.PracName ,c.Type as PracKind, "
                       "b.TypeName as PracKindName ,c.MessureObjID,c.Value as UnitValue From TbPracObj as c,TBPracType as b,(")
        + holding + QStringLiteral(") as a where  a.TransObjectid=c.Transobjid and c.type=b.id and a.quant > 0");
    if (!q.OpenSQL(sql, jet::FetchMode::ForwardOnly)) {
        ShowErrorBox(QStringLiteral("读取家居物品失败，无法生成报表。"));
        SetHasData(false);
        return;
    }
    QList<TGoodsLine> lines;
    for (; !q.Eof(); q.Next()) {
        TGoodsLine l;
        l.AcctId = q.FieldByName(u"Acctid")->AsInteger();
        l.Object = q.FieldByName(u"TransObjectid")->AsInteger();
        l.LocalCurr = q.FieldByName(u"LocalCurr")->AsInteger();
        l.Quantity = RoundAmount(q.FieldByName(u"Quantity")->AsFloat());
        l.Name = q.FieldByName(u"PracName")->AsString();
        l.Kind = q.FieldByName(u"PracKind")->AsInteger();
        l.KindName = q.FieldByName(u"PracKindName")->AsString();
        l.Measure = q.FieldByName(u"MessureObjID")->AsInteger();
        if (l.Measure <= 0)
            l.Measure = l.LocalCurr; // goods without a valuation currency count in the account's
        l.Estimate = RoundAmount(q.FieldByName(u"UnitValue")->AsFloat() * l.Quantity);
        lines << l;
    }
    q.Close();
    if (lines.isEmpty()) {
        SetHasData(false);
        return;
    }
    std::stable_sort(lines.begin(), lines.end(), [byAcct, byKind](const TGoodsLine &a, const TGoodsLine &b) {
        if (byAcct && a.AcctId != b.AcctId)
            return a.AcctId < b.AcctId;
        if (byKind && a.Kind != b.Kind)
            return a.Kind < b.Kind;
        return a.Object < b.Object;
    });

    TNameBook names;
    TRateBook rates;
    const int base = BaseCurrencyId();
    const int width = Report.ContentWidth();
    Report.AddTitleRow(MakeRow({TextCell(set.GetReportTitle(), 0, width, BandTitle, Qt::AlignCenter, 16)}, 34));
    QList<TReportCell> heads;
    if (byAcct)
        heads << TextCell(QStringLiteral("账户"), CheckPracColAcct, ColKind - CheckPracColAcct, BandHead);
    if (byKind)
        heads << TextCell(QStringLiteral("物品种类"), ColKind, CheckPracColName - ColKind, BandHead);
    heads << TextCell(QStringLiteral("物品"), CheckPracColName, ColQuant - CheckPracColName, BandHead)
          << TextCell(QStringLiteral("数量"), ColQuant, CheckPracColCurr - ColQuant - 10, BandHead, Qt::AlignRight | Qt::AlignVCenter)
          << TextCell(QStringLiteral("币种"), CheckPracColCurr, CheckPracColValue - CheckPracColCurr, BandHead)
          << TextCell(QStringLiteral("现值总额"), CheckPracColValue, CheckPracValueWidth, BandHead, Qt::AlignRight | Qt::AlignVCenter);
    Report.AddHeadRow(MakeRow(heads));
    auto subtotal = [&](const QString &Label, int Left, int Curr, double Sum) {
        TReportCell amount = AmountCell(Sum, CheckPracColValue, CheckPracValueWidth, BandSubtotal);
        amount.Border = true;
        Report.AddRow(MakeRow({TextCell(Label, Left, CheckPracColCurr - Left, BandSubtotal),
                               TextCell(names.Currency(Curr), CheckPracColCurr, CheckPracColValue - CheckPracColCurr, BandSubtotal), amount}));
    };

    qsizetype i = 0;
    while (i < lines.size()) {
        const int acct = lines[i].AcctId;
        const int acctCurr = lines[i].LocalCurr;
        if (byAcct)
            Report.AddRow(MakeRow({TextCell(names.Acct(acct), CheckPracColAcct, CheckPracColName - CheckPracColAcct, BandSubtotal)}));
        int acctLines = 0;
        double acctSum = 0;
        while (i < lines.size() && (!byAcct || lines[i].AcctId == acct)) {
            const int kind = lines[i].Kind;
            if (byKind)
                Report.AddRow(MakeRow({TextCell(lines[i].KindName, ColKind, CheckPracColName - ColKind, BandSubtotal)}));
            const QString kindName = lines[i].KindName;
            int kindLines = 0;
            double kindSum = 0;
            while (i < lines.size() && (!byAcct || lines[i].AcctId == acct) && (!byKind || lines[i].Kind == kind)) {
                // Every goods object prints once: its rows (of several accounts when not grouped by
                // account) are added up.
                const TGoodsLine &first = lines[i];
                double quantity = 0, estimate = 0;
                while (i < lines.size() && (!byAcct || lines[i].AcctId == acct) && (!byKind || lines[i].Kind == kind)
                       && lines[i].Object == first.Object) {
                    const TGoodsLine &l = lines[i];
                    quantity = RoundAmount(quantity + l.Quantity);
                    estimate = RoundAmount(estimate + l.Estimate);
                    ++i;
                }
                // The sums add the printed figure (to the cent) converted and taken to the cent.
                const double inAcct = CentsIn(estimate, rates.Rate(first.Measure, acctCurr));
                Total = RoundAmount(Total + CentsIn(estimate, rates.Rate(first.Measure, base)));
                Report.AddRow(MakeRow({TextCell(first.Name, CheckPracColName, ColQuant - CheckPracColName),
                                       NumberCell(QuantityText(quantity), ColQuant, CheckPracColCurr - ColQuant - 10),
                                       TextCell(names.Currency(first.Measure), CheckPracColCurr, CheckPracColValue - CheckPracColCurr),
                                       AmountCell(estimate, CheckPracColValue, CheckPracValueWidth)}));
                ++kindLines;
                ++acctLines;
                kindSum = RoundAmount(kindSum + inAcct);
                acctSum = RoundAmount(acctSum + inAcct);
            }
            if (byKind && kindLines > 1)
                subtotal(kindName + QStringLiteral("小计"), ColKind, acctCurr, kindSum);
        }
        if (byAcct && acctLines > 1)
            subtotal(names.Acct(acct) + QStringLiteral("小计"), CheckPracColAcct, acctCurr, acctSum);
    }
    TReportCell total = AmountCell(Total, CheckPracColValue, CheckPracValueWidth, BandTotal);
    total.Border = true;
    Report.AddRow(MakeRow({TextCell(QStringLiteral("总计"), CheckPracColAcct, CheckPracColCurr, BandTotal),
                           TextCell(names.Currency(base), CheckPracColCurr, CheckPracColValue - CheckPracColCurr, BandTotal), total}));
    AddMissingRatesRow(Report, rates);
    ShowReport();
}

} // namespace reports
