/*
 * Dialogs that enter gold purchases, sales and transfers by weight, with a current gold price that
 * new entries update on the way. Execute either loads a given transaction into the controls or
 * takes ownership of a new one and resets the form, and then shows the dialog. Validate checks the
 * controls and ControlsToTrans copies them into Trans. For purchases, sales and transfers in,
 * ControlsToTrans also leaves the price in m_newPrice, so it has to run before AfterSave, which
 * stores that price. SaveUndone relies on the flag AfterSave set to know whether the cached price
 * needs reloading.
 */
#include "GoldDlg.h"

#include "EntryDialogs.h"
#include "EntryKit.h"
#include "TransDlgFactory.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"

#include "DecimalRound.h"
#include "Price.h"
#include "PriceMemory.h"
#include "StockInOut.h"
#include "StockTrans.h"
#include "TransType.h"

#include "FillDropDown.h"

using namespace entrykit;

namespace {
constexpr TKindSet GoldKinds = KindSet({14});
constexpr TKindSet GoldMoneyAcctKinds = KindSet({1, 2, 3});

// A price per gram in ten-thousandths, the nearest, a tie to the even one.
Currency PricePerGram(double Value)
{
    return Currency::fromRaw(qint64(decimalround::halfEvenSteps(Value, 4)));
}

// The refusal is evaluated only when no key above 0 is chosen, and its result becomes the answer,
// so Validate can chain this call with its other tests.
bool goldChosen(shell::TLsDropDownList *Gold)
{
    return Gold->Key() > 0 || RefusePlain(QStringLiteral("请选择一个黄金账户"), Gold);
}

void fillGold(shell::TLsDropDownList *Gold, int Keep)
{
    // An entry without an account (0) is passed on as -1, the same value a new entry gets, so 0
    // never goes out as an account to keep.
    FillAcctDropDown(GoldKinds, 0, Gold, 3, QString(), Keep > 0 ? Keep : -1);
}
} // namespace

// --- the gold price ---------------------------------------------------------------------------------

TGoldPriceDlgFm::TGoldPriceDlgFm(QWidget *parent) : TTransDlgFm(parent) {}

// Reads m_newPrice as ControlsToTrans left it. The false or true of the price's own Save becomes
// the result, so a failed price write is reported like any other failure of this step.
bool TGoldPriceDlgFm::AfterSave()
{
    // Cleared before the early returns; otherwise a flag left by an earlier save would make
    // SaveUndone reload the price although this save never touched it.
    m_priceWritten = false;
    // Only a new entry sets the price; re-saving an old trade must not bring its price back.
    if (TransId > 0 || m_newPrice <= 0)
        return true;
    TGoldPrice price;
    price.MessureQuant = PricePerGram(m_newPrice);
    // Tested again after rounding, because a tiny positive price can vanish: 0.00004 is 0.4 of a
    // ten-thousandth and rounds to 0, and a zero price is not stored.
    if (price.MessureQuant.raw <= 0)
        return true;
    // Set before Save is called, so that SaveUndone reloads the cache even when Save itself fails.
    m_priceWritten = true;
    return price.Save();
}

void TGoldPriceDlgFm::SaveUndone()
{
    // The price cache took the price the undone unit had written.
    if (m_priceWritten && PriceMemory)
        PriceMemory->ReloadObject(TGoldPrice().ObjectID);
    m_priceWritten = false;
}

// --- buy and sell -----------------------------------------------------------------------------------

TGoldTradeDlgFm::TGoldTradeDlgFm(bool Sell, QWidget *parent) : TGoldPriceDlgFm(parent), m_sell(Sell)
{
    // One class serves both directions: m_sell picks the object name, the captions, the sign of
    // the fee and the transaction type, so the two forms differ nowhere else.
    setObjectName(Sell ? QStringLiteral("GoldSellDlgFm") : QStringLiteral("GoldBuyDlgFm"));
    setWindowTitle(Sell ? QStringLiteral("黄金卖出") : QStringLiteral("黄金买入"));
    TRows rows(RzPanel1(), 360, 124);
    edtGoldAcct = rows.Drop("edtGoldAcct", QStringLiteral("黄金账户"), true);
    edtPrice = rows.Amount("edtPrice", Sell ? QStringLiteral("卖出金价（每克）") : QStringLiteral("买入金价（每克）"));
    edtQuality = rows.Amount("edtQuality", Sell ? QStringLiteral("卖出量（克）") : QStringLiteral("买入量（克）"));
    edtFee = rows.Money("edtFee", QStringLiteral("手续费"));
    edtSum = rows.Money("edtSum", QStringLiteral("总金额"));
    // Disabled because the total is derived from price, weight and fee; ControlsToTrans still
    // reads its text as the amount.
    edtSum->setEnabled(false);
    edtOpenCapitalAcct = rows.Drop("edtOpenCapitalAcct", QStringLiteral("资金账户"), true);
    rows.Finish();
    BindBaseControls();
    AttachAcctAddNew(edtOpenCapitalAcct, 1);
    // The total is left out of this loop, since edtPriceChange is what writes it.
    for (TLsCalcuEdit *edit : {edtPrice, edtQuality, edtFee})
        edit->OnChange = [this](QObject *) { edtPriceChange(); };
}

// The product is rounded to cents before the fee is applied. At 480.50 per gram, 10 grams and a
// fee of 5.00, the value is 4805.00: a purchase totals 4810.00 and a sale 4800.00.
void TGoldTradeDlgFm::edtPriceChange()
{
    const Currency fee = EditMoney(edtFee->text());
    const Currency value = RoundCents(edtPrice->Value() * EditMoney(edtQuality->text()).toDouble());
    edtSum->setText(MoneyText(m_sell ? value - fee : value + fee));
}

int TGoldTradeDlgFm::Execute(TStdTransaction *ATrans)
{
    if (ATrans) {
        // A transaction of another type ends the call with -1 before Trans is changed or the
        // dialog shown.
        auto *t = dynamic_cast<TStockTrans *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        fillGold(edtGoldAcct, t->SecuAcct);
        FillAcctDropDown(GoldMoneyAcctKinds, 0, edtOpenCapitalAcct, 1, QString(), t->CashAcct > 0 ? t->CashAcct : -1);
        DefAcctId = t->SecuAcct;
        edtGoldAcct->SetKey(t->SecuAcct);
        // Price is a double, so it is rounded to ten-thousandths before it becomes text.
        edtPrice->setText(MoneyText(PricePerGram(t->Price)));
        edtQuality->setText(MoneyText(t->GetQuantity()));
        edtFee->setText(MoneyText(t->TotalFee));
        // Written after price, weight and fee, so the stored amount is what remains on show even
        // if filling those fields recalculates the total.
        edtSum->setText(MoneyText(t->GetAmount()));
        edtOpenCapitalAcct->SetKey(t->CashAcct);
    } else {
        fillGold(edtGoldAcct, 0);
        FillAcctDropDown(GoldMoneyAcctKinds, 0, edtOpenCapitalAcct, 1, QString(), -1);
        // The new transaction has to be in place before ResetForNew, which clears whatever Trans
        // points to.
        if (m_sell)
            TakeOwnTrans(std::make_unique<TGoldSell>(Mode));
        else
            TakeOwnTrans(std::make_unique<TGoldBuy>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

// The gold account returns to DefAcctId, while the money account goes back to none and the figures
// to zero.
void TGoldTradeDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    edtGoldAcct->SetKey(DefAcctId);
    for (TLsCalcuEdit *edit : {edtPrice, edtQuality, edtFee, edtSum})
        edit->SetValue(0);
    edtOpenCapitalAcct->SetKey(0);
}

bool TGoldTradeDlgFm::Validate()
{
    // The tests run in order and stop at the first refusal, so the user meets one message at a
    // time.
    if (!TTransDlgFm::Validate() || !goldChosen(edtGoldAcct))
        return false;
    if (!SameCurrency(edtGoldAcct, edtOpenCapitalAcct))
        return RefusePlain(QStringLiteral("账户的币种不一样，不能保存"), edtOpenCapitalAcct);
    const QString deal = m_sell ? QStringLiteral("卖出") : QStringLiteral("买入");
    // The last argument tells whether zero is accepted: price and weight must be above zero, while
    // a fee of 0 passes.
    return AmountGivenPlain(edtPrice, QStringLiteral("请输入%1价格").arg(deal), QStringLiteral("%1价格不能为零和负数").arg(deal), false)
           && AmountGivenPlain(edtQuality, QStringLiteral("请输入%1量").arg(deal), QStringLiteral("%1量不能为零和负数").arg(deal), false)
           && AmountGivenPlain(edtFee, QStringLiteral("请输入手续费"), QStringLiteral("手续费不能为负数"), true);
}

void TGoldTradeDlgFm::ControlsToTrans()
{
    // Reset before the cast, so that a mismatched transaction cannot leave an earlier price for
    // AfterSave to store.
    m_newPrice = 0;
    auto *t = dynamic_cast<TStockTrans *>(Trans);
    if (!t)
        return;
    t->SetSecuAcct(qMax(0, edtGoldAcct->Key()));
    t->Price = edtPrice->Value();
    t->SetQuantity(EditMoney(edtQuality->text()));
    t->TotalFee = EditMoney(edtFee->text());
    t->SetAmount(EditMoney(edtSum->text()));
    // A negative key from the list is stored as 0, which Execute reads back as no money account.
    t->CashAcct = qMax(0, edtOpenCapitalAcct->Key());
    m_newPrice = t->Price;
}

// --- gold in ----------------------------------------------------------------------------------------

TGoldInDlgFm::TGoldInDlgFm(QWidget *parent) : TGoldPriceDlgFm(parent)
{
    setObjectName(QStringLiteral("GoldInDlgFm"));
    setWindowTitle(QStringLiteral("黄金划入"));
    TRows rows(RzPanel1(), 360, 124);
    edtInGoldAcct = rows.Drop("edtInGoldAcct", QStringLiteral("划入黄金账户"), true);
    edtQuality = rows.Amount("edtQuality", QStringLiteral("划入重量（克）"));
    edtCost = rows.Money("edtCost", QStringLiteral("划入成本金额"));
    rows.Finish();
    BindBaseControls();
}

// Works on TAcctBalaAdjust, which carries a weight and a cost but no price; the price per gram
// exists only in m_newPrice.
int TGoldInDlgFm::Execute(TStdTransaction *ATrans)
{
    if (ATrans) {
        auto *t = dynamic_cast<TAcctBalaAdjust *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        fillGold(edtInGoldAcct, t->AcctID);
        DefAcctId = t->AcctID;
        edtInGoldAcct->SetKey(t->AcctID);
        edtQuality->setText(MoneyText(t->GetQuantity()));
        edtCost->setText(MoneyText(t->GetCost()));
    } else {
        fillGold(edtInGoldAcct, 0);
        TakeOwnTrans(std::make_unique<TGoldIn>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

void TGoldInDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    edtInGoldAcct->SetKey(DefAcctId);
    edtQuality->SetValue(0);
    edtCost->SetValue(0);
}

bool TGoldInDlgFm::Validate()
{
    // The weight must be above zero, but a cost of 0 is accepted.
    return TTransDlgFm::Validate() && goldChosen(edtInGoldAcct)
           && AmountGivenPlain(edtQuality, QStringLiteral("请输入划入重量"), QStringLiteral("划入重量不能为零和负数"), false)
           && AmountGivenPlain(edtCost, QStringLiteral("请输入划入成本"), QStringLiteral("划入成本不能为负数"), true);
}

void TGoldInDlgFm::ControlsToTrans()
{
    m_newPrice = 0;
    auto *t = dynamic_cast<TAcctBalaAdjust *>(Trans);
    if (!t)
        return;
    t->SetAcct(qMax(0, edtInGoldAcct->Key()));
    const Currency weight = EditMoney(edtQuality->text());
    const Currency cost = EditMoney(edtCost->text());
    t->SetQuantity(weight);
    t->SetCost(cost);
    // The test keeps the division away from a zero weight. 10 grams at a cost of 4800.00 set 480
    // per gram; a cost of 0 gives 0, which AfterSave ignores.
    if (weight.raw > 0)
        m_newPrice = cost.toDouble() / weight.toDouble();
}

// --- gold out ---------------------------------------------------------------------------------------

TGoldOutDlgFm::TGoldOutDlgFm(QWidget *parent) : TTransDlgFm(parent)
{
    setObjectName(QStringLiteral("GoldOutDlgFm"));
    setWindowTitle(QStringLiteral("黄金划出"));
    TRows rows(RzPanel1(), 360, 124);
    edtOutGoldAcct = rows.Drop("edtOutGoldAcct", QStringLiteral("划出黄金账户"), true);
    edtQuality = rows.Amount("edtQuality", QStringLiteral("划出重量（克）"));
    rows.Finish();
    BindBaseControls();
}

int TGoldOutDlgFm::Execute(TStdTransaction *ATrans)
{
    if (ATrans) {
        auto *t = dynamic_cast<TAcctBalaAdjust *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        fillGold(edtOutGoldAcct, t->AcctID);
        DefAcctId = t->AcctID;
        edtOutGoldAcct->SetKey(t->AcctID);
        edtQuality->setText(MoneyText(t->GetQuantity()));
    } else {
        fillGold(edtOutGoldAcct, 0);
        TakeOwnTrans(std::make_unique<TGoldOut>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

void TGoldOutDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    edtOutGoldAcct->SetKey(DefAcctId);
    edtQuality->SetValue(0);
}

bool TGoldOutDlgFm::Validate()
{
    return TTransDlgFm::Validate() && goldChosen(edtOutGoldAcct)
           && AmountGivenPlain(edtQuality, QStringLiteral("请输入划出重量"), QStringLiteral("划出重量不能为零和负数"), false);
}

// Only account and weight are written; no cost is asked for, so none is set here.
void TGoldOutDlgFm::ControlsToTrans()
{
    auto *t = dynamic_cast<TAcctBalaAdjust *>(Trans);
    if (!t)
        return;
    t->SetAcct(qMax(0, edtOutGoldAcct->Key()));
    t->SetQuantity(EditMoney(edtQuality->text()));
}

// Each factory call builds a new dialog without a parent.
void RegisterGoldDialogs()
{
    RegisterTransDialog(TTT_GoldIn, [] { return new TGoldInDlgFm; });
    RegisterTransDialog(TTT_GoldOut, [] { return new TGoldOutDlgFm; });
    RegisterTransDialog(TTT_GoldBuy, [] { return new TGoldBuyDlgFm; });
    RegisterTransDialog(TTT_GoldSell, [] { return new TGoldSellDlgFm; });
}
