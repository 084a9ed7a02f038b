#pragma once
// "新建支票账户": a cheque account in three pages. The last page repeats every field of the first
// two, so that everything can be checked and changed on one page: Next copies a page's fields to
// their twins on "Last", Back from "Last" copies them back. Checks and save read "Last".
#include "UMoneyGuide.h"

namespace Ui {
class TNewCheckAcct;
}

class TNewCheckAcct : public TMoneyGuide
{
    Q_OBJECT
public:
    explicit TNewCheckAcct(QWidget *parent = nullptr);
    ~TNewCheckAcct() override;

    // Mode 1 starts on "Last", any other on "One".
    int Execute(int Mode) override;

    // The fields of "One" and "Two" (the twins of Fields, which are those of "Last").
    TAcctFields FirstFields;

    std::unique_ptr<Ui::TNewCheckAcct> form;

private:
    void NextClick(bool &AllowChange);
    void BackClick(bool &AllowChange);
};
