#pragma once
// "新建现金账户": a cash account in two pages (basic information; open date and amount), booked
// with its opening balance as an adjustment.
#include "UMoneyGuide.h"

namespace Ui {
class TNewCashAcct;
}

class TNewCashAcct : public TMoneyGuide
{
    Q_OBJECT
public:
    explicit TNewCashAcct(QWidget *parent = nullptr);
    ~TNewCashAcct() override;

    int Execute(int Mode) override;

    std::unique_ptr<Ui::TNewCashAcct> form;

protected:
    bool CheckOwn() override;
};
