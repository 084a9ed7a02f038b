#include "RptFundUse.h"

#include <map>

#include "ColorUnit.h"

#include "AssetSums.h"
#include "HoldingsKit.h"
#include "PeriodPresets.h"
#include "ReportLimits.h"

#include "LsChart.h"

#include "AcctType.h"
#include "BusinessUT.h"
#include "Currency.h"
#include "DBAccess.h"
#include "ReportSet.h"
#include "SettingUT.h"
#include "Statistic.h"
#include "tvUtils.h"

#include <QCheckBox>
#include <QLayout>
#include <QTabBar>

#include <algorithm>
#include <optional>

namespace reports {

namespace {

// The names of the account kinds as this report prints them.
QString fundUseKindName(int Kind)
{
    static const char *const names[] = {"",     "现金", "活期",     "信用卡", "个人支票", "定期", "债权", "重大资产",
                                        "股票", "国债", "基金",     "家居物品", "外汇交易", "保险", "",     "债务"};
    return Kind >= 0 && Kind < 16 ? QString::fromUtf8(names[Kind]) : QString();
}

int exchangeCurrency()
{
    const int curr = Settings ? Settings->ExchangeCurrency() : 0;
    return curr > 0 ? curr : 2;
}

// Each account's money in its own currency, by account: the cash lines First to Last converted into
// the account's currency and added in their order, kept to the ten-thousandth.
using TAcctMoney = std::map<int, std::pair<int, double>>; // account -> its currency, its money there
template <typename Iter>
TAcctMoney moneyPerAccount(Iter First, Iter Last, TRateBook &Rates)
{
    TAcctMoney accts;
    for (; First != Last; ++First) {
        auto &[curr, quant] = accts.try_emplace(First->Acct, First->LocalCurr, 0.0).first->second;
        quant = RoundAmount(quant + Rates.Convert(First->Quant, First->Object, curr));
    }
    return accts;
}

constexpr int FundUseColKind = 0, FundUseColAcct = 180, FundUseColCurr = 360, FundUseColValue = 480, FundUseValueWidth = 160;

} // namespace

TRptFundUseFm::TRptFundUseFm(QWidget *parent) : TReportFormFm(parent)
{
    setObjectName(QStringLiteral("TRptFundUseFm"));
    ckAcct = new QCheckBox(QStringLiteral("按账户分组"), PnSimpleCustom);
    ckAcct->setObjectName(QStringLiteral("ckAcct"));
    CustomLayout->insertWidget(1, ckAcct);
    connect(ckAcct, &QCheckBox::clicked, this, [this](bool On) {
        ReportSet->GroupByAcct = On;
        ReportSet->SaveToIni();
    });
    connect(RzTabControl, &QTabBar::currentChanged, this, [this](int Index) { ckAcct->setVisible(Index != 1); });

    Chart = new TLsChart(TabSheet2);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setBackgroundBrush(Qt::white);
    Chart->MaxSlices = 8;
    TabSheet2->layout()->addWidget(Chart);
    ApplyTheme(); // the base applied it before the page made its panels and charts
}

void TRptFundUseFm::SetDefaultOptions()
{
    HasChart = true;
    TReportSet &s = *ReportSet;
    s.ShowObjRange = s.EnabledGroupByAcct = s.ShowSumRange = true;
    s.ShowPersonRange = s.EnabledGroupByObj = s.EnabledGroupByCategory = s.EnabledGroupByPerson = false;
    s.OrderByDate = s.OrderBySum = s.ShowCategoryRange = false;
    s.AcctSetString.clear();
    s.CategorySetStr.clear();
    s.ObjSetStr.clear();
    s.SecuTypeStr.clear();
    s.AcctTypeSetStr = QStringLiteral("1,2,3,4,5,8,9,10,12");
    s.AcctTypeSet = quint16((1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 8) | (1u << 9) | (1u << 10) | (1u << 12));
    s.DateSectIndex = 0;
    s.SetEndDate(ReportToday());
    s.GroupByObj = s.GroupByCategory = s.GroupByPerson = false;
    s.GroupByAcct = true;
    s.DateOrderAscending = s.SumOrderAscending = false;
    s.ReportIndex = 13;
}

void TRptFundUseFm::OptionsChanged() { ckAcct->setChecked(ReportSet->GroupByAcct); }

void TRptFundUseFm::RefreshData()
{
    CreateReport();
    OptionsChanged();
    TReportFormFm::RefreshData();
    ckAcct->setVisible(RzTabControl->currentIndex() != 1);
}

bool TRptFundUseFm::ReadCash(QList<TCashLine> &Lines)
{
    Lines.clear();
    TLsQuery q;
    TStatistic statistic(&q);
    std::vector<THoldingRow> rows;
    if (!statistic.ReadHoldingsOfType(*ReportSet, 1, rows)) // the money only
        return false;
    // The positive balances, in the holdings' order; the sums are exact, so a balance that comes
    // back to 0 is left out as well.
    for (const THoldingRow &row : rows)
        if (row.Quant > 0)
            Lines << TCashLine{row.AcctID, row.AType, row.LocalCurr, row.TransObjectID, Currency::fromRaw(row.Quant).toDouble()};
    return true;
}

void TRptFundUseFm::BuildReport()
{
    TReportFormFm::BuildReport();
    TReportSet &set = *ReportSet;
    QList<TCashLine> lines;
    if (!ReadCash(lines)) {
        ShowErrorBox(QStringLiteral("读取账户余额失败，无法生成报表。"));
        SetHasData(false);
        return;
    }
    // The amount range of the options, on the balances as they are held.
    const TAmountRange range = AcctAmountRange(set);
    lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const TCashLine &l) { return !range.Contains(l.Quant); }),
                lines.end());
    if (lines.isEmpty()) {
        SetHasData(false);
        return;
    }
    const bool byAcct = set.GroupByAcct;
    std::stable_sort(lines.begin(), lines.end(), [byAcct](const TCashLine &a, const TCashLine &b) {
        if (a.Kind != b.Kind)
            return a.Kind < b.Kind;
        return byAcct && a.Acct < b.Acct;
    });

    TNameBook names;
    TRateBook rates;
    const int base = BaseCurrencyId();
    const int exchange = exchangeCurrency();
    const int width = Report.ContentWidth();
    Report.AddTitleRow(MakeRow({TextCell(set.GetReportTitle(), 0, width, BandTitle, Qt::AlignCenter, 16)}, 34));
    QList<TReportCell> heads{TextCell(QStringLiteral("账户类型"), FundUseColKind, FundUseColAcct - FundUseColKind, BandHead)};
    if (byAcct)
        heads << TextCell(QStringLiteral("账户"), FundUseColAcct, FundUseColCurr - FundUseColAcct, BandHead);
    heads << TextCell(QStringLiteral("币种"), FundUseColCurr, FundUseColValue - FundUseColCurr, BandHead)
          << TextCell(QStringLiteral("市值/余额"), FundUseColValue, FundUseValueWidth, BandHead, Qt::AlignRight | Qt::AlignVCenter);
    Report.AddHeadRow(MakeRow(heads));

    // Each account's money to the cent in its own currency; a kind's figure and the total add the
    // accounts' figures converted and taken to the cent (AccountFigure), so that a total is the sum
    // of the figures printed above it in its currency.
    Currency total;
    for (qsizetype i = 0; i < lines.size();) {
        const int kind = lines[i].Kind;
        // The kind's total in the exchange-total currency for foreign exchange, else in the base.
        const int typeCurr = kind == 12 ? exchange : base;
        const qsizetype first = i;
        while (i < lines.size() && lines[i].Kind == kind)
            ++i;
        const TAcctMoney accts = moneyPerAccount(lines.cbegin() + first, lines.cbegin() + i, rates);
        Currency kindSum;
        if (byAcct)
            Report.AddRow(MakeRow({TextCell(fundUseKindName(kind), FundUseColKind, FundUseColAcct - FundUseColKind, BandSubtotal)}));
        for (const auto &[acct, money] : accts) {
            const auto &[curr, quant] = money;
            kindSum += Currency::fromDouble(CentsIn(quant, rates.Rate(curr, typeCurr)));
            total += Currency::fromDouble(CentsIn(quant, rates.Rate(curr, base)));
            if (byAcct)
                Report.AddRow(MakeRow({TextCell(names.Acct(acct), FundUseColAcct, FundUseColCurr - FundUseColAcct),
                                       TextCell(names.Currency(curr), FundUseColCurr, FundUseColValue - FundUseColCurr),
                                       AmountCell(RoundCents(quant), FundUseColValue, FundUseValueWidth)}));
        }
        if (!byAcct) {
            Report.AddRow(MakeRow({TextCell(fundUseKindName(kind), FundUseColKind, FundUseColAcct - FundUseColKind, BandSubtotal),
                                   TextCell(names.Currency(typeCurr), FundUseColCurr, FundUseColValue - FundUseColCurr, BandSubtotal),
                                   AmountCell(kindSum.toDouble(), FundUseColValue, FundUseValueWidth, BandSubtotal)}));
        } else if (accts.size() > 1) {
            TReportCell sum = AmountCell(kindSum.toDouble(), FundUseColValue, FundUseValueWidth, BandSubtotal);
            sum.Border = true;
            Report.AddRow(MakeRow({TextCell(fundUseKindName(kind) + QStringLiteral("小计"), FundUseColKind, FundUseColAcct - FundUseColKind, BandSubtotal),
                                   TextCell(names.Currency(typeCurr), FundUseColCurr, FundUseColValue - FundUseColCurr, BandSubtotal), sum}));
        }
    }
    TReportCell sum = AmountCell(total.toDouble(), FundUseColValue, FundUseValueWidth, BandTotal);
    sum.Border = true;
    Report.AddRow(MakeRow({TextCell(QStringLiteral("总计"), FundUseColKind, FundUseColAcct - FundUseColKind, BandTotal),
                           TextCell(names.Currency(base), FundUseColCurr, FundUseColValue - FundUseColCurr, BandTotal), sum}));
    AddMissingRatesRow(Report, rates);
    ShowReport();
}

void TRptFundUseFm::BuildChart()
{
    TReportFormFm::BuildChart();
    Chart->Clear();
    const int base = BaseCurrencyId();
    Chart->SetTitle(QStringLiteral("可用资金图 (%1)").arg(CurrencyName(base).toHtmlEscaped())); // rich text: the name as typed
    QList<TCashLine> lines;
    if (!ReadCash(lines) || lines.isEmpty()) {
        Chart->ShowNoData();
        return;
    }
    // Per account in the base currency, in account order.
    TRateBook rates;
    TNameBook names;
    // Each slice the account's figure as the report adds it.
    QList<TChartPoint> points;
    for (const auto &[acct, money] : moneyPerAccount(lines.cbegin(), lines.cend(), rates))
        if (const double value = CentsIn(money.second, rates.Rate(money.first, base)); value > 0)
            points << TChartPoint{names.Acct(acct), value};
    // The eight largest as slices, the rest as "其它".
    Chart->ShowPie(points);
}

void TRptFundUseFm::PrintChart() { PrintChartTitled(Chart, QString()); }

void TRptFundUseFm::ApplyTheme()
{
    TReportFormFm::ApplyTheme();
    ThemeCharts({Chart});
}

} // namespace reports
