// A whole row typed into a register's grid with the keyboard only: the date, the value chosen in a
// cell's selection box (opened by a key, searched by typing, taken with Enter), the amount and the
// description, and Enter posts the row into the book. Also the other ways into a chosen cell: F2,
// a double-click and a click on its right end.
#include "CashRegisterFixture.h"

#include "Dropform.h"
#include "EventWait.h"
#include "GridKeys.h"
#include "PopupWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cmath>

#include <gtest/gtest.h>

namespace grid_key_entry_test {

using namespace registertest;
using registers::TDealRowState;

namespace {

class GridKeyEntry : public CashRegisterTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        CashRegisterTest::SetUp();
        if (HasFatalFailure())
            return;
        addCreditCard();
    }
    // The grid of a freshly opened register, focused on its new row's first cell.
    registers::TDealGrid *grid() { return focusedGrid(); }
    QModelIndex at(const char *Field) const
    {
        return cash->DBGrid->model()->index(newRow(), cash->DBGrid->ColumnOf(QLatin1String(Field)));
    }
};

TEST_P(GridKeyEntry, AWholeRowIsTypedAndPostedWithKeysOnly)
{
    const int acct = GetParam();
    openCash(acct);
    ASSERT_EQ(cash->Rows.State(), TDealRowState::Insert);
    auto *g = grid();
    ASSERT_EQ(g->currentIndex(), at("TransDate"));
    const int before = bookCount();

    typeKeys(g, QStringLiteral("2026-12-10"));
    press(g, Qt::Key_Tab);
    pump();
    ASSERT_EQ(g->currentIndex(), at("CategoryID"));

    // The category: typing opens the box with the typed initials as its search; Enter takes it.
    bool seen = false;
    const auto boxWait = inBox([](TPopupWindow *Box) { boxKeys(Box, QStringLiteral("wwc")); }, &seen);
    typeKeys(g, QStringLiteral("z"));
    ASSERT_TRUE(testwait::waitFor([&] { return seen && !TPopupWindow::Current(); })) << "the box opened: " << seen;
    pump();
    EXPECT_EQ(cash->Rows.Value(QStringLiteral("CategoryID")).toInt(), Meals);
    EXPECT_EQ(cell(newRow(), "CategoryID"), QStringLiteral("早午晚餐"));

    // Tab goes on to the outflow of an expense.
    press(g, Qt::Key_Tab);
    pump();
    ASSERT_EQ(g->currentIndex(), at("Exp"));
    typeKeys(g, QStringLiteral("50"));
    press(g, Qt::Key_Tab);
    pump();
    ASSERT_EQ(g->currentIndex(), at("Description"));
    typeKeys(g, QStringLiteral("lunch"));
    press(g, Qt::Key_Return);
    pump();

    EXPECT_TRUE(boxes.empty()) << lastBox();
    ASSERT_EQ(bookCount(), before + 1);
    const int id = lastTransId();
    EXPECT_EQ(kindOf(id), 2);
    EXPECT_EQ(lineAmounts(id, acct), QStringLiteral("-500000"));
    EXPECT_EQ(value(QStringLiteral("select Description from TBTransaction where ID=%1").arg(id), QStringLiteral("Description")),
              QStringLiteral("lunch"));
    TIncExp stored;
    ASSERT_TRUE(stored.Load(id));
    EXPECT_EQ(std::floor(stored.TDate), day(2026, 12, 10));
    EXPECT_EQ(stored.GetCategoryID(), Meals);
}

// After a row is posted the next new row is ready with the caret in its date: rows follow one another
// with keys only, each posted into the book.
TEST_F(GridKeyEntry, AfterAPostTheNextRowIsReadyInItsDate)
{
    openCash();
    auto *g = grid();
    const int before = bookCount();
    const char *const days[] = {"2026-12-10", "2026-12-11", "2026-12-12"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(days[i]);
        ASSERT_EQ(cash->Rows.State(), TDealRowState::Insert);
        ASSERT_EQ(g->currentIndex(), at("TransDate"));
        // The grid (or the date cell's editor) has the keyboard: typing goes into the date.
        QWidget *keys = QApplication::focusWidget();
        ASSERT_TRUE(keys == g || g->isAncestorOf(keys))
            << (keys ? keys->metaObject()->className() : "no widget") << " "
            << (keys ? keys->objectName().toStdString() : std::string());
        if (auto *editor = qobject_cast<QLineEdit *>(g->indexWidget(at("TransDate"))))
            EXPECT_TRUE(editor->text().isEmpty()) << editor->text();
        typeKeys(g, QString::fromLatin1(days[i]));
        press(g, Qt::Key_Tab);
        pump();
        ASSERT_EQ(g->currentIndex(), at("CategoryID"));
        bool seen = false;
        const auto boxWait = inBox([](TPopupWindow *Box) { boxKeys(Box, QStringLiteral("wwc")); }, &seen);
        typeKeys(g, QStringLiteral("z"));
        ASSERT_TRUE(testwait::waitFor([&] { return seen && !TPopupWindow::Current(); }));
        pump();
        // The offscreen window system may leave no window active once the box has gone, where a
        // window manager hands activation back to the register: do as it does.
        if (!QApplication::activeWindow()) {
            g->window()->activateWindow();
            pump();
        }
        press(g, Qt::Key_Tab);
        pump();
        ASSERT_EQ(g->currentIndex(), at("Exp"));
        typeKeys(g, QString::number(10 * (i + 1)));
        press(g, Qt::Key_Return);
        pump();
        EXPECT_TRUE(boxes.empty()) << lastBox();
        ASSERT_EQ(bookCount(), before + i + 1);
        EXPECT_EQ(lineAmounts(lastTransId(), CashAcct), QString::number(-100000 * (i + 1)));
    }
}

INSTANTIATE_TEST_SUITE_P(Accounts, GridKeyEntry, ::testing::Values(CashAcct, CardAcct),
                         [](const ::testing::TestParamInfo<int> &I) { return I.param == CashAcct ? "Cash" : "CreditCard"; });

// Keys the grid takes while the cell's editor it opened has not got the focus yet (its window is not
// the active one at that moment) still reach that editor: the first key of a cell and every key
// after it end up in the record.
TEST_F(GridKeyEntry, KeysTheGridTakesBeforeItsEditorHasTheFocusReachTheEditor)
{
    openCash();
    auto *g = grid();
    const int before = bookCount();
    typeKeys(g, QStringLiteral("2026-12-10"));
    press(g, Qt::Key_Tab);
    pump();
    ASSERT_EQ(g->currentIndex(), at("CategoryID"));
    cash->ChooseCategory(Meals);
    pump();

    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    const auto keys = [g](const QString &Text) {
        for (const QChar c : Text)
            QTest::keyClick(g, c.toLatin1());
    };
    QTest::keyClick(g, Qt::Key_Tab);
    ASSERT_EQ(g->currentIndex(), at("Exp"));
    keys(QStringLiteral("50"));
    QTest::keyClick(g, Qt::Key_Tab);
    ASSERT_EQ(g->currentIndex(), at("Description"));
    keys(QStringLiteral("lunch"));
    QTest::keyClick(g, Qt::Key_Return);
    pump();

    EXPECT_TRUE(boxes.empty()) << lastBox();
    ASSERT_EQ(bookCount(), before + 1);
    const int id = lastTransId();
    EXPECT_EQ(lineAmounts(id, CashAcct), QStringLiteral("-500000"));
    EXPECT_EQ(value(QStringLiteral("select Description from TBTransaction where ID=%1").arg(id), QStringLiteral("Description")),
              QStringLiteral("lunch"));
}

// Every way into the category cell of the new row opens it: its editor (read-only: the value is
// chosen) with the box opening by Alt+Down, F4, a double-click or a click on the cell's right end.
TEST_F(GridKeyEntry, TheCategoryCellOpensByEveryWayIn)
{
    openCash();
    auto *g = grid();
    g->setCurrentIndex(at("CategoryID"));
    pump();

    press(g, Qt::Key_F2);
    pump();
    auto *editor = qobject_cast<QLineEdit *>(g->indexWidget(at("CategoryID")));
    ASSERT_NE(editor, nullptr) << "F2 opens the editor";
    EXPECT_TRUE(editor->isReadOnly());
    g->CancelEditor();
    pump();

    struct Way
    {
        const char *name;
        std::function<void()> run;
    };
    const QRect cellRect = g->visualRect(at("CategoryID"));
    const std::vector<Way> ways{
        {"Alt+Down", [&] { press(g, Qt::Key_Down, Qt::AltModifier); }},
        {"F4", [&] { press(g, Qt::Key_F4); }},
        {"double-click", [&] { QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellRect.center()); }},
        {"right end", [&] { QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(cellRect.right() - 3, cellRect.center().y())); }},
    };
    int category = 0;
    for (const Way &w : ways) {
        g->setCurrentIndex(at("CategoryID"));
        pump();
        bool seen = false;
        bool isCategories = false;
        const auto boxWait = inBox(
            [&isCategories](TPopupWindow *Box) {
                auto *drop = qobject_cast<TDropFM *>(Box);
                isCategories = drop && drop->Items()->IndexOfObject(Meals) >= 0;
                boxKeys(Box, QString(), 1);
            },
            &seen);
        w.run();
        EXPECT_TRUE(testwait::waitFor([&] { return seen && !TPopupWindow::Current(); })) << w.name;
        pump();
        EXPECT_TRUE(isCategories) << w.name;
        const int now = cash->Rows.Value(QStringLiteral("CategoryID")).toInt();
        EXPECT_GT(now, 0) << w.name;
        EXPECT_NE(now, category) << w.name << ": the box took the row below the one chosen before";
        category = now;
    }
    EXPECT_EQ(cash->Rows.State(), TDealRowState::Insert);
    EXPECT_TRUE(boxes.empty()) << lastBox();
}

// What is typed into a chosen cell never becomes its value.
TEST_F(GridKeyEntry, TheChosenCellTakesNoTypedValue)
{
    openCash();
    cash->ChooseCategory(Meals);
    auto *model = cash->DBGrid->RowModel();
    EXPECT_TRUE(model->flags(at("CategoryID")) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(at("CategoryID"), QStringLiteral("衣服裤子")));
    EXPECT_EQ(cash->Rows.Value(QStringLiteral("CategoryID")).toInt(), Meals);
    EXPECT_TRUE(boxes.empty()) << lastBox();
}

} // namespace
} // namespace grid_key_entry_test
