#pragma once
// The gold dialogs of a gold account, counted in grams of the book's standard gold object: gold
// bought ("黄金买入", kind 55, TGoldBuyDlgFm) or sold ("黄金卖出", kind 56, TGoldSellDlgFm) against
// money, and gold moved in at a cost ("黄金划入", kind 53, TGoldInDlgFm) or out ("黄金划出", kind 54,
// TGoldOutDlgFm) without money. Their refusals come in the plain box.
//
// A new purchase, sale or move in also keeps the current gold price (the trade price, or the cost
// per gram moved in): written inside the save's unit after the entry itself is stored, and only
// when it is above 0, so that a failed save, an edited old entry or a move in at no cost leave the
// price as it was.
#include "TransDlg.h"

class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

// What the three price-keeping dialogs share: the price written after a new entry is stored.
class TGoldPriceDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TGoldPriceDlgFm(QWidget *parent = nullptr);

    bool AfterSave() override;
    void SaveUndone() override;

protected:
    // The price per gram the entry sets (0 or less: none), filled by ControlsToTrans.
    double m_newPrice = 0;

private:
    bool m_priceWritten = false;
};

// Buy (Sell false) and sell.
class TGoldTradeDlgFm : public TGoldPriceDlgFm
{
    Q_OBJECT
public:
    TGoldTradeDlgFm(bool Sell, QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    // price x weight, plus the fee for a purchase, less it for a sale.
    void edtPriceChange();

    shell::TLsDropDownList *edtGoldAcct = nullptr;
    TLsCalcuEdit *edtPrice = nullptr;
    TLsCalcuEdit *edtQuality = nullptr;
    TLsCalcuEdit *edtFee = nullptr;
    TLsCalcuEdit *edtSum = nullptr;
    shell::TLsDropDownList *edtOpenCapitalAcct = nullptr;

private:
    bool m_sell;
};

class TGoldBuyDlgFm : public TGoldTradeDlgFm
{
    Q_OBJECT
public:
    explicit TGoldBuyDlgFm(QWidget *parent = nullptr) : TGoldTradeDlgFm(false, parent) {}
};

class TGoldSellDlgFm : public TGoldTradeDlgFm
{
    Q_OBJECT
public:
    explicit TGoldSellDlgFm(QWidget *parent = nullptr) : TGoldTradeDlgFm(true, parent) {}
};

class TGoldInDlgFm : public TGoldPriceDlgFm
{
    Q_OBJECT
public:
    explicit TGoldInDlgFm(QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    shell::TLsDropDownList *edtInGoldAcct = nullptr;
    TLsCalcuEdit *edtQuality = nullptr;
    TLsCalcuEdit *edtCost = nullptr;
};

class TGoldOutDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TGoldOutDlgFm(QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    shell::TLsDropDownList *edtOutGoldAcct = nullptr;
    TLsCalcuEdit *edtQuality = nullptr;
};

// Registers kinds 53..56 with the dialog factory.
void RegisterGoldDialogs();
