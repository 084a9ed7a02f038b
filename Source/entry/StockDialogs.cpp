/*
 * Ties twelve transaction kinds to the dialogs that enter and edit them. No dialog is built here:
 * each entry hands the factory a lambda without captures that creates a new dialog, with no
 * parent, when it is called.
 */
#include "StockDialogs.h"

#include "ExertionRightsDlg.h"
#include "StockBuyDlg.h"
#include "StockInOutDlg.h"
#include "StockQuotaDlg.h"
#include "StockSellDlg.h"
#include "TransDlgFactory.h"

#include "TransType.h"

// Must run before the factory is asked for one of these kinds. A further stock kind needs its own
// line here, with a dialog class that can be constructed without arguments.
void RegisterStockDialogs()
{
    RegisterTransDialog(TTT_StockBuy, [] { return new TStockBuyDlgFm; });
    RegisterTransDialog(TTT_StockSell, [] { return new TStockSellDlgFm; });
    RegisterTransDialog(TTT_StockQuota, [] { return new TStockQuotaDlgFm; });
    RegisterTransDialog(TTT_StockBuyNew, [] { return new TStockBuyNewDlgFm; });
    RegisterTransDialog(TTT_StockBondMature, [] { return new TStockBondMatureDlgFm; });
    RegisterTransDialog(TTT_StockOrderBuy, [] { return new TStockOrderBuyDlgFm; });
    RegisterTransDialog(TTT_StockIn, [] { return new TStockInDlgFm; });
    RegisterTransDialog(TTT_StockOut, [] { return new TStockOutDlgFm; });
    RegisterTransDialog(TTT_StockDivid, [] { return new TStockDividDlgFm; });
    RegisterTransDialog(TTT_StockInterest, [] { return new TStockInterestDlgFm; });
    RegisterTransDialog(TTT_ExertionRight, [] { return new TExertionRightsDlgFm; });
    RegisterTransDialog(TTT_ExertionRightNo, [] { return new TQuitExertionRightFM; });
}
