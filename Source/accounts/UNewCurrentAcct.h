#pragma once
// "新建活期账户": a current (demand deposit) account in two pages, with bank details, an account
// group and a capital account from which its opening balance is transferred (without one the
// opening balance is an adjustment).
#include "UMoneyGuide.h"

class TDicList;

namespace Ui {
class TNewCurrentAcct;
}

class TNewCurrentAcct : public TMoneyGuide
{
    Q_OBJECT
public:
    explicit TNewCurrentAcct(QWidget *parent = nullptr);
    ~TNewCurrentAcct() override;

    int Execute(int Mode) override;
    // The currency's close-up: the capital accounts of the chosen currency, none selected.
    void CurrTypeCloseUp();
    // The book's account groups with "<所有账户>" (-1) and "<无账户组>" (0); Key selected.
    void FillGroups(int Key);

    std::unique_ptr<Ui::TNewCurrentAcct> form;

protected:
    void StoreOwn() override;
    int CapitalAcct() const override;

private:
    std::unique_ptr<TDicList> m_groups;
};
