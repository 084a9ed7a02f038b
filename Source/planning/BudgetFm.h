#pragma once
// "收支预算": the book's income and expense budgets, one loaded at a time, as a tree of the
// categories (income, expense, securities, other assets and debts) by twelve months, four quarters
// or the year, with the income and expense totals and their difference below. A typed amount is a
// whole unit; expenses (every type but income) are typed without sign and stored negative. A
// parent category keeps its whole budget in its own line; its row "<name>_其它" shows the part that
// none of its sub-categories takes. Every cell is stored as soon as its edit ends.
#include "ChildFormUnt.h"

#include "Budget.h"

#include <QString>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TBudgetFM : public TChildForm
{
    Q_OBJECT
public:
    // Row kinds.
    static constexpr int KindHeader = -100;
    static constexpr int KindCategory = 100;
    static constexpr int KindParent = -200;
    // Columns: 0 the category, 1-12 the months, 13-16 the quarters, 17 the year.
    static constexpr int ColQuarter1 = 13;
    static constexpr int ColYear = 17;
    static constexpr int ColCount = 18;

    explicit TBudgetFM(QWidget *parent = nullptr);
    ~TBudgetFM() override;

    QString GetTitle() override { return QStringLiteral("收支预算"); }
    void RefreshData() override;

    // Loads the budget of ID and makes it the book's current budget (a refused write is said).
    void LoadBudget(int ID);
    int BudgetID() const { return m_budget.ID; }
    const TBudget &Budget() const { return m_budget; }
    int FirstMonth() const { return m_firstMonth; }
    void SetFirstMonth(int Month);
    bool Edited() const { return m_edited; }

    // The row of a category (nullptr when none); its "_其它" row.
    QTreeWidgetItem *CategoryRow(int CategoryID) const;
    QTreeWidgetItem *OtherRow(QTreeWidgetItem *Parent) const;
    // Types Value into a cell as the user would: the editor opens, takes the text and closes.
    // False (a box said why) when the row could not be stored; the row shows what the book holds then.
    bool TypeCell(QTreeWidgetItem *Row, int Column, const QString &Value);
    // The total rows' cell (row 0 income, 1 expense, 2 difference).
    QString TotalText(int Row, int Column) const;

    void sbAppendClick();
    void sbDeleteClick();
    void sbGuidClick();
    void SBModifyClick();
    void SBrefurbishClick();
    void PriorMonth();
    void NextMonth();
    // A period view by its tag (1 month, 3 quarter, 12 year).
    void SetPeriodView(int Tag);
    // Switches to the budget of ID as the budget menu does (asking about unsaved edits).
    void ChooseBudget(int ID);
    // The budget menu, rebuilt from the book.
    QMenu *BuildBudgetMenu();

    QToolButton *sbAppend, *sbDelete, *sbGuid, *sbHowTo, *SBModify, *SBrefurbish, *sbPrior, *sbNext, *sbOption;
    QLabel *lblTitle;
    QToolButton *imgBudgetMenu;
    QMenu *pmPeriod, *pmBudgets;
    QAction *miMonth, *miQuarter, *miYear;
    QTreeWidget *BudgetTreeList, *TolTreeList;

    // Called by the cell editor.
    void EditorOpened() { m_edited = true; }
    void CellTaken(QTreeWidgetItem *Row, int Column, bool Changed);
    bool IsIncomeRow(const QTreeWidgetItem *Row) const;
    bool IsEditableCell(const QTreeWidgetItem *Row, int Column) const;

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // Makes ID the book's current budget when it is not yet: false, said with the page's failure
    // text, when the write was refused.
    bool MakeCurrent(int ID);
    void BuildTree();
    void FillRowSums(QTreeWidgetItem *Row, const std::array<qint64, 12> &Sums);
    void RecalcRow(QTreeWidgetItem *Row);
    void RecalcTotals();
    void FillOtherRow(QTreeWidgetItem *Parent);
    void FillParentRow(QTreeWidgetItem *Parent);
    bool SaveRow(QTreeWidgetItem *Row);
    // The row (with its parent and "_其它" row) and the totals as the book holds them.
    void ShowStored(QTreeWidgetItem *Row);
    bool SaveAllRows();
    // The rows that hold their own amounts (categories without children and "_其它" rows).
    QList<QTreeWidgetItem *> LeafRows() const;
    std::array<qint64, 12> ChildSums(QTreeWidgetItem *Parent) const;
    std::array<qint64, 12> MonthCells(QTreeWidgetItem *Row) const;
    void ApplyView();
    void SetColumnWidths();
    void UpdateTitle();
    void UpdateDeleteButton();
    void ColourRow(QTreeWidgetItem *Row);

    TBudget m_budget;
    int m_firstMonth = 1;
    bool m_edited = false;
    bool m_refused = false; // the last typed cell's row was refused by the book
    bool m_building = false;
};
