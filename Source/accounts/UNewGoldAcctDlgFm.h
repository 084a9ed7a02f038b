#pragma once
// The wizard of a gold account (kind 14): the gold already held with its cost, and the account's
// own cash or the money account that pays for its trades.
#include "AcctGuideKit.h"

class TGoldAcct;

class TNewGoldAcctDlgFm : public TAcctGuideMain
{
    Q_OBJECT
public:
    explicit TNewGoldAcctDlgFm(QWidget *parent = nullptr);
    ~TNewGoldAcctDlgFm() override;

    bool Validate() override;
    bool Save() override;
    int Execute(int Mode) override;
    // The balance with the first radio, the capital account with the second.
    void RadioChanged();

    std::unique_ptr<TGoldAcct> Acct;
    QStackedWidget *NoteBook;
    acctguide::TLsDropDownList *edtBank, *edtOpenCapitalAcct;
    QLineEdit *edtAcctName;
    TLsCalcuEdit *edtQuality, *edtCost, *edtBala;
    QRadioButton *rbSelf, *rbOther;
};
