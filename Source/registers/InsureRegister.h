#pragma once
// The register of an insurance account (TInsureRegisterFm): premiums paid (kind 46), benefits
// received (48) and a surrender (47) are typed into the grid, the amount in "缴费金额" or
// "领取金额" by the row's kind; other kinds open their dialogs. The overview edits the policy, or a
// social-insurance account's details, and the account menu opens the premium plan. A social
// insurance kept online is refreshed through its plug-in only when the user asks for it.
#include "DealForm.h"

#include <memory>

class TLsStrings;

namespace registers {

class TInsureRegisterFm : public TDealFm
{
    Q_OBJECT
public:
    explicit TInsureRegisterFm(QWidget *parent = nullptr);
    ~TInsureRegisterFm() override;

    void ArrangeDetailPanel() override;
    void RefreshGrid() override;
    void RefreshOverview() override;
    void UpdateTotals() override;
    int GetAcctList(QStringList &Names, QList<int> &Ids) override;
    void GetTransTypeText(int Row, QString &Text) override;
    int PostRow() override;
    bool CheckRow() override;
    void FillCAcctList(const QVariant &CurrentCAcct) override;
    void InitColumns() override;
    bool RowChanged() override;
    void ApplyCellAction(QAction *Sender) override;
    bool CheckAttr(QTreeWidgetItem *Row) override;
    bool SaveAttr(QTreeWidgetItem *Row) override;
    void AddRow() override;
    bool HasOnlinePanel() override;
    void RzOnLineClick() override;

    // The attribute rows in their order, and the state rows.
    enum TAttrRow {
        arName, arDesc, arCurr, arOwner, arInstitution, arKind, arHolder, arInsured, arBeneficiary, arAmount,
        arForLife, arAsSave, arYears, arFinished, arBegin, arEnd, arOnline, arPersonID, arCity, arCount
    };
    enum TStatRow {
        srLastDate, srBalance, srCardNo, srJobDate, srEmployment, srFirstDate, srDeclareSalary, srPaySalary,
        srOverDate, srOverCause, srLocate, srOnlineBalance, srBalanceToday, srCount
    };
    QTreeWidgetItem *AttrRow(int Row) const { return m_attrRows.value(Row); }
    QTreeWidgetItem *StatRow(int Row) const { return m_statRows.value(Row); }

    void FillAttr();
    void FillState();
    // "保险缴费计划": the premium plan dialog for the account.
    void EditPremiumPlan();
    // The "生效日期"/"终止日期" buttons: a picked day written into the row as an edit of it.
    void PickAttrDate(int Row);

    static bool IsSocialKind(int InsureType) { return InsureType >= 10 && InsureType <= 14; }
    static bool IsSocialOrFundKind(int InsureType) { return InsureType >= 10 && InsureType <= 15; }

    QToolButton *sbPay = nullptr, *sbRet = nullptr, *SBTrans = nullptr;
    QMenu *pmOther = nullptr;
    QAction *miSurrender = nullptr, *miValueUp = nullptr, *miValueDown = nullptr;
    QAction *N9 = nullptr, *miInsurePayPlan = nullptr;
    QLabel *lbOnlineBalance = nullptr, *Lbsum = nullptr;
    QLineEdit *edtOnlineBalance = nullptr;

protected:
    QVariant CalcCell(int Row, const QString &FieldName, int Role) override;

private:
    void buildToolbar();
    void buildFooter();
    void buildOverviewRows();
    void rowKindColumns();
    int insureType() const;

    QList<QTreeWidgetItem *> m_attrRows, m_statRows;
    bool m_adjusting = false;
};

// Makes the page known to the controller by its class name (the register of account kind 13).
void RegisterInsureRegisterPage();

} // namespace registers
