/*
 * Hands the widgets of the designed form to the shared money-account wizard, then resets and fills
 * them on each run before the dialog opens.
 */
#include "UNewExchangeAcct.h"

#include "ui_TNewExchangeAcct.h"

#include "AcctKinds.h"
#include "SettingUT.h"
#include "tvUtils.h"


TNewExchangeAcct::TNewExchangeAcct(QWidget *parent)
    : TMoneyGuide(std::make_unique<TExchangeAcct>(), parent), form(std::make_unique<Ui::TNewExchangeAcct>())
{
    form->setupUi(ClientPanel());
    setObjectName(QStringLiteral("NewExchangeAcct"));
    Dress(QStringLiteral("新建外汇交易账户"), 8);
    Fields = {form->edtAcctName, form->edtDescription, form->edtOwner, form->edtCurrType,
              form->edtBank,     form->edtAcctNo,      form->edtOpenDate, form->edtOpenBalance};
    WireFields(true);
    Checks = ExclaimedChecks(0);
    WireDetailButton(form->btnDetail);
}

// Defined here because unique_ptr needs the complete Ui type to delete the form.
TNewExchangeAcct::~TNewExchangeAcct() = default;

int TNewExchangeAcct::Execute(int)
{
    // Cleared first, so a cancelled run or a failed load returns 0, not an earlier ID.
    NewAcctID = 0;
    try {
        StartOn(form->Notebook1, 0);
        LoadHints({form->Image1});
        Fields.FillLists(Settings ? Settings->ExchangeCurrency() : 2);
        Fields.LoadDefaults(Account());
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, QStringLiteral("TNewExchangeAcct.Execute"));
        return 0;
    }
    exec();
    return NewAcctID;
}
