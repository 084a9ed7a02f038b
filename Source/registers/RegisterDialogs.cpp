/*
 * Connects the register pages, dialogs and commands to the places that look them up: transaction
 * dialogs by kind, dictionary dialogs by key, link commands and menu commands by name. No dialog
 * opens here; the lambdas and functions handed over run when their entry is called, so this must
 * run before the first lookup.
 */
#include "RegisterDialogs.h"

#include "AssetRegister.h"
#include "CashRegister.h"
#include "CashXferDlg.h"
#include "CheckBookDlg.h"
#include "CurrChgXferDlg.h"
#include "DebtRegister.h"
#include "ExchangeRegister.h"
#include "FixedAcctRegister.h"
#include "FundConvertDlg.h"
#include "GoldRegister.h"
#include "InsureRegister.h"
#include "NMarketDebtRegister.h"
#include "OpenFundsRegister.h"
#include "PracDlg.h"
#include "PracList.h"
#include "PracRegister.h"
#include "PracTypeDlg.h"
#include "SecurityRegister.h"

#include "HTMLNavigate.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "TransDlgFactory.h"
#include "TransType.h"

void RegisterRegisterDialogs()
{
    // Keeps its value between calls, so a second call returns at once and registers nothing twice.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The factory gets a function, not a dialog, so a new one is made for each call.
    RegisterTransDialog(TTT_CashXfer, [] { return new TCashXferDlgFm; });
    RegisterTransDialog(TTT_CurrChgXfer, [] { return new TCurrChgXferDlgFm; });
    registers::RegisterCashRegisterPage();
    registers::RegisterGoldRegisterPage();
    registers::RegisterExchangeRegisterPage();
    registers::RegisterDebtRegisterPage();
    // The link handler runs named commands only for links of the program's own pages.
    THTMLNavigate::RegisterCommand(QStringLiteral("_FundConvertDlg"), [] { ShowFundConvertDlg(0); });
    THTMLNavigate::RegisterCommand(QStringLiteral("_AddPrac"), [] { registers::TPracDlg::AddPracObj(); });
    registers::RegisterPracListPage();
    registers::RegisterPracRegisterPage();
    TMainCtrl::RegisterDictDialog(QStringLiteral("PracObj"),
                                  [](int &NewId) { return (NewId = registers::TPracDlg::AddPracObj()) > 0; });
    // The id goes back through NewId and the result says whether one was made: saving category 12
    // gives 12 and true, while closing without saving gives 0 and false.
    TMainCtrl::RegisterDictDialog(QStringLiteral("PracType"),
                                  [](int &NewId) { return (NewId = registers::TPracTypeDlg::AddPracType()) > 0; });
    registers::RegisterSecurityRegisterPage();
    registers::RegisterFixedAcctRegisterPage();
    registers::RegisterNMarketDebtRegisterPage();
    registers::RegisterAssetRegisterPage();
    registers::RegisterInsureRegisterPage();
    // The menu asks the current page to let go before it runs its command; the link asks here.
    TMainForm::Hooks().Commands.insert(QStringLiteral("mmiRecalc"), registers::ExecCheckBookDlg);
    THTMLNavigate::RegisterCommand(QStringLiteral("_CheckBook"), registers::ShowCheckBookDlg);
    registers::RegisterOpenFundsRegisterPage();
}
