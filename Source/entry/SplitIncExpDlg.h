#pragma once
// "分拆收支" (TSplitIncExpDlgFm): one payment or receipt on one account split over several income
// and expense categories, a grid line each with its own amount and note. Kind 3.
//
// The grid (dxTreeList) has the columns ColSequ (line number), ColCateId (category name, the
// category ID as the cell's Qt::UserRole data; its button opens the category list), ColInc and
// ColExp (income and expense, a line carries one of them) and ColDesp (the line's note). It has 30
// lines, or as many as the edited split has when that is more, so that no line is lost on a save.
#include "TransDlg.h"

#include "Category.h"
#include "Currency.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TSplit;

namespace shell {
class TLsDropDownList;
class TLsTreeCloumDropDownList;
} // namespace shell

namespace Ui {
class TSplitIncExpDlgFm;
}

class TSplitIncExpDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    enum Column { ColSequ = 0, ColCateId = 1, ColInc = 2, ColExp = 3, ColDesp = 4 };
    // The lines of a new entry.
    static constexpr int DefaultLines = 30;

    explicit TSplitIncExpDlgFm(QWidget *parent = nullptr);
    ~TSplitIncExpDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;
    // Each line's category and its parent count one more use with the save.
    bool SaveSideWrites() override;
    // The dictionary's use counts raised inside an undone save go back to the book's.
    void SaveUndone() override;
    void ApplyTheme() override;

    // Line Count lines, numbered, without category and with empty cells.
    void EmptyLines(int Count = DefaultLines);
    // 0 empty (no category), 1 valid, -1 invalid (a category with both amounts non-zero, or with
    // neither amount given).
    int JudgeLine(int Line) const;
    int LineCategory(int Line) const;
    // Sets the line's category (0: none) and shows its name.
    void SetLineCategory(int Line, int CategoryId);
    // Opens the category list over the line's category cell.
    void ColCateIdEditButtonClick(int Line);
    // The running total (incomes minus expenses) in EditTotal, red when negative.
    void ShowTotal();
    Currency Total() const;
    // "总计(<currency>):" of the chosen account, "总计:" when unknown.
    void UpdateTotalCaption();
    void BtnClearClick();

    shell::TLsDropDownList *SelAcct() const;
    shell::TLsDropDownList *SelPerson() const;
    QTableWidget *dxTreeList() const;
    QPushButton *BtnClear() const;
    QLabel *Label1() const;
    QLineEdit *EditTotal() const;

    // Grid events (also used by its cell editor).
    void dxTreeListEditChange(int Line, int Col);
    // False, with "请输入正确的收支金额!", for an amount text that is no number.
    bool dxTreeListEditValidate(int Col, const QString &Text);
    void dxTreeListEdited(int Line, int Col);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TSplit *split() const;
    Currency CellMoney(int Line, int Col) const;
    QString CellText(int Line, int Col) const;
    void SetCellText(int Line, int Col, const QString &Text);

    std::unique_ptr<Ui::TSplitIncExpDlgFm> dlgUi;
    shell::TLsTreeCloumDropDownList *m_selCate;
    TCategory m_category;
    bool m_settingCells = false;
};
