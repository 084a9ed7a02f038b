#pragma once
// The register of an open-fund account (account kind 10), TOpenFundsRegisterFm. Subscriptions,
// redemptions, cash dividends and reinvested dividends (kinds 29 to 32) are typed into the grid and
// posted as the model's fund transactions; the redemption's amount is computed from the fund's fee
// rate as it is typed. Every other kind is read-only and opens its dialog. The footer shows the market
// value of the funds held, the free cash, the money tied up in unfinished subscriptions and their
// total; the overview lists the attributes (the password never shown), the state and the funds held
// with their value and share, with a pie of them.
#include "DealForm.h"

#include "InvestRegisterKit.h"
#include "LsDropDownList.h"

class QLineEdit;
class QMenu;
class TPieFrame;

namespace registers {

class TFundHoldingsTab;

class TOpenFundsRegisterFm : public TInvestRegisterFm
{
    Q_OBJECT
public:
    // The columns of the holdings tree of the overview.
    enum { ColName, ColQuantity, ColCost, ColValue, ColShare, ColCount };

    explicit TOpenFundsRegisterFm(QWidget *parent = nullptr);
    ~TOpenFundsRegisterFm() override;

    void FillBalanceDetail() override;
    void RefreshGrid() override;
    int PostRow() override;
    bool CheckRow() override;
    void BeforePostRow() override;
    void RefreshHoldings() override;
    void SbSaveToXlsClick() override;

    // The kind's label written into a typed row (29 "基金申购" ... 32 "分红再投资"); empty otherwise.
    static QString KindLabel(int Kind);
    // Names a fund in the current row, as a choice in the drop-down does.
    void ChooseFund(int ObjectId) { ChooseObject(ObjectId); }

    // Toolbar and menu actions.
    void OtherMenuClick(QAction *Item);
    void btnSignClick();
    // The fund selected on the holdings tab; 0 on the other tabs or without one.
    int HoldingObjID();
    // Makes the holdings' scratch table _FundAcctStat when the book has none.
    bool EnsureStatTable();
    // The account's realised gain (sales, dividends, interest and reinvested dividends).
    double GetRealizedTotal();

    // --- controls (object names as the page's components) ------------------------------------------
    QToolButton *sbApp = nullptr, *sbRedeem = nullptr, *SBTrans = nullptr, *RzBitBtn1 = nullptr,
                *sbUpdatePrice = nullptr, *btnSign = nullptr, *btnHistoryProfit = nullptr, *sbFundQuota = nullptr;
    QMenu *pmOther = nullptr;
    QLineEdit *EditFrozenCapital = nullptr;
    shell::TLsTreeCloumDropDownList *SelSecu = nullptr; // the fund drop-down of the grid
    TFundHoldingsTab *Holdings = nullptr;

protected:
    void PrintPage() override;
    bool IsTypedKind(int Kind) const override;
    QString KindWord() const override;
    QLineEdit *FrozenEdit() const override;
    int AccountKind() const override;
    int BuyKind() const override;
    QString TypedKindLabel(int Kind) const override;
    // Held funds (and the row's own) for the kinds that take from the holding (30, 31, 32), every
    // fund of the account's currency otherwise.
    void FillRowObjects(int Kind, TLsStrings &List) override;
    QString ObjectText(int ObjectId) const override;
    int FieldDecimals(const QString &Field) const override;
    // The redemption's net amount from the row's fund, units, net value and fee rate (kind 30 only).
    void RecalcTypedRow() override;
    // "认购确认" answers a new-fund subscription only.
    void TypedRowMoved() override;

private:
    void buildToolbar();
    void buildMenus();
    void buildFooter();
    void buildOverviewParts();
    void buildGridEvents();
    void buildHoldings();
};

// Makes the page known to the controller by its class name (the register of account kind 10).
void RegisterOpenFundsRegisterPage();

} // namespace registers
