// Typing into the register grid: the day a new row starts with, a date cell that refuses an
// impossible day, and the selection boxes of the button columns written into the row and posted.
#include "DealFixture.h"

#include "Dropform.h"
#include "LsDropDownEdit.h"

#include <QAction>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace deal_grid_edit_test {

using namespace registertest;
using registers::TDealRowState;

namespace {

// The test register with a person column (a button column whose name is chosen, not typed).
class TPersonRegisterFm : public TTestRegisterFm
{
public:
    void RefreshGrid() override
    {
        if (DBGrid->RowModel()->columnCount() == 0) {
            auto column = [](const char *Field, const char *Caption, bool Calculated = false) {
                shell::TLsGridColumn c;
                c.FieldName = QLatin1String(Field);
                c.Caption = QString::fromUtf8(Caption);
                c.Calculated = Calculated;
                return c;
            };
            SetGridColumns({column("TransDate", "日期"), column("Inc", "收入"), column("Exp", "支出"),
                            column("PersonID", "人员"), column("Bala", "余额", true)});
        }
        TTestRegisterFm::RefreshGrid();
    }
};

class DealGridEdit : public DealTest
{
protected:
    TTestRegisterFm *openWithPersons()
    {
        auto *r = new TPersonRegisterFm;
        reg = r;
        r->PageId = CashAcct;
        r->resize(900, 600);
        r->show();
        r->RefreshData();
        pump();
        return r;
    }
    // Sets a cell of the current row as the grid's editor does.
    bool typeCell(const char *Field, const QString &Text)
    {
        auto *model = reg->DBGrid->RowModel();
        return model->setData(model->index(reg->Rows.CurrentRow(), reg->DBGrid->ColumnOf(QLatin1String(Field))), Text);
    }
    // The open in-place editor of the grid.
    QLineEdit *openEditor(const char *Field)
    {
        const QModelIndex at = reg->DBGrid->RowModel()->index(reg->Rows.CurrentRow(), reg->DBGrid->ColumnOf(QLatin1String(Field)));
        reg->DBGrid->setCurrentIndex(at);
        reg->DBGrid->edit(at);
        pump();
        return qobject_cast<QLineEdit *>(reg->DBGrid->indexWidget(at));
    }
};

// --- the day of a new row ---------------------------------------------------------------------------

TEST_F(DealGridEdit, ANewRowTakesTheDayOfTheRowPostedLast)
{
    addTrans(CashAcct, 10, day(2026, 11, 2));
    open();
    EXPECT_EQ(reg->cell(1, "TransDate"), QStringLiteral("2026-12-14")) << "today on a fresh page, not the last row's day";

    // A new row posted with another day: the next new row starts with that day.
    reg->type("TransDate", QStringLiteral("2026-12-03"));
    reg->type("Exp", QStringLiteral("8"));
    ASSERT_TRUE(reg->Rows.Post());
    reg->AppendClick();
    ASSERT_EQ(reg->Rows.State(), TDealRowState::Insert);
    EXPECT_EQ(reg->cell(reg->Rows.CurrentRow(), "TransDate"), QStringLiteral("2026-12-03"));
    reg->CancelClick();

    // An existing row moved to another day counts as posted last too.
    ASSERT_TRUE(reg->Rows.MoveTo(0));
    reg->type("TransDate", QStringLiteral("2026-10-20"));
    answers = {IDYES};
    ASSERT_TRUE(reg->Rows.Post());
    reg->AppendClick();
    EXPECT_EQ(reg->cell(reg->Rows.CurrentRow(), "TransDate"), QStringLiteral("2026-10-20"));

    // A post the register refuses leaves the day as it was.
    reg->type("TransDate", QStringLiteral("2026-09-09"));
    reg->type("Inc", QStringLiteral("1"));
    reg->failPost = true;
    EXPECT_FALSE(reg->Rows.Post());
    reg->failPost = false;
    reg->CancelClick(); // the refused row, still in editing, given up
    reg->AppendClick();
    EXPECT_EQ(reg->cell(reg->Rows.CurrentRow(), "TransDate"), QStringLiteral("2026-10-20"));

    // A reload keeps the day; only a new page starts from today again.
    reg->CancelClick();
    reg->RefreshData();
    pump();
    EXPECT_EQ(reg->cell(reg->Rows.CurrentRow(), "TransDate"), QStringLiteral("2026-10-20"));
}

// --- an impossible day in the date cell -------------------------------------------------------------

class BadDateTest : public DealGridEdit, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(BadDateTest, TheDateCellSaysSoAndTheRowStaysInEditing)
{
    const int id = addTrans(CashAcct, -25, day(2026, 12, 1));
    open();

    // On the new row.
    reg->type("Exp", QStringLiteral("3"));
    EXPECT_FALSE(typeCell("TransDate", QString::fromUtf8(GetParam())));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, QStringLiteral("请输入正确的交易日期!"));
    EXPECT_EQ(reg->Rows.State(), TDealRowState::Insert);
    EXPECT_EQ(reg->cell(reg->Rows.CurrentRow(), "TransDate"), QStringLiteral("2026-12-14")) << "the day it had";
    EXPECT_EQ(reg->cell(reg->Rows.CurrentRow(), "Exp"), QStringLiteral("3"));
    reg->CancelClick();

    // On a stored row that was only browsed: it goes into editing with its day kept, the book as it was.
    ASSERT_TRUE(reg->Rows.MoveTo(0));
    const QString book = bookState();
    boxes.clear();
    EXPECT_FALSE(typeCell("TransDate", QString::fromUtf8(GetParam())));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, QStringLiteral("请输入正确的交易日期!"));
    EXPECT_EQ(reg->Rows.State(), TDealRowState::Edit);
    EXPECT_EQ(reg->cell(0, "TransDate"), QStringLiteral("2026-12-01"));
    EXPECT_EQ(reg->Rows.Value(0, QStringLiteral("ID")).toInt(), id);
    EXPECT_EQ(bookState(), book);
    EXPECT_EQ(reg->posts, 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, BadDateTest,
                         ::testing::Values("2026-13-01", "2026-02-30", "明天", "12/14", "2026-12-14x"));

TEST_F(DealGridEdit, ARefusedAmountSaysWhyByTheColumnsName)
{
    addTrans(CashAcct, -25, day(2026, 12, 1));
    open();
    for (const char *typed : {"十二", "inf", "1e309", "0x10", "12345678901234567890"}) {
        boxes.clear();
        EXPECT_FALSE(typeCell("Inc", QString::fromUtf8(typed))) << typed;
        ASSERT_EQ(boxes.size(), 1u) << typed;
        EXPECT_TRUE(boxes.back().text.endsWith(QStringLiteral("必须是数字，请重新输入。"))
                    || boxes.back().text.contains(QStringLiteral("超出了允许的范围")))
            << boxes.back().text.toStdString();
    }
    boxes.clear();
    EXPECT_TRUE(typeCell("TransDate", QStringLiteral("2026-12-05")));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(reg->cell(reg->Rows.CurrentRow(), "TransDate"), QStringLiteral("2026-12-05"));
}

// --- the selection boxes of the cells ---------------------------------------------------------------

TEST_F(DealGridEdit, TheCellDropDownsCarryTheirNames)
{
    open();
    auto *person = reg->findChild<shell::TLsTreeCloumDropDownList *>(QStringLiteral("SelPerson"));
    auto *cacct = reg->findChild<shell::TLsTreeCloumDropDownList *>(QStringLiteral("SelCAcct"));
    ASSERT_NE(person, nullptr);
    ASSERT_NE(cacct, nullptr);
    EXPECT_EQ(person, reg->SelPerson);
    EXPECT_EQ(cacct, reg->SelCAcct);
    // Every person of the book is offered (the template's institutions among them).
    EXPECT_GE(person->Items()->IndexOfObject(2), 0);
}

TEST_F(DealGridEdit, APersonPickedInTheCellIsPosted)
{
    openWithPersons();
    ASSERT_EQ(reg->Rows.State(), TDealRowState::Insert);
    reg->type("Exp", QStringLiteral("12"));
    QLineEdit *editor = openEditor("PersonID");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isReadOnly()) << "a person is chosen, never typed";
    QAction *button = editor->findChild<QAction *>(QStringLiteral("CellButton"));
    ASSERT_NE(button, nullptr);

    QString offered;
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        auto *list = popup->findChild<QTreeWidget *>();
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            offered += list->topLevelItem(i)->text(TDropFM::colData1) + QLatin1Char(',');
        popup->SetChosenKey(2);
        popup->CloseWith(TPopupWindow::mrOk);
    });
    button->trigger();
    pump();
    EXPECT_TRUE(offered.startsWith(QStringLiteral("<无>,"))) << offered;
    EXPECT_TRUE(offered.contains(QStringLiteral("招商银行"))) << offered;
    EXPECT_EQ(reg->Rows.Value(QStringLiteral("PersonId")).toInt(), 2);
    EXPECT_EQ(reg->cell(reg->Rows.CurrentRow(), "PersonID"), QStringLiteral("招商银行"));

    ASSERT_TRUE(reg->Rows.Post());
    const int id = reg->Rows.Value(QStringLiteral("ID")).toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(value(QStringLiteral("select PersonID from TBTransaction where ID=%1").arg(id), QStringLiteral("PersonID")),
              QStringLiteral("2"));
    EXPECT_EQ(reg->cell(reg->Rows.StoredCount() - 1, "PersonID"), QStringLiteral("招商银行"));

    // Back to "<无>" on the stored row: asked, saved without a person.
    ASSERT_TRUE(reg->Rows.MoveTo(reg->Rows.StoredCount() - 1));
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        popup->SetChosenKey(0);
        popup->CloseWith(TPopupWindow::mrOk);
    });
    reg->PickRowPerson();
    EXPECT_EQ(reg->Rows.State(), TDealRowState::Edit);
    answers = {IDYES};
    ASSERT_TRUE(reg->Rows.Post());
    EXPECT_EQ(value(QStringLiteral("select PersonID from TBTransaction where ID=%1").arg(id), QStringLiteral("PersonID")),
              QStringLiteral("0"));
}

TEST_F(DealGridEdit, ACancelledPickLeavesTheRowAlone)
{
    addTrans(CashAcct, 5, day(2026, 12, 1));
    openWithPersons();
    ASSERT_TRUE(reg->Rows.MoveTo(0));
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        popup->SetChosenKey(2);
        popup->CloseWith(TPopupWindow::mrCancel);
    });
    reg->PickRowPerson();
    EXPECT_EQ(reg->Rows.State(), TDealRowState::Browse);
    EXPECT_EQ(reg->cell(0, "PersonID"), QString());
}

} // namespace
} // namespace deal_grid_edit_test
