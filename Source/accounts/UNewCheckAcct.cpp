/*
 * Runs the guide of a cheque account on two sets of the same eight fields. FirstFields belongs to
 * the entry pages and Fields to the confirming page. Both are filled alike when Execute starts,
 * and NextClick and BackClick keep them equal as the user moves between pages.
 */
#include "UNewCheckAcct.h"

#include "ui_TNewCheckAcct.h"

#include "AcctKinds.h"


TNewCheckAcct::TNewCheckAcct(QWidget *parent)
    : TMoneyGuide(std::make_unique<TCheckAcct>(), parent), form(std::make_unique<Ui::TNewCheckAcct>())
{
    form->setupUi(ClientPanel());
    setObjectName(QStringLiteral("NewCheckAcct"));
    Dress(QStringLiteral("新建支票账户"), 19);
    Fields = {form->edtAcctName, form->edtDescription, form->edtOwner, form->edtCurrType,
              form->edtBank,     form->edtAcctNo,      form->edtOpenDate, form->edtOpenBalance};
    FirstFields = {form->edtAcctName0, form->edtDescription0, form->edtOwner0, form->edtCurrType0,
                   form->edtBank0,     form->edtAcctNo0,      form->edtOpenDate0, form->edtOpenBalance0};
    Fields.Setup(Account());
    FirstFields.Setup(Account());
    // Finish is on "Last": the checks turn no page.
    Checks = ExclaimedChecks(-1);
    // Each list is hooked together with its twin, so that an entry added on one page is known on
    // the other.
    HookAddNew(form->edtOwner, QStringLiteral("Family"), true, {form->edtOwner0});
    HookAddNew(form->edtOwner0, QStringLiteral("Family"), true, {form->edtOwner});
    HookAddNew(form->edtCurrType, QStringLiteral("Currency"), true, {form->edtCurrType0});
    HookAddNew(form->edtCurrType0, QStringLiteral("Currency"), true, {form->edtCurrType});
    HookAddNew(form->edtBank, QStringLiteral("Institution"), true, {form->edtBank0});
    HookAddNew(form->edtBank0, QStringLiteral("Institution"), true, {form->edtBank});
    WizardCtrl()->OnNextClick = [this](TWizardCtrl *, bool &AllowChange) { NextClick(AllowChange); };
    WizardCtrl()->OnBackClick = [this](TWizardCtrl *, bool &AllowChange) { BackClick(AllowChange); };
    WireDetailButton(form->btnDetail);
}

TNewCheckAcct::~TNewCheckAcct() = default;

int TNewCheckAcct::Execute(int Mode)
{
    NewAcctID = 0;
    StartOn(form->Notebook1, Mode == 1 ? 2 : 0);
    const int base = BaseCurrency();
    Fields.FillLists(base);
    FirstFields.FillLists(base);
    // Mode 1 opens on the last page without a Next that would copy anything, so both sets need
    // lists and defaults of their own.
    Fields.LoadDefaults(Account());
    FirstFields.LoadDefaults(Account());
    exec();
    return NewAcctID;
}

// PageIndex still names the page being left. Page 0 copies the first four fields and page 1 the
// last four; the other places stay null, so a Next on page 0 leaves bank, number, date and balance
// of the last page alone.
void TNewCheckAcct::NextClick(bool &)
{
    const int page = WizardCtrl()->PageIndex();
    TAcctFields from, to;
    if (page == 0) {
        from = {FirstFields.Name, FirstFields.Description, FirstFields.Owner, FirstFields.Currency};
        to = {Fields.Name, Fields.Description, Fields.Owner, Fields.Currency};
    } else if (page == 1) {
        from = {nullptr, nullptr, nullptr, nullptr, FirstFields.Bank, FirstFields.AcctNo, FirstFields.OpenDate,
                FirstFields.OpenBalance};
        to = {nullptr, nullptr, nullptr, nullptr, Fields.Bank, Fields.AcctNo, Fields.OpenDate, Fields.OpenBalance};
    } else {
        return;
    }
    to.CopyFrom(from);
}

// Any field may have been changed on the last page, so the whole set goes back, not just the half
// shown next.
void TNewCheckAcct::BackClick(bool &)
{
    if (WizardCtrl()->PageIndex() == 2)
        FirstFields.CopyFrom(Fields);
}
