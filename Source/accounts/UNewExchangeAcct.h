#pragma once
// "新建外汇交易账户": a foreign-exchange trading account in two pages; its currency starts on the
// settings' exchange currency, not the book's base currency.
#include "UMoneyGuide.h"

namespace Ui {
class TNewExchangeAcct;
}

class TNewExchangeAcct : public TMoneyGuide
{
    Q_OBJECT
public:
    explicit TNewExchangeAcct(QWidget *parent = nullptr);
    ~TNewExchangeAcct() override;

    int Execute(int Mode) override;

    std::unique_ptr<Ui::TNewExchangeAcct> form;
};
