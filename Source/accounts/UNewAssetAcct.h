#pragma once
// The wizard of a major asset (kind 7): the asset with its valuation and, optionally, the mortgage
// loan that financed it (an existing loan account, or a new one made by the loan wizard after this
// wizard closed).
#include "AcctGuideKit.h"

class TAssetAcct;

class TNewAssetAcct : public TAcctGuideMain
{
    Q_OBJECT
public:
    explicit TNewAssetAcct(QWidget *parent = nullptr);
    ~TNewAssetAcct() override;

    bool Validate() override;
    bool Save() override;
    int Execute(int Mode) override;
    void SetLinkedAcct(int AcctID) override { LinkedDebtAcctID = AcctID; }

    // The loan account this asset belongs to; 0 when none.
    int LinkedDebtAcctID = 0;

    std::unique_ptr<TAssetAcct> Acct;
    TDateTime CreatedDate;
    QStackedWidget *NoteBook;
    QLineEdit *edtAcctName0, *edtDescription0, *edtAssetName0;
    acctguide::TLsDropDownList *edtCurrType0, *edtOwner0, *edtDebtAcct;
    TLsCalcuEdit *edtAssetValue0;
    QRadioButton *rbNoDebt, *rbNewDebt, *rbHasDebt;
};
