#pragma once
// What the money-account wizards (cash, current, cheque, foreign exchange) share: one account
// object of the wizard's kind, the fields its checks and save read, the checks of name and currency
// with the wizard's own texts, and the save of the account with its opening balance as one unit.
#include "GuideFields.h"
#include "UAcctGuideMain.h"

#include <QList>

#include <memory>

class QAbstractButton;
class QStackedWidget;
class TStdAcct;

class TMoneyGuide : public TAcctGuideMain
{
    Q_OBJECT
public:
    explicit TMoneyGuide(std::unique_ptr<TStdAcct> Account, QWidget *parent = nullptr);
    ~TMoneyGuide() override;

    // Name (trimmed) not empty, not another account's; a currency chosen; then CheckOwn.
    bool Validate() override;
    // The fields into the account, StoreOwn, then the account and its opening balance as one unit.
    bool Save() override;
    // The account object of this run.
    TStdAcct &Account() const { return *m_account; }

    // The fields that the checks and the save read.
    TAcctFields Fields;

protected:
    // The texts of the three checks and the page they turn to (-1: none).
    struct TCheckTexts
    {
        QString NameEmpty, NameTaken, NoCurrency;
        int Page = 0;
    };
    TCheckTexts Checks;

    // The caption and the left picture (chooser icon Icon), once the form has sized the client panel.
    void Dress(const QString &Caption, int Icon);
    // Fields' limits and formats, and the add-new buttons of its owner, currency and bank lists
    // (Refill: see HookAddNew).
    void WireFields(bool Refill);
    // The detail-sheet button over the name, bank and account-number fields.
    void WireDetailButton(QAbstractButton *Button);
    // The texts of the three checks that most wizards use, turning to Page.
    static TCheckTexts ExclaimedChecks(int Page);
    // Binds the strip to Notebook and starts on StartPage.
    void StartOn(QStackedWidget *Notebook, int StartPage);
    // The "Light" picture into each hint picture.
    void LoadHints(const QList<TLsImage *> &Images);
    virtual bool CheckOwn() { return true; }
    virtual void StoreOwn() {}
    // The capital account of the opening balance; 0 for an adjustment.
    virtual int CapitalAcct() const { return 0; }

private:
    std::unique_ptr<TStdAcct> m_account;
};

// The picture of the wizards' left panel for chooser icon Icon.
QPixmap GuideSidePicture(int Icon, const QSize &Size);

// The four money wizards into the kind-to-wizard factory (kinds 1, 2, 4, 12).
void RegisterMoneyGuides();
