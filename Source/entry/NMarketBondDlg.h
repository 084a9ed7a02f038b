#pragma once
// The dialogs of treasury bonds held outside the exchanges (account kind 9): purchase ("国债买入",
// kind 22) and sale ("国债卖出", 23), transfer in ("国债划入", 20) and out ("国债划出", 21), interest
// ("国债利息", 26), maturity ("国债到期", 24) and early encashment ("国债提前兑取", 25). One form
// serves the seven; each kind says which edits it shows, which bonds it offers and how the amount
// follows the figures.
//
// Face values and money are ten-thousandths in the transaction; prices and accrued interest are
// quoted per 100 of face value. The accrued interest of a deal is kept in the transaction's
// Commission.
#include "TransDlg.h"

#include <vector>

class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TNMarketBondDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    enum class TKind { In, Out, Buy, Sell, Mature, CashAhead, Interest };
    explicit TNMarketBondDlgFm(TKind Kind, QWidget *parent = nullptr);
    ~TNMarketBondDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    // --- handlers -----------------------------------------------------------------------------------
    // Another bond account: its bonds and money accounts (the edited bond stays only on its own
    // account).
    void selAcctCloseUp();
    // The amount from face value, price, accrued interest and fee, after one of them changed; an
    // edit that holds no number leaves everything as it is.
    void RecalcCashSum();
    void edFeeEnter();
    // Shifts the amount by the change of the fee since the edit was entered, so that an amount typed
    // by hand keeps its difference to the fee.
    void edFeeExit();

    bool AmountDirty = false;
    Currency FeeOnEnter;

    shell::TLsDropDownList *selAcct() const { return m_selAcct; }
    shell::TLsDropDownList *selFundAcct() const { return m_selFundAcct; }
    shell::TLsDropDownList *selCode() const { return m_selCode; }
    shell::TLsDropDownList *selPerson() const { return m_selPerson; }

protected:
    // The bond list (KeepObjectId stays listed where only held bonds are offered) and the money
    // accounts of the chosen bond account.
    void FillBondLists(int KeepObjectId);
    // The currency of the bond account: the dictionary's currency, else the account's own.
    int BondCurrency() const;
    bool HasMoneySide() const { return m_selFundAcct != nullptr; }
    bool HeldOnly() const { return m_kind != TKind::In && m_kind != TKind::Buy; }

private:
    TKind m_kind;
    shell::TLsDropDownList *m_selAcct = nullptr;
    shell::TLsDropDownList *m_selFundAcct = nullptr;
    shell::TLsDropDownList *m_selCode = nullptr;
    shell::TLsDropDownList *m_selPerson = nullptr;
    TLsCalcuEdit *m_edPrice = nullptr;
    TLsCalcuEdit *m_edInterest = nullptr;
    TLsCalcuEdit *m_edQuantity = nullptr;
    TLsCalcuEdit *m_edFee = nullptr;
    TLsCalcuEdit *m_edCashSum = nullptr;
    TLsCalcuEdit *m_edCost = nullptr;
    TLsCalcuEdit *m_edInterSum = nullptr;
    bool m_editing = false;
    int m_editedAcct = 0;
    int m_editedObject = 0;
    int m_editedMoneyAcct = 0;
    std::vector<QObject *> m_hooks; // the focus handlers of the edits
};

class TNMarketBondBuyDlgFm : public TNMarketBondDlgFm
{
    Q_OBJECT
public:
    explicit TNMarketBondBuyDlgFm(QWidget *parent = nullptr) : TNMarketBondDlgFm(TKind::Buy, parent) {}
};

class TNMarketBondSellDlgFm : public TNMarketBondDlgFm
{
    Q_OBJECT
public:
    explicit TNMarketBondSellDlgFm(QWidget *parent = nullptr) : TNMarketBondDlgFm(TKind::Sell, parent) {}
};

class TNMarketBondInDlgFm : public TNMarketBondDlgFm
{
    Q_OBJECT
public:
    explicit TNMarketBondInDlgFm(QWidget *parent = nullptr) : TNMarketBondDlgFm(TKind::In, parent) {}
};

class TNMarketBondOutDlgFm : public TNMarketBondDlgFm
{
    Q_OBJECT
public:
    explicit TNMarketBondOutDlgFm(QWidget *parent = nullptr) : TNMarketBondDlgFm(TKind::Out, parent) {}
};

class TNMarketBondInterestDlgFm : public TNMarketBondDlgFm
{
    Q_OBJECT
public:
    explicit TNMarketBondInterestDlgFm(QWidget *parent = nullptr) : TNMarketBondDlgFm(TKind::Interest, parent) {}
};

class TNMarketBondMatureDlgFm : public TNMarketBondDlgFm
{
    Q_OBJECT
public:
    explicit TNMarketBondMatureDlgFm(QWidget *parent = nullptr) : TNMarketBondDlgFm(TKind::Mature, parent) {}
};

class TNMarketBondCashAheadDlgFm : public TNMarketBondDlgFm
{
    Q_OBJECT
public:
    explicit TNMarketBondCashAheadDlgFm(QWidget *parent = nullptr) : TNMarketBondDlgFm(TKind::CashAhead, parent) {}
};

// Registers the seven dialogs with the factory.
void RegisterNMarketBondDialogs();
