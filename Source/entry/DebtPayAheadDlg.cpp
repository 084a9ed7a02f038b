/*
 * Runs the early repayment of one loan: it loads the loan, recomputes the new terms while the user
 * types, and after the repayment is stored rewrites the loan from what the dialog shows. PayAhead
 * calls LoadAcct, which picks the entry's class, and then ShowModal; changes of principal, date or
 * way go through Recompute. The computed fields are more than display, since AfterSave reads the
 * remaining principal, the instalment count and the instalment back from them. m_busy keeps the
 * dialog's own writes to its fields from starting another computation.
 */
#include "DebtPayAheadDlg.h"

#include "EntryDialogs.h"
#include "EntryKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "tvDatetimePicker.h"

#include "DebtAcct.h"
#include "DebtTrans.h"
#include "FillDropDown.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

using namespace entrykit;

namespace {
// Set by the constructor and cleared by the destructor; it does not own the dialog.
TDebtPayAheadDlgFm *g_current = nullptr;

QString payModeText(int Mode)
{
    switch (Mode) {
    case dpmEqualPayment: return QStringLiteral("等额本息");
    case dpmEqualPrincipal: return QStringLiteral("等额本金");
    default: return QStringLiteral("不定");
    }
}
} // namespace

TDebtPayAheadDlgFm::TDebtPayAheadDlgFm(QWidget *parent) : TTransDlgFm(parent)
{
    setObjectName(QStringLiteral("DebtPayAheadDlgFm"));
    setWindowTitle(QStringLiteral("提前还贷"));
    TRows rows(RzPanel1(), 400, 120);
    SelAcct = rows.Drop("SelAcct", QStringLiteral("资金账户"), true);
    edtInterest = rows.Money("edtInterest", QStringLiteral("归还利息"));
    edtCorpus = rows.Money("edtCorpus", QStringLiteral("归还本金"));
    edtRemainSum = rows.Money("edtRemainSum", QStringLiteral("剩余本金"));
    edtRemainSum->setEnabled(false);
    lbPayMod = new QLabel(QStringLiteral("不定"));
    lbPayMod->setObjectName(QStringLiteral("lbPayMod"));
    rows.Place(lbPayMod, QStringLiteral("还款方式"), 140);
    cbAheadType = new QComboBox;
    cbAheadType->setObjectName(QStringLiteral("cbAheadType"));
    cbAheadType->addItems({QStringLiteral("按揭期数不变，每期还款金额减少"), QStringLiteral("每期还款金额不变，按揭期数减少"),
                           QStringLiteral("一次性还清")});
    rows.Place(cbAheadType, QStringLiteral("提前还款方式"), 264);
    edtRemainTimes = new QLineEdit(QStringLiteral("0"));
    edtRemainTimes->setObjectName(QStringLiteral("edtRemainTimes"));
    edtRemainTimes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtRemainTimes->setEnabled(false);
    rows.Place(edtRemainTimes, QStringLiteral("剩余期数"), 140);
    edtPaySum = rows.Money("edtPaySum", QStringLiteral("每期金额"));
    edtPaySum->setEnabled(false);
    lbPaySum = RzPanel1()->findChild<QLabel *>(QStringLiteral("lbedtPaySum"));
    if (lbPaySum)
        lbPaySum->setObjectName(QStringLiteral("lbPaySum"));
    selPerson = rows.Drop("selPerson", QStringLiteral("人员"), true);
    rows.Finish();
    BindBaseControls();
    btnSaveNew()->hide();
    AttachAcctAddNew(SelAcct, 1);
    AttachDictAddNew(selPerson, QStringLiteral("FAMILY"));

    FillAcctDropDown(KindSet({1, 2, 3, 4}), 0, SelAcct, 3, QString(), -1);
    FillPersonDropDown(PersonKindFamily, selPerson);
    SelAcct->SetKey(0);
    selPerson->SetKey(0);
    edTransDate()->SetDate(jetdate::today());

    DebtAcct = std::make_unique<TDebtAcct>();
    TakeOwnTrans(std::make_unique<TDebtPay>(TTransTableKind(Mode)));
    edtCorpus->OnChange = [this](QObject *) { corpusChanged(); };
    connect(cbAheadType, &QComboBox::currentIndexChanged, this, [this] { Recompute(); });
    // The rate in force depends on the day of the repayment.
    edTransDate()->OnChange = [this](QObject *) { Recompute(); };
    g_current = this;
}

TDebtPayAheadDlgFm::~TDebtPayAheadDlgFm()
{
    // A dialog created later may have taken over g_current, and destroying the earlier one must
    // not clear that pointer.
    if (g_current == this)
        g_current = nullptr;
}

TDebtPayAheadDlgFm *TDebtPayAheadDlgFm::Current() { return g_current; }

// Uses the dialog already open if there is one, otherwise a local one destroyed on return. A
// reused dialog is handed to deleteLater afterwards, so a caller must not keep the pointer it got
// from Current.
int TDebtPayAheadDlgFm::PayAhead(int AcctID)
{
    std::unique_ptr<TDebtPayAheadDlgFm> own;
    TDebtPayAheadDlgFm *dialog = g_current;
    if (!dialog) {
        own = std::make_unique<TDebtPayAheadDlgFm>();
        dialog = own.get();
    }
    dialog->TransId = 0;
    // Mode has to be set before LoadAcct, which builds the new entry with the table kind taken
    // from it.
    dialog->Mode = 0;
    dialog->OwnsTrans = true;
    dialog->LoadAcct(AcctID);
    const int result = dialog->ShowModal();
    // The ID is copied out while the dialog and its entry still exist; a result other than 1 gives
    // 0.
    const int id = result == 1 && dialog->Trans ? dialog->Trans->ID : 0;
    if (!own)
        dialog->deleteLater();
    return id;
}

// The sign of RemainSum decides the entry: 5000 is money lent and gets a TDebtwithdrawal, -5000 is
// money borrowed and gets a TDebtPay. Zero, or a loan that does not load, also takes the TDebtPay
// branch. m_claim remembers the direction for AfterSave, when the balance may already be 0.
bool TDebtPayAheadDlgFm::LoadAcct(int AcctID)
{
    DebtAcct = std::make_unique<TDebtAcct>();
    const bool loaded = DebtAcct->Load(AcctID);
    // Money lent out is collected back (kind 36); money borrowed is paid back (kind 35).
    m_claim = loaded && DebtAcct->RemainSum > 0;
    if (m_claim)
        TakeOwnTrans(std::make_unique<TDebtwithdrawal>(TTransTableKind(Mode)));
    else
        TakeOwnTrans(std::make_unique<TDebtPay>(TTransTableKind(Mode)));
    if (lbPaySum)
        lbPaySum->setText(DebtAcct->PayMode == dpmEqualPrincipal ? QStringLiteral("每期本金") : QStringLiteral("每期金额"));
    // With m_busy set, filling the fields and resetting the way do not run Recompute, so the
    // instalment shown at first is the loan's stored PaySum.
    m_busy = true;
    edtRemainTimes->setText(QString::number(DebtAcct->PaidTimes));
    edtPaySum->setText(MoneyText(RoundCents(DebtAcct->PaySum)));
    edtRemainSum->setText(MoneyText(remainAbs()));
    lbPayMod->setText(payModeText(DebtAcct->PayMode));
    edtCorpus->SetValue(0);
    edtInterest->SetValue(0);
    cbAheadType->setCurrentIndex(wayKeepTimes);
    m_busy = false;
    return loaded;
}

Currency TDebtPayAheadDlgFm::remainAbs() const
{
    const Currency remain = Currency::fromDouble(DebtAcct ? DebtAcct->RemainSum : 0);
    return remain < Currency() ? -remain : remain;
}

int TDebtPayAheadDlgFm::Execute(TStdTransaction *ATrans)
{
    Q_UNUSED(ATrans);
    return 0;
}

void TDebtPayAheadDlgFm::corpusChanged()
{
    if (m_busy)
        return;
    // A remaining principal of 10000 with 3000 typed shows 7000. An excess shows as a negative
    // amount here and is refused in Validate.
    edtRemainSum->setText(MoneyText(remainAbs() - EditMoney(edtCorpus->text())));
    Recompute();
}

void TDebtPayAheadDlgFm::Recompute()
{
    if (m_busy || !DebtAcct)
        return;
    // Writing edtCorpus below could fire its OnChange, which leads back here; the flag stops that
    // loop and must be reset on the way out.
    m_busy = true;
    const TDebtAcct &loan = *DebtAcct;
    const double left = (remainAbs() - EditMoney(edtCorpus->text())).toDouble();
    const double rate = DebtAcct->GetRateAt(edTransDate()->Date());
    switch (cbAheadType->currentIndex()) {
    case wayKeepTimes: {
        edtRemainTimes->setText(QString::number(loan.PaidTimes));
        if (loan.PayMode == dpmEqualPayment || loan.PayMode == dpmEqualPrincipal) {
            TPayList plan;
            if (loan.PaidTimes > 0)
                TDebtAcct::CalcSchedule(loan.PayMode, loan.PaidTimes, plan, loan.PayFreq, rate, left);
            // No instalment left: nothing to pay per instalment.
            double pay = 0;
            // The first instalment stands for the plan: with 480 principal and 20 interest, equal
            // payment shows 500 and equal principal shows 480, matching the label set in LoadAcct.
            if (!plan.empty())
                pay = loan.PayMode == dpmEqualPayment ? plan.front().Principal + plan.front().Interest
                                                      : plan.front().Principal;
            edtPaySum->setText(MoneyText(RoundCents(pay)));
        }
        break;
    }
    case wayKeepPayment:
        edtPaySum->setText(MoneyText(RoundCents(loan.PaySum)));
        edtRemainTimes->setText(
            QString::number(TDebtAcct::CalcRemainTimes(loan.PayMode, loan.PayFreq, left, rate, loan.PaySum)));
        break;
    case wayPayAll:
        // Paying everything overrides a typed principal: typing 3000 of 10000 under this way is
        // put back to 10000. The zero terms written next are what AfterSave passes on.
        edtCorpus->setText(MoneyText(remainAbs()));
        edtRemainSum->setText(MoneyText(Currency()));
        edtPaySum->setText(MoneyText(Currency()));
        edtRemainTimes->setText(QStringLiteral("0"));
        break;
    default: break;
    }
    m_busy = false;
}

bool TDebtPayAheadDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    const Currency corpus = EditMoney(edtCorpus->text());
    if (corpus <= Currency())
        return Refuse(QStringLiteral("归还本金不能为零和负数"), edtCorpus);
    // Repaying exactly the remaining principal is allowed: with 1000 left, 1000 passes and 1000.01
    // is refused. This keeps the balance from changing sign in AfterSave.
    if (corpus > remainAbs())
        return Refuse(QStringLiteral("归还本金不能大于剩余本金"), edtCorpus);
    if (EditMoney(edtInterest->text()) < Currency())
        return Refuse(QStringLiteral("归还利息不能为负数"), edtInterest);
    const int money = SelAcct->Key();
    // The early repayment's principal leaves a money account: without one its lines would name no
    // account.
    if (money <= 0)
        return Refuse(QStringLiteral("请选择一个资金账户"), SelAcct);
    if (DebtAcct) {
        const int moneyCurr = GetAcctCurrency(money, false);
        const int loanCurr = DebtAcct->CurrType;
        if (moneyCurr > 0 && loanCurr > 0 && moneyCurr != loanCurr)
            return Refuse(QStringLiteral("账户的币种不一样，不能保存"), SelAcct);
    }
    return true;
}

void TDebtPayAheadDlgFm::ControlsToTrans()
{
    auto *t = dynamic_cast<TDebtwithdrawal *>(Trans);
    if (!t || !DebtAcct)
        return;
    t->DebtAcct = DebtAcct->ID;
    t->CashAcct = qMax(0, SelAcct->Key());
    t->SetPrincipal(EditMoney(edtCorpus->text()));
    t->SetInterest(EditMoney(edtInterest->text()));
    t->PersonID = qMax(0, selPerson->Key());
    t->Description = QStringLiteral("按揭账户提前还贷");
}

bool TDebtPayAheadDlgFm::AfterSave()
{
    if (!TTransDlgFm::AfterSave() || !DebtAcct)
        return false;
    // A copy works on the book's state after the repayment; the dialog's loan stays as loaded
    // until everything is stored, so that a retry after a refused save computes as before.
    auto loan = std::make_unique<TDebtAcct>();
    const int id = DebtAcct->ID;
    if (!loan->Load(id))
        return false;
    // The direction is the one the dialog was opened with: a loan repaid in full reads 0 now.
    const Currency left = EditMoney(edtRemainSum->text());
    // With 7000 left, money lent is passed on as 7000 and money borrowed as -7000, the sign
    // LoadAcct reads the direction from.
    const double remain = (m_claim ? left : -left).toDouble();
    // Text that is not a number reads as 0, and a fraction goes to the nearest whole number, 11.6
    // to 12.
    const int times = int(std::lround(edtRemainTimes->text().toDouble()));
    if (!loan->ApplyPrepayment(times, EditMoney(edtPaySum->text()).toDouble(), remain))
        return false;
    // The object keeps only some of the new terms: read them all back.
    loan->Load(id);
    DebtAcct = std::move(loan);
    return true;
}
