#pragma once
// The register of a loan account (kind 6), TDebtRegisterFm: money borrowed (a debt, negative
// principal) or lent out (a claim). Borrowings, lendings and one-off repayments are typed into the
// grid as principal and interest with the principal still to be received or repaid after each row;
// other kinds open their dialogs. The overview shows the loan's terms (edited through the loan's
// setters) and state, and for a loan with a plan the repayment schedule "按揭还款表"; from there the
// prepayment and the rate history dialogs open.
#include "DealForm.h"
#include "DebtSchedule.h"

class QTreeWidget;
class TDebtAcct;

namespace registers {

class TDebtRegisterFm : public TDealFm
{
    Q_OBJECT
public:
    explicit TDebtRegisterFm(QWidget *parent = nullptr);

    void ApplyTheme() override;
    void ArrangeDetailPanel() override;
    void ArrangePanels() override;
    void RefreshGrid() override;
    void RefreshOverview() override;
    void UpdateTotals() override;
    int GetAcctList(QStringList &Names, QList<int> &Ids) override;
    void GetTransTypeText(int Row, QString &Text) override;
    int PostRow() override;
    bool CheckRow() override;
    void FillCAcctList(const QVariant &CurrentCAcct) override;
    void BeforePostRow() override;
    void InitColumns() override;
    bool RowChanged() override;
    void ApplyCellAction(QAction *Sender) override;
    bool CheckAttr(QTreeWidgetItem *Row) override;
    bool SaveAttr(QTreeWidgetItem *Row) override;
    void AddRow() override;
    bool UsesRunningBalance() override { return true; }
    Currency OpeningBalance() override;

    // The loan shown (nullptr before the first refresh).
    TDebtAcct *Loan() const;
    // Rebuilds "按揭还款表".
    void FillPaySchedule();
    // "提前还贷", "当前年利率(%)"'s button, "查看债权债务表".
    void PayAheadClick();
    void RateClick();
    void DebtReportClick();

    // The attribute rows by their keys (the captions change with the loan's direction).
    QTreeWidgetItem *AttrRow(const QString &Key) const;
    QTreeWidgetItem *StatRow(const QString &Key) const;

    // The dialogs of the page (tests put their own in).
    static std::function<int(int AcctID)> &PayAheadHook();
    static std::function<void(int AcctID)> &RateHook();

    QToolButton *sbBorrow = nullptr, *sbLend = nullptr, *SBTrans = nullptr;
    QMenu *PmOther = nullptr;
    QAction *miPayAhead = nullptr, *N3 = nullptr;
    TMoneyPanel *mpStagePay = nullptr;
    QTreeWidget *StagePayList = nullptr;
    QWidget *StripPanel = nullptr; // the schedule panel's bottom strip
    QLabel *LbBala = nullptr, *LbInterest = nullptr, *LbCorpus = nullptr;
    // What the schedule showed last.
    TPaySchedule Schedule;

protected:
    QVariant CalcCell(int Row, const QString &FieldName, int Role) override;

private:
    void updateCharge();
    void fillAttrRows();
    void fillStatRows();
    QTreeWidgetItem *addAttr(TtvInspector *Inspector, const QString &Key, const QString &Caption, const QString &Value,
                             bool ReadOnly = false);
    void setPick(QTreeWidgetItem *Row, const QStringList &Names, const QList<int> &Ids, int Value);
    int pickKey(QTreeWidgetItem *Row) const;
    double rowBalance(int Row);
    void popupOther(QToolButton *Button);
    void statEdited(QTreeWidgetItem *Row);

    bool m_adjusting = false;
};

// Makes the page known to the controller by its class name (the register of account kind 6).
void RegisterDebtRegisterPage();

} // namespace registers
