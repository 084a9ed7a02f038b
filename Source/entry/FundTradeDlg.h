#pragma once
// Dealing in open-end funds at a known unit net value, with the fees worked out live while the user
// types: the purchase ("基金申购", kind 29) turns money into units less the subscription fee, charged
// now (front-end) or at redemption (back-end); the redemption ("基金赎回", 30) turns units into money
// less the redemption fee and, for back-end units, less the subscription fee now due, batch by batch
// in purchase order; the subscription order ("基金认购", 60) is the first step of subscribing to a new
// fund (editing a stored order deletes its confirmation once the user agrees).
#include "FundDlgFm.h"

class QLabel;
class QRadioButton;

class TFundTradeDlgFm : public TFundDlgFm
{
    Q_OBJECT
public:
    enum class TKind { Buy, Sell, OrderBuy };
    explicit TFundTradeDlgFm(TKind Kind, QWidget *parent = nullptr);
    ~TFundTradeDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    // --- handlers -----------------------------------------------------------------------------------
    void selAcctCloseUp();
    void SelBondCodeCloseUp();
    void edPriceChange() { Dirty = true; }
    void edPriceExit();
    void rbFrontChargeClick();

    // Purchase and subscription: the units of the amount at the net value, less the fee.
    void CalcQuantity();
    // Redemption: the money of the units at the net value, less the fees.
    void CalcAmount();
    // Redemption in back-end mode: the subscription fee now due on the units redeemed (ten-thousandths).
    qint64 CalcBackEndFee();

    bool Dirty = false;

    QLabel *lblGongShi() const { return m_lblGongShi; }
    QRadioButton *rbFrontCharge() const { return m_rbFrontCharge; }
    QRadioButton *rbBackCharge() const { return m_rbBackCharge; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // The fund and money-account lists of the chosen account; KeepFundId stays listed (redemption).
    void FillLists(int KeepFundId);
    void LoadBackEndBatches();
    bool BackEnd() const;

    struct TBatch
    {
        qint64 Quantity; // signed, ten-thousandths
        qint64 NetValue; // ten-thousandths
    };

    TKind m_kind;
    TLsCalcuEdit *m_edPrice = nullptr;
    TLsCalcuEdit *m_edQuantity = nullptr;
    TLsCalcuEdit *m_edFee = nullptr;
    TLsCalcuEdit *m_edFee2 = nullptr;
    TLsCalcuEdit *m_edAmount = nullptr;
    QLabel *m_lblFee = nullptr;
    QLabel *m_lblFeePercent = nullptr;
    QLabel *m_lblFee2 = nullptr;
    QLabel *m_lblFee2_ = nullptr;
    QLabel *m_lblGongShi = nullptr;
    QRadioButton *m_rbFrontCharge = nullptr;
    QRadioButton *m_rbBackCharge = nullptr;

    // The back-end batches of one account and fund, oldest first, and the units of that pair
    // already redeemed with back-end charging (zero or negative).
    std::vector<TBatch> m_batches;
    qint64 RedeemedUnits = 0;
    bool BatchesLoaded = false;
    int m_batchAcct = 0;
    int m_batchFund = 0;
};

class TFundBuyDlgFm : public TFundTradeDlgFm
{
    Q_OBJECT
public:
    explicit TFundBuyDlgFm(QWidget *parent = nullptr) : TFundTradeDlgFm(TKind::Buy, parent) {}
};

class TFundSellDlgFm : public TFundTradeDlgFm
{
    Q_OBJECT
public:
    explicit TFundSellDlgFm(QWidget *parent = nullptr) : TFundTradeDlgFm(TKind::Sell, parent) {}
};

class TFundOrderBuyDlgFm : public TFundTradeDlgFm
{
    Q_OBJECT
public:
    explicit TFundOrderBuyDlgFm(QWidget *parent = nullptr) : TFundTradeDlgFm(TKind::OrderBuy, parent) {}
};
