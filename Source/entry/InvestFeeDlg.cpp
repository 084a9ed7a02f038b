/*
 * Takes a fee or an interest income on one account from the user, for a new entry or an existing
 * one. Execute fills the lists, loads the given transaction or takes a fresh TInvestFee and resets
 * the form, then shows the dialog; Validate checks the controls and ControlsToTrans writes them
 * back. The amount is shown without a sign, so the radio buttons carry the direction. DefAcctId
 * remembers the account for the next reset.
 */
#include "InvestFeeDlg.h"

#include "EntryDialogs.h"
#include "EntryKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"

#include "IncExp.h"

#include "FillDropDown.h"

#include <QRadioButton>

using namespace entrykit;

namespace {
// Money, securities, treasury-bond, fund and foreign-exchange accounts.
constexpr TKindSet FeeAcctKinds = KindSet({1, 2, 3, 4, 8, 9, 10, 12});
} // namespace

TInvestFeeDlgFm::TInvestFeeDlgFm(QWidget *parent) : TTransDlgFm(parent)
{
    setObjectName(QStringLiteral("InvestFeeDlgFm"));
    setWindowTitle(QStringLiteral("其它费用或利息"));
    TRows rows(RzPanel1());
    selInvestAcct = rows.Drop("selInvestAcct", QStringLiteral("资金账户"), false);
    edAmount = rows.Money("edAmount", QStringLiteral("金额"));
    RdDec = new QRadioButton(QStringLiteral("费用"));
    RdDec->setObjectName(QStringLiteral("RdDec"));
    RdDec->setChecked(true);
    rows.Place(RdDec, QString(), 100);
    RdAdd = new QRadioButton(QStringLiteral("利息收入"), RzPanel1());
    RdAdd->setObjectName(QStringLiteral("RdAdd"));
    // Reads RdDec's position, so it has to follow the Place call; the two buttons then stand on
    // one row.
    RdAdd->setGeometry(RdDec->x() + 110, RdDec->y(), 100, 22);
    selPerson = rows.Drop("selPerson", QStringLiteral("人员"), true);
    rows.Finish();
    BindBaseControls();
    AttachAcctAddNew(selInvestAcct, 1);
    AttachDictAddNew(selPerson, QStringLiteral("FAMILY"));
}

void TInvestFeeDlgFm::fillAccounts(int CurrencyOf, int IncludeID)
{
    // A currency of 2 gives the filter ",2,". With no preset account, or a currency of 0 or below,
    // the filter stays empty.
    const int currency = CurrencyOf > 0 ? GetAcctCurrency(CurrencyOf, true) : -1;
    const QString currencies = currency > 0 ? QStringLiteral(",%1,").arg(currency) : QString();
    FillAcctDropDown(FeeAcctKinds, 0, selInvestAcct, 1, currencies, IncludeID);
}

int TInvestFeeDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, selPerson);
    if (ATrans) {
        auto *t = dynamic_cast<TIncExp *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        // The list has to be filled before SetKey picks from it; the transaction's own account is
        // passed along as the one to include.
        fillAccounts(t->AcctID, t->AcctID > 0 ? t->AcctID : -1);
        DefAcctId = t->AcctID;
        selInvestAcct->SetKey(t->AcctID);
        const Currency sum = t->GetSum();
        // A stored -12.50 is shown as 12.50, because Validate refuses a negative figure.
        edAmount->setText(MoneyText(sum < Currency() ? -sum : sum));
        selPerson->SetKey(t->PersonID);
        auto *fee = dynamic_cast<TInvestFee *>(t);
        (fee && !fee->IsFee ? RdAdd : RdDec)->setChecked(true);
    } else {
        TakeOwnTrans(std::make_unique<TInvestFee>(Mode));
        fillAccounts(DefAcctId, -1);
        ResetForNew();
    }
    return ShowModal();
}

void TInvestFeeDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    selInvestAcct->SetKey(DefAcctId);
    selPerson->SetKey(0);
    edAmount->SetValue(0);
    RdDec->setChecked(true);
}

bool TInvestFeeDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (selInvestAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择一个资金账户"), selInvestAcct);
    // 0 is accepted.
    if (EditMoney(edAmount->text().trimmed()) < Currency())
        return Refuse(QStringLiteral("请输入金额"), edAmount);
    return true;
}

void TInvestFeeDlgFm::ControlsToTrans()
{
    DefAcctId = selInvestAcct->Key();
    auto *t = dynamic_cast<TIncExp *>(Trans);
    if (!t)
        return;
    t->SetAcctID(selInvestAcct->Key());
    // A TIncExp that is no TInvestFee is still edited, but the choice of button is not written to
    // it.
    if (auto *fee = dynamic_cast<TInvestFee *>(t))
        fee->SetIsFee(RdDec->isChecked());
    t->SetSum(EditMoney(edAmount->text()));
    t->PersonID = qMax(0, selPerson->Key());
}
