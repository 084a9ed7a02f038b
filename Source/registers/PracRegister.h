#pragma once
// The register of household-goods accounts (account kind 11, TPracRegisterFm): a read-only grid of
// the account's purchases, sales and stock-takes with their quantity changes; new rows come only
// through the goods dialogs. The footer shows the goods' total cost (what was paid less what sales
// brought) and their estimated value at the items' current values; the overview lists the goods
// held ("物品清单"). "物品折旧" sets an item's current value.
#include "DealForm.h"

class QLineEdit;

namespace registers {

class TPracRegisterFm : public TDealFm
{
    Q_OBJECT
public:
    explicit TPracRegisterFm(QWidget *parent = nullptr);

    int GetAcctList(QStringList &Names, QList<int> &Ids) override;
    void AcctMenuClick(QAction *Item) override;
    void RefreshGrid() override;
    void RefreshOverview() override;
    void FillBalanceDetail() override;
    void UpdateTotals() override;
    bool CheckAttr(QTreeWidgetItem *Row) override;
    bool SaveAttr(QTreeWidgetItem *Row) override;
    void AddRow() override;

    // The goods' cost: what the account's transactions paid less what they brought (all dates).
    double TotalCost() const;
    // The goods held at their current values, in the account's currency.
    double TotalValue() const;

    void sbDepreciationClick();
    void RzBitBtn1Click();
    void N1Click();

    QToolButton *sbBuy = nullptr, *sbSell = nullptr, *SbInOut = nullptr, *sbDepreciation = nullptr,
                *RzBitBtn1 = nullptr;
    QStringList OwnerNames;
    QList<qintptr> OwnerIds;

protected:
    QVariant CalcCell(int Row, const QString &FieldName, int Role) override;
};

// Makes the page known to the controller by its class name (the register of account kind 11).
void RegisterPracRegisterPage();

} // namespace registers
