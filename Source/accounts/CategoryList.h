#pragma once
// The page of the income and expense categories: a two-level tree with the hidden and the system
// categories filtered out on request, kept in use order or in an order set by hand, and the row
// commands (new, edit, delete, hide, move). Rows change only through TCategory.
#include "ChildFormUnt.h"

#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QStandardItemModel;
class QToolButton;
class QTreeView;
class TCategory;
class TDicList;

class TCategoryListFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TCategoryListFm(QWidget *parent = nullptr);
    ~TCategoryListFm() override;

    QString GetTitle() override { return QStringLiteral("收支项目列表"); }
    bool GetCanPrint() override;
    void RefreshData() override;

    // KeepId 0: keep the current row; -1: none; above 0: that row becomes current.
    void ReloadTree(int KeepId);
    // The ID of the current row; 0 when there is none.
    int CurrentId() const;
    bool SelectId(int Id);

    void AddClick();
    void EditClick();
    void DeleteClick();
    void HideClick();
    void MoveClick(bool Up);
    void SortModeClick();
    // A left-button release over the cells of row Id: two of them on one row less than 640 ms
    // apart act as a double click.
    void CellRelease(int Id);

    // Where the page reads the tick count (milliseconds) and opens the editor; tests replace them.
    static std::function<qint64()> &TickSource();
    static std::function<int(int CategoryId)> &Editor();

    QTreeView *Tree = nullptr;
    QStandardItemModel *Model = nullptr;
    QAction *actAddCategory, *actEditCategory, *actDeleteCategory, *actHideCategory, *actMoveUp, *actMoveDown;
    QAction *actShowHide, *actShowSys, *miSortByFreq, *miSortManual, *actFind;
    QMenu *pmCategory;

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override;
    void PrintPage() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateActions();
    // The sibling before (Up) or after the current row: its ID, 0 when there is none.
    int SiblingId(bool Up) const;
    void ShowPopup(const QPoint &Pos);

    std::unique_ptr<TDicList> List;
    std::unique_ptr<TCategory> Category;
    qint64 m_lastTick = 0;
    int m_lastRow = 0;
};
