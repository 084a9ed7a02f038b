#pragma once
// The register of a fixed deposit (account kind 5), TFixedAcctRegisterFm: a read-only list of the
// deposit's movements; deposits, withdrawals and maturity go through their own dialogs. The overview
// shows the deposit's terms as its deposit type has them and takes edits of them: a saved edit
// recomputes the amount at maturity. "是否到期" in the state list is written at once.
#include "DealForm.h"

class TFixedDepositAcct;

namespace registers {

class TFixedAcctRegisterFm : public TDealFm
{
    Q_OBJECT
public:
    explicit TFixedAcctRegisterFm(QWidget *parent = nullptr);

    void ArrangeDetailPanel() override;
    void RefreshGrid() override;
    void RefreshOverview() override;
    void UpdateTotals() override;
    int GetAcctList(QStringList &Names, QList<int> &Ids) override;
    void AcctMenuClick(QAction *Item) override;
    bool CheckAttr(QTreeWidgetItem *Row) override;
    bool SaveAttr(QTreeWidgetItem *Row) override;
    void AddRow() override;

    // The attribute rows in their order, and the state rows.
    enum TAttrRow {
        arName, arDesc, arOwner, arInitSum, arEndAmount, arBeginDate, arEndDate, arTaxDeduct, arRate, arInformDate,
        arAcctNo, arCardNo, arClientNo, arContact, arBank, arTele, arType, arCurr, arCAcct, arFinished, arTerm,
        arPassword, arNote, arRemind, arAutoRenew, arPlanDate, arCount
    };
    enum TStatRow { srFinished, srBalanceToday, srBalance, srCount };
    QTreeWidgetItem *AttrRow(int Row) const { return m_attrRows.value(Row); }
    QTreeWidgetItem *StatRow(int Row) const { return m_statRows.value(Row); }

    // The name of a deposit type ("整存整取" … "教育储蓄"); empty for an unknown one.
    static QString DepositTypeName(int Type);

    QToolButton *sbSave = nullptr, *sbGet = nullptr, *sbContinue = nullptr;
    QAction *N1 = nullptr, *NMature = nullptr;

private:
    TFixedDepositAcct *deposit() const;
    void buildOverviewRows();
    void FillAttributes();
    void FillStatus();
    void statEdited(QTreeWidgetItem *Row);

    QList<QTreeWidgetItem *> m_attrRows, m_statRows;
};

// Makes the page known to the controller by its class name (the register of account kind 5).
void RegisterFixedAcctRegisterPage();

} // namespace registers
