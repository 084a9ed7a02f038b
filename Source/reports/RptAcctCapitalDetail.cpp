/*
 * Produces the 资金流量 report, from its option strip to the printed rows. The strip and the report
 * set mirror each other: OptionsChanged copies the set into the controls, the control handlers
 * write back and save, and m_loading keeps the first from triggering the second. BuildReport runs
 * LoadRows, which reads, converts and sorts the movements into m_lines, and then ManualBuild,
 * which turns them into a light list of entries with sums. The cells of a row are made when the
 * report asks for that row, so the loaded lines are shared with the row source.
 */
#include "RptAcctCapitalDetail.h"

#include "WrapRowLayout.h"

#include "PeriodPresets.h"

#include "RowProgress.h"
#include "tvDatetimePicker.h"

#include "Book.h"
#include "BusiSetting.h"
#include "DBAccess.h"
#include "PriceMemory.h"
#include "ReportSet.h"
#include "Statistic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace reports {

namespace {

// Columns (units from the margin).
constexpr int ColAcct = 0, AcctWidth = 200;
// From here on a column starts where the one before it ends: 90 + 110 = 200, 200 + 90 = 290, and
// so on up to 676 + 42 = 718. Widening one means shifting those to its right. AcctWidth may reach
// across ColType because a group's head row holds nothing but the account name.
constexpr int ColType = 90, TypeWidth = 110;
constexpr int ColCat = 200, CatWidth = 90;
constexpr int ColDate = 290, DateWidth = 76;
constexpr int ColDesc = 366, DescWidth = 130;
constexpr int ColIn = 496, ColOut = 586, AmountWidth = 90;
constexpr int ColCurr = 676, CurrWidth = 42;

// Sql must return columns called id and name, hence the aliases in the callers' statements. A
// query that does not open gives an empty map, and the lookups then yield empty names instead of
// stopping the report.
QHash<int, QString> namesOf(const QString &Sql)
{
    QHash<int, QString> names;
    TLsQuery q;
    if (q.OpenSQL(Sql, jet::FetchMode::ForwardOnly))
        for (; !q.Eof(); q.Next())
            names.insert(q.FieldByName(u"id")->AsInteger(), q.FieldByName(u"name")->AsString());
    return names;
}

// Without loaded settings the currency ID falls back to 1, so the conversions still have a target.
int baseCurrency() { return TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1; }

TReportCell named(TReportCell Cell, const char *Name)
{
    Cell.Name = QString::fromLatin1(Name);
    return Cell;
}

// Prints the sign as it comes, so callers negate outflows beforehand.
TReportCell amountText(Currency Value, int Left, int Tag, const char *Name)
{
    return named(TextCell(FormatAmount(2, true, Value.toDouble()), Left, AmountWidth, Tag, Qt::AlignRight | Qt::AlignVCenter), Name);
}

// A blank cell as wide as the printable area, which carries the band's style across the gaps
// between columns. Callers add it as the first cell of the row, ahead of the texts that share its
// space.
TReportCell background(int Tag, const char *Name)
{
    return named(TextCell(QStringLiteral(" "), 0, TReportDoc::A4Width - 2 * TReportDoc::Margin, Tag), Name);
}

} // namespace

TRptAcctCapitalDetailFm::TRptAcctCapitalDetailFm(QWidget *parent) : TReportFormFm(parent)
{
    setWindowTitle(QStringLiteral("资金流量"));
    BuildStrip();
}

TRptAcctCapitalDetailFm::~TRptAcctCapitalDetailFm() = default;

void TRptAcctCapitalDetailFm::BuildStrip()
{
    auto *strip = new QWidget(PnSimpleCustom);
    strip->setObjectName(QStringLiteral("pnlStrip"));
    auto *row = new TWrapRowLayout(strip); // wraps on a narrow page
    row->setContentsMargins(0, 0, 0, 0);
    CbDateSect = new QComboBox(strip);
    CbDateSect->setObjectName(QStringLiteral("CbDateSect"));
    for (const QString &name : DateSectNames)
        CbDateSect->addItem(name);
    row->addWidget(CbDateSect);
    row->addWidget(new QLabel(QStringLiteral("开始"), strip));
    edBeginDate = new TLsDatetimePicker(strip);
    edBeginDate->setObjectName(QStringLiteral("edBeginDate"));
    edBeginDate->setFixedWidth(120);
    row->addWidget(edBeginDate);
    row->addWidget(new QLabel(QStringLiteral("结束"), strip));
    edEndDate = new TLsDatetimePicker(strip);
    edEndDate->setObjectName(QStringLiteral("edEndDate"));
    edEndDate->setFixedWidth(120);
    row->addWidget(edEndDate);
    AcctGroupCk = new QCheckBox(QStringLiteral("按账户分组"), strip);
    AcctGroupCk->setObjectName(QStringLiteral("AcctGroupCk"));
    RzCBListChild = new QCheckBox(QStringLiteral("列明细"), strip);
    RzCBListChild->setObjectName(QStringLiteral("RzCBListChild"));
    ckbShowDescription = new QCheckBox(QStringLiteral("列说明"), strip);
    ckbShowDescription->setObjectName(QStringLiteral("ckbShowDescription"));
    for (QWidget *w : std::initializer_list<QWidget *>{AcctGroupCk, RzCBListChild, ckbShowDescription})
        row->addWidget(w);
    row->addStretch(1);
    CustomLayout->insertWidget(1, strip); // beside "刷新", as wide as it needs while the page allows

    // The activated signal comes from a choice by the user and not from setCurrentIndex, so the
    // code can select an entry without running CbDateSectChange.
    connect(CbDateSect, &QComboBox::activated, this, &TRptAcctCapitalDetailFm::CbDateSectChange);
    // A date changed by hand no longer fits a preset, so the period becomes PeriodCustom in both
    // the set and the list. While m_loading is set the dates come from the program, and reacting
    // would overwrite the preset just chosen.
    auto dateEdited = [this](bool Begin) {
        if (m_loading || !ReportSet)
            return;
        if (Begin)
            ReportSet->SetBeginDate(edBeginDate->Date());
        else
            ReportSet->SetEndDate(edEndDate->Date());
        ReportSet->DateSectIndex = PeriodCustom;
        m_loading = true;
        CbDateSect->setCurrentIndex(PeriodCustom);
        m_loading = false;
        SaveSet();
    };
    edBeginDate->OnChange = [dateEdited](QObject *) { dateEdited(true); };
    edEndDate->OnChange = [dateEdited](QObject *) { dateEdited(false); };
    // Binds a check box to one bool of the report set through a pointer to member. The toggled
    // signal also fires on setChecked, so the m_loading test is what stops OptionsChanged from
    // saving the values it has just read.
    auto flag = [this](QCheckBox *Box, bool TReportSet::*Field) {
        connect(Box, &QCheckBox::toggled, this, [this, Field](bool On) {
            if (m_loading || !ReportSet)
                return;
            ReportSet.get()->*Field = On;
            SaveSet();
        });
    };
    flag(AcctGroupCk, &TReportSet::GroupByAcct);
    flag(RzCBListChild, &TReportSet::ListDetail);
    flag(ckbShowDescription, &TReportSet::Showdescribe);
}

// Besides returning the title, this sets the caption to the same text.
QString TRptAcctCapitalDetailFm::GetTitle()
{
    const QString title = QStringLiteral("资金流量表");
    SetCaptionText(title);
    return title;
}

// Needs an existing ReportSet, which it dereferences without a test.
void TRptAcctCapitalDetailFm::SetDefaultOptions()
{
    TReportSet &s = *ReportSet;
    s.ReportIndex = 3;
    s.AcctSetString.clear();
    s.CategorySetStr.clear();
    s.ObjSetStr.clear();
    s.SecuTypeStr.clear();
    s.AcctTypeSetStr = QStringLiteral("1,2,3,4,8,9,10,12");
    // The same kinds are kept twice, as text and as a bit mask with bit n for kind n, and both
    // lists must change together. The kinds here give 2+4+8+16+256+512+1024+4096 = 5918. A quint16
    // has room for kinds up to 15.
    s.AcctTypeSet = 0;
    for (int kind : {1, 2, 3, 4, 8, 9, 10, 12})
        s.AcctTypeSet |= quint16(1u << kind);
    s.DateSectIndex = PeriodAll;
    s.ListDetail = s.ListChild = s.Showdescribe = true;
    s.GroupByAcct = s.GroupByObj = s.GroupByCategory = s.GroupByPerson = false;
    s.DateOrderAscending = true;
    s.SumOrderAscending = false;
    s.ShowCategoryRange = s.ShowObjRange = s.ShowPersonRange = true;
    s.EnabledGroupByAcct = true;
    s.EnabledGroupByObj = s.EnabledGroupByCategory = s.EnabledGroupByPerson = false;
    s.ShowGroupDateSect = s.OrderByDate = s.OrderBySum = false;
    s.EnabledListDetail = s.EnabledListChild = false;
    HasChart = false;
}

void TRptAcctCapitalDetailFm::SaveSet()
{
    if (!m_loading && ReportSet)
        ReportSet->SaveToIni();
}

void TRptAcctCapitalDetailFm::showEvent(QShowEvent *event)
{
    OptionsChanged();
    TReportFormFm::showEvent(event);
}

void TRptAcctCapitalDetailFm::resizeEvent(QResizeEvent *event)
{
    // The base class handles the new size first, so that the bar's range is read after that and
    // not before.
    TReportFormFm::resizeEvent(event);
    // The report sits in the middle of a wide preview.
    if (QScrollBar *bar = ReportView->findChild<QScrollBar *>(); bar && bar->orientation() == Qt::Horizontal)
        bar->setValue((bar->minimum() + bar->maximum()) / 2);
}

// Copies the set into the strip. It runs when the page is shown and again at the start of a build,
// so that changes made to the set elsewhere appear in the controls.
void TRptAcctCapitalDetailFm::OptionsChanged()
{
    if (!ReportSet)
        return;
    const TReportSet &s = *ReportSet;
    m_loading = true;
    edBeginDate->SetDate(s.GetBeginDate());
    edEndDate->SetDate(s.GetEndDate());
    // A stored index outside the list is pulled to its nearest end, for example -1 to 0.
    CbDateSect->setCurrentIndex(std::clamp(int(s.DateSectIndex), 0, PeriodKinds - 1));
    RzCBListChild->setChecked(s.ListDetail);
    AcctGroupCk->setChecked(s.GroupByAcct);
    ckbShowDescription->setChecked(s.Showdescribe);
    m_loading = false;
}

// The pickers do the date work: SetPeriodPickers fills them for the chosen preset, and the dates
// are then read back into the set. With m_loading on, their change handlers do not turn the preset
// into PeriodCustom, and the set is saved once at the end.
void TRptAcctCapitalDetailFm::CbDateSectChange(int Index)
{
    if (!ReportSet)
        return;
    m_loading = true;
    SetPeriodPickers(Index, edBeginDate, edEndDate);
    m_loading = false;
    ReportSet->DateSectIndex = Index;
    ReportSet->SetBeginDate(edBeginDate->Date());
    ReportSet->SetEndDate(edEndDate->Date());
    SaveSet();
}

void TRptAcctCapitalDetailFm::LoadRows()
{
    // An empty list goes in first, so a failed read leaves m_lines valid but without rows.
    // BuildReport then reports no data instead of showing the previous rows.
    m_lines = std::make_shared<TCapitalFlowLines>();
    TReportSet &s = *ReportSet;
    TCapitalFlowMoves moves;
    TStatistic statistic;
    TRowProgress progress(QStringLiteral("准备报表数据..."));
    if (!statistic.ReadAcctCapitalMoves(s, moves, [&progress](int Read) { progress.Step(Read); }))
        return;
    progress.Finish();
    // Without detail the movements are summed before conversion, so the loops below handle both
    // forms alike. GroupByAcct is passed on because it decides how far the rows may be merged.
    if (!s.ListDetail)
        TStatistic::SumCapitalMoves(moves, s.GroupByAcct);
    auto lines = std::make_shared<TCapitalFlowLines>();
    const int base = baseCurrency();
    // Rates looked up once per pair; each conversion remembers its pair met last, as rows of one
    // account and currency come together.
    QHash<std::pair<int, int>, double> rates;
    // There is one memory per conversion because the two alternate on each row. A shared one would
    // be overwritten between them whenever the target currencies differ, and the hash would be
    // searched again each time.
    struct TLastRate
    {
        std::pair<int, int> Pair{0, 0};
        double Rate = 1.0;
    } toLocal, toBase;
    auto rate = [&rates](TLastRate &Last, int From, int To) {
        if (From == To)
            return 1.0;
        if (Last.Pair != std::pair(From, To)) {
            // Without PriceMemory the rate is taken as 1, so amounts pass through unconverted.
            auto it = rates.find({From, To});
            if (it == rates.end())
                it = rates.insert({From, To}, PriceMemory ? PriceMemory->GetRate(From, To) : 1.0);
            Last = {{From, To}, *it};
        }
        return Last.Rate;
    };
    lines->Rows.reserve(moves.Rows.size());
    for (const TCapitalFlowMove &m : moves.Rows) {
        TCapitalFlowRow &r = lines->Rows.emplace_back();
        r.AcctID = m.AcctID;
        r.AcctType = m.AcctType;
        r.TransObjectID = m.TransObjectID;
        r.AcctCurrType = m.AcctCurrType;
        r.TransType = m.TransType;
        r.CategoryID = m.CategoryID;
        // Drops the time of day, so 45292.75 becomes 45292 and movements of one day compare as
        // equal in the sort.
        r.Day = int(std::floor(m.TransDate));
        r.Amount = Currency::fromRaw(m.Amount);
        r.TransName = m.TransName;
        r.Description = m.Description;
        // TransObjectID serves as the currency of the amount. The account's currency feeds the
        // group sums and the base currency feeds the total, which is why both results are stored.
        r.AcctLocalAmount = Currency::fromDouble(r.Amount.toDouble() * rate(toLocal, r.TransObjectID, r.AcctCurrType));
        r.BaseAmount = Currency::fromDouble(r.Amount.toDouble() * rate(toBase, r.TransObjectID, base));
    }
    // TransName and Description are keys into Texts, so the texts must travel with the rows. They
    // are moved, and moves.Texts is not used after this.
    lines->Texts = std::move(moves.Texts);
    lines->Rows.shrink_to_fit();
    lines->Accts = namesOf(QStringLiteral("select ID as id,Name as name from TBStdAcct"));
    lines->Currencies = namesOf(QStringLiteral("select TransObjID as id,ChineseName as name from TBCurrency"));
    lines->Categories = namesOf(QStringLiteral("select ID as id,CName as name from TBCategory"));
    // By account with grouping; else inflows before outflows (an explicit key, not the text).
    // Within that, movements by date; summed kinds by kind and currency. Ties keep the read's
    // order. The rows are sorted as small keys with their places and then moved once.
    const bool byAcct = s.GroupByAcct, detail = s.ListDetail;
    struct TSortKey
    {
        std::array<int, 4> Key;
        int Place;
    };
    std::vector<TSortKey> keys;
    keys.reserve(lines->Rows.size());
    for (const TCapitalFlowRow &r : lines->Rows) {
        // With detail but no grouping, an inflow on day 45292 for account type 2 gets the key {0,
        // 2, 45292, 0}, and an outflow starts with 1. With grouping the key starts with account
        // type and ID, which brings an account's rows together as ManualBuild expects.
        const int first = byAcct ? r.AcctType : r.Inflow() ? 0 : 1, second = byAcct ? r.AcctID : r.AcctType;
        keys.push_back({detail ? std::array{first, second, r.Day, 0} : std::array{first, second, r.TransType, r.TransObjectID},
                        int(keys.size())});
    }
    // std::sort does not keep the order of equal elements, so Place has to take part in the
    // comparison.
    std::sort(keys.begin(), keys.end(),
              [](const TSortKey &a, const TSortKey &b) { return std::tie(a.Key, a.Place) < std::tie(b.Key, b.Place); });
    std::vector<TCapitalFlowRow> sorted;
    sorted.reserve(keys.size());
    for (const TSortKey &k : keys)
        sorted.push_back(lines->Rows[size_t(k.Place)]);
    lines->Rows = std::move(sorted);
    // The finished list replaces the empty one in a single step. A row source from an earlier
    // build still holds its own list and is not disturbed.
    m_lines = std::move(lines);
}

void TRptAcctCapitalDetailFm::BuildReport()
{
    TReportFormFm::BuildReport();
    OptionsChanged();
    LoadRows();
    // ManualBuild adds to these members, so without the reset a second build would include the
    // totals of the first.
    m_inAll = m_outAll = Currency();
    // ManualBuild must not run without rows, because its total entry points at the last row.
    if (m_lines->Rows.empty()) {
        SetHasData(false);
        return;
    }
    ManualBuild();
    ShowReport();
}

// Needs at least one row, sorted by LoadRows. Title and head rows are added at once, while the
// body is handed over as a function that makes rows by index.
void TRptAcctCapitalDetailFm::ManualBuild()
{
    const TReportSet &s = *ReportSet;
    // The description column depends on detail too, since a summed row stands for several
    // movements.
    const bool byAcct = s.GroupByAcct, detail = s.ListDetail, describe = s.ListDetail && s.Showdescribe;
    const int width = Report.ContentWidth();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QString baseName = TheBusiSetting ? TheBusiSetting->BaseCurrencyName : QString();

    TReportRow title;
    title.Height = 34;
    title.Cells << named(TextCell(ReportSet->GetReportTitle(), 0, width, BandTitle, Qt::AlignCenter, 16), "Memo2");
    Report.AddTitleRow(title);
    TReportRow area;
    area.Cells << named(TextCell(QStringLiteral("从%1到%2").arg(jetdate::formatDate(s.GetBeginDate()), jetdate::formatDate(s.GetEndDate())),
                                 0, width, BandPageHead, right),
                        "Memo5");
    Report.AddTitleRow(area);
    TReportRow head;
    head.Height = 24;
    head.Cells << background(BandHead, "Memo6");
    if (byAcct)
        head.Cells << named(TextCell(QStringLiteral("账户名称"), ColAcct, ColType - ColAcct, BandHead), "Memo7");
    head.Cells << named(TextCell(QStringLiteral("交易类型"), ColType, TypeWidth, BandHead), "Memo8");
    if (detail)
        head.Cells << named(TextCell(QStringLiteral("收支项目"), ColCat, CatWidth, BandHead), "Memo24")
                   << named(TextCell(QStringLiteral("交易日期"), ColDate, DateWidth, BandHead, Qt::AlignCenter), "Memo9");
    if (describe)
        head.Cells << named(TextCell(QStringLiteral("说明"), ColDesc, DescWidth, BandHead), "Memo31");
    head.Cells << named(TextCell(QStringLiteral("流入金额"), ColIn, AmountWidth, BandHead, right), "Memo10")
               << named(TextCell(QStringLiteral("流出金额"), ColOut, AmountWidth, BandHead, right), "Memo26")
               << named(TextCell(QStringLiteral("币种"), ColCurr, CurrWidth, BandHead, Qt::AlignCenter), "Memo11");
    Report.AddHeadRow(head);

    // The printed rows with the sums of each account's group worked out in the same pass.
    struct TEntry
    {
        enum Kind : quint8 { GroupHead, Detail, GroupFoot, Total };
        quint8 What;
        int Row;
        int Sum; // the group's place among the sums (in, out); the total's
    };
    auto entries = std::make_shared<std::vector<TEntry>>();
    auto sums = std::make_shared<std::vector<std::pair<Currency, Currency>>>();
    const std::shared_ptr<const TCapitalFlowLines> lines = m_lines;
    const std::vector<TCapitalFlowRow> &rows = lines->Rows;
    const int n = int(rows.size());
    entries->reserve(size_t(n) + 64);
    TRowProgress progress(QStringLiteral("生成报表..."), 65536);
    // With grouping, rows of accounts 5, 5, 7 give the entries head, detail, detail, foot, head,
    // detail, foot and total, with sums 0 and 1 for the groups and 2 for the total. A group opens
    // where the account differs from the row before and closes where it differs from the row
    // after.
    for (int i = 0; i < n; ++i) {
        const TCapitalFlowRow &r = rows[size_t(i)];
        progress.Step(i, n);
        if (byAcct && (i == 0 || r.AcctID != rows[size_t(i) - 1].AcctID)) {
            sums->emplace_back();
            entries->push_back({TEntry::GroupHead, i, int(sums->size()) - 1});
        }
        // Without grouping sums is still empty here and the index is -1. That does no harm, as
        // detail rows do not read Sum.
        entries->push_back({TEntry::Detail, i, int(sums->size()) - 1});
        if (r.Inflow()) {
            if (byAcct)
                sums->back().first += r.AcctLocalAmount;
            m_inAll += r.BaseAmount;
        } else {
            // Outflows are subtracted so that their sums print as positive: an amount of -30
            // raises the sum by 30.
            if (byAcct)
                sums->back().second -= r.AcctLocalAmount;
            m_outAll -= r.BaseAmount;
        }
        if (byAcct && (i + 1 == n || rows[size_t(i) + 1].AcctID != r.AcctID))
            entries->push_back({TEntry::GroupFoot, i, int(sums->size()) - 1});
    }
    progress.Finish();
    sums->emplace_back(m_inAll, m_outAll);
    // The total has no movement of its own but still needs a valid row number, because the maker
    // fetches the row before it looks at the kind.
    entries->push_back({TEntry::Total, n - 1, int(sums->size()) - 1});
    entries->shrink_to_fit();

    // The shared pointers are captured by value, so rows can still be made after this method has
    // returned and even after a later LoadRows has replaced m_lines.
    auto make = [lines, entries, sums, detail, describe, baseName](qsizetype Index) {
        const TEntry &e = (*entries)[size_t(Index)];
        const TCapitalFlowRow &r = lines->Rows[size_t(e.Row)];
        TReportRow row;
        switch (e.What) {
        case TEntry::GroupHead:
            row.Cells << background(BandSubtotal, "Memo29")
                      << named(TextCell(lines->Accts.value(r.AcctID), ColAcct, AcctWidth, BandSubtotal), "Memo1");
            break;
        case TEntry::GroupFoot: {
            const auto &[in, out] = (*sums)[size_t(e.Sum)];
            row.Cells << background(BandSubtotal, "Memo16")
                      << named(TextCell(QStringLiteral("小计（按%1）").arg(lines->Currencies.value(r.AcctCurrType)), ColType,
                                        ColIn - ColType, BandSubtotal),
                               "Memo18")
                      << amountText(in, ColIn, BandSubtotal, "Memo20") << amountText(out, ColOut, BandSubtotal, "Memo22");
            break;
        }
        case TEntry::Total: {
            const auto &[in, out] = (*sums)[size_t(e.Sum)];
            row.Height = 24;
            row.Cells << background(BandTotal, "Memo17")
                      << named(TextCell(QStringLiteral("合计（按%1）").arg(baseName), ColType, ColIn - ColType, BandTotal), "Memo19")
                      << amountText(in, ColIn, BandTotal, "Memo21") << amountText(out, ColOut, BandTotal, "Memo23");
            break;
        }
        default:
            row.Cells << background(BandDetail, "Memo30")
                      << named(TextCell(lines->Texts.at(r.TransName), ColType, TypeWidth), "Memo12");
            if (detail) {
                row.Cells << named(TextCell(lines->Categories.value(r.CategoryID), ColCat, CatWidth), "Memo25")
                          << named(TextCell(jetdate::formatDate(r.Day), ColDate, DateWidth, BandDetail, Qt::AlignCenter), "Memo13");
            }
            if (describe)
                row.Cells << named(TextCell(lines->Texts.at(r.Description), ColDesc, DescWidth), "md8");
            // The amount is shown in the movement's own currency and fills one of the two columns.
            // The converted amounts appear in the subtotals and the total.
            if (r.Inflow())
                row.Cells << amountText(r.Amount, ColIn, BandDetail, "Memo14");
            else
                row.Cells << amountText(-r.Amount, ColOut, BandDetail, "Memo27");
            row.Cells << named(TextCell(lines->Currencies.value(r.TransObjectID), ColCurr, CurrWidth, BandDetail, Qt::AlignCenter),
                               "Memo15");
            break;
        }
        return row;
    };
    // Gives a row's height without making its cells. The 24 must agree with the Height set for the
    // total row in the maker above.
    auto height = [entries](qsizetype Index) { return (*entries)[size_t(Index)].What == TEntry::Total ? 24 : 20; };
    Report.SetRowSource(std::make_shared<TRowsOnDemand>(qsizetype(entries->size()), height, make));
}

} // namespace reports
