#pragma once
// Deals of a stock account at a price without a fee schedule: a rights issue ("配股", kind 16), a
// purchase of newly issued shares ("买新股", 17), a listed security redeemed at maturity ("证券到期",
// 19) and an application for new shares ("股票申购", 61). One form serves the four; each member
// says which securities it offers, how the amount follows price and quantity, and how the amount is
// checked.
#include "StockDlgFm.h"

class QLabel;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TStockPriceDlgFm : public TStockDlgFm
{
    Q_OBJECT
public:
    enum class TKind { Quota, BuyNew, BondMature, OrderBuy };
    explicit TStockPriceDlgFm(TKind Kind, QWidget *parent = nullptr);
    ~TStockPriceDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    void selInvestAcctCloseUp();
    // Amount := price × quantity (per 100 for a maturity) after a change, when not negative.
    void RecalcCashSum();
    // The application's total: fee + price × quantity, when account and security are chosen.
    void edCashSumExit();

    bool AmountDirty = false;

protected:
    void FillLists(int KeepObjectId);
    bool HeldOnly() const { return m_kind == TKind::Quota || m_kind == TKind::BondMature; }

private:
    TKind m_kind;
    TLsCalcuEdit *m_edPrice = nullptr;
    TLsCalcuEdit *m_edQuantity = nullptr;
    TLsCalcuEdit *m_edFee = nullptr;
    TLsCalcuEdit *m_edCashSum = nullptr;
    int m_editedAcct = 0;
    int m_editedObject = 0;
};

class TStockQuotaDlgFm : public TStockPriceDlgFm
{
    Q_OBJECT
public:
    explicit TStockQuotaDlgFm(QWidget *parent = nullptr) : TStockPriceDlgFm(TKind::Quota, parent) {}
};

class TStockBuyNewDlgFm : public TStockPriceDlgFm
{
    Q_OBJECT
public:
    explicit TStockBuyNewDlgFm(QWidget *parent = nullptr) : TStockPriceDlgFm(TKind::BuyNew, parent) {}
};

class TStockBondMatureDlgFm : public TStockPriceDlgFm
{
    Q_OBJECT
public:
    explicit TStockBondMatureDlgFm(QWidget *parent = nullptr) : TStockPriceDlgFm(TKind::BondMature, parent) {}
};

class TStockOrderBuyDlgFm : public TStockPriceDlgFm
{
    Q_OBJECT
public:
    explicit TStockOrderBuyDlgFm(QWidget *parent = nullptr) : TStockPriceDlgFm(TKind::OrderBuy, parent) {}
};
