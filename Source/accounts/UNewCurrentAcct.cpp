/*
 * Runs the guide of a current account on the base of TMoneyGuide and adds two lists of its own:
 * the account group and the capital account. The capital accounts follow the chosen currency, and
 * the group list is read through m_groups. StoreOwn and CapitalAcct hand both choices to the base
 * class.
 */
#include "UNewCurrentAcct.h"

#include "ui_TNewCurrentAcct.h"

#include "EditAccountGroup.h"

#include "AcctKinds.h"
#include "DicList.h"


TNewCurrentAcct::TNewCurrentAcct(QWidget *parent)
    : TMoneyGuide(std::make_unique<TCurrentAcct>(), parent), form(std::make_unique<Ui::TNewCurrentAcct>()),
      m_groups(std::make_unique<TDicList>())
{
    form->setupUi(ClientPanel());
    setObjectName(QStringLiteral("NewCurrentAcct"));
    Dress(QStringLiteral("新建活期账户"), 2);
    Fields = {form->edtAcctName, form->edtDescription, form->edtOwner, form->edtCurrType,
              form->edtBank,     form->edtAcctNo,      form->edtOpenDate, form->edtOpenBalance};
    WireFields(true);
    Checks = ExclaimedChecks(0);
    WireDetailButton(form->btnDetail);
    form->edtCurrType->OnCloseUp = [this](QObject *) { CurrTypeCloseUp(); };
    form->edtCapitalAcct->AllowNone = true;
    // "<无账户组>" (0) is the group list's own none entry.
    form->edtAcctGroup->KeyField = QStringLiteral("ID");
    form->edtAcctGroup->DispField = QStringLiteral("Name");
    form->edtAcctGroup->OnAddNew = [this](QObject *, int &NewId, bool &DisplayNewText) {
        NewId = EditAcctGroup(-1);
        // No group was made: the list keeps its entries and selection.
        if (NewId <= 0)
            return;
        DisplayNewText = false;
        FillGroups(NewId);
    };
}

TNewCurrentAcct::~TNewCurrentAcct()
{
    form->edtAcctGroup->Dataset = nullptr; // the list query goes with the wizard
}

int TNewCurrentAcct::Execute(int)
{
    NewAcctID = 0;
    StartOn(form->Notebook1, 0);
    LoadHints({form->Image1, form->Image2, form->Image3});
    Fields.FillLists(BaseCurrency());
    FillGroups(0);
    // Reads the selected currency, so it has to come after FillLists.
    CurrTypeCloseUp();
    Fields.LoadDefaults(Account());
    exec();
    return NewAcctID;
}

void TNewCurrentAcct::CurrTypeCloseUp() { FillCapitalAcctDropDown(form->edtCapitalAcct, form->edtCurrType->Key()); }

void TNewCurrentAcct::FillGroups(int Key)
{
    // If the query can't be opened, the list stays as it was.
    if (!m_groups->OpenAcctGroups(true))
        return;
    form->edtAcctGroup->SetDataset(m_groups->Query);
    form->edtAcctGroup->LoadFromDataset();
    form->edtAcctGroup->SetKey(Key);
}

void TNewCurrentAcct::StoreOwn()
{
    // Emptied first because the group is appended below; a second attempt to save would otherwise
    // list it twice.
    Account().GroupIDs.clear();
    // "<所有账户>" (-1) and "<无账户组>" (0) are no group.
    if (form->edtAcctGroup->Key() > 0)
        Account().GroupIDs << QString::number(form->edtAcctGroup->Key());
}

// Negative keys become 0, so the caller sees one value for no capital account.
int TNewCurrentAcct::CapitalAcct() const { return std::max(form->edtCapitalAcct->Key(), 0); }
