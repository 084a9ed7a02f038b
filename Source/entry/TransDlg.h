#pragma once
// The base of every transaction entry dialog (TTransDlgFm): the date, the description and the three
// buttons "保存并新添", "保存并退出" and "取消" around a panel (RzPanel1) that holds the kind's own
// controls; the entry points through which the program opens a dialog (new entry, edit by ID, edit
// as one account sees it, execute a plan); the one save routine behind both save buttons; and small
// helpers the dialogs share.
//
// A dialog never writes the book itself: it fills a transaction object of the kind's class and lets
// it save. The save and the writes that go with it (use counts and the like) run as one unit: a
// failed save leaves the book as it was, keeps the dialog open with its values and says so.
//
// A concrete dialog lays its controls out in its own Designer form, set up into RzPanel1(); that
// form holds the base's date (edTransDate, lbdate) and description (edDescription, lbDescription)
// under those names, and the constructor calls BindBaseControls() after setting it up.
#include "DialogFormUnt.h"

#include "Currency.h"
#include "JetDate.h"

#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TLsDatetimePicker;
class TPlanTrans;
class TStdTransaction;

namespace shell {
class TLsDropDownList;
}

namespace Ui {
class TTransDlgFm;
}

class TTransDlgFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TTransDlgFm(QWidget *parent = nullptr);
    ~TTransDlgFm() override;
    // Set on the dialog once its destruction has begun: the edits' focus-out handlers, which would
    // reach parts already destroyed, stand still.
    static constexpr const char *ClosingProperty = "lsDialogClosing";

    // --- entry points: the dialog's modal result (1 saved and closed, 2 cancelled), -1 when nothing
    // could be opened ------------------------------------------------------------------------------
    static int NewTransaction(int TransType, int AcctId, int ObjectId, quint8 Mode);
    static int EditTransaction(int TransId, quint8 Mode);
    static int EditAcctTransaction(int TransId, int TransType, int AcctId, quint8 Mode);
    // Enters the next occurrence of a plan as a new book transaction; a plan that does not load
    // writes "读取失败" to the error log.
    static int ExecutePlan(int PlanId);
    // A new dialog of the kind's class with the kind's caption (the caller owns it); nullptr for a
    // kind without a dialog.
    static TTransDlgFm *CreateDialog(int TransType);
    // Lets the shell reach the entry points (new entries from pages and links).
    static void InstallIntoController();

    // --- helpers -----------------------------------------------------------------------------------
    // The account's currency; -1 when it does not load; 0 for a foreign-exchange account unless
    // AllowExchangeAcct.
    static int GetAcctCurrency(int AcctId, bool AllowExchangeAcct);
    // True when the second drop-down has no account, when either account is a foreign-exchange
    // account, or when both have the same currency.
    static bool SameCurrency(shell::TLsDropDownList *FirstList, shell::TLsDropDownList *SecondList);
    // The fund's subscription (or redemption) fee rate; "费率读取失败" and 0 when it does not load.
    static double GetFundFeeRate(int FundId, bool Subscribe);
    // The stock account's sub-kind (1..5, 其它 as 11); 0 when it does not load.
    static int GetSecuAcctKind(int AcctId);

    // --- the operations every dialog fulfils -------------------------------------------------------
    // Prepares the next new entry: no ID, empty description. Overrides call the base first.
    virtual void ResetForNew();
    // Sizes the client around RzPanel1 and places the buttons beside it.
    virtual void ArrangeLayout();
    // Given a transaction (edit, plan) or nullptr (new): fills the controls, sets Trans, shows the
    // dialog modally and returns its result (1 or 2).
    virtual int Execute(TStdTransaction *ATrans) = 0;
    // Copies the kind's controls into Trans; writes nothing to the book.
    virtual void ControlsToTrans() = 0;
    // Checks the entries; the base checks the date ("请输入正确的日期格式").
    virtual bool Validate();
    // The writes that go with a stored transaction (use counts and the like), inside the save's
    // unit; false undoes the whole save. The base writes nothing.
    virtual bool SaveSideWrites();
    // Inside the save's unit, just before the transaction is stored: writes that the transaction
    // refers to (a reminder whose ID it keeps); false undoes the whole save. The base writes nothing.
    virtual bool BeforeSave();
    // After a successful save, inside the save's unit; false undoes the whole save.
    virtual bool AfterSave();
    // After a save that was undone: the dialog forgets what it had put into the in-memory lists
    // (dictionaries, price cache) inside the undone unit. The base has nothing to forget.
    virtual void SaveUndone() {}

    // Saves ATrans from the controls as one unit: 0 when stored, -1 when not (the book unchanged,
    // "保存失败" shown).
    int SaveTrans(TStdTransaction *ATrans);

    void btnSaveNewClick();
    void btnSaveExitClick();
    void btnCancelClick();

    // --- state --------------------------------------------------------------------------------------
    int TransId = 0;
    quint8 Mode = 0;
    TStdTransaction *Trans = nullptr;
    int DefAcctId = 0;
    int DefObjectId = 0;
    int LastFundAcctId = 0;
    bool OwnsTrans = false;
    TPlanTrans *PlanTrans = nullptr;

    QWidget *RzPanel1() const;
    TLsDatetimePicker *edTransDate() const { return m_edTransDate; }
    QLineEdit *edDescription() const { return m_edDescription; }
    QPushButton *btnSaveNew() const;
    QPushButton *btnSaveExit() const;
    QPushButton *btnCancel() const;

    // The text of an amount edit as money (exact, four decimals); 0 for an empty or unreadable text.
    static Currency EditMoney(const QString &Text);

protected:
    // After the concrete form was set up into RzPanel1: finds the date and description controls,
    // limits the description and arranges the layout.
    void BindBaseControls();
    // Keeps (or frees) the transaction the dialog made itself.
    void TakeOwnTrans(std::unique_ptr<TStdTransaction> ATrans);
    // Shows the dialog modally: 1 when it was saved and closed, else 2.
    int ShowModal();
    // Shows a validation warning and moves the focus; always false.
    bool Refuse(const QString &Text, QWidget *Focus);

    void ApplyTheme() override;
    void showEvent(QShowEvent *event) override;

private:
    // Counts the occurrence of the plan being executed, inside the save's unit; true without a plan
    // and for loan instalments (their schedule moves through the loan account).
    bool markPlanExecuted(const TStdTransaction *ATrans);

    std::unique_ptr<Ui::TTransDlgFm> baseUi;
    std::unique_ptr<TStdTransaction> m_ownTrans;
    TLsDatetimePicker *m_edTransDate = nullptr;
    QLineEdit *m_edDescription = nullptr;
};
