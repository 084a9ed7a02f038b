#pragma once
// What becomes of warrants held in a stock account: a warrant exercised ("行权", kind 64) against
// its exercise object, and a warrant given up ("放弃行权", kind 65). Both take the average cost and
// the held quantity of the holdings involved from the balance cache when they are chosen, and
// store that snapshot on the transaction.
#include "StockDlgFm.h"

class QListWidget;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TExertionRightsDlgFm : public TStockDlgFm
{
    Q_OBJECT
public:
    explicit TExertionRightsDlgFm(QWidget *parent = nullptr);
    ~TExertionRightsDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    // From the balance cache entry of (AcctId, ObjectId): What 1 the average cost per unit, else the
    // quantity held, in ten-thousandths; 0 without an entry, and a cost of 0 for an entry that holds
    // nothing.
    static Currency GetHolding(int AcctId, int ObjectId, int What);

    void selInvestAcctCloseUp();
    void selCodeCloseUp();
    void selExObjCloseUp();

    shell::TLsDropDownList *selExObj() const { return m_selExObj; }

    int ExerciseKind = 1;
    Currency WarrantUnitCost;
    Currency TargetUnitCost;
    Currency TargetQuantity;

protected:
    void FillWarrants(int AcctId, int KeepWarrantId);
    void FillHeldStocks(int AcctId, int KeepObjectId);
    void FillLists();

private:
    shell::TLsDropDownList *m_selExObj = nullptr;
    TLsCalcuEdit *m_edPrice = nullptr;
    TLsCalcuEdit *m_edQuantity = nullptr;
    TLsCalcuEdit *m_edQuanPercent = nullptr;
    TLsCalcuEdit *m_edFee = nullptr;
    int m_editedTarget = 0;
};

class TQuitExertionRightFM : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TQuitExertionRightFM(QWidget *parent = nullptr);
    ~TQuitExertionRightFM() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    static Currency GetUnitCost(int AcctId, int ObjectId) { return TExertionRightsDlgFm::GetHolding(AcctId, ObjectId, 1); }
    void RzLBWarrantListClick();

    QListWidget *RzLBWarrantList() const { return m_list; }
    Currency WarrantUnitCost;

protected:
    void FillWarrants(int AcctId, int KeepWarrantId);
    // Selects the line of WarrantId; false when it is not listed.
    bool SelectWarrant(int WarrantId);
    // The warrant of the selected line (the last one of several), 0 when none is.
    int SelectedWarrant() const;

private:
    QListWidget *m_list = nullptr;
    TLsCalcuEdit *m_edQuantity = nullptr;
};
