// The register base: the date filter and its settings, the title, the toolbar by tab, the posting
// road of the grid with its running balance, deleting, dialog edits and the transaction clipboard.
#include "DealFixture.h"

#include "ClipBoardRecord.h"
#include "StdTransaction.h"
#include "WindowMessages.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace deal_form_test {

using namespace registertest;
using registers::TDealRowState;

namespace {

// --- pure rules -----------------------------------------------------------------------------------

struct CutCase
{
    // Source text as UTF-8, decoded with fromUtf8 before the cut, so a Chinese character is one
    // QChar here although it takes more room in the budget.
    const char *text;
    // Counted in double-byte characters: the budget is twice this number, a Chinese character
    // costs two and an ASCII letter costs one.
    int maxChars;
    const char *expected;
};

class CutToCharsTest : public ::testing::TestWithParam<CutCase>
{
};

// Cutting is all or nothing: text within the budget comes back unchanged, longer text loses its
// tail and gains three dots. The dots come on top of the budget, so a result can be wider than
// twice the count.
TEST_P(CutToCharsTest, KeepsWholeCharactersWithinTwiceTheCount)
{
    const CutCase &c = GetParam();
    EXPECT_EQ(registers::CutToChars(QString::fromUtf8(c.text), c.maxChars), QString::fromUtf8(c.expected));
}

// Worked budgets: "工资卡账户" with 3 needs ten of six, so three characters stay and the dots follow.
// "a工资" with 1 has two: the letter takes one, the next character would need two more, so only "a"
// is kept. "abcde" with 2 keeps four letters, while "abcd" fits exactly and gets no dots.
INSTANTIATE_TEST_SUITE_P(Titles, CutToCharsTest,
                         ::testing::Values(CutCase{"工资卡", 3, "工资卡"},            // six bytes fit
                                           CutCase{"工资卡账户", 3, "工资卡..."},     // cut after three
                                           CutCase{"a工资", 1, "a..."},              // the double-byte one is never split
                                           CutCase{"abcd", 2, "abcd"},
                                           CutCase{"abcde", 2, "abcd..."},
                                           CutCase{"   工资", 1, "  "},               // what is left is blank: no dots
                                           CutCase{"", 3, ""}));

struct RangeCase
{
    // Becomes the suffix of the test name through the lambda at the end of the list, so it must be
    // unique and hold no spaces or punctuation.
    const char *name;
    const char *sect; // nullptr: no ini file
    // A null begin or end leaves the key out of the file, which is a different case from a key
    // holding text that is not a date.
    const char *begin;
    const char *end;
    TDateTime today;
    // Written as yyyy-mm-dd, or "day 0" when the loaded begin date is zero.
    const char *expectBegin;
    const char *expectEnd;
};

class DateFilterIniTest : public ::testing::TestWithParam<RangeCase>
{
protected:
    // GoogleTest builds a new fixture object for each case, so a file written by one case is not
    // seen by the next.
    testenv::TempFolder folder;
};

// Writes the settings under the section of one register class, then loads them back with a given
// day as today. Passing the day in keeps the month and week cases independent of the clock.
TEST_P(DateFilterIniTest, GivesTheRangeKeptForTheClass)
{
    const RangeCase &c = GetParam();
    const QString file = folder.path() + QStringLiteral("/DealOption.ini");
    // Without a section nothing is written at all, so the loader is given the path of a file that
    // does not exist.
    if (c.sect) {
        TLsIniFile ini;
        ini.FileName = file;
        ini.WriteString(QStringLiteral("TCashRegisterFm"), QStringLiteral("DateSect"), QLatin1String(c.sect));
        if (c.begin)
            ini.WriteString(QStringLiteral("TCashRegisterFm"), QStringLiteral("BeginDate"), QLatin1String(c.begin));
        if (c.end)
            ini.WriteString(QStringLiteral("TCashRegisterFm"), QStringLiteral("EndDate"), QLatin1String(c.end));
    }
    const registers::TDealDateRange r = registers::LoadDealDateRange(file, QStringLiteral("TCashRegisterFm"), c.today);
    // Zero is what an unreadable begin date loads as. It is named here rather than formatted, so
    // the expected text does not depend on how day zero would print.
    EXPECT_EQ(r.BeginDate == 0 ? QStringLiteral("day 0") : jetdate::formatDate(r.BeginDate), QLatin1String(c.expectBegin));
    EXPECT_EQ(jetdate::formatDate(r.EndDate), QLatin1String(c.expectEnd));
}

// These two neighbouring days straddle the start of the week: on Monday the 14th the week began
// yesterday, on Sunday the 13th it begins that same day.
const TDateTime Monday = jetdate::encodeDate(2026, 12, 14);
const TDateTime Sunday = jetdate::encodeDate(2026, 12, 13);

// Month and week run from their first day up to today, not to their last day. A missing file and
// an unknown section both give the full range up to 2500-01-01. A custom range with a missing or
// unreadable end stops at 2050-01-01 instead, and one with an unreadable begin starts at day zero,
// so one bad date does not discard the other.
INSTANTIATE_TEST_SUITE_P(
    Ranges, DateFilterIniTest,
    ::testing::Values(RangeCase{"NoIni", nullptr, nullptr, nullptr, Monday, "1900-01-01", "2500-01-01"},
                      RangeCase{"All", "ALL", nullptr, nullptr, Monday, "1900-01-01", "2500-01-01"},
                      RangeCase{"Month", "MONTH", nullptr, nullptr, Monday, "2026-12-01", "2026-12-14"},
                      RangeCase{"WeekOnMonday", "WEEK", nullptr, nullptr, Monday, "2026-12-13", "2026-12-14"},
                      RangeCase{"WeekOnSunday", "WEEK", nullptr, nullptr, Sunday, "2026-12-13", "2026-12-13"},
                      RangeCase{"Unknown", "YEAR", nullptr, nullptr, Monday, "1900-01-01", "2500-01-01"},
                      RangeCase{"Custom", "CUSTOM", "2026-03-01", "2026-04-30", Monday, "2026-03-01", "2026-04-30"},
                      RangeCase{"CustomUnreadableEnd", "CUSTOM", "2026-03-01", "soon", Monday, "2026-03-01", "2050-01-01"},
                      RangeCase{"CustomMissingEnd", "CUSTOM", "2026-03-01", nullptr, Monday, "2026-03-01", "2050-01-01"},
                      RangeCase{"CustomUnreadableBegin", "CUSTOM", "once", "2026-04-30", Monday, "day 0", "2026-04-30"}),
    [](const auto &Info) { return std::string(Info.param.name); });

// --- the page -------------------------------------------------------------------------------------

TEST_F(DealTest, TheListShowsTheChosenRange)
{
    // One row on each side of the limits: with today at 2026-12-14 the month filter must drop 30
    // November, before its first day, and also 20 December, which is in the month but after today.
    const int early = addTrans(CashAcct, 10, day(2026, 11, 30));
    const int sunday = addTrans(CashAcct, 20, day(2026, 12, 13));
    const int thisMonth = addTrans(CashAcct, 30, day(2026, 12, 2));
    const int later = addTrans(CashAcct, 40, day(2026, 12, 20)); // later this month than today
    open();
    // Collects the ids of the stored rows, leaving out the empty row for typing. They are sorted
    // because the transactions were not added in date order, and the test is about which rows are
    // listed, not where.
    auto ids = [this] {
        QList<int> list;
        for (int r = 0; r < reg->Rows.StoredCount(); ++r)
            list << reg->Rows.Value(r, QStringLiteral("ID")).toInt();
        std::sort(list.begin(), list.end());
        return list;
    };
    EXPECT_EQ(ids(), (QList<int>{early, sunday, thisMonth, later})); // no ini: everything

    // Triggering the menu entry does three things in one go: it keeps the choice in the ini file,
    // reads the list again and moves the check mark.
    reg->miMonth->trigger();
    EXPECT_EQ(iniValue(QStringLiteral("DateSect")), QStringLiteral("MONTH"));
    EXPECT_EQ(ids(), (QList<int>{sunday, thisMonth}));
    EXPECT_TRUE(reg->miMonth->isChecked());
    EXPECT_FALSE(reg->miAll->isChecked());

    // The page must take the day when the entry is triggered, not when it was opened, otherwise
    // the week would still reach Monday the 14th.
    today = day(2026, 12, 13); // a Sunday: that day only
    reg->miWeek->trigger();
    EXPECT_EQ(ids(), (QList<int>{sunday}));

    reg->miAll->trigger();
    EXPECT_EQ(ids(), (QList<int>{early, sunday, thisMonth, later}));
    EXPECT_EQ(jetdate::formatDate(reg->Range.EndDate), QStringLiteral("2500-01-01"));
}

TEST_F(DealTest, ACustomFirstDayAloneRunsToTheEndOfTime)
{
    addTrans(CashAcct, 10, day(2026, 11, 30));
    const int kept = addTrans(CashAcct, 20, day(2026, 12, 13));
    open();
    // Only the first day is picked. The end is still written to the file, as 2500-01-01, so that
    // the next load finds a readable date and does not fall back to 2050-01-01.
    reg->ChooseCustomBegin(day(2026, 12, 1));
    EXPECT_EQ(iniValue(QStringLiteral("DateSect")), QStringLiteral("CUSTOM"));
    EXPECT_EQ(iniValue(QStringLiteral("BeginDate")), QStringLiteral("2026-12-01"));
    EXPECT_EQ(iniValue(QStringLiteral("EndDate")), QStringLiteral("2500-01-01"));
    ASSERT_EQ(reg->Rows.StoredCount(), 1);
    EXPECT_EQ(reg->Rows.Value(0, QStringLiteral("ID")).toInt(), kept);
    // Refreshes the menu texts and check marks from the current range. The open end 2500-01-01 is
    // not shown as a date, so the end entry keeps its plain caption.
    reg->UpdateOptionMenu();
    EXPECT_EQ(reg->miCustomBegin->text(), QStringLiteral("自定义开始日期：2026-12-01"));
    EXPECT_EQ(reg->miCustomEnd->text(), QStringLiteral("自定义结束日期"));
    // A custom range belongs to none of the three fixed entries, so none of them may stay checked.
    EXPECT_FALSE(reg->miAll->isChecked() || reg->miMonth->isChecked() || reg->miWeek->isChecked());

    // The next page of the class starts from what was kept.
    delete reg.data();
    open();
    EXPECT_EQ(jetdate::formatDate(reg->Range.BeginDate), QStringLiteral("2026-12-01"));
    EXPECT_EQ(reg->Rows.StoredCount(), 1);
}

TEST_F(DealTest, TheTitleIsTheAccountNameCutToTheRoom)
{
    // The name is changed in the table before the page opens, so the page reads the long one.
    native(QStringLiteral("UPDATE TBStdAcct SET Name='这是一个名字非常非常非常非常非常非常非常非常非常非常非常长的现金账户' WHERE ID=1"));
    open();
    EXPECT_EQ(reg->GetTitle(), QStringLiteral("这是一个名字非常非常非常非常非常非常非常非常非常非常非常长的现金账户"));
    // A narrow page forces the cut. GetTitle still gives the full name, only the label is
    // shortened.
    reg->resize(420, 400);
    reg->UpdateTitleLabel();
    EXPECT_TRUE(reg->lblAccount->text().endsWith(QStringLiteral("..."))) << reg->lblAccount->text();
    // The three dots count in the label's length too, so more than three characters must have gone
    // for this to hold.
    EXPECT_LT(reg->lblAccount->text().size(), reg->GetTitle().size());
}

// Switching tabs shows or hides tool buttons by their "tag" property. Two extra buttons with known
// tags are added to check the rule on buttons the page did not create itself.
TEST_F(DealTest, ToolButtonsShowByTheirTagOnEachTab)
{
    open();
    auto *mine = new QToolButton(reg->ToolBar());
    mine->setProperty("tag", 10); // an overview-only button of a register
    auto *free = new QToolButton(reg->ToolBar());
    free->setProperty("tag", 7); // left alone
    // Qt keeps a child hidden when it is added to a parent that is already visible, so this one
    // has to be shown by hand before the test can see that tab changes leave it alone.
    free->setVisible(true);
    struct Expect
    {
        int tab;
        // One flag can stand for two buttons: append also covers the options button, and xls also
        // covers the search button.
        bool append, howTo, xls, overviewOnly;
    };
    for (const Expect &e : {Expect{0, true, true, true, false}, Expect{1, false, true, false, true}}) {
        reg->RzTabControl->setCurrentIndex(e.tab);
        // Lets queued events run so that the visibility is read after the tab change has been
        // fully handled.
        pump();
        EXPECT_EQ(reg->sbAppend->isVisible(), e.append) << e.tab;
        EXPECT_EQ(reg->sbOption->isVisible(), e.append) << e.tab;
        EXPECT_EQ(reg->sbHowTo->isVisible(), e.howTo) << e.tab;
        EXPECT_EQ(reg->SbSaveToXls->isVisible(), e.xls) << e.tab;
        EXPECT_EQ(reg->sbSearch->isVisible(), e.xls) << e.tab;
        EXPECT_EQ(mine->isVisible(), e.overviewOnly) << e.tab;
        EXPECT_TRUE(free->isVisible());
    }
    // The third tab exists but stays hidden, and the width of the tab control is fixed at 130 to
    // go with the two that show.
    EXPECT_FALSE(reg->RzTabControl->isTabVisible(2));
    EXPECT_EQ(reg->RzTabControl->width(), 130);
}

// --- posting road ---------------------------------------------------------------------------------

TEST_F(DealTest, ANewRowPostsWithoutAQuestionAndTakesItsBalance)
{
    // Gives the new row something to build on: it lands at row 1, and its balance is 100 - 30 =
    // 70.
    addTrans(CashAcct, 100, day(2026, 12, 1));
    open();
    ASSERT_EQ(reg->Rows.State(), TDealRowState::Insert); // an empty row to type into
    EXPECT_EQ(reg->cell(1, "TransDate"), QStringLiteral("2026-12-14")); // today for a new row
    reg->type("Exp", QStringLiteral("30"));
    const int before = bookCount();
    ASSERT_TRUE(reg->Rows.Post());
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_EQ(bookCount(), before + 1);
    // The id comes from the book during the post and is written back into the row. Later edits and
    // deletes of the row find their transaction through it.
    EXPECT_GT(reg->Rows.Value(1, QStringLiteral("ID")).toInt(), 0);
    EXPECT_EQ(reg->bala(0), QStringLiteral("100.00"));
    EXPECT_EQ(reg->bala(1), QStringLiteral("70.00"));
    EXPECT_EQ(reg->editBaba->text(), QStringLiteral("70.00"));
    EXPECT_EQ(reg->EditEXp->text(), QStringLiteral("30.00"));
}

// Posting a change to a stored row asks first, unlike posting a new row. No puts the stored values
// back, returns to browsing and reports the post as failed.
TEST_F(DealTest, AnEditedRowAsksAndNoRestoresIt)
{
    const int id = addTrans(CashAcct, -25, day(2026, 12, 1));
    open();
    ASSERT_TRUE(reg->Rows.MoveTo(0));
    const QString book = bookState();
    reg->type("Exp", QStringLiteral("99"));
    // Queues the replies for the message boxes to come, used in order. Each box shown is also
    // recorded in boxes, which keeps growing through the test.
    answers = {IDNO};
    EXPECT_FALSE(reg->Rows.Post());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, QStringLiteral("此记录已经改变，保存吗？"));
    EXPECT_EQ(reg->Rows.State(), TDealRowState::Browse);
    // The transaction was added as -25, but the expense column shows the amount without its sign.
    EXPECT_EQ(reg->cell(0, "Exp"), QStringLiteral("25"));
    EXPECT_EQ(bookState(), book);
    // The register's own saving step must not be reached after No, as the unchanged book alone
    // would not prove it.
    EXPECT_EQ(reg->posts, 0);

    // Yes saves the change into the same transaction.
    reg->type("Exp", QStringLiteral("40"));
    answers = {IDYES};
    EXPECT_TRUE(reg->Rows.Post());
    // Amounts are stored as integers in ten-thousandths and expenses are negative: 40 becomes
    // -400000.
    EXPECT_EQ(lineAmounts(id, CashAcct), QStringLiteral("-400000"));
    EXPECT_EQ(reg->bala(0), QStringLiteral("-40.00"));
    // A balance below zero is drawn in red, asked here from the row model as the grid would ask
    // for it.
    EXPECT_EQ(reg->DBGrid->RowModel()->data(reg->DBGrid->RowModel()->index(0, reg->DBGrid->ColumnOf(QStringLiteral("Bala"))),
                                            Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));
}

TEST_F(DealTest, AFailingCheckKeepsTheRowInEditingAndThePageRefusesToBeLeft)
{
    open();
    reg->failCheck = true;
    reg->type("Inc", QStringLiteral("12"));
    const int before = bookCount();
    // -1 means the page refuses to be left and 1 means it agrees. Leaving tries to post the row
    // first, so a failing check blocks it and the typed amount survives.
    EXPECT_EQ(win::SendMessageToWindow(reg, UM_CANLEAVE), -1);
    EXPECT_EQ(reg->Rows.State(), TDealRowState::Insert);
    EXPECT_EQ(reg->cell(reg->Rows.CurrentRow(), "Inc"), QStringLiteral("12"));
    // Closing is not held up by the same row: the answer is 1 and nothing is posted.
    EXPECT_EQ(win::SendMessageToWindow(reg, UM_CANCLOSE), 1);
    EXPECT_EQ(bookCount(), before);

    // Once it passes, leaving posts it.
    reg->failCheck = false;
    EXPECT_EQ(win::SendMessageToWindow(reg, UM_CANLEAVE), 1);
    EXPECT_EQ(bookCount(), before + 1);
}

// A new row posts without a question when Post is called directly, but leaving the page with it
// half typed does ask. No here allows the leaving and drops the row, where No on an edited row
// makes Post return false.
TEST_F(DealTest, LeavingWithAHalfTypedNewRowAsksAndNoDropsIt)
{
    open();
    reg->type("Inc", QStringLiteral("12"));
    answers = {IDNO};
    EXPECT_EQ(win::SendMessageToWindow(reg, UM_CANLEAVE), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, QStringLiteral("此记录已经改变，保存吗？"));
    EXPECT_EQ(bookCount(), 0);
    EXPECT_EQ(reg->Rows.StoredCount(), 0);
}

// A row the register could not save stays in editing with what was typed, and CanLeave keeps the
// page; the same post stores it once the book takes it, and only once.
TEST_F(DealTest, APostRowThatSavesNothingKeepsTheRowInEditing)
{
    addTrans(CashAcct, 5, day(2026, 12, 1));
    open();
    // Makes the saving step fail after the check has passed, a later point on the posting road
    // than failCheck.
    reg->failPost = true;
    reg->type("Inc", QStringLiteral("12"));
    const QString book = bookState();
    EXPECT_FALSE(reg->Rows.Post());
    EXPECT_EQ(bookState(), book);
    // Only the transaction added at the start counts as stored. The refused row is still the one
    // being typed.
    EXPECT_EQ(reg->Rows.StoredCount(), 1);
    EXPECT_EQ(reg->Rows.State(), TDealRowState::Insert);
    // Without a row number Value reads the current row.
    EXPECT_EQ(reg->Rows.Value(QStringLiteral("Inc")).toDouble(), 12.0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, QStringLiteral("保存失败"));
    // Even a Yes to saving cannot let the page go, because the save fails again.
    answers = {IDYES};
    EXPECT_EQ(win::SendMessageToWindow(reg, UM_CANLEAVE), -1) << "the refused row holds the page";
    EXPECT_EQ(reg->Rows.State(), TDealRowState::Insert);

    reg->failPost = false;
    ASSERT_TRUE(reg->Rows.Post());
    // One transaction from the start plus this row: the two refused attempts left nothing behind.
    EXPECT_EQ(bookCount(), 2);
    EXPECT_EQ(reg->Rows.StoredCount(), 2);
    EXPECT_GT(reg->Rows.Value(QStringLiteral("ID")).toInt(), 0);
}

// The running balance is summed in date order, so a post, a moved date or a delete changes the
// balance of other rows as well. Rows are looked up by id after each step because their positions
// may change.
TEST_F(DealTest, TheRunningBalanceFollowsPostsDateMovesAndDeletes)
{
    const int a = addTrans(CashAcct, 100, day(2026, 12, 1));
    const int b = addTrans(CashAcct, -30, day(2026, 12, 5));
    open();
    EXPECT_EQ(reg->bala(reg->rowOfId(a)), QStringLiteral("100.00"));
    EXPECT_EQ(reg->bala(reg->rowOfId(b)), QStringLiteral("70.00"));

    // The expense moves before the income: the balances follow the dates.
    ASSERT_TRUE(reg->Rows.MoveTo(reg->rowOfId(b)));
    reg->type("TransDate", QStringLiteral("2026-11-20"));
    answers = {IDYES};
    ASSERT_TRUE(reg->Rows.Post());
    // Now first by date, the expense starts from nothing at -30.00, and the income after it
    // reaches -30 + 100 = 70.
    EXPECT_EQ(reg->bala(reg->rowOfId(b)), QStringLiteral("-30.00"));
    EXPECT_EQ(reg->bala(reg->rowOfId(a)), QStringLiteral("70.00"));
    EXPECT_EQ(reg->cell(reg->rowOfId(b), "Exp"), QStringLiteral("30")); // the posted amount stays shown

    // Deleting the expense: the income's balance is its own again.
    ASSERT_TRUE(reg->Rows.MoveTo(reg->rowOfId(b)));
    reg->DeleteCurrentRow();
    EXPECT_EQ(reg->rowOfId(b), -1);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where ID=%1").arg(b)), 0);
    EXPECT_EQ(reg->bala(reg->rowOfId(a)), QStringLiteral("100.00"));
    EXPECT_EQ(reg->editBaba->text(), QStringLiteral("100.00"));
}

// A row whose date was typed over but not posted leaves the balance as stored when it is deleted.
TEST_F(DealTest, DeletingARowWithAnUnpostedDateTakesItsAmountOutOfTheBalance)
{
    const int a = addTrans(CashAcct, 100, day(2026, 12, 1));
    const int b = addTrans(CashAcct, -20, day(2026, 12, 5));
    addTrans(CashAcct, 30, day(2026, 12, 9));
    open();
    // 100 - 20 + 30 = 110. With the middle row gone it must be 100 + 30 = 130, whatever date had
    // been typed into that row.
    EXPECT_EQ(reg->editBaba->text(), QStringLiteral("110.00"));
    ASSERT_TRUE(reg->Rows.MoveTo(reg->rowOfId(b)));
    reg->type("TransDate", QStringLiteral("2026-11-20"));
    ASSERT_EQ(reg->Rows.State(), TDealRowState::Edit);
    reg->DeleteCurrentRow();
    EXPECT_EQ(reg->rowOfId(b), -1);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where ID=%1").arg(b)), 0);
    EXPECT_EQ(reg->editBaba->text(), QStringLiteral("130.00"));
    EXPECT_EQ(reg->bala(reg->rowOfId(a)), QStringLiteral("100.00"));
    EXPECT_EQ(reg->bala(reg->Rows.StoredCount() - 1), QStringLiteral("130.00"));
}

// The dialog is replaced by a hook that saves a new date straight into the book. This checks that
// the page reloads, finds the same transaction at its new place and puts the grid on it.
TEST_F(DealTest, AfterADialogSaveTheGridIsOnThatRow)
{
    const int a = addTrans(CashAcct, 100, day(2026, 12, 1));
    const int b = addTrans(CashAcct, -30, day(2026, 12, 5));
    addTrans(CashAcct, -10, day(2026, 12, 9));
    open();
    ASSERT_TRUE(reg->Rows.MoveTo(reg->rowOfId(b)));
    int opened = 0;
    // The hook is shared by all pages and the replacement holds references to locals of this test,
    // so the former one must be put back before the test ends. The checks in between are EXPECT
    // ones, which do not return early.
    auto saved = registers::TDealFm::EditTransactionHook();
    registers::TDealFm::EditTransactionHook() = [&](int Id, quint8) {
        opened = Id;
        // The dialog saves a new date and tells the page.
        TIncExp t;
        EXPECT_TRUE(t.Load(Id));
        t.SetTransDate(day(2026, 11, 1));
        EXPECT_TRUE(t.Save());
        // The message is posted, not sent, so the page reloads only when pump runs, after the hook
        // has returned.
        win::PostMessageToWindow(reg, UM_DATACHANGED);
        return 1;
    };
    reg->SBModify->click();
    pump();
    registers::TDealFm::EditTransactionHook() = saved;
    EXPECT_EQ(opened, b);
    EXPECT_EQ(reg->CurrentRowId(), b);
    // The grid's own current row and the row set's current row are kept separately and must agree,
    // or the user would edit a different row from the one highlighted.
    EXPECT_EQ(reg->DBGrid->currentIndex().row(), reg->Rows.CurrentRow());
    EXPECT_EQ(reg->rowOfId(b), 0); // the reload put it first
    // The expense now comes before the income, so the income's balance is -30 + 100 = 70.
    EXPECT_EQ(reg->bala(reg->rowOfId(a)), QStringLiteral("70.00"));
}

TEST_F(DealTest, AllotmentEntriesOpenNothingForARowOutsideASubscription)
{
    open();
    EXPECT_FALSE(reg->ShowFundMarkBuyDlg(1));
    EXPECT_FALSE(reg->ShowStockMarkBuyDlg(1));
}

// --- delete and clipboard -------------------------------------------------------------------------

TEST_F(DealTest, DeleteAsksOnceWithDelConfAndKeepsThePosition)
{
    addTrans(CashAcct, 10, day(2026, 12, 1));
    const int middle = addTrans(CashAcct, 20, day(2026, 12, 2));
    addTrans(CashAcct, 30, day(2026, 12, 3));
    // With this setting on, a delete asks for confirmation, and No leaves the row where it was.
    Settings->SetDelConf(true);
    open();
    ASSERT_TRUE(reg->Rows.MoveTo(1));
    answers = {IDNO};
    reg->DeleteCurrentRow();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(reg->rowOfId(middle), 1);
    answers = {IDYES};
    reg->DeleteCurrentRow();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes.back().text, QStringLiteral("您确定删除此记录吗？"));
    EXPECT_EQ(reg->rowOfId(middle), -1);
    EXPECT_EQ(reg->Rows.StoredCount(), 2);
    // Row 1 of three was removed, so the same position now holds what was the third row.
    EXPECT_EQ(reg->Rows.CurrentRow(), 1);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where ID=%1").arg(middle)), 0);
}

TEST_F(DealTest, ASubscriptionRowAsksTwiceAndReloads)
{
    const int plain = addTrans(CashAcct, 10, day(2026, 12, 1));
    const int share = addTrans(CashAcct, -500, day(2026, 12, 2));
    // The type is set directly in the table, and before opening, so the page loads the row as a
    // subscription.
    native(QStringLiteral("UPDATE TBTransaction SET TransType=61 WHERE ID=%1").arg(share));
    Settings->SetDelConf(true);
    open();
    ASSERT_TRUE(reg->Rows.MoveTo(reg->rowOfId(share)));
    // A subscription needs two confirmations: the usual one and then a warning. No to the second
    // still cancels the whole delete.
    answers = {IDYES, IDNO};
    reg->DeleteCurrentRow();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes.back().text.startsWith(QStringLiteral("请注意！"))) << boxes.back().text;
    EXPECT_TRUE(boxes.back().text.endsWith(QStringLiteral("是否继续？")));
    EXPECT_NE(reg->rowOfId(share), -1);

    answers = {IDYES, IDYES};
    reg->DeleteCurrentRow();
    // Two boxes from the cancelled attempt plus two from this one, as the record of boxes is not
    // cleared in between.
    EXPECT_EQ(boxes.size(), 4u);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where ID=%1").arg(share)), 0);
    EXPECT_EQ(reg->rowOfId(share), -1);
    EXPECT_NE(reg->rowOfId(plain), -1);
    EXPECT_EQ(reg->Rows.State(), TDealRowState::Insert); // reloaded with its empty row
}

TEST_F(DealTest, DeletingTheLastRowLeavesOneEmptyRow)
{
    const int only = addTrans(CashAcct, 10, day(2026, 12, 1));
    open();
    // Leaves the empty row that the page opened with, so the delete starts from browsing the
    // stored row.
    reg->CancelClick();
    ASSERT_TRUE(reg->Rows.MoveTo(0));
    reg->DeleteCurrentRow();
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where ID=%1").arg(only)), 0);
    EXPECT_EQ(reg->Rows.StoredCount(), 0);
    EXPECT_EQ(reg->Rows.State(), TDealRowState::Insert);
    // RowCount includes the empty row for typing while StoredCount does not, hence 1 against 0.
    // With no stored transaction under the cursor there is nothing to modify, so that button is
    // off.
    EXPECT_EQ(reg->Rows.RowCount(), 1);
    EXPECT_FALSE(reg->SBModify->isEnabled());
}

TEST_F(DealTest, ARowTheBookRefusesToDeleteStays)
{
    const int only = addTrans(CashAcct, 10, day(2026, 12, 1));
    open();
    ASSERT_TRUE(reg->Rows.MoveTo(0));
    // Makes deletes on this table fail from here on. The page may take the row off the list only
    // once the book has really deleted it.
    refuse(QStringLiteral("DELETE"), QStringLiteral("TBTransaction"));
    reg->DeleteCurrentRow();
    EXPECT_EQ(reg->rowOfId(only), 0);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where ID=%1").arg(only)), 1);
}

TEST_F(DealTest, CopyAndPasteARecordIntoAnotherAccount)
{
    const int id = addTrans(CashAcct, -25, day(2026, 12, 1));
    open();
    ASSERT_TRUE(reg->Rows.MoveTo(reg->rowOfId(id)));
    reg->miCopyRecord->trigger();
    EXPECT_TRUE(boxes.empty());
    // The page that copied is gone before the paste, so the copied record must not depend on it.
    delete reg.data();

    open(BankAcct);
    // The menu entries are enabled or disabled as the menu is about to show, so the signal has to
    // be sent before their state is read.
    emit reg->pmRightbtn->aboutToShow();
    EXPECT_TRUE(reg->miPasteRecord->isEnabled());
    reg->miPasteRecord->trigger();
    EXPECT_TRUE(boxes.empty());
    // The pasted record is booked to the account now open, not to the one it was copied from.
    EXPECT_EQ(count(QStringLiteral("from TBStatement where AcctID=%1").arg(BankAcct)), 1);
    EXPECT_EQ(reg->Rows.StoredCount(), 1);
    EXPECT_EQ(reg->Rows.State(), TDealRowState::Insert); // at the end, on the empty row
    delete reg.data();

    open(DollarAcct); // another currency
    emit reg->pmRightbtn->aboutToShow();
    // The clipboard still holds the record, but the amount cannot simply be taken over into an
    // account of another currency, so the entry is off.
    EXPECT_FALSE(reg->miPasteRecord->isEnabled());
}

TEST_F(DealTest, ClipboardFailuresShowTheirErrorNumbers)
{
    open();
    reg->CopyRecord(); // the empty row has no transaction
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().text.contains(QStringLiteral("00201"))) << boxes.back().text;
    EXPECT_TRUE(boxes.back().text.contains(QStringLiteral("复制数据出错！")));
    // Empties the clipboard, so that the paste fails for want of a record and not for some other
    // reason.
    FreeBookClipBoard();
    reg->PasteRecord();
    EXPECT_TRUE(boxes.back().text.contains(QStringLiteral("00202"))) << boxes.back().text;
    EXPECT_TRUE(boxes.back().text.contains(QStringLiteral("粘贴数据出错！")));
}

TEST_F(DealTest, CopyRecordIsOffForSubscriptionRows)
{
    const int share = addTrans(CashAcct, -500, day(2026, 12, 2));
    native(QStringLiteral("UPDATE TBTransaction SET TransType=60 WHERE ID=%1").arg(share));
    open();
    ASSERT_TRUE(reg->Rows.MoveTo(reg->rowOfId(share)));
    emit reg->pmRightbtn->aboutToShow();
    // The row can still be modified, so only copying is barred by its type, not the whole menu.
    EXPECT_TRUE(reg->miModify->isEnabled());
    EXPECT_FALSE(reg->miCopyRecord->isEnabled());
}

// --- sort and print -------------------------------------------------------------------------------

TEST_F(DealTest, ACategoryHeaderSortsTheRowsReadByCategoryName)
{
    const int meal = addTrans(CashAcct, -5, day(2026, 12, 1));
    const int windfall = addTrans(CashAcct, 7, day(2026, 12, 2));
    const int meal2 = addTrans(CashAcct, -6, day(2026, 12, 3));
    open();
    reg->CancelClick();
    const QString mealName = reg->Rows.Value(reg->rowOfId(meal), QStringLiteral("CategoryName")).toString();
    const QString windfallName = reg->Rows.Value(reg->rowOfId(windfall), QStringLiteral("CategoryName")).toString();
    ASSERT_FALSE(mealName.isEmpty());
    // Sorting on the category id column orders the rows by the category's name, not by the number
    // behind it.
    reg->SortColumn(reg->DBGrid->ColumnOf(QStringLiteral("CategoryID")));
    QStringList names;
    for (int r = 0; r < reg->Rows.StoredCount(); ++r)
        names << reg->Rows.Value(r, QStringLiteral("CategoryName")).toString();
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(reg->Rows.StoredCount(), 3);
    EXPECT_NE(reg->rowOfId(meal2), -1);
    // By date the sum is -5 + 7 - 6 = -4, whatever place the sort gives this row in the grid.
    EXPECT_EQ(reg->bala(reg->rowOfId(meal2)), QStringLiteral("-4.00")); // balances stay by date
    Q_UNUSED(windfallName);

    // Another column sorts by running the list again, the date after it.
    reg->SortColumn(reg->DBGrid->ColumnOf(QStringLiteral("Inc")));
    EXPECT_EQ(reg->Rows.StoredCount(), 3);
    EXPECT_TRUE(reg->DBGrid->horizontalHeader()->isSortIndicatorShown());
}

// The category sort works on the rows already read, so rows posted or edited since the list was
// opened must be part of it, with their new amounts.
TEST_F(DealTest, SortingByCategoryKeepsRowsPostedSinceTheListOpened)
{
    const int meal = addTrans(CashAcct, -5, day(2026, 12, 1));
    const int windfall = addTrans(CashAcct, 7, day(2026, 12, 2));
    open();
    ASSERT_EQ(reg->Rows.State(), TDealRowState::Insert);
    reg->type("Exp", QStringLiteral("9"));
    ASSERT_TRUE(reg->Rows.Post());
    // The new row is dated today, 14 December, after both others, so it sits at row 2.
    const int typed = reg->Rows.Value(2, QStringLiteral("ID")).toInt();
    ASSERT_GT(typed, 0);
    // An older row edited and posted keeps its new amount too.
    ASSERT_TRUE(reg->Rows.MoveTo(reg->rowOfId(meal)));
    reg->type("Exp", QStringLiteral("6"));
    answers = {IDYES};
    ASSERT_TRUE(reg->Rows.Post());
    reg->CancelClick();
    reg->SortColumn(reg->DBGrid->ColumnOf(QStringLiteral("CategoryID")));
    EXPECT_EQ(reg->Rows.StoredCount(), 3);
    for (int id : {meal, windfall, typed})
        EXPECT_NE(reg->rowOfId(id), -1) << id;
    EXPECT_EQ(reg->cell(reg->rowOfId(meal), "Exp"), QStringLiteral("6"));
    // The edited 5 is now 6, so the closing balance is -6 + 7 - 9 = -8.
    EXPECT_EQ(reg->editBaba->text(), QStringLiteral("-8.00"));
}

TEST_F(DealTest, ThePageMayPrintOnlyTheTransactionsTabWithRows)
{
    open();
    reg->CancelClick();
    // With the empty row cancelled the list holds nothing, so there is nothing to print.
    EXPECT_FALSE(reg->GetCanPrint());
    delete reg.data();
    addTrans(CashAcct, 5, day(2026, 12, 1));
    open();
    EXPECT_TRUE(reg->GetCanPrint());
    reg->RzTabControl->setCurrentIndex(1);
    // The stored row is still there; the other tab alone is enough to rule printing out.
    EXPECT_FALSE(reg->GetCanPrint());
    EXPECT_EQ(reg->GetPage(), 1);
}

} // namespace
} // namespace deal_form_test

