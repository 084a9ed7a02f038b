#pragma once
// Small helpers shared by the registers of holdings accounts (securities, bonds, funds): money texts
// in the footer and trees, the pick rows of the attribute inspector and the attribute rows they share.
#include "AcctKinds.h"
#include "LsDropDownList.h"

#include <QString>

class QLineEdit;
class QTreeWidgetItem;
class TStdAcct;
class TtvInspector;
namespace shell {
class TLsTreeCloumDropDownList;
}

namespace registers::investkit {

// Thousands separators and Decimals places; never "-0".
QString Grouped(double Value, int Decimals);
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
