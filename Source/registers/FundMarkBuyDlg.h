#pragma once
// "基金中签确认" (TFundMarkBuyDlgFm): the result of a subscription to a new fund (kind 60): the
// interest earned on the money meanwhile (kind 68), the units allotted (kind 62) and the money
// returned (kind 66), saved together; confirming again replaces them.
#include "MarkBuyDlg.h"

#include <memory>

class TFundMarkBuyOperat;

class TFundMarkBuyDlgFm : public TMarkBuyDlgFm
{
    Q_OBJECT
public:
    explicit TFundMarkBuyDlgFm(QWidget *parent = nullptr);
    ~TFundMarkBuyDlgFm() override;

    // The interest from the rate and the days since the subscription, then the sum.
    void edSavingRateExit();
    // Money plus interest, then the refund.
    void edInterestExit();

protected:
    TFinanceMarkBuyOperat &Operat() override;
    double CashBase() const override;
    void LoadExtra() override;
    void StoreExtra() override;
    void FillObjects() override;

private:
    std::unique_ptr<TFundMarkBuyOperat> m_operat;
};

// Confirms the fund subscription that TransId belongs to (any step of it); true when the dialog
// saved. Nothing opens for a transaction outside a subscription.
bool ShowFundMarkBuyDlg(int TransId);
