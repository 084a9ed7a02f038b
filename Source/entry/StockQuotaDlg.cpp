/*
 * Runs one entry form for four kinds of stock deal, with m_kind choosing the captions, the list of
 * securities, the amount rule and the checks. Execute either loads a given transaction into the
 * controls or creates an own one of the matching class and resets the form, then shows it modally.
 * Validate tests what was typed and ControlsToTrans copies it into Trans. FillLists depends on the
 * account chosen and on the m_editing and m_edited values, so these have to be set before it runs.
 * DefAcctId, DefObjectId and LastFundAcctId carry the choices over to the next new entry.
 */
#include "StockQuotaDlg.h"

#include "EntryDialogs.h"
#include "StockDlgCommon.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "tvDatetimePicker.h"

#include "StockTrans.h"
#include "Subscription.h"

#include "FillDropDown.h"
#include "tvUtils.h"

#include <QLabel>
#include <QLineEdit>

using namespace stockdlg;

namespace {

// X positions and width in pixels of the two label and edit columns. The panel width follows from
// them: 314 + 130 + 14 = 458, which leaves the right margin equal to the left one.
constexpr int StockQuotaCol1Label = 14, StockQuotaCol1Edit = 92, StockQuotaCol2Label = 236, StockQuotaCol2Edit = 314, StockQuotaEditW = 130;

} // namespace

// Builds every control in code and then wires the handlers by kind. m_edFee is created for
// OrderBuy alone and stays null otherwise, so code shared by the kinds has to test it or the kind
// before using it.
TStockPriceDlgFm::TStockPriceDlgFm(TKind Kind, QWidget *parent) : TStockDlgFm(parent), m_kind(Kind)
{
    const bool order = Kind == TKind::OrderBuy;
    const QString money = order ? QStringLiteral("0.00") : QStringLiteral("0.000");
    QWidget *p = RzPanel1();
    p->resize(StockQuotaCol2Edit + StockQuotaEditW + 14, 206);
    // The width passed is 314 + 130 - 92 = 352, from the left edge of the first edit column to the
    // right edge of the second.
    AddBaseControls(p, 14, 174, StockQuotaCol2Edit + StockQuotaEditW - StockQuotaCol1Edit);
    AddStockLabel(p, "lbInvestAcct", QStringLiteral("证券账户"), StockQuotaCol2Label, 14);
    m_selInvestAcct = AddStockDropDown(p, "selInvestAcct", StockQuotaCol2Edit, 14, StockQuotaEditW);
    AddStockLabel(p, "lbCode", QStringLiteral("证券代码"), StockQuotaCol1Label, 46);
    m_selCode = AddStockDropDown(p, "selCode", StockQuotaCol1Edit, 46, StockQuotaEditW);
    AddStockLabel(p, "lbFundAcct", QStringLiteral("资金账户"), StockQuotaCol2Label, 46);
    m_selFundAcct = AddStockDropDown(p, "selFundAcct", StockQuotaCol2Edit, 46, StockQuotaEditW);
    const QString priceLabel = Kind == TKind::BuyNew || order ? QStringLiteral("价格") : QStringLiteral("价格/债券全价");
    const QString quantityLabel = order ? QStringLiteral("数量") : QStringLiteral("数量/总面值");
    AddStockLabel(p, "lbPrice", priceLabel, StockQuotaCol1Label, 78);
    m_edPrice = AddCalcEdit(p, "edPrice", StockQuotaCol1Edit, 78, StockQuotaEditW, money, order ? 0 : 12);
    AddStockLabel(p, "lbQuantity", quantityLabel, StockQuotaCol2Label, 78);
    m_edQuantity = AddCalcEdit(p, "edQuantity", StockQuotaCol2Edit, 78, StockQuotaEditW, order ? QStringLiteral("0.00") : QStringLiteral("0"),
                               order ? 0 : 8);
    // An application puts the fee in the left column and moves the total to the right one; the
    // other kinds have no fee, so their amount takes the left place.
    if (order) {
        AddStockLabel(p, "lbFee", QStringLiteral("费用"), StockQuotaCol1Label, 110);
        m_edFee = AddCalcEdit(p, "edFee", StockQuotaCol1Edit, 110, StockQuotaEditW, QStringLiteral("0.00"));
        m_edFee->Cents = true;
        AddStockLabel(p, "lbCashSum", QStringLiteral("总金额"), StockQuotaCol2Label, 110);
        m_edCashSum = AddCalcEdit(p, "edCashSum", StockQuotaCol2Edit, 110, StockQuotaEditW, QStringLiteral("0.00"));
    } else {
        AddStockLabel(p, "lbCashSum", QStringLiteral("金额"), StockQuotaCol1Label, 110);
        m_edCashSum = AddCalcEdit(p, "edCashSum", StockQuotaCol1Edit, 110, StockQuotaEditW, QStringLiteral("0.00"), 12);
    }
    m_edCashSum->Cents = true;
    AddStockLabel(p, "lbPerson", QStringLiteral("人员"), StockQuotaCol1Label, 142);
    m_selPerson = AddStockDropDown(p, "selPerson", StockQuotaCol1Edit, 142, StockQuotaEditW);
    // Money account and person may stay unchosen; ControlsToTrans then stores 0 for them.
    m_selFundAcct->AllowNone = true;
    m_selPerson->AllowNone = true;
    BindBaseControls();
    // setTabOrder links one pair at a time, so prev has to advance after each call or the chain
    // breaks. The fee is linked between quantity and total only where it exists.
    QWidget *prev = edTransDate();
    for (QWidget *next : std::initializer_list<QWidget *>{m_selInvestAcct, m_selCode, m_selFundAcct, m_edPrice, m_edQuantity})
        setTabOrder(prev, next), prev = next;
    if (m_edFee)
        setTabOrder(prev, m_edFee), prev = m_edFee;
    for (QWidget *next : std::initializer_list<QWidget *>{m_edCashSum, m_selPerson, edDescription()})
        setTabOrder(prev, next), prev = next;

    m_selInvestAcct->OnAddNew = [this](QObject *, int &NewId, bool &Show) {
        // Without a MainCtrl the id is -1. Show then turns false, and both NewId and the current
        // choice stay untouched.
        const int id = MainCtrl ? MainCtrl->AddNewAccountOfKind(m_selInvestAcct, 8, 0, false) : -1;
        Show = id > 0;
        if (Show) {
            NewId = id;
            m_selInvestAcct->SetKey(id);
        }
    };
    AttachAcctAddNew(m_selFundAcct, 1);
    AttachDictAddNew(m_selPerson, QStringLiteral("FAMILY"));
    // An application recomputes its total whenever one of the figures is left. The other kinds
    // recompute only after a real change of price or quantity, so an amount typed by hand survives
    // tabbing through the two edits.
    if (order) {
        // The total follows on leaving any of the four figures.
        for (TLsCalcuEdit *edit : {m_edPrice, m_edQuantity, m_edFee, m_edCashSum})
            OnExit(edit, [this] { edCashSumExit(); });
    } else {
        m_selInvestAcct->OnCloseUp = [this](QObject *) { selInvestAcctCloseUp(); };
        for (TLsCalcuEdit *edit : {m_edPrice, m_edQuantity}) {
            // The change is only noted here; the product is formed on leaving the edit, not at
            // each keystroke.
            edit->OnChange = [this](QObject *) { AmountDirty = true; };
            OnExit(edit, [this] {
                if (AmountDirty)
                    RecalcCashSum();
            });
        }
        OnExit(m_edCashSum, {});
    }
}

TStockPriceDlgFm::~TStockPriceDlgFm() = default;

// Refills the security and money account lists for the account now selected, so that account's key
// must be set first. KeepObjectId is the security to select afterwards, 0 for none.
void TStockPriceDlgFm::FillLists(int KeepObjectId)
{
    const int acct = m_selInvestAcct->Key();
    const TStockAcctInfo info = LoadStockAcct(acct);
    if (HeldOnly()) {
        FillHeldSecuritiesDropDown(info.SecuAcctType, KeepObjectId, acct, m_selCode, info.CurrType);
    } else if (info.SecuAcctType > 0) {
        // The account is read again when the handler runs, not captured here, so the new security
        // gets the kind of the account selected at that moment.
        m_selCode->OnAddNew = [this](QObject *, int &NewId, bool &Show) {
            NewId = GetSecuAcctKind(m_selInvestAcct->Key());
            Show = MainCtrl && MainCtrl->AddNewDictItem(QStringLiteral("Security"), NewId, m_selCode);
        };
        FillSecuritiesDropDown(info.SecuAcctType, m_selCode, info.CurrType);
    } else {
        // Drops the handler that an earlier account may have installed, since without an account
        // type there is no kind to create a security for.
        m_selCode->OnAddNew = {};
    }
    m_selCode->SetKey(KeepObjectId);
    // Outside an edit 0 is passed, because m_editedMoneyAcct may still hold the account of a
    // transaction edited before.
    FillMoneyAccts(m_selFundAcct, acct, m_editing ? m_editedMoneyAcct : 0);
}

// Going back to the account of the edited transaction brings its security back; another account
// starts without one. With a deal on account 5 and security 40, choosing account 7 passes 0 and
// choosing 5 again passes 40.
void TStockPriceDlgFm::selInvestAcctCloseUp()
{
    const bool own = m_editing && m_selInvestAcct->Key() == m_editedAcct;
    FillLists(own ? m_editedObject : 0);
}

// For a maturity the quantity is a total face value and the price is per 100 of it: 101.5 × 2000 /
// 100 = 2030. The other kinds take the plain product, 10.5 × 200 = 2100.
void TStockPriceDlgFm::RecalcCashSum()
{
    double amount = m_edPrice->Value() * m_edQuantity->Value();
    if (m_kind == TKind::BondMature)
        amount /= 100;
    // A negative amount is left for the validation to refuse.
    if (amount >= 0)
        m_edCashSum->SetValue(amount);
    // From here on the amount belongs to the user until price or quantity changes again.
    AmountDirty = false;
}

// Used for OrderBuy only, as it reads m_edFee. It also runs on leaving the total itself, so once
// account, security, price and quantity are set, a total typed by hand is replaced. For example
// 10.00 × 500 with a fee of 5.00 gives 5005.00.
void TStockPriceDlgFm::edCashSumExit()
{
    if (m_selInvestAcct->Key() <= 0 || m_selCode->Key() <= 0 || m_edPrice->Value() <= 0 || m_edQuantity->Value() <= 0)
        return;
    const Currency total = Currency::fromDouble(m_edPrice->Value() * m_edQuantity->Value()) + EditMoney(m_edFee->text());
    m_edCashSum->setText(total.toString(2));
}

void TStockPriceDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    // Cleared before FillLists, which would otherwise still pass the money account of the edited
    // transaction.
    m_editing = false;
    // The account comes first because FillLists reads it; the money account and security are set
    // after their lists have been refilled.
    m_selInvestAcct->SetKey(DefAcctId);
    FillLists(0);
    m_selFundAcct->SetKey(LastFundAcctId);
    m_selCode->SetKey(DefObjectId);
    // The application keeps its fee for the next entry.
    for (TLsCalcuEdit *edit : {m_edPrice, m_edQuantity, m_edCashSum})
        edit->SetValue(0);
    m_selPerson->SetKey(0);
    // Has to come last, as setting price and quantity to 0 above can raise the flag through
    // OnChange.
    AmountDirty = false;
}

// Returns -1 without showing the form when ATrans is not of the class this kind works on;
// otherwise returns the result of ShowModal. A null ATrans means a new entry.
int TStockPriceDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, m_selPerson);
    if (ATrans) {
        int acct = 0, object = 0, moneyAcct = 0;
        double price = 0;
        Currency quantity, amount;
        // Applications and the other kinds are reached through different classes, so their values
        // are first gathered in common locals and the controls are filled in one place below.
        if (m_kind == TKind::OrderBuy) {
            auto *t = dynamic_cast<TFinanceOrderBuy *>(ATrans);
            if (!t)
                return -1;
            acct = t->SecuAcct, object = t->ObjectID, moneyAcct = t->CashAcct, price = t->Price;
            quantity = t->Quantity, amount = t->GetAmount();
            m_edFee->setText(t->TotalFee.toString(2));
        } else {
            auto *t = dynamic_cast<TStockTrans *>(ATrans);
            if (!t)
                return -1;
            acct = t->SecuAcct, object = t->ObjectID, moneyAcct = t->CashAcct, price = t->Price;
            quantity = t->GetQuantity(), amount = t->GetAmount();
        }
        Trans = ATrans;
        // The edit state has to be complete before FillLists, which reads m_editing and
        // m_editedMoneyAcct.
        m_editing = true;
        m_editedAcct = acct;
        m_editedObject = object;
        m_editedMoneyAcct = moneyAcct;
        FillStockAccts(m_selInvestAcct, acct);
        // A new entry made after this edit starts on the same account, since ResetForNew selects
        // DefAcctId.
        DefAcctId = acct;
        m_selInvestAcct->SetKey(acct);
        FillLists(object);
        m_selCode->SetKey(object);
        m_edPrice->SetValue(price);
        m_edQuantity->SetValue(quantity.toDouble());
        m_edCashSum->setText(amount.toString(2));
        m_selPerson->SetKey(ATrans->PersonID);
        m_selFundAcct->SetKey(moneyAcct);
        // Loading price and quantity can count as a change. Without this, merely leaving one of
        // them would overwrite the saved amount with the product.
        AmountDirty = false;
    } else {
        FillStockAccts(m_selInvestAcct, -1);
        // The class created must match the cast in ControlsToTrans for the same kind, or the typed
        // values would not reach the transaction.
        switch (m_kind) {
        case TKind::Quota: TakeOwnTrans(std::make_unique<TStockQuota>(Mode)); break;
        case TKind::BuyNew: TakeOwnTrans(std::make_unique<TStockBuyNew>(Mode)); break;
        case TKind::BondMature: TakeOwnTrans(std::make_unique<TStockBondMature>(Mode)); break;
        case TKind::OrderBuy: TakeOwnTrans(std::make_unique<TStockOrderBuy>(TTransTableKind(Mode))); break;
        }
        // Runs after TakeOwnTrans because it also clears the transaction held in Trans.
        ResetForNew();
    }
    return ShowModal();
}

// Checks from the general to the special and stops at the first failure, handing Refuse the
// message and the control concerned. Price and quantity must be positive for every kind; the
// amount rule depends on the kind.
bool TStockPriceDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (!CheckAccounts())
        return false;
    if (m_selCode->Key() <= 0)
        return Refuse(QStringLiteral("请选择证券代码"), m_selCode);
    const auto empty = [](const TLsCalcuEdit *Edit) { return Edit->text().trimmed().isEmpty(); };
    const auto money = [](const TLsCalcuEdit *Edit) { return EditMoney(Edit->text()); };
    if (empty(m_edPrice))
        return Refuse(QStringLiteral("请输入单价"), m_edPrice);
    if (money(m_edPrice) <= Currency())
        return Refuse(QStringLiteral("单价不能为零和负数"), m_edPrice);
    if (empty(m_edQuantity))
        return Refuse(QStringLiteral("请输入数量"), m_edQuantity);
    if (money(m_edQuantity) <= Currency())
        return Refuse(QStringLiteral("数量不能为零和负数"), m_edQuantity);
    switch (m_kind) {
    case TKind::Quota:
        if (empty(m_edCashSum))
            return Refuse(QStringLiteral("请输入金额"), m_edCashSum);
        if (money(m_edCashSum) <= Currency())
            return Refuse(QStringLiteral("金额不能为零和负数"), m_edCashSum);
        break;
    // Unlike a rights issue, newly issued shares may be entered with an amount of zero; only a
    // negative one is refused.
    case TKind::BuyNew:
        if (money(m_edCashSum) < Currency())
            return Refuse(QStringLiteral("金额不能负数"), m_edCashSum);
        break;
    case TKind::BondMature:
        if (empty(m_edCashSum))
            return Refuse(QStringLiteral("请输入成本金额"), m_edCashSum);
        if (money(m_edCashSum) <= Currency())
            return Refuse(QStringLiteral("成本金额不能为零和负数"), m_edCashSum);
        break;
    // Fee and total may both be zero here. The question about the generated records comes after
    // all checks, so it is asked only for an entry that would otherwise pass, and answering no
    // keeps the form from being accepted. A new application has TransId 0 and is not asked about.
    case TKind::OrderBuy:
        if (money(m_edFee) < Currency())
            return Refuse(QStringLiteral("费用不能负数"), m_edFee);
        if (money(m_edCashSum) < Currency())
            return Refuse(QStringLiteral("总金额不能负数"), m_edCashSum);
        // Saving an edited application removes what its allotment and refund generated.
        if (TransId != 0 && !AskYesNo(QStringLiteral("修改“申购”记录，会删除“申购确认”操作生成的记录\n是否继续？")))
            return false;
        break;
    }
    return true;
}

// Copies the controls into Trans through the class that fits the kind. It reads the edits as they
// stand and tests nothing, so it relies on Validate having passed.
void TStockPriceDlgFm::ControlsToTrans()
{
    const int acct = m_selInvestAcct->Key();
    const int object = m_selCode->Key();
    // A key below zero, meaning no choice, is stored as 0.
    const int moneyAcct = qMax(0, m_selFundAcct->Key());
    if (m_kind == TKind::OrderBuy) {
        if (auto *t = dynamic_cast<TFinanceOrderBuy *>(Trans)) {
            t->SecuAcct = acct;
            t->ObjectID = object;
            t->CashAcct = moneyAcct;
            t->Price = EditMoney(m_edPrice->text()).toDouble();
            t->Quantity = EditMoney(m_edQuantity->text());
            t->SetAmount(EditMoney(m_edCashSum->text()));
            t->PersonID = qMax(0, m_selPerson->Key());
            t->TotalFee = EditMoney(m_edFee->text());
        }
    } else if (auto *t = dynamic_cast<TStockTrans *>(Trans)) {
        t->SetSecuAcct(acct);
        t->ObjectID = object;
        t->Price = EditMoney(m_edPrice->text()).toDouble();
        t->SetQuantity(EditMoney(m_edQuantity->text()));
        t->SetAmount(EditMoney(m_edCashSum->text()));
        t->PersonID = qMax(0, m_selPerson->Key());
        t->CashAcct = moneyAcct;
    }
    // Remembered for ResetForNew, which offers the same money account and security again in the
    // next entry.
    LastFundAcctId = moneyAcct;
    DefObjectId = object;
}
