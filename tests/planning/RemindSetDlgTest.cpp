// The reminder settings: the conditions' checks, the switches and the budget tolerance.
#include "PlanningFixture.h"

#include "RemindSetDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace remind_set_dlg_test {

using namespace plantest;

namespace {

// Works the reminder settings dialog through its own widgets and compares the messages it gives
// with what reaches the book. addRow fills a condition row as a user would, btnSaveClick or
// PostKind then checks and writes it, and settings counts the stored rows of that kind. The
// switches and the budget tolerance are read back through BookReminder instead. List items and
// pages count from 0 while kinds count from 1, so kind 5 is item 4.
class RemindSetDlgTest : public PlanningTest
{
protected:
    void SetUp() override
    {
        PlanningTest::SetUp();
        if (HasFatalFailure())
            return;
        // Both rows share the ID 900, the object the price conditions below are set for.
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (900, 3, '测试股')"));
        native(QStringLiteral("INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType) VALUES (900, '测试股', '600000', 2, 1)"));
    }
    // Adds a row of Kind for Object with the two values (empty: leave the cell as it is).
    static void addRow(TRemindSetDlgFm &D, int Kind, int Object, const QString &Low, const QString &High)
    {
        // An assertion that fails in this helper leaves the helper only; the calling test goes on.
        ASSERT_TRUE(D.SelectItem(Kind - 1));
        D.btnAddClick();
        QTableWidget *g = D.Grid(Kind);
        const int row = g->rowCount() - 1;
        ASSERT_GE(row, 0);
        auto *box = qobject_cast<QComboBox *>(g->cellWidget(row, 0));
        ASSERT_NE(box, nullptr);
        // For an object without an entry findData returns -1, which leaves the box with nothing
        // chosen.
        box->setCurrentIndex(box->findData(Object));
        // The value columns differ by kind: 2 and 3 for kind 1, only 3 for kind 2, otherwise 1 and
        // 2. A price band of 10 and 8 for kind 3 thus goes to columns 1 and 2.
        const int low = Kind == 1 ? 2 : 1;
        const int high = Kind == 1 ? 3 : Kind == 2 ? 3 : 2;
        // Only a null string skips the cell; an empty one that is not null would be written. Kind
        // 2 takes no low value at all.
        if (!Low.isNull() && Kind != 2)
            g->item(row, low)->setText(Low);
        if (!High.isNull())
            g->item(row, high)->setText(High);
    }
    int settings(int Kind) { return count(QStringLiteral("from TBRemindSetting where RemindType=%1").arg(Kind)); }
};

TEST_F(RemindSetDlgTest, ConditionRowsAreCheckedBeforeTheyAreWritten)
{
    // An upper value of 0 means no limit, so 1000 with 0 is accepted although 1000 with 500 is
    // upside down.
    const struct
    {
        const char *name;
        int kind;
        int object;
        const char16_t *low;
        const char16_t *high;
        const char16_t *message; // nullptr: accepted
    } cases[] = {
        {"balance without upper limit", 1, CashAcct, u"1000", u"0", nullptr},
        {"balance band upside down", 1, CashAcct, u"1000", u"500", u"最小值应小于最大值"},
        {"negative balance", 1, CashAcct, u"-1", u"0", u"最小值和最大值不应小于0"},
        {"balance no number", 1, CashAcct, u"abc", u"0", u"最小值必须是数字，请重新输入。"},
        {"balance without account", 1, 0, u"5", u"0", u"请选择账户！"},
        {"price without upper limit", 3, 900, u"10", u"0", nullptr},
        {"price band upside down", 3, 900, u"10", u"8", u"低价应小于高价"},
        {"negative price", 3, 900, u"-2", u"0", u"提醒价格不应小于0"},
        {"fund without fund", 4, 0, u"1", u"2", u"请选择基金！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without stored conditions; a row accepted earlier would be loaded into
        // the next dialog and upset the row counts.
        exec(QStringLiteral("delete from TBRemindSetting where RemindType<5"));
        boxes.clear();
        TRemindSetDlgFm d;
        addRow(d, c.kind, c.object, QString::fromUtf16(c.low), QString::fromUtf16(c.high));
        d.btnSaveClick();
        if (c.message) {
            EXPECT_EQ(lastBox(), QString::fromUtf16(c.message));
            // A dialog that was never closed has the result 0, which is also the value of
            // Rejected, so the checks after it look at the book and the grid too.
            EXPECT_EQ(d.result(), 0);
            EXPECT_EQ(settings(c.kind), 0);
            // The dialog shows the page of the refused kind.
            EXPECT_EQ(d.PgRemindSet->currentIndex(), c.kind - 1);
            EXPECT_EQ(d.Grid(c.kind)->rowCount(), 1); // the refused row stays
        } else {
            EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(settings(c.kind), 1);
        }
    }
}

TEST_F(RemindSetDlgTest, OneRowPerAccount)
{
    // Stored before the dialog is made, since the dialog loads its grids when constructed.
    exec(QStringLiteral("insert into TBRemindSetting (RemindType, ObjectID, MinValue, MaxValue) values (1, %1, 100, 0)").arg(CashAcct));
    TRemindSetDlgFm d;
    EXPECT_EQ(d.AcctSetGrid->rowCount(), 1);
    addRow(d, 1, CashAcct, QStringLiteral("5"), QStringLiteral("0"));
    d.btnSaveClick();
    EXPECT_EQ(lastBox(), QStringLiteral("该账户已设置过，请选择其它账户进行设置！"));
    EXPECT_EQ(settings(1), 1);
    // Another account is taken, and the row is the book's at once.
    auto *box = qobject_cast<QComboBox *>(d.AcctSetGrid->cellWidget(1, 0));
    box->setCurrentIndex(box->findData(BankAcct));
    // PostKind writes the page's rows without the save button, so the dialog stays usable.
    ASSERT_TRUE(d.PostKind(1));
    EXPECT_EQ(settings(1), 2);
    d.show();
    pump();
    shot(&d, QStringLiteral("RemindSetBalance"));
    d.hide();
    // The current cell decides which row is deleted. Row 0 is the cash account, and its removal
    // reaches the book without a save, leaving the bank account.
    d.AcctSetGrid->setCurrentCell(0, 2);
    d.btndelClick();
    EXPECT_EQ(settings(1), 1);
    EXPECT_EQ(value(QStringLiteral("select ObjectID from TBRemindSetting where RemindType=1"), QStringLiteral("ObjectID")).toInt(), BankAcct);
}

TEST_F(RemindSetDlgTest, AnUnchangedNewRowIsDropped)
{
    TRemindSetDlgFm d;
    ASSERT_TRUE(d.SelectItem(0));
    d.btnAddClick();
    EXPECT_EQ(d.AcctSetGrid->rowCount(), 1);
    // Changing to another item leaves the page, and the untouched row goes without a message.
    EXPECT_TRUE(d.SelectItem(2));
    EXPECT_EQ(d.AcctSetGrid->rowCount(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RemindSetDlgTest, TheSwitchesAreWrittenOnSave)
{
    // All switches are turned on before the dialog reads them, so the test does not rely on the
    // book's defaults.
    exec(QStringLiteral("update TBRemindTypeSet set IsRemind=true"));
    TRemindSetDlgFm d;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.RemindSetList->item(i)->checkState(), Qt::Checked);
    d.RemindSetList->item(4)->setCheckState(Qt::Unchecked);
    d.btnSaveClick();
    EXPECT_FALSE(BookReminder->IsKindOn(5));
    EXPECT_TRUE(BookReminder->IsKindOn(1));
    // Cancelled, the switches stay as they were.
    TRemindSetDlgFm again;
    again.RemindSetList->item(0)->setCheckState(Qt::Unchecked);
    again.btnCancel->click();
    EXPECT_TRUE(BookReminder->IsKindOn(1));
}

TEST_F(RemindSetDlgTest, TheItemChosenOpensItsPage)
{
    const struct
    {
        // Item 5 opens page 0 while the others open the page of their own number; page 4 has no
        // rows to add or delete.
        int item;
        int page;
        bool buttons;
    } cases[] = {{4, 4, false}, {5, 0, true}, {0, 0, true}, {2, 2, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        // No case expects page -1, so a handler that never ran would show up as a failure.
        int page = -1;
        bool add = false, del = false;
        // The handler is set up first because the call below returns only once the dialog is
        // closed; visibility has to be read while it is open.
        whenModal<TRemindSetDlgFm>([&](TRemindSetDlgFm *d) {
            ASSERT_NE(d, nullptr);
            page = d->PgRemindSet->currentIndex();
            add = d->btnAdd->isVisible();
            del = d->btndel->isVisible();
            if (c.item == 4)
                shot(d, QStringLiteral("RemindSetBudget"));
            d->btnCancel->click();
        });
        EXPECT_FALSE(planning::ShowRemindSetDlg(c.item));
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(add, c.buttons);
        EXPECT_EQ(del, c.buttons);
    }
}

TEST_F(RemindSetDlgTest, ANegativeToleranceIsStoredAsItsSize)
{
    TRemindSetDlgFm d;
    EXPECT_EQ(d.edtPercent->text(), QStringLiteral("10.00"));
    ASSERT_TRUE(d.SelectItem(4));
    d.edtPercent->setText(QStringLiteral("-15"));
    // QLineEdit clears its modified flag on setText, so the flag is set by hand to stand for
    // typing.
    d.edtPercent->setModified(true);
    leave(d.edtPercent);
    EXPECT_EQ(d.edtPercent->text(), QStringLiteral("15.00"));
    // The field holds a percentage and the book a fraction: -15 is shown as 15.00 and stored as
    // 0.15.
    EXPECT_DOUBLE_EQ(BookReminder->GetBudgetTolerance(), 0.15);
    d.edtPercent->setText(QStringLiteral("十"));
    d.edtPercent->setModified(true);
    leave(d.edtPercent);
    EXPECT_EQ(lastBox(), QStringLiteral("预算提醒百分比必须是数字，请重新输入。"));
    // Text that is no number is refused with a message, and the 0.15 stored before remains.
    EXPECT_DOUBLE_EQ(BookReminder->GetBudgetTolerance(), 0.15);
}

} // namespace
} // namespace remind_set_dlg_test
