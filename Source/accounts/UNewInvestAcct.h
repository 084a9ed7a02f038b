#pragma once
// What the wizards of the accounts that hold securities share (stock, treasury bond, open fund):
// basic information, the opening page with the choice of the capital source ("自身", the account's
// own cash with an opening balance, or "其它账户", a capital account of the book stored as its
// counter account) and the confirmation page.
#include "AcctGuideKit.h"

class TStdAcct;

class TNewInvestAcct : public TAcctGuideMain
{
    Q_OBJECT
public:
    bool Validate() override;
    bool Save() override;
    int Execute(int Mode) override;
    void BuildSummary();

    // The currency the account trades in as the pages show it now: for a stock account the one of
    // its security type, the chosen one for "其它".
    int AcctCurrency() const;
    // The stock wizard's type change: the currency label, the capital list and the currency field
    // follow a type other than the remembered one.
    void SecuTypeChanged();
    // "自身" hides the capital group and selects the account's stored counter account again;
    // "其它账户" shows it and hides the opening balance.
    void CapitalSourceChanged();

    std::unique_ptr<TStdAcct> Acct;
    QStackedWidget *NoteBook;
    QLineEdit *edtAcctName, *edtDescription, *edtAcctNo = nullptr;
    acctguide::TLsDropDownList *edtOwner, *edtCurrType, *edtBank, *edtCapitalAcct;
    QLabel *lbCurrType;
    QGroupBox *gbAcctBala, *gbCapital;
    QRadioButton *rbSelf, *rbOther;
    TLsDatetimePicker *edtOpenDate;
    TLsCalcuEdit *edtOpenBala;
    QPushButton *btnDetail;
    QPlainTextEdit *edtResult;
    // The stock wizard's own fields (none in the others).
    acctguide::TLsDropDownList *edtSecuType = nullptr;
    QLabel *lbCurr = nullptr;
    QLineEdit *edtCodea = nullptr, *edtCodeb = nullptr;
    int RememberedType = 1;

    // The security types' texts and the currency each implies (0: the chosen one).
    static QString SecuTypeText(int Type);
    static int SecuTypeCurrency(int Type);
    static QString FixedCurrencyName(int CurrID);

protected:
    // Kind: 8 stock, 9 treasury bond, 10 open fund.
    TNewInvestAcct(std::unique_ptr<TStdAcct> AAcct, int AKind, QWidget *parent);
    ~TNewInvestAcct() override;
    QString CurrencyText() const;
    int Run();
    // The name beside the opening balance: the type's fixed name, or the chosen currency's.
    QString CurrencyName() const;

    int Kind;
};
