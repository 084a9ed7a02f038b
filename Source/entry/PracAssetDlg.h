#pragma once
// The household-goods dialogs: goods bought ("家居物品购买", kind 39, TPracAssetBuyDlgFm), sold
// ("家居物品卖出", kind 40, TPracAssetSellDlgFm) and counted ("家居物品清点", kind 41,
// TPracCheckDLGFm), and the rental income of a major asset ("租赁收益", kind 57, TPracIncDlgFm).
//
// The purchase and the stock-take take a category and an item either picked from their lists or
// typed as new names; a new category and item are created in the catalogue inside the save's unit,
// so that a refused transaction leaves no catalogue row behind. Both write the unit value back to
// the item (its current value; a new purchase also its initial value), again inside the unit.
#include "TransDlg.h"

class QComboBox;
class QLabel;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

// The purchase and the stock-take: the goods account, the category and item boxes, the unit price,
// the quantity and the person.
class TPracGoodsDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    // Check: the stock-take's controls and messages (no money account, no amount).
    explicit TPracGoodsDlgFm(bool Check, QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;
    bool BeforeSave() override;
    bool AfterSave() override;
    void SaveUndone() override;

    // The ID of the listed entry whose text equals the trimmed text of Box; -1 when none.
    static int ListedId(QComboBox *Box);
    // Fills the category box (every category with "<所有物品>").
    void FillCategories();
    // Fills the item box with the items of category TypeId (below 2: every item).
    void FillItems(int TypeId);
    // The category was chosen: the items of that category, the chosen item kept when listed.
    void SelObjectClassCloseUp();
    // The item was chosen: its current value as the price (the purchase also recomputes the amount).
    void SelObjectCloseUp();
    // Amount := price x quantity (purchase); a text that is no number leaves it.
    void RecalcAmount();

    shell::TLsDropDownList *SelPracAcct = nullptr, *SelAcct = nullptr, *SelPerson = nullptr;
    QComboBox *SelObjectClass = nullptr, *SelObject = nullptr;
    TLsCalcuEdit *edQuantity = nullptr, *EdPrice = nullptr, *edAmount = nullptr;
    bool AmountDirty = false;

private:
    // Creates the typed category (when no listed one is chosen) and item; the item's ID, 0 when
    // it could not be saved.
    int CreateGoodsItem(Currency Price, int Currency);
    // Writes the price (and, for a new purchase, the initial value) into the listed item.
    bool UpdateGoodsValue(int ItemId, Currency Price, int Currency);

    bool m_check;
    // What ControlsToTrans read, written by BeforeSave.
    int m_itemId = 0;
    Currency m_price;
    Currency m_counted;
    // Rows put into the catalogue inside the current save's unit.
    int m_newItem = 0;
    int m_newType = 0;
    int m_touchedItem = 0;
};

class TPracAssetBuyDlgFm : public TPracGoodsDlgFm
{
    Q_OBJECT
public:
    explicit TPracAssetBuyDlgFm(QWidget *parent = nullptr) : TPracGoodsDlgFm(false, parent) {}
};

class TPracCheckDLGFm : public TPracGoodsDlgFm
{
    Q_OBJECT
public:
    explicit TPracCheckDLGFm(QWidget *parent = nullptr) : TPracGoodsDlgFm(true, parent) {}
};

class TPracAssetSellDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TPracAssetSellDlgFm(QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    void SelObjectCloseUp();
    void RecalcAmount();

    shell::TLsDropDownList *SelPracAcct = nullptr, *SelObject = nullptr, *SelAcct = nullptr, *SelPerson = nullptr;
    TLsCalcuEdit *edQuantity = nullptr, *EdPrice = nullptr, *edAmount = nullptr;
    bool AmountDirty = false;
};

class TPracIncDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TPracIncDlgFm(QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    shell::TLsDropDownList *selAssetAcct = nullptr, *selCashAcct = nullptr;
    TLsCalcuEdit *edAmount = nullptr;
};

// Makes kinds 39, 40, 41 and 57 known to the entry dialog factory.
void RegisterPracDialogs();
