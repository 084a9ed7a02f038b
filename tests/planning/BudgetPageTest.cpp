// The budget page through its tree: typed amounts stored with their signs, year and quarter
// splits, parents and their "_其它" rows, the totals, the budget menu, the properties dialog,
// deleting, a refused save, the debt budget wizard, and the menu, toolbar and links that open it.
#include "PlanningFixture.h"

#include "AddBudget.h"
#include "BudgetFm.h"
#include "DebtBudgetGuidunit.h"

#include "MainCtrl.h"
#include "MainUnit.h"
#include "PageTable.h"
#include "PlanningCenter.h"

#include "Budget.h"
#include "BusiSetting.h"
#include "DebtAcct.h"
#include "DicTable.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace budget_page_test {

using namespace plantest;

namespace {

constexpr int Salary = 52;   // 利息收入, an income category without children
constexpr int Trading = 20;  // 证券买卖, type 3

// Every test starts from a book with one default budget and a fixed date, so months, the current
// budget and the counts of TBBudget rows are predictable. In the month columns the tree's column
// index equals the month number, which lets a test use one value for both the cell and the stored
// SumN field.
class BudgetPageTest : public PlanningTest
{
protected:
    void SetUp() override
    {
        // An ASSERT that fails in the base SetUp returns from that function alone, so the fatal
        // state has to be checked here before the book is used.
        PlanningTest::SetUp();
        if (HasFatalFailure())
            return;
        // With today pinned to 15 March 2024 the page opens with March as its first month, and the
        // wizard tests can compare against the instalments of 2024.
        planning::TodaySource() = [] { return day(2024, 3, 15); };
        EnsureDefaultBudget();
        // The highest ID is the budget just ensured. Without a row the text converts to 0, and the
        // assertion below stops the test before it works on a budget that does not exist.
        budgetID = value(QStringLiteral("select max(ID) as M from TBBudget"), QStringLiteral("M")).toInt();
        ASSERT_GT(budgetID, 0);
    }
    // The stored month sum of a category in a budget (whole units), or -999999 without a line.
    qint64 stored(int Category, int Month, int Budget = 0)
    {
        // The month number becomes part of the column name, so Month must be 1 to 12. The sentinel
        // returned for an empty result keeps "no line in the table" apart from a stored 0, a
        // difference several tests rely on.
        const QString v = value(QStringLiteral("select Sum%1 as S from TBBudgetItem where BudgetID=%2 and categoryID=%3")
                                    .arg(Month)
                                    .arg(Budget ? Budget : budgetID)
                                    .arg(Category),
                                QStringLiteral("S"));
        return v.isEmpty() ? -999999 : qint64(v.toDouble());
    }
    // Writes the same amount into all twelve months, so 300 gives a year of 3600. The amount goes
    // in with the sign it is given, unlike an amount typed in the page, so expenses must be passed
    // as negatives. A failed ASSERT leaves this helper but not the calling test.
    void storeItem(int Category, qint64 Amount, int Budget = 0)
    {
        TBudgetItem item;
        item.Clear();
        item.BudgetID = Budget ? Budget : budgetID;
        item.categoryID = Category;
        for (int m = 1; m <= 12; ++m)
            item.Sum(m) = Currency::fromUnits(Amount);
        ASSERT_TRUE(item.Save());
    }
    // Tests store their items before calling this, so that the refresh loads them. The page is
    // really shown and events are pumped, because visibility, editors and screenshots depend on
    // it.
    std::unique_ptr<TBudgetFM> page()
    {
        auto p = std::make_unique<TBudgetFM>();
        p->resize(1000, 700);
        p->show();
        p->RefreshData();
        pump();
        return p;
    }
    // The quarter view, where every amount column is shown.
    std::unique_ptr<TBudgetFM> quarterPage()
    {
        auto p = page();
        return p;
    }
    int budgetID = 0;
};

TEST_F(BudgetPageTest, TypedAmountsAreStoredWithTheSignOfTheirRow)
{
    auto p = page();
    EXPECT_EQ(p->BudgetID(), budgetID);
    EXPECT_EQ(p->lblTitle->text(), QStringLiteral("收支预算-我的预算"));
    EXPECT_EQ(p->FirstMonth(), 3);
    struct Case
    {
        int category, column;
        const char *typed;
        qint64 stored;
    };
    // A plain number takes the sign of its row: 1000 becomes -1000 on the expense Clothes and
    // stays 1000 on the income Salary. Fractions are cut toward zero (12.9 gives 12 or -12), an
    // empty text stores 0, a typed minus on an income row is kept, and a correctly placed
    // thousands separator is accepted.
    const Case cases[] = {
        {Clothes, 3, "1000", -1000}, {Salary, 3, "1000", 1000}, {Clothes, 4, "12.9", -12},
        {Salary, 4, "12.9", 12},      {Clothes, 5, "", 0},       {Salary, 5, "-7", -7},
        {Salary, 6, "1,234", 1234},
    };
    for (const Case &c : cases) {
        QTreeWidgetItem *row = p->CategoryRow(c.category);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(p->TypeCell(row, c.column, QString::fromLatin1(c.typed))) << c.typed;
        EXPECT_EQ(stored(c.category, c.column), c.stored) << c.category << " " << c.typed;
        EXPECT_EQ(row->text(c.column), QString::number(c.stored));
    }
    // An expense is shown in its editor without the sign.
    QTreeWidgetItem *clothes = p->CategoryRow(Clothes);
    p->BudgetTreeList->setCurrentItem(clothes, 3); // opens the cell's editor
    auto *editor = p->BudgetTreeList->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("1000"));
    // Total row 0 adds the income, row 1 the expenses and row 2 is the balance: 1000 + -1000 = 0
    // for March.
    EXPECT_EQ(p->TotalText(1, 3), QStringLiteral("-1000"));
    EXPECT_EQ(p->TotalText(0, 3), QStringLiteral("1000"));
    EXPECT_EQ(p->TotalText(2, 3), QStringLiteral("0"));
    shot(p.get(), QStringLiteral("BudgetPage"));
}

// A cell whose text is no number is refused by name and keeps the figure it held.
TEST_F(BudgetPageTest, ACellThatIsNoNumberIsRefusedAndKeepsItsFigure)
{
    storeItem(Clothes, -300);
    auto p = page();
    QTreeWidgetItem *row = p->CategoryRow(Clothes);
    ASSERT_NE(row, nullptr);
    // Some of these would slip past a lenient parser: "1e9" is a valid floating-point text, and
    // "12,34.5" has its separator in the wrong place, while "1,234" is accepted elsewhere.
    for (const char *typed : {"-", "5-3", "12,34.5", "abc", "1e9"}) {
        // Emptied for each text, so that the message checked below cannot be one left over from
        // the previous round.
        boxes.clear();
        EXPECT_FALSE(p->TypeCell(row, 3, QString::fromLatin1(typed))) << typed;
        EXPECT_EQ(lastBox(), QStringLiteral("预算金额必须是数字，请重新输入。")) << typed;
        EXPECT_EQ(row->text(3), QStringLiteral("-300")) << typed;
        EXPECT_EQ(stored(Clothes, 3), -300) << typed;
    }
    // The refused texts must not have leaked into the totals either.
    EXPECT_EQ(p->TotalText(1, 3), QStringLiteral("-300"));
}

TEST_F(BudgetPageTest, YearAndQuarterValuesAreSplitOverTheirMonths)
{
    auto p = page();
    p->SetPeriodView(12);
    EXPECT_EQ(p->Budget().GetBudgetWay(), 12);
    EXPECT_FALSE(p->sbPrior->isVisible());
    QTreeWidgetItem *row = p->CategoryRow(Salary);
    // 100 over twelve months is 8 each with 4 left over. The first eleven months take 8, which
    // makes 88, and December takes the remaining 12, so the months add up to exactly what was
    // typed.
    ASSERT_TRUE(p->TypeCell(row, TBudgetFM::ColYear, QStringLiteral("100")));
    for (int m = 1; m <= 11; ++m)
        EXPECT_EQ(stored(Salary, m), 8) << m;
    EXPECT_EQ(stored(Salary, 12), 12);
    // Choosing the checked entry again keeps it checked.
    p->miYear->trigger();
    EXPECT_TRUE(p->miYear->isChecked());
    EXPECT_FALSE(p->miMonth->isChecked());
    // Choosing the entry in the menu also stores the view with the budget, as BudgetWay 3, so it
    // is read back from the table and not from the page.
    p->miQuarter->trigger();
    EXPECT_EQ(value(QStringLiteral("select BudgetWay from TBBudget where ID=%1").arg(budgetID), QStringLiteral("BudgetWay")).toInt(), 3);
    EXPECT_TRUE(p->miQuarter->isChecked());
    EXPECT_FALSE(p->miYear->isChecked());
    // The row is looked up again after the change of view instead of trusting the earlier pointer.
    row = p->CategoryRow(Salary);
    // ColQuarter1 + 1 is the second quarter, April to June. 100 splits into 33, 33 and 34, the
    // last month again taking the remainder, and the other quarters keep the shares of the year
    // split.
    ASSERT_TRUE(p->TypeCell(row, TBudgetFM::ColQuarter1 + 1, QStringLiteral("100")));
    EXPECT_EQ(stored(Salary, 4), 33);
    EXPECT_EQ(stored(Salary, 5), 33);
    EXPECT_EQ(stored(Salary, 6), 34);
    // First quarter 24, second 100, third 24, fourth 8 + 8 + 12 = 28, so the year now shows 176
    // and no longer the 100 typed at first.
    EXPECT_EQ(row->text(TBudgetFM::ColYear), QString::number(8 * 3 + 100 + 8 * 3 + 8 * 2 + 12));
    EXPECT_EQ(p->TotalText(0, TBudgetFM::ColQuarter1 + 1), QStringLiteral("100"));
    shot(p.get(), QStringLiteral("BudgetPageQuarters"));
}

TEST_F(BudgetPageTest, AParentKeepsItsWholeBudgetAndItsOtherRowTheRest)
{
    // The parent's line holds the whole, -500, and its children hold -100 and -150. The remaining
    // -250 has no line of its own and appears in the other row.
    storeItem(MealsTop, -500);
    storeItem(Meals, -100);
    storeItem(112, -150); // the second child of 食品酒水
    auto p = page();
    QTreeWidgetItem *parent = p->CategoryRow(MealsTop);
    ASSERT_NE(parent, nullptr);
    // The item data at Qt::UserRole + 2 carries the kind of the row. The other row exists for a
    // parent, so the kind is settled before it is asked for.
    ASSERT_EQ(parent->data(0, Qt::UserRole + 2).toInt(), TBudgetFM::KindParent);
    QTreeWidgetItem *other = p->OtherRow(parent);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->text(0), parent->text(0) + QStringLiteral("_其它"));
    const qint64 others = -500 + 100 + 150 - [&] {
        qint64 rest = 0; // any further children of the template's parent are at 0
        return rest;
    }();
    EXPECT_EQ(other->text(3).toLongLong(), others);
    EXPECT_TRUE(parent->text(3).isEmpty()); // expanded
    // Raising a child leaves the other row alone and moves the whole: -200 - 150 - 250 = -600.
    ASSERT_TRUE(p->TypeCell(p->CategoryRow(Meals), 3, QStringLiteral("200")));
    EXPECT_EQ(other->text(3).toLongLong(), -250);
    EXPECT_EQ(stored(MealsTop, 3), -600);
    EXPECT_EQ(stored(Meals, 3), -200);
    // The other row's own amount goes to the parent's line.
    ASSERT_TRUE(p->TypeCell(other, 4, QStringLiteral("50")));
    // April still has the children's original -100 and -150. With -50 typed into the other row the
    // parent's line becomes -300.
    EXPECT_EQ(stored(MealsTop, 4), -100 - 150 - 50);
    EXPECT_EQ(other->text(4), QStringLiteral("-50"));
    // A collapsed parent shows and takes its stored whole.
    parent->setExpanded(false);
    EXPECT_EQ(parent->text(3), QStringLiteral("-600"));
    // Typing into a collapsed parent works the other way round: the children keep -200 and -150,
    // and the other row absorbs the difference, -700 + 200 + 150 = -350.
    ASSERT_TRUE(p->TypeCell(parent, 3, QStringLiteral("700")));
    EXPECT_EQ(stored(MealsTop, 3), -700);
    EXPECT_EQ(other->text(3).toLongLong(), -700 + 200 + 150);
    parent->setExpanded(true);
    EXPECT_TRUE(parent->text(3).isEmpty());
}

TEST_F(BudgetPageTest, SecuritiesAndOtherTypesCountBySign)
{
    // For these categories the sign of the amount decides the total it joins: 300 counts as income
    // and -40 as expense, which leaves a balance of 260.
    storeItem(Trading, 300);
    storeItem(22, -40);
    auto p = page();
    EXPECT_EQ(p->TotalText(0, 3), QStringLiteral("300"));
    EXPECT_EQ(p->TotalText(1, 3), QStringLiteral("-40"));
    EXPECT_EQ(p->TotalText(2, 3), QStringLiteral("260"));
    EXPECT_EQ(p->TotalText(0, TBudgetFM::ColYear), QStringLiteral("3600"));
}

TEST_F(BudgetPageTest, TheMonthWindowMoves)
{
    auto p = page();
    // The month view shows six months at a time, here columns 3 to 8, with the year column hidden.
    EXPECT_EQ(p->FirstMonth(), 3);
    EXPECT_TRUE(p->BudgetTreeList->isColumnHidden(2));
    EXPECT_FALSE(p->BudgetTreeList->isColumnHidden(3));
    EXPECT_FALSE(p->BudgetTreeList->isColumnHidden(8));
    EXPECT_TRUE(p->BudgetTreeList->isColumnHidden(TBudgetFM::ColYear));
    // Three steps back from March would reach month 0, so the window has to stop at 1.
    p->sbPrior->click();
    p->sbPrior->click();
    p->sbPrior->click();
    EXPECT_EQ(p->FirstMonth(), 1);
    // Nine steps from January would reach 10. The window stops at 7, the last start that still
    // leaves six months, 7 to 12.
    for (int i = 0; i < 9; ++i)
        p->sbNext->click();
    EXPECT_EQ(p->FirstMonth(), 7);
    EXPECT_FALSE(p->BudgetTreeList->isColumnHidden(12));
    // The keys of the tree: Home and End, Left on the first shown month, Right on the sixth.
    QTreeWidgetItem *row = p->CategoryRow(Salary);
    // The keys are sent straight to the tree, and each case first sets the current cell, since
    // Left and Right move the window just when that cell is at its edge.
    p->BudgetTreeList->setCurrentItem(row, 8);
    QTest::keyClick(p->BudgetTreeList, Qt::Key_Home);
    EXPECT_EQ(p->FirstMonth(), 1);
    p->BudgetTreeList->setCurrentItem(row, 1);
    QTest::keyClick(p->BudgetTreeList, Qt::Key_Left);
    EXPECT_EQ(p->FirstMonth(), 1);
    // In the window 1 to 6, June is the last shown month, so Right has to bring in July and the
    // window becomes 2 to 7.
    p->BudgetTreeList->setCurrentItem(row, 6);
    QTest::keyClick(p->BudgetTreeList, Qt::Key_Right);
    EXPECT_EQ(p->FirstMonth(), 2);
    QTest::keyClick(p->BudgetTreeList, Qt::Key_End);
    EXPECT_EQ(p->FirstMonth(), 7);
    p->BudgetTreeList->setCurrentItem(row, 7);
    QTest::keyClick(p->BudgetTreeList, Qt::Key_Left);
    EXPECT_EQ(p->FirstMonth(), 6);
    // Return moves to the next month in the same row. The window is 6 to 11 here, so both August
    // and September are shown.
    p->BudgetTreeList->setCurrentItem(row, 8);
    QTest::keyClick(p->BudgetTreeList, Qt::Key_Return);
    EXPECT_EQ(p->BudgetTreeList->currentColumn(), 9);
}

TEST_F(BudgetPageTest, NewBudgetsFromZerosOrACopyAndTheBudgetMenu)
{
    storeItem(MealsTop, -500);
    storeItem(Meals, -100);
    storeItem(Salary, 900);
    auto p = page();
    // Deleting is off while a single budget exists. It must come on once the copy is there.
    EXPECT_FALSE(p->sbDelete->isEnabled());
    // A name of fifty characters holding a quote, stored and shown as typed.
    const QString name = QStringLiteral("a\"b") + QString(47, QLatin1Char('x'));
    // The handler is registered before the click, because sbAppendClick does not come back until
    // the modal dialog is closed. The ASSERT inside leaves the lambda, not the test.
    whenModal<TAddBudgetFm>([&](TAddBudgetFm *d) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("新建收支预算表"));
        EXPECT_EQ(d->edtName->text(), QStringLiteral("我的预算 %1").arg(budgetID + 1));
        d->edtName->setText(name);
        d->rbCopy->setChecked(true);
        d->show();
        pump();
        shot(d, QStringLiteral("AddBudget"));
        d->btnOK->click();
    });
    p->sbAppendClick();
    const int copy = p->BudgetID();
    ASSERT_NE(copy, budgetID);
    EXPECT_EQ(value(QStringLiteral("select Name from TBBudget where ID=%1").arg(copy), QStringLiteral("Name")), name);
    EXPECT_EQ(p->lblTitle->text(), QStringLiteral("收支预算-") + name);
    EXPECT_EQ(stored(Meals, 1, copy), -100);
    EXPECT_EQ(stored(Salary, 1, copy), 900);
    // The parent is copied as the sum of its child rows: the other row's part included.
    EXPECT_EQ(stored(MealsTop, 1, copy), -500);
    EXPECT_TRUE(p->sbDelete->isEnabled());
    // Read afresh from the book, which shows that the new budget was stored as the current one and
    // not just loaded in the page.
    TBusiSetting setting;
    setting.Load();
    EXPECT_EQ(setting.GetCurrBudgetID(), copy);

    // A zero budget.
    whenModal<TAddBudgetFm>([&](TAddBudgetFm *d) {
        ASSERT_NE(d, nullptr);
        d->edtName->setText(QStringLiteral("空的"));
        d->btnOK->click();
    });
    p->sbAppendClick();
    const int zero = p->BudgetID();
    // A zero budget writes no lines at all. The page shows the missing lines as 0.
    EXPECT_EQ(count(QStringLiteral("from TBBudgetItem where BudgetID=%1").arg(zero)), 0);
    EXPECT_EQ(p->CategoryRow(Salary)->text(1), QStringLiteral("0"));

    // The menu lists the three, the loaded one checked; choosing one loads it.
    QMenu *menu = p->BuildBudgetMenu();
    ASSERT_EQ(menu->actions().size(), 3);
    for (QAction *a : menu->actions())
        EXPECT_EQ(a->isChecked(), a->data().toInt() == zero);
    p->ChooseBudget(budgetID);
    EXPECT_EQ(p->BudgetID(), budgetID);
    EXPECT_EQ(p->CategoryRow(Salary)->text(1), QStringLiteral("900"));
}

TEST_F(BudgetPageTest, ThePropertiesDialogRefusesInItsOrder)
{
    auto p = page();
    // A second stored budget whose name the dialog can collide with.
    TBudget other;
    other.Clear();
    other.Name = QStringLiteral("旅行");
    other.CurrTypeID = RMB;
    ASSERT_TRUE(other.Save());
    TBudget budget;
    ASSERT_TRUE(budget.Load(budgetID));
    int saves = 0;
    // The dialog saves through the callback it is given. Counting the calls proves that a refused
    // input never got as far as saving.
    TAddBudgetFm d(&budget, false, budgetID, [&](TBudget &B, int) { ++saves; return B.Save(); });
    EXPECT_EQ(d.windowTitle(), QStringLiteral("修改-我的预算-属性"));
    // The dialog has not been shown, so isVisible would be false for every child. isVisibleTo asks
    // whether the group would appear along with the dialog.
    EXPECT_FALSE(d.gbOption->isVisibleTo(&d));
    struct Case
    {
        const char *name, *message;
    };
    // Names are compared without the blanks around them: three blanks count as empty, and " 旅行 "
    // collides with the stored "旅行".
    const Case cases[] = {{"   ", "预算表名称不能为空！"}, {" 旅行 ", "该预算表已经存在，请重新输入预算表名！"}};
    for (const Case &c : cases) {
        boxes.clear();
        d.edtName->setText(QString::fromUtf8(c.name));
        EXPECT_FALSE(d.btnOKClick());
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.message));
    }
    // Keeping its own name is no duplicate, so the check gets past the name and reaches the
    // missing currency.
    d.edtName->setText(QStringLiteral("我的预算"));
    d.CbCurrtype->setCurrentIndex(-1);
    boxes.clear();
    EXPECT_FALSE(d.btnOKClick());
    EXPECT_EQ(lastBox(), QStringLiteral("请选择币种！"));
    EXPECT_EQ(saves, 0);
    // Texts beyond the book's fifty bytes are cut while typed, never in a character.
    d.edDescription->setText(QString(30, QChar(0x4E2D)));
    EXPECT_EQ(d.edDescription->text(), QString(25, QChar(0x4E2D)));
    d.CbCurrtype->setCurrentIndex(0);
    d.edtName->setText(QStringLiteral("家用"));
    EXPECT_TRUE(d.btnOKClick());
    EXPECT_EQ(value(QStringLiteral("select Name from TBBudget where ID=%1").arg(budgetID), QStringLiteral("Name")), QStringLiteral("家用"));
}

TEST_F(BudgetPageTest, DeleteAsksAndKeepsTheLastBudget)
{
    TBudget second;
    second.Clear();
    second.Name = QStringLiteral("第二");
    second.CurrTypeID = RMB;
    ASSERT_TRUE(second.Save());
    // Gives the second budget a line, so that the test can see its items go together with it.
    storeItem(Salary, 5, second.ID);
    auto p = page();
    p->ChooseBudget(second.ID);
    ASSERT_TRUE(p->sbDelete->isEnabled());
    // Answers are queued before the click, because the question is put and answered inside
    // sbDeleteClick. A cancel must leave both budgets in place.
    answers.push_back(IDCANCEL);
    p->sbDeleteClick();
    EXPECT_EQ(lastBox(), QStringLiteral("你确定删除预算“第二”吗？"));
    EXPECT_EQ(count(QStringLiteral("from TBBudget")), 2);
    answers.push_back(IDOK);
    p->sbDeleteClick();
    EXPECT_EQ(count(QStringLiteral("from TBBudget")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBBudgetItem where BudgetID=%1").arg(second.ID)), 0);
    // After the deletion the page falls back to the remaining budget, which then cannot be
    // deleted.
    EXPECT_EQ(p->BudgetID(), budgetID);
    EXPECT_FALSE(p->sbDelete->isEnabled());
}

TEST_F(BudgetPageTest, ARefusedSaveShowsTheStoredFigureAndLeavesWithoutAsking)
{
    TBudget second;
    second.Clear();
    second.Name = QStringLiteral("第二");
    second.CurrTypeID = RMB;
    ASSERT_TRUE(second.Save());
    auto p = page();
    // The trigger makes SQLite refuse each new budget line. Salary has no line yet, so saving the
    // typed cell needs an insert and fails.
    native(QStringLiteral("CREATE TRIGGER refuse_items BEFORE INSERT ON TBBudgetItem BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QTreeWidgetItem *row = p->CategoryRow(Salary);
    const QString held = row->text(3), total = p->TotalText(0, 3);
    EXPECT_FALSE(p->TypeCell(row, 3, QStringLiteral("77")));
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败！"));
    EXPECT_EQ(row->text(3), held);
    EXPECT_EQ(p->TotalText(0, 3), total);
    EXPECT_FALSE(p->Edited());
    EXPECT_EQ(stored(Salary, 3), -999999);
    // Nothing typed is kept unsaved: leaving the budget asks nothing and stores nothing.
    boxes.clear();
    // Dropped before leaving the budget: a late attempt to save the 77 would now succeed, and the
    // check on the stored figure below would expose it.
    native(QStringLiteral("DROP TRIGGER refuse_items"));
    p->ChooseBudget(second.ID);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(p->BudgetID(), second.ID);
    EXPECT_EQ(stored(Salary, 3, budgetID), -999999);
    EXPECT_FALSE(p->Edited());
}

TEST_F(BudgetPageTest, ANewBudgetTheBookRefusesKeepsTheDialogOpenAndNothingStored)
{
    // The copy needs a line to insert, or the trigger would have nothing to refuse.
    storeItem(Salary, 900);
    auto p = page();
    native(QStringLiteral("CREATE TRIGGER refuse_items BEFORE INSERT ON TBBudgetItem BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    bool stillOpen = false;
    whenModal<TAddBudgetFm>([&](TAddBudgetFm *d) {
        ASSERT_NE(d, nullptr);
        d->edtName->setText(QStringLiteral("副本"));
        d->rbCopy->setChecked(true);
        d->btnOK->click();
        // Noted while the handler runs, since the dialog is finished by the time sbAppendClick
        // returns.
        stillOpen = d->isVisible();
        EXPECT_EQ(d->edtName->text(), QStringLiteral("副本"));
        // The refused save keeps the dialog open, so it has to be closed here or the click would
        // never return.
        d->reject();
    });
    p->sbAppendClick();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败！"));
    EXPECT_EQ(count(QStringLiteral("from TBBudget")), 1); // the budget went with its items
    EXPECT_EQ(p->BudgetID(), budgetID);
    native(QStringLiteral("DROP TRIGGER refuse_items"));
}

// ------------------------------------------------------------------------------------------------
// The debt budget wizard

class DebtWizardTest : public BudgetPageTest
{
protected:
    // Adds a loan at 6% a year with equal payments; a negative principal means borrowed money. It
    // starts on 10 December 2023, so the first instalment falls in January 2024 and six
    // instalments end in June. The setters are checked with EXPECT because ASSERT cannot be used
    // in a function that returns a value.
    int addLoan(const QString &Name, double Principal, int Times)
    {
        TDebtAcct loan;
        loan.Name = Name;
        loan.CurrType = 1;
        EXPECT_TRUE(loan.SetCorpusSum(Principal));
        EXPECT_TRUE(loan.SetRemainSum(Principal));
        EXPECT_TRUE(loan.SetAnnualRate(0.06));
        EXPECT_TRUE(loan.SetPayFreq(1));
        EXPECT_TRUE(loan.SetTimes(Times));
        EXPECT_TRUE(loan.SetRemainTimes(Times));
        EXPECT_TRUE(loan.SetBeginDate(day(2023, 12, 10)));
        EXPECT_TRUE(loan.SetPayMode(dpmEqualPayment));
        EXPECT_TRUE(loan.Save());
        // The account lists come from the dictionary tables, so these are rebuilt after saving and
        // before a wizard is created.
        RebuildDicTables();
        return loan.ID;
    }
    // Finds the entry by the account ID in its item data, as the list's order is not fixed by the
    // tests. An ID that is not listed changes nothing.
    void check(TDebtBudgetGuidfm &d, int Acct, bool On)
    {
        for (int i = 0; i < d.RZckAcct->count(); ++i)
            if (d.RZckAcct->item(i)->data(Qt::UserRole).toInt() == Acct)
                d.RZckAcct->item(i)->setCheckState(On ? Qt::Checked : Qt::Unchecked);
    }
};

TEST_F(DebtWizardTest, NoAccountWritesTheCurrentAmountsBack)
{
    storeItem(TDebtBudgetGuidfm::InterestIncome, 30);
    TDebtBudgetGuidfm d(budgetID);
    EXPECT_EQ(d.Row(0, 0)->text(1), QStringLiteral("30"));
    EXPECT_EQ(d.Row(0, 2)->text(1), QStringLiteral("30"));
    ASSERT_TRUE(d.btnOKClick());
    EXPECT_EQ(stored(TDebtBudgetGuidfm::InterestIncome, 6), 30);
    // These two had no line before. A 0 here, not the sentinel, shows that confirming writes all
    // three categories.
    EXPECT_EQ(stored(TDebtBudgetGuidfm::InterestExpense, 6), 0);
    EXPECT_EQ(stored(TDebtBudgetGuidfm::Principal, 6), 0);
}

TEST_F(DebtWizardTest, ABorrowedLoanAddsItsInstalmentsUntilTheLast)
{
    storeItem(TDebtBudgetGuidfm::InterestExpense, -10);
    const int loan = addLoan(QStringLiteral("房贷"), -12000, 6);
    const int other = addLoan(QStringLiteral("车贷"), -6000, 12);
    TDebtBudgetGuidfm d(budgetID);
    ASSERT_GE(d.RZckAcct->count(), 2);
    check(d, loan, true);
    std::array<Currency, 12> p{}, i{};
    // The expected figures come from the loan's own schedule, with January at index 0. The wizard
    // shows them rounded to whole units.
    TDebtAcct::GetMonthPayments(loan, 2024, p, i);
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(d.Row(1, 1)->text(m).toLongLong(), qint64(std::nearbyint(i[size_t(m - 1)].toDouble()))) << m;
        EXPECT_EQ(d.Row(2, 1)->text(m).toLongLong(), qint64(std::nearbyint(p[size_t(m - 1)].toDouble()))) << m;
        // A borrowed loan brings no interest income, so that group stays at 0.
        EXPECT_EQ(d.Row(0, 1)->text(m), QStringLiteral("0"));
        EXPECT_EQ(d.Row(1, 2)->text(m).toLongLong(), -10 + d.Row(1, 1)->text(m).toLongLong());
    }
    EXPECT_LT(d.Row(1, 1)->text(1).toLongLong(), 0);
    EXPECT_LT(d.Row(2, 1)->text(1).toLongLong(), 0);
    EXPECT_EQ(d.Row(2, 1)->text(12), QStringLiteral("0")); // after the sixth instalment
    check(d, other, true);
    // The second loan runs for twelve instalments and still has one in December, where the first
    // has none. Unchecking it must take its part out again.
    EXPECT_LT(d.Row(2, 1)->text(12).toLongLong(), 0);
    check(d, other, false);
    EXPECT_EQ(d.Row(2, 1)->text(12), QStringLiteral("0"));
    d.show();
    pump();
    shot(&d, QStringLiteral("DebtBudgetWizard"));
    ASSERT_TRUE(d.btnOKClick());
    // February falls within the schedule, and what is stored is the sum line, which for interest
    // includes the -10 budgeted before.
    EXPECT_EQ(stored(TDebtBudgetGuidfm::Principal, 2), d.Row(2, 2)->text(2).toLongLong());
    EXPECT_EQ(stored(TDebtBudgetGuidfm::InterestExpense, 2), d.Row(1, 2)->text(2).toLongLong());
}

TEST_F(DebtWizardTest, ARefusedSaveWritesNoneOfTheThreeAndStaysOpen)
{
    storeItem(TDebtBudgetGuidfm::InterestIncome, 30);
    native(QStringLiteral("CREATE TRIGGER refuse_items BEFORE INSERT ON TBBudgetItem BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    TDebtBudgetGuidfm d(budgetID);
    // Shown first, so that being visible after the refusal really means the dialog stayed open.
    d.show();
    EXPECT_FALSE(d.btnOKClick());
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败！"));
    EXPECT_TRUE(d.isVisible());
    // The one line left is the interest income stored before the trigger was created.
    EXPECT_EQ(count(QStringLiteral("from TBBudgetItem where BudgetID=%1").arg(budgetID)), 1);
    native(QStringLiteral("DROP TRIGGER refuse_items"));
}

TEST_F(DebtWizardTest, TheBudgetPageStartsIt)
{
    auto p = page();
    bool opened = false;
    whenModal<TDebtBudgetGuidfm>([&](TDebtBudgetGuidfm *d) {
        // A null pointer means that no wizard came up. The flag carries this out of the handler,
        // and rejecting lets the click return.
        opened = d != nullptr;
        if (d)
            d->reject();
    });
    p->sbGuid->click();
    EXPECT_TRUE(opened);
}

// ------------------------------------------------------------------------------------------------
// Wiring

TEST_F(BudgetPageTest, TheMenuItemAndThePlanningCenterOpenThePage)
{
    // The hooks are shared by the whole process and InstallPlanning changes them, so they are put
    // back at the end for the tests that follow.
    const TMainFormHooks savedForm = TMainForm::Hooks();
    InstallPlanning();
    // The page is registered under several spellings of its name, and each must find it.
    for (const char *name : {"TBudgetFM", "TBudgetFm", "TBudGetFm"})
        EXPECT_TRUE(bool(pagetable::FindPageClass(QString::fromLatin1(name)))) << name;
    // The lookup returns a factory. Calling it creates the page, which the test then owns.
    std::unique_ptr<TChildForm> made(pagetable::FindPageClass(QStringLiteral("TBudGetFm"))());
    EXPECT_NE(dynamic_cast<TBudgetFM *>(made.get()), nullptr);
    EXPECT_EQ(made->GetTitle(), QStringLiteral("收支预算"));
    made.reset();
    {
        // The main form and the planning center live in this inner block, so both are destroyed
        // before the hooks are restored.
        TMainForm form;
        QAction *item = form.findChild<QAction *>(QStringLiteral("mmiBudget"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        pump();
        EXPECT_NE(qobject_cast<TBudgetFM *>(form.Ctrl()->CurrentPage.data()), nullptr);
        // Switches to another page first, or the link check below would pass with the budget page
        // still open from the menu.
        ASSERT_TRUE(form.Ctrl()->ShowForm(QStringLiteral("TPlanListFm"), 0, false, 0));
        EXPECT_EQ(qobject_cast<TBudgetFM *>(form.Ctrl()->CurrentPage.data()), nullptr);
        // The planning center's budget link.
        TPlanningCenterFm center;
        auto *link = center.findChild<QLabel *>(QStringLiteral("lnkBudget"));
        ASSERT_NE(link, nullptr);
        // Emitting the signal stands in for a click on the link, so the text position inside the
        // label does not matter.
        emit link->linkActivated(QStringLiteral("#"));
        pump();
        EXPECT_NE(qobject_cast<TBudgetFM *>(form.Ctrl()->CurrentPage.data()), nullptr);
    }
    TMainForm::Hooks() = savedForm;
}

} // namespace
} // namespace budget_page_test
