#pragma once
// The register of a securities account (account kind 8), TSecurityRegisterFm. Buys, sells, bonus
// shares, rights issues, new issues, dividends and maturities (kinds 13 to 19) are typed into the
// grid, their amounts and fees computed as they are typed from the account's fee schedule, and
// posted as the model's stock transactions; every other kind is read-only and opens its dialog. The
// footer shows the market value of the holdings, the free cash, the money tied up in unfinished
// subscriptions and their total. The overview lists the account's attributes (the password never
// shown), its state and the holdings with their market value, gain and break-even price, with a pie
// of the holdings. The holdings tab is a widget of its own, placed into the third tab.
#include "DealForm.h"
#include "InvestRegisterKit.h"

#include "LsDropDownList.h"

class QLineEdit;
class QMenu;
class TPieFrame;
class TSecurityAcct;

namespace registers {

class TSecuHoldingsTab;

class TSecurityRegisterFm : public TInvestRegisterFm
{
    Q_OBJECT
public:
    // The columns of the holdings tree of the overview.
    enum { ColName, ColQuantity, ColCost, ColValue, ColShare, ColGain, ColBreakEven, ColPrice, ColCount };

    explicit TSecurityRegisterFm(QWidget *parent = nullptr);
    ~TSecurityRegisterFm() override;

    void FillBalanceDetail() override;
    void RefreshGrid() override;
    void RefreshHoldings() override;
    int PostRow() override;
    bool CheckRow() override;
    void BeforePostRow() override;

    // The kind's label written into a typed row (13 "买入证券" ... 19 "证券到期"); empty otherwise.
    static QString KindLabel(int Kind);
    // The securities the row of Kind may name, into SelSecu.
    void FillSecuList(int Kind) { FillRowObjectList(Kind); }
    // Names a security in the current row, as a choice in the drop-down does.
    void ChooseSecurity(int ObjectId) { ChooseObject(ObjectId); }
    // The selling price at which Quantity units held at Cost recover it with the sale's fees.
    double BreakEvenPrice(int ObjectID, int SecuType, double Cost, double Quantity);
    // The account's sub-kind (1 A shares ... 6 other); 1 when the account is not loaded.
    int SecuAcctType() const;

    // Toolbar and menu actions.
    void sbBuyClick();
    void sbSellClick();
    void NewTransMenuClick(QAction *Item);
    void btnFeeSetClick();
    void miResetFeeSetClick();
    void sbSecurityQuotaClick();
    void btnHistoryProfitClick();

    // The holding selected on the holdings tab; 0 when none (or the tab is not shown).
    int HoldingObjID() const;

    // --- controls (object names as the page's components) ------------------------------------------
    QToolButton *sbBuy = nullptr, *sbSell = nullptr, *btnFeeSet = nullptr, *RzBitBtn1 = nullptr,
                *sbUpdatePrice = nullptr, *sbSecurityQuota = nullptr, *btnHistoryProfit = nullptr;
    QMenu *pmNewTrans = nullptr;
    QAction *miAcctFeeSet = nullptr, *miResetFeeSet = nullptr;
    QLineEdit *EditFrozenCapital = nullptr;
    shell::TLsTreeCloumDropDownList *SelSecu = nullptr; // the security drop-down of the grid
    TSecuHoldingsTab *Holdings = nullptr;

protected:
    void PrintPage() override;
    bool IsTypedKind(int Kind) const override;
    int AccountKind() const override;
    int BuyKind() const override;
    QString TypedKindLabel(int Kind) const override;
    // Held securities (and the row's own) for the kinds that take from the holding (14, 16, 19),
    // every one of the account's class otherwise.
    void FillRowObjects(int Kind, TLsStrings &List) override;
    QString ObjectText(int ObjectId) const override;
    int FieldDecimals(const QString &Field) const override;
    // The live amounts of the current row from its kind, security, quantity and price.
    void RecalcTypedRow() override;
    // "申购确认" answers an application for new shares only.
    void TypedRowMoved() override;
    QString KindWord() const override;
    QLineEdit *FrozenEdit() const override;
    // After the shared head and currency rows: the contact rows, the securities kind and the two
    // shareholder codes.
    void AddAttributeRows(TStdAcct &Acct) override;
    void ReadAttributeRows(TStdAcct &Acct) override;

private:
    void buildToolbar();
    void buildMenus();
    void buildFooter();
    void buildOverviewParts();
    void buildGridEvents();
    void CalcDealAmount(int Kind);
    void CalcMaturityAmount();
    void CalcPriceTimesQuantity();
    void showFeeButtons();
    TSecurityAcct *secuAcct() const;
};

// Makes the page known to the controller by its class name (the register of account kind 8).
void RegisterSecurityRegisterPage();

} // namespace registers
