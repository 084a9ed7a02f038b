#pragma once
// Changes of a holding without a trade at a price: securities moved into a stock account at a cost
// ("划入证券", kind 11) or out of it ("划出证券", 12), bonus shares ("送股", 15) and a cash dividend or
// interest ("证券利息红利", 18) booked as income or as a reduction of the holding's cost. One form
// serves the four.
#include "StockDlgFm.h"

class QRadioButton;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TStockHoldingDlgFm : public TStockDlgFm
{
    Q_OBJECT
public:
    enum class TKind { In, Out, Divid, Interest };
    explicit TStockHoldingDlgFm(TKind Kind, QWidget *parent = nullptr);
    ~TStockHoldingDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    void selInvestAcctCloseUp();

    QRadioButton *RdProfit() const { return m_RdProfit; }
    QRadioButton *RdCost() const { return m_RdCost; }

protected:
    void FillLists(int KeepObjectId);

private:
    TKind m_kind;
    TLsCalcuEdit *m_edAmount = nullptr;
    TLsCalcuEdit *m_edCost = nullptr;
    TLsCalcuEdit *m_edInterSum = nullptr;
    QRadioButton *m_RdProfit = nullptr;
    QRadioButton *m_RdCost = nullptr;
    int m_editedAcct = 0;
    int m_editedObject = 0;
};

class TStockInDlgFm : public TStockHoldingDlgFm
{
    Q_OBJECT
public:
    explicit TStockInDlgFm(QWidget *parent = nullptr) : TStockHoldingDlgFm(TKind::In, parent) {}
};

class TStockOutDlgFm : public TStockHoldingDlgFm
{
    Q_OBJECT
public:
    explicit TStockOutDlgFm(QWidget *parent = nullptr) : TStockHoldingDlgFm(TKind::Out, parent) {}
};

class TStockDividDlgFm : public TStockHoldingDlgFm
{
    Q_OBJECT
public:
    explicit TStockDividDlgFm(QWidget *parent = nullptr) : TStockHoldingDlgFm(TKind::Divid, parent) {}
};

class TStockInterestDlgFm : public TStockHoldingDlgFm
{
    Q_OBJECT
public:
    explicit TStockInterestDlgFm(QWidget *parent = nullptr) : TStockHoldingDlgFm(TKind::Interest, parent) {}
};
