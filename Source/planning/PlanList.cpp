/*
 * Shows plans and diary notes in one grid and runs the commands on the current row. Reload joins
 * two sources, the schedule columns read straight from TBSchedule and the list query of TDicList,
 * turns them into TPlanRow values, sorts them and hands them to the table model. UpdateActions
 * then enables the commands that fit the current row, and the handlers test that same enabled
 * state before they act. A handler whose change went through calls Reload, which replaces the row
 * vector, so row pointers taken before it are no longer usable.
 */
#include "PlanList.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "EditDiary.h"
#include "PlanUDG.h"
#include "PlanningKit.h"

#include "TransDlg.h"

#include "ColorUnit.h"
#include "MainCtrl.h"
#include "PrintGR.h"
#include "TypedFields.h"

#include "DBAccess.h"
#include "DicList.h"
#include "Diary.h"
#include "IniUnt.h"
#include "Schedule.h"
#include "tvUtils.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

const QString PlanListIniSection = QStringLiteral("TPlanListFm");
// The order also indexes the captions in headerData and the widths in the constructor, so all
// three must change together.
enum Column { colIcon, colDescription, colFreq, colBeginDate, colEndDate, colNextDate, colDateMargin, colCount };

// The columns of TBSchedule from which fillPlanRow works out dates and status; Reload keeps them
// in a hash by plan ID.
struct TPlanFacts
{
    int Cyc = 0;
    int Frequency = 0;
    int RepeatTimes = 0;
    int ExcutedTimes = 0;
    bool EndFlag = false;
    int AcctId = 0;
    TDateTime BeginDate = 0;
};

// Builds the text from prefix, count and unit: CycWeek with 2 gives "每2周", with 1 just "每周". A
// repeat unit outside the four cases gives the prefix and count alone.
QString freqText(int Cyc, int Frequency)
{
    if (Cyc == TSchedule::CycOnce)
        return QStringLiteral("一次性");
    QString text = QStringLiteral("每");
    if (Frequency >= 2)
        text += QString::number(Frequency);
    switch (Cyc) {
    case TSchedule::CycMonth:
        return text + QStringLiteral("月");
    case TSchedule::CycDay:
        return text + QStringLiteral("日");
    case TSchedule::CycYear:
        return text + QStringLiteral("年");
    case TSchedule::CycWeek:
        return text + QStringLiteral("周");
    default:
        return text;
    }
}

// The plan's rows as the list shows them (the rules of TSchedule's next and last dates).
void fillPlanRow(TPlanRow &Row, const TPlanFacts &F, bool LoanPlan, TDateTime Today)
{
    // Fills everything that depends on the schedule; the caller has already set ID, account, type
    // and description.
    Row.Freq = freqText(F.Cyc, F.Frequency);
    Row.BeginDate = jetdate::formatDate(std::floor(F.BeginDate));
    // The range test relies on the numeric order of the Cyc constants. A plan outside it, such as
    // a one-time plan, keeps its begin date as its last date.
    const bool advances = F.Cyc >= TSchedule::CycMonth && F.Cyc <= TSchedule::CycWeek;
    TDateTime last = F.BeginDate;
    if (advances) {
        // A stopped plan ends with the occurrences already executed, a running one with all that
        // were planned.
        const int n = F.EndFlag ? F.ExcutedTimes : F.RepeatTimes;
        try {
            // The first argument counts periods from the begin date. An ordinary plan's first
            // occurrence is on that date, a loan plan's one period later, so 12 monthly
            // occurrences pass 11 for an ordinary plan and 12 for a loan.
            last = TSchedule::CalcDate(LoanPlan ? n : n - 1, F.Cyc, F.Frequency, F.BeginDate);
        } catch (const std::exception &) {
            last = jetdate::encodeDate(3000, 12, 31);
        }
    }
    // Dates from 1 December 2999 on count as open-ended. A last date of 0 or less leaves the
    // column empty.
    if (last > 0)
        Row.EndDate = jetdate::toDate(last) >= QDate(2999, 12, 1) ? QStringLiteral("-") : jetdate::formatDate(last);
    // Finished is tested before stopped, so a plan that is both shows as finished.
    if (F.ExcutedTimes >= F.RepeatTimes) {
        Row.PlanStatus = 3;
        Row.NextDate = QStringLiteral(" 已结束！");
        Row.DateMargin = TPlanListFm::FinishedMargin;
    } else if (F.EndFlag) {
        Row.PlanStatus = 2;
        Row.NextDate = QStringLiteral(" 已终止");
        Row.DateMargin = TPlanListFm::StoppedMargin;
    } else {
        Row.PlanStatus = 1;
        try {
            // With 3 occurrences executed the next one lies 3 periods after the begin date, or 4
            // for a loan plan.
            const TDateTime next =
                TSchedule::CalcDate(LoanPlan ? F.ExcutedTimes + 1 : F.ExcutedTimes, F.Cyc, F.Frequency, F.BeginDate);
            Row.NextDate = jetdate::formatDate(next);
            // The distance has no sign: a plan 5 days overdue sorts level with one due in 5 days.
            Row.DateMargin = int(std::abs(std::floor(next) - Today));
        } catch (const std::exception &) {
            Row.NextDate = QStringLiteral("-");
            // The row keeps status 1, so it can still be skipped or stopped, but it sorts with the
            // notes of the past.
            Row.DateMargin = TPlanListFm::PastNoteMargin;
        }
    }
}

} // namespace

// Read-only table over a vector of rows. The form reads Rows directly but replaces them through
// Reset, so that the view hears of the change.
class TPlanRowModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;
    // A valid parent means a cell, and cells of a flat table have no children.
    int rowCount(const QModelIndex &Parent = {}) const override { return Parent.isValid() ? 0 : int(Rows.size()); }
    int columnCount(const QModelIndex &Parent = {}) const override { return Parent.isValid() ? 0 : colCount; }
    QVariant data(const QModelIndex &Index, int Role) const override
    {
        if (!Index.isValid() || Index.row() >= int(Rows.size()))
            return {};
        const TPlanRow &r = Rows[size_t(Index.row())];
        if (Role == Qt::DisplayRole) {
            switch (Index.column()) {
            case colIcon:
                return r.Type == 1 ? QStringLiteral("日记") : QStringLiteral("计划");
            case colDescription:
                // Line breaks become spaces so that a long note stays on one grid line. The cut to
                // 200 characters affects the display only; the row keeps the full text.
                return r.Description.left(200).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
            case colFreq:
                return r.Freq;
            case colBeginDate:
                return r.BeginDate;
            case colEndDate:
                return r.EndDate;
            case colNextDate:
                return r.NextDate;
            case colDateMargin:
                // The sort key, in a column the form hides.
                return r.DateMargin;
            default:
                return {};
            }
        }
        // Stopped and finished plans are greyed; every other row keeps the default colour.
        if (Role == Qt::ForegroundRole && (r.PlanStatus == 2 || r.PlanStatus == 3))
            return QColor(Qt::gray);
        return {};
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        // One caption per Column value, in the same order; the bounds test below keeps Section
        // inside the array.
        static const char16_t *captions[] = {u"", u"说明", u"发生频率", u"开始日期", u"结束日期", u"下次发生日期", u"DateMargin"};
        if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 && Section < colCount)
            return QString::fromUtf16(captions[Section]);
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    }
    // Takes over the vector. The reset makes the view forget its current index, which is why
    // Reload selects a row again afterwards.
    void Reset(std::vector<TPlanRow> &&NewRows)
    {
        beginResetModel();
        Rows = std::move(NewRows);
        endResetModel();
    }
    std::vector<TPlanRow> Rows;
};

// Builds the widgets, restores the check boxes and only then connects the signals, so no handler
// runs on a half-built form. The rows are not read here; that waits for Reload.
TPlanListFm::TPlanListFm(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("TPlanListFm"));
    setWindowTitle(QStringLiteral("计划列表"));

    auto action = [this](const char *Name, const QString &Text) {
        auto *a = new QAction(Text, this);
        a->setObjectName(QString::fromLatin1(Name));
        return a;
    };
    actAddPlan = action("actAddPlan", QStringLiteral("新添计划"));
    actAddDiary = action("actAddDiary", QStringLiteral("新添日记"));
    actEdit = action("actEdit", QStringLiteral("修改"));
    actDel = action("actDel", QStringLiteral("删除"));
    actExecute = action("actExecute", QStringLiteral("执行"));
    actCancel = action("actCancel", QStringLiteral("跳过"));
    actEnd = action("actEnd", QStringLiteral("终止"));
    actResume = action("actResume", QStringLiteral("恢复"));
    QWidget *bar = ToolBar();
    auto tool = [bar](const char *Name, const QString &Text) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(Name));
        b->setText(Text);
        bar->layout()->addWidget(b);
        return b;
    };
    // The order here is the order of the buttons on the bar.
    for (QAction *a : {actAddPlan, actAddDiary, actEdit, actDel, actExecute, actCancel, actEnd, actResume}) {
        auto *b = new QToolButton(bar);
        // Drops the "act" prefix: actEdit yields btnEdit.
        b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
        // The default action gives the button its text and enabled state, so UpdateActions needs
        // to deal with the actions alone.
        b->setDefaultAction(a);
        bar->layout()->addWidget(b);
    }
    btnCalendar = tool("btnCalendar", QStringLiteral("财务日历"));
    btnSearch = tool("btnSearch", QStringLiteral("查找"));
    // The pressed state stands for an open search panel; its toggled signal is what opens and
    // closes the panel.
    btnSearch->setCheckable(true);
    btnHowTo = tool("btnHowTo", QStringLiteral("如何做"));
    // The cast is needed because addStretch belongs to QBoxLayout, not QLayout; it relies on the
    // tool bar having a horizontal layout.
    static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);

    pnlSearch = new QWidget(ClientArea());
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    pnlSearch->setAutoFillBackground(true);
    auto *searchRow = new QHBoxLayout(pnlSearch);
    searchRow->setContentsMargins(8, 4, 8, 4);
    searchRow->addWidget(new QLabel(QStringLiteral("关键字："), pnlSearch));
    edtKeyword = new QLineEdit(pnlSearch);
    edtKeyword->setObjectName(QStringLiteral("edtKeyword"));
    edtKeyword->setMaxLength(255);
    edtKeyword->setFixedWidth(220);
    searchRow->addWidget(edtKeyword);
    btnFind = new QPushButton(QStringLiteral("开始查找"), pnlSearch);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    searchRow->addWidget(btnFind);
    lblInfo = new QLabel(pnlSearch);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    // The label repeats what the user typed, so it must not be read as rich text.
    lblInfo->setTextFormat(Qt::PlainText);
    searchRow->addWidget(lblInfo, 1);
    sbCloseSearchPanel = new QToolButton(pnlSearch);
    sbCloseSearchPanel->setObjectName(QStringLiteral("sbCloseSearchPanel"));
    sbCloseSearchPanel->setText(QStringLiteral("×"));
    searchRow->addWidget(sbCloseSearchPanel);
    pnlSearch->hide();
    ClientArea()->layout()->addWidget(pnlSearch);

    m_model = new TPlanRowModel(this);
    DBGrid = new QTableView(ClientArea());
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setModel(m_model);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->verticalHeader()->hide();
    DBGrid->verticalHeader()->setDefaultSectionSize(22);
    DBGrid->setWordWrap(false);
    const int widths[] = {40, 300, 80, 90, 90, 100, 40};
    for (int c = 0; c < colCount; ++c)
        DBGrid->setColumnWidth(c, widths[c]);
    // The description takes the spare width, so its 300 above has no lasting effect.
    DBGrid->horizontalHeader()->setSectionResizeMode(colDescription, QHeaderView::Stretch);
    DBGrid->setColumnHidden(colDateMargin, true);
    ClientArea()->layout()->addWidget(DBGrid);
    ApplyGridColors(DBGrid);

    pnlBottom = new QWidget(ClientArea());
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setAutoFillBackground(true);
    auto *bottomRow = new QHBoxLayout(pnlBottom);
    bottomRow->setContentsMargins(8, 4, 8, 4);
    cbIncludeDiary = new QCheckBox(QStringLiteral("显示日记"), pnlBottom);
    cbIncludeDiary->setObjectName(QStringLiteral("cbIncludeDiary"));
    cbIncludeEndPlan = new QCheckBox(QStringLiteral("显示已结束计划"), pnlBottom);
    cbIncludeEndPlan->setObjectName(QStringLiteral("cbIncludeEndPlan"));
    bottomRow->addWidget(cbIncludeDiary);
    bottomRow->addWidget(cbIncludeEndPlan);
    bottomRow->addStretch(1);
    ClientArea()->layout()->addWidget(pnlBottom);

    // Bit 1 shows notes, bit 2 finished plans. The default 3 shows both, also when there is no ini
    // file.
    int options = 3;
    if (TLsIniFile *ini = planning::IniFile())
        options = ini->ReadInteger(PlanListIniSection, QStringLiteral("Options"), 3);
    cbIncludeDiary->setChecked(options & 1);
    cbIncludeEndPlan->setChecked(options & 2);

    connect(actAddPlan, &QAction::triggered, this, &TPlanListFm::actAddPlanExecute);
    connect(actAddDiary, &QAction::triggered, this, &TPlanListFm::actAddDiaryExecute);
    connect(actEdit, &QAction::triggered, this, &TPlanListFm::actEditExecute);
    connect(actDel, &QAction::triggered, this, &TPlanListFm::actDelExecute);
    connect(actExecute, &QAction::triggered, this, &TPlanListFm::actExecuteExecute);
    connect(actCancel, &QAction::triggered, this, &TPlanListFm::actCancelExecute);
    connect(actEnd, &QAction::triggered, this, [this] { actEndExecute(true); });
    connect(actResume, &QAction::triggered, this, [this] { actEndExecute(false); });
    connect(btnCalendar, &QToolButton::clicked, this, [] {
        if (MainCtrl)
            MainCtrl->ShowForm(QStringLiteral("TFinancialCalendarFm"), 0, false, 0);
    });
    connect(btnHowTo, &QToolButton::clicked, this, &TChildForm::ShowHelp);
    connect(btnSearch, &QToolButton::toggled, this, [this](bool Down) { ShowSearchPanel(Down); });
    // Closing goes through the button, so that button and panel can't get out of step.
    connect(sbCloseSearchPanel, &QToolButton::clicked, this, [this] { btnSearch->setChecked(false); });
    connect(btnFind, &QPushButton::clicked, this, &TPlanListFm::btnFindClick);
    connect(edtKeyword, &QLineEdit::returnPressed, this, &TPlanListFm::btnFindClick);
    // clicked answers to the user alone; setting the boxes from code doesn't reload.
    connect(cbIncludeDiary, &QCheckBox::clicked, this, &TPlanListFm::Reload);
    connect(cbIncludeEndPlan, &QCheckBox::clicked, this, &TPlanListFm::Reload);
    // A double click bypasses the disabled state of the action, so actEditExecute checks it
    // itself.
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, &TPlanListFm::actEditExecute);
    // setModel creates the selection model, so this connection must come after it and would be
    // lost if another model were set.
    connect(DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TPlanListFm::UpdateActions);
    UpdateActions();
}

TPlanListFm::~TPlanListFm() = default;

// Refers to the model's own vector, whose contents change with the next Reload.
const std::vector<TPlanRow> &TPlanListFm::Rows() const { return m_model->Rows; }

// The pointer leads into the model's vector and is good only until the next Reload. Without a
// current index the row is -1 and the result nullptr.
const TPlanRow *TPlanListFm::CurrentRow() const
{
    const int row = DBGrid->currentIndex().row();
    return row >= 0 && row < int(m_model->Rows.size()) ? &m_model->Rows[size_t(row)] : nullptr;
}

bool TPlanListFm::SelectRow(int ID, int Type)
{
    for (size_t i = 0; i < m_model->Rows.size(); ++i) {
        const TPlanRow &r = m_model->Rows[i];
        // Compares only note against plan. Notes and plans may share an ID, so that much is
        // needed; types 2 and 3 match each other, so a plan that gained or lost its transaction in
        // an edit is still found.
        if (r.ID == ID && (r.Type == 1) == (Type == 1)) {
            DBGrid->setCurrentIndex(m_model->index(int(i), colDescription));
            return true;
        }
    }
    return false;
}

bool TPlanListFm::GetCanPrint() { return !m_model->Rows.empty(); }

void TPlanListFm::RefreshData()
{
    TChildForm::RefreshData();
    Reload();
}

void TPlanListFm::ApplyTheme()
{
    TChildForm::ApplyTheme();
    const QColor panel = ToQColor(CurrentScheme().ChildForm.PanelColor);
    // The colour shows because both panels have autoFillBackground set.
    for (QWidget *w : {pnlSearch, pnlBottom}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, panel);
        w->setPalette(pal);
    }
    ApplyGridColors(DBGrid);
}

// Remembers the cursor and scroll position, collects and sorts the rows, swaps them into the
// model, then restores the position and stores the check boxes. With no book open the grid ends up
// empty.
void TPlanListFm::Reload()
{
    const TPlanRow *current = CurrentRow();
    // Copied now because Reset below destroys the row that current points to.
    const int keepID = current ? current->ID : 0;
    const int keepType = current ? current->Type : 0;
    const int scroll = DBGrid->verticalScrollBar() ? DBGrid->verticalScrollBar()->value() : 0;
    const TDateTime today = planning::Today();

    std::vector<TPlanRow> rows;
    if (planning::BookOpen()) {
        QHash<int, TPlanFacts> facts;
        QSet<int> loanAccts;
        TLsQuery q;
        // Type 1 is a note and has no schedule, so only plans are fetched.
        if (q.OpenSQL(QStringLiteral("select ID,Cyc,Frequency,RepeatTimes,ExcutedTimes,EndFlag,AcctId,BeginDate from TBSchedule where [Type]>1"))) {
            for (; !q.Eof(); q.Next()) {
                TPlanFacts f;
                f.Cyc = q.FieldByName("Cyc")->AsInteger();
                f.Frequency = q.FieldByName("Frequency")->AsInteger();
                f.RepeatTimes = q.FieldByName("RepeatTimes")->AsInteger();
                f.ExcutedTimes = q.FieldByName("ExcutedTimes")->AsInteger();
                f.EndFlag = q.FieldByName("EndFlag")->AsBoolean();
                f.AcctId = q.FieldByName("AcctId")->AsInteger();
                f.BeginDate = q.FieldByName("BeginDate")->AsDateTime();
                facts.insert(q.FieldByName("ID")->AsInteger(), f);
            }
            q.Close();
        }
        // The loan accounts: a plan on one of them has its first occurrence one period after its
        // begin date.
        if (q.OpenSQL(QStringLiteral("select ID from TBStdAcct where AcctType=6"))) {
            for (; !q.Eof(); q.Next())
                loanAccts.insert(q.FieldByName("ID")->AsInteger());
            q.Close();
        }
        TDicList list;
        // The keyword filters only while the search is open. It is kept after closing, so
        // reopening the panel applies it again.
        const QString search = pnlSearch->isVisible() || btnSearch->isChecked() ? m_keyword : QString();
        if (list.OpenSchedulesAndDiary(cbIncludeDiary->isChecked(), cbIncludeEndPlan->isChecked(), true, search)) {
            TLsQuery *lq = list.Query;
            // A negative count would turn into a huge size_t, hence the floor of 0.
            rows.reserve(size_t(qMax(lq->RecordCount(), 0)));
            for (; !lq->Eof(); lq->Next()) {
                TPlanRow r;
                r.ID = lq->FieldByName("id")->AsInteger();
                r.AcctId = lq->FieldByName("Acctid")->AsInteger();
                r.Type = lq->FieldByName("type")->AsInteger();
                r.Description = lq->FieldByName("describe")->AsString();
                const TDateTime begin = lq->FieldByName("begindate")->AsDateTime();
                if (r.Type == 1) {
                    r.Day = std::floor(begin);
                    r.BeginDate = r.NextDate = jetdate::formatDate(r.Day);
                    // A note of today gets 0, one in three days 3; every earlier note gets the
                    // same PastNoteMargin.
                    r.DateMargin = r.Day >= today ? int(r.Day - today) : PastNoteMargin;
                } else {
                    const auto it = facts.constFind(r.ID);
                    // Without its schedule columns a plan has no dates or status to show, so it is
                    // left out.
                    if (it == facts.constEnd())
                        continue;
                    fillPlanRow(r, *it, it->AcctId > 0 && loanAccts.contains(it->AcctId), today);
                }
                rows.push_back(std::move(r));
            }
            lq->Close();
        }
    }
    // Being stable, the sort leaves rows of equal margin, such as all past notes, in the order of
    // the query.
    std::stable_sort(rows.begin(), rows.end(), [](const TPlanRow &a, const TPlanRow &b) { return a.DateMargin < b.DateMargin; });
    m_model->Reset(std::move(rows));
    // The old scroll position is set before a row is selected, since selecting may scroll further
    // to bring that row into view.
    if (DBGrid->verticalScrollBar())
        DBGrid->verticalScrollBar()->setValue(scroll);
    // Falls back to the first row when the former one is gone, for example deleted or filtered
    // out.
    if (!(keepID > 0 && SelectRow(keepID, keepType)) && !m_model->Rows.empty())
        DBGrid->setCurrentIndex(m_model->index(0, colDescription));
    // Whether printing is possible depends on there being rows, which may just have changed.
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
    if (TLsIniFile *ini = planning::IniFile())
        ini->WriteInteger(PlanListIniSection, QStringLiteral("Options"),
                          (cbIncludeDiary->isChecked() ? 1 : 0) | (cbIncludeEndPlan->isChecked() ? 2 : 0));
    // Called directly because a model reset clears the current index without a currentRowChanged
    // signal, and an empty list selects nothing afterwards.
    UpdateActions();
}

// Starts with the row commands all off and turns on what the current row permits, so with no row
// they stay off.
void TPlanListFm::UpdateActions()
{
    for (QAction *a : {actEdit, actDel, actExecute, actCancel, actEnd, actResume})
        a->setEnabled(false);
    actAddPlan->setEnabled(true);
    // A new note would not appear while notes are hidden, so adding one is tied to the check box.
    actAddDiary->setEnabled(cbIncludeDiary->isChecked());
    const TPlanRow *r = CurrentRow();
    if (!r)
        return;
    if (r->ID > 0 && r->Type != 1) {
        // A plan tied to an account can't be edited or deleted from this list, but skipping,
        // stopping and resuming stay open to it.
        const bool own = r->AcctId <= 0;
        actEdit->setEnabled(own);
        actDel->setEnabled(own);
        const bool running = r->PlanStatus != 2 && r->PlanStatus != 3;
        actCancel->setEnabled(running);
        actEnd->setEnabled(running);
        actResume->setEnabled(r->PlanStatus == 2);
        // Only type 3 carries a transaction that can be entered; a type 2 plan can merely be
        // skipped.
        actExecute->setEnabled(r->Type == 3 && running);
    } else {
        actEdit->setEnabled(r->ID > 0);
        actDel->setEnabled(r->ID > 0);
    }
}

void TPlanListFm::actAddPlanExecute()
{
    // AddPlan returns -1 when nothing was saved.
    if (TPlanDlg::AddPlan() >= 0)
        Reload();
}

void TPlanListFm::actAddDiaryExecute()
{
    if (EditDiaryOfDay(planning::Today()))
        Reload();
}

void TPlanListFm::actEditExecute()
{
    if (!actEdit->isEnabled())
        return;
    const TPlanRow *r = CurrentRow();
    if (!r)
        return;
    if (r->Type == 1) {
        // Notes are opened by their day, not by ID.
        if (EditDiaryOfDay(r->Day))
            Reload();
    } else if (TPlanDlg::EditPlan(r->ID) > 0) {
        Reload();
    }
}

void TPlanListFm::actDelExecute()
{
    const TPlanRow *r = CurrentRow();
    if (!r || !actDel->isEnabled())
        return;
    // Copies, so that nothing below depends on the row pointer while the question is on screen.
    const int id = r->ID;
    const int type = r->Type;
    if (!AskYesNo(QStringLiteral("您是否确定要删除该%1？").arg(type == 1 ? QStringLiteral("日记") : QStringLiteral("计划"))))
        return;
    // The lambda reports success as a bool; a value in said means that the deletion was refused
    // and holds the text to show.
    const auto said = RefusedWrite(QStringLiteral("删除失败！"), [&] {
        // The type picks the class: TPlanTrans handles a plan together with its transaction,
        // TSchedule a plan alone, and a note needs only its ID.
        if (type == 3) {
            TPlanTrans plan;
            return plan.Load(id) && plan.Delete();
        }
        if (type == 2) {
            TSchedule plan;
            return plan.Load(id) && plan.Delete();
        }
        TDiary note;
        note.ID = id;
        return note.Delete();
    });
    if (said) {
        planning::Refuse(*said);
        return;
    }
    Reload();
}

// Skipping marks the occurrence as executed on the plan alone; no transaction dialog opens.
void TPlanListFm::actCancelExecute()
{
    const TPlanRow *r = CurrentRow();
    if (!r || !actCancel->isEnabled())
        return;
    TSchedule plan;
    if (const auto said = RefusedWrite(QStringLiteral("跳过失败！"), [&] { return plan.Load(r->ID) && plan.MarkExecuted(); })) {
        planning::Refuse(*said);
        return;
    }
    Reload();
}

void TPlanListFm::actExecuteExecute()
{
    const TPlanRow *r = CurrentRow();
    if (!r || !actExecute->isEnabled())
        return;
    // Only a result of 1 leads to a reload.
    if (TTransDlgFm::ExecutePlan(r->ID) == 1)
        Reload();
}

void TPlanListFm::actEndExecute(bool End)
{
    const TPlanRow *r = CurrentRow();
    // One handler serves both commands, so it checks the action that matches the direction.
    if (!r || !(End ? actEnd : actResume)->isEnabled())
        return;
    // The plan row alone: its planned transaction stays as stored.
    TSchedule plan;
    // The whole plan is loaded first, so that saving it changes EndFlag and leaves the other
    // fields as they were.
    if (!plan.Load(r->ID)) {
        planning::Refuse(QStringLiteral("读取计划失败！"));
        return;
    }
    plan.EndFlag = End;
    if (const auto said = RefusedWrite(QStringLiteral("保存失败"), [&] { return plan.Save(); })) {
        planning::Refuse(*said);
        return;
    }
    Reload();
}

// Runs from btnSearch's toggled signal, and directly from btnFindClick when the panel is already
// open.
void TPlanListFm::ShowSearchPanel(bool Show)
{
    if (!Show) {
        pnlSearch->hide();
        // The button is up by now, so this reload drops the filter.
        Reload();
        return;
    }
    if (pnlSearch->isHidden()) {
        // It slides open, two pixels a step.
        const int target = pnlSearch->sizeHint().height();
        pnlSearch->setFixedHeight(2);
        pnlSearch->show();
        // For a target of 36 the heights run from 2 to 34 in 17 steps. repaint draws at once,
        // because control doesn't return to the event loop between steps. At most 39 steps run,
        // which ends the slide at 78 pixels.
        for (int step = 0, h = 2; step < 39 && h < target; ++step, h += 2) {
            pnlSearch->setFixedHeight(h);
            DBGrid->repaint();
        }
        // Sets the exact height, which the loop stops short of.
        pnlSearch->setFixedHeight(target);
    }
    edtKeyword->setFocus();
    lblInfo->setVisible(!m_keyword.isEmpty());
    Reload();
    lblInfo->setText(QStringLiteral("以下为包含关键字“%1”的记录").arg(edtKeyword->text()));
    // Only a search started by btnFindClick warns about an empty result; reopening the panel stays
    // quiet.
    if (m_warnEmpty && m_model->Rows.empty())
        planning::Refuse(QStringLiteral("对不起，没有找到满足条件的记录！"));
    m_warnEmpty = false;
}

void TPlanListFm::btnFindClick()
{
    // Keyword and warning flag must be set before the panel call, because the Reload inside it
    // reads the one and the check after it the other.
    m_keyword = edtKeyword->text().trimmed();
    edtKeyword->setText(m_keyword);
    m_warnEmpty = true;
    // If the button is up, checking it fires toggled, which calls ShowSearchPanel; either way the
    // search runs once.
    if (btnSearch->isChecked())
        ShowSearchPanel(true);
    else
        btnSearch->setChecked(true);
}

void TPlanListFm::PrintPage()
{
    PrintGrid(DBGrid, GetTitle(), {DateToChineseText(planning::Today())});
}
