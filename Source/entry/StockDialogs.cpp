#include "StockDialogs.h"

#include "StockBuyDlg.h"
#include "StockSellDlg.h"
#include "TransDlgFactory.h"

#include "TransType.h"

void RegisterStockDialogs()
{
    RegisterTransDialog(TTT_StockBuy, [] { return new TStockBuyDlgFm; });
    RegisterTransDialog(TTT_StockSell, [] { return new TStockSellDlgFm; });
}
