#pragma once
// The register of the money accounts (cash, current, credit card, cheque), TCashRegisterFm: a cash
// book typed into in place. Rows of income and expense (kinds 1 and 2) and the new row take a
// category, an inflow or an outflow and a description, and are posted as income and expense
// transactions: money into the account is always the inflow, money out always the outflow, whatever
// the category's type. Every other row shows "counter account|kind", is read-only and opens its own
// dialog. The footer adds the money frozen in unfinished subscriptions paid from the account.
#include "DealForm.h"

class QLineEdit;
class TPieFrame;

namespace registers {

class TCashRegisterFm : public TDealFm
{
    Q_OBJECT
public:
    explicit TCashRegisterFm(QWidget *parent = nullptr);

    int GetAcctList(QStringList &Names, QList<int> &Ids) override;
    void InitColumns() override;
    void RefreshGrid() override;
    bool RowChanged() override;
    bool CheckRow() override;
    int PostRow() override;
    void UpdateTotals() override;
    void AddRow() override;
    void AcctMenuClick(QAction *Item) override;
    void RefreshOverview() override;
    void ArrangeDetailPanel() override;
    void ArrangePanels() override;
    bool CheckAttr(QTreeWidgetItem *Row) override;
    bool SaveAttr(QTreeWidgetItem *Row) override;
    void PrepareLookups() override;

    // The attribute rows of the overview in their order, and the status rows.
    enum TAttrRow {
        arName, arDesc, arBank, arAcctNo, arOwner, arOverdraft, arCurr, arCardNo, arClientNo, arContact,
        arTele, arRate, arInstitution, arOnline, arNote, arPassword, arCount
    };
    enum TStatRow { srBalanceToday, srLastDate, srLastDownload, srBalance, srCount };
    QTreeWidgetItem *AttrRow(int Row) const { return m_attrRows.value(Row); }
    QTreeWidgetItem *StatRow(int Row) const { return m_statRows.value(Row); }

    // This month's income and expense of the account by top category (loan stage payments by kind),
    // amounts in ten-thousandths of the book's base currency.
    struct TMonthPieGroup
    {
        int CType = 0;
        int TopID = 0;
        QString Name;
        double Total = 0, Inflow = 0, Outflow = 0;
    };
    QList<TMonthPieGroup> PieGroups;
    int PieMode = 1; // 1 income, 2 expense
    void LoadMonthPie();
    void DrawMonthPie();
    void SetPieMode(int Mode);

    // The cell pickers of the category and the description.
    void PickRowCategory();
    void PickRowDescription();

    TMoneyPanel *pnlPie = nullptr;
    TPieFrame *PieFrame = nullptr;
    QMenu *pmPie = nullptr;
    shell::TLsTreeCloumDropDownList *SelCate = nullptr, *selDesp = nullptr;

    // Chooses a category for the current row, as the category drop-down does: the row goes into
    // editing and takes the category's type as its kind (1 income, 2 expense).
    void ChooseCategory(int CategoryId);
    // The word of a money account kind ("现金", "活期", "信用卡", "支票"); empty for other kinds.
    static QString AcctKindWord(int Kind);

    // "活动类型改为": re-enters the current row as another kind through that kind's dialog.
    void ChangeRowKind(int Kind);
    // Opens the dialog of a kind on a stored transaction as one account sees it (tests put their own
    // in): the dialog's modal result.
    static std::function<int(int TransId, int TransType, int AcctId, quint8 Mode)> &ChangeKindHook();

    QLineEdit *EditFrozenCapital = nullptr;
    QMenu *miChangeKind = nullptr;
    QToolButton *SBTrans = nullptr;
    QMenu *pmNewTrans = nullptr;

protected:
    QVariant CalcCell(int Row, const QString &FieldName, int Role) override;

private:
    // An amount typed into Inc or Exp: a negative value moves, as its absolute value, into the other
    // column; a value in one column clears the other.
    void amountTyped(const QString &Field);
    bool tabToAmount(QKeyEvent *Event);
    void buildKindMenu();
    void buildOverviewRows();
    void FillAttributes();
    void FillStatus();

    QList<QTreeWidgetItem *> m_attrRows, m_statRows;

    bool m_adjusting = false;
};

// Makes the page known to the controller by its class name (the register of account kinds 1-4).
void RegisterCashRegisterPage();

} // namespace registers
