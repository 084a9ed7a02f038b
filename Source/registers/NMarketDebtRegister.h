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
    int PostRow() override;
    bool CheckRow() override;
    void BeforePostRow() override;

    // The label written into a typed row (22 "买入债券" ... 26 "债券利息"); empty for other kinds.
    static QString GetKindText(int Kind);
    // The bonds a row of Kind may name, into SelBond.
    void FillRowBondList(int Kind) { FillRowObjectList(Kind); }
    // Names a bond in the current row, as a choice in the drop-down does.
    void ChooseBond(int ObjectId) { ChooseObject(ObjectId); }

    void sbBuyClick();
    void sbSellClick();
    void OtherMenuClick(QAction *Item);

    // --- controls (object names as the page's components) ------------------------------------------
    QToolButton *sbBuy = nullptr, *sbSell = nullptr;
    QMenu *pmOther = nullptr;
    QLineEdit *editFrozenCapital = nullptr;
    shell::TLsTreeCloumDropDownList *SelBond = nullptr; // the bond drop-down of the grid

protected:
    bool IsTypedKind(int Kind) const override;
    int AccountKind() const override;
    int BuyKind() const override;
    QString TypedKindLabel(int Kind) const override;
    // Held bonds (and the row's own) for the kinds that take from the holding (23 to 26), every bond
    // of the account's currency otherwise.
    void FillRowObjects(int Kind, TLsStrings &List) override;
    QString ObjectText(int ObjectId) const override;
    int FieldDecimals(const QString &Field) const override;
    // The live amount of the current row from its kind, face amount, prices and fee.
    void RecalcTypedRow() override;
    QString KindWord() const override;
    QLineEdit *FrozenEdit() const override;
    bool FrozenSetApart() const override;

private:
    void buildMenus();
    void buildToolbar();
    void buildFooter();
    void buildOverviewParts();
    void buildGridEvents();
};

// Makes the page known to the controller by its class name (the register of account kind 9).
void RegisterNMarketDebtRegisterPage();

} // namespace registers
