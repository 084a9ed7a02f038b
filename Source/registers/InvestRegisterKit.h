#pragma once
// What the registers of holdings accounts (securities, bonds, funds) share: money texts in the
// footer and trees, the pick rows of the attribute inspector and the attribute rows they share, and
// their common page (TInvestRegisterFm) with the overview's filling and order of refresh.
#include "AcctKinds.h"
#include "DealForm.h"
#include "LsDropDownList.h"

#include <QString>
#include <QStringList>

class QLineEdit;
class QMenu;
class QTreeWidgetItem;
class TPieFrame;
class TStdAcct;
class TtvInspector;
namespace shell {
class TLsTreeCloumDropDownList;
}

namespace registers::investkit {

// A footer edit showing Value with two decimals, red when negative.
void ShowMoney(QLineEdit *Edit, double Value);
// The object of a pick list's text; 0 when the text is not in the list.
int ObjectOf(const TLsStrings &List, const QString &Text);
// The text of the first item whose object is Key; empty when none.
QString TextOf(const TLsStrings &List, int Key);
// A pick row of the inspector listing List, showing Value.
QTreeWidgetItem *PickRow(TtvInspector *Insp, const QString &Caption, const TLsStrings &List, const QString &Value);
// Field names compare without regard to case.
bool SameField(const QString &A, const char *B);

// The kinds of account that can hold the money of a holdings account.
inline constexpr TKindSet MoneyAcctKinds = KindSet({1, 2, 3, 4, 8, 9, 10, 12});

// The grid's money-account drop-down of a holdings account: the open money accounts of Currency,
// and Current (an account the filter drops) when the row names one.
void FillMoneyAcctBox(shell::TLsTreeCloumDropDownList *Box, int Currency, int Current);

// What the balance cache holds for an account in its currency: its holdings at their prices
// (Market) and its own money (Cash).
struct THoldingsMoney
{
    double Market = 0, Cash = 0;
};
THoldingsMoney HoldingsMoney(int AcctID, int Currency);

// The state row "最后交易日期" of the account's last transaction (empty without one).
void ShowLastTransDate(TtvInspector *Stat, TStdAcct *Acct);

// The attribute rows every holdings account has, with the pick lists behind them. Load fills the lists
// for the account; the Add… calls add their rows in the order a register wants; Check refuses an
// empty or taken name with a box; Save copies the rows into the account (not stored yet). The password
// row never shows the secret: a fixed mask says one is kept, and only an edit of the row replaces it.
class TInvestAttrRows
{
public:
    void Load(const TStdAcct &Acct);
    // "账户名称", "账户说明", "账号", "金融机构", "资金账户".
    void AddHead(TtvInspector *Insp, const TStdAcct &Acct) const;
    // "联系人", "电话", "账户所有人".
    void AddContact(TtvInspector *Insp, const TStdAcct &Acct) const;
    // "账户币种", read-only.
    static void AddCurrency(TtvInspector *Insp, const TStdAcct &Acct);
    // "密码", "备注".
    static void AddTail(TtvInspector *Insp, const TStdAcct &Acct);
    static bool Check(const TtvInspector *Insp, TStdAcct &Acct);
    void Save(const TtvInspector *Insp, TStdAcct &Acct) const;

private:
    TLsStrings m_institutions, m_cashAccts, m_owners;
};

} // namespace registers::investkit

namespace registers {

// The page of a holdings account. The overview shows the shared attribute rows (a register adds its
// own between them and reads them back), the state rows "最后交易日期" and "资金余额" and the
// holdings panel: a tree with a header of its own and a pie beside it. The grid's money accounts are
// those of the account's currency; a stored row takes typing only when of a kind the register types.
// The footer shows the market value, the free cash, the money of unfinished subscriptions and the
// total.
class TInvestRegisterFm : public TDealFm
{
    Q_OBJECT
public:
    explicit TInvestRegisterFm(QWidget *parent = nullptr);
    ~TInvestRegisterFm() override;

    void ArrangeDetailPanel() override;
    void ArrangePanels() override;
    // The free cash back to "0.00", the base's refresh, then the attributes, the state and the
    // detail panel's arrangement.
    void RefreshOverview() override;
    // The account kind's word in LbAcctType; market value, free cash (less the money of unfinished
    // subscriptions), that money, and their total.
    void UpdateTotals() override;
    void FillCAcctList(const QVariant &CurrentCAcct) override;
    bool RowChanged() override;
    bool CheckAttr(QTreeWidgetItem *Row) override;
    bool SaveAttr(QTreeWidgetItem *Row) override;

    TPieFrame *Pie = nullptr;
    QTreeWidgetItem *StateCashRow = nullptr;

protected:
    // The kinds typed into the grid.
    virtual bool IsTypedKind(int Kind) const = 0;
    // The kind's word in the footer's "账户类型：(currency)word".
    virtual QString KindWord() const = 0;
    // The footer's figure of the money of unfinished subscriptions.
    virtual QLineEdit *FrozenEdit() const = 0;
    // Whether that money is set apart from the free cash and counted once in the total (securities,
    // funds), or stays in the cash and comes off the total (bonds).
    virtual bool FrozenSetApart() const { return true; }
    // The attribute rows: base, the shared head, contact and currency rows; then the tail.
    virtual void AddAttributeRows(TStdAcct &Acct);
    // After the shared rows were copied into Acct: a register's own rows.
    virtual void ReadAttributeRows(TStdAcct &Acct) { Q_UNUSED(Acct); }
    // The holdings panel (Title may be empty: none yet), its tree's Headers, the panel's menu, the
    // pie and the state rows; the pie takes 1/PieDivisor of the width per figure column.
    void BuildHoldingsPanel(const QString &Title, const QStringList &Headers, QMenu *DetailMenu, int PieDivisor);
    // The state row of the free cash, captioned with the account's currency.
    void ShowStateCash(double Cash);

    investkit::TInvestAttrRows m_attrRows;

private:
    void FillAttributes();
    void FillState();

    int m_pieDivisor = 6;
};

} // namespace registers

