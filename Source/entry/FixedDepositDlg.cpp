/*
 * Fills, checks and stores three dialogs around a fixed-term account: paying in, taking out and
 * maturity. Execute fills the lists, then either shows the values of the entry it was given or
 * creates its own entry and lets ResetForNew empty the controls. Validate works on the controls
 * alone, and ControlsToTrans copies them to Trans. For new entries, the withdrawal and maturity
 * dialogs propose amounts from the deposit's terms and its cached balance. The withdrawal dialog
 * also writes the maturity amount back to the account in AfterSave, using the copy that
 * ControlsToTrans loaded, so ControlsToTrans has to run first.
 */
#include "FixedDepositDlg.h"

#include "EntryDialogs.h"
#include "EntryKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "tvDatetimePicker.h"

#include "AcctObjBalance.h"
#include "Deposit.h"
#include "DepositAcct.h"
#include "FinCalc.h"
#include "Transfer.h"

#include "FillDropDown.h"

#include <QCheckBox>
#include <QDate>

#include <functional>

using namespace entrykit;

namespace {
constexpr int FixedDepositKind = 5;
// Has to stay in step with FixedDepositKind: loadDeposit refuses an account of another kind, so an
// extra kind listed here would get no proposed amounts.
constexpr TKindSet FixedKinds = KindSet({5});
constexpr TKindSet PayingKinds = KindSet({1, 2, 3, 4});
// Wider than PayingKinds: a deposit's money may also go to kinds 8, 9 and 10, which cannot fund
// one here.
constexpr TKindSet ReceivingKinds = KindSet({1, 2, 3, 4, 8, 9, 10});
// The deposit kind that selects the demand-deposit rate of the rate table.
constexpr int DemandDepositKind = 255;

// Turns an entry's account into the extra account a list must show: 7 stays 7, while 0 (no account
// stored) becomes -1, meaning none.
int includeId(int Acct) { return Acct > 0 ? Acct : -1; }

// The deposit and the receiving account of a withdrawal or maturity, keeping the edited entry's.
void fillWithdrawalLists(shell::TLsDropDownList *Fixed, shell::TLsDropDownList *Money, int MoneyFilter,
                         const TCashwithdraw *Trans)
{
    // The deposit list uses filter 3 for both callers; only the money list's filter differs, 3 for
    // the withdrawal and 1 for the maturity.
    FillAcctDropDown(FixedKinds, 0, Fixed, 3, QString(), includeId(Trans ? Trans->FromAcct : 0));
    FillAcctDropDown(ReceivingKinds, 0, Money, MoneyFilter, QString(), includeId(Trans ? Trans->ToAcct : 0));
}

// The checks every deposit dialog begins with, after the date.
bool accountsAgree(shell::TLsDropDownList *Fixed, shell::TLsDropDownList *Money,
                   const std::function<bool(const QString &, QWidget *)> &Refuse)
{
    if (Fixed->Key() <= 0)
        return Refuse(QStringLiteral("请选择一个定期账户"), Fixed);
    // The money account is optional. Its currency is compared only when one is chosen, and
    // ControlsToTrans stores 0 when none is.
    if (Money->Key() > 0 && !TTransDlgFm::SameCurrency(Fixed, Money))
        return Refuse(QStringLiteral("账户的币种不一样，不能保存"), Money);
    return true;
}

// Whole months from Begin to End (calendar months; a day of the month not yet reached does not count).
int wholeMonths(TDateTime Begin, TDateTime End)
{
    const QDate b = jetdate::toDate(Begin);
    const QDate e = jetdate::toDate(End);
    // From 15 January to 14 April the month difference is 3, but day 14 is before day 15, so the
    // result is 2; on 15 April it is 3. An End before Begin can give a negative count.
    int months = (e.year() - b.year()) * 12 + e.month() - b.month();
    if (e.day() < b.day())
        --months;
    return months;
}

// The deposit account Acct when it is one; nullptr otherwise.
std::unique_ptr<TFixedDepositAcct> loadDeposit(int Acct)
{
    if (Acct <= 0)
        return nullptr;
    auto acct = std::make_unique<TFixedDepositAcct>();
    // The kind is checked after loading, because a key may name an existing account that is no
    // deposit; callers then get nullptr, just as for a failed load.
    if (!acct->Load(Acct) || acct->AcctType != FixedDepositKind)
        return nullptr;
    return acct;
}

// Without a balance cache the balance counts as 0.
double balanceOf(int Acct) { return AcctObjBalance ? AcctObjBalance->GetAcctBalance(Acct, true) : 0; }
} // namespace

// --- deposit ----------------------------------------------------------------------------------------

TLZCashDepDlgFm::TLZCashDepDlgFm(QWidget *parent) : TTransDlgFm(parent)
{
    setObjectName(QStringLiteral("LZCashDepDlgFm"));
    setWindowTitle(QStringLiteral("存款"));
    TRows rows(RzPanel1());
    selAcct = rows.Drop("selAcct", QStringLiteral("定期账户"), false);
    SelCAcct = rows.Drop("SelCAcct", QStringLiteral("资金来源"), false);
    edAmount = rows.Money("edAmount", QStringLiteral("金额"));
    selPerson = rows.Drop("selPerson", QStringLiteral("人员"), true);
    rows.Finish();
    BindBaseControls();
    AttachAcctKindAddNew(selAcct, FixedDepositKind);
    AttachAcctAddNew(SelCAcct, 1);
    AttachDictAddNew(selPerson, QStringLiteral("FAMILY"));
}

int TLZCashDepDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, selPerson);
    if (ATrans) {
        auto *t = dynamic_cast<TXfer *>(ATrans);
        // An entry of another type ends here with -1 before the dialog is shown, and Trans is left
        // as it was.
        if (!t)
            return -1;
        Trans = t;
        // The entry's own accounts are passed along so that they are listed even when the filter
        // would drop them; otherwise the SetKey calls below could not show them.
        FillAcctDropDown(FixedKinds, 0, selAcct, 3, QString(), includeId(t->GetToAcct()));
        FillAcctDropDown(PayingKinds, 0, SelCAcct, 3, QString(), includeId(t->GetFromAcct()));
        // Remembered so that ResetForNew offers the same deposit again for a following new entry.
        DefAcctId = t->GetToAcct();
        selAcct->SetKey(t->GetToAcct());
        SelCAcct->SetKey(t->GetFromAcct());
        selPerson->SetKey(t->PersonID);
        edAmount->setText(MoneyText(t->GetAmount()));
    } else {
        FillAcctDropDown(FixedKinds, 0, selAcct, 3, QString(), -1);
        FillAcctDropDown(PayingKinds, 0, SelCAcct, 3, QString(), -1);
        // The new entry has to be in place before ResetForNew, which clears Trans. It must also be
        // a TXfer, since ControlsToTrans casts to that type and stores nothing otherwise.
        TakeOwnTrans(std::make_unique<TFixedLZDeposit>(TTransTableKind(Mode)));
        ResetForNew();
    }
    return ShowModal();
}

void TLZCashDepDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    // Only the deposit is carried over to the next entry; source, amount and person start empty.
    selAcct->SetKey(DefAcctId);
    SelCAcct->SetKey(0);
    edAmount->SetValue(0);
    selPerson->SetKey(0);
}

bool TLZCashDepDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    auto refuse = [this](const QString &Text, QWidget *Focus) { return Refuse(Text, Focus); };
    if (!accountsAgree(selAcct, SelCAcct, refuse))
        return false;
    // Blank text is tested before the value, so that a forgotten amount gets its own message
    // instead of the one for zero and negative amounts.
    const QString text = edAmount->text().trimmed();
    if (text.isEmpty())
        return Refuse(QStringLiteral("请输入金额"), edAmount);
    if (EditMoney(text) <= Currency())
        return Refuse(QStringLiteral("金额不能为零和负数"), edAmount);
    return true;
}

void TLZCashDepDlgFm::ControlsToTrans()
{
    auto *t = dynamic_cast<TXfer *>(Trans);
    if (!t)
        return;
    // A list without a choice may give a key below 0; qMax stores that as 0, the value for no
    // account.
    t->SetToAcct(qMax(0, selAcct->Key()));
    t->SetFromAcct(qMax(0, SelCAcct->Key()));
    t->SetAmount(EditMoney(edAmount->text()));
    // The object of the transfer is the currency of the deposit, read from the account itself. If
    // the account cannot be loaded, the object already on the entry stays.
    if (std::unique_ptr<TStdAcct> fixed = selAcct->Key() > 0 ? TStdAcct::CreateByID(selAcct->Key()) : nullptr)
        t->SetObject(fixed->CurrType);
    t->PersonID = qMax(0, selPerson->Key());
}

// --- withdrawal -------------------------------------------------------------------------------------

TCashWithDrawDlgFm::TCashWithDrawDlgFm(QWidget *parent) : TTransDlgFm(parent), m_acct(std::make_unique<TFixedDepositAcct>())
{
    // The initializer gives m_acct an empty deposit, so AfterSave can dereference it without a
    // null test.
    setObjectName(QStringLiteral("CashWithDrawDlgFm"));
    setWindowTitle(QStringLiteral("取款"));
    TRows rows(RzPanel1());
    selFixedAcct = rows.Drop("selFixedAcct", QStringLiteral("定期账户"), false);
    selCashInAcct = rows.Drop("selCashInAcct", QStringLiteral("资金去向"), false);
    edAmount = rows.Money("edAmount", QStringLiteral("本金"));
    EdInterest = rows.Money("EdInterest", QStringLiteral("利息"));
    edSum = rows.Money("edSum", QStringLiteral("到期金额"));
    // An emptied field is no 0: it is asked for by name (0 is typed as 0).
    for (TLsCalcuEdit *edit : {edAmount, EdInterest, edSum})
        edit->Required = true;
    selPerson = rows.Drop("selPerson", QStringLiteral("人员"), true);
    rows.Finish();
    BindBaseControls();
    AttachAcctKindAddNew(selFixedAcct, FixedDepositKind);
    AttachAcctAddNew(selCashInAcct, 1);
    AttachDictAddNew(selPerson, QStringLiteral("FAMILY"));
    // The proposal is made only while TransId is 0; choosing another deposit on a stored entry
    // must not overwrite its amounts.
    selFixedAcct->OnCloseUp = [this](QObject *) {
        if (TransId == 0)
            CalcWithdrawal();
    };
    // The date matters as much as the deposit, because it decides between agreed and demand
    // interest and sets the length held.
    edTransDate()->OnChange = [this](QObject *) {
        if (TransId == 0)
            CalcWithdrawal();
    };
}

TCashWithDrawDlgFm::~TCashWithDrawDlgFm() = default;

// Works from the current deposit and date controls, so both must be set before the call. Without a
// loadable deposit it returns early and leaves the three amounts untouched.
void TCashWithDrawDlgFm::CalcWithdrawal()
{
    std::unique_ptr<TFixedDepositAcct> acct = loadDeposit(selFixedAcct->Key());
    if (!acct)
        return;
    const TDateTime date = edTransDate()->Date();
    const double principal = balanceOf(acct->ID);
    double interest = 0;
    // The end date itself already counts as matured. With an agreed 10300 and a balance of 10000,
    // the interest is 300.
    if (date >= acct->EndDate) {
        interest = acct->EndAmount - principal;
    } else {
        // Taken out early: demand interest on the principal, with the interest tax.
        const double rate = TFixedDepositAcct::GetDefaultRate(wholeMonths(acct->BeginDate, date), DemandDepositKind,
                                                              acct->CurrType);
        interest = TSavingCalc::CalcDemandInterest(true, date, acct->BeginDate, rate, acct->InitSum);
    }
    // A balance above the agreed amount, say 10400 against 10300, would give -100; it is proposed
    // as 0, since Validate refuses negative interest.
    if (interest < 0)
        interest = 0;
    edAmount->setText(MoneyText(RoundCents(principal)));
    EdInterest->setText(MoneyText(RoundCents(interest)));
    // Shows the agreed amount even for an early withdrawal, so it need not equal principal plus
    // interest. What stands here is what AfterSave stores on the deposit.
    edSum->setText(MoneyText(RoundCents(acct->EndAmount)));
}

int TCashWithDrawDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, selPerson);
    if (ATrans) {
        auto *t = dynamic_cast<TCashwithdraw *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        fillWithdrawalLists(selFixedAcct, selCashInAcct, 3, t);
        selFixedAcct->SetKey(t->FromAcct);
        selCashInAcct->SetKey(t->ToAcct);
        selPerson->SetKey(t->PersonID);
        edAmount->setText(MoneyText(t->Principal));
        EdInterest->setText(MoneyText(t->Interest));
        DefAcctId = t->FromAcct;
        // The maturity amount is not part of the entry, so it is read from the deposit; it shows 0
        // when the deposit can no longer be loaded.
        std::unique_ptr<TFixedDepositAcct> acct = loadDeposit(t->FromAcct);
        edSum->setText(MoneyText(acct ? RoundCents(acct->EndAmount) : Currency()));
    } else {
        fillWithdrawalLists(selFixedAcct, selCashInAcct, 3, nullptr);
        TakeOwnTrans(std::make_unique<TCashwithdraw>(TTransTableKind(Mode)));
        ResetForNew();
    }
    return ShowModal();
}

void TCashWithDrawDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    selFixedAcct->SetKey(DefAcctId);
    selCashInAcct->SetKey(0);
    edAmount->SetValue(0);
    EdInterest->SetValue(0);
    edSum->SetValue(0);
    selPerson->SetKey(0);
    // Comes last: it reads the deposit selected above, and the zeros would otherwise wipe out its
    // proposal. They remain when no deposit is preselected.
    CalcWithdrawal();
}

bool TCashWithDrawDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    auto refuse = [this](const QString &Text, QWidget *Focus) { return Refuse(Text, Focus); };
    if (!accountsAgree(selFixedAcct, selCashInAcct, refuse))
        return false;
    const Currency principal = EditMoney(edAmount->text());
    const Currency interest = EditMoney(EdInterest->text());
    if (principal < Currency())
        return Refuse(QStringLiteral("本金不能为负数"), edAmount);
    if (interest < Currency())
        return Refuse(QStringLiteral("利息不能为负数"), EdInterest);
    // Either amount may be 0 on its own, for example principal 0 with interest 50, but an entry
    // that moves nothing is refused.
    if (principal == Currency() && interest == Currency())
        return Refuse(QStringLiteral("本金和利息不能同时为零"), edAmount);
    if (EditMoney(edSum->text()) < Currency())
        return Refuse(QStringLiteral("到期金额不能为负数"), edSum);
    return true;
}

void TCashWithDrawDlgFm::ControlsToTrans()
{
    auto *t = dynamic_cast<TCashwithdraw *>(Trans);
    if (!t)
        return;
    std::unique_ptr<TFixedDepositAcct> acct = loadDeposit(selFixedAcct->Key());
    t->FromAcct = qMax(0, selFixedAcct->Key());
    t->ToAcct = qMax(0, selCashInAcct->Key());
    t->CurrType = acct ? acct->CurrType : 0;
    t->Principal = EditMoney(edAmount->text());
    t->Interest = EditMoney(EdInterest->text());
    t->PersonID = qMax(0, selPerson->Key());
    // Done last because the move empties acct, whose currency is read above. Replacing m_acct on
    // each call keeps AfterSave from updating a deposit chosen for an earlier entry.
    m_acct = acct ? std::move(acct) : std::make_unique<TFixedDepositAcct>();
}

bool TCashWithDrawDlgFm::AfterSave()
{
    // No deposit was loaded for this entry, so there is nothing to update, and that is not a
    // failure.
    if (m_acct->ID <= 0 || m_acct->AcctType != FixedDepositKind)
        return true;
    m_acct->EndAmount = EditMoney(edSum->text()).toDouble();
    // Saving the account saves its details: the kept password goes with them, not an empty one.
    if (m_acct->Detail && m_acct->Detail->Password.isEmpty())
        m_acct->Detail->RecallPassword(m_acct->ID);
    return m_acct->Save();
}

// --- maturity ---------------------------------------------------------------------------------------

TFixDepMatureDlgFm::TFixDepMatureDlgFm(QWidget *parent) : TTransDlgFm(parent)
{
    setObjectName(QStringLiteral("FixDepMatureDlgFm"));
    setWindowTitle(QStringLiteral("定期到期|续存"));
    TRows rows(RzPanel1());
    selFixedAcct = rows.Drop("selFixedAcct", QStringLiteral("定期账户"), false);
    selCashInAcct = rows.Drop("selCashInAcct", QStringLiteral("资金账户"), false);
    edAmount = rows.Money("edAmount", QStringLiteral("到期本金"));
    edInterest = rows.Money("edInterest", QStringLiteral("利息"));
    RzCbContinue = new QCheckBox(QStringLiteral("到期续存"));
    RzCbContinue->setObjectName(QStringLiteral("RzCbContinue"));
    rows.Place(RzCbContinue, QString(), 160);
    selPerson = rows.Drop("selPerson", QStringLiteral("人员"), true);
    rows.Finish();
    BindBaseControls();
    AttachAcctKindAddNew(selFixedAcct, FixedDepositKind);
    AttachAcctAddNew(selCashInAcct, 1);
    AttachDictAddNew(selPerson, QStringLiteral("FAMILY"));
    // Only the deposit triggers a new proposal; unlike the withdrawal's, this one does not depend
    // on the entry's date.
    selFixedAcct->OnCloseUp = [this](QObject *) {
        if (TransId == 0)
            CalcMaturity();
    };
}

void TFixDepMatureDlgFm::CalcMaturity()
{
    // Cleared first, so that the interest of a previously chosen deposit does not remain when the
    // new one cannot be loaded or has no gain.
    edInterest->SetValue(0);
    std::unique_ptr<TFixedDepositAcct> acct = loadDeposit(selFixedAcct->Key());
    if (!acct)
        return;
    const double principal = balanceOf(acct->ID);
    edAmount->setText(MoneyText(RoundCents(principal)));
    // With 5120 agreed and a balance of 5000 this proposes 120; a difference of 0 or less leaves
    // the 0 set above.
    if (acct->EndAmount - principal > 0)
        edInterest->setText(MoneyText(RoundCents(acct->EndAmount - principal)));
}

int TFixDepMatureDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, selPerson);
    if (ATrans) {
        // An edited entry, or the planned maturity being entered: its stored values.
        auto *t = dynamic_cast<TFixedDepositMature *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        fillWithdrawalLists(selFixedAcct, selCashInAcct, 1, t);
        DefAcctId = t->FromAcct;
        selFixedAcct->SetKey(t->FromAcct);
        selCashInAcct->SetKey(t->ToAcct);
        selPerson->SetKey(t->PersonID);
        edAmount->setText(MoneyText(t->Principal));
        edInterest->setText(MoneyText(t->Interest));
        RzCbContinue->setChecked(t->RollOver);
    } else {
        fillWithdrawalLists(selFixedAcct, selCashInAcct, 1, nullptr);
        TakeOwnTrans(std::make_unique<TFixedDepositMature>(TTransTableKind(Mode)));
        ResetForNew();
    }
    return ShowModal();
}

void TFixDepMatureDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    selFixedAcct->SetKey(DefAcctId);
    selCashInAcct->SetKey(0);
    edAmount->SetValue(0);
    edInterest->SetValue(0);
    selPerson->SetKey(0);
    RzCbContinue->setChecked(false);
    // Runs after the deposit is selected and the amounts are zeroed, because it reads the first
    // and fills in the second.
    CalcMaturity();
}

bool TFixDepMatureDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    auto refuse = [this](const QString &Text, QWidget *Focus) { return Refuse(Text, Focus); };
    if (!accountsAgree(selFixedAcct, selCashInAcct, refuse))
        return false;
    QString text = edAmount->text().trimmed();
    if (text.isEmpty())
        return Refuse(QStringLiteral("请输入到期本金"), edAmount);
    // Stricter than the withdrawal: the principal must be above 0 here, while interest may be 0.
    if (EditMoney(text) <= Currency())
        return Refuse(QStringLiteral("到期本金不能为零和负数"), edAmount);
    text = edInterest->text().trimmed();
    if (text.isEmpty())
        return Refuse(QStringLiteral("请输入利息"), edInterest);
    if (EditMoney(text) < Currency())
        return Refuse(QStringLiteral("利息不能为负数"), edInterest);
    return true;
}

void TFixDepMatureDlgFm::ControlsToTrans()
{
    auto *t = dynamic_cast<TFixedDepositMature *>(Trans);
    if (!t)
        return;
    t->FromAcct = qMax(0, selFixedAcct->Key());
    t->ToAcct = qMax(0, selCashInAcct->Key());
    t->Principal = EditMoney(edAmount->text());
    t->Interest = EditMoney(edInterest->text());
    t->PersonID = qMax(0, selPerson->Key());
    t->RollOver = RzCbContinue->isChecked();
    // Asks for the currency by account number, without loading the deposit; a negative answer is
    // stored as 0.
    t->CurrType = qMax(0, GetAcctCurrency(t->FromAcct, false));
}
