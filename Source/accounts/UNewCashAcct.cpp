/*
 * Runs a two-page guide for a cash account on the base that TMoneyGuide provides. The constructor
 * hands over the form's fields and the texts of the checks, Execute fills the pages and runs the
 * dialog, and CheckOwn adds the test of the opening date.
 */
#include "UNewCashAcct.h"

#include "ui_TNewCashAcct.h"

#include "AcctKinds.h"

TNewCashAcct::TNewCashAcct(QWidget *parent)
    : TMoneyGuide(std::make_unique<TCashAcct>(), parent), form(std::make_unique<Ui::TNewCashAcct>())
{
    form->setupUi(ClientPanel());
    setObjectName(QStringLiteral("NewCashAcct"));
    Dress(QStringLiteral("新建现金账户"), 1);
    // The two null places are bank and account number, which this form does not have.
    Fields = {form->edtAcctName, form->edtDescription, form->edtOwner, form->edtCurrType,
              nullptr,           nullptr,              form->edtOpenDate, form->edtOpenBalance};
    // The controller's reload decides what the owner and currency lists show after an add.
    WireFields(false);
    Checks = {QStringLiteral("账户名称不能为空"), QStringLiteral("已有相同名称账户"), QStringLiteral("请选择币种"), 0};
}

TNewCashAcct::~TNewCashAcct() = default;

int TNewCashAcct::Execute(int)
{
    NewAcctID = 0;
    StartOn(form->Notebook1, 0);
    LoadHints({form->Image1, form->Image2, form->Image3});
    Fields.FillLists(BaseCurrency());
    Fields.LoadDefaults(Account());
    exec();
    return NewAcctID;
}

bool TNewCashAcct::CheckOwn()
{
    if (form->edtOpenDate->Date() == 0)
        return RefuseAt(QStringLiteral("请选择开户日期"), 1, form->edtOpenDate);
    return true;
}
