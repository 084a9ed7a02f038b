/*
 * Enters and edits the maturity and the early redemption of a bank wealth product. Both dialogs
 * work on a TCashwithdraw whose FromAcct is the product and ToAcct the money account, and share
 * the list filling, the account checks and the write-back in the helpers below. Maturity asks for
 * principal and profit directly, while redemption asks for principal and amount received and
 * derives the profit. Execute fills the lists before any key is set, and a new entry goes through
 * ResetForNew, which starts from the product in DefAcctId.
 */
#include "MoneyProductDlg.h"

#include "EntryDialogs.h"
#include "EntryKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"

#include "AcctObjBalance.h"
#include "BussAccountUT.h"
#include "Deposit.h"
#include "DepositAcct.h"

#include "FillDropDown.h"

using namespace entrykit;

namespace {
constexpr TKindSet ProductKinds = KindSet({15});
constexpr TKindSet MoneyProductMoneyAcctKinds = KindSet({1, 2, 3});

// The two account lists, keeping the edited transaction's accounts.
void fillAccounts(shell::TLsDropDownList *Products, shell::TLsDropDownList *Money, const TCashwithdraw *Trans)
{
    FillAcctDropDown(ProductKinds, 0, Products, 3, QString(), Trans && Trans->FromAcct > 0 ? Trans->FromAcct : -1);
    FillAcctDropDown(MoneyProductMoneyAcctKinds, 0, Money, 1, QString(), Trans && Trans->ToAcct > 0 ? Trans->ToAcct : -1);
}

// The checks both dialogs begin with, after the date.
bool moneyProductAccountsAgree(shell::TLsDropDownList *Products, shell::TLsDropDownList *Money)
{
    // Only the product is demanded here. A missing money account gets no message of its own and
    // goes to SameCurrency as it is.
    if (Products->Key() <= 0)
        return RefusePlain(QStringLiteral("请选择一个银行理财产品账户"), Products);
    if (!TTransDlgFm::SameCurrency(Products, Money))
        return RefusePlain(QStringLiteral("账户的币种不一样，不能保存"), Money);
    return true;
}

// Writes the fields both dialogs share. Keys below 0 are stored as 0, the currency is taken from
// the product's account, and Profit may be negative, which is how a redemption records a loss. The
// person is not touched; the maturity dialog sets it itself.
void fillWithdrawal(TCashwithdraw *Trans, int Product, int Money, Currency Principal, Currency Profit)
{
    Trans->FromAcct = qMax(0, Product);
    Trans->ToAcct = qMax(0, Money);
    Trans->Principal = Principal;
    Trans->Interest = Profit;
    Trans->CurrType = qMax(0, TTransDlgFm::GetAcctCurrency(Product, false));
}
} // namespace

// --- maturity ---------------------------------------------------------------------------------------

TMoneyMatureDlgFm::TMoneyMatureDlgFm(QWidget *parent) : TTransDlgFm(parent)
{
    setObjectName(QStringLiteral("MoneyMatureDlgFm"));
    setWindowTitle(QStringLiteral("银行理财产品到期"));
    TRows rows(RzPanel1(), 400, 130);
    selMoneyAcct = rows.Drop("selMoneyAcct", QStringLiteral("银行理财产品账户"), true);
    selCashInAcct = rows.Drop("selCashInAcct", QStringLiteral("资金账户"), true);
    selPerson = rows.Drop("selPerson", QStringLiteral("人员"), true);
    edAmount = rows.Money("edAmount", QStringLiteral("到期本金"));
    edProfit = rows.Money("edProfit", QStringLiteral("收益"));
    rows.Finish();
    BindBaseControls();
    AttachAcctAddNew(selCashInAcct, 1);
}

int TMoneyMatureDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, selPerson);
    if (ATrans) {
        // The cast accepts any TCashwithdraw; another type ends with -1 before the dialog is shown
        // or Trans is changed.
        auto *t = dynamic_cast<TCashwithdraw *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        fillAccounts(selMoneyAcct, selCashInAcct, t);
        DefAcctId = t->FromAcct;
        selMoneyAcct->SetKey(t->FromAcct);
        selCashInAcct->SetKey(t->ToAcct);
        selPerson->SetKey(t->PersonID);
        edAmount->setText(MoneyText(t->Principal));
        edProfit->setText(MoneyText(t->Interest));
    } else {
        fillAccounts(selMoneyAcct, selCashInAcct, nullptr);
        TakeOwnTrans(std::make_unique<TMoneyMature>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

void TMoneyMatureDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    // The product is preselected from DefAcctId, while money account, person and both amounts
    // start empty or at zero.
    selMoneyAcct->SetKey(DefAcctId);
    selCashInAcct->SetKey(0);
    edAmount->SetValue(0);
    edProfit->SetValue(0);
    selPerson->SetKey(0);
}

bool TMoneyMatureDlgFm::Validate()
{
    // The checks run left to right and stop at the first refusal, so the user sees one message at
    // a time. The last argument decides about zero: the principal must be above 0, the profit may
    // be 0.
    return TTransDlgFm::Validate() && moneyProductAccountsAgree(selMoneyAcct, selCashInAcct)
           && AmountGivenPlain(edAmount, QStringLiteral("请输入到期本金"), QStringLiteral("到期本金不能为零和负数"), false)
           && AmountGivenPlain(edProfit, QStringLiteral("请输入收益"), QStringLiteral("收益不能为负数"), true);
}

void TMoneyMatureDlgFm::ControlsToTrans()
{
    auto *t = dynamic_cast<TCashwithdraw *>(Trans);
    if (!t)
        return;
    fillWithdrawal(t, selMoneyAcct->Key(), selCashInAcct->Key(), EditMoney(edAmount->text()), EditMoney(edProfit->text()));
    t->PersonID = qMax(0, selPerson->Key());
}

// --- redemption -------------------------------------------------------------------------------------

TMoneyRedeemDlgFm::TMoneyRedeemDlgFm(QWidget *parent) : TTransDlgFm(parent)
{
    setObjectName(QStringLiteral("MoneyRedeemDlgFm"));
    setWindowTitle(QStringLiteral("银行理财产品赎回"));
    TRows rows(RzPanel1(), 400, 130);
    selMoneyAcct = rows.Drop("selMoneyAcct", QStringLiteral("银行理财产品账户"), true);
    selCashInAcct = rows.Drop("selCashInAcct", QStringLiteral("资金账户"), true);
    edCost = rows.Money("edCost", QStringLiteral("赎回本金"));
    edAmount = rows.Money("edAmount", QStringLiteral("实际收回金额"));
    edProfitOrLoss = rows.Money("edProfitOrLoss", QStringLiteral("赎回损益"));
    // This figure is derived from the other two amounts, so the user cannot type into it.
    edProfitOrLoss->setEnabled(false);
    rows.Finish();
    BindBaseControls();
    AttachAcctAddNew(selCashInAcct, 1);
    // Choosing a product offers its balance as the principal; a change to either amount afterwards
    // refreshes the profit or loss.
    selMoneyAcct->OnCloseUp = [this](QObject *) { OfferPrincipal(); };
    edCost->OnChange = [this](QObject *) { ShowProfitOrLoss(); };
    edAmount->OnChange = [this](QObject *) { ShowProfitOrLoss(); };
}

// Replaces the principal with the product's balance, rounded to cents, and so overwrites a figure
// typed before. Without a chosen account or a balance object, or when the account is no
// TMoneyAcct, the principal stays as it is.
void TMoneyRedeemDlgFm::OfferPrincipal()
{
    const int acct = selMoneyAcct->Key();
    if (acct <= 0 || !AcctObjBalance)
        return;
    std::unique_ptr<TStdAcct> product = TStdAcct::CreateByID(acct);
    if (dynamic_cast<TMoneyAcct *>(product.get()))
        edCost->setText(MoneyText(RoundCents(AcctObjBalance->GetAcctBalance(acct, false))));
}

void TMoneyRedeemDlgFm::ShowProfitOrLoss()
{
    // With a principal of 10000.00, receiving 10250.00 shows 250.00 and receiving 9900.00 shows
    // -100.00.
    edProfitOrLoss->setText(MoneyText(EditMoney(edAmount->text()) - EditMoney(edCost->text())));
}

int TMoneyRedeemDlgFm::Execute(TStdTransaction *ATrans)
{
    if (ATrans) {
        auto *t = dynamic_cast<TCashwithdraw *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        fillAccounts(selMoneyAcct, selCashInAcct, t);
        DefAcctId = t->FromAcct;
        selMoneyAcct->SetKey(t->FromAcct);
        selCashInAcct->SetKey(t->ToAcct);
        edCost->setText(MoneyText(t->Principal));
        // The received amount has no field of its own and is rebuilt from the two that are stored:
        // principal 10000.00 and interest -100.00 give 9900.00.
        edAmount->setText(MoneyText(t->Principal + t->Interest));
        edProfitOrLoss->setText(MoneyText(t->Interest));
    } else {
        fillAccounts(selMoneyAcct, selCashInAcct, nullptr);
        TakeOwnTrans(std::make_unique<TMoneywithdraw>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

void TMoneyRedeemDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    selMoneyAcct->SetKey(DefAcctId);
    selCashInAcct->SetKey(0);
    edAmount->SetValue(0);
    edProfitOrLoss->SetValue(0);
    // Has to follow the SetKey of the product, since it reads the chosen account.
    OfferPrincipal();
}

// Principal and received amount must both be above 0. Their difference is not checked, so a
// redemption at a loss passes.
bool TMoneyRedeemDlgFm::Validate()
{
    return TTransDlgFm::Validate() && moneyProductAccountsAgree(selMoneyAcct, selCashInAcct)
           && AmountGivenPlain(edCost, QStringLiteral("请输入赎回本金"), QStringLiteral("赎回本金不能为零和负数"), false)
           && AmountGivenPlain(edAmount, QStringLiteral("请输入实际收回金额"), QStringLiteral("实际收回金额不能为零和负数"), false);
}

// Works from the texts of the two amounts and does not read the disabled profit edit, which is
// there for display.
void TMoneyRedeemDlgFm::ControlsToTrans()
{
    auto *t = dynamic_cast<TCashwithdraw *>(Trans);
    if (!t)
        return;
    // The profit is the received amount less the principal, exactly.
    fillWithdrawal(t, selMoneyAcct->Key(), selCashInAcct->Key(), EditMoney(edCost->text()),
                   EditMoney(edAmount->text()) - EditMoney(edCost->text()));
}
