/*
 * Totals a year's income and expense lines by kind, person, parent category and category, prints
 * them with month, quarter or whole-year columns, and draws them as bars and a pie. LoadRows and
 * BuildChart both read the lines through WalkRows and convert them to the base currency. LoadRows
 * leaves its groups in m_groups, which ManualBuild first sums backwards and then prints forwards.
 * BuildChart leaves m_pieItems, from which FillPie can redraw the pie without another read. The
 * strip's controls write to ReportSet, which the next build reads; m_loadingStrip keeps ShowStrip
 * from writing back what it loads.
 */
#include "RptYearIncExp.h"

#include "AssetSums.h"
#include "PeriodPresets.h"

#include "ColorUnit.h"
#include "LsChart.h"
#include "RowProgress.h"

#include "Book.h"
#include "BusiSetting.h"
#include "DBAccess.h"
#include "Gbk.h"
#include "IncExpGraphList.h"
#include "ReportSet.h"
#include "Statistic.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

const QColor YearIncExpIncomeColor(160, 186, 207);
const QColor YearIncExpExpenseColor(228, 188, 148);
// At six months a page, the twelve months take two pages, turned with the bar chart's left and
// right buttons.
constexpr int MonthsPerPage = 6;
// The largest parents get a slice of their own up to this number; FillPie adds the rest into one
// more, so the pie has nine slices at most.
constexpr int YearIncExpPieSlices = 8;

// Designed positions are taken less the designed left margin (36): the document places its cells
// from its own margin.
constexpr int YearIncExpDesignMargin = 36;
// Comes to 14, so names start at 0 for a kind, 14 for a person, 28 for a parent and 33 for a
// category.
constexpr int PersonIndent = 50 - YearIncExpDesignMargin;
constexpr int ParentIndent = 28; // the left edge of the name column's head
constexpr int ChildIndent = ParentIndent + 5;

// The thirteen amounts of a group: the sections, then the whole year.
using YearIncExpTSums = TYearSums;

// Sql must return the columns id and name. A query that does not open gives an empty hash, and the
// callers then use their fallbacks: the line's own name for a category, "无" for a person. Should
// an id come twice, the later name wins.
QHash<int, QString> yearIncExpNamesOf(const QString &Sql)
{
    QHash<int, QString> names;
    TLsQuery q;
    if (q.OpenSQL(Sql, jet::FetchMode::ForwardOnly))
        for (; !q.Eof(); q.Next())
            names.insert(q.FieldByName(u"id")->AsInteger(), q.FieldByName(u"name")->AsString());
    return names;
}

// Kinds count from 1, so kind 2 reads names[1], "支出". A kind outside 1..4 gives an empty string
// instead of reading past the table.
QString yearIncExpKindName(int Kind)
{
    static const char *names[] = {"收入", "支出", "投资", "其它"};
    return Kind >= 1 && Kind <= 4 ? QString::fromUtf8(names[Kind - 1]) : QString();
}

// Brackets would read as report fields in the designed report; they are shown as the full-width ones.
QString yearIncExpCellText(QString Text)
{
    return Text.replace(QLatin1Char('['), QStringLiteral("【")).replace(QLatin1Char(']'), QStringLiteral("】"));
}

// A line's kind, person (0 unless grouped by person), parent and category.
struct TYearLineKey
{
    int Kind = 0, Person = 0, Father = 0, Category = 0;
    bool operator==(const TYearLineKey &o) const
    {
        return Kind == o.Kind && Person == o.Person && Father == o.Father && Category == o.Category;
    }
};

// Hashes the same four fields that operator== compares. The two must stay in step, or lines with
// equal keys could miss their entry in groupsOf.
size_t qHash(const TYearLineKey &Key, size_t Seed = 0) noexcept
{
    return qHashMulti(Seed, Key.Kind, Key.Person, Key.Father, Key.Category);
}

} // namespace

TRptYearIncExpFm::TRptYearIncExpFm(QWidget *parent)
    : TReportFormFm(parent)
{
    setWindowTitle(QStringLiteral("年度收支统计"));
    BuildStrip();
    BuildChartTab();
}

TRptYearIncExpFm::~TRptYearIncExpFm() = default;

// The controls get their starting values before the signals are connected, so building the strip
// neither changes ReportSet nor saves it.
void TRptYearIncExpFm::BuildStrip()
{
    auto *strip = new QWidget(PnSimpleCustom);
    strip->setObjectName(QStringLiteral("pnlStrip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    CustomLayout->addWidget(strip, 1);
    lbStatYear = new QLabel(QStringLiteral("统计年度"), strip);
    row->addWidget(lbStatYear);
    edtStatYear = new QSpinBox(strip);
    edtStatYear->setObjectName(QStringLiteral("edtStatYear"));
    edtStatYear->setRange(1900, 2999);
    edtStatYear->setValue(jetdate::toDate(jetdate::today()).year());
    row->addWidget(edtStatYear);
    ckbListChild = new QCheckBox(QStringLiteral("列出二级收支项目"), strip);
    ckbListChild->setObjectName(QStringLiteral("ckbListChild"));
    row->addWidget(ckbListChild);
    RadBoxDateGroupKind = new QGroupBox(strip);
    RadBoxDateGroupKind->setObjectName(QStringLiteral("RadBoxDateGroupKind"));
    RadBoxDateGroupKind->setFlat(true);
    auto *radios = new QHBoxLayout(RadBoxDateGroupKind);
    radios->setContentsMargins(4, 0, 4, 0);
    rbByMonth = new QRadioButton(QStringLiteral("按月分组"), RadBoxDateGroupKind);
    rbByQuarter = new QRadioButton(QStringLiteral("按季分组"), RadBoxDateGroupKind);
    rbByYear = new QRadioButton(QStringLiteral("按年分组"), RadBoxDateGroupKind);
    rbByMonth->setObjectName(QStringLiteral("rbByMonth"));
    rbByQuarter->setObjectName(QStringLiteral("rbByQuarter"));
    rbByYear->setObjectName(QStringLiteral("rbByYear"));
    for (QRadioButton *b : {rbByMonth, rbByQuarter, rbByYear})
        radios->addWidget(b);
    rbByMonth->setChecked(true);
    row->addWidget(RadBoxDateGroupKind);
    row->addStretch(1);

    connect(edtStatYear, &QSpinBox::valueChanged, this, &TRptYearIncExpFm::edtStatYearChange);
    connect(ckbListChild, &QCheckBox::toggled, this, &TRptYearIncExpFm::ckbListChildClick);
    // The radios are wired to clicked, which a user's choice emits and setChecked does not. The
    // index handed on is the value GroupDateSect takes: 0 month, 1 quarter, 2 whole year.
    connect(rbByMonth, &QRadioButton::clicked, this, [this] { RadBoxDateGroupKindClick(0); });
    connect(rbByQuarter, &QRadioButton::clicked, this, [this] { RadBoxDateGroupKindClick(1); });
    connect(rbByYear, &QRadioButton::clicked, this, [this] { RadBoxDateGroupKindClick(2); });
}

void TRptYearIncExpFm::BuildChartTab()
{
    // A column layout the tab already has is extended, because Qt does not accept a second layout
    // on a widget that has one.
    auto *column = qobject_cast<QVBoxLayout *>(TabSheet2->layout());
    if (!column)
        column = new QVBoxLayout(TabSheet2);
    pnlBar = new QGroupBox(QStringLiteral("收入/支出对比图"), TabSheet2);
    pnlBar->setObjectName(QStringLiteral("pnlBar"));
    auto *barLayout = new QVBoxLayout(pnlBar);
    auto *nav = new QHBoxLayout;
    auto button = [&](const QString &Name, Qt::ArrowType Arrow) {
        auto *b = new QToolButton(pnlBar);
        b->setObjectName(Name);
        b->setArrowType(Arrow);
        nav->addWidget(b);
        return b;
    };
    btnChartLeft = button(QStringLiteral("btnChartLeft"), Qt::LeftArrow);
    btnChartRigth = button(QStringLiteral("btnChartRigth"), Qt::RightArrow);
    btnChartUp = button(QStringLiteral("btnChartUp"), Qt::UpArrow);
    btnChartDown = button(QStringLiteral("btnChartDown"), Qt::DownArrow);
    nav->addStretch(1);
    barLayout->addLayout(nav);
    Bar = new TLsChart(pnlBar);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->PageSize = MonthsPerPage;
    barLayout->addWidget(Bar, 1);
    column->addWidget(pnlBar, 1);

    pnlPie = new QGroupBox(QStringLiteral("收入构成图"), TabSheet2);
    pnlPie->setObjectName(QStringLiteral("pnlPie"));
    auto *pieLayout = new QVBoxLayout(pnlPie);
    btnChangePieType = new QPushButton(QStringLiteral("点击显示支出"), pnlPie);
    btnChangePieType->setObjectName(QStringLiteral("btnChangePieType"));
    auto *pieTop = new QHBoxLayout;
    pieTop->addWidget(btnChangePieType);
    pieTop->addStretch(1);
    pieLayout->addLayout(pieTop);
    Pie = new TLsChart(pnlPie);
    Pie->setObjectName(QStringLiteral("Pie"));
    pieLayout->addWidget(Pie, 1);
    column->addWidget(pnlPie, 1);

    // Mouse presses on a chart view arrive at its viewport, so the filter is installed there and
    // eventFilter compares against the viewports, not the charts.
    Bar->viewport()->installEventFilter(this);
    Pie->viewport()->installEventFilter(this);
    connect(btnChartLeft, &QToolButton::clicked, this, &TRptYearIncExpFm::btnChartLeftClick);
    connect(btnChartRigth, &QToolButton::clicked, this, &TRptYearIncExpFm::btnChartRigthClick);
    connect(btnChartUp, &QToolButton::clicked, this, &TRptYearIncExpFm::btnChartUpClick);
    connect(btnChartDown, &QToolButton::clicked, this, &TRptYearIncExpFm::btnChartDownClick);
    connect(btnChangePieType, &QPushButton::clicked, this, &TRptYearIncExpFm::btnChangePieTypeClick);
}

// A click toggles the other panel and not the one clicked. As a hidden panel cannot be clicked, at
// least one of the two stays shown. The event still goes on to the base, so the chart gets its
// click as well.
bool TRptYearIncExpFm::eventFilter(QObject *watched, QEvent *event)
{
    // A left click on a chart lets it fill the tab; the next brings the other back.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Bar->viewport())
            pnlPie->setVisible(!pnlPie->isVisible());
        else if (watched == Pie->viewport())
            pnlBar->setVisible(!pnlBar->isVisible());
    }
    return TReportFormFm::eventFilter(watched, event);
}

void TRptYearIncExpFm::RefreshData()
{
    TReportFormFm::RefreshData();
    SetCaptionText(GetTitle());
}

void TRptYearIncExpFm::ApplyTheme()
{
    TReportFormFm::ApplyTheme();
    // Both charts on the scheme's chart colour, their captions in its chart caption colour.
    const TChildFormTheme &theme = CurrentScheme().ChildForm;
    for (TLsChart *chart : {Bar, Pie})
        if (chart)
            chart->chart()->setBackgroundBrush(ToQColor(theme.ChartColor));
    for (QGroupBox *panel : {pnlBar, pnlPie})
        if (panel)
            SetStyleSheetOnce(panel, QStringLiteral("QGroupBox::title{color:%1}").arg(ToQColor(theme.ChartHeaderColor).name()));
}

// Groups by category without persons and leaves GroupDateSect and ListChild untouched, so the
// column grouping and the child rows keep whatever the set holds.
void TRptYearIncExpFm::SetDefaultOptions()
{
    TReportSet &s = *ReportSet;
    s.ReportIndex = 2;
    s.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
    s.AcctSetString.clear();
    s.CategorySetStr.clear();
    s.ObjSetStr.clear();
    s.DateSectIndex = 3;
    TDateTime begin = 0, end = 0;
    // The index must be the one stored in DateSectIndex above, so that the period kind and the two
    // dates describe the same period.
    GetPeriodDates(3, begin, end);
    s.SetBeginDate(begin);
    s.SetEndDate(end);
    s.GroupByCategory = true;
    s.GroupByAcct = s.GroupByPerson = s.GroupByObj = false;
    s.DateOrderAscending = true;
    s.SumOrderAscending = false;
    s.YearSelect = true;
    s.ShowGroupDateSect = true;
    s.ShowObjRange = true;
    s.ShowPersonRange = true;
    s.ShowCategoryRange = true;
    s.ShowSumRange = false;
    s.EnabledGroupByCategory = true;
    s.EnabledGroupByPerson = true;
    s.EnabledGroupByAcct = false;
    s.EnabledGroupByObj = false;
    s.OrderBySum = true;
    s.OrderByDate = false;
    HasChart = true;
}

// Loads the controls from ReportSet. setValue and setChecked emit valueChanged and toggled when
// they change something, and those slots would write to the set and save it; the flag makes them
// return at once. The child and grouping controls are hidden for the chart, whose bars are monthly
// in any case.
void TRptYearIncExpFm::ShowStrip(bool Report)
{
    m_loadingStrip = true;
    const TReportSet &s = *ReportSet;
    edtStatYear->setValue(jetdate::toDate(s.GetBeginDate()).year());
    ckbListChild->setChecked(s.ListChild);
    (s.GroupDateSect == 1 ? rbByQuarter : s.GroupDateSect == 2 ? rbByYear : rbByMonth)->setChecked(true);
    ckbListChild->setVisible(Report);
    RadBoxDateGroupKind->setVisible(Report);
    m_loadingStrip = false;
}

// Stores and saves the year without rebuilding anything itself; BuildReport and BuildChart take
// the dates from ReportSet when they next run.
void TRptYearIncExpFm::edtStatYearChange(int Year)
{
    if (m_loadingStrip)
        return;
    // The year's first and last day as dates; the period kind stays as it was.
    ReportSet->SetBeginDate(jetdate::encodeDate(Year, 1, 1));
    ReportSet->SetEndDate(jetdate::encodeDate(Year, 12, 31));
    ReportSet->SaveToIni();
}

void TRptYearIncExpFm::ckbListChildClick(bool On)
{
    if (m_loadingStrip)
        return;
    ReportSet->ListChild = On;
    ReportSet->SaveToIni();
}

// The clamp keeps GroupDateSect within 0..2, the values that LoadRows and ManualBuild turn into
// month, quarter and whole-year columns.
void TRptYearIncExpFm::RadBoxDateGroupKindClick(int Index)
{
    if (m_loadingStrip)
        return;
    ReportSet->GroupDateSect = quint8(std::clamp(Index, 0, 2));
    ReportSet->SaveToIni();
}

// The one way to the lines for both the report and the charts, so the two work from the same
// selection in the same order. The last flag follows GroupByPerson, since a line's person matters
// to the groups just when that is set.
bool TRptYearIncExpFm::WalkRows(const std::function<void(const TIncExpLineSum &)> &Visit,
                                const std::function<void(int)> &LinesRead)
{
    // The lines by account, currency, day, transaction and category: each running sum is rounded after
    // every addition, and a group is named after its first line.
    TStatistic statistic;
    statistic.OnLinesRead = LinesRead;
    return statistic.WalkIncExpLines(*ReportSet, false, Visit,
                                     IncExpWalkSelectOrder | (ReportSet->GroupByPerson ? IncExpWalkSums : IncExpWalkNoPersons));
}

// Fills m_groups with one entry per row level. A line's amount goes into its kind and, as far as
// the set asks for them, into its person, parent and category, so an outer group already holds the
// amounts of its inner ones. m_lines counts the lines that carried an amount.
void TRptYearIncExpFm::LoadRows()
{
    m_groups.clear();
    m_all = YearIncExpTSums{};
    m_lines = 0;
    m_missing.clear();
    const TReportSet &s = *ReportSet;
    const bool byPerson = s.GroupByPerson, byCategory = s.GroupByCategory, children = byCategory && s.ListChild;
    const QHash<int, QString> persons = yearIncExpNamesOf(QStringLiteral("select ID as id,Name as name from TBPerson"));
    const QHash<int, QString> categories = yearIncExpNamesOf(QStringLiteral("select ID as id,CName as name from TBCategory"));
    const int base = BaseCurrencyId();
    const int grouping = ReportSet->GroupDateSect;
    TRateBook rates;
    TWalkRates rateOf(rates, base);
    // Each line is converted and rounded to a ten-thousandth once, then added exactly.
    auto add = [](YearIncExpTSums &Sums, int Slot, Currency Value) {
        // Slot -1 stands for whole-year grouping and adds to the year alone. Otherwise the amount
        // goes into its section and the year: 50 in May by month raises slots 4 and 12.
        if (Slot >= 0)
            Sums[size_t(Slot)] += Value;
        Sums[12] += Value;
    };
    // A group is named after the first of its lines.
    auto group = [&](const std::array<int, 4> &Key, bool &Made) -> RYearStatGroup & {
        // try_emplace leaves an existing group as it is, so Made is true just for the first line
        // of a key, the moment at which the caller names the group.
        auto [it, made] = m_groups.try_emplace(Key);
        Made = made;
        return it->second;
    };
    // The groups a line adds to, found once per kind, person, parent and category: the lines of a
    // key come again and again, and the map's lookups would cost more than the sums.
    struct TLineGroups
    {
        // These point into m_groups, whose entries stay where they are while others are added;
        // clearing the map during the walk would leave them dangling. A null pointer means that
        // the line has no group at that level.
        RYearStatGroup *Kind = nullptr, *Person = nullptr, *Parent = nullptr, *Child = nullptr;
    };
    QHash<TYearLineKey, TLineGroups> groupsOf;
    auto groupsOfLine = [&](const TIncExpLineSum &Line, int Person) -> const TLineGroups & {
        const int kind = Line.CType, father = Line.ParentID, category = Line.CategoryID;
        const TYearLineKey key{kind, Person, father, category};
        auto known = groupsOf.constFind(key);
        if (known != groupsOf.cend())
            return *known;
        // The first line of the key: the groups it makes are named after it.
        TLineGroups found;
        bool made = false;
        found.Kind = &group({kind, -1, -1, -1}, made);
        if (byPerson) {
            found.Person = &group({kind, Person, -1, -1}, made);
            if (made) {
                // A person id that is 0 or has no row in TBPerson yields an empty name here and
                // prints as "无".
                found.Person->Name = persons.value(Line.PersonID).trimmed();
                if (found.Person->Name.isEmpty())
                    found.Person->Name = QStringLiteral("无");
            }
        }
        if (byCategory) {
            found.Parent = &group({kind, Person, father, -1}, made);
            if (made) {
                const QString name = *Line.Name;
                // The parent's name is looked up because the line brings its own category's name.
                // That name serves when the parent is 0 or not in the table.
                found.Parent->Name = father != 0 ? categories.value(father, name) : name;
            }
            // A category equal to its parent is the parent itself: its amounts go to the parent's
            // Own and not to a child row.
            if (children && category != father) {
                found.Child = &group({kind, Person, father, category}, made);
                if (made)
                    found.Child->Name = *Line.Name;
            }
        }
        // The reference holds until the next insertion into groupsOf. The walk uses it for the
        // current line and asks again for the next one.
        return *groupsOf.insert(key, found);
    };
    // The month of a day, kept for the days of the last month found (the lines come mostly by day).
    qint64 monthFirst = 1, monthLast = 0;
    int monthOfDays = 0;
    auto monthOf = [&](double Date) {
        if (!jetdate::inRange(Date))
            return jetdate::toDate(Date).month();
        // For 15 March, monthFirst becomes day - 14 and monthLast monthFirst + 30, so the other
        // days of that March need no calendar conversion. The starting range 1..0 contains no day,
        // which makes the first line compute its month.
        const qint64 day = qint64(std::trunc(Date));
        if (day < monthFirst || day > monthLast) {
            const QDate date = jetdate::toDate(Date);
            monthOfDays = date.month();
            monthFirst = day - (date.day() - 1);
            monthLast = monthFirst + date.daysInMonth() - 1;
        }
        return monthOfDays;
    };
    TRowProgress progress(QStringLiteral("准备报表数据..."));
    int done = 0;
    // The lines read, then the rows handed on: one count that only grows.
    const auto linesRead = [&](int Read) { progress.Step(done = Read); };
    WalkRows([&](const TIncExpLineSum &Line) {
        progress.Step(done++); // the count is not known while the rows stream in
        const Currency quant = Currency::fromRaw(Line.Sum);
        // Zero lines are dropped before they are counted or grouped, so they make no empty rows,
        // and a year made up of them counts as having no data.
        if (quant.isZero())
            return;
        ++m_lines;
        const int category = Line.CategoryID, object = Line.TransObjectID, father = Line.ParentID;
        const int month = monthOf(Line.TransDate);
        // August gives slot 7 by month and (8 - 1) / 3 = 2, the third quarter, by quarter. By year
        // it gives -1, which adds to the whole year alone.
        const int slot = grouping == 0 ? month - 1 : grouping == 1 ? (month - 1) / 3 : -1;
        const Currency value = ConvertCurrency(quant, rateOf.Of(object));
        add(m_all, slot, value);
        // The kind, then the person, the parent and the category as far as they apply: -1 where a
        // level stops, so that the groups sort as they print, each before those within it.
        const TLineGroups &g = groupsOfLine(Line, byPerson ? Line.PersonID : 0);
        add(g.Kind->Sums, slot, value);
        if (g.Person)
            add(g.Person->Sums, slot, value);
        if (!g.Parent)
            return;
        add(g.Parent->Sums, slot, value);
        // Own keeps what was booked on the parent itself. With child rows listed, the parent's row
        // prints this part and its closing row adds the children.
        if (category == father)
            add(g.Parent->Own, slot, value);
        if (!g.Child)
            return;
        g.Parent->HasChild = true;
        add(g.Child->Sums, slot, value);
    }, linesRead);
    // Taken after the walk, because the rates are asked for line by line while it runs.
    m_missing = rates.Missing();
}

void TRptYearIncExpFm::BuildReport()
{
    TReportFormFm::BuildReport();
    ShowStrip(true);
    m_groups.clear();
    m_lines = 0;
    LoadRows();
    const TReportSet &s = *ReportSet;
    // Set before ManualBuild, which measures its columns on the page; twelve months and the year
    // need the wide one.
    Report.Landscape = s.GroupDateSect == 0;
    SetHasData(m_lines > 0);
    if (m_lines == 0)
        return;
    ManualBuild();
    ShowReport();
}

// Works in two passes over m_groups. The first, backwards, settles the printed figures in shown
// and shownOwn; the second, forwards, prints the rows and looks the figures up by the group's
// address. m_groups must therefore not gain or lose entries in between.
void TRptYearIncExpFm::ManualBuild()
{
    TReportSet &s = *ReportSet;
    const bool children = s.GroupByCategory && s.ListChild;
    const int grouping = std::clamp(int(s.GroupDateSect), 0, 2);

    // Columns: the name, the sections and the whole year, from the right edge of the page.
    const int right = Report.ContentWidth();
    const int sections = grouping == 0 ? 12 : grouping == 1 ? 4 : 0;
    const int first = (grouping == 0 ? 160 : 244) - YearIncExpDesignMargin;
    // Months share the width by 13, quarters by 5. By year there are three parts, of which the
    // name column takes the first two: at a content width of 718, (718 - 208) / 3 = 170 and the
    // year column starts at 548. The division rounds down, so a few units may stay free at the
    // right.
    const int width = (right - first) / (grouping == 0 ? 13 : grouping == 1 ? 5 : 3);
    auto sectionLeft = [&](int N) { return first + N * width; }; // 0-based
    const int yearLeft = grouping == 2 ? first + 2 * width : sectionLeft(sections);
    const int nameRight = grouping == 2 ? yearLeft : first;

    TReportRow title;
    title.Height = 34;
    title.Cells << TextCell(yearIncExpCellText(s.GetReportTitle()), 0, Report.ContentWidth(), BandTitle, Qt::AlignCenter, 16);
    Report.AddTitleRow(title);
    TReportRow period;
    // Both texts are 200 wide; the second is placed so that it ends at the right edge of the year
    // column. Before the settings exist, the currency name is left empty.
    period.Cells << TextCell(QStringLiteral("(按%1)").arg(TheBusiSetting ? TheBusiSetting->BaseCurrencyName : QString()), 0, 200,
                             BandPageHead)
                 << TextCell(QStringLiteral("统计年度：%1年").arg(jetdate::toDate(s.GetBeginDate()).year()), yearLeft + width - 200,
                             200, BandPageHead, Qt::AlignRight | Qt::AlignVCenter);
    Report.AddTitleRow(period);
    TReportRow head;
    head.Height = 24;
    head.Cells << TextCell(QStringLiteral("收支项目"), ParentIndent, nameRight - ParentIndent, BandHead);
    for (int n = 0; n < sections; ++n)
        head.Cells << TextCell(grouping == 0 ? QStringLiteral("第%1月").arg(n + 1) : QStringLiteral("第%1季度").arg(n + 1), sectionLeft(n), width,
                               BandHead, Qt::AlignRight | Qt::AlignVCenter);
    head.Cells << TextCell(QStringLiteral("全年"), yearLeft, width, BandHead, Qt::AlignRight | Qt::AlignVCenter);
    Report.AddHeadRow(head);

    // The closing rows are told apart by their style.
    auto printRow = [&](const QString &Name, int Indent, const YearIncExpTSums *Sums, int Tag) {
        TReportRow row;
        row.Height = 23;
        TReportCell name = TextCell(yearIncExpCellText(Name), Indent, std::max(20, nameRight - Indent), Tag);
        name.Name = QStringLiteral("md1");
        row.Cells << name;
        // A kind or person opens with a heading that has no figures and passes null; its amounts
        // follow in the closing row.
        if (Sums) {
            for (int n = 0; n < sections; ++n) {
                TReportCell c = AmountCell((*Sums)[size_t(n)].toDouble(), sectionLeft(n), width, Tag);
                c.FontSize = 8;
                c.Name = QStringLiteral("mdDate%1").arg(n + 1);
                row.Cells << c;
            }
            TReportCell all = AmountCell((*Sums)[12].toDouble(), yearLeft, width, Tag);
            all.FontSize = 8;
            all.Name = QStringLiteral("mdDateAll");
            row.Cells << all;
        }
        Report.AddRow(row);
    };

    // Levels: 0 kind, 1 person, 2 parent, 3 category.
    auto levelOf = [](const std::array<int, 4> &Key) { return Key[1] < 0 ? 0 : Key[2] < 0 ? 1 : Key[3] < 0 ? 2 : 3; };
    // The figures as they print: a row of lines has each section to the cent and the year as the
    // sum of its printed sections (the year alone, without sections, to the cent); every closing
    // row is the sum of the printed rows within it (a parent's own row and its children, the
    // parents of a person, the persons or parents of a kind, the kinds), so that each total adds
    // up the figures beside it and above it. The groups are walked backwards, each after those
    // within it.
    std::map<const RYearStatGroup *, YearIncExpTSums> shown, shownOwn;
    std::map<std::array<int, 4>, YearIncExpTSums> within; // the printed figures of the groups inside a group
    YearIncExpTSums all{};
    auto cents = [sections](const YearIncExpTSums &Sums) {
        // Four quarters of 10.004 print as 10.00 each, and the year as 40.00, the sum of what is
        // printed, where rounding the exact 40.016 would show 40.02. With no sections there is
        // nothing to add up, so the year is rounded directly.
        YearIncExpTSums r{};
        for (int i = 0; i < sections; ++i)
            r[size_t(i)] = RoundCents(Sums[size_t(i)]);
        if (sections == 0)
            r[12] = RoundCents(Sums[12]);
        for (int i = 0; i < sections; ++i)
            r[12] += r[size_t(i)];
        return r;
    };
    auto addTo = [](YearIncExpTSums &To, const YearIncExpTSums &From) {
        for (size_t i = 0; i < To.size(); ++i)
            To[i] += From[i];
    };
    for (auto it = m_groups.crbegin(); it != m_groups.crend(); ++it) {
        const std::array<int, 4> &key = it->first;
        const RYearStatGroup &g = it->second;
        // In reverse order {1,0,5,7} comes before {1,0,5,-1}, and that before {1,-1,-1,-1}, so the
        // groups inside have been added by the time their outer group is reached. A group with
        // nothing inside finds zeros.
        const YearIncExpTSums inner = within[key];
        YearIncExpTSums whole{};
        switch (levelOf(key)) {
        case 3:
            whole = cents(g.Sums);
            addTo(within[{key[0], key[1], key[2], -1}], whole);
            break;
        case 2:
            if (children) {
                // The own part and the children are rounded as separate printed rows, and the
                // closing figure is their sum. Without child rows the parent is a single row and
                // its full sum is rounded once.
                whole = shownOwn[&g] = cents(g.Own);
                addTo(whole, inner);
            } else {
                whole = cents(g.Sums);
            }
            // Without persons, LoadRows puts 0 in the key's second place but makes no person
            // group, so the parent adds straight to its kind. With persons it adds to {kind,
            // person, -1, -1}.
            addTo(within[{key[0], s.GroupByPerson ? key[1] : -1, -1, -1}], whole);
            break;
        case 1:
            // A person split into parents takes the sum of their printed rows; without categories
            // nothing lies within the person, and its own lines are rounded.
            whole = s.GroupByCategory ? inner : cents(g.Sums);
            addTo(within[{key[0], -1, -1, -1}], whole);
            break;
        default:
            whole = s.GroupByCategory || s.GroupByPerson ? inner : cents(g.Sums);
            addTo(all, whole);
            break;
        }
        shown[&g] = whole;
    }

    // The groups in their order, each before those within it; the closing rows of the groups that
    // end come before the next group, innermost first.
    const RYearStatGroup *open[3] = {nullptr, nullptr, nullptr};
    // Ends the open groups from level From inwards. A new person calls close(1), which prints the
    // last parent's total and then the previous person's subtotal, and leaves the kind open. A
    // category calls close(3), which ends nothing, as its parent is still running.
    auto close = [&](int From) {
        if (From <= 2 && open[2]) {
            // A parent without child rows gets no closing row: its own row already shows the same
            // figures.
            if (children && open[2]->HasChild)
                printRow(open[2]->Name + QStringLiteral("合计"), ParentIndent, &shown[open[2]], BandSubtotal);
            open[2] = nullptr;
        }
        if (From <= 1 && open[1]) {
            printRow(open[1]->Name + QStringLiteral("小计："), PersonIndent, &shown[open[1]], BandSubtotal);
            open[1] = nullptr;
        }
        if (From <= 0 && open[0]) {
            printRow(yearIncExpKindName(open[0]->CType) + QStringLiteral("小计："), 0, &shown[open[0]], BandSubtotal);
            open[0] = nullptr;
        }
    };
    for (auto &[key, g] : m_groups) {
        // Set before the group is opened, because close takes the kind's name from CType when it
        // prints the subtotal.
        g.CType = key[0];
        const int level = levelOf(key);
        close(level);
        switch (level) {
        case 0:
            printRow(yearIncExpKindName(key[0]), 0, nullptr, BandSubtotal);
            open[0] = &g;
            break;
        case 1:
            printRow(g.Name, PersonIndent, nullptr, BandDetail);
            open[1] = &g;
            break;
        case 2:
            printRow(g.Name, ParentIndent, children ? &shownOwn[&g] : &shown[&g], BandDetail);
            open[2] = &g;
            break;
        default:
            printRow(g.Name, ChildIndent, &shown[&g], BandDetail);
            break;
        }
    }
    // No further group follows to end the last ones, so they are closed here, ahead of the grand
    // total.
    close(0);
    printRow(QStringLiteral("合计："), 0, &all, BandTotal);
    if (!m_missing.isEmpty()) {
        TReportRow note;
        note.Cells << TextCell(MissingRatesText(m_missing), 0, Report.ContentWidth());
        Report.AddRow(note);
    }
}

// Gathers the bars and the pie in one walk. The bars are by month whatever GroupDateSect says,
// though their rounding follows the row levels of the report. The pie adds up exact amounts by
// kind and parent, without regard to persons.
void TRptYearIncExpFm::BuildChart()
{
    TReportFormFm::BuildChart();
    ShowStrip(false);
    m_monthIncome.fill(Currency());
    m_monthExpense.fill(Currency());
    m_pieItems.clear();
    const QHash<int, QString> categories = yearIncExpNamesOf(QStringLiteral("select ID as id,CName as name from TBCategory"));
    const int base = BaseCurrencyId();
    TRateBook rates;
    TWalkRates rateOf(rates, base);
    QHash<qint64, size_t> itemOf; // kind and parent -> pie item
    // Each month's income and expense as the report prints them for its setting: each line in the
    // printed row it is added into (its kind, then its person, its parent and its category as far
    // as the report lists them), income and expense told apart by the category's kind.
    std::array<TPrintedIncExp, 12> printed;
    const TReportSet &s = *ReportSet;
    TPrintedRowKeys keys;
    keys.Persons = s.GroupByPerson;
    keys.Parents = s.GroupByCategory;
    keys.Children = s.GroupByCategory && s.ListChild;
    TRowProgress progress(QStringLiteral("准备饼图数据..."), 1000);
    int done = 0;
    const auto linesRead = [&](int Read) { progress.Step(done = Read); };
    WalkRows([&](const TIncExpLineSum &Line) {
        progress.Step(done++);
        const int object = Line.TransObjectID;
        const Currency local = ConvertCurrency(Currency::fromRaw(Line.Sum), rateOf.Of(object));
        const int month = jetdate::toDate(Line.TransDate).month();
        // An invalid date has month 0 in Qt and would index outside the array. Such a line is left
        // out of the bars but still counts in the pie.
        if (month >= 1 && month <= 12)
            printed[size_t(month - 1)].AddToRow(
                Line.CType != 1, PrintedRowOf(keys, Line.CType, Line.ParentID, Line.CategoryID, 0, Line.PersonID), local);
        const int kind = Line.CType;
        const int father = Line.ParentID;
        // Kind in the upper half and parent in the lower: kind 2 with parent 5 gives 2 *
        // 4294967296 + 5 = 8589934597. The cast to quint32 keeps a negative parent from spilling
        // into the kind's half.
        const qint64 key = qint64(kind) << 32 | quint32(father);
        auto it = itemOf.find(key);
        if (it == itemOf.end()) {
            const QString &name = *Line.Name;
            // The size before the push_back is the index of the new item. An index is stored and
            // not a pointer, because the vector may move its items as it grows.
            it = itemOf.insert(key, m_pieItems.size());
            m_pieItems.push_back(RYearStatGraphItem{kind, father, father != 0 ? categories.value(father, name) : name, Currency()});
        }
        m_pieItems[*it].Sum += local;
    }, linesRead);
    progress.Finish();
    m_missing = rates.Missing();
    for (size_t m = 0; m < printed.size(); ++m) {
        m_monthIncome[m] = printed[m].Income();
        m_monthExpense[m] = printed[m].Expense();
    }

    const int year = jetdate::toDate(ReportSet->GetBeginDate()).year();
    pnlBar->setTitle(QStringLiteral("%1年收入/支出对比图").arg(year));
    QStringList months;
    QList<double> income, expense;
    for (int m = 0; m < 12; ++m) {
        months << QStringLiteral("第%1月").arg(m + 1);
        income << m_monthIncome[size_t(m)].toDouble();
        expense << m_monthExpense[size_t(m)].toDouble();
    }
    Bar->AxisMin = Bar->AxisMax = 0;
    Bar->FirstPage();
    Bar->SetTitle(m_missing.isEmpty() ? QString() : MissingRatesText(m_missing).toHtmlEscaped());
    Bar->ShowBars(months, {TBarSeriesData{QStringLiteral("收入"), YearIncExpIncomeColor, income},
                           TBarSeriesData{QStringLiteral("支出"), YearIncExpExpenseColor, expense}});
    FillPie();
}

// Sorts a copy by absolute amount, largest first, so m_pieItems stays as read for the next switch.
// The stable sort keeps equal amounts in the order in which they first came.
void TRptYearIncExpFm::FillPie()
{
    std::vector<RYearStatGraphItem> items = m_pieItems;
    std::stable_sort(items.begin(), items.end(), [](const RYearStatGraphItem &a, const RYearStatGraphItem &b) {
        return std::llabs(a.Sum.raw) > std::llabs(b.Sum.raw);
    });
    QList<TChartPoint> slices;
    double other = 0;
    bool marks = true;
    for (const RYearStatGraphItem &item : items) {
        // The sign of an item's total decides, not its kind: a positive total belongs to the
        // income pie, a negative one to the expense pie, and zero to neither.
        if (!(m_pieKind == 1 ? item.Sum.raw > 0 : item.Sum.raw < 0))
            continue;
        const double value = std::abs(item.Sum.toDouble());
        if (slices.size() < YearIncExpPieSlices) {
            slices << TChartPoint{item.Name, value};
            // A Chinese character takes two bytes in GBK, so a name of six such characters is over
            // the limit. One long name turns the marks off for the whole pie; names that end up in
            // "其它" are not tested.
            if (gbk::byteLength(item.Name) > 10)
                marks = false;
        } else {
            other += value;
        }
    }
    // With ten matching parents, eight have their own slice and the last two are joined here.
    if (other > 0)
        slices << TChartPoint{QStringLiteral("其它"), other};
    const int year = jetdate::toDate(ReportSet->GetBeginDate()).year();
    const QString caption = QStringLiteral("%1年%2构成图").arg(year).arg(m_pieKind == 1 ? QStringLiteral("收入") : QStringLiteral("支出"));
    pnlPie->setTitle(caption);
    // The button names the kind that the next click will show, the opposite of the caption.
    btnChangePieType->setText(m_pieKind == 1 ? QStringLiteral("点击显示支出") : QStringLiteral("点击显示收入"));
    Pie->Clear();
    if (slices.isEmpty())
        Pie->ShowNoData();
    else
        Pie->ShowSlices(slices, marks);
}

// Redraws from the items of the last BuildChart. The choice is kept in m_pieKind, so a later build
// shows the same kind again.
void TRptYearIncExpFm::btnChangePieTypeClick()
{
    m_pieKind = m_pieKind == 1 ? 2 : 1;
    FillPie();
}

void TRptYearIncExpFm::btnChartLeftClick() { Bar->PriorPage(); }
void TRptYearIncExpFm::btnChartRigthClick() { Bar->NextPage(); }
void TRptYearIncExpFm::btnChartUpClick() { Bar->ShiftValueAxis(-0.1); }
void TRptYearIncExpFm::btnChartDownClick() { Bar->ShiftValueAxis(0.1); }

// Prints what the tab shows: a panel hidden by a click on the other chart is left out. The titles
// carry the year that BuildChart and FillPie put into them.
void TRptYearIncExpFm::PrintChart()
{
    TReportFormFm::PrintChart();
    if (pnlBar->isVisible())
        PrintChartTitled(Bar, pnlBar->title());
    if (pnlPie->isVisible())
        PrintChartTitled(Pie, pnlPie->title());
}

} // namespace reports
