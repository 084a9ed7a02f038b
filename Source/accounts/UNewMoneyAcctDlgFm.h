#pragma once
// The wizard of a bank wealth product (kind 15): the product bought from a capital account, with
// its term, expected yield and maturity reminder.
#include "AcctGuideKit.h"

class TDicList;
class TMoneyAcct;

class TNewMoneyAcctDlgFm : public TAcctGuideMain
{
    Q_OBJECT
public:
    explicit TNewMoneyAcctDlgFm(QWidget *parent = nullptr);
    ~TNewMoneyAcctDlgFm() override;

    bool Validate() override;
    bool Save() override;
    int Execute(int Mode) override;

    // The term in months: the number of years × 12 or of months (0 without a unit).
    int Months() const;
    // The end date after leaving the begin date, the term or its unit; a begin date outside the
    // range shows "请重新输入起存日期！" and Left takes the focus.
    void ComputeEndDate(QWidget *Left);

    std::unique_ptr<TMoneyAcct> Acct;
    std::unique_ptr<TDicList> Groups;
    QStackedWidget *NoteBook;
    QLineEdit *edtAcctName, *edtDesc;
    acctguide::TLsDropDownList *edtCurrType, *edtBank, *edtOpenCapitalAcct, *edtOwner, *edtAcctGroup;
    TLsDatetimePicker *edtBeginDate, *edtEndDate;
    TLsCalcuEdit *edtInitSum, *edtRate;
    QSpinBox *edtTerm, *edtInformDate;
    QComboBox *cbTermType;
    QCheckBox *ckbTaxDeduct, *ckbIsRemind;
};
