#include "RptExchange.h"

#include "ColorUnit.h"

#include "AssetSums.h"
#include "HoldingsKit.h"
#include "PeriodPresets.h"
#include "PeriodStrip.h"

#include "LsChart.h"
#include "tvDatetimePicker.h"

#include "ReportSet.h"
#include "SettingUT.h"
#include "TransObject.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLocale>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>

namespace reports {

namespace {

// Cell n (1 to 9): its left edge and width; the account, the currency and seven numbers.
constexpr std::array<int, 10> Lefts{0, 0, 80, 146, 227, 308, 389, 470, 551, 632};
constexpr int NumberWidth = 81;

int widthOf(int Cell) { return Cell == 1 ? 80 : Cell == 2 ? 66 : NumberWidth; }

// A number as the report writes it: to the cent, "#,##0.00", "0" for 0.
QString exchangeAmountText(double Value) { return PatternText(RoundCents(Value), 2); }

// One row's quantities valued in another currency, each to the cent, as its converted totals add
// them. The holdings at the start and at the end are valued as the balance sheet values them; each
// movement is what it changes of that value, walked across the row in its printed order (start,
// bought, in, sold, out), so that the start and the movements add to the end as printed and a
// holding that does not change is valued the same before and after. Out is below 0, as the totals
// print it.
struct TValuedRow
{
    double Begin = 0, Bought = 0, In = 0, Sold = 0, Out = 0, Hold = 0;
    // The book gain: the end less the start and what moved in and out (the bought less the sold).
    double Gain() const { return RoundAmount(Hold - Begin - In - Out); }
};

TValuedRow valuedRow(const CurrencyRecord &Row, double Rate)
{
    Currency held = Currency::fromDouble(Row.BeginSum);
    auto valued = [Rate](Currency Quant) { return CentsIn(Quant.toDouble(), Rate); };
    TValuedRow v;
    v.Begin = valued(held);
    double before = v.Begin;
    auto step = [&](double Change) {
        held += Currency::fromDouble(Change);
        const double after = valued(held);
        const double moved = RoundAmount(after - before);
        before = after;
        return moved;
    };
    v.Bought = step(Row.BuySum);
    v.In = step(Row.InSum);
    v.Sold = -step(-std::fabs(Row.SellSum));
    v.Hold = valued(Currency::fromDouble(Row.HoldSum));
    v.Out = RoundAmount(v.Hold - before); // the rest: the end less the value before the out
    return v;
}

// Sums of valued rows.
void addTo(TValuedRow &Sum, const TValuedRow &Row)
{
    Sum.Begin = RoundAmount(Sum.Begin + Row.Begin);
    Sum.Bought = RoundAmount(Sum.Bought + Row.Bought);
    Sum.In = RoundAmount(Sum.In + Row.In);
    Sum.Sold = RoundAmount(Sum.Sold + Row.Sold);
    Sum.Out = RoundAmount(Sum.Out + Row.Out);
    Sum.Hold = RoundAmount(Sum.Hold + Row.Hold);
}

} // namespace

TRptExchangeFm::TRptExchangeFm(QWidget *parent) : TReportFormFm(parent)
{
    setObjectName(QStringLiteral("TRptExchangeFm"));
    Panel = new QWidget(PnSimpleCustom);
    Panel->setObjectName(QStringLiteral("Panel"));
    auto *row = new QHBoxLayout(Panel);
    row->setContentsMargins(0, 0, 0, 0);
    const TPeriodControls period = AddPeriodControls(Panel, row, QStringList(DateSectNames.cbegin(), DateSectNames.cend()));
    CbDateSect = period.CbDateSect;
    edBeginDate = period.edBeginDate;
    edEndDate = period.edEndDate;
    CustomLayout->insertWidget(1, Panel);

    Chart1 = new TLsChart(TabSheet2);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setBackgroundBrush(Qt::white);
    TabSheet2->layout()->addWidget(Chart1);

    connect(CbDateSect, &QComboBox::activated, this, &TRptExchangeFm::CbDateSectSelect);
    edBeginDate->OnChange = [this](QObject *) { DateEdited(); };
    edEndDate->OnChange = [this](QObject *) { DateEdited(); };
    connect(RzTabControl, &QTabBar::currentChanged, this, [this](int Index) { Panel->setVisible(Index != 1); });
    ApplyTheme(); // the base applied it before the page made its panels and charts
}

int TRptExchangeFm::TotalCurrency() const
{
    if (ExchangeCurr > 0)
        return ExchangeCurr;
    const int curr = Settings ? Settings->ExchangeCurrency() : 0;
    return curr > 0 ? curr : 2;
}

void TRptExchangeFm::SetDefaultOptions()
{
    HasChart = true;
    TReportSet &s = *ReportSet;
    s.ReportIndex = 11;
    s.GroupByAcct = true;
    s.AcctTypeSet = quint16(1u << 12);
    s.ShowObjRange = true;
    s.DateSectIndex = PeriodThisMonth;
    TDateTime begin = 0, end = 0;
    GetPeriodDates(PeriodThisMonth, begin, end);
    s.SetBeginDate(begin);
    s.SetEndDate(end);
}

void TRptExchangeFm::OptionsChanged()
{
    m_loading = true;
    const TReportSet &s = *ReportSet;
    ShowPeriod(s, CbDateSect, edBeginDate, edEndDate);
    m_loading = false;
}

void TRptExchangeFm::CbDateSectSelect(int Index)
{
    ChoosePeriodPreset(*ReportSet, Index, edBeginDate, edEndDate, m_loading);
}

void TRptExchangeFm::DateEdited()
{
    TakeTypedPeriod(*ReportSet, CbDateSect, edBeginDate, edEndDate, m_loading);
}

void TRptExchangeFm::ReadItems(int Currency, std::vector<CurrencyRecord> &Items)
{
    TCurrencyInvest invest;
    invest.GetInvestItems(*ReportSet, Items);
    // The values counted in the currency the report names.
    TRateBook rates;
    for (CurrencyRecord &e : Items) {
        const double r = rates.Rate(e.TransObjectID, Currency);
        e.BeginValue = r * e.BeginSum;
        e.InValue = r * e.InSum;
        e.OutValue = r * e.OutSum;
        e.HoldValue = r * e.HoldSum;
        e.Result = e.HoldValue - e.BeginValue - e.InValue - e.OutValue;
    }
    // By account, then by currency.
    std::stable_sort(Items.begin(), Items.end(), [](const CurrencyRecord &a, const CurrencyRecord &b) {
        return a.AcctID != b.AcctID ? a.AcctID < b.AcctID : a.TransObjectID < b.TransObjectID;
    });
}

void TRptExchangeFm::BuildReport()
{
    TReportFormFm::BuildReport();
    TReportSet &set = *ReportSet;
    const int exchange = TotalCurrency();
    const int base = BaseCurrencyId();
    std::vector<CurrencyRecord> items;
    ReadItems(exchange, items);
    if (items.empty()) {
        SetHasData(false);
        return;
    }
    TNameBook names;
    TRateBook rates;
    const int width = Report.ContentWidth();
    auto cell = [&](int Cell, const QString &Text, int Tag) {
        return Cell <= 2 ? TextCell(Text, Lefts[Cell], widthOf(Cell), Tag)
                         : NumberCell(Text, Lefts[Cell], widthOf(Cell), Tag, Text.startsWith(QLatin1Char('-')));
    };
    auto row = [&](const QList<std::pair<int, QString>> &Cells, int Tag, bool Line = false) {
        QList<TReportCell> cells;
        for (const auto &[n, text] : Cells)
            if (!text.isEmpty()) {
                // A number is written "#,##0.00"; 0 as "0".
                bool number = false;
                const double v = text.toDouble(&number);
                TReportCell c = cell(n, number && n >= 3 ? PatternText(v, 2) : text, Tag);
                c.Border = Line && n >= 3; // the sums are framed
                cells << c;
            }
        Report.AddRow(MakeRow(cells));
    };

    Report.AddTitleRow(MakeRow({TextCell(set.GetReportTitle(), 0, width, BandTitle, Qt::AlignCenter, 16)}, 34));
    Report.AddTitleRow(MakeRow({TextCell(PeriodText(set.GetBeginDate(), set.GetEndDate()), 0, width, BandPageHead,
                                         Qt::AlignCenter)}));
    static const char *const heads[] = {"", "", "币  种", "期初持有量", "买入量", "划入量", "卖出量", "划出量", "期末持有量", "账面收益"};
    QList<TReportCell> head;
    for (int n = 2; n <= 9; ++n)
        head << TextCell(QString::fromUtf8(heads[n]), Lefts[n], widthOf(n), BandHead,
                         n == 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    Report.AddHeadRow(MakeRow(head));

    // Per currency met, in order of first appearance: begin, bought, in, sold, out, end.
    QList<int> met;
    QHash<int, std::array<double, 6>> perCurrency;
    double gain = 0;
    TValuedRow inExchange, inBase;
    const QString exchangeName = names.Currency(exchange);
    for (size_t i = 0; i < items.size(); ++i) {
        const CurrencyRecord &e = items[i];
        if (i == 0 || e.AcctID != items[i - 1].AcctID) {
            row({{1, e.AcctName}}, BandSubtotal);
            gain = 0;
        }
        if (!met.contains(e.TransObjectID))
            met << e.TransObjectID;
        const std::array<double, 6> q{e.BeginSum, e.BuySum, e.InSum, std::fabs(e.SellSum), std::fabs(e.OutSum), e.HoldSum};
        auto &sums = perCurrency[e.TransObjectID];
        for (int k = 0; k < 6; ++k)
            sums[size_t(k)] = RoundAmount(sums[size_t(k)] + RoundCents(q[size_t(k)]));
        const QString name = names.Currency(e.TransObjectID).isEmpty() ? e.ObjName.trimmed() : names.Currency(e.TransObjectID);
        row({{2, name}, {3, exchangeAmountText(q[0])}, {4, exchangeAmountText(q[1])}, {5, exchangeAmountText(q[2])}, {6, exchangeAmountText(q[3])},
             {7, exchangeAmountText(q[4])}, {8, exchangeAmountText(q[5])}},
            BandDetail);
        // The converted totals add each row's figures valued and taken to the cent, so that an
        // account's gain and the totals add their parts down and across.
        const TValuedRow ex = valuedRow(e, rates.Rate(e.TransObjectID, exchange));
        gain = RoundAmount(gain + ex.Gain());
        addTo(inExchange, ex);
        addTo(inBase, valuedRow(e, rates.Rate(e.TransObjectID, base)));
        if (i + 1 == items.size() || items[i + 1].AcctID != e.AcctID)
            row({{1, QStringLiteral(" 合计【%1】").arg(exchangeName)}, {9, RoundedText(gain)}}, BandSubtotal, true);
    }
    row({{1, QStringLiteral("总  计")}}, BandTotal, true);
    for (int curr : std::as_const(met)) {
        const auto &s = perCurrency.value(curr);
        row({{2, names.Currency(curr)}, {3, RoundedText(s[0])}, {4, RoundedText(s[1])}, {5, RoundedText(s[2])},
             {6, RoundedText(s[3])}, {7, RoundedText(s[4])}, {8, RoundedText(s[5])}},
            BandTotal);
    }
    row({{1, QStringLiteral("总计折算")}}, BandTotal, true);
    // A converted row's gain, as each account's, is its end less its start and movements: the
    // accounts' gains add to it.
    auto totalRow = [&](const QString &Name, const TValuedRow &v) {
        row({{2, Name}, {3, RoundedText(v.Begin)}, {4, RoundedText(v.Bought)}, {5, RoundedText(v.In)}, {6, RoundedText(v.Sold)},
             {7, RoundedText(v.Out)}, {8, RoundedText(v.Hold)}, {9, RoundedText(v.Gain())}},
            BandTotal);
    };
    // Each row's quantities valued straight in the base currency (a yuan held stays a yuan, never a
    // yuan turned into dollars and back).
    if (base != exchange)
        totalRow(names.Currency(base), inBase);
    totalRow(exchangeName, inExchange);
    AddMissingRatesRow(Report, rates);
    ShowReport();
}

void TRptExchangeFm::BuildChart()
{
    TReportFormFm::BuildChart();
    Chart1->Clear();
    Chart1->SetTitle(QString());
    const int exchange = TotalCurrency();
    std::vector<CurrencyRecord> items;
    ReadItems(exchange, items);
    TNameBook names;
    // The first seven currencies by name in list order; the rest summed.
    QStringList order;
    QHash<QString, std::pair<qint64, qint64>> byName; // value, quantity
    qint64 other = 0;
    for (const CurrencyRecord &e : items) {
        QString name = e.ObjName;
        const qsizetype sep = name.indexOf(QChar(4));
        if (sep >= 0)
            name[sep] = QLatin1Char(' ');
        name = name.trimmed();
        const auto value = qint64(std::trunc(e.HoldValue)), quant = qint64(std::trunc(e.HoldSum));
        if (order.contains(name) || order.size() < 7) {
            if (!order.contains(name))
                order << name;
            auto &p = byName[name];
            p.first += value;
            p.second += quant;
        } else {
            other += value;
        }
    }
    QList<TChartPoint> slices;
    bool marks = true;
    for (const QString &name : std::as_const(order)) {
        const auto p = byName.value(name);
        if (p.first <= 0)
            continue;
        const QString label = name + QLatin1Char(' ') + (p.second == 0 ? QStringLiteral("0") : QLocale(QLocale::English).toString(p.second));
        if (label.size() > 10)
            marks = false;
        slices << TChartPoint{label, double(p.first)};
    }
    if (other > 0)
        slices << TChartPoint{QStringLiteral("其它(折算成%1) %2").arg(names.Currency(exchange)).arg(other), double(other)};
    if (slices.isEmpty())
        Chart1->ShowNoData();
    else
        Chart1->ShowSlices(slices, marks);
}

void TRptExchangeFm::PrintChart() { PrintChartTitled(Chart1, GetTitle()); }

void TRptExchangeFm::ApplyTheme()
{
    TReportFormFm::ApplyTheme();
    ThemeCharts({Chart1});
}

} // namespace reports
