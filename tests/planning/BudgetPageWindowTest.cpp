// The budget page inside the real main window on an open book: its columns fill the page when it
// first shows and whenever it is resized, and Esc in a cell leaves the cell, not the page.
#include "../shell/MainFormFixture.h"

#include "BudgetFm.h"
#include "Planning.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace budget_page_window_test {

namespace {

// Saves the page as it looks to $LARKSPEND_SHOT_DIR/<Name>.png when that variable is set.
void shot(QWidget *Widget, const QString &Name)
{
    const QString dir = qEnvironmentVariable("LARKSPEND_SHOT_DIR");
    if (!dir.isEmpty() && Widget)
        Widget->grab().save(QDir(dir).filePath(Name + QStringLiteral(".png")));
}

class BudgetPageWindow : public shelltest::MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_savedForm = TMainForm::Hooks();
        InstallPlanning();
        openOn(home);
        ASSERT_FALSE(HasFatalFailure());
        form->resize(1366, 768);
        form->show();
        // The window's start timer runs once it is up and shows its first page: let it finish.
        auto *start = form->findChild<QTimer *>(QStringLiteral("tvTimer"));
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([start] { return !start->isActive(); }, 10000));
        settle();
    }
    void TearDown() override
    {
        MainFormFixture::TearDown();
        TMainForm::Hooks() = m_savedForm;
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
    }
    TBudgetFM *openBudget()
    {
        if (!form->Ctrl()->ShowForm(QStringLiteral("TBudgetFM"), 0, false, 0))
            return nullptr;
        settle();
        return qobject_cast<TBudgetFM *>(form->Ctrl()->CurrentPage.data());
    }
    // The shown columns fill the tree's width, the names have the room they need and the amount
    // columns share the rest.
    static ::testing::AssertionResult fills(TBudgetFM *Page)
    {
        QTreeWidget *tree = Page->BudgetTreeList;
        const int width = tree->viewport()->width();
        int sum = 0, amounts = 0, smallest = width;
        for (int c = 0; c < TBudgetFM::ColCount; ++c) {
            if (tree->isColumnHidden(c))
                continue;
            sum += tree->columnWidth(c);
            if (c > 0) {
                ++amounts;
                smallest = qMin(smallest, tree->columnWidth(c));
            }
        }
        if (qAbs(sum - width) > 6)
            return ::testing::AssertionFailure() << "columns " << sum << " in a tree of " << width;
        const int names = tree->columnWidth(0);
        tree->resizeColumnToContents(0); // what the names need
        const int need = tree->columnWidth(0);
        tree->setColumnWidth(0, names);
        if (names < need)
            return ::testing::AssertionFailure() << "names " << names << " need " << need;
        if (amounts == 0 || smallest < (width - tree->columnWidth(0)) / amounts - 1)
            return ::testing::AssertionFailure() << "amount columns of " << smallest;
        return ::testing::AssertionSuccess();
    }

private:
    TMainFormHooks m_savedForm;
};

} // namespace

TEST_F(BudgetPageWindow, TheColumnsFillThePageWhenItFirstShowsAndWhenItIsResized)
{
    TBudgetFM *page = openBudget();
    ASSERT_NE(page, nullptr);
    EXPECT_GT(page->BudgetTreeList->viewport()->width(), 400);
    shot(form.get(), QStringLiteral("BudgetPageWindow"));
    EXPECT_TRUE(fills(page));
    shot(page, QStringLiteral("BudgetPageInWindow"));
    for (const QSize size : {QSize(720, 560), QSize(800, 600)}) {
        form->resize(size);
        settle();
        EXPECT_TRUE(fills(page)) << size.width();
    }
}

TEST_F(BudgetPageWindow, EscInACellLeavesTheCellNotThePage)
{
    TBudgetFM *page = openBudget();
    ASSERT_NE(page, nullptr);
    QTreeWidgetItem *row = nullptr;
    for (QTreeWidgetItemIterator it(page->BudgetTreeList); *it && !row; ++it)
        if (page->IsEditableCell(*it, page->FirstMonth()))
            row = *it;
    ASSERT_NE(row, nullptr);
    const QString before = row->text(page->FirstMonth());
    page->BudgetTreeList->setFocus();
    page->BudgetTreeList->setCurrentItem(row, page->FirstMonth()); // opens the cell's editor
    settle();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("4321"));
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(form->Ctrl()->CurrentPage.data(), page);
    EXPECT_EQ(row->text(page->FirstMonth()), before);
    for (QLineEdit *edit : page->BudgetTreeList->viewport()->findChildren<QLineEdit *>())
        EXPECT_FALSE(edit->isVisible());
}

} // namespace budget_page_window_test
