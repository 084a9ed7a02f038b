/*
 * Moves values between a wizard's entry fields and an account object, and keeps the drop-downs
 * filled. FillLists builds the lists, LoadDefaults puts the account's values into the fields,
 * Store takes the entries back, and CopyFrom carries them from one set of fields to another. A
 * field that the wizard lacks is null, so the copying methods test each pointer before using it.
 * HookAddNew refills through the same helper as FillLists, so a list looks the same after an
 * addition.
 */
#include "GuideFields.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "tvDatetimePicker.h"

#include "FillDropDown.h"
#include "StdAcct.h"
#include "tvUtils.h"

#include <QLineEdit>

namespace {

// Reads the key before the refill and sets it again afterwards, so that refilling does not lose
// the choice. A DictName other than "Currency" or "Institution" gives the family members; case
// does not matter.
void fillOne(shell::TLsDropDownList *DropDown, const QString &DictName)
{
    if (!DropDown)
        return;
    const int key = DropDown->Key();
    if (DictName.compare(QStringLiteral("Currency"), Qt::CaseInsensitive) == 0)
        FillCurrencyDropDown(DropDown);
    else if (DictName.compare(QStringLiteral("Institution"), Qt::CaseInsensitive) == 0)
        FillPersonDropDown(PersonKindInstitution, DropDown);
    else
        FillPersonDropDown(PersonKindFamily, DropDown);
    DropDown->SetKey(key);
}

} // namespace

void TAcctFields::Setup(const TStdAcct &Acct) const
{
    LimitEditBytes(Name, Acct.NameMaxLen);
    LimitEditBytes(Description, Acct.DescMaxLen);
    LimitEditBytes(AcctNo, Acct.Detail->AcctNoLimit);
    if (Owner)
        Owner->AllowNone = true;
    if (Bank)
        Bank->AllowNone = true;
    if (OpenBalance) {
        OpenBalance->DisplayFormat = QStringLiteral("0.00;-0.00");
        OpenBalance->Cents = true;
    }
}

void TAcctFields::FillLists(int CurrType) const
{
    fillOne(Owner, QStringLiteral("Family"));
    fillOne(Bank, QStringLiteral("Institution"));
    if (Currency) {
        FillCurrencyDropDown(Currency);
        Currency->SetKey(CurrType);
    }
}

void TAcctFields::LoadDefaults(const TStdAcct &Acct) const
{
    if (Name)
        Name->setText(Acct.Name);
    if (Description)
        Description->setText(Acct.Description);
    if (Owner)
        Owner->SetKey(Acct.Owner);
    if (Bank)
        Bank->SetKey(Acct.Detail->InstitutionID);
    if (AcctNo)
        AcctNo->setText(Acct.Detail->AcctNo);
    if (OpenDate)
        OpenDate->SetDate(jetdate::today());
    if (OpenBalance)
        OpenBalance->SetValue(0);
}

// The open date and the opening amount are not written here, so the caller has to take them from
// the fields itself.
void TAcctFields::Store(TStdAcct &Acct) const
{
    if (Name)
        Acct.Name = Name->text();
    if (Description)
        Acct.Description = Description->text();
    // A negative key is stored as 0: -1 becomes 0, while 3 stays 3. Owner and bank below follow
    // the same rule.
    if (Currency)
        Acct.CurrType = std::max(Currency->Key(), 0);
    if (Owner)
        Acct.Owner = std::max(Owner->Key(), 0);
    if (Bank)
        Acct.Detail->InstitutionID = std::max(Bank->Key(), 0);
    if (AcctNo)
        Acct.Detail->SetAcctNo(AcctNo->text());
}

void TAcctFields::CopyFrom(const TAcctFields &Other) const
{
    auto text = [](QLineEdit *To, QLineEdit *From) {
        if (To && From)
            To->setText(From->text());
    };
    auto key = [](shell::TLsDropDownList *To, shell::TLsDropDownList *From) {
        if (To && From)
            To->SetKey(From->Key());
    };
    text(Name, Other.Name);
    text(Description, Other.Description);
    key(Owner, Other.Owner);
    key(Currency, Other.Currency);
    key(Bank, Other.Bank);
    text(AcctNo, Other.AcctNo);
    if (OpenDate && Other.OpenDate)
        OpenDate->SetDate(Other.OpenDate->Date());
    if (OpenBalance && Other.OpenBalance)
        OpenBalance->setText(Other.OpenBalance->text());
}

void HookAddNew(shell::TLsDropDownList *DropDown, const QString &DictName, bool Refill,
                std::vector<shell::TLsDropDownList *> Twins)
{
    if (!DropDown)
        return;
    // The handler keeps plain pointers to DropDown and the twins, so these must live as long as it
    // can be called.
    DropDown->OnAddNew = [DropDown, DictName, Refill, Twins](QObject *, int &NewId, bool &DisplayNewText) {
        if (!MainCtrl || !MainCtrl->AddNewDictItem(DictName, NewId, DropDown) || !Refill)
            return;
        DisplayNewText = false;
        std::vector<shell::TLsDropDownList *> all = Twins;
        all.push_back(DropDown);
        for (shell::TLsDropDownList *list : all) {
            // fillOne restores the list's old key, so the new item must be selected after it.
            fillOne(list, DictName);
            list->SetKey(NewId);
        }
    };
}
