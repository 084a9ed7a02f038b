#pragma once
// The register of a treasury-bond account (account kind 9), TNMarketDebtRegisterFm: savings bonds
// bought at a bank counter and held to maturity or cashed early. Buys, sales, maturities, early
// encashments and coupons (kinds 22 to 26) are typed into the grid, their amount worked out from the
// clean price, the accrued interest, the face amount and the fee, and posted as the model's bond
// transactions; the other kinds open their dialogs. The footer shows the market value of the bonds,
// the cash, the money tied up in unfinished subscriptions and the total. The overview lists the
// attributes (the password never shown), the state and every bond held with its share of the
// account, its next coupon date and its maturity date, with a pie.
#include "DealForm.h"

#include "InvestRegisterKit.h"
#include "LsDropDownList.h"

class QLineEdit;
class QMenu;
class TPieFrame;

namespace registers {

class TNMarketDebtRegisterFm : public TInvestRegisterFm
{
    Q_OBJECT
public:
    // The columns of the balance-detail tree.
    enum { ColName, ColBalance, ColShare, ColNextPay, ColMaturity, ColCount };

    explicit TNMarketDebtRegisterFm(QWidget *parent = nullptr);
    ~TNMarketDebtRegisterFm() override;

    void FillBalanceDetail() override;
    void RefreshGrid() override;
    int GetAcctList(QStringList &Names, QList<int> &Ids) override;
    int PostRow() override;
    bool CheckRow() override;
    void BeforePostRow() override;
    void InitColumns() override;
    void ApplyCellAction(QAction *Sender) override;
    void AddRow() override;

    // The label written into a typed row (22 "买入债券" ... 26 "债券利息"); empty for other kinds.
    static QString GetKindText(int Kind);
    // The live amount of the current row from its kind, face amount, prices and fee.
    void RecalcRow();
    // The bonds a row of Kind may name into SelBond: held ones (and the row's own) for the kinds
    // that take from the holding (23 to 26), every bond of the account's currency otherwise.
    void FillRowBondList(int Kind);
    // The bond drop-down of the code column under the cell.
    void BondCodeButtonClick();
    // Names a bond in the current row, as a choice in the drop-down does.
    void ChooseBond(int ObjectId);

    void sbBuyClick();
    void sbSellClick();
    void OtherMenuClick(QAction *Item);

    // --- controls (object names as the page's components) ------------------------------------------
    QToolButton *sbBuy = nullptr, *sbSell = nullptr, *SBTrans = nullptr;
    QMenu *pmOther = nullptr, *pmAccountDetail = nullptr;
    QLineEdit *editFrozenCapital = nullptr;
    shell::TLsTreeCloumDropDownList *SelBond = nullptr;

protected:
    QVariant CalcCell(int Row, const QString &FieldName, int Role) override;
    bool IsTypedKind(int Kind) const override;
    QString KindWord() const override;
    QLineEdit *FrozenEdit() const override;
    bool FrozenSetApart() const override;

private:
    void buildMenus();
    void buildToolbar();
    void buildFooter();
    void buildOverviewParts();
    void buildGridEvents();
    void fieldChanged(const QString &Field);

    bool m_calculating = false;
};

// Makes the page known to the controller by its class name (the register of account kind 9).
void RegisterNMarketDebtRegisterPage();

} // namespace registers
