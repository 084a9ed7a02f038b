/*
 * Builds the household's balance statement and the pie of its assets, claims or debts. Both take
 * account balances for a report set, net them into one sum per account, drop accounts missing from
 * the filtered account list and convert the rest to the base currency. The form's controls write
 * their choices into the shared ReportSet, which the statement and its chart then read, so the
 * controls are filled from the set before a refresh. The pie can also be drawn without a form,
 * from a set built here for the home page.
 */
#include "RptTotalAsset.h"

#include "PeriodPresets.h"
#include "ReportLimits.h"

#include "ColorUnit.h"
#include "LsChart.h"

#include "ReportSet.h"
#include "Statistic.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QTimer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// The same range of kinds as the table in AssetKindName; a kind added to one needs adding to the
// other.
const QString AllKinds = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");

// The set of the home page's chart: every kind of account over all the book's dates.
std::unique_ptr<TReportSet> homeAssetSet()
{
    // The prefetch and the home chart both start from this set, so a change here reaches both and
    // they keep asking for the same balances.
    auto set = std::make_unique<TReportSet>();
    set->AcctTypeSetStr = AllKinds;
    set->ReportIndex = 0;
    set->DateSectIndex = 0;
    TDateTime begin = 0, end = 0;
    GetPeriodDates(0, begin, end);
    set->SetBeginDate(begin);
    set->SetEndDate(end);
    return set;
}

// One account of the statement.
struct TAssetRow
{
    // Also the first sort key, so the statement runs assets, claims, debts.
    int ExtraKind = 1; // 1 assets, 2 claims, 3 debts
    // Zero for claims and debts puts each of them in a single group, which gets no heading or
    // subtotal of its own in BuildReport.
    int AcctKind = 0;  // the account kind for assets, else 0
    int AcctId = 0;
    QString AcctName;
    int AType = 0;
    int PersonId = 0;
    int LocalCurr = 0;
    double AcctQuant = 0; // in the account's currency
    double BaseQuant = 0; // in the base currency
    // Feeds only the subtotal of an account kind; the sums across kinds add BaseQuant, since they
    // need one currency.
    double SumQuant = 0;  // in the exchange currency for foreign-exchange accounts, else BaseQuant
};

QString extraKindName(int Kind)
{
    switch (Kind) {
    case 1: return QStringLiteral("总资产");
    case 2: return QStringLiteral("债权");
    default: return QStringLiteral("债务");
    }
}

// The columns of the statement.
constexpr int TotalAssetColKind = 0, TotalAssetColPerson = 150, TotalAssetColAcct = 280, TotalAssetColCurr = 480, TotalAssetColAmount = 560, TotalAssetAmountWidth = 158;

// The columns tile without gaps: 0+150, 150+130, 280+200, 480+80, then 560+158 ends at 718. Cells
// keep these places when the person or account column is left out.
TReportRow textRow(const QList<TReportCell> &Cells, int Height = 20)
{
    TReportRow row;
    row.Height = Height;
    row.Cells = Cells;
    return row;
}

} // namespace

// The kind is the index into the table, whose empty entry 0 keeps the numbering from 1. Outside 1
// to 15 the result is an empty string, so callers may pass the 0 of claims and debts.
QString AssetKindName(int Kind)
{
    static const char *names[] = {"",   "现金", "活期",     "信用卡", "个人支票", "定期", "债权",   "重大资产",
                                  "股票", "国债", "基金", "家居物品", "外汇交易", "保险", "黄金", "银行理财产品"};
    return Kind >= 1 && Kind <= 15 ? QString::fromUtf8(names[Kind]) : QString();
}

// Kind is 0 for assets, 1 for claims and anything else for debts, matching the ids of the form's
// radio buttons. Without a Set the home page's own set is used, valued at market. Missing is
// written only when the balances were read; after a failed read it keeps what the caller put
// there.
void FillAssetChart(TLsChart *Chart, int Kind, bool ByType, TReportSet *Set, QSet<int> *Missing)
{
    if (!Chart)
        return;
    // Declared out here because Set points into it until the function ends.
    std::unique_ptr<TReportSet> own;
    if (!Set) {
        own = homeAssetSet();
        Set = own.get();
    }
    static const char *titles[] = {"资产构成图 (", "债权构成图 (", "债务构成图 ("};
    Chart->Clear();
    // The title is rich text: the currency's stored name shows as typed.
    Chart->SetTitle(QString::fromUtf8(titles[Kind == 0 ? 0 : Kind == 1 ? 1 : 2]) + CurrencyName(BaseCurrencyId()).toHtmlEscaped()
                    + QLatin1Char(')'));
    TRateBook rates;
    TSecuCashMap cash;
    // The form's set counts at cost when its method is 1, the second entry of the valuation combo
    // box.
    const bool atCost = own == nullptr && Set->CalcSecuMethod == 1;
    QList<TAcctSum> sums;
    QHash<int, int> accounts;
    TBalanceRows balances;
    if (!ReadAssetBalances(*Set, atCost, balances) || !FillAssetAccounts(*Set, accounts)) {
        Chart->ShowNoData();
        return;
    }
    // At market value the map stays empty and is passed on that way.
    if (atCost)
        FillSecuCashMap(balances.SecuCashRows, rates, cash);
    FillAcctSums(balances.AssetRows, atCost, cash, rates, sums);
    const int base = BaseCurrencyId();
    QList<TChartPoint> points;
    QMap<QString, double> byType;
    for (const TAcctSum &s : sums) {
        if (!accounts.contains(s.AcctId)) // hidden, filtered or insurance not counted as savings
            continue;
        // The account's figure as the balance sheet prints it: a slice or a kind adds these.
        const double total = CentsIn(s.Quant, rates.Rate(s.LocalCurr, base));
        // The sign decides before the type: an account of any type at -500.00 belongs to debts,
        // and a type 6 account is a claim only while above zero. An account that converts to 0.00
        // is in none of the three pies.
        const bool take = Kind == 0 ? s.AType != 6 && total > 0 : Kind == 1 ? s.AType == 6 && total > 0 : total < 0;
        if (!take)
            continue;
        // Slices are sized by absolute value, so debts are drawn as positive amounts. Grouping by
        // type applies to assets alone; for claims and debts ByType is ignored and each account
        // gives its own point.
        if (ByType && Kind == 0)
            byType[AssetKindName(s.AType)] += std::abs(total);
        else
            points << TChartPoint{s.AcctName, std::abs(total)};
    }
    for (auto it = byType.cbegin(); it != byType.cend(); ++it)
        points << TChartPoint{it.key(), it.value()};
    // Read after the loop, because the rates are looked up there.
    if (Missing)
        *Missing = rates.Missing();
    // Largest first, eight slices and "其它"; marks hidden for long names.
    Chart->ShowPie(points);
}

void PrefetchHomeAssetChart()
{
    // What FillAssetChart reads for the home page (at market value: no cash of securities accounts).
    const std::unique_ptr<TReportSet> set = homeAssetSet();
    TStatistic statistic;
    statistic.PrefetchBalances(*set, TBalanceRows::Asset);
}

// Order matters here: the panels go into the strip at positions 1 to 3 in turn, and the chart must
// exist before its event filter is installed and before the theme is applied again. The signals
// are connected last, so setting up the controls triggers no handler.
TRptTotalAssetFm::TRptTotalAssetFm(QWidget *parent)
    : TReportFormFm(parent)
{
    setObjectName(QStringLiteral("TRptTotalAssetFm"));
    pnl2 = new QWidget(PnSimpleCustom);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    auto *l2 = new QHBoxLayout(pnl2);
    l2->setContentsMargins(0, 0, 0, 0);
    ckAcct = new QCheckBox(QStringLiteral("按账户分组"), pnl2);
    ckAcct->setObjectName(QStringLiteral("ckAcct"));
    CkPer = new QCheckBox(QStringLiteral("按人员分组"), pnl2);
    CkPer->setObjectName(QStringLiteral("CkPer"));
    l2->addWidget(ckAcct);
    l2->addWidget(CkPer);

    pnl1 = new QWidget(PnSimpleCustom);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    auto *l1 = new QHBoxLayout(pnl1);
    l1->setContentsMargins(0, 0, 0, 0);
    RdoType = new QWidget(pnl1);
    RdoType->setObjectName(QStringLiteral("RdoType"));
    auto *lr = new QHBoxLayout(RdoType);
    lr->setContentsMargins(0, 0, 0, 0);
    // The ids 0, 1 and 2 follow the order of the texts and are passed as Kind to FillAssetChart;
    // reordering the buttons would change which pie is drawn.
    RdoTypeGroup = new QButtonGroup(RdoType);
    int i = 0;
    for (const QString &text : {QStringLiteral("总资产"), QStringLiteral("债权"), QStringLiteral("债务")}) {
        auto *b = new QRadioButton(text, RdoType);
        b->setObjectName(QStringLiteral("RdoType%1").arg(i));
        RdoTypeGroup->addButton(b, i++);
        lr->addWidget(b);
    }
    RdoTypeGroup->button(0)->setChecked(true);
    CkAcctType = new QCheckBox(QStringLiteral("按账户类型"), pnl1);
    CkAcctType->setObjectName(QStringLiteral("CkAcctType"));
    l1->addWidget(RdoType);
    l1->addWidget(CkAcctType);

    pnl3 = new QWidget(PnSimpleCustom);
    pnl3->setObjectName(QStringLiteral("pnl3"));
    auto *l3 = new QHBoxLayout(pnl3);
    l3->setContentsMargins(0, 0, 0, 0);
    m_secuLabel = new QLabel(QStringLiteral("证券："), pnl3);
    cbCalcSecuMethod = new QComboBox(pnl3);
    cbCalcSecuMethod->setObjectName(QStringLiteral("cbCalcSecuMethod"));
    cbCalcSecuMethod->addItems({QStringLiteral("按市值统计"), QStringLiteral("按成本统计")});
    l3->addWidget(m_secuLabel);
    l3->addWidget(cbCalcSecuMethod);

    // After "刷新": the panel of the tab in front, then the valuation of securities.
    CustomLayout->insertWidget(1, pnl2);
    CustomLayout->insertWidget(2, pnl1);
    CustomLayout->insertWidget(3, pnl3);

    Chart = new TLsChart(TabSheet2);
    Chart->setObjectName(QStringLiteral("Chart"));
    TabSheet2->layout()->addWidget(Chart);
    Chart->viewport()->installEventFilter(this);
    ApplyTheme(); // the base applied it before the chart existed

    connect(ckAcct, &QCheckBox::clicked, this, &TRptTotalAssetFm::ckAcctClick);
    connect(CkPer, &QCheckBox::clicked, this, &TRptTotalAssetFm::CkPerClick);
    connect(RdoTypeGroup, &QButtonGroup::idClicked, this, &TRptTotalAssetFm::RdoTypeClick);
    connect(cbCalcSecuMethod, &QComboBox::activated, this, &TRptTotalAssetFm::cbCalcSecuMethodChange);
    connect(RzTabControl, &QTabBar::currentChanged, this, &TRptTotalAssetFm::ArrangePanels);
    ArrangePanels();
}

// The press is consumed, so the chart view doesn't handle it as well. Other events go on to the
// base form.
bool TRptTotalAssetFm::eventFilter(QObject *watched, QEvent *event)
{
    // A right click on the pie starts or stops its turning.
    if (watched == Chart->viewport() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        if (Timer2->isActive())
            Timer2->stop();
        else
            Timer2->start();
        return true;
    }
    return TReportFormFm::eventFilter(watched, event);
}

// The valuation method isn't reset here, so the set keeps the one it has.
void TRptTotalAssetFm::SetDefaultOptions()
{
    HasChart = true;
    ReportSet->ReportIndex = 0;
    ReportSet->AcctTypeSetStr = AllKinds;
    ReportSet->AcctSetString.clear();
    ReportSet->CategorySetStr.clear();
    ReportSet->ObjSetStr.clear();
    ReportSet->SecuTypeStr.clear();
    ReportSet->DateSectIndex = 0;
    ReportSet->SetEndDate(ReportToday());
    ReportSet->GroupByAcct = false;
    ReportSet->GroupByPerson = false;
    ReportSet->DateOrderAscending = false;
    ReportSet->SumOrderAscending = false;
    ReportSet->EnabledGroupByAcct = true;
    ReportSet->EnabledGroupByPerson = true;
    ReportSet->ShowObjRange = true;
    ReportSet->ShowPersonRange = true;
    ReportSet->ShowSumRange = true;
    ReportSet->EnabledListDetail = true;
    ReportSet->EnabledListChild = true;
}

// Asking for the title also sets the form's caption.
QString TRptTotalAssetFm::GetTitle()
{
    const QString title = QStringLiteral("资产与负债表");
    SetCaptionText(title);
    return title;
}

void TRptTotalAssetFm::OptionsChanged()
{
    // setChecked doesn't emit clicked, so showing the set's values doesn't save them back.
    ckAcct->setChecked(ReportSet->GroupByAcct);
    CkPer->setChecked(ReportSet->GroupByPerson);
}

void TRptTotalAssetFm::RefreshData()
{
    OptionsChanged();
    // A stored method outside the combo box's entries is shown as the first one; the set itself
    // isn't changed. This runs before the base refresh so that the strip already shows what is
    // being built.
    if (ReportSet->CalcSecuMethod >= 0 && ReportSet->CalcSecuMethod < cbCalcSecuMethod->count())
        cbCalcSecuMethod->setCurrentIndex(ReportSet->CalcSecuMethod);
    else
        cbCalcSecuMethod->setCurrentIndex(0);
    TReportFormFm::RefreshData();
    ArrangePanels();
}

void TRptTotalAssetFm::ApplyTheme()
{
    TReportFormFm::ApplyTheme();
    // The theme can be applied before the constructor has made the chart.
    if (!Chart)
        return;
    const QColor back = ToQColor(CurrentScheme().ChildForm.ChartColor);
    Chart->setBackgroundBrush(back);
    Chart->chart()->setBackgroundBrush(back);
}

void TRptTotalAssetFm::ArrangePanels()
{
    const bool chart = RzTabControl->currentIndex() == 1;
    pnl1->setVisible(chart);
    pnl2->setVisible(!chart);
    // The statement always offers the valuation choice; the chart offers it only while it shows
    // assets.
    pnl3->setEnabled(!chart || RdoTypeGroup->checkedId() == 0);
}

void TRptTotalAssetFm::ckAcctClick()
{
    // The choice is stored and saved; this handler doesn't rebuild the report.
    ReportSet->GroupByAcct = ckAcct->isChecked();
    ReportSet->SaveToIni();
}

void TRptTotalAssetFm::CkPerClick()
{
    ReportSet->GroupByPerson = CkPer->isChecked();
    ReportSet->SaveToIni();
}

void TRptTotalAssetFm::RdoTypeClick()
{
    // These buttons are on the panel shown only with the chart, so the kind alone decides here,
    // without the tab check of ArrangePanels. The type check box keeps its tick while disabled,
    // which does no harm as claims and debts ignore it.
    const bool assets = RdoTypeGroup->checkedId() == 0;
    CkAcctType->setEnabled(assets);
    pnl3->setEnabled(assets);
}

void TRptTotalAssetFm::cbCalcSecuMethodChange(int Index)
{
    ReportSet->CalcSecuMethod = Index;
    ReportSet->SaveToIni();
}

void TRptTotalAssetFm::BuildChart()
{
    TReportFormFm::BuildChart();
    FillAssetChart(Chart, RdoTypeGroup->checkedId(), CkAcctType->isChecked(), ReportSet.get());
}

void TRptTotalAssetFm::PrintChart()
{
    PrintChartTitled(Chart, Chart->Title());
}

// Turns the balances into sorted rows, then walks them once with three nested loops, for group,
// account kind and person, sharing the index i. The loops find a group's end by a change of key,
// so the sort order and the loop conditions must agree.
void TRptTotalAssetFm::BuildReport()
{
    TReportFormFm::BuildReport();
    // Reset first, so a failed or empty build leaves a net worth of 0 and not the previous figure.
    NetWorth = 0;
    TReportSet &set = *ReportSet;
    const bool byAcct = set.GroupByAcct, byPerson = set.GroupByPerson;
    const bool atCost = set.CalcSecuMethod == 1;
    TRateBook rates;
    QList<TAcctSum> sums;
    QHash<int, int> owners;
    TBalanceRows balances;
    // Any failing query ends the build: a statement missing accounts would be wrong, not partial.
    if (!ReadAssetBalances(set, true, balances) || !FillAssetAccounts(set, owners)) {
        SecuCash.clear();
        ShowErrorBox(QStringLiteral("读取账户余额失败，无法生成报表。"));
        SetHasData(false);
        return;
    }
    // Filled under either valuation, since SecuCash is a member that outlives the build; a failed
    // read clears it.
    FillSecuCashMap(balances.SecuCashRows, rates, SecuCash);
    FillAcctSums(balances.AssetRows, atCost, SecuCash, rates, sums);
    const int base = BaseCurrencyId();
    const int exchange = Settings ? Settings->ExchangeCurrency() : base;
    const TAmountRange range = AcctAmountRange(set);
    QList<TAssetRow> rows;
    for (const TAcctSum &s : sums) {
        // Each account to the cent first: the sums below add what the rows print.
        const double quant = RoundCents(s.Quant);
        // The amount range is tested in the account's own currency, before conversion. A balance
        // of 0.004 rounds to zero and drops out.
        if (quant == 0 || !owners.contains(s.AcctId) || !range.Contains(quant))
            continue;
        TAssetRow r;
        // A negative balance is a debt whatever the account's type, a type 6 account included.
        r.ExtraKind = quant < 0 ? 3 : s.AType == 6 ? 2 : 1;
        r.AcctKind = r.ExtraKind == 1 ? s.AType : 0;
        r.AcctId = s.AcctId;
        r.AcctName = s.AcctName;
        r.AType = s.AType;
        r.PersonId = owners.value(s.AcctId);
        r.LocalCurr = s.LocalCurr;
        r.AcctQuant = quant;
        r.BaseQuant = CentsIn(quant, rates.Rate(s.LocalCurr, base));
        // Type 12 accounts are summed in the exchange currency for their kind's subtotal, while
        // BaseQuant still carries them into the group sum and the net worth.
        r.SumQuant = s.AType == 12 ? CentsIn(quant, rates.Rate(s.LocalCurr, exchange)) : r.BaseQuant;
        rows << r;
    }
    if (rows.isEmpty()) {
        SetHasData(false);
        return;
    }
    // Persons are a key only when grouped by; otherwise the accounts of a kind run by id. Without
    // the person key here, one person's accounts could be scattered and give several sums.
    std::stable_sort(rows.begin(), rows.end(), [byPerson](const TAssetRow &a, const TAssetRow &b) {
        if (a.ExtraKind != b.ExtraKind)
            return a.ExtraKind < b.ExtraKind;
        if (a.AcctKind != b.AcctKind)
            return a.AcctKind < b.AcctKind;
        if (byPerson && a.PersonId != b.PersonId)
            return a.PersonId < b.PersonId;
        return a.AcctId < b.AcctId;
    });

    const QString baseName = CurrencyName(base);
    const QString exchangeName = CurrencyName(exchange);
    const int width = Report.ContentWidth();
    TReportCell title = TextCell(set.GetReportTitle(), 0, width, BandTitle, Qt::AlignCenter, 16);
    Report.AddTitleRow(textRow({title}, 34));
    QList<TReportCell> heads{TextCell(QStringLiteral("账户类型"), TotalAssetColKind, 150, BandHead)};
    if (byPerson)
        heads << TextCell(QStringLiteral("账户所有人"), TotalAssetColPerson, 130, BandHead);
    if (byAcct)
        heads << TextCell(QStringLiteral("账户"), TotalAssetColAcct, 200, BandHead);
    heads << TextCell(QStringLiteral("币种"), TotalAssetColCurr, 80, BandHead)
          << TextCell(QStringLiteral("市值/余额"), TotalAssetColAmount, TotalAssetAmountWidth, BandHead, Qt::AlignRight | Qt::AlignVCenter);
    Report.AddHeadRow(textRow(heads));

    // The label may run from its left edge up to the currency column: one starting at 150 gets
    // 330.
    auto sumRow = [&](const QString &Label, int LabelLeft, const QString &Curr, double Value, int Tag, bool Frame) {
        TReportCell amount = AmountCell(Value, TotalAssetColAmount, TotalAssetAmountWidth, Tag);
        amount.Border = Frame;
        Report.AddRow(textRow({TextCell(Label, LabelLeft, TotalAssetColCurr - LabelLeft, Tag), TextCell(Curr, TotalAssetColCurr, 80, Tag), amount}));
    };

    qsizetype i = 0;
    while (i < rows.size()) {
        const int extra = rows[i].ExtraKind;
        Report.AddRow(textRow({TextCell(extraKindName(extra), TotalAssetColKind, 150, BandSubtotal)}));
        double kindSum = 0;
        while (i < rows.size() && rows[i].ExtraKind == extra) {
            const int acctKind = rows[i].AcctKind;
            const QString propName = AssetKindName(acctKind);
            if ((byAcct || byPerson) && acctKind > 0)
                Report.AddRow(textRow({TextCell(propName, TotalAssetColKind, 150)}));
            int accts = 0, persons = 0;
            double propSum = 0;
            while (i < rows.size() && rows[i].ExtraKind == extra && rows[i].AcctKind == acctKind) {
                // Without grouping by person this is just the first row's owner, and the loop
                // below takes the whole account kind in one pass.
                const int person = rows[i].PersonId;
                if (byPerson && byAcct)
                    Report.AddRow(textRow({TextCell(PersonName(person), TotalAssetColPerson, 130)}));
                ++persons;
                int personAccts = 0;
                double personSum = 0;
                while (i < rows.size() && rows[i].ExtraKind == extra && rows[i].AcctKind == acctKind
                       && (!byPerson || rows[i].PersonId == person)) {
                    const TAssetRow &r = rows[i];
                    if (byAcct)
                        Report.AddRow(textRow({TextCell(r.AcctName, TotalAssetColAcct, 200), TextCell(CurrencyName(r.LocalCurr), TotalAssetColCurr, 80),
                                               AmountCell(r.AcctQuant, TotalAssetColAmount, TotalAssetAmountWidth)}));
                    // Rounded after every addition, so binary fractions don't build up and the
                    // sums match the printed cents.
                    personSum = RoundAmount(personSum + r.BaseQuant);
                    kindSum = RoundAmount(kindSum + r.BaseQuant);
                    propSum = RoundAmount(propSum + r.SumQuant);
                    ++accts;
                    ++personAccts;
                    ++i;
                }
                // With both groupings on, a person with a single account gets no sum, as it would
                // repeat the line just above. With persons alone this row is the only one the
                // person has, so it always appears.
                if (byPerson && !(byAcct && personAccts <= 1))
                    sumRow(PersonName(person), TotalAssetColPerson, baseName, personSum, BandDetail, byAcct);
            }
            if (acctKind > 0) {
                const bool none = !byAcct && !byPerson;
                // A subtotal is left out when it would repeat a single line: one account when
                // grouped by account, or one person when grouped by person. With both groupings it
                // always appears, and with none it is the kind's only row, so it carries the plain
                // name and no frame.
                const bool show = none || (byAcct && byPerson) || (byAcct && accts > 1) || (byPerson && !byAcct && persons > 1);
                if (show)
                    sumRow(none ? propName : propName + QStringLiteral("小计"), TotalAssetColKind,
                           acctKind == 12 ? exchangeName : baseName, propSum, none ? BandDetail : BandSubtotal, !none);
            }
        }
        sumRow(extraKindName(extra) + QStringLiteral("小计"), TotalAssetColKind, baseName, kindSum, BandSubtotal, true);
        // Debts are already negative, so adding is enough: 1000.00 of assets, 200.00 of claims and
        // -300.00 of debts give 900.00.
        NetWorth = RoundAmount(NetWorth + kindSum);
    }
    sumRow(QStringLiteral("净资产"), TotalAssetColKind, baseName, NetWorth, BandTotal, true);
    // Comes after the rows because the rate book must have seen every conversion first.
    if (const QString note = MissingRatesText(rates); !note.isEmpty())
        Report.AddRow(textRow({TextCell(note, TotalAssetColKind, width)}));
    ShowReport();
}

} // namespace reports
