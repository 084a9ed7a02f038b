#pragma once
// The register of a major-asset account (TAssetRegisterFm): one large asset such as a home or a car,
// carried at a value and possibly bought with a loan. The list is read-only: every change goes
// through the asset dialogs opened from the toolbar. The footer sums, for the shown period, the
// money put in or taken out and the change of the asset's value; the overview shows the asset's
// attributes, the remaining principal of the linked loan and the book value.
#include "DealForm.h"

class QLabel;
class QLineEdit;

namespace registers {

class TAssetRegisterFm : public TDealFm
{
    Q_OBJECT
public:
    explicit TAssetRegisterFm(QWidget *parent = nullptr);

    void ArrangeDetailPanel() override;
    void RefreshGrid() override;
    void RefreshOverview() override;
    void UpdateTotals() override;
    int GetAcctList(QStringList &Names, QList<int> &Ids) override;
    bool CheckAttr(QTreeWidgetItem *Row) override;
    bool SaveAttr(QTreeWidgetItem *Row) override;
    void AddRow() override;

    // The attribute rows in their order, and the state rows.
    enum TAttrRow { arName, arDesc, arAssetName, arValue, arCurr, arOwner, arDebt, arPrincipal, arCount };
    enum TStatRow { srBalanceToday, srLastDate, srBookValue, srCount };
    QTreeWidgetItem *AttrRow(int Row) const { return m_attrRows.value(Row); }
    QTreeWidgetItem *StatRow(int Row) const { return m_statRows.value(Row); }

    // "查看重大资产报表": the major-asset report page.
    void NViewAssetRptClick();

    QToolButton *sbInvest = nullptr, *sbConvert = nullptr, *sbIncrement = nullptr, *sbDepreciation = nullptr,
                *sbIncome = nullptr;
    QLabel *lbbala = nullptr, *Lbsum = nullptr;
    QAction *NViewAssetRpt = nullptr;

protected:
    QVariant CalcCell(int Row, const QString &FieldName, int Role) override;

private:
    void buildToolbar();
    void buildFooter();
    void buildOverviewRows();
    void FillAttrInspector();
    void FillStateInspector();

    QList<QTreeWidgetItem *> m_attrRows, m_statRows;
};

// Makes the page known to the controller by its class name (the register of account kind 7).
void RegisterAssetRegisterPage();

} // namespace registers
