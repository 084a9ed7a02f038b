#pragma once
// "股票中签确认" (TStockMarkBuyDlgFm): the result of an application for new shares (kind 61): what
// was allotted (kind 63) and what was refunded (kind 67), saved together; confirming again
// replaces both.
#include "MarkBuyDlg.h"

#include <memory>

class TStockMarkBuyOperat;

class TStockMarkBuyDlgFm : public TMarkBuyDlgFm
{
    Q_OBJECT
public:
    explicit TStockMarkBuyDlgFm(QWidget *parent = nullptr);
    ~TStockMarkBuyDlgFm() override;

protected:
    TFinanceMarkBuyOperat &Operat() override;
    void FillObjects() override;

private:
    std::unique_ptr<TStockMarkBuyOperat> m_operat;
};

// Confirms the share application that TransId belongs to (the application, its allotment or its
// refund); true when the dialog saved. Nothing opens for a transaction outside an application.
bool ShowStockMarkBuyDlg(int TransId);
