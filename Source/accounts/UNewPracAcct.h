#pragma once
// The wizard of a household-goods account (kind 11): one page, no opening transaction.
#include "AcctGuideKit.h"

class TPracAcct;

class TNewPracAcct : public TAcctGuideMain
{
    Q_OBJECT
public:
    explicit TNewPracAcct(QWidget *parent = nullptr);
    ~TNewPracAcct() override;

    bool Validate() override;
    bool Save() override;
    int Execute(int Mode) override;

    std::unique_ptr<TPracAcct> Acct;
    QStackedWidget *NoteBook;
    QLineEdit *edtAcctName, *edtDescription;
    acctguide::TLsDropDownList *edtOwner, *edtCurrType;
    TLsDatetimePicker *edtOpenDate; // shown only, never stored
};
