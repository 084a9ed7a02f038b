// The plan list: its order, which rows can be changed, the search, skipping and its options.
#include "PlanningFixture.h"

#include "PlanList.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace plan_list_test {

using namespace plantest;

namespace {

// Checks the plan list against rows written straight into the book: how plans and notes are merged
// and sorted, which actions a selected row allows, and what those actions write back. A test adds
// its rows first, then calls Reload() on a page, picks a row with SelectRow() and triggers an
// action. Message boxes are answered Yes or OK by default, so confirmations go through. The
// display options live in the ini file and are read when a page is created, so they have to be
// written before that.
class PlanListTest : public PlanningTest
{
protected:
    QStringList descriptions(const TPlanListFm &Page)
    {
        // Keeps the page's row order, which the sorting test compares directly.
        QStringList out;
        for (const TPlanRow &r : Page.Rows())
            out << r.Description;
        return out;
    }
};

TEST_F(PlanListTest, RowsComeUpInTheOrderTheyAreDue)
{
    const TDateTime t = today();
    // Two executions of two repeats make this plan finished, while the next one has repeats left
    // but carries the end flag.
    addPlan(QStringLiteral("已结束"), 2, TSchedule::CycMonth, 1, t - 400, 2, 2);
    addPlan(QStringLiteral("已终止"), 2, TSchedule::CycMonth, 1, t - 400, 20, 1, true);
    addPlan(QStringLiteral("十天后"), 2, TSchedule::CycOnce, 0, t + 10, 1);
    addPlan(QStringLiteral("三天前"), 3, TSchedule::CycDay, 7, t - 3, 5);
    addPlan(QStringLiteral("两天后"), 2, TSchedule::CycWeek, 1, t + 2, 5);
    addNote(QStringLiteral("旧日记"), t - 30);
    addNote(QStringLiteral("明天的日记"), t + 1);
    TPlanListFm page;
    page.Reload();
    // Rows sort by their distance from today in either direction: tomorrow's note is 1 day off,
    // then come 2, 3 and 10. The plan due three days ago has margin 3 and so stands between the
    // plans due in two and in ten days. Past notes follow, then finished plans and last the
    // stopped ones.
    EXPECT_EQ(descriptions(page), (QStringList{QStringLiteral("明天的日记"), QStringLiteral("两天后"), QStringLiteral("三天前"),
                                               QStringLiteral("十天后"), QStringLiteral("旧日记"), QStringLiteral("已结束"),
                                               QStringLiteral("已终止")}));
    // A null next means the text of the next date is not compared. Finished and stopped plans get
    // the margins 100000 and 100001, which put them behind the dated plans; their status values
    // are 3 and 2, against 1 for a running plan.
    const struct
    {
        int row;
        int margin;
        int status;
        const char16_t *next;
        const char16_t *freq;
    } rows[] = {{1, 2, 1, nullptr, u"每周"},       {2, 3, 1, nullptr, u"每7日"},     {3, 10, 1, nullptr, u"一次性"},
                {5, 100000, 3, u" 已结束！", u"每月"}, {6, 100001, 2, u" 已终止", u"每月"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.row);
        const TPlanRow &row = page.Rows()[size_t(r.row)];
        EXPECT_EQ(row.DateMargin, r.margin);
        EXPECT_EQ(row.PlanStatus, r.status);
        EXPECT_EQ(row.Freq, QString::fromUtf16(r.freq));
        if (r.next)
            EXPECT_EQ(row.NextDate, QString::fromUtf16(r.next));
    }
    EXPECT_EQ(page.Rows()[4].DateMargin, TPlanListFm::PastNoteMargin);
    page.resize(900, 400);
    page.show();
    pump();
    shot(&page, QStringLiteral("PlanList"));
    page.hide();
}

TEST_F(PlanListTest, WhatEachRowLetsTheUserDo)
{
    const TDateTime t = today();
    // Four kinds of row: a plan with no account, one tied to an account, a stopped one and a note.
    const int own = addPlan(QStringLiteral("自己的"), 3, TSchedule::CycMonth, 1, t, 5);
    const int acct = addPlan(QStringLiteral("账户的"), 2, TSchedule::CycMonth, 1, t, 5, 0, false, CashAcct);
    const int stopped = addPlan(QStringLiteral("停了的"), 3, TSchedule::CycMonth, 1, t, 5, 1, true);
    const int note = addNote(QStringLiteral("日记"), t);
    TPlanListFm page;
    page.Reload();
    struct Case
    {
        // A row is identified by id and type together, because notes and plans are numbered in
        // separate tables and the same id can occur in both.
        int id;
        int type;
        bool edit, execute, skip, end, resume;
    };
    // The plan tied to an account cannot be edited, deleted or executed here, but it can be
    // skipped and ended. A stopped plan offers resume in place of execute, skip and end, and a
    // note allows just editing and deleting.
    const Case cases[] = {{own, 3, true, true, true, true, false},
                          {acct, 2, false, false, true, true, false},
                          {stopped, 3, true, false, false, false, true},
                          {note, 1, true, false, false, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(page.SelectRow(c.id, c.type));
        EXPECT_EQ(page.actEdit->isEnabled(), c.edit);
        EXPECT_EQ(page.actDel->isEnabled(), c.edit);
        EXPECT_EQ(page.actExecute->isEnabled(), c.execute);
        EXPECT_EQ(page.actCancel->isEnabled(), c.skip);
        EXPECT_EQ(page.actEnd->isEnabled(), c.end);
        EXPECT_EQ(page.actResume->isEnabled(), c.resume);
    }
}

TEST_F(PlanListTest, TheSearchTakesItsTextLiterally)
{
    const TDateTime t = today();
    // The names come with near misses for a LIKE pattern: read as wildcards, 50% would also find
    // 储蓄500, and a_b would also find 收axb. Brackets would turn into a character set.
    for (const char16_t *name : {u"储蓄50%", u"储蓄500", u"收a_b", u"收axb", u"[备]用"})
        addPlan(QString::fromUtf16(name), 2, TSchedule::CycMonth, 1, t, 5);
    addNote(QStringLiteral("加薪50%了"), t);
    TPlanListFm page;
    page.Reload();
    const struct
    {
        const char16_t *key;
        QStringList found;
    } cases[] = {{u"50%", {QStringLiteral("储蓄50%"), QStringLiteral("加薪50%了")}},
                 {u"a_b", {QStringLiteral("收a_b")}},
                 {u" [备] ", {QStringLiteral("[备]用")}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.key).toStdString());
        page.edtKeyword->setText(QString::fromUtf16(c.key));
        page.btnFindClick();
        QStringList found = descriptions(page);
        // Both sides are sorted because this test is about which rows match, not their order.
        found.sort();
        QStringList expected = c.found;
        expected.sort();
        EXPECT_EQ(found, expected);
        EXPECT_EQ(page.edtKeyword->text(), QString::fromUtf16(c.key).trimmed());
    }
    page.resize(900, 400);
    page.show();
    pump();
    EXPECT_TRUE(page.lblInfo->text().contains(page.edtKeyword->text()));
    shot(&page, QStringLiteral("PlanListSearch"));
    page.hide();
    // Clears earlier boxes so that the message checked below stems from the search without a
    // match.
    boxes.clear();
    page.edtKeyword->setText(QStringLiteral("没有这个"));
    page.btnFindClick();
    EXPECT_TRUE(page.Rows().empty());
    EXPECT_EQ(lastBox(), QStringLiteral("对不起，没有找到满足条件的记录！"));
    page.sbCloseSearchPanel->click();
    // Closing the search panel lifts the filter: five plans and one note are listed again.
    EXPECT_EQ(page.Rows().size(), 6u);
}

TEST_F(PlanListTest, SkippingMovesTheNextDateOneOccurrence)
{
    // The first occurrence is three days overdue, and the list shows that date, not the next one
    // in the future. Skipping moves it by one week, to four days from now.
    const TDateTime begin = today() - 3;
    const int id = addPlan(QStringLiteral("每周"), 2, TSchedule::CycWeek, 1, begin, 10);
    TPlanListFm page;
    page.Reload();
    ASSERT_TRUE(page.SelectRow(id, 2));
    EXPECT_EQ(page.CurrentRow()->NextDate, jetdate::formatDate(begin));
    page.actCancel->trigger();
    ASSERT_TRUE(page.SelectRow(id, 2));
    EXPECT_EQ(page.CurrentRow()->NextDate, jetdate::formatDate(begin + 7));
    // A skipped occurrence counts as executed, although no transaction is entered for it.
    EXPECT_EQ(value(QStringLiteral("select ExcutedTimes from TBSchedule"), QStringLiteral("ExcutedTimes")), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);
}

TEST_F(PlanListTest, StoppingAndResumingKeepThePlannedTransaction)
{
    const int id = addPlan(QStringLiteral("房租"), 3, TSchedule::CycMonth, 1, today(), 10);
    // 77 is just a marker, with no planned transaction behind it; the test asks whether ending and
    // resuming leave the reference alone.
    exec(QStringLiteral("update TBSchedule set PlanTransId=77 where ID=%1").arg(id));
    TPlanListFm page;
    page.Reload();
    ASSERT_TRUE(page.SelectRow(id, 3));
    page.actEnd->trigger();
    // Selected again after each action, so that CurrentRow() is read from the row as it stands
    // now.
    ASSERT_TRUE(page.SelectRow(id, 3));
    EXPECT_EQ(page.CurrentRow()->PlanStatus, 2);
    EXPECT_TRUE(page.actResume->isEnabled());
    page.actResume->trigger();
    ASSERT_TRUE(page.SelectRow(id, 3));
    EXPECT_EQ(page.CurrentRow()->PlanStatus, 1);
    EXPECT_EQ(value(QStringLiteral("select PlanTransId from TBSchedule"), QStringLiteral("PlanTransId")), QStringLiteral("77"));
}

TEST_F(PlanListTest, HidingNotesDisablesNewNotesAndIsRemembered)
{
    addNote(QStringLiteral("日记"), today());
    // The value holds two switches: 1 for notes and 2 for ended plans. Starting from 3, hiding the
    // notes must leave 2.
    ini().WriteInteger(QStringLiteral("TPlanListFm"), QStringLiteral("Options"), 3);
    TPlanListFm page;
    page.Reload();
    EXPECT_TRUE(page.actAddDiary->isEnabled());
    EXPECT_EQ(page.Rows().size(), 1u);
    page.cbIncludeDiary->click();
    // The click takes effect at once, without another Reload(): the note leaves the list and new
    // notes are disabled.
    EXPECT_FALSE(page.actAddDiary->isEnabled());
    EXPECT_TRUE(page.Rows().empty());
    EXPECT_EQ(ini().ReadInteger(QStringLiteral("TPlanListFm"), QStringLiteral("Options"), -1), 2);
    // A second page shows that the choice comes back from the ini file, even before its first
    // Reload().
    TPlanListFm again;
    EXPECT_FALSE(again.cbIncludeDiary->isChecked());
    EXPECT_TRUE(again.cbIncludeEndPlan->isChecked());
}

TEST_F(PlanListTest, DeletingAPlanTakesItsPlannedTransaction)
{
    TPlanTrans plan;
    plan.Describe = QStringLiteral("房租");
    plan.SetCyc(TSchedule::CycMonth);
    plan.Frequency = 1;
    plan.RepeatTimes = 5;
    plan.BeginDate = today();
    // The plan hands out its planned transaction as a base type, so the cast is checked before the
    // expense fields are set. The transaction must be filled in before Save(), which stores it
    // together with the plan.
    auto *t = dynamic_cast<TIncExp *>(plan.NewTransaction(TTT_Exp));
    ASSERT_NE(t, nullptr);
    t->SetCategory(Meals);
    t->SetAcctID(CashAcct);
    t->SetSum(Currency::fromUnits(10));
    t->SetTransDate(plan.BeginDate);
    ASSERT_TRUE(plan.Save());
    TPlanListFm page;
    page.Reload();
    ASSERT_TRUE(page.SelectRow(plan.ID, 3));
    page.actDel->trigger();
    // The queue of answers is empty, so this question gets a Yes and the deletion goes ahead,
    // taking the row in TBPlanTransaction with it.
    EXPECT_EQ(boxes.front().text, QStringLiteral("您是否确定要删除该计划？"));
    EXPECT_EQ(planCount(), 0);
    EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction")), 0);
    EXPECT_TRUE(page.Rows().empty());
}

} // namespace
} // namespace plan_list_test
