/*
 * Compares the amounts of a chosen budget with the actual ones, as a printed table and as a paged
 * bar chart. The quick controls write into the shared ReportSet and save it; m_loading keeps the
 * date handlers still while the code fills the controls. BuildReport fetches the items by period,
 * and ManualBuild turns them into lines and prints these with their totals. BuildChart runs a
 * query of its own and keeps names and values in members, from which paging and axis shifts redraw
 * without reading again. Both builds take the budget selected in the list that ReloadBudgets
 * fills.
 */
#include "RptBudget.h"

#include "AssetSums.h"
#include "PeriodPresets.h"

#include "ColorUnit.h"
#include "LsChart.h"
#include "ProgressUnit.h"
#include "tvDatetimePicker.h"

#include "Book.h"
#include "BusiSetting.h"
#include "DBAccess.h"
#include "DicList.h"
#include "ReportSet.h"
#include "tvUtils.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QShowEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace reports {

namespace {

constexpr int CategoriesPerPage = 10;
const QColor BudgetColor(72, 183, 95);
const QColor ActualColor(30, 144, 255);

// Columns (units from the margin): period and total captions, type captions or the item, actual,
// budget and balance.
constexpr int BudgetColDate = 0, BudgetDateWidth = 110;
// Type captions start 20 units left of the items and both end at 330, where the actual amounts
// begin; the balance ends at 590 + 128 = 718. Moving one column means checking the others.
constexpr int BudgetColType = 110, BudgetTypeWidth = 220;
constexpr int ColItem = 130, ItemWidth = 200;
constexpr int ColReal = 330, ColBudget = 460, ColBalance = 590, BudgetAmountWidth = 128;

QString typeCaption(int CType)
{
    switch (CType) {
    case 1:
        return QStringLiteral("收入类");
    case 2:
        return QStringLiteral("支出类");
    case 3:
        return QStringLiteral("证券类");
    case 4:
        return QStringLiteral("其他资产与债务类");
    default:
        return QString();
    }
}

QString sectionLabel(const BudgetActualRecord &E, int Grouping)
{
    // 0 groups by month, 1 by quarter and any other value by year; March 2024 reads "2024年03月",
    // the month padded to two digits.
    switch (Grouping) {
    case 0:
        return QStringLiteral("%1年%2月").arg(E.SectY).arg(E.SectM, 2, 10, QLatin1Char('0'));
    case 1:
        return QStringLiteral("%1年第%2季度").arg(E.SectY).arg(E.SectQ);
    default:
        return QStringLiteral("%1年").arg(E.SectY);
    }
}

// A sub-category is known by the marker in its name alone; which parent it belongs to follows from
// the order, as the nearest item before it without the marker.
bool isChild(const BudgetActualRecord &E) { return E.CName.contains(BudgetChildMark); }

// A category's name as printed: the marker of a sub-category dropped, its indent kept.
QString printedName(const QString &Name)
{
    QString n = Name;
    n.remove(BudgetChildMark);
    return n;
}

// One printed line: a category of one section with the amounts it carries alone (a parent less
// the sub-categories listed after it).
struct BudgetLine
{
    // Year, quarter and month together; lines with equal tuples belong to one period, so
    // ManualBuild finds a period's end by comparing neighbours.
    std::tuple<int, int, int> Section;
    QString Period;
    int CType = 0;
    QString Name;
    bool Child = false;
    QString ParentName; // for a sub-category
    Currency Actual, Budget;
};

TReportRow row(int Tag, const QList<TReportCell> &Cells, int Height = 22)
{
    TReportRow r;
    r.Height = Height;
    // The background of the whole row carries the row's style.
    TReportCell bg = TextCell(QStringLiteral(" "), 0, TReportDoc::A4Width - 2 * TReportDoc::Margin, Tag);
    bg.Name = QStringLiteral("M3");
    r.Cells << bg << Cells;
    return r;
}

TReportCell budgetNamed(TReportCell Cell, const char *Name)
{
    Cell.Name = QString::fromLatin1(Name);
    return Cell;
}

} // namespace

TRptBudgetFm::TRptBudgetFm(QWidget *parent) : TReportFormFm(parent)
{
    setWindowTitle(QStringLiteral("预算收支对比"));
    BuildStrip();
    BuildChartTab();
}

TRptBudgetFm::~TRptBudgetFm() = default;

void TRptBudgetFm::BuildStrip()
{
    auto *strip = new QWidget(PnSimpleCustom);
    strip->setObjectName(QStringLiteral("pnlStrip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("请选择预算表"), strip));
    CmBudgetList = new QComboBox(strip);
    CmBudgetList->setObjectName(QStringLiteral("CmBudgetList"));
    CmBudgetList->setMinimumWidth(160);
    row->addWidget(CmBudgetList);
    ckbDetail = new QCheckBox(QStringLiteral("列出一级收支项目"), strip);
    ckbDetail->setObjectName(QStringLiteral("ckbDetail"));
    ckbChild = new QCheckBox(QStringLiteral("列出二级收支项目"), strip);
    ckbChild->setObjectName(QStringLiteral("ckbChild"));
    row->addWidget(ckbDetail);
    row->addWidget(ckbChild);
    row->addStretch(1);
    CustomLayout->addWidget(strip, 1);

    // Hidden: the period is chosen in the options dialog; the progress shows in the shared window.
    auto *hidden = new QWidget(this);
    hidden->setObjectName(QStringLiteral("pnlHiddenPeriod"));
    hidden->hide();
    auto *h = new QHBoxLayout(hidden);
    CbDateSect = new QComboBox(hidden);
    CbDateSect->setObjectName(QStringLiteral("CbDateSect"));
    for (const QString &name : DateSectNames)
        CbDateSect->addItem(name);
    edBeginDate = new TLsDatetimePicker(hidden);
    edBeginDate->setObjectName(QStringLiteral("edBeginDate"));
    edEndDate = new TLsDatetimePicker(hidden);
    edEndDate->setObjectName(QStringLiteral("edEndDate"));
    PaProgress = new QWidget(hidden);
    PaProgress->setObjectName(QStringLiteral("PaProgress"));
    ProgressBar = new QProgressBar(PaProgress);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    for (QWidget *w : std::initializer_list<QWidget *>{CbDateSect, edBeginDate, edEndDate, PaProgress})
        h->addWidget(w);

    connect(ckbDetail, &QCheckBox::clicked, this, &TRptBudgetFm::ckbDetailClick);
    connect(ckbChild, &QCheckBox::clicked, this, &TRptBudgetFm::ckbChildClick);
    connect(CbDateSect, &QComboBox::activated, this, &TRptBudgetFm::CbDateSectChange);
    auto dateEdited = [this](bool Begin) {
        // Dates set by the code must not count as typed, or choosing a preset would turn it into a
        // custom period at once.
        if (m_loading || !ReportSet)
            return;
        if (Begin)
            ReportSet->SetBeginDate(edBeginDate->Date());
        else
            ReportSet->SetEndDate(edEndDate->Date());
        ReportSet->DateSectIndex = PeriodCustom;
        CbDateSect->setCurrentIndex(PeriodCustom);
        SaveSet();
    };
    edBeginDate->OnChange = [dateEdited](QObject *) { dateEdited(true); };
    edEndDate->OnChange = [dateEdited](QObject *) { dateEdited(false); };
    // The progress of a build shows in the shared progress window, which repaints at once: it is
    // told the start, the end and the way between at most every tenth of a second, not every line.
    connect(ProgressBar, &QProgressBar::valueChanged, this, [this](int Value) {
        const int total = std::max(1, ProgressBar->maximum());
        // The first and the last value get through at any time, so the window shows both start and
        // end; a step 30 ms after the last one shown is dropped, one after 100 ms is shown.
        if (Value != total && Value != 0 && m_progressShown.isValid() && m_progressShown.elapsed() < 100)
            return;
        m_progressShown.start();
        ShowProgress(total, Value, QStringLiteral("正在生成预算报表..."));
    });
}

void TRptBudgetFm::OptionsChanged()
{
    // The quick controls follow the set (after the options dialog, and when the page is shown).
    m_loading = true;
    const TReportSet &s = *ReportSet;
    edBeginDate->SetDate(s.GetBeginDate());
    edEndDate->SetDate(s.GetEndDate());
    CbDateSect->setCurrentIndex(std::max(0, int(s.DateSectIndex)));
    ckbDetail->setChecked(s.ListDetail);
    ckbChild->setChecked(s.ListChild);
    m_loading = false;
}

void TRptBudgetFm::showEvent(QShowEvent *event)
{
    OptionsChanged();
    TReportFormFm::showEvent(event);
}

void TRptBudgetFm::BuildChartTab()
{
    auto *column = qobject_cast<QVBoxLayout *>(TabSheet2->layout());
    if (!column)
        column = new QVBoxLayout(TabSheet2);
    Panel5 = new QWidget(TabSheet2);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto *head = new QHBoxLayout;
    Panel5Caption = new QLabel(QStringLiteral("预算值与实际收支比较"), Panel5);
    Panel5Caption->setObjectName(QStringLiteral("Panel5Caption"));
    QFont f = Panel5Caption->font();
    f.setBold(true);
    Panel5Caption->setFont(f);
    head->addWidget(Panel5Caption);
    head->addStretch(1);
    auto button = [&](const char *Name, Qt::ArrowType Arrow, const QString &Tip) {
        auto *b = new QToolButton(Panel5);
        b->setObjectName(QString::fromLatin1(Name));
        b->setArrowType(Arrow);
        b->setToolTip(Tip);
        head->addWidget(b);
        return b;
    };
    // The numbers in the names do not follow the screen: 3 and 4 turn the pages, 2 and 1 move the
    // value axis up and down.
    RzShapeButton3 = button("RzShapeButton3", Qt::LeftArrow, QStringLiteral("上一页"));
    RzShapeButton4 = button("RzShapeButton4", Qt::RightArrow, QStringLiteral("下一页"));
    RzShapeButton2 = button("RzShapeButton2", Qt::UpArrow, QStringLiteral("向上"));
    RzShapeButton1 = button("RzShapeButton1", Qt::DownArrow, QStringLiteral("向下"));
    auto *panel = new QVBoxLayout(Panel5);
    panel->addLayout(head);
    Chart = new TLsChart(Panel5);
    Chart->setObjectName(QStringLiteral("Chart"));
    panel->addWidget(Chart, 1);
    column->addWidget(Panel5, 1);
    connect(RzShapeButton1, &QToolButton::clicked, this, &TRptBudgetFm::RzShapeButton1Click);
    connect(RzShapeButton2, &QToolButton::clicked, this, &TRptBudgetFm::RzShapeButton2Click);
    connect(RzShapeButton3, &QToolButton::clicked, this, &TRptBudgetFm::RzShapeButton3Click);
    connect(RzShapeButton4, &QToolButton::clicked, this, &TRptBudgetFm::RzShapeButton4Click);
}

QString TRptBudgetFm::GetTitle()
{
    const int index = ReportSet ? ReportSet->ReportIndex : -1;
    // The index comes from ReportSet, so it is checked against the list before use; a missing set
    // or an index out of range gives the general title.
    if (index >= 0 && index < int(ReportTitles.size()))
        return ReportTitles[size_t(index)];
    return QStringLiteral("预算报表");
}

void TRptBudgetFm::SetDefaultOptions()
{
    TReportSet &s = *ReportSet;
    s.ReportIndex = 16;
    s.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
    s.AcctTypeSet = 0;
    // One bit per account type, so these eight give 2+4+8+16+32+256+512+1024 = 1854.
    for (int kind : {1, 2, 3, 4, 5, 8, 9, 10})
        s.AcctTypeSet |= quint16(1u << kind);
    s.GroupByCategory = true;
    s.ListDetail = true;
    s.ListChild = false;
    s.ShowCategoryRange = true;
    s.ShowObjRange = false; // the budget counts money only
    s.ShowPersonRange = true;
    s.EnabledGroupByCategory = true;
    s.ShowGroupDateSect = true;
    HasChart = true;

    // Each new page starts on the book's current budget.
    ReloadBudgets();
}

void TRptBudgetFm::SaveSet()
{
    if (!m_loading && ReportSet)
        ReportSet->SaveToIni();
}

// Refills the list and tells whether the earlier choice is still there: true if it was found
// again, false if the book's current budget, or nothing, is selected instead. HandleMessage may
// rebuild on false.
bool TRptBudgetFm::ReloadBudgets()
{
    const QString shown = CmBudgetList->currentText();
    const bool hadChoice = CmBudgetList->currentIndex() >= 0;
    CmBudgetList->clear();
    TDicList list;
    if (list.OpenBudgets())
        for (list.Query->First(); !list.Query->Eof(); list.Query->Next())
            CmBudgetList->addItem(list.Query->FieldByName(u"Name")->AsString(), list.Query->FieldByName(u"ID")->AsInteger());
    if (hadChoice) {
        // The budget is looked up by its name, so one that was renamed counts as gone.
        const int again = CmBudgetList->findText(shown);
        if (again >= 0) {
            CmBudgetList->setCurrentIndex(again);
            return true;
        }
    }
    int current = 0;
    // A setting that cannot be read counts as no current budget, so the list still opens, with
    // nothing chosen.
    try {
        current = TheBusiSetting ? TheBusiSetting->GetCurrBudgetID() : 0;
    } catch (const std::exception &) {
        current = 0;
    }
    // findData gives -1 for an ID that is not in the list, which leaves nothing selected;
    // ChosenBudgetID then answers 0.
    CmBudgetList->setCurrentIndex(CmBudgetList->findData(current));
    return false;
}

int TRptBudgetFm::ChosenBudgetID() const
{
    return CmBudgetList->currentIndex() < 0 ? 0 : CmBudgetList->currentData().toInt();
}

void TRptBudgetFm::ckbDetailClick()
{
    if (m_loading)
        return;
    ReportSet->ListDetail = ckbDetail->isChecked();
    // Sub-categories are not listed without their parents. setChecked does not emit clicked, so
    // ckbChildClick will not run and ListChild has to be cleared here.
    if (!ReportSet->ListDetail) {
        ckbChild->setChecked(false);
        ReportSet->ListChild = false;
    }
    SaveSet();
}

void TRptBudgetFm::ckbChildClick()
{
    if (m_loading)
        return;
    ReportSet->ListChild = ckbChild->isChecked();
    // The other half of the same rule: asking for sub-categories switches the first level on as
    // well.
    if (ReportSet->ListChild) {
        ckbDetail->setChecked(true);
        ReportSet->ListDetail = true;
    }
    SaveSet();
}

void TRptBudgetFm::CbDateSectChange(int Index)
{
    if (!ReportSet)
        return;
    // SetPeriodPickers changes both dates; with the flag set their handlers return at once, so the
    // preset is kept and the set is saved once, at the end.
    m_loading = true;
    SetPeriodPickers(Index, edBeginDate, edEndDate);
    m_loading = false;
    ReportSet->DateSectIndex = Index;
    ReportSet->SetBeginDate(edBeginDate->Date());
    ReportSet->SetEndDate(edEndDate->Date());
    SaveSet();
}

void TRptBudgetFm::BuildReport()
{
    TReportFormFm::BuildReport();
    // The tabs stay locked until the build ends, so each return below has to unlock them first.
    RzTabControl->setEnabled(false);
    const int budget = ChosenBudgetID();
    if (budget <= 0) {
        // Without a budget there is nothing to set the actual amounts against.
        RzTabControl->setEnabled(true);
        SetHasData(false);
        ShowMsgBox(QStringLiteral("请选择预算表"));
        return;
    }
    // From here on, each way out has to call HideProgress, because the window is shared and would
    // stay on screen.
    ShowProgress(100, 1, QStringLiteral("正在生成预算报表..."));
    ProgressBar->setValue(0);
    TBudgetActualList items;
    {
        TLsQuery q;
        TBudgetQuery query(&q);
        query.GetSectionItems(budget, *ReportSet, items);
    }
    if (items.empty()) {
        HideProgress();
        RzTabControl->setEnabled(true);
        SetHasData(false);
        return;
    }
    ManualBuild(items);
    HideProgress();
    ShowReport();
    RzTabControl->setEnabled(true);
}

// Turns the items into lines, then prints them in one pass with type, period and grand totals.
// Items must be ordered by period, then type, with sub-categories right after their parent, as
// each change is found by comparing neighbours. ListChild is not read here: with ListDetail on,
// sub-categories print whenever Items holds them.
void TRptBudgetFm::ManualBuild(const TBudgetActualList &Items)
{
    const TReportSet &s = *ReportSet;
    // Lines: a parent carries its own amounts less those of its sub-categories listed after it. Each
    // line is taken to the cent as it prints, so that its balance is its actual less its budget as
    // printed and every total the sum of the lines printed (or counted, when no detail is listed).
    std::vector<BudgetLine> lines;
    lines.reserve(Items.size());
    QString parentName;
    for (size_t i = 0; i < Items.size(); ++i) {
        const BudgetActualRecord &e = Items[i];
        BudgetLine l;
        l.Section = {e.SectY, e.SectQ, e.SectM};
        l.Period = sectionLabel(e, s.GroupDateSect);
        l.CType = e.CType;
        l.Child = isChild(e);
        l.Name = printedName(e.CName);
        l.Actual = Currency::fromDouble(e.ActualAMT);
        l.Budget = Currency::fromDouble(e.BudgetSum);
        if (!l.Child) {
            // Kept for the sub-categories that follow, whose total is captioned with it; the
            // indent is trimmed off.
            parentName = l.Name.trimmed();
            // A parent of 500 followed by sub-categories of 120 and 80 is left with 300. The
            // search stops at the first item that is not a sub-category, so the next parent's are
            // not touched.
            for (size_t j = i + 1; j < Items.size() && isChild(Items[j]); ++j) {
                l.Actual -= Currency::fromDouble(Items[j].ActualAMT);
                l.Budget -= Currency::fromDouble(Items[j].BudgetSum);
            }
        }
        l.ParentName = parentName;
        l.Actual = RoundCents(l.Actual);
        l.Budget = RoundCents(l.Budget);
        lines.push_back(std::move(l));
    }

    const int width = Report.ContentWidth();
    Report.AddTitleRow(row(BandTitle, {budgetNamed(TextCell(ReportSet->GetReportTitle(), 0, width, BandTitle, Qt::AlignCenter, 16), "RpTile")}, 34));
    Report.AddTitleRow(row(BandPageHead, {budgetNamed(TextCell(QStringLiteral("从%1到%2").arg(jetdate::formatDate(s.GetBeginDate()),
                                                                                       jetdate::formatDate(s.GetEndDate())),
                                                         0, width, BandPageHead, Qt::AlignRight | Qt::AlignVCenter),
                                                "Memo6")}));
    Report.AddHeadRow(row(BandHead, {budgetNamed(TextCell(QStringLiteral("收支项目"), ColItem, ItemWidth, BandHead), "Memo7"),
                                     budgetNamed(TextCell(QStringLiteral("实际收支额"), ColReal, BudgetAmountWidth, BandHead, Qt::AlignRight | Qt::AlignVCenter), "Memo9"),
                                     budgetNamed(TextCell(QStringLiteral("预算额"), ColBudget, BudgetAmountWidth, BandHead, Qt::AlignRight | Qt::AlignVCenter), "Memo8"),
                                     budgetNamed(TextCell(QStringLiteral("节余额"), ColBalance, BudgetAmountWidth, BandHead, Qt::AlignRight | Qt::AlignVCenter), "Mebanlance")},
                          24));

    // The balance is taken from the Currency values before they become doubles: 300.00 actual
    // against 450.00 planned gives -150.00.
    auto amounts = [](Currency Actual, Currency Budget, int Tag) {
        return QList<TReportCell>{budgetNamed(AmountCell(Actual.toDouble(), ColReal, BudgetAmountWidth, Tag), "MeReal"),
                                  budgetNamed(AmountCell(Budget.toDouble(), ColBudget, BudgetAmountWidth, Tag), "MeBufget"),
                                  budgetNamed(AmountCell((Actual - Budget).toDouble(), ColBalance, BudgetAmountWidth, Tag), "Mebanlance")};
    };
    auto totalRow = [&](const QString &Caption, bool InDateColumn, Currency Actual, Currency Budget, int Tag) {
        QList<TReportCell> cells;
        cells << (InDateColumn ? budgetNamed(TextCell(Caption, BudgetColDate, BudgetDateWidth, Tag), "MeDate")
                               : budgetNamed(TextCell(Caption, BudgetColType, BudgetTypeWidth, Tag), "MeType"));
        cells << amounts(Actual, Budget, Tag);
        Report.AddRow(row(Tag, cells));
    };
    // The sums of the lines from First to Last (inclusive).
    auto sumOf = [&](size_t First, size_t Last, Currency &Actual, Currency &Budget) {
        Actual = Currency();
        Budget = Currency();
        for (size_t j = First; j <= Last; ++j) {
            Actual += lines[j].Actual;
            Budget += lines[j].Budget;
        }
    };
    // The child total after the last sub-category of a parent: the parent and its sub-categories.
    auto childTotal = [&](size_t Last) {
        if (!lines[Last].Child)
            return;
        size_t first = Last;
        // Walks back to the parent: with the parent at 4 and sub-categories at 5 and 6, the sum
        // covers 4 to 6. As the parent line holds its remainder alone, 300 + 120 + 80 gives its
        // full 500 again.
        while (first > 0 && lines[first].Child)
            --first;
        Currency a, b;
        sumOf(first, Last, a, b);
        totalRow(QStringLiteral("  ") + lines[Last].ParentName + QStringLiteral("合计"), false, a, b, BandSubtotal);
    };

    ProgressBar->setMaximum(int(lines.size()));
    ProgressBar->setValue(0);
    bool periodStarted = false;
    // Set once a period has ended before the last line. In a report of one period it stays false,
    // and that period's total is left out because the grand total would repeat it.
    bool periodTotalPrinted = false;
    size_t periodStart = 0, typeStart = 0;
    Currency grandActual, grandBudget;
    for (const BudgetLine &l : lines) {
        grandActual += l.Actual;
        grandBudget += l.Budget;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const BudgetLine &l = lines[i];
        // The flag is needed for the first line, which would otherwise be compared with itself and
        // open no period.
        const bool newPeriod = !periodStarted || l.Section != lines[periodStart].Section;
        if (newPeriod) {
            periodStarted = true;
            periodStart = i;
            Report.AddRow(row(BandSubtotal, {budgetNamed(TextCell(l.Period, BudgetColDate, BudgetDateWidth + BudgetTypeWidth, BandSubtotal), "MeDate")}));
        }
        // A new period opens a new type heading even if the type stays the same, so a type's
        // subtotal does not run across two periods.
        if (s.GroupByCategory && (newPeriod || l.CType != lines[typeStart].CType)) {
            typeStart = i;
            Report.AddRow(row(BandSubtotal, {budgetNamed(TextCell(typeCaption(l.CType), BudgetColType, BudgetTypeWidth, BandSubtotal), "MeType")}));
        }
        if (s.ListDetail) {
            QList<TReportCell> cells{budgetNamed(TextCell(l.Name, ColItem, ItemWidth, BandDetail), "MeItem")};
            cells << amounts(l.Actual, l.Budget, BandDetail);
            Report.AddRow(row(BandDetail, cells));
            // The next line starts another parent, so the total of the current one goes here,
            // ahead of any type or period total; the last line is handled further down.
            if (i + 1 < lines.size() && !lines[i + 1].Child)
                childTotal(i);
        }
        const bool last = i + 1 == lines.size();
        if (last) {
            if (s.ListDetail)
                childTotal(i);
            Currency a, b;
            if (s.GroupByCategory) {
                sumOf(typeStart, i, a, b);
                totalRow(QStringLiteral("小计"), false, a, b, BandSubtotal);
            }
            if (periodTotalPrinted) {
                sumOf(periodStart, i, a, b);
                totalRow(QStringLiteral(" 合计"), true, a, b, BandSubtotal);
            }
            totalRow(QStringLiteral("总计"), true, grandActual, grandBudget, BandTotal);
        } else {
            const BudgetLine &next = lines[i + 1];
            const bool periodEnds = next.Section != l.Section;
            if (periodEnds || next.CType != l.CType) {
                Currency a, b;
                if (s.GroupByCategory) {
                    sumOf(typeStart, i, a, b);
                    totalRow(QStringLiteral("小计"), false, a, b, BandSubtotal);
                }
                if (periodEnds) {
                    sumOf(periodStart, i, a, b);
                    totalRow(QStringLiteral(" 合计"), true, a, b, BandSubtotal);
                    periodTotalPrinted = true;
                }
            }
        }
        ProgressBar->setValue(int(i + 1));
    }
}

void TRptBudgetFm::BuildChart()
{
    TReportFormFm::BuildChart();
    RzTabControl->setEnabled(false);
    TBudgetActualList items;
    const int budget = ChosenBudgetID();
    if (budget > 0) {
        TLsQuery q;
        TBudgetQuery query(&q);
        query.GetPeriodItems(budget, *ReportSet, items);
    }
    // The three lists run in step: the same index means the same category, and ShowChartPage cuts
    // the same range from each.
    m_chartNames.clear();
    m_chartBudget.clear();
    m_chartActual.clear();
    // Budgets keep their stored sign (expense negative), so both bars of an expense point down.
    for (const BudgetActualRecord &e : items) {
        m_chartNames << printedName(e.CName).trimmed();
        // Amounts are charted as they come: unlike in ManualBuild, nothing is taken off a parent
        // for its sub-categories.
        m_chartBudget << Currency::fromDouble(e.BudgetSum).toDouble();
        m_chartActual << Currency::fromDouble(e.ActualAMT).toDouble();
    }
    m_chartPage = 0;
    // Both at 0 means no shifted range; ShiftChartAxis tests for this pair and then starts from
    // the values shown.
    Chart->AxisMin = Chart->AxisMax = 0;
    ShowChartPage();
    RzTabControl->setEnabled(true);
}

// Rounds up: 23 categories give (23 + 9) / 10 = 3 pages. An empty chart still counts as one page.
int TRptBudgetFm::ChartPageCount() const
{
    return std::max(1, int((m_chartNames.size() + CategoriesPerPage - 1) / CategoriesPerPage));
}

void TRptBudgetFm::ShowChartPage()
{
    const int first = m_chartPage * CategoriesPerPage;
    // On the third page of 23 categories first is 20 and 3 are left; with no categories the count
    // is 0 and the chart is marked as empty.
    const int count = std::min<int>(CategoriesPerPage, int(m_chartNames.size()) - first);
    Chart->Clear();
    if (count <= 0) {
        Chart->ShowNoData();
        return;
    }
    Chart->ShowBars(m_chartNames.mid(first, count),
                    {TBarSeriesData{QStringLiteral("预算值"), BudgetColor, m_chartBudget.mid(first, count)},
                     TBarSeriesData{QStringLiteral("实际收支值"), ActualColor, m_chartActual.mid(first, count)}});
    if (ChartPageCount() > 1)
        Chart->SetTitle(TLsChart::PageCaption(m_chartPage + 1, ChartPageCount()));
}

void TRptBudgetFm::RzShapeButton3Click()
{
    if (m_chartPage > 0) {
        --m_chartPage;
        ShowChartPage();
    }
}

void TRptBudgetFm::RzShapeButton4Click()
{
    if (m_chartPage + 1 < ChartPageCount()) {
        ++m_chartPage;
        ShowChartPage();
    }
}

// Moves the visible range by a share of its height, keeping the height. From -400 to 600, a share
// of 0.1 moves it by 100 to -300 and 700; the next click starts from there.
void TRptBudgetFm::ShiftChartAxis(double Share)
{
    double lo = Chart->AxisMin, hi = Chart->AxisMax;
    if (lo == 0 && hi == 0) {
        const int first = m_chartPage * CategoriesPerPage;
        for (int i = first; i < std::min<int>(first + CategoriesPerPage, int(m_chartNames.size())); ++i) {
            // lo and hi start at 0, so the range taken from the bars includes the zero line.
            lo = std::min({lo, m_chartBudget[i], m_chartActual[i]});
            hi = std::max({hi, m_chartBudget[i], m_chartActual[i]});
        }
        // No bars, or all of them 0: there is no height to take a share of.
        if (lo == hi)
            return;
    }
    const double shift = (hi - lo) * Share;
    Chart->AxisMin = lo + shift;
    Chart->AxisMax = hi + shift;
    ShowChartPage();
}

void TRptBudgetFm::RzShapeButton1Click() { ShiftChartAxis(-0.1); }
void TRptBudgetFm::RzShapeButton2Click() { ShiftChartAxis(0.1); }

void TRptBudgetFm::PrintChart()
{
    TReportFormFm::PrintChart();
    PrintChartTitled(Chart, Panel5Caption->text());
}

void TRptBudgetFm::ApplyTheme()
{
    TReportFormFm::ApplyTheme();
    // The chart's panel in the colour scheme's chart colours.
    const TChildFormTheme &theme = CurrentScheme().ChildForm;
    QPalette p = Panel5->palette();
    p.setColor(QPalette::Window, ToQColor(theme.ChartColor));
    Panel5->setPalette(p);
    // A plain child widget does not paint its Window colour by itself, so without this the palette
    // set above would not show.
    Panel5->setAutoFillBackground(true);
    Panel5Caption->setStyleSheet(QStringLiteral("color:white;background:%1;padding:2px 6px").arg(ToQColor(theme.ChartHeaderColor).name()));
    Chart->chart()->setBackgroundBrush(ToQColor(theme.ChartColor));
}

bool TRptBudgetFm::HandleMessage(win::WindowMessageEvent &Message)
{
    // ReloadBudgets comes first in the test below and so refreshes the list in any case; the
    // report is rebuilt only if the earlier choice was not found again and Sprefurbish is enabled.
    // The base class does not get this message.
    if (Message.msg() == UM_REBUILDREPORT) {
        // The budgets may have changed while the page was away.
        if (!ReloadBudgets() && Sprefurbish->isEnabled())
            SprefurbishClick();
        return true;
    }
    return TReportFormFm::HandleMessage(Message);
}

void TRptBudgetFm::closeEvent(QCloseEvent *event)
{
    TReportFormFm::closeEvent(event);
    // The progress window is shared and not part of the page, so it would stay behind if the page
    // closed during a build.
    HideProgress();
}

} // namespace reports
