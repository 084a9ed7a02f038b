#pragma once
// The wizard of a credit card (kind 3): one credit-card account with its limit, an overdraft
// reminder on request and its opening balance.
#include "AcctGuideKit.h"

class TCreditCardAcct;

class TNewCreditCardAcct : public TAcctGuideMain
{
    Q_OBJECT
public:
    explicit TNewCreditCardAcct(QWidget *parent = nullptr);
    ~TNewCreditCardAcct() override;

    bool Validate() override;
    bool Save() override;
    int Execute(int Mode) override;
    void BuildSummary();

    std::unique_ptr<TCreditCardAcct> Acct;
    QStackedWidget *NoteBook;
    QLineEdit *edtAcctName, *edtDescription, *edtAcctNo;
    acctguide::TLsDropDownList *edtOwner, *edtCurrType, *edtBank, *edtCapitalAcct;
    TLsDatetimePicker *edtOpenDate;
    TLsCalcuEdit *edtOpenBalance, *edtLimitation, *edtLimitRemind;
    QCheckBox *ckbLimitRemind;
    QPushButton *btnDetail;
    QPlainTextEdit *edtResult;
};
