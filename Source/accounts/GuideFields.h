#pragma once
// The fields that the money-account wizards have in common (name, description, owner, currency,
// bank, account number, open date, opening amount), filled from and stored into an account object,
// and the add-new buttons of their drop-downs.
#include "JetDate.h"
#include "TypedFields.h" // LimitEditBytes

#include <QString>

#include <vector>

class QLineEdit;
class TLsCalcuEdit;
class TLsDatetimePicker;
class TStdAcct;
namespace shell {
class TLsDropDownList;
}


// One set of a wizard's fields; a wizard leaves out (nullptr) what it has not.
struct TAcctFields
{
    QLineEdit *Name = nullptr;
    QLineEdit *Description = nullptr;
    shell::TLsDropDownList *Owner = nullptr;
    shell::TLsDropDownList *Currency = nullptr;
    shell::TLsDropDownList *Bank = nullptr;
    QLineEdit *AcctNo = nullptr;
    TLsDatetimePicker *OpenDate = nullptr;
    TLsCalcuEdit *OpenBalance = nullptr;

    // Byte limits from the account, "<无>" where allowed, the amount formats.
    void Setup(const TStdAcct &Acct) const;
    // Owner (family members), currency (every one, CurrType selected) and bank (institutions) lists.
    void FillLists(int CurrType) const;
    // The account's name, description, owner, bank and account number; today; amount 0.
    void LoadDefaults(const TStdAcct &Acct) const;
    // Name, description, currency, owner and the bank details into the account.
    void Store(TStdAcct &Acct) const;
    // The values of Other's fields into these (the amount as its text).
    void CopyFrom(const TAcctFields &Other) const;
};

// The add-new button of a dictionary drop-down: the controller's add dialog of DictName
// ("Family", "Currency", "Institution"). With Refill, a new item is listed again in DropDown and in
// its Twins (by Refill) and selected in all of them; without, the controller's reload alone decides
// what the drop-down shows.
void HookAddNew(shell::TLsDropDownList *DropDown, const QString &DictName, bool Refill,
                std::vector<shell::TLsDropDownList *> Twins = {});
