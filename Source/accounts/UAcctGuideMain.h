#pragma once
// The base of the account wizards: a wizard dialog with a picture panel on the left (pnlLeft with
// imgLeft), a hidden hint picture (imgLight), and a finish that checks the pages (Validate), saves
// (Save) and closes only when the save succeeded. Execute runs a wizard and returns the ID of the
// account it created (0: none). CreateGuide is the factory from a wizard kind (1-19) to its wizard.
#include "GuideDlgUnt.h"

#include "JetDate.h"

#include <functional>

class QFrame;
class QLineEdit;
class QPixmap;
class TAcctDetail;
class TLsImage;
class TStdAcct;
namespace shell {
class TLsDropDownList;
}

class TAcctGuideMain : public TGuideDlg
{
    Q_OBJECT
public:
    using TGuideFactory = std::function<TAcctGuideMain *()>;

    explicit TAcctGuideMain(QWidget *parent = nullptr);
    ~TAcctGuideMain() override;

    // The wizard of Kind, not shown, without owner; none for a kind outside 1-19 or a kind whose
    // wizard is not registered. The caller runs Execute and frees it.
    static TAcctGuideMain *CreateGuide(int Kind);
    // A wizard's unit registers its kind here; kinds outside 1-19 are refused. An empty factory
    // takes the kind back.
    static bool RegisterGuide(int Kind, TGuideFactory Factory);
    // Wires the factory into the page controller's new-account dispatch.
    static void InstallIntoController();

    // Checks the pages; on a failure shows one warning, turns to the faulty page and returns false.
    virtual bool Validate();
    // Saves the account and what belongs to it as one unit; false leaves the book as it was.
    virtual bool Save();
    // Prepares and shows the wizard modally; the ID of the new account (0: cancelled or nothing
    // saved). The base shows nothing.
    virtual int Execute(int Mode);

    // The account that the new account is tied to, set by a caller before Execute: the asset of a
    // loan, the loan of an asset. Wizards without such a tie ignore it.
    virtual void SetLinkedAcct(int AcctID);

    // Copies imgLight's picture into Graphic when Name is "Light" in any letter case; returns 0.
    int LoadGuideImage(const QString &Name, QPixmap *Graphic) const;

    // The strip's finish: Validate, then Save; the dialog closes only after a successful save.
    // A failed save shows "保存失败！" and keeps the wizard open.
    virtual void WizardCtrlFinishClick(TWizardCtrl *Sender);

    int NewAcctID = 0;

    QFrame *pnlLeft = nullptr;
    TLsImage *imgLeft = nullptr;
    TLsImage *imgLight = nullptr;

    static constexpr int LeftPanelWidth = 139;

    // --- What the account wizards share ---------------------------------------------------------
    // Places the picture panel along the left edge of the client panel, above the strip; a wizard
    // calls it once its form has given the client panel its size.
    void PlaceLeftPanel();
    // A refused check: Text in a warning box, the strip turned to Page (-1: no turn), the focus on
    // Focus (none: no focus). Returns false.
    bool RefuseAt(const QString &Text, int Page, QWidget *Focus, bool Plain = false);
    // Saves the new account Acct and then Then (its opening balance, reminders, plans) as one unit;
    // on success NewAcctID := the account's ID. False leaves the book, the dictionary, the balance
    // cache and the account's ID as they were.
    bool SaveAccountUnit(TStdAcct &Acct, const std::function<bool()> &Then = {});
    // The opening balance of a stored account: an adjustment, or a transfer from CapitalAcct when it
    // is 1 or more; nothing for an amount of 0. False when the book refused the transaction.
    static bool BookOpeningBalance(const TStdAcct &Acct, double Amount, TDateTime Date, int Person,
                                   int CapitalAcct = 0);
    // The capital-account list of a wizard's currency: unfinished, visible money and securities
    // accounts without a capital account of their own, "<无>" allowed; the selection is cleared.
    static void FillCapitalAcctDropDown(shell::TLsDropDownList *DropDown, int CurrType);
    // The book's base currency (1 while no book setting is loaded).
    static int BaseCurrency();
    // The detail-sheet button: the bank and account number into Acct's details, the sheet for Name,
    // and what the user confirmed back into the two controls (AcctNo may be none).
    void ShowAcctDetail(TStdAcct &Acct, const QString &Name, shell::TLsDropDownList *Bank, QLineEdit *AcctNo);
};

// Registers the credit-card, fixed-deposit, loan, securities, asset, goods, insurance, gold,
// wealth-product and combined-card wizards with the factory (kinds 3, 5 to 11, 13 to 19). Calling it
// again changes nothing.
void RegisterCardAndAssetGuides();
