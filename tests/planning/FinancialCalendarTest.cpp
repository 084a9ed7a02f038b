// The financial calendar page on a book: plan lines coloured by state, maturing accounts, notes,
// the day list and its buttons, the day hint, moving by the date edit, and the program's ways in.
#include "PlanningFixture.h"
#include "../common/PlainTextCheck.h"

#include "../model/PlanRows.h"
#include "ColorUnit.h"
#include "EditDiary.h"
#include "Diary.h"
#include "FinancialCalendar.h"
#include "TransDlg.h"
#include "tvCalendar.h"

#include "MainCtrl.h"
#include "MainUnit.h"
#include "PageTable.h"
#include "PlanningEntries.h"
#include "Reminder.h"
#include "Schedule.h"
#include "tvDatetimePicker.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace fincalendar_test {
namespace {

using namespace plantest;

// Runs the financial calendar page against a test book in which today is fixed at 15 March 2024.
// Tests put plans, deposits and notes in the book, show the page, which refreshes it, and then
// compare the calendar's cells, the day list and the hints with what was stored. Actions go
// through real clicks or the page's handlers, and dialogs they open are answered by callbacks
// registered with whenModal beforehand. The last tests reach the page through the page table, the
// controller and the main window. The hooks are global, so the fixture saves them before each test
// and restores them afterwards.
class FinancialCalendarTest : public PlanningTest
{
protected:
    // The base fixture must be ready first. A fatal failure in it ends only its own SetUp, so it
    // has to be asked for here before going on.
    void SetUp() override
    {
        PlanningTest::SetUp();
        if (HasFatalFailure())
            return;
        // A fixed today makes the month shown and the day first selected the same on every run;
        // the dates in the tests below rely on it.
        planning::TodaySource() = [] { return day(2024, 3, 15); };
        // These copies are taken before a test can call InstallPlanning, so TearDown can undo
        // whatever it registers.
        m_commands = TMainForm::Hooks().Commands;
        m_hooks = PlanningHooks();
    }
    // Restores the hooks before the base fixture is taken down, so a later test does not start
    // with commands installed by this one.
    void TearDown() override
    {
        PlanningHooks() = m_hooks;
        TMainForm::Hooks().Commands = m_commands;
        PlanningTest::TearDown();
    }
    // The cell of a date in the month shown.
    static int indexOf(const TtvCalendar &Cal, TDateTime Day)
    {
        // Returns the cell's running index, counted row by row, or -1 if the grid shown does not
        // hold the date.
        for (int i = 0; i < Cal.Count(); ++i)
            if (Cal.DateOfIndex(i) == Day)
                return i;
        return -1;
    }
    // Turns the running index into a column from 0 and a row from 1: index 16 gives column 2, row
    // 3. The day must be in the grid shown, since -1 would give column -1. The result refers to
    // the calendar's own data, so tests call this again after a refresh.
    static const TScheduleItem &item(const TtvCalendar &Cal, TDateTime Day)
    {
        const int i = indexOf(Cal, Day);
        return Cal.ScheduleAt(i % 7, i / 7 + 1);
    }
    // Gives the page a real size and lets pending events run before filling it, so cell and icon
    // rectangles can be used for mouse tests.
    static void show(TFinancialCalendarFm &Page)
    {
        Page.resize(1000, 600);
        Page.show();
        pump();
        Page.RefreshData();
    }
    // Stores an account and its deposit row, which are tied together by AcctID. The new ID is read
    // back as the highest one in the table, so it must be read right after the insert.
    int addDeposit(const QString &Name, TDateTime End)
    {
        exec(QStringLiteral("insert into TBStdAcct (Name,AcctType,CurrType,Finished,WriteOff) values('%1',5,1,0,0)").arg(Name));
        const QString id = value(QStringLiteral("select max(ID) as M from TBStdAcct"), QStringLiteral("M"));
        exec(QStringLiteral("insert into TBDepositAcct (AcctID,EndDate,RemindFlag) values(%1,#%2#,0)").arg(id, jetdate::formatDate(End)));
        return id.toInt();
    }

private:
    QHash<QString, std::function<void()>> m_commands;
    TPlanningHooks m_hooks;
};

TEST_F(FinancialCalendarTest, PlanLinesByStateAndOnlyOnTheirOwnDays)
{
    // Three weekly occurrences, two of them executed: the first two grey struck out, the third red.
    addPlan(QStringLiteral("交房租"), 3, TSchedule::CycDay, 7, day(2024, 3, 5), 3, 2);
    addPlan(QStringLiteral("提醒"), 2, TSchedule::CycOnce, 0, day(2024, 3, 12), 1);
    // A plan whose name holds another day's date is shown on its own day only.
    addPlan(QStringLiteral("2024-03-05 还款"), 2, TSchedule::CycOnce, 0, day(2024, 3, 20), 1);
    TFinancialCalendarFm page;
    show(page);
    const TtvCalendar &cal = *page.tvCalendar;
    // Expected lines and colours by day of March. A negative colour means struck out, so -0x808080
    // is grey with a line through it; 255 is red and 0 is black. The plan starts on the 5th and
    // repeats every 7 days, giving the 5th, 12th and 19th, and with two executed only the 19th is
    // still red.
    const struct
    {
        int d;
        QStringList lines;
        QList<int> colours;
    } cells[] = {
        {5, {QStringLiteral("交房租")}, {-0x808080}},
        {12, {QStringLiteral("交房租"), QStringLiteral("提醒")}, {-0x808080, 0}},
        {19, {QStringLiteral("交房租")}, {255}},
        {20, {QStringLiteral("2024-03-05 还款")}, {0}},
        {6, {}, {}},
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(c.d);
        const TScheduleItem &it = item(cal, day(2024, 3, c.d));
        QStringList lines = it.Lines;
        // The number of lines is compared too, so a line that does not belong fails the test, such
        // as the plan named after 5 March turning up on the 5th.
        EXPECT_EQ(lines.size(), c.lines.size());
        for (const QString &l : c.lines)
            EXPECT_TRUE(lines.contains(l)) << qPrintable(l);
        // Lines and Colors run in parallel, so a colour is looked up at its line's position and
        // the order of lines within a cell does not matter. A missing line would read as 0 here,
        // which is why the lines are checked first.
        for (int i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(it.Colors.value(lines.indexOf(c.lines[i])), c.colours[i]);
    }
    shot(&page, QStringLiteral("FinancialCalendar"));
}

// The second of three occurrences executed through the day list's button and the entry dialog.
TEST_F(FinancialCalendarTest, ExecutingThePlanGreysItsDaysUpToTheNextOne)
{
    const int id = storeExpensePlan(QStringLiteral("交房租"), TSchedule::CycDay, 7, day(2024, 3, 5), 3, -1500, false);
    ASSERT_GT(id, 0);
    {
        // Executes the first occurrence directly on the plan, which leaves the 12th as the next
        // one due.
        TSchedule plan;
        ASSERT_TRUE(plan.Load(id));
        ASSERT_TRUE(plan.MarkExecuted());
    }
    TFinancialCalendarFm page;
    show(page);
    const TtvCalendar &cal = *page.tvCalendar;
    EXPECT_EQ(item(cal, day(2024, 3, 12)).Colors, QList<int>{255});
    page.RzDTPicker->setText(QStringLiteral("2024-03-12"));
    // The handler is called directly after the text is set, so the day list is that of the 12th
    // when the next line reads it.
    page.RzDTPickerChange();
    ASSERT_EQ(page.dxTreeList->topLevelItemCount(), 1);
    ASSERT_TRUE(page.RzbtnExecutePlan->isEnabled());
    QString title;
    // Must be registered before the click: the entry dialog is modal, so click() does not return
    // until this callback has closed it.
    whenModal<TTransDlgFm>([&](TTransDlgFm *d) {
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        d->btnSaveNew()->click();
    });
    page.RzbtnExecutePlan->click();
    pump();
    EXPECT_TRUE(title.startsWith(QStringLiteral("执行收支计划-"))) << qPrintable(title);
    EXPECT_TRUE(boxes.empty()) << qPrintable(boxTexts().join(QLatin1Char('/')));
    // One execution was stored above and one through the dialog, so the count is 2 and red moves
    // on from the 12th to the 19th.
    EXPECT_EQ(value(QStringLiteral("select ExcutedTimes from TBSchedule where ID=%1").arg(id), QStringLiteral("ExcutedTimes")),
              QStringLiteral("2"));
    EXPECT_EQ(item(cal, day(2024, 3, 5)).Colors, QList<int>{-0x808080});
    EXPECT_EQ(item(cal, day(2024, 3, 12)).Colors, QList<int>{-0x808080});
    EXPECT_EQ(item(cal, day(2024, 3, 19)).Colors, QList<int>{255});
    EXPECT_EQ(item(cal, day(2024, 3, 19)).Lines, QStringList{QStringLiteral("交房租")});
    // The execution made directly on the plan left no transaction; the one saved in the dialog is
    // the only row.
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 1);
}

TEST_F(FinancialCalendarTest, AMaturingDepositShowsInItsCellAndAsADisabledNode)
{
    addDeposit(QStringLiteral("定期一年"), day(2024, 3, 18));
    // The plan falls on the day the deposit matures, so one cell and one list hold both kinds of
    // entry.
    const int plan = addPlan(QStringLiteral("买保险"), 3, TSchedule::CycOnce, 0, day(2024, 3, 18), 1);
    TFinancialCalendarFm page;
    show(page);
    EXPECT_TRUE(item(*page.tvCalendar, day(2024, 3, 18)).Lines.contains(QStringLiteral("账户“定期一年”到期")));
    page.RzDTPicker->setText(QStringLiteral("2024-03-18"));
    page.RzDTPickerChange();
    ASSERT_EQ(page.dxTreeList->topLevelItemCount(), 2);
    EXPECT_EQ(page.RzLabel->text(), QStringLiteral("2024年3月18日的财务计划"));
    // The plan node first: all buttons; the maturity node: none but add.
    EXPECT_TRUE(page.RzbtnEdit->isEnabled());
    EXPECT_TRUE(page.RzbtnDelete->isEnabled());
    EXPECT_TRUE(page.RzbtnExecutePlan->isEnabled());
    // A maturity comes from the account and is not a plan, so selecting it must turn off editing,
    // deleting and executing but leave adding on.
    page.dxTreeList->setCurrentItem(page.dxTreeList->topLevelItem(1));
    EXPECT_EQ(page.dxTreeList->topLevelItem(1)->text(0), QStringLiteral("账户“定期一年”到期"));
    EXPECT_FALSE(page.RzbtnEdit->isEnabled());
    EXPECT_FALSE(page.RzbtnDelete->isEnabled());
    EXPECT_FALSE(page.RzbtnExecutePlan->isEnabled());
    EXPECT_TRUE(page.RzbtnAdd->isEnabled());
    // A disabled button ignores click(), so the handler is called directly to show that it checks
    // the selected node itself.
    page.RzbtnDeleteClick(); // nothing happens on a maturity
    EXPECT_TRUE(boxes.empty());

    // Deleting the plan asks, removes it and refreshes the cell and the list.
    page.dxTreeList->setCurrentItem(page.dxTreeList->topLevelItem(0));
    // The single answer is used up by the first question, so the plan survives it. The second
    // click gets the fixture's default answer, which lets the deletion go through.
    answers = {IDNO};
    page.RzbtnDelete->click();
    EXPECT_EQ(planCount(), 1);
    page.RzbtnDelete->click();
    EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("您是否真的要删除此计划？"), QStringLiteral("您是否真的要删除此计划？")}));
    EXPECT_EQ(count(QStringLiteral("from TBSchedule where ID=%1").arg(plan)), 0);
    // The maturity node is left, as deleting the plan does not touch the deposit.
    EXPECT_EQ(page.dxTreeList->topLevelItemCount(), 1);
    EXPECT_FALSE(item(*page.tvCalendar, day(2024, 3, 18)).Lines.contains(QStringLiteral("买保险")));
}

TEST_F(FinancialCalendarTest, AReminderIsDeletedWithItsOwnQuestion)
{
    addPlan(QStringLiteral("交电费"), 2, TSchedule::CycOnce, 0, day(2024, 3, 15), 1);
    TFinancialCalendarFm page;
    show(page);
    // The reminder is on today's date, which the page selects at the start, so the list is filled
    // without using the date edit.
    ASSERT_EQ(page.dxTreeList->topLevelItemCount(), 1);
    // A reminder has nothing to enter in the book, so it can be edited and deleted but not
    // executed.
    EXPECT_FALSE(page.RzbtnExecutePlan->isEnabled());
    page.RzbtnDelete->click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("您是否真的要删除此提醒？")});
    EXPECT_EQ(planCount(), 0);
    EXPECT_EQ(page.dxTreeList->topLevelItemCount(), 0);
    EXPECT_FALSE(page.RzbtnEdit->isEnabled());
}

TEST_F(FinancialCalendarTest, NotesShowTheirIconAndTheIconOpensTheNote)
{
    // The two notes of the 14th are stored at 12:00 and 16:48. The cell takes the earlier one for
    // its icon and text.
    const int note = addNote(QStringLiteral("今天去银行办了定期"), day(2024, 3, 14) + 0.5);
    addNote(QStringLiteral("同一天的第二篇"), day(2024, 3, 14) + 0.7);
    const int later = addNote(QStringLiteral("月底对账"), day(2024, 3, 30));
    addPlan(QStringLiteral("还信用卡"), 2, TSchedule::CycOnce, 0, day(2024, 3, 14), 1);
    TFinancialCalendarFm page;
    show(page);
    TtvCalendar &cal = *page.tvCalendar;
    const TScheduleItem &it = item(cal, day(2024, 3, 14));
    EXPECT_EQ(it.NoteID, note);
    // The note's text comes before the plan's line in the cell.
    EXPECT_EQ(it.Lines, (QStringList{QStringLiteral("今天去银行办了定期"), QStringLiteral("还信用卡")}));
    EXPECT_EQ(item(cal, day(2024, 3, 30)).NoteID, later); // a second note of a day does not stop the walk
    EXPECT_EQ(item(cal, day(2024, 3, 13)).NoteID, -1);

    const int i = indexOf(cal, day(2024, 3, 14));
    // The icon's rectangle is worked out from its cell, so the click lands on the icon and not on
    // the rest of the day.
    const QRect icon = cal.IconRect(cal.CellRect(i % 7, i / 7 + 1));
    int opened = 0;
    whenModal<QDialog>([&](QDialog *d) {
        if (d) {
            ++opened;
            d->reject();
        }
    });
    QTest::mouseClick(&cal, Qt::LeftButton, {}, icon.center());
    pump();
    EXPECT_EQ(opened, 1);
    // In the hint the order is the other way round from the cell: the note is the last part, after
    // the day's plan.
    EXPECT_EQ(page.DayHint(i % 7, i / 7 + 1).split(QLatin1Char('\r')).last(), QStringLiteral("今天去银行办了定期"));
    shot(&page, QStringLiteral("FinancialCalendarNotes"));
}

// A note is the user's text: the tip over its icon shows it as typed, never as markup.
TEST_F(FinancialCalendarTest, ANotesTipShowsItAsTyped)
{
    TDiary note;
    note.Clear();
    note.TheDate = day(2024, 3, 14) + 0.5;
    // The bold and image tags would vanish from a tip that read its text as markup, so this
    // content shows the difference.
    note.Content = QStringLiteral("<b>房租</b><img src=x>");
    ASSERT_TRUE(note.Save());
    TFinancialCalendarFm page;
    show(page);
    TtvCalendar &cal = *page.tvCalendar;
    const int i = indexOf(cal, day(2024, 3, 14));
    ASSERT_GE(i, 0);
    // Without room for the icon there would be nothing to point at, so the test stops here and
    // does not blame the tip.
    ASSERT_TRUE(cal.IconFits());
    const QRect icon = cal.IconRect(cal.CellRect(i % 7, i / 7 + 1));
    QTest::mouseMove(&cal, icon.center());
    pump();
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(plaintext::TipShowsAsTyped(QToolTip::text(), note.Content));
    // The tip window belongs to the whole application, so it is hidden here and cannot be taken
    // for the tip of a later test.
    QToolTip::hideText();
}

TEST_F(FinancialCalendarTest, TheDayHint)
{
    addPlan(QStringLiteral("交学费"), 2, TSchedule::CycOnce, 0, day(2024, 3, 15), 1);
    TFinancialCalendarFm page;
    show(page);
    const TtvCalendar &cal = *page.tvCalendar;
    const int i = indexOf(cal, day(2024, 3, 15)), j = indexOf(cal, day(2024, 3, 16));
    // The parts are separated by carriage returns, with an empty one before the plans. The 16th
    // has no plan, so its hint ends at the lunar date without that gap.
    EXPECT_EQ(page.DayHint(i % 7, i / 7 + 1),
              QStringLiteral("2024年3月15日\r星期五\r农历甲辰年(龙)二月初六\r\r交学费"));
    EXPECT_EQ(page.DayHint(j % 7, j / 7 + 1), QStringLiteral("2024年3月16日\r星期六\r农历甲辰年(龙)二月初七"));
    // This day comes before the lunar new year of 1901, so it still belongs to the lunar year
    // 1900. The hint then gives the lunar month and day without a year name or animal.
    page.RzDTPicker->setText(QStringLiteral("1901-01-10"));
    page.RzDTPickerChange();
    const int k = indexOf(cal, day(1901, 1, 10));
    ASSERT_GE(k, 0);
    EXPECT_EQ(page.DayHint(k % 7, k / 7 + 1), QStringLiteral("1901年1月10日\r星期四\r农历冬月二十"));
}

TEST_F(FinancialCalendarTest, ADateInAnotherMonthMovesAndRefreshesOnce)
{
    TFinancialCalendarFm page;
    show(page);
    // Only the difference from this count matters, since showing the page has already refreshed
    // it.
    const int before = page.RefreshCount();
    page.RzDTPicker->setText(QStringLiteral("2024-05-20"));
    page.RzDTPickerChange();
    EXPECT_EQ(page.RefreshCount(), before + 1);
    EXPECT_EQ(page.tvCalendar->Month(), 5);
    EXPECT_EQ(page.RzPanelYearMonth->text(), QStringLiteral("2024 年 5 月"));
    page.RzDTPicker->setText(QStringLiteral("2024-05-21")); // same month: no refill
    page.RzDTPickerChange();
    EXPECT_EQ(page.RefreshCount(), before + 1);
    page.RzDTPicker->setText(QStringLiteral("2024-02-30")); // no day: nothing moves
    page.RzDTPickerChange();
    EXPECT_EQ(page.tvCalendar->CalendarQDate(), QDate(2024, 5, 21));
    // The month buttons keep the day of the month, so 21 May becomes 21 June, and the date edit
    // follows the calendar.
    page.sbNextMonth->click();
    EXPECT_EQ(page.tvCalendar->CalendarQDate(), QDate(2024, 6, 21));
    EXPECT_EQ(page.RzDTPicker->Date(), day(2024, 6, 21));
    page.sbPrevMonth->click();
    page.sbPrevMonth->click();
    EXPECT_EQ(page.tvCalendar->CalendarQDate(), QDate(2024, 4, 21));
}

TEST_F(FinancialCalendarTest, ThePageIsRegisteredAndTodaysNoteRefreshesIt)
{
    // Registers the page class under its name; the lookup below and ShowForm both find the page by
    // that name.
    InstallPlanning();
    ASSERT_TRUE(bool(pagetable::FindPageClass(QStringLiteral("TFinancialCalendarFm"))));
    // The entry in the page table is a function that makes a new page, and the unique_ptr owns the
    // result.
    std::unique_ptr<TChildForm> made(pagetable::FindPageClass(QStringLiteral("TFinancialCalendarFm"))());
    auto *page = qobject_cast<TFinancialCalendarFm *>(made.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTitle(), QStringLiteral("财务日历"));
    made.reset();

    // Shown by the controller, as the menu, tool bar and status panel show it.
    QWidget client;
    // The client widget is declared before the controller, so it is destroyed after it and
    // outlives the pages shown in it.
    TMainCtrl ctrl(nullptr, nullptr, &client);
    ASSERT_TRUE(ctrl.ShowForm(QStringLiteral("TFinancialCalendarFm"), 0, false, 0));
    auto *shown = qobject_cast<TFinancialCalendarFm *>(ctrl.CurrentPage.data());
    ASSERT_NE(shown, nullptr);
    shown->RefreshData();
    // No note exists yet, so the ID found after the command can only come from the note typed in
    // the dialog.
    EXPECT_EQ(item(*shown->tvCalendar, day(2024, 3, 15)).NoteID, -1);
    whenModal<TEditDiaryFm>([](TEditDiaryFm *d) {
        ASSERT_NE(d, nullptr);
        d->RzMemo->setPlainText(QStringLiteral("今天记了一笔"));
        d->RzBtnSaveClick();
    });
    // Runs the status panel's command from the hook table by name, without a main window. The page
    // already shown must pick up the new note without a call to RefreshData.
    TMainForm::Hooks().Commands.value(QStringLiteral("RzGlyphStatus1"))();
    pump();
    EXPECT_GT(item(*shown->tvCalendar, day(2024, 3, 15)).NoteID, 0);
    EXPECT_EQ(shown->tvCalendar->GetCellNote(indexOf(*shown->tvCalendar, day(2024, 3, 15)) % 7,
                                             indexOf(*shown->tvCalendar, day(2024, 3, 15)) / 7 + 1),
              QStringLiteral("今天记了一笔"));
}

// A double click on a day, the 日记 button and the menu's 日记 open the chosen day's note; the theme
// gives the calendar its colours.
TEST_F(FinancialCalendarTest, TheDiaryFromTheCalendarAndTheThemesColours)
{
    TFinancialCalendarFm page;
    show(page);
    TtvCalendar &cal = *page.tvCalendar;
    const int i = indexOf(cal, day(2024, 3, 20));
    const QRect cell = cal.CellRect(i % 7, i / 7 + 1);
    // A single click selects the day first, so the later steps work on the 20th and not on today.
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(cal.CalendarQDate(), QDate(2024, 3, 20));
    whenModal<TEditDiaryFm>([](TEditDiaryFm *d) {
        ASSERT_NE(d, nullptr);
        d->RzMemo->setPlainText(QStringLiteral("春分"));
        d->RzBtnSaveClick();
    });
    QTest::mouseDClick(&cal, Qt::LeftButton, {}, cell.center());
    pump();
    EXPECT_GT(item(cal, day(2024, 3, 20)).NoteID, 0);
    // Counts the dialogs opened by the button and the menu. The text check inside a callback would
    // not run at all if no dialog came, so the count is what proves both opened.
    int opened = 0;
    whenModal<TEditDiaryFm>([&](TEditDiaryFm *d) {
        if (d) {
            ++opened;
            EXPECT_EQ(d->RzMemo->toPlainText(), QStringLiteral("春分"));
            d->reject();
        }
    });
    page.sbNote->click();
    pump();
    QAction *miDiary = page.PopupMenu->findChild<QAction *>(QStringLiteral("miDiary"));
    ASSERT_NE(miDiary, nullptr);
    whenModal<TEditDiaryFm>([&](TEditDiaryFm *d) {
        if (d) {
            ++opened;
            d->reject();
        }
    });
    miDiary->trigger();
    pump();
    EXPECT_EQ(opened, 2);

    page.ApplyTheme();
    EXPECT_EQ(cal.HeaderColor, ToQColor(CurrentScheme().Calendar.HeaderColor));
    EXPECT_EQ(cal.CellColor2, ToQColor(CurrentScheme().Calendar.CellColor2));
    // The line colour is compared with a fixed value, unlike the header and cell colours, which
    // come from the current scheme.
    EXPECT_EQ(cal.LineColor, ToQColor(0x83989F));
}

// The menu item, the tool bar button and the status panel of the main window show the page.
TEST_F(FinancialCalendarTest, TheMainWindowsThreeWaysIn)
{
    // Installed before the main window is built, so its menu item, button and panel find their
    // commands when the form sets them up or runs them.
    InstallPlanning();
    TMainForm form;
    ASSERT_NE(MainCtrl, nullptr);
    // Asks the controller afresh at each call, since the current page changes; it gives null when
    // another kind of page is shown.
    auto shownPage = [] { return MainCtrl ? qobject_cast<TFinancialCalendarFm *>(MainCtrl->CurrentPage.data()) : nullptr; };
    QAction *item = form.findChild<QAction *>(QStringLiteral("mmiFinancialCalendar"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    item->trigger();
    pump();
    EXPECT_NE(shownPage(), nullptr);
    for (const char *name : {"RzTBPlan", "RzGlyphStatus3"}) {
        // Switches to another page first. Otherwise the calendar left over from the previous way
        // in would let this one pass without doing anything.
        MainCtrl->ShowForm(QStringLiteral("TPlanListFm"), 0, false, 0);
        pump();
        ASSERT_EQ(shownPage(), nullptr) << name;
        auto *button = form.findChild<QAbstractButton *>(QString::fromLatin1(name));
        // The name may belong to a button or to an action, so the action is looked up when no
        // button has it, and either one is triggered.
        QAction *action = button ? nullptr : form.findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_TRUE(button || action) << name;
        if (button) {
            EXPECT_TRUE(button->isEnabled()) << name;
            button->click();
        } else {
            EXPECT_TRUE(action->isEnabled()) << name;
            action->trigger();
        }
        pump();
        EXPECT_NE(shownPage(), nullptr) << name;
    }
}

} // namespace
} // namespace fincalendar_test
