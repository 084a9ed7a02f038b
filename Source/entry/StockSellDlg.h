#pragma once
// "卖出证券" (TStockSellDlgFm): a listed security sold out of a stock account, the proceeds less the
// fees paid into a money account. Kind 14. Only securities the account holds are offered.
#include "StockTradeDlg.h"

class TStockSellDlgFm : public TStockTradeDlgFm
{
    Q_OBJECT
public:
    explicit TStockSellDlgFm(QWidget *parent = nullptr) : TStockTradeDlgFm(false, parent)
    {
        setObjectName(QStringLiteral("StockSellDlgFm"));
    }
};
