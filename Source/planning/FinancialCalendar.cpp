#include "FinancialCalendar.h"
#include "RefusedWrite.h"

#include "CnCalendar.h"
#include "EditDiary.h"
#include "PlanUDG.h"
#include "PlanningKit.h"
#include "TransDlg.h"
#include "tvCalendar.h"

#include "ColorUnit.h"
#include "MainCtrl.h"
#include "PlainText.h"
#include "tvDatetimePicker.h"

#include "BusinessUT.h"
#include "DBAccess.h"
#include "Reminder.h"
#include "Schedule.h"
#include "tvUtils.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

enum NodeColumn { colText, colID, colType };

constexpr int GreyStruck = -0x808080;
constexpr int Red = 0x0000FF; // blue-green-red

// Cuts a text to at most MaxBytes bytes of GBK (two a Chinese character) without splitting one.
QString cutBytes(const QString &Text, int MaxBytes)
{
    int bytes = 0;
    for (int i = 0; i < Text.size(); ++i) {
        bytes += Text.at(i).unicode() < 0x80 ? 1 : 2;
        if (bytes > MaxBytes)
            return Text.left(i);
    }
    return Text;
}

// The note icon: a small sheet with lines, drawn here so the page needs no picture file.
QPixmap noteIcon()
{
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x80, 0x60, 0x20));
    p.setBrush(QColor(0xFF, 0xF3, 0xB0));
    p.drawRect(2, 1, 13, 15);
    p.setPen(QColor(0x90, 0x90, 0x90));
    for (int y = 5; y <= 13; y += 3)
        p.drawLine(5, y, 12, y);
    return pm;
}

int planColour(const RPlanDays &Plan, TDateTime Day)
{
    if (Plan.Type != 3)
        return 0;
    if (Plan.Finished || std::floor(Plan.NextDate) > Day)
        return GreyStruck;
    return Red;
}

} // namespace

TFinancialCalendarFm::TFinancialCalendarFm(QWidget *parent) : TChildForm(parent), m_dayList(std::make_unique<TDayList>())
{
    setObjectName(QStringLiteral("TFinancialCalendarFm"));
    setWindowTitle(GetTitle());

    QWidget *bar = ToolBar();
    RzDTPicker = new TLsDatetimePicker(bar);
    RzDTPicker->setObjectName(QStringLiteral("RzDTPicker"));
    RzDTPicker->setFixedWidth(110);
    bar->layout()->addWidget(RzDTPicker);
    auto tool = [bar](const char *Name, const QString &Text) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(Name));
        b->setText(Text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->layout()->addWidget(b);
        return b;
    };
    spFinance = tool("spFinance", QStringLiteral("财务计划"));
    sbPrevMonth = tool("sbPrevMonth", QStringLiteral("< 上一月"));
    sbNote = tool("sbNote", QStringLiteral("日记"));
    sbNextMonth = tool("sbNextMonth", QStringLiteral("下一月 >"));
    sbHowTo = tool("sbHowTo", QStringLiteral("如何做"));
    static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);

    auto *body = new QWidget(ClientArea());
    body->setObjectName(QStringLiteral("pnlBody"));
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(6);

    RzPanelLeft = new QWidget(body);
    RzPanelLeft->setObjectName(QStringLiteral("RzPanelLeft"));
    auto *left = new QVBoxLayout(RzPanelLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    RzPanelYearMonth = new QLabel(RzPanelLeft);
    RzPanelYearMonth->setObjectName(QStringLiteral("RzPanelYearMonth"));
    RzPanelYearMonth->setAlignment(Qt::AlignCenter);
    RzPanelYearMonth->setAutoFillBackground(true);
    RzPanelYearMonth->setMinimumHeight(28);
    QFont titleFont = RzPanelYearMonth->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 3);
    RzPanelYearMonth->setFont(titleFont);
    left->addWidget(RzPanelYearMonth);
    tvCalendar = new TtvCalendar(RzPanelLeft);
    tvCalendar->setObjectName(QStringLiteral("tvCalendar"));
    tvCalendar->NoteGlyph = noteIcon();
    tvCalendar->setMinimumSize(7 * 53, 7 * 35);
    tvCalendar->TodaySource = [] { return jetdate::toDate(planning::Today()); };
    left->addWidget(tvCalendar, 1);
    row->addWidget(RzPanelLeft, 3);

    PopupMenu = new QMenu(tvCalendar);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    QAction *miDiary = PopupMenu->addAction(QStringLiteral("日记"));
    miDiary->setObjectName(QStringLiteral("miDiary"));
    PopupMenu->setDefaultAction(miDiary);
    PopupMenu->addSeparator();
    QAction *miPrevMonth = PopupMenu->addAction(QStringLiteral("上一月"));
    miPrevMonth->setObjectName(QStringLiteral("miPrevMonth"));
    QAction *miNextMonth = PopupMenu->addAction(QStringLiteral("下一月"));
    miNextMonth->setObjectName(QStringLiteral("miNextMonth"));
    tvCalendar->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *right = new QWidget(body);
    right->setObjectName(QStringLiteral("pnlRight"));
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    RzPanelDesc = new QWidget(right);
    RzPanelDesc->setObjectName(QStringLiteral("RzPanelDesc"));
    RzPanelDesc->setAutoFillBackground(true);
    auto *desc = new QVBoxLayout(RzPanelDesc);
    desc->setContentsMargins(6, 6, 6, 6);
    RzLabel = new QLabel(RzPanelDesc);
    RzLabel->setObjectName(QStringLiteral("RzLabel"));
    RzLabel->setTextFormat(Qt::PlainText);
    desc->addWidget(RzLabel);
    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *Name, const QString &Text) {
        auto *b = new QPushButton(Text, RzPanelDesc);
        b->setObjectName(QString::fromLatin1(Name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    RzbtnAdd = button("RzbtnAdd", QStringLiteral("添加"));
    RzbtnEdit = button("RzbtnEdit", QStringLiteral("修改"));
    RzbtnDelete = button("RzbtnDelete", QStringLiteral("删除"));
    RzbtnExecutePlan = button("RzbtnExecutePlan", QStringLiteral("执行"));
    buttons->addStretch(1);
    desc->addLayout(buttons);
    rightColumn->addWidget(RzPanelDesc);
    dxTreeList = new QTreeWidget(right);
    dxTreeList->setObjectName(QStringLiteral("dxTreeList"));
    dxTreeList->setColumnCount(3);
    dxTreeList->setHeaderHidden(true);
    dxTreeList->setRootIsDecorated(false);
    dxTreeList->setColumnHidden(colID, true);
    dxTreeList->setColumnHidden(colType, true);
    rightColumn->addWidget(dxTreeList, 1);
    row->addWidget(right, 2);
    ClientArea()->layout()->addWidget(body);
    for (QPushButton *b : {RzbtnEdit, RzbtnDelete, RzbtnExecutePlan})
        b->setEnabled(false);

    connect(tvCalendar, &TtvCalendar::OnChange, this, [this] {
        if (!m_calendarMuted)
            tvCalendarChange(tvCalendar);
    });
    connect(tvCalendar, &TtvCalendar::OnMonthChange, this, [this] {
        if (isVisible()) {
            RefreshCalendar(0);
            tvCalendar->update();
        }
    });
    connect(tvCalendar, &TtvCalendar::OnShowNote, this, &TFinancialCalendarFm::tvCalendarShowNote);
    connect(tvCalendar, &TtvCalendar::OnDblClick, this, [this](const QPoint &Pos) {
        int c, r;
        if (tvCalendar->MouseToCell(Pos.x(), Pos.y(), c, r) && r >= 1)
            sbNoteClick();
    });
    connect(tvCalendar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &Pos) { PopupMenu->popup(tvCalendar->mapToGlobal(Pos)); });
    tvCalendar->installEventFilter(this);
    RzDTPicker->OnChange = [this](QObject *) {
        if (!m_pickerMuted)
            RzDTPickerChange();
    };
    connect(spFinance, &QToolButton::clicked, this, [] {
        if (MainCtrl)
            MainCtrl->ShowForm(QStringLiteral("TPlanListFm"), 0, false, 0);
    });
    connect(sbPrevMonth, &QToolButton::clicked, tvCalendar, &TtvCalendar::PrevMonth);
    connect(sbNextMonth, &QToolButton::clicked, tvCalendar, &TtvCalendar::NextMonth);
    connect(miPrevMonth, &QAction::triggered, tvCalendar, &TtvCalendar::PrevMonth);
    connect(miNextMonth, &QAction::triggered, tvCalendar, &TtvCalendar::NextMonth);
    connect(sbNote, &QToolButton::clicked, this, &TFinancialCalendarFm::sbNoteClick);
    connect(miDiary, &QAction::triggered, this, &TFinancialCalendarFm::sbNoteClick);
    connect(sbHowTo, &QToolButton::clicked, this, &TChildForm::ShowHelp);
    connect(RzbtnAdd, &QPushButton::clicked, this, &TFinancialCalendarFm::RzbtnAddClick);
    connect(RzbtnEdit, &QPushButton::clicked, this, &TFinancialCalendarFm::RzbtnEditClick);
    connect(RzbtnDelete, &QPushButton::clicked, this, &TFinancialCalendarFm::RzbtnDeleteClick);
    connect(RzbtnExecutePlan, &QPushButton::clicked, this, &TFinancialCalendarFm::RzbtnExecutePlanClick);
    connect(dxTreeList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *Current) { dxTreeListChangeNode(Current); });
    connect(dxTreeList, &QTreeWidget::itemDoubleClicked, this, [this] { RzbtnEditClick(); });

    m_pickerMuted = true;
    RzDTPicker->SetDate(planning::Today());
    m_pickerMuted = false;
    m_calendarMuted = true;
    tvCalendar->SetCalendarDate(planning::Today());
    m_calendarMuted = false;
    tvCalendarChange(nullptr);
}

TFinancialCalendarFm::~TFinancialCalendarFm() = default;

void TFinancialCalendarFm::RefreshData()
{
    TChildForm::RefreshData();
    RefreshCalendar(0);
    tvCalendar->update();
    tvCalendarChange(nullptr);
}

void TFinancialCalendarFm::ApplyTheme()
{
    TChildForm::ApplyTheme();
    const TColorScheme &scheme = CurrentScheme();
    const QColor panel = ToQColor(scheme.ChildForm.PanelColor);
    for (QWidget *w : {static_cast<QWidget *>(RzPanelYearMonth), RzPanelDesc}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, panel);
        w->setPalette(pal);
    }
    ApplyGridColors(dxTreeList);
    const TCalendarTheme &c = scheme.Calendar;
    tvCalendar->HeaderColor = ToQColor(c.HeaderColor);
    tvCalendar->TodayColor = ToQColor(c.TodayColor);
    tvCalendar->HighlightColor = ToQColor(c.HighlightColor);
    tvCalendar->CellColor = ToQColor(c.CellColor);
    tvCalendar->CellColor2 = ToQColor(c.CellColor2);
    tvCalendar->LineColor = ToQColor(0x83989F);
    tvCalendar->update();
}

void TFinancialCalendarFm::RefreshCalendar(int Day)
{
    Q_UNUSED(Day);
    ++m_refreshCount;
    tvCalendar->ClearSchedules();
    const int count = tvCalendar->Count();
    if (count <= 0 || !planning::BookOpen())
        return;
    const TDateTime first = tvCalendar->DateOfIndex(0);
    const TDateTime last = tvCalendar->DateOfIndex(count - 1);
    if (first <= 0 || last <= 0)
        return;

    // Notes, ordered by date: the first note of a day marks its cell (later notes of the same day
    // are passed over, so they do not stop the walk).
    if (m_dayList->QueryDiaries(first, last + 0.99998) > 0) {
        TLsQuery *q = m_dayList->Query;
        for (int i = 0; i < count && !q->Eof(); ++i) {
            const TDateTime cell = tvCalendar->DateOfIndex(i);
            while (!q->Eof() && std::floor(q->FieldByName("BeginDate")->AsDateTime()) < cell)
                q->Next();
            if (q->Eof())
                break;
            if (std::floor(q->FieldByName("BeginDate")->AsDateTime()) != cell) {
                tvCalendar->SetCellNote(i, -1);
                continue;
            }
            tvCalendar->SetCellNote(i, q->FieldByName("ID")->AsInteger());
            tvCalendar->AddCellLine(i, cutBytes(q->FieldByName("Content")->AsString(), 1024), 0);
            q->Next();
        }
        q->Close();
    }

    // Plans, matched by date.
    const QList<RPlanDays> plans = TDayList::GetPlanDays(first, last);
    if (!plans.isEmpty())
        for (int i = 0; i < count; ++i) {
            const TDateTime cell = tvCalendar->DateOfIndex(i);
            QStringList lines;
            QList<int> colours;
            for (const RPlanDays &plan : plans)
                if (plan.Dates.contains(cell)) {
                    lines << plan.Describe;
                    colours << planColour(plan, cell);
                }
            tvCalendar->SetCellLines(i, lines, colours);
        }

    // Accounts that mature.
    if (BookReminder) {
        const QList<TReminder::RMaturity> maturities = BookReminder->GetMaturityDays(first, last);
        for (int i = 0; i < count; ++i) {
            const TDateTime cell = tvCalendar->DateOfIndex(i);
            for (const TReminder::RMaturity &m : maturities)
                if (m.Date == cell)
                    tvCalendar->AddCellLine(i, m.Text(), 0);
        }
    }
}

void TFinancialCalendarFm::tvCalendarChange(QObject *Sender)
{
    if (Sender) {
        m_pickerMuted = true;
        RzDTPicker->SetDate(tvCalendar->CalendarDate());
        m_pickerMuted = false;
    }
    RzPanelYearMonth->setText(QStringLiteral("%1 年 %2 月").arg(tvCalendar->Year()).arg(tvCalendar->Month()));
    RzLabel->setText(DateToChineseText(tvCalendar->CalendarDate()) + QStringLiteral("的财务计划"));
    FillDayList();
}

void TFinancialCalendarFm::RzDTPickerChange()
{
    const TDateTime d = RzDTPicker->Date();
    if (!jetdate::isValidDate(d))
        return;
    m_calendarMuted = true;
    tvCalendar->SetCalendarDate(d);
    m_calendarMuted = false;
    tvCalendarChange(nullptr);
}

void TFinancialCalendarFm::FillDayList()
{
    dxTreeList->setUpdatesEnabled(false);
    {
        const QSignalBlocker block(dxTreeList);
        dxTreeList->clear();
    }
    if (planning::BookOpen()) {
        const TDateTime day = std::floor(tvCalendar->CalendarDate());
        auto add = [this](const QString &Text, int ID, int Type) {
            auto *node = new QTreeWidgetItem(dxTreeList);
            node->setText(colText, Text);
            node->setText(colID, QString::number(ID));
            node->setText(colType, QString::number(Type));
        };
        for (const RPlanDays &plan : TDayList::GetPlanDays(day, day))
            add(plan.Describe, plan.ID, plan.Type);
        if (BookReminder)
            for (const TReminder::RMaturity &m : BookReminder->GetMaturityDays(day, day))
                add(m.Text(), -1, -1);
    }
    dxTreeList->setUpdatesEnabled(true);
    QTreeWidgetItem *first = dxTreeList->topLevelItem(0);
    {
        const QSignalBlocker block(dxTreeList);
        dxTreeList->setCurrentItem(first);
    }
    dxTreeListChangeNode(first);
}

void TFinancialCalendarFm::dxTreeListChangeNode(QTreeWidgetItem *Node)
{
    const int id = Node ? Node->text(colID).toInt() : 0;
    const int type = Node ? Node->text(colType).toInt() : 0;
    RzbtnEdit->setEnabled(id > 0);
    RzbtnDelete->setEnabled(id > 0);
    RzbtnExecutePlan->setEnabled(id > 0 && type == 3);
}

void TFinancialCalendarFm::afterChange()
{
    RefreshCalendar(0);
    tvCalendar->update();
    FillDayList();
}

void TFinancialCalendarFm::RzbtnAddClick()
{
    if (TPlanDlg::AddPlanOnDate(std::floor(tvCalendar->CalendarDate())) > 0)
        afterChange();
}

void TFinancialCalendarFm::RzbtnEditClick()
{
    QTreeWidgetItem *node = dxTreeList->currentItem();
    if (!node || !RzbtnEdit->isEnabled())
        return;
    if (TPlanDlg::EditPlan(node->text(colID).toInt()) > 0)
        afterChange();
}

void TFinancialCalendarFm::RzbtnDeleteClick()
{
    QTreeWidgetItem *node = dxTreeList->currentItem();
    if (!node || !RzbtnEdit->isEnabled())
        return;
    const int id = node->text(colID).toInt();
    const bool planned = node->text(colType).toInt() == 3;
    if (!AskYesNo(planned ? QStringLiteral("您是否真的要删除此计划？") : QStringLiteral("您是否真的要删除此提醒？")))
        return;
    const auto said = RefusedWrite(QStringLiteral("删除失败！"), [&] {
        if (planned) {
            TPlanTrans plan;
            return plan.Load(id) && plan.Delete();
        }
        TSchedule plan;
        return plan.Load(id) && plan.Delete();
    });
    if (said) {
        planning::Refuse(*said);
        return;
    }
    afterChange();
}

void TFinancialCalendarFm::RzbtnExecutePlanClick()
{
    QTreeWidgetItem *node = dxTreeList->currentItem();
    if (!node || !RzbtnEdit->isEnabled() || node->text(colType).toInt() != 3)
        return;
    if (TTransDlgFm::ExecutePlan(node->text(colID).toInt()) > 0)
        afterChange();
}

void TFinancialCalendarFm::sbNoteClick()
{
    if (EditDiaryOfDay(std::floor(tvCalendar->CalendarDate()))) {
        RefreshCalendar(0);
        tvCalendar->update();
    }
}

void TFinancialCalendarFm::tvCalendarShowNote(int NoteID)
{
    if (EditDiary(NoteID, std::floor(tvCalendar->CalendarDate()))) {
        RefreshCalendar(0);
        tvCalendar->update();
    }
}

QString TFinancialCalendarFm::DayHint(int ACol, int ARow) const
{
    const QDate date = tvCalendar->CellQDate(ACol, ARow);
    if (!date.isValid())
        return {};
    const TDateTime d = jetdate::fromDate(date);
    QStringList lines;
    lines << DateToChineseText(d) << cncalendar::WeekdayName(d);
    if (date.year() >= cncalendar::FirstYear && date.year() <= cncalendar::LastYear) {
        quint16 ly = 0, lm = 0, ld = 0;
        cncalendar::SolarToLunar(date.year(), date.month(), date.day(), ly, lm, ld);
        lines << QStringLiteral("农历") + cncalendar::GanZhiYearName(ly) + cncalendar::LunarMonthName(lm, true) +
                     cncalendar::LunarDayName(ld);
    }
    QStringList extra;
    QStringList schedule;
    tvCalendar->GetCellLines(ACol, ARow, schedule);
    for (const QString &line : schedule)
        if (!line.isEmpty())
            extra << cutBytes(line, 80);
    QString note = tvCalendar->GetCellNote(ACol, ARow).trimmed();
    note.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    while (note.contains(QStringLiteral("  ")))
        note.replace(QStringLiteral("  "), QStringLiteral(" "));
    if (!note.isEmpty())
        extra << cutBytes(note, 80);
    if (!extra.isEmpty())
        lines << QString() << extra; // an empty line between the day and what is on it
    return lines.join(QLatin1Char('\r'));
}

bool TFinancialCalendarFm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == tvCalendar && Event->type() == QEvent::MouseMove)
        calendarMouseMove(static_cast<QMouseEvent *>(Event)->position().toPoint());
    return TChildForm::eventFilter(Watched, Event);
}

void TFinancialCalendarFm::calendarMouseMove(const QPoint &Pos)
{
    int c, r;
    tvCalendar->MouseToCell(Pos.x(), Pos.y(), c, r);
    // The calendar works out the icon flag after its filter has run: ask it directly.
    bool icon = false;
    if (r >= 1 && tvCalendar->IconFits() && tvCalendar->ScheduleAt(c, r).NoteID > 0) {
        const QRect area = tvCalendar->IconRect(tvCalendar->CellRect(c, r));
        icon = Pos.x() > area.left() && Pos.x() < area.left() + area.width() && Pos.y() > area.top() &&
               Pos.y() < area.top() + area.height();
    }
    QString hint;
    if (icon)
        hint = tvCalendar->GetCellNote(c, r);
    else if (c >= 0 && r >= 1)
        hint = DayHint(c, r);
    if (c != m_hintCol || r != m_hintRow || icon != m_hintIcon) {
        m_hintCol = c;
        m_hintRow = r;
        m_hintIcon = icon;
        QString shown = hint;
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // Plan names and notes are the user's text, shown as typed.
        QToolTip::showText(tvCalendar->mapToGlobal(Pos), ui::PlainToolTip(shown), tvCalendar);
    }
}
