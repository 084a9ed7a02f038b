#pragma once
// The trading-fee panel of the listed-security deals, shared by the purchase ("买入证券", kind 13)
// and the sale ("卖出证券", kind 14): the stock account's fee schedule gives the rates of the chosen
// security's fee type; the panel shows them, computes the stamp tax, commission, transfer or
// settlement fee, surcharge or trading levy and the money amount live while price and quantity are
// typed, lets every figure be overridden, and after a stored save writes the typed rates into the
// account's own fee rows in the same unit as the transaction.
//
// A sale receives the trade value less the fees, a purchase pays the trade value plus the fees.
#include "StockDlgFm.h"

#include "BondCalc.h"

class QCheckBox;
class QFrame;
class QLabel;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TStockTradeDlgFm : public TStockDlgFm
{
    Q_OBJECT
public:
    // Purchase: the purchase dialog's amount, lists and remembered state; else the sale's.
    TStockTradeDlgFm(bool Purchase, QWidget *parent = nullptr);
    ~TStockTradeDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;
    // Writes the typed rates into the stock account's fee rows, inside the save's unit.
    bool AfterSave() override;

    // The fee type of the chosen security and the schedule row it pays by (read from the book anew).
    struct TFeeContext
    {
        int FeeType = 0;
        TTransFeeRec Rec;
    };
    TFeeContext FeeContext() const;
    // Quantity × price of the edits, per 100 of face value for bonds.
    double TradeValue(int FeeType) const;

    // --- handlers -----------------------------------------------------------------------------------
    void selInvestAcctCloseUp();
    void selCodeCloseUp();
    void edPriceChange();
    void edFiscalExit();
    void edCommPercentExit();
    void edFiscalFeeChange();
    void edFeeChange();
    void chkvisibleClick();
    // After a list of the purchase was left: stamp tax and commission of the chosen security.
    void LeaveList();

    // Full layout (fee types 0 to 10) or the warrant layout; re-placed for the detail box's state.
    void ApplyFeeLayout(bool Full);
    bool FullLayout() const { return m_full; }

    QCheckBox *chkvisible() const { return m_chkvisible; }
    QFrame *RzPanel2() const { return m_RzPanel2; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int Result) override;

    // The security and money-account lists of the chosen account; KeepObjectId stays listed.
    void FillLists(int KeepObjectId);
    // The fee labels of the chosen account: settlement fee and trading levy for B shares.
    void FeeLabelsFollowAccount();
    // Rates of a preset security, as a new entry or an edit shows them.
    void PresetRates(bool FromEdit);
    // True when the stock account and security are chosen and price and quantity are above 0.
    bool Guarded() const;
    // Commission of Value at Rate (fraction), half up to the cent, at least the minimum.
    static double Commission(double Value, double Rate, double Minimum);
    // The amount: value less the fees for a sale, plus for a purchase.
    void SetCashSum(double Value);
    QString Section() const;

private:
    bool m_purchase;
    bool m_full = true;
    QWidget *m_panel = nullptr;
    TLsCalcuEdit *m_edPrice = nullptr;
    TLsCalcuEdit *m_edQuantity = nullptr;
    QCheckBox *m_chkvisible = nullptr;
    QFrame *m_RzPanel2 = nullptr;
    TLsCalcuEdit *m_edFiscal = nullptr;
    TLsCalcuEdit *m_edFiscalFee = nullptr;
    TLsCalcuEdit *m_edCommPercent = nullptr;
    TLsCalcuEdit *m_edComm = nullptr;
    TLsCalcuEdit *m_edGuoHu = nullptr;
    TLsCalcuEdit *m_edFuJia = nullptr;
    TLsCalcuEdit *m_edFee = nullptr;
    TLsCalcuEdit *m_edCashSum = nullptr;
    QLabel *m_lbPrice = nullptr;
    QLabel *m_lbQuantity = nullptr;
    QLabel *m_lbFiscal = nullptr;
    QLabel *m_lbFiscalFee = nullptr;
    QLabel *m_lbCommPercent = nullptr;
    QLabel *m_lbComm = nullptr;
    QLabel *m_lbGuoHu = nullptr;
    QLabel *m_lbFuJia = nullptr;
    QLabel *m_lbFee = nullptr;
    QLabel *m_lbCashSum = nullptr;
    QLabel *m_lbPerson = nullptr;
    QLabel *m_lbDescription = nullptr;
    std::unique_ptr<TStdTransaction> m_newTrans;
    int m_editedAcct = 0;
};
