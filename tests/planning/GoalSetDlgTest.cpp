// The goals dialog: new rows, the checks, the accounts a goal counts, deleting.
#include "PlanningFixture.h"

#include "GoalSetDlgFmUnit.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace goal_set_dlg_test {

using namespace plantest;

namespace {

// Works the goals dialog through its grid, account list and buttons, then checks the rows in
// TBGoalSetting and TBGoalAcctRelation. A test adds a row, fills in the current row, checks
// accounts and then saves, either by the save button or by moving on, closing or adding another
// goal. Both tables matter together: a goal's accounts are stored as relation rows, and the
// account value 0 stands for all accounts. Questions are answered from the fixture's answers, and
// the messages shown are kept in boxes.
class GoalSetDlgTest : public PlanningTest
{
protected:
    using C = TGoalSetDlgFm;
    // Writes to the grid's current row, so btnAddClick or a row change must come first. A failed
    // assertion here ends only this helper, not the test calling it.
    static void fill(TGoalSetDlgFm &D, const QString &Name, const QString &Value)
    {
        const int row = D.GoalSetGrid->currentRow();
        ASSERT_GE(row, 0);
        D.GoalSetGrid->item(row, C::colName)->setText(Name);
        D.GoalSetGrid->item(row, C::colValue)->setText(Value);
    }
    // Finds the account by the ID kept in the item's user data, not by its position in the list.
    // An ID that is not listed leaves all checks as they are.
    static void check(TGoalSetDlgFm &D, int Acct)
    {
        for (int i = 0; i < D.GoalAcctList->count(); ++i)
            if (D.GoalAcctList->item(i)->data(Qt::UserRole).toInt() == Acct)
                D.GoalAcctList->item(i)->setCheckState(Qt::Checked);
    }
    QString accts(const QString &Name)
    {
        // Turns one row per account into a single line sorted by ID: rows 1 and 2 become "1,2". A
        // goal without relation rows gives an empty string.
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT r.AcctID FROM TBGoalAcctRelation r JOIN TBGoalSetting g ON g.ID=r.GoalID "
                                                "WHERE g.Name='%1' ORDER BY r.AcctID")
                                     .arg(Name))
            .trimmed()
            .replace(QLatin1Char('\n'), QLatin1Char(','));
    }
};

TEST_F(GoalSetDlgTest, ANewGoalRunsFromThisMonthToThreeMonthsOn)
{
    // From 15 January 2006 the new row starts on the first of that month and ends on the last day
    // of the month three later, 30 April.
    planning::TodaySource() = [] { return day(2006, 1, 15); };
    TGoalSetDlgFm d;
    d.btnAddClick();
    const int row = d.GoalSetGrid->currentRow();
    ASSERT_EQ(row, 0);
    EXPECT_EQ(d.GoalSetGrid->item(row, C::colBegin)->text(), QStringLiteral("2006-01-01"));
    EXPECT_EQ(d.GoalSetGrid->item(row, C::colEnd)->text(), QStringLiteral("2006-04-30"));
    EXPECT_EQ(d.GoalSetGrid->item(row, C::colType)->text(), QStringLiteral("0"));
    EXPECT_FALSE(d.RzCBAll->isChecked());
    d.show();
    pump();
    EXPECT_EQ(d.RzBitBtn3->text(), QStringLiteral("保存"));
    EXPECT_EQ(d.btnSave->text(), QStringLiteral("关闭"));
    shot(&d, QStringLiteral("GoalSet"));
    d.hide();
}

TEST_F(GoalSetDlgTest, ASavingsGoalNeedsAnAccountAnAssetGoalDoesNot)
{
    TGoalSetDlgFm d;
    d.btnAddClick();
    fill(d, QStringLiteral("存款"), QStringLiteral("5000"));
    // Nothing is checked yet, so the save is refused. The row stays in the grid, and the same save
    // succeeds once an account is checked.
    d.RzBitBtn3Click();
    EXPECT_EQ(lastBox(), QStringLiteral("请选择账户！"));
    EXPECT_EQ(count(QStringLiteral("from TBGoalSetting")), 0);
    check(d, CashAcct);
    d.RzBitBtn3Click();
    EXPECT_EQ(count(QStringLiteral("from TBGoalSetting where GoalType=0")), 1);
    EXPECT_EQ(accts(QStringLiteral("存款")), QString::number(CashAcct));

    ASSERT_TRUE(d.SelectType(1));
    EXPECT_TRUE(d.RzPanelRight->isHidden());
    // Drops the message about the missing account, so the check below sees only what the asset
    // goal causes.
    boxes.clear();
    d.btnAddClick();
    fill(d, QStringLiteral("资产"), QStringLiteral("80000"));
    d.RzBitBtn3Click();
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(count(QStringLiteral("from TBGoalSetting where GoalType=1")), 1);
    // A goal of type 1 has no account list to choose from and is stored with the single relation
    // row 0.
    EXPECT_EQ(accts(QStringLiteral("资产")), QStringLiteral("0"));
}

TEST_F(GoalSetDlgTest, RowChecksComeInTheirOrder)
{
    // Stores a goal of type 2 in advance. It shows that names must differ across types, and it is
    // the one row each case must still find afterwards.
    exec(QStringLiteral("insert into TBGoalSetting (Name,BeginDate,EndDate,GoalValue,GoalType) values (\"买房\",#2026-01-01#,#2027-01-01#,100,2)"));
    const struct
    {
        const char *name;
        const char16_t *goal;
        const char16_t *amount;
        const char16_t *begin;
        const char16_t *end;
        const char16_t *message;
    } cases[] = {
        {"blank name", u" ", u"10", nullptr, nullptr, u"目标名称不能为空，请重新进行输入！"},
        {"name of another type", u"买房", u"10", nullptr, nullptr, u"目标名称重复，请重新进行输入！"},
        {"zero", u"旅游", u"0", nullptr, nullptr, u"目标金额不能小于或等于0，请重新进行输入！"},
        {"not a number", u"旅游", u"1e5x", nullptr, nullptr, u"目标金额必须是数字，请重新输入。"},
        {"misplaced separator", u"旅游", u"12,34.5", nullptr, nullptr, u"目标金额必须是数字，请重新输入。"},
        {"end not after begin", u"旅游", u"10", u"2026-05-01", u"2026-05-01", u"终止日期不能小于或等于起始日期，请重新进行输入！"},
        {"no day", u"旅游", u"10", u"2026-02-30", nullptr, u"起始日期“2026-02-30”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        TGoalSetDlgFm d;
        d.btnAddClick();
        // An account is checked in every case, so the message about a missing account cannot take
        // the place of the one expected.
        check(d, CashAcct);
        fill(d, QString::fromUtf16(c.goal), QString::fromUtf16(c.amount));
        const int row = d.GoalSetGrid->currentRow();
        // A null date leaves the one the new row was given, so each case changes only what it is
        // about.
        if (c.begin)
            d.GoalSetGrid->item(row, C::colBegin)->setText(QString::fromUtf16(c.begin));
        if (c.end)
            d.GoalSetGrid->item(row, C::colEnd)->setText(QString::fromUtf16(c.end));
        d.RzBitBtn3Click();
        EXPECT_EQ(lastBox(), QString::fromUtf16(c.message));
        EXPECT_EQ(count(QStringLiteral("from TBGoalSetting")), 1);
        EXPECT_EQ(d.GoalSetGrid->rowCount(), 1); // the row stays in edit
    }
}

TEST_F(GoalSetDlgTest, AllAccountsIsOneRowAndDeletingTakesTheRows)
{
    TGoalSetDlgFm d;
    d.btnAddClick();
    fill(d, QStringLiteral("全部"), QStringLiteral("1000"));
    // Uses click() because it also sends the clicked signal, as a user's click does; setting the
    // state in code would not.
    d.RzCBAll->click();
    EXPECT_FALSE(d.GoalAcctList->isEnabled());
    d.RzBitBtn3Click();
    EXPECT_EQ(accts(QStringLiteral("全部")), QStringLiteral("0"));
    // Shown again, every account is checked and the list locked.
    TGoalSetDlgFm again;
    EXPECT_TRUE(again.RzCBAll->isChecked());
    EXPECT_FALSE(again.GoalAcctList->isEnabled());
    // The book holds only the row 0 for this goal, so the checks on the single accounts are made
    // by the dialog when it loads.
    for (int i = 0; i < again.GoalAcctList->count(); ++i)
        EXPECT_EQ(again.GoalAcctList->item(i)->checkState(), Qt::Checked);
    again.btndelClick();
    EXPECT_EQ(boxes.back().text, QStringLiteral("您是否真的要删除此目标？"));
    EXPECT_EQ(count(QStringLiteral("from TBGoalSetting")), 0);
    // The relation rows must go with the goal, or they would be left pointing at an ID that no
    // longer exists.
    EXPECT_EQ(count(QStringLiteral("from TBGoalAcctRelation")), 0);
}

TEST_F(GoalSetDlgTest, GoalsAddedInARowKeepTheirOwnAccounts)
{
    TGoalSetDlgFm d;
    d.btnAddClick();
    fill(d, QStringLiteral("甲"), QStringLiteral("100"));
    check(d, CashAcct);
    d.btnAddClick(); // writes the first goal, then a new row with no account checked
    EXPECT_EQ(d.GoalSetGrid->rowCount(), 2);
    // The checks of the first goal must not carry over, or the second would be saved with accounts
    // nobody chose for it.
    for (int i = 0; i < d.GoalAcctList->count(); ++i)
        EXPECT_EQ(d.GoalAcctList->item(i)->checkState(), Qt::Unchecked);
    fill(d, QStringLiteral("乙"), QStringLiteral("200"));
    check(d, BankAcct);
    EXPECT_TRUE(d.CanClose()); // asks, and writes on Yes
    EXPECT_EQ(accts(QStringLiteral("甲")), QString::number(CashAcct));
    EXPECT_EQ(accts(QStringLiteral("乙")), QString::number(BankAcct));
    // Changed checks of a saved goal are written when the user moves on.
    d.GoalSetGrid->setCurrentCell(0, 0);
    check(d, BankAcct);
    // Leaving the row is what writes the new check. The first goal then has both accounts, while
    // its earlier one is kept.
    d.GoalSetGrid->setCurrentCell(1, 0);
    EXPECT_EQ(accts(QStringLiteral("甲")), QStringLiteral("%1,%2").arg(CashAcct).arg(BankAcct));
}

// A goal and its accounts are one unit: accounts the book refuses leave no goal without them.
TEST_F(GoalSetDlgTest, AGoalWhoseAccountsAreRefusedIsNotStored)
{
    // Makes the book refuse the second of the two writes, so the goal's own row has already been
    // tried when the failure comes.
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBGoalAcctRelation"));
    TGoalSetDlgFm d;
    d.btnAddClick();
    fill(d, QStringLiteral("买车"), QStringLiteral("100000"));
    check(d, CashAcct);
    d.RzBitBtn3Click();
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败"));
    EXPECT_EQ(count(QStringLiteral("from TBGoalSetting")), 0);
    EXPECT_EQ(d.GoalSetGrid->rowCount(), 1);
    // The ID is still 0, so the row counts as new and a later save would insert it, not update a
    // row that was never kept.
    EXPECT_EQ(d.GoalSetGrid->item(0, C::colID)->text(), QStringLiteral("0")); // still new
}

TEST_F(GoalSetDlgTest, LeavingATypeAsksAboutTheRowBeingEdited)
{
    TGoalSetDlgFm d;
    d.btnAddClick();
    fill(d, QStringLiteral("半途"), QStringLiteral("100"));
    // Answering No drops the row being edited but does not stop the change of type, so the grid of
    // type 2 comes up empty.
    answers = {IDNO};
    ASSERT_TRUE(d.SelectType(2));
    EXPECT_EQ(boxes.back().text, QStringLiteral("您是否要保存此目标？"));
    EXPECT_EQ(count(QStringLiteral("from TBGoalSetting")), 0);
    EXPECT_EQ(d.GoalType(), 2);
    EXPECT_EQ(d.GoalSetGrid->rowCount(), 0);
}

} // namespace
} // namespace goal_set_dlg_test
