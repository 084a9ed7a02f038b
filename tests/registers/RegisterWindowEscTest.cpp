// Esc in a register shown in the main window, which leaves a page on Esc: with a cell's editor open
// Esc ends the editing there and the register stays; a row whose text or check was refused goes back
// to what the book holds (a new one is dropped) without a second box; a row that really changed is
// kept only when the user says so; only Esc with nothing being typed leaves the page.
#include "../shell/MainFormFixture.h"

#include "AcctKinds.h"
#include "AcctObjBalance.h"
#include "DealForm.h"
#include "DealGrid.h"
#include "EarlyInput.h"
#include "DicTable.h"
#include "GridKeys.h"
#include "Transfer.h"
#include "IncExp.h"
#include "InsureAcct.h"
#include "InsureTrans.h"
#include "JetDate.h"
#include "RegisterDialogs.h"
#include "TemplateBook.h"

#include "DBAccess.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace register_window_esc_test {

namespace {

using registers::TDealFm;
using registers::TDealRowState;

enum class TKind { Cash, Current, CreditCard, Exchange, Insurance };

struct TRegisterCase
{
    const char *name;
    TKind kind;
    const char *page;    // the register's page class
    const char *amount;  // an amount column of its rows
    const char *refusal; // what its row check says of a row with an amount only
};

void PrintTo(const TRegisterCase &C, std::ostream *Os) { *Os << C.name; }

const TRegisterCase Registers[] = {
    {"Cash", TKind::Cash, "TCashRegisterFm", "Exp", "请输入收支项目和正确的收支金额！"},
    {"Current", TKind::Current, "TCashRegisterFm", "Exp", "请输入收支项目和正确的收支金额！"},
    {"CreditCard", TKind::CreditCard, "TCashRegisterFm", "Exp", "请输入收支项目和正确的收支金额！"},
    {"Exchange", TKind::Exchange, "TExchangeRegisterFm", "OutSum", "请输入正确的外汇交易记录！"},
    {"Insurance", TKind::Insurance, "TInsureRegisterFm", "Inc", "请选择交易活动！"},
};

class RegisterWindowEsc : public shelltest::MainFormFixture, public ::testing::WithParamInterface<TRegisterCase>
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        if (HasFatalFailure())
            return;
        RegisterRegisterDialogs();
        settings->SetAllowGridEdit(true); // rows are typed into the grid
        openOn(home);
        ASSERT_FALSE(HasFatalFailure());
        form->resize(1200, 760);
        form->show();
        auto *start = form->findChild<QTimer *>(QStringLiteral("tvTimer"));
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([start] { return !start->isActive(); }, 10000));
        settle();
        m_acct = makeAccount(GetParam().kind);
        ASSERT_GT(m_acct, 0);
        RebuildDicTables();
        FreeAcctObjBalance();
        InitAcctObjBalance();
        answerYes = false;
    }

    // The register's account, made through the program's own writers.
    static int makeAccount(TKind Kind)
    {
        std::unique_ptr<TStdAcct> acct;
        switch (Kind) {
        case TKind::Cash: acct = std::make_unique<TCashAcct>(); break;
        case TKind::Current: acct = std::make_unique<TCurrentAcct>(); break;
        case TKind::CreditCard: acct = std::make_unique<TCreditCardAcct>(); break;
        case TKind::Exchange: acct = std::make_unique<TExchangeAcct>(); break;
        case TKind::Insurance: {
            auto policy = std::make_unique<TInsureAcct>();
            policy->InsureType = 1;
            policy->BeginDate = jetdate::encodeDate(2024, 3, 1);
            policy->EndDate = jetdate::encodeDate(2054, 3, 1);
            policy->Years = 10;
            acct = std::move(policy);
            break;
        }
        }
        acct->Name = QStringLiteral("试验账户");
        acct->CurrType = 1;
        return acct->Save() ? acct->ID : 0;
    }

    // A stored row of the register's kind, made through the program's own writers.
    int storeRow(int N) const
    {
        const TDateTime day = jetdate::encodeDate(2026, 1 + N % 12, 1 + N % 28);
        switch (GetParam().kind) {
        case TKind::Exchange: {
            TCurrExchange t;
            t.SetAcct(m_acct);
            t.FromObject = 2; // dollars sold for yuan
            t.ToObject = 1;
            t.SetOutAmount(Currency::fromDouble(10 + N));
            t.InAmount = Currency::fromDouble(70 + 7 * N);
            t.Price = 7;
            t.SetTransDate(day);
            return t.Save() ? t.ID : 0;
        }
        case TKind::Insurance: {
            TInsurePayFee t;
            t.Clear();
            t.InsureAcct = m_acct;
            t.SetAmount(Currency::fromDouble(10 + N));
            t.SetTransDate(day);
            return t.Save() ? t.ID : 0;
        }
        default: {
            TIncExp t;
            t.SetCategory(111); // 早午晚餐, an expense category of the template
            t.SetAcctID(m_acct);
            t.SetSum(Currency::fromDouble(10 + N));
            t.SetTransDate(day);
            return t.Save() ? t.ID : 0;
        }
        }
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
        // A key given while a box closes waits until its choice is taken (TEarlyInput): the next
        // key of the test comes after that, as the user's does.
        QTest::qWaitFor([] { return TEarlyInput::TakesInputNow(); }, 10000);
    }

    // The register of the account, shown in the window with the keyboard in its grid, on a fresh
    // new row.
    TDealFm *openRegister()
    {
        if (!form->Ctrl()->ShowForm(QString::fromLatin1(GetParam().page), m_acct, false, 0))
            return nullptr;
        settle();
        auto *page = qobject_cast<TDealFm *>(form->Ctrl()->CurrentPage.data());
        if (!page)
            return nullptr;
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        page->CancelClick();
        page->AppendClick();
        page->DBGrid->setFocus();
        settle();
        return page;
    }
    bool stillShown(TDealFm *Page) const { return form->Ctrl()->CurrentPage.data() == Page && Page->isVisible(); }
    int transactions() const
    {
        return testenv::rowsText(*CurrentConnection->GetConnection(), QStringLiteral("select count(*) from TBTransaction"))
            .trimmed()
            .toInt();
    }
    // The editor of a cell of the current row, open and with the keyboard.
    static QWidget *openEditor(TDealFm *Page, int Column)
    {
        registers::TDealGrid *grid = Page->DBGrid;
        const QModelIndex at = grid->RowModel()->index(Page->Rows.CurrentRow(), Column);
        grid->setFocus();
        grid->setCurrentIndex(at);
        if (!grid->OpenEditor(at))
            return nullptr;
        QWidget *editor = grid->indexWidget(at);
        if (editor)
            editor->setFocus();
        settle();
        return editor;
    }
    static void esc()
    {
        QWidget *focus = QApplication::focusWidget();
        if (focus)
            QTest::keyClick(focus, Qt::Key_Escape);
        settle();
    }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &b : boxes)
            texts << b.text;
        return texts;
    }

    int m_acct = 0;
};

// Every cell of the new row that opens an editor: Esc closes the editor, what it held is undone, and
// the register stays with its new row as it was.
TEST_P(RegisterWindowEsc, EscInAnyCellEditorEndsTheEditingOnly)
{
    TDealFm *page = openRegister();
    ASSERT_NE(page, nullptr);
    registers::TDealGrid *grid = page->DBGrid;
    int tried = 0;
    for (int c = 0; c < grid->RowModel()->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const QModelIndex at = grid->RowModel()->index(page->Rows.CurrentRow(), c);
        if (!(grid->RowModel()->flags(at) & Qt::ItemIsEditable))
            continue;
        const QString field = grid->RowModel()->Column(c).FieldName;
        SCOPED_TRACE(field.toStdString());
        // The cell's selection box (a list, the calendar, the kind menu's box) open: Esc closes the
        // box, and the register stays with its row as it was.
        if (grid->HasBox(at)) {
            SCOPED_TRACE("its box open");
            const QString before = grid->RowModel()->CellText(at.row(), c);
            ASSERT_NE(openEditor(page, c), nullptr);
            bool seen = false;
            auto boxWait = registertest::inBox([](TPopupWindow *Box) {
                QWidget *target = QApplication::focusWidget();
                if (!target || !Box->isAncestorOf(target))
                    target = Box->focusWidget() ? Box->focusWidget() : Box;
                QTest::keyClick(target, Qt::Key_Escape);
            }, &seen);
            boxes.clear();
            grid->OpenBox();
            settle(); // a selection box runs its own loop until the Esc above closes it
            boxWait.reset(); // the kind column's menu is no such box: its Esc follows
            if (QWidget *menu = QApplication::activePopupWidget(); menu && menu->isVisible()) {
                seen = true; // the kind column's menu
                QTest::keyClick(menu, Qt::Key_Escape);
                settle();
            }
            if (seen) {
                ++tried;
                ASSERT_TRUE(stillShown(page)) << "the register was closed";
                EXPECT_FALSE(page->Rows.Modified());
                EXPECT_EQ(grid->RowModel()->CellText(at.row(), c), before);
                EXPECT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
            }
            if (grid->Editing()) {
                if (QWidget *editor = grid->indexWidget(at))
                    editor->setFocus();
                esc();
            }
            ASSERT_TRUE(stillShown(page)) << "the register was closed";
            EXPECT_FALSE(grid->Editing());
        }
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(typed ? "typed into" : "as opened");
            ASSERT_EQ(page->Rows.State(), TDealRowState::Insert);
            const QString before = grid->RowModel()->CellText(at.row(), c);
            QWidget *editor = openEditor(page, c);
            ASSERT_NE(editor, nullptr);
            auto *line = qobject_cast<QLineEdit *>(editor);
            if (typed) {
                if (!line || line->isReadOnly())
                    continue; // a chosen value's cell takes no typing
                line->setText(QStringLiteral("7"));
            }
            ++tried;
            boxes.clear();
            esc();
            ASSERT_TRUE(stillShown(page)) << "the register was closed";
            EXPECT_FALSE(grid->Editing());
            EXPECT_EQ(page->Rows.State(), TDealRowState::Insert);
            EXPECT_FALSE(page->Rows.Modified());
            EXPECT_EQ(grid->RowModel()->CellText(at.row(), c), before);
            EXPECT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
        }
    }
    EXPECT_GE(tried, 3);
    // Nothing typed and no editor: Esc leaves the page.
    QPointer<TDealFm> shown(page);
    boxes.clear();
    page->DBGrid->setFocus();
    esc();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!shown || form->Ctrl()->CurrentPage.data() != shown.data()) << "Esc with nothing typed leaves the page";
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
}

// A row that really changed: Esc asks once whether to keep it; "否" drops it and the register stays.
TEST_P(RegisterWindowEsc, EscOnAChangedRowAsksOnceAndStays)
{
    TDealFm *page = openRegister();
    ASSERT_NE(page, nullptr);
    const int before = transactions();
    registers::TDealGrid *grid = page->DBGrid;
    const int column = grid->ColumnOf(QLatin1String(GetParam().amount));
    ASSERT_GE(column, 0);
    ASSERT_TRUE(grid->RowModel()->setData(grid->RowModel()->index(page->Rows.CurrentRow(), column), QStringLiteral("12")));
    ASSERT_TRUE(page->Rows.Changed());
    grid->setFocus();
    boxes.clear();
    answerYes = false;
    esc();
    ASSERT_TRUE(stillShown(page)) << "the register was closed";
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("此记录已经改变，保存吗？")});
    EXPECT_FALSE(page->Rows.Changed()) << "the typed row is dropped";
    EXPECT_EQ(page->Rows.StoredCount(), 0);
    EXPECT_EQ(transactions(), before);
}

// A row the grid refused, by its check (an amount alone) or by a text its cell does not take: one
// box says why; Esc then drops the new row without a second box, and the register stays.
struct TRefusal
{
    const char *name;
    const char *field; // nullptr: the register's amount column
    const char *typed;
    const char *said;  // nullptr: the register's row check
};

const TRefusal Refusals[] = {
    {"RowCheck", nullptr, "12", nullptr},
    {"NoNumber", nullptr, "abc", "必须是数字，请重新输入。"},
    {"NoDate", "TransDate", "2026-13-45", "请输入正确的交易日期!"},
};

TEST_P(RegisterWindowEsc, EscAfterARefusedRowDropsItWithoutASecondBox)
{
    for (const TRefusal &r : Refusals) {
        SCOPED_TRACE(r.name);
        TDealFm *page = openRegister();
        ASSERT_NE(page, nullptr);
        const int before = transactions();
        registers::TDealGrid *grid = page->DBGrid;
        const int column = grid->ColumnOf(QLatin1String(r.field ? r.field : GetParam().amount));
        ASSERT_GE(column, 0);
        auto *editor = qobject_cast<QLineEdit *>(openEditor(page, column));
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromUtf8(r.typed));
        boxes.clear();
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        ASSERT_EQ(boxes.size(), 1u) << boxTexts().join(QLatin1Char('|')).toStdString();
        if (r.said)
            EXPECT_TRUE(boxes[0].text.endsWith(QString::fromUtf8(r.said))) << boxes[0].text;
        else
            EXPECT_EQ(boxes[0].text, QString::fromUtf8(GetParam().refusal));
        ASSERT_TRUE(stillShown(page));
        QApplication::setActiveWindow(form.get());
        if (QWidget *reopened = grid->indexWidget(grid->currentIndex()))
            reopened->setFocus();
        else
            grid->setFocus();
        esc();
        ASSERT_TRUE(stillShown(page)) << "the register was closed";
        EXPECT_EQ(boxes.size(), 1u) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(grid->Editing());
        EXPECT_FALSE(page->Rows.Modified()) << "the refused new row is dropped";
        EXPECT_EQ(page->Rows.StoredCount(), 0);
        EXPECT_EQ(transactions(), before);
    }
}

// A register with more rows than it shows, scrolled to its new row: a new row refused and dropped
// with Esc leaves the grid's empty new row where it was, the rows in sight where they were, and the
// next click edits the cell under the pointer (the new row's, or a stored row's above it).
TEST_P(RegisterWindowEsc, EscAfterARefusedRowLeavesTheEmptyRowWhereItWas)
{
    for (int i = 0; i < 60; ++i)
        ASSERT_GT(storeRow(i), 0) << i;
    RebuildDicTables();
    FreeAcctObjBalance();
    InitAcctObjBalance();
    TDealFm *page = openRegister();
    ASSERT_NE(page, nullptr);
    registers::TDealGrid *grid = page->DBGrid;
    ASSERT_EQ(page->Rows.StoredCount(), 60);
    ASSERT_GT(grid->verticalScrollBar()->maximum(), 0) << "more rows than the grid shows";
    const int column = grid->ColumnOf(QLatin1String(GetParam().amount));
    for (const bool clickNewRow : {true, false}) {
        SCOPED_TRACE(clickNewRow ? "then a click on the new row" : "then a click on a stored row");
        const int newRow = page->Rows.CurrentRow();
        ASSERT_EQ(newRow, page->Rows.StoredCount());
        auto *editor = qobject_cast<QLineEdit *>(openEditor(page, column));
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("12"));
        boxes.clear();
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        ASSERT_EQ(boxTexts(), QStringList{QString::fromUtf8(GetParam().refusal)});
        QApplication::setActiveWindow(form.get());
        if (QWidget *reopened = grid->indexWidget(grid->currentIndex()))
            reopened->setFocus();
        else
            grid->setFocus();
        const int top = grid->verticalScrollBar()->value();
        const QRect shown = grid->visualRect(grid->RowModel()->index(newRow, column));
        ASSERT_TRUE(grid->viewport()->rect().contains(shown.center())) << "the new row is in sight";
        esc();
        ASSERT_TRUE(stillShown(page)) << "the register was closed";
        EXPECT_EQ(boxes.size(), 1u) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(page->Rows.State(), TDealRowState::Insert) << "the grid offers its empty new row";
        EXPECT_EQ(page->Rows.CurrentRow(), newRow);
        EXPECT_FALSE(page->Rows.Modified());
        EXPECT_EQ(grid->RowModel()->CellText(newRow, column), QString());
        EXPECT_EQ(grid->verticalScrollBar()->value(), top) << "the rows in sight stay where they were";
        EXPECT_EQ(grid->visualRect(grid->RowModel()->index(newRow, column)), shown);
        EXPECT_EQ(grid->currentIndex().row(), newRow);
        // The user clicks where the pointer sees a cell now: that cell is the one edited.
        const int row = clickNewRow ? newRow : newRow - 1;
        const QModelIndex under = grid->RowModel()->index(row, column);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(under).center());
        settle();
        EXPECT_EQ(grid->currentIndex().row(), row);
        EXPECT_EQ(page->Rows.CurrentRow(), row);
        if (clickNewRow) {
            // A second click on the current cell opens its editor.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(under).center());
            ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->Editing(); }, 5000));
            EXPECT_EQ(grid->currentIndex(), under);
            grid->CancelEditor();
        }
        page->CancelClick();
        page->AppendClick();
        settle();
    }
}

INSTANTIATE_TEST_SUITE_P(Registers, RegisterWindowEsc, ::testing::ValuesIn(Registers),
                         [](const ::testing::TestParamInfo<TRegisterCase> &I) { return std::string(I.param.name); });

} // namespace
} // namespace register_window_esc_test
