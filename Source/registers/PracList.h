#pragma once
// The value list of household goods ("家居物品现价表", TPracListFm): the categories on the left (with
// "<所有物品>" for every item), the items of the chosen category on the right with their currency,
// initial value (原价) and current value (现价). Categories and items are added, edited and deleted
// here through their dialogs; rows change only through TPracType and TPracObject.
#include "ChildFormUnt.h"

#include <functional>
#include <memory>

class QAction;
class QPushButton;
class TDicList;

namespace shell {
class TLsBrowseGrid;
}

namespace registers {

class TPracListFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TPracListFm(QWidget *parent = nullptr);
    ~TPracListFm() override;

    QString GetTitle() override { return QStringLiteral("家居物品现价表"); }
    bool GetCanPrint() override;
    void RefreshData() override;
    void ApplyTheme() override;

    // Reopens the categories (the row stays on the chosen one when it is still there).
    void RefreshCategories();
    // Reopens the items of the chosen category ("<所有物品>": every item).
    void RefreshGoods();
    void UpdateActions();
    int CurrentTypeId() const;
    // The text the item grid shows in a cell.
    QString ShownText(int Row, int Column) const;
    int CurrentItemId() const;
    // Moves the category row to TypeId; false when there is none.
    bool SelectCategory(int TypeId);

    void AddGroupClick();
    void EditGroupClick();
    void DelGroupClick();
    void AddClick();
    void EditClick();
    void DelClick();

    // The dialogs of the page; tests replace them.
    static std::function<int()> &TypeAdder();
    static std::function<int(int TypeId)> &TypeEditor();
    static std::function<int()> &ItemAdder();
    static std::function<int(int ItemId)> &ItemEditor();

    shell::TLsBrowseGrid *PracGroup = nullptr, *PracDetail = nullptr;
    QAction *actAddGroup, *actEditGroup, *actDelGroup, *actAdd, *actEdit, *actDel, *actHowTo;
    QWidget *LeftPanel = nullptr, *GridPanel = nullptr;
    std::unique_ptr<TDicList> Types;
    std::unique_ptr<TDicList> Goods;

protected:
    void PrintPage() override;

private:
    bool m_reloading = false;
};

// Makes the page known to the controller by its class name.
void RegisterPracListPage();

} // namespace registers
