#pragma once
// Registers the entry dialogs built so far with the transaction dialog factory: kinds 0 (balance
// adjustment), 1 and 2 (income and expense), 3 (split) and 7 (reconciliation). Runs once; the
// factory calls it before its first use.
#include <QString>

#include <functional>

void RegisterEntryDialogs();

// Shared by the dialogs: fills a drop-down lookup edit's add-new handler with the controller's
// dictionary editor DictName ("CATEGORY", "FAMILY", "Currency"); without a controller nothing is
// added.
namespace shell {
class TLsDropDownList;
}
void AttachDictAddNew(shell::TLsDropDownList *DropDown, const QString &DictName);
// The same for an account drop-down: the account wizard of menu group Group, no register opened.
// After is called with the new account's ID when one was made.
void AttachAcctAddNew(shell::TLsDropDownList *DropDown, int Group, std::function<void(int NewId)> After = {});
