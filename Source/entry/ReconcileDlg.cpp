/*
 * Lets the user enter the real balance of an account against the book balance the transaction
 * computes. Execute fills the lists, loads the given transaction or creates one, and shows the
 * dialog. A change of account runs through CurrencyFollowsAccount into RecalcBookBalance, while a
 * change of currency or date reaches RecalcBookBalance directly. That method leaves its result in
 * m_bookBalance, which Validate compares with the typed balance before ControlsToTrans copies the
 * controls into the transaction.
 */
#include "ReconcileDlg.h"

#include "ui_TReconcileDlgFm.h"

#include "CashAdjustDlg.h"
#include "EntryDialogs.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "tvDatetimePicker.h"

#include "BalaAdjust.h"

#include "FillDropDown.h"

#include <QLabel>
#include <QRadioButton>

namespace {

// Cash, current, credit card, cheque, loan, stock, treasury bond, open fund, foreign exchange.
constexpr TKindSet ReconcileAcctKinds = KindSet({1, 2, 3, 4, 6, 8, 9, 10, 12});
// The categories of a reconciliation booked as income or expense.
constexpr int ReconcileIncomeCategory = 6;
constexpr int ReconcileExpenseCategory = 7;

} // namespace

TReconcileDlgFm::TReconcileDlgFm(QWidget *parent) : TTransDlgFm(parent), dlgUi(std::make_unique<Ui::TReconcileDlgFm>())
{
    setObjectName(QStringLiteral("ReconcileDlgFm"));
    setWindowTitle(QStringLiteral("对账"));
    // Creates the widgets the dlgUi pointers refer to, so it has to come before the settings and
    // handlers below.
    dlgUi->setupUi(RzPanel1());
    BindBaseControls();
    dlgUi->edNewBalance->setMaxLength(12);
    dlgUi->edNewBalance->DisplayFormat = QStringLiteral("0.00");
    dlgUi->edNewBalance->Cents = true;
    dlgUi->selPerson->AllowNone = true;
    AttachAcctAddNew(dlgUi->selAcct, 0, [this](int) { CurrencyFollowsAccount(); });
    AttachDictAddNew(dlgUi->selPerson, QStringLiteral("FAMILY"));
    dlgUi->selCurr->OnAddNew = [this](QObject *, int &NewId, bool &Show) {
        // Without MainCtrl nothing is added and Show becomes false. A currency that was added is
        // selected at once and the book balance is read for it.
        Show = MainCtrl && MainCtrl->AddNewDictItem(QStringLiteral("Currency"), NewId, dlgUi->selCurr);
        if (Show && NewId > 0) {
            dlgUi->selCurr->SetKey(NewId);
            RecalcBookBalance();
        }
    };
    dlgUi->selAcct->OnCloseUp = [this](QObject *) { CurrencyFollowsAccount(); };
    dlgUi->selCurr->OnCloseUp = [this](QObject *) { RecalcBookBalance(); };
    edTransDate()->OnChange = [this](QObject *) { RecalcBookBalance(); };
}

TReconcileDlgFm::~TReconcileDlgFm() = default;

QRadioButton *TReconcileDlgFm::RdBala() const { return dlgUi->RdBala; }
QRadioButton *TReconcileDlgFm::RdIncExp() const { return dlgUi->RdIncExp; }
shell::TLsDropDownList *TReconcileDlgFm::selAcct() const { return dlgUi->selAcct; }
shell::TLsDropDownList *TReconcileDlgFm::selCurr() const { return dlgUi->selCurr; }
shell::TLsDropDownList *TReconcileDlgFm::selPerson() const { return dlgUi->selPerson; }
TLsCalcuEdit *TReconcileDlgFm::edNewBalance() const { return dlgUi->edNewBalance; }
QLabel *TReconcileDlgFm::LbOrigin() const { return dlgUi->LbOrigin; }

// Null while no transaction is held or when it is of another kind, so callers test the result.
TReconcile *TReconcileDlgFm::reconcile() const { return dynamic_cast<TReconcile *>(Trans); }

void TReconcileDlgFm::RecalcBookBalance()
{
    const int acct = dlgUi->selAcct->Key();
    const int curr = dlgUi->selCurr->Key();
    TReconcile *t = reconcile();
    // Reset first, so that without an account or a currency the label shows zero and not the
    // balance of the previous choice.
    m_bookBalance = Currency();
    if (t && acct > 0 && curr > 0) {
        // The balance is asked of the transaction itself, so it gets the account, currency and
        // date first. This writes to the held transaction, also to one passed to Execute, while
        // the user is still choosing.
        t->AcctID = acct;
        t->ObjectID = curr;
        t->SetTransDate(edTransDate()->Date());
        m_bookBalance = t->GetOldBalance();
    }
    dlgUi->LbOrigin->setText(m_bookBalance.toString(2));
}

void TReconcileDlgFm::CurrencyFollowsAccount()
{
    const int acct = dlgUi->selAcct->Key();
    if (acct > 0) {
        // The account decides the currency and the list is locked. Without an account the list
        // opens again, starting from the base currency.
        dlgUi->selCurr->SetKey(GetAcctCurrency(acct, true));
        dlgUi->selCurr->setEnabled(false);
    } else {
        dlgUi->selCurr->SetKey(m_baseCurrency);
        dlgUi->selCurr->setEnabled(true);
    }
    RecalcBookBalance();
}

int TReconcileDlgFm::Execute(TStdTransaction *ATrans)
{
    m_baseCurrency = BookBaseCurrency();
    FillPersonDropDown(0, dlgUi->selPerson);
    FillCurrencyDropDown(dlgUi->selCurr);
    dlgUi->selCurr->SetKey(m_baseCurrency);
    if (ATrans) {
        auto *t = dynamic_cast<TReconcile *>(ATrans);
        // A transaction of another kind ends the call with -1 before the dialog is shown and
        // before Trans is changed.
        if (!t)
            return -1;
        Trans = t;
        // The load leaves the flag cleared; a reconciliation booked as income or expense is stored
        // under the reconciliation categories, which tell it.
        const int category = t->Statements.Count() > 0 ? t->Statements[0].CategoryID : t->Category.CategoryID;
        // Category 6 or 7 sets the flag and so checks RdIncExp further down; any other category
        // checks RdBala.
        t->AsIncExp = category == ReconcileIncomeCategory || category == ReconcileExpenseCategory;
        FillAcctDropDown(ReconcileAcctKinds, 0, dlgUi->selAcct, 3, QString(), t->AcctID);
        DefAcctId = t->AcctID;
        dlgUi->selAcct->SetKey(t->AcctID);
        dlgUi->selPerson->SetKey(t->PersonID);
        // Read before CurrencyFollowsAccount runs below, since that writes the chosen account,
        // currency and date back into t.
        dlgUi->edNewBalance->setText(t->GetNewBalance().toString(2));
        dlgUi->selCurr->SetKey(t->ObjectID);
        (t->AsIncExp ? dlgUi->RdIncExp : dlgUi->RdBala)->setChecked(true);
    } else {
        FillAcctDropDown(ReconcileAcctKinds, 0, dlgUi->selAcct, 3, QString(), -1);
        // The new transaction is handed over before ResetForNew, which clears the one the dialog
        // holds.
        TakeOwnTrans(std::make_unique<TReconcile>(Mode));
        ResetForNew();
    }
    CurrencyFollowsAccount();
    return ShowModal();
}

void TReconcileDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    // Cleared before the controls are reset, because CurrencyFollowsAccount at the end writes
    // account, currency and date into the transaction again when an account and a currency are
    // chosen.
    if (Trans)
        Trans->Clear();
    dlgUi->selAcct->SetKey(DefAcctId);
    m_bookBalance = Currency();
    dlgUi->edNewBalance->setText(QStringLiteral("0.00"));
    dlgUi->selPerson->SetKey(0);
    dlgUi->RdBala->setChecked(true);
    CurrencyFollowsAccount();
}

bool TReconcileDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (dlgUi->selAcct->Key() <= 0)
        return Refuse(QStringLiteral("请输入调整账户"), dlgUi->selAcct);
    if (dlgUi->selCurr->Key() <= 0)
        return Refuse(QStringLiteral("请选择货币"), dlgUi->selCurr);
    const QString real = dlgUi->edNewBalance->text().trimmed();
    if (real.isEmpty())
        return Refuse(QStringLiteral("请输入真实余额"), dlgUi->edNewBalance);
    // Compares with the balance of the last RecalcBookBalance. Equal balances leave no difference
    // to record, so a book balance of 120.00 refuses a real balance of 120.00.
    if (EditMoney(real) == m_bookBalance)
        return Refuse(QStringLiteral("账面余额与真实余额相同，不能添加对账记录!"), dlgUi->edNewBalance);
    return true;
}

void TReconcileDlgFm::ControlsToTrans()
{
    // "保存并新添" keeps the account as the next entry's.
    DefAcctId = dlgUi->selAcct->Key();
    TReconcile *t = reconcile();
    if (!t)
        return;
    t->AcctID = dlgUi->selAcct->Key();
    t->ObjectID = dlgUi->selCurr->Key();
    // A negative key, like no choice, is stored as person 0.
    t->PersonID = qMax(0, dlgUi->selPerson->Key());
    t->SetNewBalance(EditMoney(dlgUi->edNewBalance->text()));
    t->AsIncExp = dlgUi->RdIncExp->isChecked();
}
