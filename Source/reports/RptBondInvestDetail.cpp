/*
 * Lists the dealings of a period with a footer per group and one for the report; the kind held by
 * the page picks the columns, titles and footer figures. The controls write into the shared
 * ReportSet, which BuildReport reads together with the filter's choice, so the filter has to be
 * filled before a build. BuildReport reads the rows, rounds and sorts them, then makes one pass
 * that adds up the sums and notes which row stands at each place. The cells are made later, on
 * request, from data shared with the row source, so a page can be painted after the build has
 * returned.
 */
#include "RptBondInvestDetail.h"

#include "WrapRowLayout.h"

#include "AssetSums.h"
#include "HoldingsKit.h"
#include "PeriodPresets.h"
#include "PeriodStrip.h"
#include "RptBondInvest.h"

#include "tvDatetimePicker.h"

#include "BusinessUT.h"
#include "DBAccess.h"
#include "ReportSet.h"
#include "Statistic.h"
#include "tvUtils.h"

#include "MoneyText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>

#include <algorithm>
#include <cmath>
#include <set>

namespace reports {

namespace {

// These are the numbers the constructors in the header pass, and they go unchanged into
// ReportSet->InvestKind, so they cannot be renumbered here alone.
constexpr int BondInvestDetailStocks = 3, BondInvestDetailFunds = 4, BondInvestDetailBonds = 5;

// One dealing row; its kind's name is a place in the names of the kinds.
struct TDeal
{
    int AcctId = 0;
    int Object = 0;
    int TransId = 0;
    int Currency = 0; // the currency of the lines summed
    TDateTime Date = 0;
    double Amt = 0;
    double Cost = 0;
    int Kind = 0;
    int TransName = 0;
    double Price = 0;
    double Commission = 0;
    double TotalFee = 0;
    double Quantity = 0;
};

// "#,##0.00" or "#,##0.0000": a zero prints with its decimals too ("0.00", "0.0000"), never signed.
QString decimalsText(double Value, int Decimals)
{
    QString text = moneytext::Grouped(Currency::fromDouble(Value), Decimals);
    // A tiny negative value can round to a text such as "-0.00"; with no digit but 0 in it the
    // sign is dropped, while "-0.01" keeps it.
    if (text.startsWith(QLatin1Char('-'))
        && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); }))
        text.remove(0, 1);
    return text;
}

bool isIn(int Kind, std::initializer_list<int> Kinds) { return std::find(Kinds.begin(), Kinds.end(), Kind) != Kinds.end(); }

// The realised profit of a dealing row: the money against its cost for the kinds that realise,
// 0 for the others.
double profitOf(int Report, const TDeal &D)
{
    double amt = std::fabs(D.Amt);
    // Starting from a cost equal to the amount makes the profit 0 for each kind that no branch
    // below picks.
    double cost = amt;
    if (Report == BondInvestDetailFunds && D.Kind == 32) {
        amt = 0; // a reinvestment realises its cost
        // With the amount at 0 the negative cost turns positive in the subtraction: a cost of 150
        // gives 0 - (-150) = 150.
        cost = -std::fabs(D.Cost);
    } else if ((Report == BondInvestDetailStocks && isIn(D.Kind, {14, 18, 19, 23, 24, 25, 26, 30, 31, 64, 65}))
               || (Report == BondInvestDetailFunds && isIn(D.Kind, {14, 18, 19, 23, 24, 25, 26, 30, 31}))
               || (Report == BondInvestDetailBonds && isIn(D.Kind, {14, 18, 19, 23, 24, 25, 26, 30, 31}))) {
        // Both figures are taken without sign, so 1200 received against a cost of 1000 gives 200
        // whichever way the row signs them. Kinds 64 and 65 realise a profit in the stock report
        // alone.
        cost = std::fabs(D.Cost);
    }
    return RoundAmount(amt - cost);
}

// Adds one row into Sums by the kind of report: its figures as the row prints them (to the cent),
// so that a footer adds up the amounts, commissions, fees and profits printed above it.
void addDeal(int Report, const TDeal &Deal, double Profit, TDealSums &S)
{
    TDeal D = Deal;
    D.Amt = RoundCents(D.Amt);
    D.Cost = RoundCents(D.Cost);
    D.Commission = RoundCents(D.Commission);
    D.TotalFee = RoundCents(D.TotalFee);
    Profit = RoundCents(Profit);
    const bool cash = isIn(D.Kind, {0, 4, 7});
    switch (Report) {
    case BondInvestDetailStocks:
        // Each stock row lands in one of four sums: kind 18 in Income, cash in MoneyIn or MoneyOut
        // by its sign, the rest in Turnover. A cash row of -500 adds 500 to MoneyOut.
        if (D.Kind == 18)
            S.Income += D.Amt;
        else if (cash && D.Amt >= 0)
            S.MoneyIn += D.Amt;
        else if (cash)
            S.MoneyOut -= D.Amt;
        else
            S.Turnover += std::fabs(D.Amt);
        S.Commission += D.Commission;
        S.Fees += std::fabs(D.TotalFee);
        S.Profit += Profit;
        break;
    case BondInvestDetailFunds:
        S.Fees += std::fabs(D.TotalFee);
        // For funds the tests are independent, so a row of kind 31 adds to Income and, not being
        // cash, to Turnover as well.
        if (D.Kind == 31)
            S.Income += D.Amt;
        if (D.Kind == 32)
            S.Income += D.Cost;
        // MoneyIn is a net figure here, since the fund footer has no line for money out: 1000 in
        // and -300 out leave 700.
        if (cash)
            S.MoneyIn += D.Amt;
        else
            S.Turnover += std::fabs(D.Amt);
        break;
    default:
        if (D.Kind == 26)
            S.Income += D.Amt;
        if (cash)
            S.MoneyIn += D.Amt;
        if (isIn(D.Kind, {13, 14, 16, 17, 19, 22, 23, 24, 25, 29, 30}))
            S.Turnover += std::fabs(D.Amt);
        S.Fees += std::fabs(D.TotalFee);
        break;
    }
    for (double *v : {&S.MoneyIn, &S.MoneyOut, &S.Income, &S.Turnover, &S.Commission, &S.Fees, &S.Profit})
        *v = RoundAmount(*v);
}

// One table column. Its left edge is not stored: the head row and the deal rows both add up the
// widths from 0, so the order in the list is the order on the page.
struct TDetailColumn
{
    const char *Head;
    int Width;
    int What; // 0 date, 1 kind, 2 third column, 3 quantity, 4 price, 5 full price, 6 amount, 7 commission, 8 fee, 9 profit
};

// The widths of each list add up to 718, so a column made wider needs another made narrower if the
// tables are to keep their common width. Only bonds have the full price column, and funds have no
// column for commission.
const QList<TDetailColumn> &detailColumns(int Kind)
{
    static const QList<TDetailColumn> stocks{{"交易日期", 72, 0}, {"交易类型", 80, 1}, {"", 140, 2},   {"数量", 62, 3},
                                             {"价格", 72, 4},     {"金额", 84, 6},     {"佣金", 64, 7}, {"费用", 60, 8},
                                             {"实现利润", 84, 9}};
    static const QList<TDetailColumn> funds{{"交易日期", 76, 0}, {"交易类型", 86, 1}, {"", 160, 2},   {"数量", 70, 3},
                                            {"价格", 80, 4},     {"金额", 90, 6},     {"费用", 70, 8}, {"实现利润", 86, 9}};
    static const QList<TDetailColumn> bonds{{"日期", 72, 0},     {"交易类型", 80, 1}, {"", 106, 2},   {"数量", 60, 3},
                                            {"净价", 70, 4},     {"全价", 70, 5},     {"金额", 78, 6}, {"应计利息", 60, 7},
                                            {"费用", 48, 8},     {"实现利润", 74, 9}};
    return Kind == BondInvestDetailBonds ? bonds : Kind == BondInvestDetailFunds ? funds : stocks;
}

} // namespace

// Adds the quick controls. The combo box signal activated and the check box signal clicked come
// from the user alone, so setting those controls from code does not run their handlers; the date
// pickers' handlers depend on m_loading for that.
TRptBondInvestDetailFm::TRptBondInvestDetailFm(QWidget *parent, int Kind) : TReportFormFm(parent), m_kind(Kind)
{
    setObjectName(Kind == BondInvestDetailFunds ? QStringLiteral("TRptOpenFundDetailFm")
                  : Kind == BondInvestDetailBonds ? QStringLiteral("TRPTNMarketBondDetailFm")
                                  : QStringLiteral("TRptBondInvestDetailFm"));
    auto *strip = new QWidget(PnSimpleCustom);
    strip->setObjectName(QStringLiteral("Panel"));
    auto *row = new TWrapRowLayout(strip); // wraps on a narrow page
    row->setContentsMargins(0, 0, 0, 0);
    const TPeriodControls period = AddPeriodControls(strip, row, QStringList(DateSectNames.cbegin(), DateSectNames.cend()));
    CbDateSect = period.CbDateSect;
    edBeginDate = period.edBeginDate;
    edEndDate = period.edEndDate;
    Label3 = new QLabel(Kind == BondInvestDetailStocks ? QStringLiteral("证券类型") : QStringLiteral("币种"), strip);
    Label3->setObjectName(QStringLiteral("Label3"));
    // No signal of this box is connected: a new choice takes effect when BuildReport next reads
    // it.
    AcctTypeCM = new QComboBox(strip);
    AcctTypeCM->setObjectName(QStringLiteral("AcctTypeCM"));
    AcctTypeCM->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    AcctGroupCk = new QCheckBox(Kind == BondInvestDetailFunds   ? QStringLiteral("按基金分组")
                                : Kind == BondInvestDetailBonds ? QStringLiteral("按债券分组")
                                                : QStringLiteral("按证券分组"),
                                strip);
    AcctGroupCk->setObjectName(QStringLiteral("AcctGroupCk"));
    row->addWidget(Label3);
    row->addWidget(AcctTypeCM);
    row->addWidget(AcctGroupCk);
    CustomLayout->insertWidget(1, strip);
    connect(CbDateSect, &QComboBox::activated, this, &TRptBondInvestDetailFm::CbDateSectChange);
    edBeginDate->OnChange = [this](QObject *) { DateEdited(); };
    edEndDate->OnChange = [this](QObject *) { DateEdited(); };
    connect(AcctGroupCk, &QCheckBox::clicked, this, &TRptBondInvestDetailFm::AcctGroupCkClick);
}

void TRptBondInvestDetailFm::SetDefaultOptions()
{
    TReportSet &s = *ReportSet;
    s.ReportIndex = m_kind == BondInvestDetailFunds ? 6 : m_kind == BondInvestDetailBonds ? 8 : 4;
    s.InvestKind = quint8(m_kind);
    // A bit mask with one bit per account type: bit 8 for stocks, 9 for bonds, 10 for funds, so
    // the stock page stores 256. The query in FillFilter selects the same type 8.
    s.AcctTypeSet = quint16(1u << (m_kind == BondInvestDetailFunds ? 10 : m_kind == BondInvestDetailBonds ? 9 : 8));
    s.GroupByObj = s.GroupByAcct = true;
    s.EnabledGroupByAcct = s.ShowObjRange = s.OrderByDate = s.OrderBySum = true;
    s.ShowCategoryRange = false;
}

QString TRptBondInvestDetailFm::GetTitle()
{
    const QString title = m_kind == BondInvestDetailFunds ? QStringLiteral("基金交易明细")
                          : m_kind == BondInvestDetailBonds ? QStringLiteral("国债交易明细")
                                            : QStringLiteral("股票交易明细表");
    SetCaptionText(title);
    return title;
}

void TRptBondInvestDetailFm::OptionsChanged()
{
    m_loading = true;
    const TReportSet &s = *ReportSet;
    ShowPeriod(s, CbDateSect, edBeginDate, edEndDate);
    // The box is the reverse of the option: ticked means grouped by holding, so GroupByAcct is
    // false.
    AcctGroupCk->setChecked(!s.GroupByAcct);
    m_loading = false;
}

void TRptBondInvestDetailFm::CbDateSectChange(int Index)
{
    ChoosePeriodPreset(*ReportSet, Index, edBeginDate, edEndDate, m_loading);
}

void TRptBondInvestDetailFm::DateEdited()
{
    TakeTypedPeriod(*ReportSet, CbDateSect, edBeginDate, edEndDate, m_loading);
}

// Stores the choice without rebuilding; the rows shown keep their grouping until the next build.
void TRptBondInvestDetailFm::AcctGroupCkClick()
{
    ReportSet->GroupByAcct = !AcctGroupCk->isChecked();
    ReportSet->SaveToIni();
}

// Refills the list and selects its first entry, so callers that want to keep the user's choice
// save the index before and set it again afterwards.
void TRptBondInvestDetailFm::FillFilter()
{
    m_loading = true;
    AcctTypeCM->clear();
    if (m_kind == BondInvestDetailStocks) {
        TLsQuery q;
        std::set<QString> kinds; // in text order
        if (q.OpenSQL(QStringLiteral("select distinct b.SecuAcctType as K from TBStdAcct a, TBSecurityAcct b "
                                     "where a.ID=b.AcctID and a.AcctType=8"),
                      jet::FetchMode::ForwardOnly))
            for (; !q.Eof(); q.Next())
                kinds.insert(QString::number(q.FieldByName(u"K")->AsInteger()));
        // The number kept as item data is what BuildReport later writes into SecuTypeStr; for
        // funds and bonds it is a currency ID.
        for (const QString &k : kinds)
            AcctTypeCM->addItem(SecuAcctKindName(k.toInt()), k.toInt());
    } else {
        for (const auto &[name, curr] : UsedObjectCurrencies(m_kind))
            AcctTypeCM->addItem(name, curr);
    }
    AcctTypeCM->setCurrentIndex(AcctTypeCM->count() > 0 ? 0 : -1);
    m_loading = false;
}

void TRptBondInvestDetailFm::ShowFilter()
{
    const bool any = AcctTypeCM->count() > 0;
    AcctTypeCM->setVisible(any);
    Label3->setVisible(any);
}

// The filter is refilled and its choice restored before the base class refreshes. The choice is
// restored by its place in the list; if that place no longer exists, the first entry stays
// selected.
void TRptBondInvestDetailFm::RefreshData()
{
    CreateReport();
    const int remembered = AcctTypeCM->currentIndex();
    FillFilter();
    if (remembered >= 0 && remembered < AcctTypeCM->count()) {
        m_loading = true;
        AcctTypeCM->setCurrentIndex(remembered);
        m_loading = false;
    }
    ShowFilter();
    OptionsChanged();
    TReportFormFm::RefreshData();
    GetTitle();
}

bool TRptBondInvestDetailFm::HandleMessage(win::WindowMessageEvent &Message)
{
    // The filter's entries come from the database, so they are read afresh before the base class
    // acts on the same message.
    if (Message.msg() == UM_REBUILDREPORT) {
        const int at = AcctTypeCM->currentIndex();
        FillFilter();
        if (at >= 0 && at < AcctTypeCM->count()) {
            m_loading = true;
            AcctTypeCM->setCurrentIndex(at);
            m_loading = false;
        }
        ShowFilter();
    }
    return TReportFormFm::HandleMessage(Message);
}

void TRptBondInvestDetailFm::BuildReport()
{
    TReportFormFm::BuildReport();
    // addDeal adds to whatever is there, so without this reset a second build would double the
    // report's sums.
    Totals = TDealSums();
    TReportSet &set = *ReportSet;
    // Has to be set before ReadInvestDeals, which is handed the set; "0" is written when the
    // filter has no entry selected.
    set.SecuTypeStr = AcctTypeCM->currentIndex() < 0 ? QStringLiteral("0") : QString::number(AcctTypeCM->currentData().toInt());
    set.InvestKind = quint8(m_kind);
    // Copied for the row source: AcctGroupCkClick can change the option while this report is still
    // shown, and rows made afterwards must match the order sorted here.
    const bool byAcct = set.GroupByAcct;

    auto deals = std::make_shared<std::vector<TDeal>>();
    auto kindNames = std::make_shared<QStringList>();
    bool opened = false;
    {
        TStatistic statistic;
        std::vector<TInvestDealRow> rows;
        opened = statistic.ReadInvestDeals(set, rows);
        deals->reserve(rows.size());
        QHash<int, int> nameOfKind; // a kind's name is held once
        for (const TInvestDealRow &r : rows) {
            TDeal d;
            d.AcctId = r.AcctId;
            d.Object = r.TransObjectID;
            d.TransId = r.TransID;
            d.Currency = r.MessureID;
            d.Date = r.TransDate;
            d.Amt = RoundAmount(r.AMT);
            d.Cost = RoundAmount(r.DCost);
            d.Kind = r.TransType;
            // The first row of a kind supplies its name: kinds 14, 18, 14 give two names and the
            // places 0, 1, 0.
            auto name = nameOfKind.find(d.Kind);
            if (name == nameOfKind.end()) {
                name = nameOfKind.insert(d.Kind, int(kindNames->size()));
                *kindNames << r.TransName;
            }
            d.TransName = *name;
            d.Price = RoundAmount(r.Price);
            d.Commission = RoundAmount(r.Commission);
            d.TotalFee = RoundAmount(r.TotalFee);
            d.Quantity = RoundAmount(r.Quantity);
            deals->push_back(d);
        }
    }
    if (!opened) {
        ShowErrorBox(QStringLiteral("读取交易明细失败，无法生成报表。"));
        Report.Clear();
        ReportView->updatePreview();
        SetHasData(false);
        return;
    }
    if (deals->empty()) {
        SetHasData(false);
        return;
    }
    // Rows of one group, day and deal follow in the order of their currency and their other key, so
    // the order never depends on the order the statement gives them in.
    std::sort(deals->begin(), deals->end(), [byAcct](const TDeal &a, const TDeal &b) {
        // The group key comes first because the pass below starts a new group whenever the key
        // changes; a group split by other rows would get two heads and two footers.
        const int ka = byAcct ? a.AcctId : a.Object, kb = byAcct ? b.AcctId : b.Object;
        if (ka != kb)
            return ka < kb;
        if (a.Date != b.Date)
            return a.Date < b.Date;
        if (a.TransId != b.TransId)
            return a.TransId < b.TransId;
        if (a.Currency != b.Currency)
            return a.Currency < b.Currency;
        return byAcct ? a.Object < b.Object : a.AcctId < b.AcctId;
    });

    auto names = std::make_shared<TNameBook>();
    names->Acct(0); // the names are read now, not while a page is painted
    names->Object(0);
    const int width = Report.ContentWidth();
    const QList<TDetailColumn> &columns = detailColumns(m_kind);
    Report.AddTitleRow(MakeRow({TextCell(set.GetReportTitle(), 0, width, BandTitle, Qt::AlignCenter, 16)}, 34));
    Report.AddTitleRow(MakeRow({TextCell(PeriodText(set.GetBeginDate(), set.GetEndDate()), 0, width, BandPageHead,
                                         Qt::AlignCenter)}));
    // The third column names whatever the rows are not grouped by, since the group's head already
    // names the other.
    const QString ahead = !byAcct                ? QStringLiteral("交易账户")
                          : m_kind == BondInvestDetailFunds      ? QStringLiteral("交易基金")
                          : m_kind == BondInvestDetailBonds      ? QStringLiteral("交易债券")
                                                 : QStringLiteral("交易证券");
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    QList<TReportCell> heads;
    int x = 0;
    for (const TDetailColumn &c : columns) {
        heads << TextCell(c.What == 2 ? ahead : QString::fromUtf8(c.Head), x, c.Width, BandHead,
                          c.What >= 3 ? right : Qt::AlignLeft | Qt::AlignVCenter);
        x += c.Width;
    }
    Report.AddHeadRow(MakeRow(heads));

    // The labelled sums of a footer of a group ("小计") or of the report ("总计"), three to a line.
    const int kindOfReport = m_kind;
    auto footerParts = [kindOfReport](const TDealSums &S) {
        QList<std::pair<QString, QString>> parts;
        auto money = [](double V) { return ShortAmountText(V); };
        switch (kindOfReport) {
        case BondInvestDetailStocks:
            parts = {{QStringLiteral("划入资金"), money(S.MoneyIn)},      {QStringLiteral("划出资金"), money(S.MoneyOut)},
                     {QStringLiteral("分红、派息收入"), money(S.Income)}, {QStringLiteral("成交额"), money(S.Turnover)},
                     {QStringLiteral("佣金"), money(S.Commission)},       {QStringLiteral("费用"), money(S.Fees)},
                     {QStringLiteral("实现盈亏"), decimalsText(S.Profit, 2)}};
            break;
        case BondInvestDetailFunds:
            parts = {{QStringLiteral("划入资金:"), money(S.MoneyIn)},
                     {QStringLiteral("分红、派息收入:"), money(S.Income)},
                     {QStringLiteral("成交量:"), money(S.Turnover)},
                     {QStringLiteral("费用:"), decimalsText(S.Fees, 2)}};
            break;
        default:
            parts = {{QStringLiteral("划入资金:"), money(S.MoneyIn)},
                     {QStringLiteral("利息收入:"), money(S.Income)},
                     {QStringLiteral("成交量:"), money(S.Turnover)},
                     {QStringLiteral("费用:"), money(S.Fees)}};
            break;
        }
        return parts;
    };
    // Must match the number of parts above: a part beyond the last line would not be printed.
    const int footerLines = m_kind == BondInvestDetailStocks ? 3 : 2; // seven or four parts, three to a line

    // The printed rows: a group's name, its deals, its footer lines; the report's footer lines. The
    // sums of each group and of the report are worked out in the same pass.
    struct TEntry
    {
        enum Kind : quint8 { GroupHead, Deal, Footer, TotalFooter };
        quint8 What;
        quint8 Line; // the footer's line
        // A place in deals. The row source looks it up before it checks What, so footers need a
        // valid one too and carry the last row they cover.
        int Row;
        int Sum; // the group's place among the sums
    };
    auto entries = std::make_shared<std::vector<TEntry>>();
    auto sums = std::make_shared<std::vector<TDealSums>>();
    entries->reserve(deals->size() + 64);
    const int n = int(deals->size());
    int key = 0;
    for (int i = 0; i < n; ++i) {
        const TDeal &d = (*deals)[size_t(i)];
        const int k = byAcct ? d.AcctId : d.Object;
        // The test for the first row is needed because key starts at 0, and a first group with ID
        // 0 would otherwise get no head.
        if (i == 0 || k != key) {
            key = k;
            sums->emplace_back();
            // Stock deals of accounts 3, 3 and 5 give a head, two deals and three footer lines,
            // then a head, one deal and three footer lines, then three total lines: 14 entries.
            entries->push_back({TEntry::GroupHead, 0, i, int(sums->size()) - 1});
        }
        const double profit = profitOf(m_kind, d);
        // Group and report are fed the same rounded row, so the group footers add up to the
        // report's footer.
        addDeal(m_kind, d, profit, sums->back());
        addDeal(m_kind, d, profit, Totals);
        entries->push_back({TEntry::Deal, 0, i, int(sums->size()) - 1});
        if (i + 1 == n || (byAcct ? (*deals)[size_t(i) + 1].AcctId : (*deals)[size_t(i) + 1].Object) != key)
            for (int line = 0; line < footerLines; ++line)
                entries->push_back({TEntry::Footer, quint8(line), i, int(sums->size()) - 1});
    }
    // Appended after the loop, because inside it sums->back() has to be the current group.
    sums->push_back(Totals);
    for (int line = 0; line < footerLines; ++line)
        entries->push_back({TEntry::TotalFooter, quint8(line), n - 1, int(sums->size()) - 1});

    const int reportKind = m_kind;
    // Makes one row on request. What it needs is captured by value or by shared pointer, so it
    // does not depend on the page's members or on the locals of this call.
    auto make = [deals, kindNames, names, entries, sums, columns, byAcct, width, footerParts, reportKind](qsizetype Index) {
        const TEntry &e = (*entries)[size_t(Index)];
        const TDeal &d = (*deals)[size_t(e.Row)];
        if (e.What == TEntry::GroupHead)
            return MakeRow({TextCell(byAcct ? names->Acct(d.AcctId) : names->Object(d.Object), 0, width, BandSubtotal)});
        if (e.What == TEntry::Footer || e.What == TEntry::TotalFooter) {
            const int tag = e.What == TEntry::Footer ? BandSubtotal : BandTotal;
            const QList<std::pair<QString, QString>> parts = footerParts((*sums)[size_t(e.Sum)]);
            constexpr int headWidth = 60, labelWidth = 110, valueWidth = 106;
            const qsizetype i = qsizetype(e.Line) * 3;
            QList<TReportCell> cells;
            if (i == 0)
                cells << TextCell(e.What == TEntry::Footer ? QStringLiteral("小计") : QStringLiteral("总计"), 0, headWidth, tag);
            for (qsizetype j = i; j < std::min(parts.size(), i + 3); ++j) {
                const int left = headWidth + int(j - i) * (labelWidth + valueWidth);
                QString text = parts[j].second;
                const bool negative = text.startsWith(QLatin1Char('-'));
                if (negative)
                    text.remove(0, 1);
                cells << TextCell(parts[j].first, left, labelWidth, tag)
                      << NumberCell(text, left + labelWidth, valueWidth - 10, tag, negative);
            }
            return MakeRow(cells);
        }
        const double profit = profitOf(reportKind, d);
        QList<TReportCell> cells;
        int left = 0;
        for (const TDetailColumn &c : columns) {
            switch (c.What) {
            case 0: cells << TextCell(jetdate::toDate(d.Date).toString(QStringLiteral("yyyy-MM-dd")), left, c.Width); break;
            case 1: cells << TextCell(kindNames->at(d.TransName), left, c.Width); break;
            case 2: cells << TextCell(byAcct ? names->Object(d.Object) : names->Acct(d.AcctId), left, c.Width); break;
            case 3: cells << NumberCell(QuantityText(std::fabs(d.Quantity)), left, c.Width - 4); break;
            case 4: cells << NumberCell(decimalsText(std::fabs(d.Price), 4), left, c.Width - 4, BandDetail, d.Price < 0); break;
            case 5: {
                // A net price of 101.25 with 0.75 of accrued interest prints as 102.0000.
                const double full = RoundAmount(d.Price + d.Commission);
                cells << NumberCell(decimalsText(std::fabs(full), 4), left, c.Width - 4, BandDetail, full < 0);
                break;
            }
            case 6: cells << NumberCell(decimalsText(std::fabs(d.Amt), 2), left, c.Width - 4, BandDetail, d.Amt < 0); break;
            case 7:
                cells << NumberCell(decimalsText(std::fabs(d.Commission), 2), left, c.Width - 4, BandDetail, d.Commission < 0);
                break;
            // Printed without a sign, matching addDeal, which sums the absolute fee.
            case 8: cells << NumberCell(decimalsText(std::fabs(d.TotalFee), 2), left, c.Width - 4); break;
            default: cells << NumberCell(decimalsText(std::fabs(profit), 2), left, c.Width - 4, BandDetail, profit < 0); break;
            }
            left += c.Width;
        }
        return MakeRow(cells);
    };
    Report.SetRowSource(std::make_shared<TRowsOnDemand>(qsizetype(entries->size()), [](qsizetype) { return 20; }, make));
    ShowReport();
}

} // namespace reports
