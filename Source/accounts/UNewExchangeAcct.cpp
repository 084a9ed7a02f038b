#include "UNewExchangeAcct.h"

#include "ui_TNewExchangeAcct.h"

#include "AcctKinds.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include <QPushButton>

TNewExchangeAcct::TNewExchangeAcct(QWidget *parent)
    : TMoneyGuide(std::make_unique<TExchangeAcct>(), parent), form(std::make_unique<Ui::TNewExchangeAcct>())
{
    form->setupUi(ClientPanel());
    setObjectName(QStringLiteral("NewExchangeAcct"));
    setWindowTitle(QStringLiteral("新建外汇交易账户"));
    PlaceLeftPanel();
    imgLeft->SetPicture(GuideSidePicture(8, imgLeft->size()));
    Fields = {form->edtAcctName, form->edtDescription, form->edtOwner, form->edtCurrType,
              form->edtBank,     form->edtAcctNo,      form->edtOpenDate, form->edtOpenBalance};
    Fields.Setup(Account());
    Checks = {QStringLiteral("账户名称不能为空！"), QStringLiteral("已有相同名称账户！"), QStringLiteral("请选择币种！"), 0};
    HookAddNew(form->edtOwner, QStringLiteral("Family"), true);
    HookAddNew(form->edtCurrType, QStringLiteral("Currency"), true);
    HookAddNew(form->edtBank, QStringLiteral("Institution"), true);
    connect(form->btnDetail, &QPushButton::clicked, this,
            [this] { ShowAcctDetail(Account(), form->edtAcctName->text(), form->edtBank, form->edtAcctNo); });
}

TNewExchangeAcct::~TNewExchangeAcct() = default;

int TNewExchangeAcct::Execute(int)
{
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
