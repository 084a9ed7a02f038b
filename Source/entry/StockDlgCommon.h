#pragma once
// What the dialogs of stock accounts share: the stock account's class, currency and B-share flag,
// the lists of stock and money accounts, the fee type of a security, the controls built onto a
// dialog's panel by position, a handler run when an edit loses the focus, and the remembered state
// of a dialog's fee detail box.
#include <QString>

#include <functional>

class QLabel;
class QWidget;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

namespace stockdlg {

// What a dialog needs of a stock account; Loaded false when AcctId names none.
struct TStockAcctInfo
{
    bool Loaded = false;
    int SecuAcctType = 0; // 1 A share ... 6 other
    int CurrType = 0;
    bool BShare = false; // Shanghai or Shenzhen B shares
};
TStockAcctInfo LoadStockAcct(int AcctId);

// The stock accounts (kind 8), any capital-account state, plus IncludeAcct (above 0) when the filter
// drops it.
void FillStockAccts(shell::TLsDropDownList *DropDown, int IncludeAcct);
// The money accounts that may pay or receive for StockAcct: the unfinished visible cash, bank,
// card, cheque, stock, bond, fund and exchange accounts without a capital account, in the stock
// account's currency; EditedMoneyAcct (above 0) is added when it has that currency. The chosen
// account stays chosen while it is listed.
void FillMoneyAccts(shell::TLsDropDownList *DropDown, int StockAcct, int EditedMoneyAcct);

// The fee type of a security object (0 when it is none or has no fee type).
int FeeTypeOfSecurity(int ObjectId);
inline bool IsWarrantFeeType(int FeeType) { return FeeType >= 11 && FeeType <= 14; }
inline bool IsBondFeeType(int FeeType) { return FeeType == 4 || FeeType == 8; }
// The fee type whose schedule row a fee type pays by: warrants use their market's fund row.
int ScheduleFeeType(int FeeType);

// Whether the drop-down lists Key.
bool Lists(shell::TLsDropDownList *DropDown, int Key);

// Controls placed on Parent at (X, Y) under the given objectName.
QLabel *AddStockLabel(QWidget *Parent, const char *Name, const QString &Text, int X, int Y, int W = 76);
shell::TLsDropDownList *AddStockDropDown(QWidget *Parent, const char *Name, int X, int Y, int W);
TLsCalcuEdit *AddCalcEdit(QWidget *Parent, const char *Name, int X, int Y, int W, const QString &Format,
                          int MaxLength = 0);
// The base's date edit (lbdate, edTransDate) at Y and description (lbDescription, edDescription) at
// DescY, the description DescW wide.
void AddBaseControls(QWidget *Parent, int Y, int DescY, int DescW);

// Runs Handler whenever Edit loses the focus, after it re-formatted its text with its display
// format (a text that is no number, a fraction in a field of whole units, or money below the cent
// stays as typed, for the save's check to refuse).
void OnExit(TLsCalcuEdit *Edit, std::function<void()> Handler);
// The edit's number re-formatted with its display format (what leaving it does); any other text
// stays.
void Reformat(TLsCalcuEdit *Edit);

// The state of a dialog's fee detail box: key "Check" of Section in "Larkspend.ini" (checked when
// missing). Without the program's settings (a tool, a test) the state lives in the process.
bool ReadDetailChecked(const QString &Section);
void WriteDetailChecked(const QString &Section, bool Checked);

} // namespace stockdlg
