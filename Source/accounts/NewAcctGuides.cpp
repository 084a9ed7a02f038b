// The factory entries of the wizards of this folder beyond the money accounts.
#include "UAcctGuideMain.h"
#include "UNewAssetAcct.h"
#include "UNewCreditCardAcct.h"
#include "UNewCurrentOneCardAcct.h"
#include "UNewDebtAcct.h"
#include "UNewDepositOneCardAcct.h"
#include "UNewFixedDepositAcct.h"
#include "UNewGoldAcctDlgFm.h"
#include "UNewInsureAcct.h"
#include "UNewMoneyAcctDlgFm.h"
#include "UNewNMarketDebtAcct.h"
#include "UNewOneCardAcct.h"
#include "UNewOpenFundAcct.h"
#include "UNewPracAcct.h"
#include "UNewSecurityAcct.h"
#include "UNewTwoCurrCreditAcct.h"

// Fills the wizard registry of TAcctGuideMain with one factory per account kind, so that a wizard
// can later be made from the kind's number alone. The kinds entered are 3, 5 to 11 and 13 to 19,
// each once; the order of the lines carries no meaning. No wizard is built while this runs: a
// lambda creates its object only when it is called, for example a TNewMoneyAcctDlgFm for kind 15.
// The new object leaves as a raw pointer that nothing here keeps, so the caller must see to its
// lifetime.
void RegisterCardAndAssetGuides()
{
    TAcctGuideMain::RegisterGuide(3, [] { return new TNewCreditCardAcct; });
    TAcctGuideMain::RegisterGuide(6, [] { return new TNewDebtAcct; });
    TAcctGuideMain::RegisterGuide(7, [] { return new TNewAssetAcct; });
    TAcctGuideMain::RegisterGuide(8, [] { return new TNewSecurityAcct; });
    TAcctGuideMain::RegisterGuide(9, [] { return new TNewNMarketDebtAcct; });
    TAcctGuideMain::RegisterGuide(10, [] { return new TNewOpenFundAcct; });
    TAcctGuideMain::RegisterGuide(11, [] { return new TNewPracAcct; });
    TAcctGuideMain::RegisterGuide(14, [] { return new TNewGoldAcctDlgFm; });
    TAcctGuideMain::RegisterGuide(15, [] { return new TNewMoneyAcctDlgFm; });
    TAcctGuideMain::RegisterGuide(16, [] { return new TNewOneCardAcct; });
    TAcctGuideMain::RegisterGuide(17, [] { return new TNewCurrentOneCardAcct; });
    TAcctGuideMain::RegisterGuide(18, [] { return new TNewDepositOneCardAcct; });
    TAcctGuideMain::RegisterGuide(19, [] { return new TNewTwoCurrCreditAcct; });
    TAcctGuideMain::RegisterGuide(5, [] { return new TNewFixedDepositAcct; });
    TAcctGuideMain::RegisterGuide(13, [] { return new TNewInsureAcct; });
}
