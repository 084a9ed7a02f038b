#pragma once
// The register of the money accounts (cash, current, credit card, cheque), TCashRegisterFm: a cash
// book typed into in place. Rows of income and expense (kinds 1 and 2) and the new row take a
// category, an inflow or an outflow and a description, and are posted as income and expense
// transactions: money into the account is always the inflow, money out always the outflow, whatever
// the category's type. Every other row shows "counter account|kind", is read-only and opens its own
// dialog. The footer adds the money frozen in unfinished subscriptions paid from the account.
#include "DealForm.h"

class QLineEdit;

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

    bool m_adjusting = false;
};

// Makes the page known to the controller by its class name (the register of account kinds 1-4).
void RegisterCashRegisterPage();

} // namespace registers
