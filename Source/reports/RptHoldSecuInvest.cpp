#include "RptHoldSecuInvest.h"

#include "WrapRowLayout.h"

#include "AssetSums.h"
#include "HoldingsKit.h"
#include "PeriodPresets.h"
#include "PeriodStrip.h"
#include "RptBondInvest.h"

#include "tvDatetimePicker.h"

#include "DBAccess.h"
#include "InvestSurvey.h"
#include "ReportSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTabBar>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace reports {

namespace {

constexpr int OtherKind = 11;

struct HoldSecuInvestTColumn
{
    const char *Head;
    int Width;
    int Decimals; // -1 text, 0 whole quantity
};

// The nine columns fit a portrait page (718 units between the margins).
constexpr std::array<HoldSecuInvestTColumn, 9> HoldSecuInvestColumns{{{"证券名称", 140, -1},
                                          {"期末持仓", 60, 0},
                                          {"持仓均价", 68, 4},
                                          {"成本金额", 80, 2},
                                          {"期末市价", 68, 4},
                                          {"证券市值", 84, 2},
                                          {"本期盈亏", 76, 2},
                                          {"浮动盈亏", 76, 2},
                                          {"涨幅(%)", 56, 2}}};

// A holding's money as its row prints it: each figure to the cent and the floating gain the
// printed market value less the printed cost.
struct TLineMoney
{
    double Cost = 0, Value = 0, Realised = 0;
    explicit TLineMoney(const BondInvestRecord &R)
        : Cost(RoundCents(R.HoldCost)), Value(RoundCents(R.MarketValue)), Realised(RoundCents(R.RealizedIncome))
    {
    }
    double Gain() const { return RoundAmount(Value - Cost); }
};

// Cost, market value, realised income and quantity as printed; a figure in another currency is
// converted and taken to the cent. The gain is the summed market value less the summed cost, as the
// row shows them beside each other.
struct TSums
{
    double Cost = 0, Value = 0, Realised = 0, Quant = 0;
    void Add(const TLineMoney &M, double HoldQuant, double Rate)
    {
        Cost = RoundAmount(Cost + CentsIn(M.Cost, Rate));
        Value = RoundAmount(Value + CentsIn(M.Value, Rate));
        Realised = RoundAmount(Realised + CentsIn(M.Realised, Rate));
        Quant += HoldQuant;
    }
    void AddConverted(const TSums &S, double Rate)
    {
        Cost = RoundAmount(Cost + CentsIn(S.Cost, Rate));
        Value = RoundAmount(Value + CentsIn(S.Value, Rate));
        Realised = RoundAmount(Realised + CentsIn(S.Realised, Rate));
        Quant += S.Quant;
    }
    double Gain() const { return RoundAmount(Value - Cost); }
};

// The change against the average cost in per cent, cut to two decimals; empty at cost 0.
QString holdSecuInvestChangeText(double Price, double Avg)
{
    if (Avg == 0)
        return QString();
    const double hundredths = std::round((Price - Avg) / Avg * 10000 * 1e6) / 1e6;
    return PatternText(std::trunc(hundredths) / 100, 2);
}

// A quantity as "#,##0": whole units with thousands separators.
QString wholeText(double Value)
{
    const qlonglong whole = qlonglong(std::llround(Value));
    return whole == 0 ? QStringLiteral("0") : QLocale(QLocale::English).toString(whole);
}

} // namespace

TRptHoldSecuInvestFM::TRptHoldSecuInvestFM(QWidget *parent) : TReportFormFm(parent)
{
    setObjectName(QStringLiteral("TRptHoldSecuInvestFM"));
    Panel = new QWidget(PnSimpleCustom);
    Panel->setObjectName(QStringLiteral("Panel"));
    auto *row = new TWrapRowLayout(Panel); // wraps on a narrow page
    row->setContentsMargins(0, 0, 0, 0);
    const TPeriodControls period = AddPeriodControls(Panel, row, QStringList(DateSectNames.cbegin(), DateSectNames.cend()));
    CbDateSect = period.CbDateSect;
    edBeginDate = period.edBeginDate;
    edEndDate = period.edEndDate;
    Label3 = new QLabel(QStringLiteral("证券类型"), Panel);
    Label3->setObjectName(QStringLiteral("Label3"));
    AcctTypeCM = new QComboBox(Panel);
    AcctTypeCM->setObjectName(QStringLiteral("AcctTypeCM"));
    AcctTypeCM->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    AcctGroupCk = new QCheckBox(QStringLiteral("按账户分组"), Panel);
    AcctGroupCk->setObjectName(QStringLiteral("AcctGroupCk"));
    row->addWidget(Label3);
    row->addWidget(AcctTypeCM);
    row->addWidget(AcctGroupCk);
    CustomLayout->insertWidget(1, Panel);
    // The report tab only.
    RzTabControl->setVisible(false);

    connect(CbDateSect, &QComboBox::activated, this, &TRptHoldSecuInvestFM::CbDateSectChange);
    edBeginDate->OnChange = [this](QObject *) { DateEdited(); };
    edEndDate->OnChange = [this](QObject *) { DateEdited(); };
    connect(AcctGroupCk, &QCheckBox::clicked, this, &TRptHoldSecuInvestFM::AcctGroupCkClick);
}

void TRptHoldSecuInvestFM::SetDefaultOptions()
{
    TReportSet &s = *ReportSet;
    HasChart = false;
    s.ReportIndex = 17;
    s.InvestKind = 3;
    s.AcctTypeSet = quint16(1u << 8);
    s.GroupByObj = true;
    s.GroupByAcct = false;
    s.EnabledGroupByAcct = s.ShowObjRange = s.OrderByDate = s.OrderBySum = true;
    s.ShowCategoryRange = false;
    s.DateSectIndex = PeriodThisMonth;
    TDateTime begin = 0, end = 0;
    GetPeriodDates(PeriodThisMonth, begin, end);
    s.SetBeginDate(begin);
    s.SetEndDate(end);
}

void TRptHoldSecuInvestFM::OptionsChanged()
{
    m_loading = true;
    const TReportSet &s = *ReportSet;
    ShowPeriod(s, CbDateSect, edBeginDate, edEndDate);
    AcctGroupCk->setChecked(s.GroupByAcct);
    m_loading = false;
}

void TRptHoldSecuInvestFM::CbDateSectChange(int Index)
{
    ChoosePeriodPreset(*ReportSet, Index, edBeginDate, edEndDate, m_loading);
}

void TRptHoldSecuInvestFM::DateEdited()
{
    TakeTypedPeriod(*ReportSet, CbDateSect, edBeginDate, edEndDate, m_loading);
}

void TRptHoldSecuInvestFM::AcctGroupCkClick()
{
    ReportSet->GroupByAcct = AcctGroupCk->isChecked();
    ReportSet->SaveToIni();
}

void TRptHoldSecuInvestFM::FillKinds()
{
    m_loading = true;
    const int remembered = AcctTypeCM->currentIndex() >= 0 ? AcctTypeCM->currentData().toInt() : -1;
    AcctTypeCM->clear();
    TLsQuery q;
    std::set<QString> kinds; // in text order
    if (q.OpenSQL(QStringLiteral("select distinct b.SecuAcctType as K from TBStdAcct a, TBSecurityAcct b "
                                 "where a.ID=b.AcctID and a.AcctType=8"),
                  jet::FetchMode::ForwardOnly))
        for (; !q.Eof(); q.Next())
            kinds.insert(QString::number(q.FieldByName(u"K")->AsInteger()));
    for (const QString &k : kinds)
        AcctTypeCM->addItem(SecuAcctKindName(k.toInt()), k.toInt());
    const int again = AcctTypeCM->findData(remembered);
    AcctTypeCM->setCurrentIndex(again >= 0 ? again : AcctTypeCM->count() > 0 ? 0 : -1);
    const bool any = AcctTypeCM->count() > 0;
    AcctTypeCM->setVisible(any);
    Label3->setVisible(any);
    m_loading = false;
}

void TRptHoldSecuInvestFM::RefreshData()
{
    CreateReport();
    FillKinds();
    OptionsChanged();
    TReportFormFm::RefreshData();
    RzTabControl->setVisible(false);
}

void TRptHoldSecuInvestFM::BuildReport()
{
    TReportFormFm::BuildReport();
    TReportSet &set = *ReportSet;
    set.SecuTypeStr = AcctTypeCM->currentIndex() < 0 ? QStringLiteral("-1") : QString::number(AcctTypeCM->currentData().toInt());
    set.InvestKind = 3;
    const bool byAcct = set.GroupByAcct;

    TBondInvestSurvey survey;
    std::vector<BondInvestRecord> records;
    survey.GetHoldSecuList(set, records);
    if (records.empty()) {
        SetHasData(false);
        return;
    }
    // Groups in the order they are first met; within a group the list's order.
    std::stable_sort(records.begin(), records.end(), [byAcct](const BondInvestRecord &a, const BondInvestRecord &b) {
        return byAcct ? a.AcctID < b.AcctID : a.SecuType < b.SecuType;
    });

    Report.Landscape = false;
    std::array<int, 9> lefts{};
    int left = 0;
    for (int c = 0; c < 9; ++c) {
        lefts[c] = left;
        left += HoldSecuInvestColumns[c].Width;
    }
    const int width = std::max(left, Report.ContentWidth());
    auto cell = [&](int Col, const QString &Text, int Tag) {
        const HoldSecuInvestTColumn &c = HoldSecuInvestColumns[Col];
        if (c.Decimals < 0)
            return TextCell(Text, lefts[Col], c.Width, Tag, Qt::AlignLeft | Qt::AlignVCenter);
        return NumberCell(Text, lefts[Col], c.Width, Tag, Text.startsWith(QLatin1Char('-')));
    };
    auto sumsRow = [&](const QString &Label, const TSums &S, int Tag) {
        Report.AddRow(MakeRow({cell(0, Label, Tag), cell(3, PatternText(S.Cost, 2), Tag), cell(5, PatternText(S.Value, 2), Tag),
                               cell(6, PatternText(S.Realised, 2), Tag), cell(7, PatternText(S.Gain(), 2), Tag)}));
    };

    Report.AddTitleRow(MakeRow({TextCell(set.GetReportTitle(), 0, width, BandTitle, Qt::AlignCenter, 16)}, 34));
    Report.AddTitleRow(MakeRow({TextCell(PeriodText(set.GetBeginDate(), set.GetEndDate()), 0, width, BandPageHead,
                                         Qt::AlignCenter)}));
    QList<TReportCell> heads;
    for (int c = 0; c < 9; ++c)
        heads << TextCell(QString::fromUtf8(HoldSecuInvestColumns[c].Head), lefts[c], HoldSecuInvestColumns[c].Width, BandHead,
                          c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    Report.AddHeadRow(MakeRow(heads));

    TRateBook rates;
    TNameBook names;
    const int base = BaseCurrencyId();
    TSums group, total;
    int groupCurr = 0;
    auto closeGroup = [&](const QString &Name) {
        sumsRow(QStringLiteral("%1小计(%2)").arg(Name, names.Currency(groupCurr)), group, BandSubtotal);
        // Each group's sums join the total in the base currency.
        total.AddConverted(group, groupCurr == base || groupCurr <= 0 ? 1.0 : rates.Rate(groupCurr, base));
        group = TSums();
    };
    QString groupName;
    int key = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const BondInvestRecord &r = records[i];
        const int k = byAcct ? r.AcctID : r.SecuType;
        if (i == 0 || k != key) {
            if (i > 0)
                closeGroup(groupName);
            key = k;
            groupName = byAcct ? r.AcctName : r.SecuTypeName;
            // A kind of mixed securities is summed in the base currency.
            groupCurr = !byAcct && r.SecuType == OtherKind ? base : r.AcctCurr;
            Report.AddRow(MakeRow({cell(0, groupName, BandSubtotal)}));
        }
        const TLineMoney money(r);
        Report.AddRow(MakeRow({cell(0, QStringLiteral("   ") + r.BondName, BandDetail),
                               cell(1, wholeText(r.HoldQuant), BandDetail),
                               cell(2, PatternText(r.AvgCost, 4), BandDetail),
                               cell(3, PatternText(money.Cost, 2), BandDetail),
                               cell(4, PatternText(r.Price, 4), BandDetail),
                               cell(5, PatternText(money.Value, 2), BandDetail),
                               cell(6, PatternText(money.Realised, 2), BandDetail),
                               cell(7, PatternText(money.Gain(), 2), BandDetail),
                               cell(8, holdSecuInvestChangeText(r.Price, r.AvgCost), BandDetail)}));
        if (r.PriceDealt)
            rates.MarkDealt(r.TransObjectID); // the note under the figures says so
        const double rate = groupCurr == r.AcctCurr || r.AcctCurr <= 0 ? 1.0 : rates.Rate(r.AcctCurr, groupCurr);
        group.Add(money, r.HoldQuant, rate);
    }
    closeGroup(groupName);
    sumsRow(QStringLiteral("按%1合计").arg(names.Currency(base)), total, BandTotal);
    AddMissingRatesRow(Report, rates);
    ShowReport();
}

} // namespace reports
