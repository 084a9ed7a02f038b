#include "AccountSetup.h"

#include "DlgNewAcctType.h"
#include "EditAccountGroup.h"
#include "UAcctGuideMain.h"
#include "UMoneyGuide.h"

#include "MainCtrl.h"

void InstallAccountSetup()
{
    RegisterMoneyGuides();
    TAcctGuideMain::InstallIntoController();
    TMainCtrl::Hooks().ChooseAccountKind = [](quint16 Kinds) { return ChooseAcctKind(Kinds); };
    TMainCtrl::Hooks().NewAccountGroup = [] { return EditAcctGroup(-1); };
}
