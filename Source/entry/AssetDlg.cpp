/*
 * Lets the user enter or edit money moved into or out of an asset, and an asset's gain or loss in
 * value. Execute fills the lists, then either shows the transaction it was given or makes a new
 * one of the kind the constructor's flag selects, and runs the dialog. Validate checks the
 * controls and ControlsToTrans copies them into Trans. DefAcctId carries the asset account from
 * one entry to the next through ResetForNew.
 */
#include "AssetDlg.h"

#include "EntryDialogs.h"
#include "EntryKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"

#include "AssetTrans.h"

#include "FillDropDown.h"

using namespace entrykit;

namespace {
constexpr TKindSet AssetAcctKinds = KindSet({7});
constexpr TKindSet MoneyAcctKinds = KindSet({1, 2, 3, 4});
} // namespace

// Encash changes the object name, the captions, the messages and the class of a new transaction;
// the controls and their order stay the same. The money account and the person are created with
// true as the last argument and the asset account with false, matching Validate, which insists on
// the asset account by its key.
TAssetInvestDlgFM::TAssetInvestDlgFM(bool Encash, QWidget *parent) : TTransDlgFm(parent), m_encash(Encash)
{
    setObjectName(Encash ? QStringLiteral("AssetEncashDlgFM") : QStringLiteral("AssetInvestDlgFM"));
    setWindowTitle(Encash ? QStringLiteral("资产变现") : QStringLiteral("资产投资"));
    TRows rows(RzPanel1());
    SelAcct = rows.Drop("SelAcct", QStringLiteral("资产账户"), false);
    SelCAcct = rows.Drop("SelCAcct", QStringLiteral("资金账户"), true);
    edAmount = rows.Money("edAmount", Encash ? QStringLiteral("实得金额") : QStringLiteral("投资金额"));
    edValue = rows.Money("edValue", Encash ? QStringLiteral("变现价值") : QStringLiteral("投资现值"));
    selPerson = rows.Drop("selPerson", QStringLiteral("人员"), true);
    rows.Finish();
    BindBaseControls();
    AttachAcctKindAddNew(SelAcct, 7);
    AttachAcctAddNew(SelCAcct, 1);
    AttachDictAddNew(selPerson, QStringLiteral("FAMILY"));
}

// Returns -1 without showing the dialog when ATrans is not a TAssetInvest. A given transaction is
// edited in place through Trans, while a new one is handed over to TakeOwnTrans.
int TAssetInvestDlgFM::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, selPerson);
    if (ATrans) {
        auto *t = dynamic_cast<TAssetInvest *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        // The lists are filled before SetKey, so that the key has a row to select. The
        // transaction's own account goes along with the fill, -1 standing for none: account 15
        // passes 15, account 0 passes -1.
        FillAcctDropDown(AssetAcctKinds, 0, SelAcct, 3, QString(), t->AssetAcct > 0 ? t->AssetAcct : -1);
        FillAcctDropDown(MoneyAcctKinds, 0, SelCAcct, 3, QString(), t->CashAcct > 0 ? t->CashAcct : -1);
        SelAcct->SetKey(t->AssetAcct);
        SelCAcct->SetKey(t->CashAcct);
        selPerson->SetKey(t->PersonID);
        edAmount->setText(MoneyText(t->GetCashSum()));
        edValue->setText(MoneyText(t->GetAssetSum()));
        DefAcctId = t->AssetAcct;
    } else {
        FillAcctDropDown(AssetAcctKinds, 0, SelAcct, 3, QString(), -1);
        FillAcctDropDown(MoneyAcctKinds, 0, SelCAcct, 3, QString(), -1);
        if (m_encash)
            TakeOwnTrans(std::make_unique<TAssetEncash>(Mode));
        else
            TakeOwnTrans(std::make_unique<TAssetInvest>(Mode));
        // Comes after TakeOwnTrans because it clears Trans and brings the controls to their
        // starting values.
        ResetForNew();
    }
    return ShowModal();
}

// Keeps the asset account of the last entry and empties the rest, so that several entries for one
// asset can follow each other.
void TAssetInvestDlgFM::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    SelAcct->SetKey(DefAcctId);
    SelCAcct->SetKey(0);
    edAmount->SetValue(0);
    edValue->SetValue(0);
    selPerson->SetKey(0);
}

// Stops at the first failing check, with Refuse given the message and the control concerned.
bool TAssetInvestDlgFM::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (SelAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择一个资产账户"), SelAcct);
    if (!SameCurrency(SelAcct, SelCAcct))
        return Refuse(QStringLiteral("账户的币种不一样，不能保存"), SelCAcct);
    const QString amount = edAmount->text().trimmed();
    const QString value = edValue->text().trimmed();
    // An investment must have both amounts typed, while a sale may leave either empty. Zero passes
    // in both cases, since the comparisons below refuse only values under zero.
    if (!m_encash && amount.isEmpty())
        return Refuse(QStringLiteral("请输入投资金额"), edAmount);
    if (EditMoney(amount) < Currency())
        return Refuse(m_encash ? QStringLiteral("实得金额不能为负数") : QStringLiteral("投资金额不能为负数"), edAmount);
    if (!m_encash && value.isEmpty())
        return Refuse(QStringLiteral("请输入投资现值"), edValue);
    if (EditMoney(value) < Currency())
        return Refuse(m_encash ? QStringLiteral("变现价值不能为负数") : QStringLiteral("投资现值不能为负数"), edValue);
    return true;
}

void TAssetInvestDlgFM::ControlsToTrans()
{
    DefAcctId = SelAcct->Key();
    auto *t = dynamic_cast<TAssetInvest *>(Trans);
    if (!t)
        return;
    // A key below zero means no choice in the list and is stored as 0: -1 becomes 0, 15 stays 15.
    t->CashAcct = qMax(0, SelCAcct->Key());
    t->AssetAcct = qMax(0, SelAcct->Key());
    t->PersonID = qMax(0, selPerson->Key());
    t->SetCashSum(EditMoney(edAmount->text()));
    t->SetAssetSum(EditMoney(edValue->text()));
}

// Decrease selects the captions, the messages and the class of a new transaction. The amount is
// typed as a positive number in both forms, the class telling a loss from a gain.
TAssetIncrementDlgFM::TAssetIncrementDlgFM(bool Decrease, QWidget *parent) : TTransDlgFm(parent), m_decrease(Decrease)
{
    setObjectName(Decrease ? QStringLiteral("AssetDevaluateDlgFM") : QStringLiteral("AssetIncrementDlgFM"));
    setWindowTitle(Decrease ? QStringLiteral("资产贬值") : QStringLiteral("资产增值"));
    TRows rows(RzPanel1());
    SelAcct = rows.Drop("SelAcct", QStringLiteral("资产账户"), false);
    edAmount = rows.Money("edAmount", Decrease ? QStringLiteral("损耗价值") : QStringLiteral("增加价值"));
    selPerson = rows.Drop("selPerson", QStringLiteral("人员"), true);
    rows.Finish();
    BindBaseControls();
    AttachAcctKindAddNew(SelAcct, 7);
    AttachDictAddNew(selPerson, QStringLiteral("FAMILY"));
}

// Works like the investment dialog's Execute, but on a TAcctBalaAdjust, which has one account and
// one quantity. Any other class gives -1 before anything is shown.
int TAssetIncrementDlgFM::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, selPerson);
    if (ATrans) {
        auto *t = dynamic_cast<TAcctBalaAdjust *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        FillAcctDropDown(AssetAcctKinds, 0, SelAcct, 3, QString(), t->AcctID > 0 ? t->AcctID : -1);
        SelAcct->SetKey(t->AcctID);
        selPerson->SetKey(t->PersonID);
        edAmount->setText(MoneyText(t->GetQuantity()));
        DefAcctId = t->AcctID;
    } else {
        FillAcctDropDown(AssetAcctKinds, 0, SelAcct, 3, QString(), -1);
        if (m_decrease)
            TakeOwnTrans(std::make_unique<TAssetDevaluate>(Mode));
        else
            TakeOwnTrans(std::make_unique<TAssetIncrement>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

void TAssetIncrementDlgFM::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    SelAcct->SetKey(DefAcctId);
    edAmount->SetValue(0);
    selPerson->SetKey(0);
}

bool TAssetIncrementDlgFM::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (SelAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择一个资产账户"), SelAcct);
    const QString what = m_decrease ? QStringLiteral("损耗价值") : QStringLiteral("增加价值");
    const QString amount = edAmount->text().trimmed();
    if (amount.isEmpty())
        return Refuse(what + QStringLiteral("不能为空"), edAmount);
    // Unlike the investment amounts, zero is refused here: 0.00 and -5 fail, 0.01 passes.
    if (EditMoney(amount) <= Currency())
        return Refuse(what + QStringLiteral("不能为零和负数"), edAmount);
    return true;
}

// The account is remembered before the cast, so DefAcctId follows the control even if Trans is of
// another class and nothing is written to it.
void TAssetIncrementDlgFM::ControlsToTrans()
{
    DefAcctId = SelAcct->Key();
    auto *t = dynamic_cast<TAcctBalaAdjust *>(Trans);
    if (!t)
        return;
    t->SetAcct(SelAcct->Key());
    t->SetQuantity(EditMoney(edAmount->text()));
    t->PersonID = qMax(0, selPerson->Key());
}
