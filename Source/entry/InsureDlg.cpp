/*
 * Two forms for insurance accounts: one moves money between the policy and a money account, the
 * other changes the policy's value alone. The first serves three kinds, told apart by m_kind: 46
 * pays a premium, 47 surrenders the policy and 48 draws money from it. The second serves increase
 * and decrease, told apart by m_decrease. In both, Execute loads a given transaction or creates
 * the type matching the kind, and ControlsToTrans writes the controls back through a common base
 * type.
 */
#include "InsureDlg.h"

#include "EntryDialogs.h"
#include "EntryKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"

#include "InsureTrans.h"

#include "FillDropDown.h"

#include <QCheckBox>

using namespace entrykit;

namespace {
constexpr TKindSet InsureAcctKinds = KindSet({13});
constexpr TKindSet InsureMoneyAcctKinds = KindSet({1, 2, 3, 4});
} // namespace

TInsurePayFeeDlgFm::TInsurePayFeeDlgFm(int Kind, QWidget *parent) : TTransDlgFm(parent), m_kind(Kind)
{
    // The three arrays share one index and must keep the same order.
    const char *names[] = {"InsurePayFeeDlgFm", "InsureOverDlgFM", "InsureGetFeeDlgFm"};
    const QString captions[] = {QStringLiteral("保险缴费"), QStringLiteral("退保"), QStringLiteral("领取保费")};
    const QString fundLabels[] = {QStringLiteral("支付账户"), QStringLiteral("退保到账户"), QStringLiteral("领取账户")};
    // Kinds 46, 47 and 48 become 0, 1 and 2; the bound keeps any other value inside the arrays.
    const int index = qBound(0, Kind - 46, 2);
    setObjectName(QString::fromLatin1(names[index]));
    setWindowTitle(captions[index]);
    TRows rows(RzPanel1());
    SelAcct = rows.Drop("SelAcct", QStringLiteral("保险账户"), false);
    SelFundAcct = rows.Drop("SelFundAcct", fundLabels[index], true);
    edAmount = rows.Money("edAmount", QStringLiteral("金额"));
    // A surrender gets no such box, so chkAffectBala has to be tested for null wherever it is
    // used.
    if (Kind != 47) {
        chkAffectBala = new QCheckBox(QStringLiteral("不影响保险账户的现金价值"));
        chkAffectBala->setObjectName(QStringLiteral("chkAffectBala"));
        rows.Place(chkAffectBala, QString(), 230);
    }
    rows.Finish();
    BindBaseControls();
    // Kind 13 is also the one kind in InsureAcctKinds, so an account added from here belongs in
    // this list.
    AttachAcctKindAddNew(SelAcct, 13);
    AttachAcctAddNew(SelFundAcct, 1);
}

// Kind 48 refuses in the plain box, the others in the ordinary one; Validate sends its own
// refusals through here to keep that difference in one place.
bool TInsurePayFeeDlgFm::say(const QString &Text, QWidget *Focus)
{
    return m_kind == 48 ? RefusePlain(Text, Focus) : Refuse(Text, Focus);
}

int TInsurePayFeeDlgFm::Execute(TStdTransaction *ATrans)
{
    if (ATrans) {
        // One cast serves all three kinds, so whatever is edited here must be a TInsurePayFee;
        // anything else returns -1 without showing the dialog.
        auto *t = dynamic_cast<TInsurePayFee *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        FillAcctDropDown(InsureAcctKinds, 0, SelAcct, 3, QString(), t->InsureAcct > 0 ? t->InsureAcct : -1);
        FillAcctDropDown(InsureMoneyAcctKinds, 0, SelFundAcct, 3, QString(), t->CashAcct > 0 ? t->CashAcct : -1);
        DefAcctId = t->InsureAcct;
        SelAcct->SetKey(t->InsureAcct);
        SelFundAcct->SetKey(t->CashAcct);
        edAmount->setText(MoneyText(t->GetAmount()));
        if (chkAffectBala)
            chkAffectBala->setChecked(t->NoValueChange);
    } else {
        FillAcctDropDown(InsureAcctKinds, 0, SelAcct, 3, QString(), -1);
        FillAcctDropDown(InsureMoneyAcctKinds, 0, SelFundAcct, 3, QString(), -1);
        // The type created here is what makes the entry a surrender, a draw or a payment; the
        // controls are the same apart from the check box. It must exist before ResetForNew clears
        // it.
        if (m_kind == 47)
            TakeOwnTrans(std::make_unique<TInsureOver>(Mode));
        else if (m_kind == 48)
            TakeOwnTrans(std::make_unique<TInsureGetFee>(Mode));
        else
            TakeOwnTrans(std::make_unique<TInsurePayFee>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

void TInsurePayFeeDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    // The policy returns to the default account, while the money account must be picked anew for
    // each entry.
    SelAcct->SetKey(DefAcctId);
    SelFundAcct->SetKey(0);
    edAmount->SetValue(0);
}

bool TInsurePayFeeDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (SelAcct->Key() <= 0)
        return say(QStringLiteral("请选择一个保险账户"), SelAcct);
    if (!SameCurrency(SelAcct, SelFundAcct))
        return say(QStringLiteral("账户的币种不一样，不能保存"), SelFundAcct);
    const QString amount = edAmount->text().trimmed();
    // A blank field is refused before the sign tests, also for a surrender, where a typed 0.00
    // would pass.
    if (amount.isEmpty())
        return say(QStringLiteral("请输入金额"), edAmount);
    // A surrender may return nothing.
    if (m_kind == 47 && EditMoney(amount) < Currency())
        return say(QStringLiteral("金额不能为负数"), edAmount);
    // For a payment or a draw 0.00 is refused and 0.01 is the smallest amount in cents that
    // passes.
    if (m_kind != 47 && EditMoney(amount) <= Currency())
        return say(QStringLiteral("金额不能为零和负数"), edAmount);
    return true;
}

void TInsurePayFeeDlgFm::ControlsToTrans()
{
    auto *t = dynamic_cast<TInsurePayFee *>(Trans);
    if (!t)
        return;
    t->InsureAcct = qMax(0, SelAcct->Key());
    t->CashAcct = qMax(0, SelFundAcct->Key());
    t->SetAmount(EditMoney(edAmount->text()));
    // A ticked box means the policy's value stays as it is; for a surrender the flag is not
    // touched.
    if (chkAffectBala)
        t->NoValueChange = chkAffectBala->isChecked();
}

TInsureBalaInDlgFm::TInsureBalaInDlgFm(bool Decrease, QWidget *parent) : TTransDlgFm(parent), m_decrease(Decrease)
{
    setObjectName(Decrease ? QStringLiteral("InsureBalaOutDlgFm") : QStringLiteral("InsureBalaInDlgFm"));
    setWindowTitle(Decrease ? QStringLiteral("保险价值减少") : QStringLiteral("保险价值增加"));
    TRows rows(RzPanel1());
    selAcct = rows.Drop("selAcct", QStringLiteral("保险账户"), false);
    edAmount = rows.Money("edAmount", QStringLiteral("金额"));
    rows.Finish();
    BindBaseControls();
    AttachAcctKindAddNew(selAcct, 13);
}

// The transaction is a balance adjustment, whose quantity holds the money amount of the change.
int TInsureBalaInDlgFm::Execute(TStdTransaction *ATrans)
{
    if (ATrans) {
        auto *t = dynamic_cast<TAcctBalaAdjust *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        FillAcctDropDown(InsureAcctKinds, 0, selAcct, 3, QString(), t->AcctID > 0 ? t->AcctID : -1);
        DefAcctId = t->AcctID;
        selAcct->SetKey(t->AcctID);
        edAmount->setText(MoneyText(t->GetQuantity()));
    } else {
        FillAcctDropDown(InsureAcctKinds, 0, selAcct, 3, QString(), -1);
        // The direction lies in the type alone: 200.00 is typed as a positive figure for both, and
        // the type decides whether the value rises or falls.
        if (m_decrease)
            TakeOwnTrans(std::make_unique<TInsureBalaOut>(Mode));
        else
            TakeOwnTrans(std::make_unique<TInsureBalaIn>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

void TInsureBalaInDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    selAcct->SetKey(DefAcctId);
    edAmount->SetValue(0);
}

// Zero and negative amounts are refused for a decrease too, since its sign is never typed.
bool TInsureBalaInDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (selAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择一个保险账户"), selAcct);
    const QString amount = edAmount->text().trimmed();
    if (amount.isEmpty())
        return Refuse(QStringLiteral("请输入金额"), edAmount);
    if (EditMoney(amount) <= Currency())
        return Refuse(QStringLiteral("金额不能为零和负数"), edAmount);
    return true;
}

void TInsureBalaInDlgFm::ControlsToTrans()
{
    auto *t = dynamic_cast<TAcctBalaAdjust *>(Trans);
    if (!t)
        return;
    // The key goes in unclamped, relying on Validate to have refused anything not above 0.
    t->SetAcct(selAcct->Key());
    t->SetQuantity(EditMoney(edAmount->text()));
}
