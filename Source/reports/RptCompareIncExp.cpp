#include "RptCompareIncExp.h"

#include "AssetSums.h"
#include "PeriodPresets.h"
#include "RowProgress.h"

#include "ColorUnit.h"

#include "LsChart.h"
#include "tvDatetimePicker.h"
#include "tvUtils.h"

#include "Book.h"
#include "BusiSetting.h"
#include "Currency.h"
#include "DBAccess.h"
#include "ReportSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace reports {

namespace {

constexpr int BarsPerPage = 10;
const QColor FirstColor(0, 0, 255);   // blue
const QColor SecondColor(0, 255, 0);  // lime

// Columns (units from the margin, landscape: the period heads are long): item and captions, first
// period, second period, difference.
constexpr int CompareIncExpColItem = 0, CompareIncExpItemWidth = 330;
constexpr int ColFirst = 330, ColSecond = 570, ColDiff = 810, CompareIncExpAmountWidth = 237;

QHash<int, QString> categoryNames()
{
    QHash<int, QString> names;
    TLsQuery q;
    if (q.OpenSQL(QStringLiteral("select ID,CName from TBCategory"), jet::FetchMode::ForwardOnly))
        for (; !q.Eof(); q.Next())
            names.insert(q.FieldByName(u"ID")->AsInteger(), q.FieldByName(u"CName")->AsString());
    return names;
}

TReportCell compareIncExpNamed(TReportCell Cell, const char *Name)
{
    Cell.Name = QString::fromLatin1(Name);
    return Cell;
}

QString baseCurrencyName() { return TheBusiSetting ? TheBusiSetting->BaseCurrencyName : QString(); }

// Sums in the base currency: each line's to the cent as it prints, every total the sum of the
// lines' printed figures.
struct Pair
{
    Currency First, Second;
};

TReportRow compareIncExpRow(int Tag, const QString &Item, const Pair *Sums, int Height = 22)
{
    TReportRow r;
    r.Height = Height;
    r.Cells << compareIncExpNamed(TextCell(QStringLiteral("          "), 0, TReportDoc::A4Height - 2 * TReportDoc::Margin, Tag), "mdbg");
    if (!Item.trimmed().isEmpty())
        r.Cells << compareIncExpNamed(TextCell(Item, CompareIncExpColItem, CompareIncExpItemWidth, Tag), "md1");
    if (Sums)
        r.Cells << compareIncExpNamed(AmountCell(Sums->First.toDouble(), ColFirst, CompareIncExpAmountWidth, Tag), "md2")
                << compareIncExpNamed(AmountCell(Sums->Second.toDouble(), ColSecond, CompareIncExpAmountWidth, Tag), "md3")
                << compareIncExpNamed(AmountCell((Sums->First - Sums->Second).toDouble(), ColDiff, CompareIncExpAmountWidth, Tag), "md4");
    return r;
}

} // namespace

TRptCompareIncExpFm::TRptCompareIncExpFm(QWidget *parent) : TReportFormFm(parent)
{
    setWindowTitle(QStringLiteral("两段时间收支对比"));
    BuildStrip();
    BuildChartTab();
    ApplyTheme(); // the base applied it before the page made its panels and charts
}

TRptCompareIncExpFm::~TRptCompareIncExpFm() = default;

void TRptCompareIncExpFm::BuildStrip()
{
    // Read as one sentence: "把" [first period] "与" [second period] "作比较".
    auto *strip = new QWidget(PnSimpleCustom);
    strip->setObjectName(QStringLiteral("pnlStrip"));
    auto *column = new QVBoxLayout(strip);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *top = new QHBoxLayout;
    auto *bottom = new QHBoxLayout;
    column->addLayout(top);
    column->addLayout(bottom);
    auto label = [strip](QHBoxLayout *Row, const QString &Text) { Row->addWidget(new QLabel(Text, strip)); };
    auto picker = [strip](QHBoxLayout *Row, const char *Name) {
        auto *p = new TLsDatetimePicker(strip);
        p->setObjectName(QString::fromLatin1(Name));
        p->setFixedWidth(120);
        Row->addWidget(p);
        return p;
    };
    auto combo = [strip](QHBoxLayout *Row, const char *Name) {
        auto *c = new QComboBox(strip);
        c->setObjectName(QString::fromLatin1(Name));
        for (const QString &name : DateSectNames)
            c->addItem(name);
        Row->addWidget(c);
        return c;
    };
    label(top, QStringLiteral("把"));
    CbDateSect = combo(top, "CbDateSect");
    label(top, QStringLiteral("开始"));
    edBeginDate = picker(top, "edBeginDate");
    label(top, QStringLiteral("结束"));
    edEndDate = picker(top, "edEndDate");
    ckbListChild = new QCheckBox(QStringLiteral("列二级收支"), strip);
    ckbListChild->setObjectName(QStringLiteral("ckbListChild"));
    top->addWidget(ckbListChild);
    top->addStretch(1);
    label(bottom, QStringLiteral("与"));
    CbDateSect2 = combo(bottom, "CbDateSect2");
    CbDateSect2->addItem(QStringLiteral("去年同期"));
    label(bottom, QStringLiteral("开始"));
    edBeginDate2 = picker(bottom, "edBeginDate2");
    label(bottom, QStringLiteral("结束"));
    edEndDate2 = picker(bottom, "edEndDate2");
    label(bottom, QStringLiteral("作比较"));
    bottom->addStretch(1);
    CustomLayout->addWidget(strip, 1);

    connect(CbDateSect, &QComboBox::activated, this, &TRptCompareIncExpFm::CbDateSectChange);
    connect(CbDateSect2, &QComboBox::activated, this, &TRptCompareIncExpFm::CbDateSect2Change);
    edBeginDate->OnChange = [this](QObject *) { FirstRangeEdited(); };
    edEndDate->OnChange = [this](QObject *) { FirstRangeEdited(); };
    edBeginDate2->OnChange = [this](QObject *) { SecondRangeEdited(); };
    edEndDate2->OnChange = [this](QObject *) { SecondRangeEdited(); };
    connect(ckbListChild, &QCheckBox::toggled, this, [this](bool On) {
        if (m_loading || !ReportSet)
            return;
        ReportSet->ListChild = On;
        SaveSet();
    });
}

void TRptCompareIncExpFm::BuildChartTab()
{
    auto *column = qobject_cast<QVBoxLayout *>(TabSheet2->layout());
    if (!column)
        column = new QVBoxLayout(TabSheet2);
    pnlBar = new QWidget(TabSheet2);
    pnlBar->setObjectName(QStringLiteral("pnlBar"));
    auto *l = new QVBoxLayout(pnlBar);
    auto *head = new QHBoxLayout;
    pnlBarTitle = new QLabel(QStringLiteral("两段时间收支对比图"), pnlBar);
    pnlBarTitle->setObjectName(QStringLiteral("pnlBarTitle"));
    QFont f = pnlBarTitle->font();
    f.setBold(true);
    pnlBarTitle->setFont(f);
    head->addWidget(pnlBarTitle);
    head->addStretch(1);
    auto button = [&](const char *Name, Qt::ArrowType Arrow) {
        auto *b = new QToolButton(pnlBar);
        b->setObjectName(QString::fromLatin1(Name));
        b->setArrowType(Arrow);
        head->addWidget(b);
        return b;
    };
    btnChartLeft = button("btnChartLeft", Qt::LeftArrow);
    btnChartRigth = button("btnChartRigth", Qt::RightArrow);
    btnChartUp = button("btnChartUp", Qt::UpArrow);
    btnChartDown = button("btnChartDown", Qt::DownArrow);
    l->addLayout(head);
    Bar = new TLsChart(pnlBar);
    Bar->setObjectName(QStringLiteral("Bar"));
    l->addWidget(Bar, 1);
    column->addWidget(pnlBar, 1);
    connect(btnChartLeft, &QToolButton::clicked, this, &TRptCompareIncExpFm::btnChartLeftClick);
    connect(btnChartRigth, &QToolButton::clicked, this, &TRptCompareIncExpFm::btnChartRigthClick);
    connect(btnChartUp, &QToolButton::clicked, this, &TRptCompareIncExpFm::btnChartUpClick);
    connect(btnChartDown, &QToolButton::clicked, this, &TRptCompareIncExpFm::btnChartDownClick);
}

void TRptCompareIncExpFm::SetDefaultOptions()
{
    TReportSet &s = *ReportSet;
    s.ReportIndex = 18;
    s.DateSectIndex = PeriodThisMonth;
    // The second period is the first one a year back ("去年同期"), never the whole book.
    TDateTime begin = 0, end = 0;
    GetPeriodDates(PeriodThisMonth, begin, end);
    s.SetBeginDate(begin);
    s.SetEndDate(end);
    s.DateSectIndex2 = PeriodLastYear;
    s.SetBeginDate2(jetdate::fromDate(jetdate::toDate(begin).addYears(-1)));
    s.SetEndDate2(jetdate::fromDate(jetdate::toDate(end).addYears(-1)));
    s.ListChild = true;
    s.AcctSetString.clear();
    s.CategorySetStr.clear();
    s.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
    s.AcctTypeSet = 0;
    for (int kind : {1, 2, 3, 4, 5, 8, 9, 10})
        s.AcctTypeSet |= quint16(1u << kind);
    s.ShowObjRange = true;
    s.ShowPersonRange = false;
    s.EnabledListChild = true;
    s.EnabledGroupByPerson = false;
    s.EnabledListDetail = false;
    HasChart = true;
}

void TRptCompareIncExpFm::SaveSet()
{
    if (!m_loading && ReportSet)
        ReportSet->SaveToIni();
}

QString TRptCompareIncExpFm::RangeText(TDateTime Begin, TDateTime End)
{
    const QString format = QStringLiteral("yyyy年MM月dd日");
    return jetdate::toDate(Begin).toString(format) + QStringLiteral("到") + jetdate::toDate(End).toString(format);
}

void TRptCompareIncExpFm::showEvent(QShowEvent *event)
{
    OptionsChanged();
    TReportFormFm::showEvent(event);
}

bool TRptCompareIncExpFm::PeriodAccepted()
{
    if (!TReportFormFm::PeriodAccepted())
        return false;
    if (!RangeReversed(ReportSet->GetBeginDate2(), ReportSet->GetEndDate2()))
        return true;
    ShowMsgBox(ReversedRangeText(false));
    edBeginDate2->setFocus();
    return false;
}

void TRptCompareIncExpFm::OptionsChanged()
{
    if (!ReportSet)
        return;
    RecomputeSecondRange();
    ShowPickers();
    SaveSet();
}

void TRptCompareIncExpFm::RecomputeSecondRange()
{
    TReportSet &s = *ReportSet;
    // The second period from its preset, as the first comes from its own when the page is made:
    // "去年同期" is the first period one year back, another preset its current dates.
    const int second = s.DateSectIndex2;
    if (second == PeriodLastYear) {
        s.SetBeginDate2(jetdate::fromDate(jetdate::toDate(s.GetBeginDate()).addYears(-1)));
        s.SetEndDate2(jetdate::fromDate(jetdate::toDate(s.GetEndDate()).addYears(-1)));
    } else if (second >= 0 && second < PeriodKinds && second != PeriodCustom) {
        TDateTime b = 0, e = 0;
        GetPeriodDates(second, b, e);
        s.SetBeginDate2(b);
        s.SetEndDate2(e);
    }
}

void TRptCompareIncExpFm::ShowPickers()
{
    const TReportSet &s = *ReportSet;
    m_loading = true;
    edBeginDate->SetDate(s.GetBeginDate());
    edEndDate->SetDate(s.GetEndDate());
    edBeginDate2->SetDate(s.GetBeginDate2());
    edEndDate2->SetDate(s.GetEndDate2());
    CbDateSect->setCurrentIndex(std::clamp(int(s.DateSectIndex), 0, PeriodKinds - 1));
    CbDateSect2->setCurrentIndex(std::clamp(int(s.DateSectIndex2), 0, PeriodLastYear));
    ckbListChild->setChecked(s.ListChild);
    m_loading = false;
}

void TRptCompareIncExpFm::FollowFirstRange()
{
    TReportSet &s = *ReportSet;
    s.SetBeginDate2(jetdate::fromDate(jetdate::toDate(s.GetBeginDate()).addYears(-1)));
    s.SetEndDate2(jetdate::fromDate(jetdate::toDate(s.GetEndDate()).addYears(-1)));
    s.DateSectIndex2 = PeriodLastYear;
    ShowPickers();
}

void TRptCompareIncExpFm::CbDateSectChange(int Index)
{
    if (!ReportSet)
        return;
    m_loading = true;
    SetPeriodPickers(Index, edBeginDate, edEndDate);
    m_loading = false;
    ReportSet->DateSectIndex = Index;
    ReportSet->SetBeginDate(edBeginDate->Date());
    ReportSet->SetEndDate(edEndDate->Date());
    if (CbDateSect2->currentIndex() == PeriodLastYear)
        FollowFirstRange();
    SaveSet();
}

void TRptCompareIncExpFm::CbDateSect2Change(int Index)
{
    if (!ReportSet)
        return;
    if (Index == PeriodLastYear) {
        FollowFirstRange();
    } else {
        m_loading = true;
        SetPeriodPickers(Index, edBeginDate2, edEndDate2);
        m_loading = false;
        ReportSet->DateSectIndex2 = Index;
        ReportSet->SetBeginDate2(edBeginDate2->Date());
        ReportSet->SetEndDate2(edEndDate2->Date());
    }
    SaveSet();
}

void TRptCompareIncExpFm::FirstRangeEdited()
{
    if (m_loading || !ReportSet)
        return;
    ReportSet->SetBeginDate(edBeginDate->Date());
    ReportSet->SetEndDate(edEndDate->Date());
    ReportSet->DateSectIndex = PeriodCustom;
    m_loading = true;
    CbDateSect->setCurrentIndex(PeriodCustom);
    m_loading = false;
    // While the second period is "去年同期" it follows; "本日" is today again.
    if (CbDateSect2->currentIndex() == PeriodLastYear) {
        FollowFirstRange();
    } else if (CbDateSect2->currentIndex() == PeriodToday) {
        m_loading = true;
        SetPeriodPickers(PeriodToday, edBeginDate2, edEndDate2);
        m_loading = false;
        ReportSet->SetBeginDate2(edBeginDate2->Date());
        ReportSet->SetEndDate2(edEndDate2->Date());
    }
    SaveSet();
}

void TRptCompareIncExpFm::SecondRangeEdited()
{
    if (m_loading || !ReportSet)
        return;
    ReportSet->SetBeginDate2(edBeginDate2->Date());
    ReportSet->SetEndDate2(edEndDate2->Date());
    ReportSet->DateSectIndex2 = PeriodCustom;
    m_loading = true;
    CbDateSect2->setCurrentIndex(PeriodCustom);
    m_loading = false;
    SaveSet();
}

void TRptCompareIncExpFm::LoadLines(std::vector<TCompareIncExpEntry> &Lines)
{
    TLsQuery q;
    TStatistic statistic(&q);
    TRowProgress progress(QStringLiteral("准备报表数据..."));
    int before = 0, last = 0; // the second period's lines count on after the first's
    statistic.OnLinesRead = [&](int Read) {
        if (Read < last)
            before += last;
        last = Read;
        progress.Step(before + Read);
    };
    statistic.GetCompareIncExp(Lines, *ReportSet);
    progress.Finish();
    // Type, parent (its own line first), category: compared as numbers.
    // Each category by its own name in the book (the lookup lists cut a name at a comma).
    const QHash<int, QString> categories = categoryNames();
    for (TCompareIncExpEntry &e : Lines)
        if (e.CategoryID != 0 && categories.contains(e.CategoryID))
            e.Name = (e.CategoryID != e.ParentID ? QStringLiteral("    ") : QString()) + categories.value(e.CategoryID);
    std::stable_sort(Lines.begin(), Lines.end(), [](const TCompareIncExpEntry &a, const TCompareIncExpEntry &b) {
        return std::tuple(a.CType, a.ParentID, a.CategoryID != a.ParentID, a.CategoryID)
             < std::tuple(b.CType, b.ParentID, b.CategoryID != b.ParentID, b.CategoryID);
    });
}

void TRptCompareIncExpFm::BuildReport()
{
    TReportFormFm::BuildReport();
    RecomputeSecondRange();
    ShowPickers();
    std::vector<TCompareIncExpEntry> lines;
    LoadLines(lines);
    const QHash<int, QString> categories = categoryNames();
    m_lines.clear();
    m_lines.reserve(lines.size());
    for (const TCompareIncExpEntry &e : lines) {
        const bool child = e.CategoryID != e.ParentID;
        if (child && (m_lines.empty() || m_lines.back().CType != e.CType || m_lines.back().ParentID != e.ParentID)) {
            TCompareIncExpEntry parent;
            parent.CType = e.CType;
            parent.ParentID = parent.CategoryID = e.ParentID;
            parent.Name = categories.value(e.ParentID);
            m_lines.push_back(parent);
        }
        m_lines.push_back(e);
    }
    ManualBuild();
    ShowReport();
}

void TRptCompareIncExpFm::ManualBuild()
{
    const TReportSet &s = *ReportSet;
    Report.Landscape = true;
    const int width = Report.ContentWidth();
    TReportRow title;
    title.Height = 34;
    title.Cells << compareIncExpNamed(TextCell(ReportSet->GetReportTitle(), 0, width, BandTitle, Qt::AlignCenter, 16), "mTitle");
    Report.AddTitleRow(title);
    TReportRow area;
    area.Cells << compareIncExpNamed(TextCell(QStringLiteral("【所有外币都折算成系统本币(%1)】").arg(baseCurrencyName()), 0, 500, 0), "Memo5")
               << compareIncExpNamed(TextCell(QStringLiteral("从%1到%2").arg(jetdate::formatDate(s.GetBeginDate()), jetdate::formatDate(s.GetEndDate())),
                                 500, width - 500, BandPageHead, Qt::AlignRight | Qt::AlignVCenter),
                        "Memo4");
    Report.AddTitleRow(area);
    TReportRow head;
    head.Height = 24;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    head.Cells << compareIncExpNamed(TextCell(QStringLiteral(" "), 0, width, BandHead), "Memo27")
               << compareIncExpNamed(TextCell(QStringLiteral("收支项目"), CompareIncExpColItem, CompareIncExpItemWidth, BandHead), "hdPerson")
               << compareIncExpNamed(TextCell(RangeText(s.GetBeginDate(), s.GetEndDate()), ColFirst, CompareIncExpAmountWidth, BandHead, right), "hdCategory")
               << compareIncExpNamed(TextCell(RangeText(s.GetBeginDate2(), s.GetEndDate2()), ColSecond, CompareIncExpAmountWidth, BandHead, right), "hdAmount")
               << compareIncExpNamed(TextCell(QStringLiteral("差额"), ColDiff, CompareIncExpAmountWidth, BandHead, right), "Memo6");
    Report.AddHeadRow(head);

    const size_t n = m_lines.size();
    std::vector<Pair> amounts(n);
    for (size_t i = 0; i < n; ++i)
        amounts[i] = {RoundCents(Currency::fromDouble(m_lines[i].FirstSum)), RoundCents(Currency::fromDouble(m_lines[i].SecondSum))};
    auto sumWhere = [&](size_t Upto, auto Pred) {
        Pair sum;
        for (size_t j = 0; j <= Upto && j < n; ++j)
            if (Pred(m_lines[j])) {
                sum.First += amounts[j].First;
                sum.Second += amounts[j].Second;
            }
        return sum;
    };
    auto subtotal = [&](size_t Upto) {
        const int type = m_lines[Upto].CType;
        const Pair sum = sumWhere(Upto, [type](const TCompareIncExpEntry &e) { return e.CType == type; });
        Report.AddRow(compareIncExpRow(BandSubtotal, QStringLiteral("小计"), &sum));
    };
    for (size_t r = 0; r < n; ++r) {
        const TCompareIncExpEntry &l = m_lines[r];
        if (r == 0 || l.CType != m_lines[r - 1].CType) {
            if (r > 0)
                subtotal(r - 1);
            Report.AddRow(compareIncExpRow(BandSubtotal, l.CType == 1 ? QStringLiteral("收入") : QStringLiteral("支出"), nullptr));
        }
        Report.AddRow(compareIncExpRow(BandDetail, QStringLiteral("    ") + l.Name, &amounts[r]));
        const bool child = l.CategoryID != l.ParentID;
        if (r > 0 && child && (r + 1 == n || m_lines[r + 1].CategoryID == m_lines[r + 1].ParentID)) {
            QString parent;
            for (size_t j = 0; j < n; ++j)
                if (m_lines[j].CType == l.CType && m_lines[j].ParentID == l.ParentID) {
                    parent = m_lines[j].Name.trimmed();
                    break;
                }
            const Pair sum = sumWhere(r, [&](const TCompareIncExpEntry &e) { return e.CType == l.CType && e.ParentID == l.ParentID; });
            Report.AddRow(compareIncExpRow(BandSubtotal, QStringLiteral("    ") + parent + QStringLiteral("合计"), &sum));
        }
    }
    if (n > 0) {
        subtotal(n - 1);
        const Pair all = sumWhere(n - 1, [](const TCompareIncExpEntry &) { return true; });
        Report.AddRow(compareIncExpRow(BandTotal, QStringLiteral("总计"), &all));
    }
}

void TRptCompareIncExpFm::BuildChart()
{
    TReportFormFm::BuildChart();
    RecomputeSecondRange();
    ShowPickers();
    std::vector<TCompareIncExpEntry> lines;
    LoadLines(lines);
    const TReportSet &s = *ReportSet;
    m_firstTitle = RangeText(s.GetBeginDate(), s.GetEndDate());
    m_secondTitle = RangeText(s.GetBeginDate2(), s.GetEndDate2());
    m_barNames.clear();
    m_first.clear();
    m_second.clear();
    for (const TCompareIncExpEntry &e : lines) {
        m_barNames << e.Name.trimmed();
        m_first << Currency::fromDouble(e.FirstSum).toDouble();
        m_second << Currency::fromDouble(e.SecondSum).toDouble();
    }
    m_barPage = 0;
    Bar->AxisMin = Bar->AxisMax = 0;
    ShowBarPage();
}

int TRptCompareIncExpFm::BarPageCount() const
{
    return std::max(1, int((m_barNames.size() + BarsPerPage - 1) / BarsPerPage));
}

void TRptCompareIncExpFm::ShowBarPage()
{
    const int first = m_barPage * BarsPerPage;
    const int count = std::min<int>(BarsPerPage, int(m_barNames.size()) - first);
    Bar->Clear();
    if (count <= 0) {
        Bar->ShowNoData();
        return;
    }
    Bar->ShowBars(m_barNames.mid(first, count), {TBarSeriesData{m_firstTitle, FirstColor, m_first.mid(first, count)},
                                                 TBarSeriesData{m_secondTitle, SecondColor, m_second.mid(first, count)}});
    if (BarPageCount() > 1)
        Bar->SetTitle(TLsChart::PageCaption(m_barPage + 1, BarPageCount()));
}

void TRptCompareIncExpFm::btnChartLeftClick()
{
    if (m_barPage > 0) {
        --m_barPage;
        ShowBarPage();
    }
}

void TRptCompareIncExpFm::btnChartRigthClick()
{
    if (m_barPage + 1 < BarPageCount()) {
        ++m_barPage;
        ShowBarPage();
    }
}

void TRptCompareIncExpFm::ShiftBarAxis(double Share)
{
    double lo = Bar->AxisMin, hi = Bar->AxisMax;
    if (lo == 0 && hi == 0) {
        const int first = m_barPage * BarsPerPage;
        for (int i = first; i < std::min<int>(first + BarsPerPage, int(m_first.size())); ++i) {
            lo = std::min({lo, m_first[i], m_second[i]});
            hi = std::max({hi, m_first[i], m_second[i]});
        }
        if (lo == hi)
            return;
    }
    const double shift = (hi - lo) * Share;
    Bar->AxisMin = lo + shift;
    Bar->AxisMax = hi + shift;
    ShowBarPage();
}

void TRptCompareIncExpFm::btnChartUpClick() { ShiftBarAxis(0.1); }
void TRptCompareIncExpFm::btnChartDownClick() { ShiftBarAxis(-0.1); }

void TRptCompareIncExpFm::PrintChart()
{
    TReportFormFm::PrintChart();
    PrintChartTitled(Bar, pnlBarTitle->text());
}

void TRptCompareIncExpFm::ApplyTheme()
{
    TReportFormFm::ApplyTheme();
    ThemeBorders({pnlBar});
}

} // namespace reports
