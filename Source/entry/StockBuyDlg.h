#pragma once
// "买入证券" (TStockBuyDlgFm): a listed security bought into a stock account, paid with the fees
// from a money account. Kind 13. Every security of the account's class is offered.
#include "StockTradeDlg.h"

class TStockBuyDlgFm : public TStockTradeDlgFm
{
    Q_OBJECT
public:
    explicit TStockBuyDlgFm(QWidget *parent = nullptr) : TStockTradeDlgFm(true, parent)
    {
        setObjectName(QStringLiteral("StockBuyDlgFm"));
    }
};
