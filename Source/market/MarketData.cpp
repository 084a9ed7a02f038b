#include "MarketData.h"

#include "CurrDlg.h"
#include "CurrList.h"
#include "EditNMarketBond.h"
#include "EditOpenFund.h"
#include "EditSecurity.h"
#include "MasterLists.h"
#include "SecurityCode.h"
#include "MarketFolders.h"
#include "OnlineUpdate.h"
#include "SavingRate.h"
#include "SecuPriceCalc.h"
#include "SecurityPrice.h"
#include "SecurityPriceHistory.h"
#include "SecurityQuotaList.h"

#include "LinkRoute.h"
#include "SettingUT.h"

#include "CenterForm.h"
#include "HTMLNavigate.h"
#include "MainCtrl.h"
#include "MainUnit.h"

void InstallMarketData()
{
    // The weekly pages come from outside: their links run no command, wherever they were unpacked.
    QStringList downloaded{TSettings::UserDataFolder() + QStringLiteral("/html/info")};
    if (Settings)
        downloaded << Settings->GetHtmlPath() + QStringLiteral("info");
    TLinkRoutes::SetDownloadedFolders(downloaded);

    TMainForm::Hooks().Commands.insert(QStringLiteral("mmiUpdateRate"), [] { market::ShowOnlineUpdate(3, true); });
    TMainForm::Hooks().Commands.insert(QStringLiteral("mmiSaveRate"), [] { market::ShowSavingRateTable(); });
    TMainForm::Hooks().Commands.insert(QStringLiteral("mmiPriceCalc"), [] { market::ShowSecuPriceCalc(0, 0, 0, 0); });

    auto &hook = QuickFuncHook();
    hook = [previous = hook](int Index, QWidget *Page) {
        if (Index == 9)
            market::ShowOnlineUpdate(3, true);
        else if (previous)
            previous(Index, Page);
    };

    THTMLNavigate::RegisterCommand(QStringLiteral("_UpdateSecuPrice"), [] { market::ShowOnlineUpdate(1, false); });
    THTMLNavigate::RegisterCommand(QStringLiteral("_UpdateFundPrice"), [] { market::ShowOnlineUpdate(2, false); });
    THTMLNavigate::RegisterCommand(QStringLiteral("_UpdateData"), [] { market::ShowOnlineUpdate(3, true); });
    THTMLNavigate::RegisterCommand(QStringLiteral("_SavingRate"), [] { market::ShowSavingRateTable(); });
    THTMLNavigate::RegisterCommand(QStringLiteral("_SecuPriceCalc"), [] { market::ShowSecuPriceCalc(0, 0, 0, 0); });

    // "股票行情" and "基金行情": the menu items and the links open them by their class names.
    market::RegisterQuotaListPages();
    // "证券价格表": the menu item, the toolbar button and the centers' quick function open it by name.
    market::RegisterSecurityPricePage();

    // The master lists: the menu items, tool bar buttons and quick functions open them by name.
    market::RegisterSecurityCodePage();
    market::RegisterCurrListPage();
    market::PriceHistoryHook() = [](int ObjId, int Kind, const QString &PriceLabel) {
        market::ShowPriceHistory(ObjId, Kind, PriceLabel);
    };

    // The add-new entries of drop-downs. "Security" gets the account's market kind in NewId.
    TMainCtrl::RegisterDictDialog(QStringLiteral("Security"), [](int &NewId) {
        NewId = market::AddSecurity(NewId);
        return NewId > 0;
    });
    TMainCtrl::RegisterDictDialog(QStringLiteral("OpenFund"), [](int &NewId) {
        NewId = market::EditOpenFund(-1);
        return NewId > 0;
    });
    TMainCtrl::RegisterDictDialog(QStringLiteral("NMarketBond"), [](int &NewId) {
        NewId = market::EditNMarketBond(-1);
        return NewId > 0;
    });
    TMainCtrl::RegisterDictDialog(QStringLiteral("Currency"), [](int &NewId) {
        NewId = market::AddCurrency();
        return NewId > 0;
    });
}
