/*
 * Averages monthly income and expense per category, then prints them as a grouped report and draws
 * them as a paged bar chart beside a pie. The period and the check boxes are written into
 * ReportSet, and both builds read from there through LoadLines, which fetches, names and sorts the
 * entries. BuildReport adds missing parent lines and hands the result to ManualBuild through
 * m_lines; BuildChart loads entries of its own and leaves m_lines alone. The bar names, bar values
 * and page number filled by BuildChart are what the arrow buttons later work on. Amounts stay
 * whole hundredths until they are printed or drawn.
 */
#include "RptMonthIncExp.h"

#include "WrapRowLayout.h"

#include "ColorUnit.h"

#include "PeriodPresets.h"
#include "RowProgress.h"
#include "UReportDateSelOptionFrame.h"

#include "LsChart.h"

#include "Book.h"
#include "BusiSetting.h"
#include "DBAccess.h"
#include "Gbk.h"
#include "ReportSet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace reports {

namespace {

// The closing overall average counts as one of these bars, so ten categories already need a second
// page.
constexpr int MonthIncExpBarsPerPage = 10;
// Entries past this number are merged into the "其它" slice; the bars still show them one by one.
constexpr int MonthIncExpPieSlices = 8;
const QColor BarColor(0, 128, 192);

// Columns (units from the margin): person and group captions, item, amount.
constexpr int MonthIncExpColPerson = 0, PersonWidth = 150;
// Each column starts where the one before ends: 0 + 150 = 150, then 150 + 330 = 480, and the
// amounts end at 680. A changed width moves the columns after it.
constexpr int MonthIncExpColItem = 150, MonthIncExpItemWidth = 330;
constexpr int ColAmount = 480, MonthIncExpAmountWidth = 200;

// The statement must return its columns as "id" and "name", hence the aliases in the callers. A
// query that fails gives an empty map, and callers then fall back to an empty name or to "无".
QHash<int, QString> monthIncExpNamesOf(const QString &Sql)
{
    QHash<int, QString> names;
    TLsQuery q;
    if (q.OpenSQL(Sql, jet::FetchMode::ForwardOnly))
        for (; !q.Eof(); q.Next())
            names.insert(q.FieldByName(u"id")->AsInteger(), q.FieldByName(u"name")->AsString());
    return names;
}

// Brackets would read as report fields in the designed report: shown as the full-width ones.
QString memoText(QString Text)
{
    return Text.replace(QLatin1Char('['), QStringLiteral("【")).replace(QLatin1Char(']'), QStringLiteral("】"));
}

// An empty map after a failed query is harmless to LoadLines, which renames an entry just when its
// ID is found.
QHash<int, QString> monthIncExpCategoryNames()
{
    QHash<int, QString> names;
    TLsQuery q;
    if (q.OpenSQL(QStringLiteral("select ID,CName from TBCategory"), jet::FetchMode::ForwardOnly))
        for (; !q.Eof(); q.Next())
            names.insert(q.FieldByName(u"ID")->AsInteger(), q.FieldByName(u"CName")->AsString());
    return names;
}

// Works on its own copy of the cell, so it can wrap a freshly made one inside a row expression.
// The name is read as Latin-1 and has to stay plain ASCII.
TReportCell monthIncExpNamed(TReportCell Cell, const char *Name)
{
    Cell.Name = QString::fromLatin1(Name);
    return Cell;
}

// A printed row: the background "mdbg" over the whole width carries the row's style.
TReportRow monthIncExpRow(int Tag, const QString &Person, const QString &Item, const qint64 *Hundredths, int Height = 22)
{
    TReportRow r;
    r.Height = Height;
    r.Cells << monthIncExpNamed(TextCell(QStringLiteral("          "), 0, TReportDoc::A4Width - 2 * TReportDoc::Margin, Tag), "mdbg");
    // Blank text makes no cell at all, so callers may pass either an empty string or spaces. Just
    // the test trims: leading spaces in a caption that has text are kept and make its indent.
    if (!Person.trimmed().isEmpty())
        r.Cells << monthIncExpNamed(TextCell(memoText(Person), MonthIncExpColPerson, PersonWidth, Tag), "md1");
    if (!Item.trimmed().isEmpty())
        r.Cells << monthIncExpNamed(TextCell(memoText(Item), MonthIncExpColItem, MonthIncExpItemWidth, Tag), "md2");
    // A null pointer means a row without an amount, as in the headings, while a pointer to 0 still
    // makes an amount cell. 123456 hundredths become 1234.56.
    if (Hundredths)
        r.Cells << monthIncExpNamed(AmountCell(double(*Hundredths) / 100.0, ColAmount, MonthIncExpAmountWidth, Tag), "md3");
    return r;
}

QString monthIncExpBaseCurrencyName() { return TheBusiSetting ? TheBusiSetting->BaseCurrencyName : QString(); }

} // namespace

// Virtual calls made while the base constructor runs reach the base versions, so this class's
// ApplyTheme has to be called here. It comes last because it needs pnlBar and pnlPie from
// BuildChartTab.
TRptMonthIncExpfm::TRptMonthIncExpfm(QWidget *parent) : TReportFormFm(parent)
{
    setWindowTitle(QStringLiteral("月平均收支"));
    BuildStrip();
    BuildChartTab();
    ApplyTheme(); // the base applied it before the page made its panels and charts
}

TRptMonthIncExpfm::~TRptMonthIncExpfm() = default;

// Builds the options row and ties it to ReportSet. The check boxes and the period just store their
// values, while the income and expense buttons redraw the chart at once.
void TRptMonthIncExpfm::BuildStrip()
{
    auto *strip = new QWidget(PnSimpleCustom);
    strip->setObjectName(QStringLiteral("pnlStrip"));
    auto *monthIncExpRow = new TWrapRowLayout(strip); // wraps on a narrow page
    monthIncExpRow->setContentsMargins(0, 0, 0, 0);
    ReportDateSelOption = new TReportDateSelOptionFrame(strip);
    ReportDateSelOption->setObjectName(QStringLiteral("ReportDateSelOption"));
    ReportDateSelOption->SetMode(TReportDateSelOptionFrame::MonthMode);
    monthIncExpRow->addWidget(ReportDateSelOption);
    CkPerson = new QCheckBox(QStringLiteral("按人员分组"), strip);
    CkPerson->setObjectName(QStringLiteral("CkPerson"));
    ckbListChild = new QCheckBox(QStringLiteral("列二级收支"), strip);
    ckbListChild->setObjectName(QStringLiteral("ckbListChild"));
    RzRBInc = new QRadioButton(QStringLiteral("收入"), strip);
    RzRBInc->setObjectName(QStringLiteral("RzRBInc"));
    RzRBexp = new QRadioButton(QStringLiteral("支出"), strip);
    RzRBexp->setObjectName(QStringLiteral("RzRBexp"));
    RzRBInc->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{CkPerson, ckbListChild, RzRBInc, RzRBexp})
        monthIncExpRow->addWidget(w);
    monthIncExpRow->addStretch(1);
    CustomLayout->insertWidget(1, strip); // beside "刷新", as wide as it needs while the page allows
    // The choice between income and expense matters to the chart alone: BuildChart shows the two
    // buttons and BuildReport hides them again.
    RzRBInc->hide();
    RzRBexp->hide();

    // toggled also fires when OptionsChanged sets the box from ReportSet. Without the m_loading
    // test that would write the settings back while they are still being shown.
    connect(CkPerson, &QCheckBox::toggled, this, [this](bool On) {
        if (m_loading || !ReportSet)
            return;
        ReportSet->GroupByPerson = On;
        ReportSet->SaveToIni();
    });
    connect(ckbListChild, &QCheckBox::toggled, this, [this](bool On) {
        if (m_loading || !ReportSet)
            return;
        ReportSet->ListChild = On;
        ReportSet->SaveToIni();
    });
    // clicked comes from the user and not from setChecked, so checking RzRBInc above does not
    // start a chart build. Both buttons share one handler, which reads the state of RzRBInc.
    connect(RzRBInc, &QRadioButton::clicked, this, &TRptMonthIncExpfm::RzRBIncClick);
    connect(RzRBexp, &QRadioButton::clicked, this, &TRptMonthIncExpfm::RzRBIncClick);
    // The frame's period goes into the set before the base refreshes or opens the options.
    connect(Sprefurbish, &QPushButton::pressed, this, &TRptMonthIncExpfm::TakePeriod);
    // Qt emits pressed when the button goes down, ahead of the clicked that follows on release.
    connect(sbOption, &QToolButton::pressed, this, &TRptMonthIncExpfm::TakePeriod);
}

void TRptMonthIncExpfm::BuildChartTab()
{
    // A layout already on the tab is reused, because a Qt widget takes just one and a second would
    // not be installed.
    auto *column = qobject_cast<QVBoxLayout *>(TabSheet2->layout());
    if (!column)
        column = new QVBoxLayout(TabSheet2);
    auto *both = new QHBoxLayout;
    column->addLayout(both, 1);
    // Makes one titled half of the tab. The label goes out through the reference into the member,
    // and the head layout is returned so that the caller can add buttons beside the title.
    auto panel = [&](const char *Name, const char *TitleName, const QString &Title, QLabel *&TitleLabel) {
        auto *p = new QWidget(TabSheet2);
        p->setObjectName(QString::fromLatin1(Name));
        auto *l = new QVBoxLayout(p);
        auto *head = new QHBoxLayout;
        TitleLabel = new QLabel(Title, p);
        TitleLabel->setObjectName(QString::fromLatin1(TitleName));
        QFont f = TitleLabel->font();
        f.setBold(true);
        TitleLabel->setFont(f);
        head->addWidget(TitleLabel);
        head->addStretch(1);
        l->addLayout(head);
        // Equal stretch gives both panels half the width; when eventFilter hides one, the layout
        // gives its room to the other.
        both->addWidget(p, 1);
        return std::pair{p, head};
    };
    auto [bar, barHead] = panel("pnlBar", "pnlBarTitle", QStringLiteral("收入月平均对比图"), pnlBarTitle);
    pnlBar = bar;
    auto button = [&](const char *Name, Qt::ArrowType Arrow) {
        auto *b = new QToolButton(pnlBar);
        b->setObjectName(QString::fromLatin1(Name));
        b->setArrowType(Arrow);
        barHead->addWidget(b);
        return b;
    };
    btnChartLeft = button("btnChartLeft", Qt::LeftArrow);
    btnChartRigth = button("btnChartRigth", Qt::RightArrow);
    btnChartUp = button("btnChartUp", Qt::UpArrow);
    btnChartDown = button("btnChartDown", Qt::DownArrow);
    Bar = new TLsChart(pnlBar);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->ValueFormat = QStringLiteral("#,##0.00;(#,##0.00)");
    pnlBar->layout()->addWidget(Bar);
    auto [pie, pieHead] = panel("pnlPie", "pnlPieTitle", QStringLiteral("收入构成图"), pnlPieTitle);
    (void)pieHead;
    pnlPie = pie;
    Pie = new TLsChart(pnlPie);
    Pie->setObjectName(QStringLiteral("Pie"));
    pnlPie->layout()->addWidget(Pie);

    // The filter goes on the viewports because eventFilter compares the watched object with
    // exactly these two.
    Bar->viewport()->installEventFilter(this);
    Pie->viewport()->installEventFilter(this);
    connect(btnChartLeft, &QToolButton::clicked, this, &TRptMonthIncExpfm::btnChartLeftClick);
    connect(btnChartRigth, &QToolButton::clicked, this, &TRptMonthIncExpfm::btnChartRigthClick);
    connect(btnChartUp, &QToolButton::clicked, this, &TRptMonthIncExpfm::btnChartUpClick);
    connect(btnChartDown, &QToolButton::clicked, this, &TRptMonthIncExpfm::btnChartDownClick);
}

// Toggles the panel opposite the clicked chart. The clicked one stays visible, so both cannot be
// hidden this way and a second click on it can undo the first. The event is passed on to the base
// rather than swallowed, so the chart still gets its click.
bool TRptMonthIncExpfm::eventFilter(QObject *watched, QEvent *event)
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

// Brings the controls in line with ReportSet before the page appears, in case the set changed
// while it was hidden.
void TRptMonthIncExpfm::showEvent(QShowEvent *event)
{
    OptionsChanged();
    TReportFormFm::showEvent(event);
}

void TRptMonthIncExpfm::SetDefaultOptions()
{
    TReportSet &s = *ReportSet;
    s.ReportIndex = 19;
    s.AcctSetString.clear();
    s.CategorySetStr.clear();
    s.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
    s.AcctTypeSet = 0;
    // Each kind sets the bit of its own number: 1 to 5 give 62 and 8 to 10 give 1792, together
    // 1854. The mask is cleared first because the loop just adds bits.
    for (int kind : {1, 2, 3, 4, 5, 8, 9, 10})
        s.AcctTypeSet |= quint16(1u << kind);
    s.ListChild = true;
    s.ShowObjRange = true;
    s.ShowPersonRange = true;
    s.EnabledGroupByPerson = true;
    s.EnabledListChild = true;
    s.EnabledListDetail = false;
    s.MonthSelect = true; // the options dialog shows its month range
    HasChart = true;
}

// Widens both ends to month borders: 15 March to 10 May becomes 1 March to 31 May. daysInMonth
// takes care of short months and leap years. An invalid date is left as it is, and running this
// twice changes nothing more.
void TRptMonthIncExpfm::SettingsLoaded()
{
    TReportSet &s = *ReportSet;
    const QDate begin = jetdate::toDate(s.GetBeginDate()), end = jetdate::toDate(s.GetEndDate());
    if (begin.isValid())
        s.SetBeginDate(jetdate::fromDate(QDate(begin.year(), begin.month(), 1)));
    if (end.isValid())
        s.SetEndDate(jetdate::fromDate(QDate(end.year(), end.month(), end.daysInMonth())));
}

// The old dates are copied before WorkOutPresetDates can move them, since ShowMovedPeriod needs
// them for comparison. When that call returns false the period stays untouched and nothing is
// shown.
void TRptMonthIncExpfm::WorkOutPeriod()
{
    const TDateTime begin = ReportSet->GetBeginDate(), end = ReportSet->GetEndDate();
    if (!WorkOutPresetDates(*ReportSet))
        return;
    SettingsLoaded(); // in whole months
    ShowMovedPeriod(begin, end);
}

// Copies ReportSet into the controls. m_loading is up meanwhile, so the check box handlers do not
// store the values again, and it must be lowered on every way out added later.
void TRptMonthIncExpfm::OptionsChanged()
{
    if (!ReportSet)
        return;
    m_loading = true;
    const TReportSet &s = *ReportSet;
    // A negative preset index falls back to 0. The dates are set after the preset, so those of the
    // set have the last word over whatever the preset fills in.
    ReportDateSelOption->SelectPreset(std::max(0, int(s.DateSectIndex)));
    ReportDateSelOption->SetRangeBegin(s.GetBeginDate());
    ReportDateSelOption->SetRangeEnd(s.GetEndDate());
    CkPerson->setChecked(s.GroupByPerson);
    ckbListChild->setChecked(s.ListChild);
    m_loading = false;
}

// The frame is asked first; when it refuses its range, the base check is not run.
bool TRptMonthIncExpfm::PeriodAccepted()
{
    return ReportDateSelOption->AcceptRange() && TReportFormFm::PeriodAccepted();
}

void TRptMonthIncExpfm::TakePeriod()
{
    // A range that runs backwards is refused on refresh; the set keeps the period it had.
    if (ReportDateSelOption->RangeReversed())
        return;
    if (!ReportSet)
        return;
    // The preset and both dates are stored together, so the set does not keep a preset that
    // belongs to another range.
    ReportSet->DateSectIndex = ReportDateSelOption->GetPresetIndex();
    ReportSet->SetBeginDate(ReportDateSelOption->GetRangeBegin());
    ReportSet->SetEndDate(ReportDateSelOption->GetRangeEnd());
    ReportSet->SaveToIni();
}

// Fetches the entries for the current ReportSet, for report and chart alike, and leaves them in
// the order that the group breaks in BuildReport and ManualBuild depend on.
void TRptMonthIncExpfm::LoadLines(std::vector<TMonthIncExpEntry> &Lines)
{
    TLsQuery q;
    TStatistic statistic(&q);
    TRowProgress progress(QStringLiteral("准备报表数据..."));
    // The callback holds progress by reference, so it may run just while progress lives, here
    // during GetMonthIncExp.
    statistic.OnLinesRead = [&progress](int Read) { progress.Step(Read); };
    statistic.GetMonthIncExp(Lines, *ReportSet, ReportToday());
    progress.Finish();
    // Grouped by person, type and parent (the parent's own line first), compared as numbers.
    // Each category by its own name in the book (the lookup lists cut a name at a comma).
    const QHash<int, QString> categories = monthIncExpCategoryNames();
    // Entries with category 0 or an ID missing from the book keep the name they came with.
    // Sub-categories get four leading spaces as indent; code that needs the bare name trims it.
    for (TMonthIncExpEntry &e : Lines)
        if (e.CategoryID != 0 && categories.contains(e.CategoryID))
            e.Name = (e.CategoryID != e.ParentID ? QStringLiteral("    ") : QString()) + categories.value(e.CategoryID);
    // The comparison CategoryID != ParentID is false for the parent's own line, and false sorts
    // before true. Parent 20 with children 7 and 31 thus comes out as 20, 7, 31, although 7 is the
    // smallest number.
    std::stable_sort(Lines.begin(), Lines.end(), [](const TMonthIncExpEntry &a, const TMonthIncExpEntry &b) {
        return std::tuple(a.PersonID, a.CType, a.ParentID, a.CategoryID != a.ParentID, a.CategoryID)
             < std::tuple(b.PersonID, b.CType, b.ParentID, b.CategoryID != b.ParentID, b.CategoryID);
    });
}

// Loads the entries, heads every group of sub-categories with its parent, and only then lets
// ManualBuild print, because its group totals rely on those parent lines.
void TRptMonthIncExpfm::BuildReport()
{
    TReportFormFm::BuildReport();
    RzRBInc->hide();
    RzRBexp->hide();
    const TReportSet &s = *ReportSet;
    // The caption uses the adjusted end date, worked out from the preset, the stored end and
    // today, so it can differ from the end date in the set.
    const TDateTime end = TStatistic::AdjustedEndDate(s.DateSectIndex, s.GetEndDate(), ReportToday());
    m_dateArea = QStringLiteral("从%1到%2").arg(jetdate::toDate(s.GetBeginDate()).toString(QStringLiteral("yyyy-MM")),
                                                 jetdate::toDate(end).toString(QStringLiteral("yyyy-MM")));
    LoadLines(m_lines);
    // Every group of sub-categories is headed by its parent's line (0 when the parent has none).
    const QHash<int, QString> categories = monthIncExpNamesOf(QStringLiteral("select ID as id,CName as name from TBCategory"));
    std::vector<TMonthIncExpEntry> lines;
    lines.reserve(m_lines.size());
    // The entries are sorted, so comparing with the last line put out is enough to see a new
    // group. If category 31 under parent 20 opens one, a line for 20 is put in before it.
    for (const TMonthIncExpEntry &e : m_lines) {
        const bool child = e.CategoryID != e.ParentID;
        const bool newGroup = lines.empty() || lines.back().PersonID != e.PersonID || lines.back().CType != e.CType
                              || lines.back().ParentID != e.ParentID;
        if (child && newGroup) {
            TMonthIncExpEntry parent;
            parent.PersonID = e.PersonID;
            parent.CType = e.CType;
            parent.ParentID = parent.CategoryID = e.ParentID;
            parent.Name = categories.value(e.ParentID);
            // The value 0 lets the added line count in every sum without changing it.
            parent.Value = 0;
            lines.push_back(parent);
        }
        lines.push_back(e);
    }
    m_lines = std::move(lines);
    ManualBuild();
    ShowReport();
}

// Prints m_lines in one pass with control breaks: a change of person or type closes the block
// before it and opens a new one. The sums are taken afresh from m_lines at each break, so there
// are no running totals to reset.
void TRptMonthIncExpfm::ManualBuild()
{
    const TReportSet &s = *ReportSet;
    const int width = Report.ContentWidth();
    TReportRow title;
    title.Height = 34;
    title.Cells << monthIncExpNamed(TextCell(memoText(ReportSet->GetReportTitle()), 0, width, BandTitle, Qt::AlignCenter, 16), "mTitle");
    Report.AddTitleRow(title);
    TReportRow area;
    area.Cells << monthIncExpNamed(TextCell(QStringLiteral("【所有外币都折算成系统本币(%1)】").arg(monthIncExpBaseCurrencyName()), 0, 400, 0), "Memo5")
               << monthIncExpNamed(TextCell(m_dateArea, 400, width - 400, BandPageHead, Qt::AlignRight | Qt::AlignVCenter), "Memo4");
    Report.AddTitleRow(area);
    TReportRow head;
    head.Height = 24;
    head.Cells << monthIncExpNamed(TextCell(QStringLiteral(" "), 0, width, BandHead), "Memo27")
               << monthIncExpNamed(TextCell(QStringLiteral("收支人"), MonthIncExpColPerson, PersonWidth, BandHead), "hdPerson")
               << monthIncExpNamed(TextCell(QStringLiteral("收支项目"), MonthIncExpColItem, MonthIncExpItemWidth, BandHead), "hdCategory")
               << monthIncExpNamed(TextCell(QStringLiteral("金额"), ColAmount, MonthIncExpAmountWidth, BandHead, Qt::AlignRight | Qt::AlignVCenter), "hdAmount");
    Report.AddHeadRow(head);

    const QHash<int, QString> persons = monthIncExpNamesOf(QStringLiteral("select ID as id,Name as name from TBPerson"));
    const size_t n = m_lines.size();
    // Upto is the index of the last line included, not a count. Adding whole hundredths keeps the
    // totals free of rounding.
    auto sumWhere = [&](size_t Upto, auto Pred) {
        qint64 sum = 0;
        for (size_t j = 0; j <= Upto && j < n; ++j)
            if (Pred(m_lines[j]))
                sum += m_lines[j].Value;
        return sum;
    };
    // "无" stands in for an ID of 0 or less, an ID not in the table, and a blank name.
    auto personName = [&](int ID) {
        const QString name = ID > 0 ? persons.value(ID).trimmed() : QString();
        return name.isEmpty() ? QStringLiteral("无") : name;
    };
    // The flags tell "nothing seen yet" from a real person 0, so a first line with PersonID 0
    // still gets its headings.
    bool haveKey = false;
    int keyPerson = 0, keyType = 0;
    bool havePerson = false;
    int lastPerson = 0;
    // Reads keyPerson and keyType as they are at the call, so it has to run before they move on to
    // the new line.
    auto subtotal = [&](size_t Upto) {
        const qint64 sum = sumWhere(Upto, [&](const TMonthIncExpEntry &e) { return e.PersonID == keyPerson && e.CType == keyType; });
        Report.AddRow(monthIncExpRow(BandSubtotal, QStringLiteral("    "), QStringLiteral("            小计"), &sum));
    };
    for (size_t r = 0; r < n; ++r) {
        const TMonthIncExpEntry &l = m_lines[r];
        if (!haveKey || l.PersonID != keyPerson || l.CType != keyType) {
            if (s.GroupByPerson) {
                if (r > 0) {
                    subtotal(r - 1);
                    // The person total follows the last type subtotal and is printed just when the
                    // person changes. Going from person 1's income to person 1's expense gives a
                    // "小计" alone; going on to person 2 gives "小计" and then "合计".
                    if (!havePerson || l.PersonID != lastPerson) {
                        const int previous = m_lines[r - 1].PersonID;
                        const qint64 sum = sumWhere(r - 1, [&](const TMonthIncExpEntry &e) { return e.PersonID == previous; });
                        Report.AddRow(monthIncExpRow(BandSubtotal, QStringLiteral("    "), QStringLiteral("    合计"), &sum));
                    }
                }
                if (!havePerson || l.PersonID != lastPerson) {
                    Report.AddRow(monthIncExpRow(BandSubtotal, personName(l.PersonID), QString(), nullptr));
                    havePerson = true;
                    lastPerson = l.PersonID;
                }
            } else if (r > 0 && l.CType != keyType) {
                subtotal(r - 1);
            }
            haveKey = true;
            keyPerson = l.PersonID;
            keyType = l.CType;
            // Type 1 is headed as income and any other type as expense.
            Report.AddRow(monthIncExpRow(BandSubtotal, l.CType == 1 ? QStringLiteral("    收入") : QStringLiteral("    支出"), QString(), nullptr));
        }
        const qint64 value = l.Value;
        Report.AddRow(monthIncExpRow(BandDetail, QString(), l.Name, &value));
        const bool child = l.CategoryID != l.ParentID;
        // A group ends at the last line or where the next line is a parent line, which works
        // because BuildReport put a parent line before every group. With parent 20 at 100.00 and
        // children at 50.00 and 25.00, the total after the second child is 175.00, the parent's
        // own amount included. A parent without children gets no total.
        if (r > 0 && child && (r + 1 == n || m_lines[r + 1].CategoryID == m_lines[r + 1].ParentID)) {
            QString parent;
            // The first match is the group's parent line, so the total carries the parent's name.
            for (size_t j = 0; j < n; ++j)
                if (m_lines[j].PersonID == l.PersonID && m_lines[j].CType == l.CType && m_lines[j].ParentID == l.ParentID) {
                    parent = m_lines[j].Name.trimmed();
                    break;
                }
            const qint64 sum = sumWhere(r, [&](const TMonthIncExpEntry &e) {
                return e.PersonID == l.PersonID && e.CType == l.CType && e.ParentID == l.ParentID;
            });
            Report.AddRow(monthIncExpRow(BandSubtotal, QString(), QStringLiteral("    ") + parent + QStringLiteral("合计"), &sum));
        }
    }
    // The last block has no following line to close it, so its subtotal and person total are
    // printed here, before the grand total. With no lines the report ends after its head rows.
    if (n > 0) {
        subtotal(n - 1);
        const int lastOwner = m_lines[n - 1].PersonID;
        const qint64 personSum = sumWhere(n - 1, [&](const TMonthIncExpEntry &e) { return e.PersonID == lastOwner; });
        Report.AddRow(monthIncExpRow(BandSubtotal, QStringLiteral("    "), QStringLiteral("    合计"), &personSum));
        const qint64 all = sumWhere(n - 1, [](const TMonthIncExpEntry &) { return true; });
        Report.AddRow(monthIncExpRow(BandTotal, QStringLiteral("    "), QStringLiteral("总计"), &all));
    }
}

// Loads its own entries, so Lines() goes on giving those of the last report. The parent lines that
// BuildReport adds do not appear here.
void TRptMonthIncExpfm::BuildChart()
{
    TReportFormFm::BuildChart();
    RzRBInc->show();
    RzRBexp->show();
    std::vector<TMonthIncExpEntry> lines;
    LoadLines(lines);
    const bool income = RzRBInc->isChecked();
    // The sign of the value decides the side, not CType: zero and above count as income, below
    // zero as expense.
    auto matches = [income](qint64 Value) { return income ? Value >= 0 : Value < 0; };
    struct Item
    {
        QString Name;
        qint64 Value = 0;
    };
    QList<Item> items;
    if (ReportSet->GroupByPerson) {
        const QHash<int, QString> persons = monthIncExpNamesOf(QStringLiteral("select ID as id,Name as name from TBPerson"));
        // Maps a person to the position of their item in the list, so that later entries add to
        // the same bar. The positions hold just until the sort below.
        QHash<int, qsizetype> at;
        for (const TMonthIncExpEntry &e : lines) {
            // The item is made before the value is tested, so a person without any matching entry
            // still gets a bar of 0.
            if (!at.contains(e.PersonID)) {
                at.insert(e.PersonID, items.size());
                const QString name = e.PersonID >= 1 ? persons.value(e.PersonID).trimmed() : QString();
                items << Item{name.isEmpty() ? QStringLiteral("无") : name, 0};
            }
            if (matches(e.Value))
                items[at.value(e.PersonID)].Value += e.Value;
        }
    } else {
        for (const TMonthIncExpEntry &e : lines)
            if (matches(e.Value))
                items << Item{e.Name, e.Value};
    }
    // Expenses are negative, so the order goes by magnitude. Equal amounts keep the report order.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return std::llabs(a.Value) > std::llabs(b.Value); });
    m_barNames.clear();
    m_barValues.clear();
    QList<TChartPoint> slices;
    qint64 total = 0, rest = 0;
    // Every item becomes a bar, but the slices stop after eight. With ten items the last two go
    // into rest and the pie has nine slices, while total covers all ten.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString name = items[i].Name.trimmed();
        const qint64 v = std::llabs(items[i].Value);
        m_barNames << name;
        m_barValues << double(v) / 100.0;
        total += v;
        if (i < MonthIncExpPieSlices) {
            slices << TChartPoint{name, double(v) / 100.0};
            if (gbk::byteLength(name) > 10)
                m_pieMarksHidden = true;
        } else {
            rest += v;
        }
    }
    // Appended after the sort, so it closes the last page whatever its size. With no items it is
    // the one bar, at 0, while the pie shows its no-data state.
    m_barNames << (income ? QStringLiteral("收入月平均总值") : QStringLiteral("支出月平均总值"));
    m_barValues << double(total) / 100.0;
    if (rest != 0)
        slices << TChartPoint{QStringLiteral("其它"), double(rest) / 100.0};
    // New data starts on the first page with no shifted axis left over; both must be reset before
    // ShowBarPage draws.
    m_barPage = 0;
    Bar->AxisMin = Bar->AxisMax = 0;
    ShowBarPage();
    Pie->Clear();
    if (slices.isEmpty())
        Pie->ShowNoData();
    else
        Pie->ShowSlices(slices, !m_pieMarksHidden);
}

// Rounds up: 10 bars give (10 + 9) / 10 = 1 page, 11 give 2. The least is 1, so an empty chart
// still counts as one page.
int TRptMonthIncExpfm::BarPageCount() const
{
    return std::max(1, int((m_barNames.size() + MonthIncExpBarsPerPage - 1) / MonthIncExpBarsPerPage));
}

// Draws the slice of m_barNames and m_barValues that belongs to m_barPage. The two lists have to
// stay equally long, since the same range is cut from both. With 23 bars, page 2 starts at 20 and
// shows 3.
void TRptMonthIncExpfm::ShowBarPage()
{
    const int first = m_barPage * MonthIncExpBarsPerPage;
    const int count = std::min<int>(MonthIncExpBarsPerPage, int(m_barNames.size()) - first);
    Bar->Clear();
    if (count <= 0) {
        Bar->ShowNoData();
        return;
    }
    Bar->ShowBars(m_barNames.mid(first, count), {TBarSeriesData{pnlBarTitle->text(), BarColor, m_barValues.mid(first, count)}});
    // m_barPage counts from 0 and the caption from 1; a single page gets no caption.
    if (BarPageCount() > 1)
        Bar->SetTitle(TLsChart::PageCaption(m_barPage + 1, BarPageCount()));
}

// The titles are changed before the build because ShowBarPage takes the series name from
// pnlBarTitle.
void TRptMonthIncExpfm::RzRBIncClick()
{
    const bool income = RzRBInc->isChecked();
    pnlBarTitle->setText(income ? QStringLiteral("收入月平均对比图") : QStringLiteral("支出月平均对比图"));
    pnlPieTitle->setText(income ? QStringLiteral("收入构成图") : QStringLiteral("支出构成图"));
    BuildChart();
}

void TRptMonthIncExpfm::btnChartLeftClick()
{
    if (m_barPage > 0) {
        --m_barPage;
        ShowBarPage();
    }
}

void TRptMonthIncExpfm::btnChartRigthClick()
{
    // The last page has the index BarPageCount() − 1, so on it the button does nothing.
    if (m_barPage + 1 < BarPageCount()) {
        ++m_barPage;
        ShowBarPage();
    }
}

// Moves the visible value range by a share of its height and keeps the height. Both limits at 0
// stand for a range not yet set; it then starts from 0 to the largest bar of the current page.
// With a largest bar of 500, a share of 0.1 gives 50 to 550, and −0.1 after that leads back to 0
// to 500.
void TRptMonthIncExpfm::ShiftBarAxis(double Share)
{
    double lo = Bar->AxisMin, hi = Bar->AxisMax;
    if (lo == 0 && hi == 0) {
        const int first = m_barPage * MonthIncExpBarsPerPage;
        for (int i = first; i < std::min<int>(first + MonthIncExpBarsPerPage, int(m_barValues.size())); ++i)
            hi = std::max(hi, m_barValues[i]);
        // Without a bar above 0 there is no height to take a share of, so the axis stays as it is.
        if (hi <= 0)
            return;
    }
    const double shift = (hi - lo) * Share;
    Bar->AxisMin = lo + shift;
    Bar->AxisMax = hi + shift;
    ShowBarPage();
}

void TRptMonthIncExpfm::btnChartUpClick() { ShiftBarAxis(0.1); }
void TRptMonthIncExpfm::btnChartDownClick() { ShiftBarAxis(-0.1); }

// Prints what the tab shows: when a click has let one chart fill it, the hidden one is left out.
void TRptMonthIncExpfm::PrintChart()
{
    TReportFormFm::PrintChart();
    if (pnlBar->isVisible())
        PrintChartTitled(Bar, pnlBarTitle->text());
    if (pnlPie->isVisible())
        PrintChartTitled(Pie, pnlPieTitle->text());
}

void TRptMonthIncExpfm::ApplyTheme()
{
    TReportFormFm::ApplyTheme();
    ThemeBorders({pnlBar, pnlPie});
}

} // namespace reports
