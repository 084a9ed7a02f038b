#include "RegisterDialogs.h"

#include "CashRegister.h"
#include "CashXferDlg.h"
#include "CurrChgXferDlg.h"
#include "SecurityRegister.h"

#include "TransDlgFactory.h"

#include "TransType.h"

void RegisterRegisterDialogs()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterTransDialog(TTT_CashXfer, [] { return new TCashXferDlgFm; });
    RegisterTransDialog(TTT_CurrChgXfer, [] { return new TCurrChgXferDlgFm; });
    registers::RegisterCashRegisterPage();
    registers::RegisterSecurityRegisterPage();
}
