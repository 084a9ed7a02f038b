#pragma once
// The register of a foreign-exchange trading account (TExchangeRegisterFm): one account holding
// money in several currencies. Its grid takes currency trades (kind 5) typed in place: a sold
// currency and amount, a bought currency and amount, and one signed rate whose sign is the quote
// direction (0 or more: sold over bought, bought = sold x rate; below 0: bought over sold, bought =
// sold / |rate|). Every other kind is read-only here and comes through its dialog. The overview
// lists the currencies held with their value in the user's exchange currency, their shares and a
// pie.
#include "DealForm.h"

class QLabel;
class QLineEdit;
class TPieFrame;

namespace registers {

class TExchangeRegisterFm : public TDealFm
{
    Q_OBJECT
public:
    explicit TExchangeRegisterFm(QWidget *parent = nullptr);

    void ArrangeDetailPanel() override;
    void ArrangePanels() override;
    void FillBalanceDetail() override;
    void RefreshGrid() override;
    void RefreshOverview() override;
    void UpdateTotals() override;
    int GetAcctList(QStringList &Names, QList<int> &Ids) override;
    void AcctMenuClick(QAction *Item) override;
    int PostRow() override;
    bool CheckRow() override;
    void PrepareLookups() override;
    void InitColumns() override;
    bool RowChanged() override;
    bool CheckAttr(QTreeWidgetItem *Row) override;
    bool SaveAttr(QTreeWidgetItem *Row) override;
    void AddRow() override;

    // The latest known rate between the row's two currencies in the row's current direction
    // (unsigned); 0 without both currencies.
    double GetQuoteRate();
    // "报价方式": the quote direction of the current row flips, the rate keeps its value.
    void FlipQuote();
    // The currency drop-downs of the sold (Bought false) or bought currency over the current cell.
    void PickRowCurrency(bool Bought);
    // Writes a currency into the current row, as a choice in its drop-down does.
    void ChooseCurrency(bool Bought, int CurrencyId);

    enum TAttrRow {
        arName, arDesc, arAcctNo, arBank, arCurr, arOwner, arCardNo, arClientNo, arContact, arTele, arRate,
        arNote, arPassword, arCount
    };
    enum TStatRow { srLastDate, srBalance, srBalanceToday, srCount };
    QTreeWidgetItem *AttrRow(int Row) const { return m_attrRows.value(Row); }
    QTreeWidgetItem *StatRow(int Row) const { return m_statRows.value(Row); }

    // The tree's percent column.
    static constexpr int PercentColumn = 3;

    QToolButton *sbAdjust = nullptr, *sbCharge = nullptr, *sbTransport = nullptr;
    shell::TLsTreeCloumDropDownList *SelOutCurr = nullptr, *SelInCurr = nullptr;
    QLabel *lblPercent = nullptr;
    TPieFrame *PieFrame = nullptr;
    QLineEdit *editFrozenCapital = nullptr;

protected:
    QVariant CalcCell(int Row, const QString &FieldName, int Role) override;

private:
    void buildToolbar();
    void buildOverviewRows();
    void buildDetailPanel();
    void fieldChanged(const QString &Field);
    void startRowEdit();
    void fillAttributes();

    QList<QTreeWidgetItem *> m_attrRows, m_statRows;
    double m_editPrice = 0; // the row's rate when its edit started: its sign is the direction kept
    double m_shownPrice = 0; // the row's rate before the latest write, to undo a refused one
    bool m_adjusting = false;
};

// Makes the page known to the controller by its class name (the register of account kind 12).
void RegisterExchangeRegisterPage();

} // namespace registers
