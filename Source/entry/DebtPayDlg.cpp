/*
 * One dialog class serves four kinds of repayment entry, with m_kind choosing the captions, the
 * labels and the entry class. Execute either shows an existing entry or creates one and calls
 * ResetForNew; Validate checks the fields and ControlsToTrans copies them into the entry. For
 * instalments FillFromPlan overwrites the fields with the loan's next payment when the form is
 * reset or the loan list closes.
 */
#include "DebtPayDlg.h"

#include "DebtBorrowDlg.h"
#include "EntryDialogs.h"
#include "EntryKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "tvDatetimePicker.h"

#include "DebtAcct.h"
#include "DebtTrans.h"

using namespace entrykit;

// A kind outside 35 to 38 is pulled to the nearer end, which keeps index within the four-element
// arrays below: 37 gives index 2, while 99 becomes 38 and gives 3.
TDebtPayDlgFm::TDebtPayDlgFm(int Kind, QWidget *parent) : TTransDlgFm(parent), m_kind(qBound(35, Kind, 38))
{
    const int index = m_kind - 35;
    const char *names[] = {"DebtPayDlgFm", "DebtWithDrawalDlgFm", "DebtStagePayDLGFM", "DebtStageWithDrawalDLGFm"};
    const QString captions[] = {QStringLiteral("付款"), QStringLiteral("收款"), QStringLiteral("分期还款"),
                                QStringLiteral("分期收款")};
    const QString principalLabels[] = {QStringLiteral("归还本金"), QStringLiteral("收回本金"), QStringLiteral("本金"),
                                       QStringLiteral("本金")};
    const QString interestLabels[] = {QStringLiteral("归还利息"), QStringLiteral("应收利息"), QStringLiteral("利息"),
                                      QStringLiteral("利息")};
    setObjectName(QString::fromLatin1(names[index]));
    setWindowTitle(captions[index]);
    TRows rows(RzPanel1());
    SelDebtAcct = rows.Drop("SelDebtAcct", QStringLiteral("借贷款账户"), false);
    SelAcct = rows.Drop(IsInstalment() ? "SelCashAcct" : "SelAcct", QStringLiteral("资金账户"), true);
    selPerson = rows.Drop("selPerson", QStringLiteral("人员"), true);
    edAmount = rows.Money(IsInstalment() ? "edCorpus" : "edAmount", principalLabels[index]);
    edInterest = rows.Money("edInterest", interestLabels[index]);
    rows.Finish();
    BindBaseControls();
    AttachAcctKindAddNew(SelDebtAcct, 6);
    AttachAcctAddNew(SelAcct, 1);
    AttachDictAddNew(selPerson, QStringLiteral("PERSON"));
    if (IsInstalment()) {
        DebtAcct = std::make_unique<TDebtAcct>();
        SelDebtAcct->OnCloseUp = [this](QObject *) { FillFromPlan(); };
    }
}

// Defined here because the header has TDebtAcct as a forward declaration, and destroying the
// unique_ptr needs the complete class.
TDebtPayDlgFm::~TDebtPayDlgFm() = default;

void TDebtPayDlgFm::FillFromPlan()
{
    // Zeroed before the checks, so that leaving early does not show the previous loan's amounts
    // under the newly chosen one.
    edAmount->SetValue(0);
    edInterest->SetValue(0);
    const int acct = SelDebtAcct->Key();
    if (acct <= 0 || !DebtAcct)
        return;
    DebtAcct = std::make_unique<TDebtAcct>();
    if (!DebtAcct->Load(acct))
        return;
    SelAcct->SetKey(DebtAcct->CAcct > 0 ? DebtAcct->CAcct : 0);
    edTransDate()->SetDate(DebtAcct->GetNextPayDate());
    double principal = 0, interest = 0;
    DebtAcct->GetCurrentPayment(principal, interest);
    edAmount->setText(MoneyText(RoundCents(principal)));
    edInterest->setText(MoneyText(RoundCents(interest)));
}

int TDebtPayDlgFm::Execute(TStdTransaction *ATrans)
{
    if (ATrans) {
        auto *t = dynamic_cast<TDebtwithdrawal *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        // The lists are filled before the keys are set and keep this entry's two accounts, so a
        // finished or hidden loan can still be selected.
        FillDebtDropDownsKeeping(SelDebtAcct, SelAcct, selPerson, t->DebtAcct, t->CashAcct);
        DefAcctId = t->DebtAcct;
        SelDebtAcct->SetKey(t->DebtAcct);
        selPerson->SetKey(t->PersonID);
        SelAcct->SetKey(t->CashAcct);
        edAmount->setText(MoneyText(t->GetPrincipal()));
        edInterest->setText(MoneyText(t->GetInterest()));
        if (IsInstalment()) {
            edTransDate()->SetDate(t->TDate);
            edDescription()->setText(t->Description);
        }
    } else {
        FillDebtDropDowns(SelDebtAcct, SelAcct, selPerson);
        switch (m_kind) {
        case 36: TakeOwnTrans(std::make_unique<TDebtwithdrawal>(TTransTableKind(Mode))); break;
        case 37: TakeOwnTrans(std::make_unique<TDebtStagePay>(TTransTableKind(Mode))); break;
        case 38: TakeOwnTrans(std::make_unique<TDebtStageWithdrawal>(TTransTableKind(Mode))); break;
        default: TakeOwnTrans(std::make_unique<TDebtPay>(TTransTableKind(Mode))); break;
        }
        // The lists and the new entry must exist by now, as ResetForNew selects keys in the former
        // and clears the latter.
        ResetForNew();
    }
    return ShowModal();
}

void TDebtPayDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    SelDebtAcct->SetKey(DefAcctId);
    SelAcct->SetKey(0);
    edAmount->SetValue(0);
    edInterest->SetValue(0);
    selPerson->SetKey(0);
    // Comes last: it reads the loan key set above and, when the loan loads, replaces the zero
    // amounts and the empty money account with the plan's values.
    if (IsInstalment())
        FillFromPlan();
}

bool TDebtPayDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (SelDebtAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择一个借贷款账户"), SelDebtAcct);
    // Currencies are compared once a money account is chosen; a missing one is refused at the end,
    // after the amounts.
    if (SelAcct->Key() >= 1 && !SameCurrency(SelDebtAcct, SelAcct))
        return Refuse(QStringLiteral("账户的币种不一样，不能保存"), SelAcct);
    const bool pay = m_kind == 35;
    if (edAmount->text().trimmed().isEmpty())
        return Refuse(pay ? QStringLiteral("请输入归还本金") : QStringLiteral("请输入本金"), edAmount);
    // Zero passes, unlike in the early repayment dialog, so an entry with principal 0 and interest
    // 50 is accepted.
    if (EditMoney(edAmount->text()) < Currency())
        return Refuse(pay ? QStringLiteral("归还本金不能为负数") : QStringLiteral("本金不能为负数"), edAmount);
    if (edInterest->text().trimmed().isEmpty())
        return Refuse(pay ? QStringLiteral("请输入归还利息") : QStringLiteral("请输入利息"), edInterest);
    if (EditMoney(edInterest->text()) < Currency())
        return Refuse(pay ? QStringLiteral("归还利息不能为负数") : QStringLiteral("利息不能为负数"), edInterest);
    // A repayment or collection moves money between the loan and a money account: without one its
    // lines would name no account.
    if (SelAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择一个资金账户"), SelAcct);
    return true;
}

void TDebtPayDlgFm::ControlsToTrans()
{
    auto *t = dynamic_cast<TDebtwithdrawal *>(Trans);
    if (!t)
        return;
    t->DebtAcct = qMax(0, SelDebtAcct->Key());
    t->CashAcct = qMax(0, SelAcct->Key());
    t->SetPrincipal(EditMoney(edAmount->text()));
    t->SetInterest(EditMoney(edInterest->text()));
    t->PersonID = qMax(0, selPerson->Key());
}
