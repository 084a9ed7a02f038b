/*
 * Shows the investments of one kind, stocks, funds or bonds, as a grouped table and as a pie of
 * current values; m_kind decides columns, filters and data source. RefreshData fills the filter
 * boxes, brings the controls in line with ReportSet and hands over to the base class. BuildReport
 * turns survey records into holdings, merges them across accounts unless grouped by account, sorts
 * them and prints rows, subtotals and a total. BuildChart reads its values from AcctObjBalance,
 * independently of the table. While code sets the controls itself, m_loading is raised so that
 * their handlers don't take this for user input.
 */
#include "RptBondInvest.h"

#include "WrapRowLayout.h"

#include "AssetSums.h"
#include "HoldingsKit.h"
#include "PeriodPresets.h"
#include "PeriodStrip.h"

#include "LsChart.h"
#include "tvDatetimePicker.h"

#include "AcctObjBalance.h"
#include "Currency.h"
#include "DicList.h"
#include "InvestSurvey.h"
#include "ReportSet.h"
#include "TransObject.h"
#include "tvUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace reports {

namespace {

// The values a form's kind can take. They are also stored as InvestKind and passed on as the
// object kind when currencies are looked up, so they can't be renumbered here alone.
constexpr int Stocks = 3, Funds = 4, Bonds = 5;

// One holding of the survey as the overview prints it. Fields are numbered as the cells that show
// them: cell n shows field n + 6.
struct THolding
{
    int Key = 0;       // group: the account, or the security kind
    QString KeyName;
    int Second = 0;    // the kind or the account, for the order within a group
    int Object = 0;
    QString Name;
    int Curr = 0;      // the account's currency
    int SecuType = 0;
    // Out is kept positive. Avg is a figure per unit and can't be added up, so it is worked out
    // again from HoldCost and Held when holdings are merged.
    double In = 0, Out = 0, Realised = 0, Held = 0, Avg = 0, Value = 0, Gain = 0, Price = 0, HoldCost = 0;
    double Fees = 0, Interest = 0, Invested = 0, Returned = 0;
    // 0 stands for no date and prints as an empty cell.
    TDateTime NextPay = 0, Mature = 0;
};

// A number of the survey as text: up to 15 significant digits.
QString numberText(double Value) { return Value == 0 ? QStringLiteral("0") : QString::number(Value, 'g', 15); }

// Days before 1980, the unset 0 among them, and invalid days give an empty text, which makes
// cellOf leave the cell out.
QString dayText(TDateTime Day)
{
    if (Day < jetdate::encodeDate(1980, 1, 1) || !jetdate::isValidDate(Day))
        return QString();
    return jetdate::toDate(Day).toString(QStringLiteral("yyyy-MM-dd"));
}

// The change against the average cost in per cent, cut to two decimals; empty at cost 0.
QString changeText(double Price, double Avg)
{
    if (Avg == 0)
        return QString();
    // The inner rounding removes binary noise before the cut: a price of 10.29 against 10 should
    // give 290 but may come out just below it, and the cut would then show 2.89 and not 2.9. The
    // cut goes towards zero, so -2.345 per cent becomes -2.34.
    const double hundredths = std::round((Price - Avg) / Avg * 10000 * 1e6) / 1e6;
    return numberText(std::trunc(hundredths) / 100);
}

// Security kinds whose average cost is multiplied by 100 when BuildReport merges holdings.
bool isListedBond(int SecuType) { return SecuType == 3 || SecuType == 4; }

// One column: the cell it shows and its heading.
struct TColumn
{
    // The number under which BuildReport files a value. It says nothing about the position:
    // columns print in the order of the list, so cell 13 stands left of cell 3 for stocks.
    int Cell;
    const char *Head;
    int Width;
};

// The lists are static, so the returned reference stays valid after the call.
const QList<TColumn> &columnsOf(int Kind)
{
    static const QList<TColumn> stocks{{1, "证券名称", 140}, {2, "买入数量", 72}, {13, "买入均价", 78},
                                       {3, "卖出数量", 72},  {12, "卖出均价", 78}, {4, "买卖盈亏", 80},
                                       {5, "持仓数量", 72},  {6, "持仓均价", 78}, {9, "期末市价", 78},
                                       {11, "涨幅(%)", 62},  {10, "总成本", 86},  {7, "证券市值", 86},
                                       {8, "浮动盈亏", 84}};
    // Funds reuse the stock columns with two other headings. The indexes are positions in the
    // list, not cell numbers: position 11 holds cell 7, so a reordering of the stock columns must
    // be followed here.
    static const QList<TColumn> funds = [] {
        QList<TColumn> c = stocks;
        c[0].Head = "基金名称";
        c[11].Head = "基金市值";
        return c;
    }();
    static const QList<TColumn> bonds{{1, "债券名称", 150}, {2, "买入量", 72},  {3, "卖出量", 72},
                                      {5, "持有量", 72},    {6, "费用", 80},    {10, "利息收入", 84},
                                      {9, "下一次付息日期", 96}, {11, "到期日期", 90}};
    return Kind == Bonds ? bonds : Kind == Funds ? funds : stocks;
}

} // namespace

// Kinds outside 1 to 5 share the last name; FillFilters uses this for its sixth entry.
QString SecuAcctKindName(int Kind)
{
    switch (Kind) {
    case 1: return QStringLiteral("A股");
    case 2: return QStringLiteral("沪B股");
    case 3: return QStringLiteral("深B股");
    case 4: return QStringLiteral("H股");
    case 5: return QStringLiteral("NASDAQ");
    default: return QStringLiteral("其它");
    }
}

// Collects the currencies of the objects of one kind, in the order in which they are first met. A
// query that fails gives an empty list, which in turn hides the filters in ShowFilters.
QList<QPair<QString, int>> UsedObjectCurrencies(int ObjKind)
{
    QList<QPair<QString, int>> list;
    TDicList dic;
    if (!dic.OpenTransObjects(ObjKind, 0, true))
        return list;
    QList<int> objects;
    for (; !dic.Query->Eof(); dic.Query->Next())
        objects << dic.Query->FieldByName(u"TransObjID")->AsInteger();
    // The ids are gathered first, so the currency lookups below don't run while this query is
    // open.
    dic.Query->Close();
    for (int object : objects) {
        QString name;
        const int curr = TStdTransObject::GetObjCurrency(object, name);
        if (curr <= 0)
            continue;
        // Entries are told apart by name: if two ids carry the same name, the first one found
        // stands for both.
        if (std::none_of(list.cbegin(), list.cend(), [&](const QPair<QString, int> &p) { return p.first == name; }))
            list << qMakePair(name, curr);
    }
    return list;
}

// Builds two option rows, one for the table page and one for the chart page, and connects their
// controls. The filter boxes stay empty here; FillFilters fills them on a refresh.
TRptBondInvestFM::TRptBondInvestFM(QWidget *parent, int Kind) : TReportFormFm(parent), m_kind(Kind)
{
    setObjectName(Kind == Funds ? QStringLiteral("TRptOpenFundFM")
                  : Kind == Bonds ? QStringLiteral("TRPTNMarketBondFM")
                                  : QStringLiteral("TRptBondInvestFM"));
    Panel = new QWidget(PnSimpleCustom);
    Panel->setObjectName(QStringLiteral("Panel"));
    auto *row = new TWrapRowLayout(Panel); // wraps on a narrow page
    row->setContentsMargins(0, 0, 0, 0);
    const TPeriodControls period = AddPeriodControls(Panel, row, QStringList(DateSectNames.cbegin(), DateSectNames.cend()));
    CbDateSect = period.CbDateSect;
    edBeginDate = period.edBeginDate;
    edEndDate = period.edEndDate;
    // The box beside this label holds security kinds for stocks and currencies for funds and
    // bonds.
    Label3 = new QLabel(Kind == Stocks ? QStringLiteral("证券类型") : QStringLiteral("币种"), Panel);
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

    PiePanel = new QWidget(PnSimpleCustom);
    auto *pieRow = new QHBoxLayout(PiePanel);
    pieRow->setContentsMargins(0, 0, 0, 0);
    LBtype = new QLabel(QStringLiteral("证券类型"), PiePanel);
    LBtype->setObjectName(QStringLiteral("LBtype"));
    PieCMtype = new QComboBox(PiePanel);
    PieCMtype->setObjectName(QStringLiteral("PieCMtype"));
    PieCMtype->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pieRow->addWidget(LBtype);
    pieRow->addWidget(PieCMtype);
    // Both panels sit in the same layout one below the other; ArrangePanels shows one of them at a
    // time.
    CustomLayout->insertWidget(2, PiePanel);

    ChartProperty = new TLsChart(TabSheet2);
    ChartProperty->setObjectName(QStringLiteral("ChartProperty"));
    ChartProperty->setBackgroundBrush(Qt::white);
    ChartProperty->MaxSlices = 7;
    TabSheet2->layout()->addWidget(ChartProperty);

    // The activated signal of a combo box and the clicked signal of a check box come from user
    // actions, not from setCurrentIndex or setChecked, so filling the controls doesn't run these
    // handlers.
    connect(CbDateSect, &QComboBox::activated, this, &TRptBondInvestFM::CbDateSectChange);
    // The date boxes have a plain callback, and DateEdited passes m_loading on so that dates set
    // by code can be told from typed ones.
    edBeginDate->OnChange = [this](QObject *) { DateEdited(); };
    edEndDate->OnChange = [this](QObject *) { DateEdited(); };
    connect(AcctGroupCk, &QCheckBox::clicked, this, &TRptBondInvestFM::AcctGroupCkClick);
    connect(PieCMtype, &QComboBox::activated, this, &TRptBondInvestFM::PieCMtypeSelect);
    connect(RzTabControl, &QTabBar::currentChanged, this, &TRptBondInvestFM::ArrangePanels);
    // The tab signal comes on a change only, so the first arrangement is made by hand.
    ArrangePanels();
}

void TRptBondInvestFM::SetDefaultOptions()
{
    TReportSet &s = *ReportSet;
    HasChart = true;
    s.ReportIndex = m_kind == Funds ? 7 : m_kind == Bonds ? 9 : 5;
    s.InvestKind = quint8(m_kind);
    // One bit for the account type: 256 for stocks, 512 for bonds, 1024 for funds.
    s.AcctTypeSet = quint16(1u << (m_kind == Funds ? 10 : m_kind == Bonds ? 9 : 8));
    s.GroupByObj = true;
    s.GroupByAcct = false;
    s.EnabledGroupByAcct = s.ShowObjRange = s.OrderByDate = s.OrderBySum = true;
    s.ShowCategoryRange = false;
    s.DateSectIndex = PeriodThisMonth;
    // The dates are stored along with the preset's index, so the set holds a complete period
    // before any control is touched.
    TDateTime begin = 0, end = 0;
    GetPeriodDates(PeriodThisMonth, begin, end);
    s.SetBeginDate(begin);
    s.SetEndDate(end);
}

// Also writes the window caption, and RefreshData calls it for that effect alone.
QString TRptBondInvestFM::GetTitle()
{
    const QString title = m_kind == Funds ? QStringLiteral("基金一览表")
                          : m_kind == Bonds ? QStringLiteral("国债投资一览")
                                            : QStringLiteral("股票投资一览表");
    SetCaptionText(title);
    return title;
}

void TRptBondInvestFM::ArrangePanels()
{
    // Tab 1 is the chart page. Period, filter and grouping belong to the table page, the pie's own
    // filter to the chart page.
    const bool chart = RzTabControl->currentIndex() == 1;
    Panel->setVisible(!chart);
    PiePanel->setVisible(chart);
}

void TRptBondInvestFM::OptionsChanged()
{
    // ShowPeriod writes the date boxes, whose callbacks lead back to ReportSet; the flag marks
    // these changes as the form's own.
    m_loading = true;
    const TReportSet &s = *ReportSet;
    ShowPeriod(s, CbDateSect, edBeginDate, edEndDate);
    AcctGroupCk->setChecked(s.GroupByAcct);
    m_loading = false;
}

void TRptBondInvestFM::CbDateSectChange(int Index)
{
    ChoosePeriodPreset(*ReportSet, Index, edBeginDate, edEndDate, m_loading);
}

void TRptBondInvestFM::DateEdited()
{
    TakeTypedPeriod(*ReportSet, CbDateSect, edBeginDate, edEndDate, m_loading);
}

// Stores the choice at once; the table follows when BuildReport next reads GroupByAcct.
void TRptBondInvestFM::AcctGroupCkClick()
{
    ReportSet->GroupByAcct = AcctGroupCk->isChecked();
    ReportSet->SaveToIni();
}

// The index isn't needed, because the refresh started by the click has BuildChart read the box
// itself.
void TRptBondInvestFM::PieCMtypeSelect(int)
{
    if (!m_loading)
        Sprefurbish->click();
}

// Gives both boxes the same entries in the same order, so an index taken from one is valid in the
// other. The selection falls back to the first entry, or to -1 in an empty box, so callers that
// want to keep the user's choice must read it before the call and set it again after.
void TRptBondInvestFM::FillFilters()
{
    m_loading = true;
    AcctTypeCM->clear();
    PieCMtype->clear();
    if (m_kind == Stocks) {
        LBtype->setText(QStringLiteral("证券类型"));
        for (int kind = 1; kind <= 6; ++kind) {
            AcctTypeCM->addItem(SecuAcctKindName(kind), kind);
            PieCMtype->addItem(SecuAcctKindName(kind), kind);
        }
    } else {
        LBtype->clear();
        Label3->setText(QStringLiteral("币种"));
        for (const auto &[name, curr] : UsedObjectCurrencies(m_kind)) {
            AcctTypeCM->addItem(name, curr);
            PieCMtype->addItem(name, curr);
        }
    }
    AcctTypeCM->setCurrentIndex(AcctTypeCM->count() > 0 ? 0 : -1);
    PieCMtype->setCurrentIndex(PieCMtype->count() > 0 ? 0 : -1);
    m_loading = false;
}

void TRptBondInvestFM::ShowFilters()
{
    // Stocks always have six entries, so the filters disappear just for funds or bonds without any
    // currency found.
    const bool any = AcctTypeCM->count() > 0;
    for (QWidget *w : std::initializer_list<QWidget *>{AcctTypeCM, Label3, PieCMtype, LBtype})
        w->setVisible(any);
}

void TRptBondInvestFM::RefreshData()
{
    CreateReport();
    // Read before FillFilters resets the boxes. The box of the visible page wins and its choice is
    // then given to both pages.
    const int remembered = RzTabControl->currentIndex() == 1 ? PieCMtype->currentIndex() : AcctTypeCM->currentIndex();
    FillFilters();
    // The position is remembered, not the currency; if the list has become too short for it, the
    // first entry stays selected.
    if (remembered >= 0 && remembered < AcctTypeCM->count()) {
        m_loading = true;
        AcctTypeCM->setCurrentIndex(remembered);
        PieCMtype->setCurrentIndex(remembered);
        m_loading = false;
    }
    ShowFilters();
    OptionsChanged();
    TReportFormFm::RefreshData();
    GetTitle();
    ArrangePanels();
}

bool TRptBondInvestFM::HandleMessage(win::WindowMessageEvent &Message)
{
    // The boxes are refilled before the base class handles the rebuild, as BuildReport and
    // BuildChart read their filters from them. Unlike in RefreshData, each box keeps its own
    // position.
    if (Message.msg() == UM_REBUILDREPORT) {
        const int at = AcctTypeCM->currentIndex(), pieAt = PieCMtype->currentIndex();
        FillFilters();
        m_loading = true;
        if (at >= 0 && at < AcctTypeCM->count())
            AcctTypeCM->setCurrentIndex(at);
        if (pieAt >= 0 && pieAt < PieCMtype->count())
            PieCMtype->setCurrentIndex(pieAt);
        m_loading = false;
        ShowFilters();
    }
    return TReportFormFm::HandleMessage(Message);
}

void TRptBondInvestFM::PrintChart() { PrintChartTitled(ChartProperty, GetTitle()); }

void TRptBondInvestFM::BuildChart()
{
    TReportFormFm::BuildChart();
    // Cleared before the checks, so a chart without a filter or balances is left empty and doesn't
    // keep the old pie.
    ChartProperty->Clear();
    if (PieCMtype->currentIndex() < 0 || !AcctObjBalance)
        return;
    // A security kind for stocks, a currency id for funds and bonds.
    const int k = PieCMtype->currentData().toInt();
    const int base = BaseCurrencyId();
    TStringValueList values;
    if (m_kind == Stocks)
        AcctObjBalance->GetSecuValues(values, base, k, ReportSet->GetEndDate(), false);
    else if (m_kind == Funds)
        AcctObjBalance->GetFundValues(values, base, k, ReportSet->GetEndDate());
    else
        AcctObjBalance->GetBondValues(values, base, k);
    QList<TChartPoint> points;
    for (const TStringValue &v : std::as_const(values)) {
        if (v.Value <= 0)
            continue; // nothing held
        // A text may have a leading part closed by character 4; the label is what follows it, or
        // the whole text if that character doesn't occur.
        const qsizetype code = v.Text.indexOf(QChar(4));
        // The values come in hundredths: 12345 becomes 123.45.
        points << TChartPoint{(code < 0 ? v.Text : v.Text.mid(code + 1)).trimmed(), v.Value / 100.0};
    }
    // The seven largest as slices, the rest as "其它".
    ChartProperty->ShowPie(points);
}

void TRptBondInvestFM::BuildReport()
{
    TReportFormFm::BuildReport();
    TReportSet &set = *ReportSet;
    // "0" is passed on when nothing is selected, as with an empty currency list.
    set.SecuTypeStr = AcctTypeCM->currentIndex() < 0 ? QStringLiteral("0") : QString::number(AcctTypeCM->currentData().toInt());
    set.InvestKind = quint8(m_kind);
    const bool byAcct = set.GroupByAcct;

    TBondInvestSurvey survey;
    survey.Today = ReportToday(); // the next interest day counts from the report's today
    std::vector<BondInvestRecord> records;
    survey.GetSurveyItems(set, records);
    QList<THolding> lines;
    QSet<int> dealt; // holdings without a closing price, priced at their latest deal
    for (const BondInvestRecord &r : records) {
        // Noted before the merge below, so a record that is folded into another holding still
        // counts.
        if (r.PriceDealt)
            dealt.insert(r.TransObjectID);
        THolding h;
        // Key decides the group and Second the order inside it, so the two swap roles with the
        // grouping.
        h.Key = byAcct ? r.AcctID : r.SecuType;
        h.KeyName = byAcct ? r.AcctName : r.SecuTypeName;
        h.Second = byAcct ? r.SecuType : r.AcctID;
        h.Object = r.TransObjectID;
        h.Name = r.BondName;
        h.Curr = r.AcctCurr;
        h.SecuType = r.SecuType;
        h.In = r.InQuant;
        // The sign is dropped here, and the average selling price below relies on a positive
        // quantity.
        h.Out = std::fabs(r.OutQuant);
        h.Realised = r.RealizedIncome;
        h.Held = r.HoldQuant;
        h.Avg = r.AvgCost;
        h.Value = r.MarketValue;
        h.Gain = r.FloatGain;
        h.Price = r.Price;
        h.HoldCost = r.HoldCost;
        h.Fees = r.TFee;
        h.Interest = r.Interest;
        h.Invested = std::fabs(r.InvestSum);
        h.Returned = r.WithdrawSum;
        h.NextPay = r.NextPayDay;
        h.Mature = r.MatureDay;
        if (!byAcct) {
            // One line per holding: the accounts' figures added up.
            auto same = std::find_if(lines.begin(), lines.end(), [&](const THolding &o) { return o.Object == h.Object; });
            // Quantities and money are added; name, price, currency, kind and dates stay those of
            // the first record of the object.
            if (same != lines.end()) {
                same->In += h.In;
                same->Out += h.Out;
                same->Realised += h.Realised;
                same->Held += h.Held;
                same->Value += h.Value;
                same->Gain += h.Gain;
                same->HoldCost += h.HoldCost;
                same->Fees += h.Fees;
                same->Interest += h.Interest;
                same->Invested += h.Invested;
                same->Returned += h.Returned;
                // The average is weighted by quantity: 100 units costing 1000 and 300 costing 3600
                // give 4600 / 400 = 11.5, where the plain mean of 10 and 12 would be 11. Nothing
                // held gives 0.
                same->Avg = same->Held != 0 ? same->HoldCost / same->Held : 0;
                if (isListedBond(same->SecuType) || m_kind == Bonds)
                    same->Avg *= 100;
                continue;
            }
        }
        lines << h;
    }
    // Nothing to print: the build ends before any row is added.
    if (lines.isEmpty()) {
        SetHasData(false);
        return;
    }
    // Puts the holdings of a group side by side. The loop below starts and closes groups by
    // comparing neighbouring keys, so an unsorted list would split a group into several.
    std::stable_sort(lines.begin(), lines.end(), [](const THolding &a, const THolding &b) {
        if (a.Key != b.Key)
            return a.Key < b.Key;
        if (a.Second != b.Second)
            return a.Second < b.Second;
        return a.Object < b.Object;
    });

    const bool bonds = m_kind == Bonds;
    // The stock and fund columns add up to 1066 in width, the bond columns to 716.
    Report.Landscape = !bonds;
    const QList<TColumn> &columns = columnsOf(m_kind);
    QHash<int, QPair<int, int>> place; // cell -> left, width
    int left = 0;
    for (const TColumn &c : columns) {
        // Left edges add up from the widths: for bonds, cell 1 starts at 0, cell 2 at 150 and cell
        // 3 at 222.
        place.insert(c.Cell, qMakePair(left, c.Width));
        left += c.Width;
    }
    const int width = Report.ContentWidth();

    // Cell writing: blanks removed, numbers formatted by the cell, negative amounts as their
    // absolute value in red, empty cells left out.
    auto cellOf = [&](int Cell, QString Text, int Tag) -> std::optional<TReportCell> {
        // A cell without a column in this kind's table is dropped, which lets the kinds share
        // sumRow.
        if (!place.contains(Cell))
            return std::nullopt;
        Text.remove(QLatin1Char(' '));
        if (Text.isEmpty())
            return std::nullopt;
        const auto [x, w] = place.value(Cell);
        bool number = false;
        const double v = Text.toDouble(&number);
        // Names and quantities go out as they stand: a name made of digits isn't formatted as an
        // amount, and a quantity keeps its decimals. Texts such as "--" take this path too.
        if (!number || Cell == 1 || Cell == 2 || Cell == 3 || Cell == 5)
            return TextCell(Text, x, w, Tag, Cell == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        // Prices per unit get four decimals. Bonds are excepted because their cells 6 and 9 hold
        // fees and a date.
        const bool four = !bonds && (Cell == 6 || Cell == 9 || Cell == 12 || Cell == 13);
        const QString shown = PatternText(std::fabs(v), four ? 4 : 2);
        // The minus sign is gone from the text, so red alone marks a negative figure; one that is
        // shown as "0" stays unmarked.
        return NumberCell(shown, x, w, Tag, v < 0 && shown != QLatin1String("0"));
    };
    auto addCells = [&](const QMap<int, QString> &Cells, int Tag) {
        QList<TReportCell> row;
        // The map runs by cell number, not from left to right; cellOf takes the position from
        // place.
        for (auto it = Cells.cbegin(); it != Cells.cend(); ++it)
            if (const auto c = cellOf(it.key(), it.value(), Tag))
                row << *c;
        Report.AddRow(MakeRow(row));
    };

    Report.AddTitleRow(MakeRow({TextCell(set.GetReportTitle(), 0, width, BandTitle, Qt::AlignCenter, 16)}, 34));
    Report.AddTitleRow(MakeRow({TextCell(PeriodText(set.GetBeginDate(), set.GetEndDate()), 0, width, BandPageHead,
                                         Qt::AlignCenter)}));
    QList<TReportCell> heads;
    for (const TColumn &c : columns)
        heads << TextCell(QString::fromUtf8(c.Head), place.value(c.Cell).first, c.Width, BandHead,
                          c.Cell == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    Report.AddHeadRow(MakeRow(heads));

    // A holding's money as its row prints it: each figure to the cent and the floating gain the
    // printed market value less the printed cost; the money put in and back (which the footers
    // add) to the cent too.
    struct TLineMoney
    {
        double Realised = 0, Value = 0, Gain = 0, Cost = 0, Invested = 0, Returned = 0;
    };
    auto moneyOf = [bonds](const THolding &h) {
        TLineMoney m;
        m.Realised = RoundCents(h.Realised);
        m.Value = RoundCents(h.Value);
        // Cell 10 is the interest column for bonds, so Cost carries the interest there and sumRow
        // totals it without a case of its own.
        m.Cost = RoundCents(bonds ? h.Interest : h.HoldCost);
        // Worked out from the rounded figures so that the row adds up: 100.004 less 90.006 would
        // round to 10.00, but the row shows 100.00 and 90.01, hence 9.99.
        m.Gain = RoundAmount(m.Value - m.Cost);
        m.Invested = RoundCents(h.Invested);
        m.Returned = RoundCents(h.Returned);
        return m;
    };
    // The sums of printed figures; a total in the base currency adds each figure converted and
    // taken to the cent. The gain is the summed market value less the summed cost, the net money
    // the money put in less the money back, as the row shows them beside each other.
    struct TSums
    {
        double Realised = 0, Value = 0, Cost = 0, Invested = 0, Returned = 0;
        // Rate is 1 for a group and the rate into the base currency for the total. Rounding after
        // each addition keeps binary errors from piling up over many rows.
        void Add(const TLineMoney &m, double Rate)
        {
            Realised = RoundAmount(Realised + CentsIn(m.Realised, Rate));
            Value = RoundAmount(Value + CentsIn(m.Value, Rate));
            Cost = RoundAmount(Cost + CentsIn(m.Cost, Rate));
            Invested = RoundAmount(Invested + CentsIn(m.Invested, Rate));
            Returned = RoundAmount(Returned + CentsIn(m.Returned, Rate));
        }
        double Gain() const { return RoundAmount(Value - Cost); }
        double Net() const { return RoundAmount(Invested - Returned); }
    };
    auto sumRow = [&](const QString &Label, const TSums &S, int Tag) {
        // The bond table has no cells 4, 7 and 8, so there just the label and the summed interest
        // appear.
        addCells({{1, Label}, {4, RoundedText(S.Realised)}, {7, RoundedText(S.Value)}, {8, RoundedText(S.Gain())},
                  {10, RoundedText(S.Cost)}},
                 Tag);
    };
    auto footer = [&](const TSums &S, int Tag) {
        if (bonds) {
            QList<TReportCell> row;
            // Each label stands in the column directly left of its figure: cell 3 before 5, 6
            // before 10 and 9 before 11, following the order of the bond columns.
            for (const auto &[cell, text] : std::initializer_list<std::pair<int, QString>>{
                     {3, QStringLiteral("投入资金：")}, {6, QStringLiteral("回笼资金：")}, {9, QStringLiteral("净投入：")},
                     {10, RoundedText(S.Returned)}, {11, RoundedText(S.Net())}})
                if (const auto c = cellOf(cell, text, Tag))
                    row << *c;
            // Cell 5 holds quantities elsewhere; here it shows money with two decimals.
            const auto [x, w] = place.value(5);
            const double invested = std::round(S.Invested * 100) / 100;
            row << NumberCell(PatternText(invested, 2), x, w, Tag);
            Report.AddRow(MakeRow(row));
            return;
        }
        // Money in, money back and, with its sign turned, the net money put in.
        const QList<std::tuple<QString, double>> parts{{QStringLiteral("投入资金："), S.Invested},
                                                       {QStringLiteral("回笼资金："), S.Returned},
                                                       {QStringLiteral("净回收："), -S.Net()}};
        QList<TReportCell> row;
        int x = 0;
        // The net figure is turned round: 1000 put in and 1200 back give a net of -200, shown as
        // 200 recovered, while money still tied up appears in red.
        for (const auto &[label, value] : parts) {
            row << TextCell(label, x, 90, Tag);
            const QString text = PatternText(std::fabs(std::round(value * 100) / 100), 2);
            row << NumberCell(text, x + 90, 150, Tag, value < 0 && text != QLatin1String("0"));
            // These cells ignore the table's columns: a label of 90, a figure of 150 and a gap of
            // 40.
            x += 280;
        }
        Report.AddRow(MakeRow(row));
    };

    TRateBook rates;
    // Marked in the book that AddMissingRatesRow receives at the end of the report.
    for (int object : std::as_const(dealt))
        rates.MarkDealt(object);
    const int base = BaseCurrencyId();
    TSums group, total;
    bool closedBefore = false;
    int key = -1;
    bool first = true;
    TNameBook names;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const THolding &h = lines[i];
        // The first flag opens the first group whatever its key is, even if it equals the starting
        // value of key.
        if (first || h.Key != key) {
            first = false;
            key = h.Key;
            group = TSums();
            if (byAcct) {
                TBondInvestSurvey cash;
                ::Currency deposited, withdrawn, balance;
                // Key is the account id here, as this branch runs when grouped by account.
                cash.GetAcctCashFlow(set, h.Key, deposited, withdrawn, balance);
                // A row template split at its commas. Six empty fields lead, so the account name
                // is field 6 and lands in cell 1. The placeholders are filled in the template
                // before the name is joined on, so a percent sign in a name does no harm. The two
                // templates differ because the balance must stand right of its label: cells 9 and
                // 11 for bonds, 10 and 7 for the others.
                const QString made = QStringLiteral(",,,,,,") + h.KeyName
                    + (bonds ? QStringLiteral(",本期划入：,%1,,本期划出：,%2,,,资金余额：,,%3,,")
                             : QStringLiteral(",本期划入：,%1,,本期划出：,%2,%3,,,资金余额：,,,"))
                          .arg(RoundedText(deposited.toDouble()), RoundedText(withdrawn.toDouble()),
                               RoundedText(balance.toDouble()));
                const QStringList fields = made.split(QLatin1Char(','));
                QMap<int, QString> cells;
                for (int n = 1; n <= 13; ++n)
                    cells.insert(n, fields.value(n + 5));
                addCells(cells, BandSubtotal);
            } else if (m_kind == Stocks) {
                addCells({{1, h.KeyName}}, BandSubtotal);
            }
        }
        const TLineMoney money = moneyOf(h);
        // Quantities are printed unrounded, money from the rounded figures that the sums below
        // also use.
        QMap<int, QString> cells{{1, h.Name}, {2, numberText(h.In)}, {3, numberText(h.Out)}, {5, numberText(h.Held)},
                                 {7, numberText(money.Value)}, {8, numberText(money.Gain)}};
        if (bonds) {
            cells.insert(6, numberText(h.Fees));
            cells.insert(9, dayText(h.NextPay));
            cells.insert(10, numberText(money.Cost));
            cells.insert(11, dayText(h.Mature));
        } else {
            cells.insert(4, numberText(money.Realised));
            cells.insert(6, numberText(h.Avg));
            cells.insert(9, numberText(h.Price));
            cells.insert(10, numberText(money.Cost));
            cells.insert(11, changeText(h.Price, h.Avg));
            // Average selling price: 1250 received for 100 units gives 12.5. With nothing sold the
            // cell shows "--", which also avoids a division by zero; the buying price below works
            // the same way.
            cells.insert(12, h.Out > 0 ? numberText(h.Returned / h.Out) : QStringLiteral("--"));
            cells.insert(13, h.In > 0 ? numberText(h.Invested / h.In) : QStringLiteral("--"));
        }
        addCells(cells, BandDetail);
        group.Add(money, 1);
        // Bonds and holdings without a currency enter the total unconverted.
        total.Add(money, bonds || h.Curr <= 0 ? 1.0 : rates.Rate(h.Curr, base));
        const bool last = i + 1 == lines.size();
        if (last) {
            // A single group gets no subtotal, since the total would follow it directly. With
            // groups A and B, the subtotal of A sets closedBefore, and B then prints its subtotal
            // ahead of the total.
            if (closedBefore) {
                sumRow(QStringLiteral(" 合计"), group, BandSubtotal);
                footer(group, BandSubtotal);
            }
            sumRow(QStringLiteral("总计"), total, BandTotal);
            // Reading the next line is within bounds, because the last line has been dealt with
            // above.
            footer(total, BandTotal);
        } else if (lines[i + 1].Key != key) {
            sumRow(QStringLiteral(" 合计"), group, BandSubtotal);
            footer(group, BandSubtotal);
            closedBefore = true;
        }
    }
    // The bond table doesn't ask the book for a rate, so it has nothing to report here.
    if (!bonds)
        AddMissingRatesRow(Report, rates);
    ShowReport();
}

} // namespace reports
