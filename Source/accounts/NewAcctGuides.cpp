// The factory entries of the wizards of this folder beyond the money accounts.
#include "UAcctGuideMain.h"
#include "UNewCreditCardAcct.h"
#include "UNewNMarketDebtAcct.h"
#include "UNewOpenFundAcct.h"
#include "UNewSecurityAcct.h"

void RegisterCardAndAssetGuides()
{
    TAcctGuideMain::RegisterGuide(3, [] { return new TNewCreditCardAcct; });
    TAcctGuideMain::RegisterGuide(8, [] { return new TNewSecurityAcct; });
    TAcctGuideMain::RegisterGuide(9, [] { return new TNewNMarketDebtAcct; });
    TAcctGuideMain::RegisterGuide(10, [] { return new TNewOpenFundAcct; });
}
