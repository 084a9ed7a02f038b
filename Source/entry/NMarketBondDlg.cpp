/*
 * One dialog class serves seven kinds of bond entry: transfer in and out, purchase, sale,
 * maturity, early encashment and interest. The constructor creates just the controls its kind
 * needs and leaves the other pointers null, so later code tests a pointer before using it.
 * Transfers are stored in a TAcctBalaAdjust, the other kinds in a TStockTrans. The bond account
 * decides the currency, which in turn decides the bonds and money accounts offered. AmountDirty
 * links the edits to the computed amount: a changed input sets it, and leaving the edit recomputes
 * or shifts the amount and clears it.
 */
#include "NMarketBondDlg.h"
#include "EntryCheck.h"

#include "EntryDialogs.h"
#include "EntryKit.h"
#include "TransDlgFactory.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"

#include "AcctType.h"
#include "BussAccountUT.h"
#include "StockInOut.h"
#include "StockTrans.h"
#include "TransType.h"

#include "FillDropDown.h"

#include "tvDatetimePicker.h"

#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <functional>

using namespace entrykit;

namespace {

// Cash, current, credit card, cheque, stock, treasury bond, open fund, foreign exchange.
constexpr TKindSet NMarketBondMoneyAcctKinds = KindSet({1, 2, 3, 4, 8, 9, 10, 12});

// Runs Enter when the edit gets the focus and Exit when it loses it (before the edit's own handling).
class TFocusHooks : public QObject
{
public:
    // The hook is a child of the edit it watches, so it cannot outlive it. Either callback may be
    // empty; eventFilter tests them before the call.
    TFocusHooks(TLsCalcuEdit *Edit, std::function<void()> Enter, std::function<void()> Exit)
        : QObject(Edit), m_edit(Edit), m_enter(std::move(Enter)), m_exit(std::move(Exit))
    {
        Edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == m_edit && Event->type() == QEvent::FocusIn && m_enter)
            m_enter();
        if (Watched == m_edit && Event->type() == QEvent::FocusOut && m_exit)
            m_exit();
        // Returning false lets the edit handle the focus event itself; true would swallow it.
        return false;
    }

private:
    TLsCalcuEdit *m_edit;
    std::function<void()> m_enter;
    std::function<void()> m_exit;
};

// The number an edit holds (group separators ignored); false for an empty or unreadable text.
bool readNumber(const TLsCalcuEdit *Edit, double &Value)
{
    return entrycheck::ReadNumber(Edit->text(), Value);
}

// Shows the edit's number in its display format, which is no change of the figure (no change
// handler runs); an unreadable text stays for the validation.
void reformat(TLsCalcuEdit *Edit)
{
    // Money below the cent stays as typed: shown to the cent it would be saved so.
    double value = 0;
    if (!readNumber(Edit, value) || Edit->BelowTheCent())
        return;
    const QSignalBlocker quiet(Edit);
    Edit->SetValue(value);
}

// Tells a missing figure from a typed 0, so that Validate can give each its own message. Blanks
// alone count as empty.
bool emptyText(const TLsCalcuEdit *Edit) { return Edit->text().trimmed().isEmpty(); }

} // namespace

TNMarketBondDlgFm::TNMarketBondDlgFm(TKind Kind, QWidget *parent) : TTransDlgFm(parent), m_kind(Kind)
{
    const bool deal = Kind == TKind::Buy || Kind == TKind::Sell;
    // The transfers move bonds without money, so they get no money account, and m_selFundAcct
    // stays null for them.
    const bool withMoney = Kind != TKind::In && Kind != TKind::Out;
    TRows rows(RzPanel1());
    m_selAcct = rows.Drop("selAcct", QStringLiteral("债券账户"), false);
    if (withMoney)
        m_selFundAcct = rows.Drop("selFundAcct", QStringLiteral("资金账户"), true);
    m_selCode = rows.Drop("selCode", QStringLiteral("债券名称"), false);
    if (deal || Kind == TKind::Mature || Kind == TKind::CashAhead) {
        // Maturity is entered at the full price and has no separate interest edit. The other kinds
        // with a price take the net price and add the accrued interest from its own edit.
        m_edPrice = rows.Amount("edPrice", Kind == TKind::Mature ? QStringLiteral("全价") : QStringLiteral("净价"));
        m_edPrice->DisplayFormat = QStringLiteral("0.000");
        m_edPrice->SetValue(0);
    }
    if (deal || Kind == TKind::CashAhead)
        m_edInterest = rows.Amount("edInterest", QStringLiteral("应计利息"));
    if (Kind != TKind::Interest)
        m_edQuantity = rows.Amount("edQuantity", QStringLiteral("总面值"));
    if (Kind == TKind::In)
        m_edCost = rows.Money("edCost", QStringLiteral("成本金额"));
    if (deal)
        m_edFee = rows.Money("edFee", QStringLiteral("总费用"));
    // The kinds with a price get the computed m_edCashSum, interest gets the plain m_edInterSum,
    // and the transfers have neither. No kind has both.
    if (deal || Kind == TKind::Mature || Kind == TKind::CashAhead)
        m_edCashSum = rows.Money("edCashSum", QStringLiteral("金额"));
    if (Kind == TKind::Interest)
        m_edInterSum = rows.Money("edInterSum", QStringLiteral("金额"));
    m_selPerson = rows.Drop("selPerson", QStringLiteral("人员"), true);
    rows.Finish();
    BindBaseControls();
    // Chains the tab order through the controls that exist. Null pointers are skipped, so each
    // kind gets an unbroken chain from the date to the description.
    QWidget *previous = edTransDate();
    for (QWidget *next : std::initializer_list<QWidget *>{m_selAcct, m_selFundAcct, m_selCode, m_edPrice, m_edInterest,
                                                          m_edQuantity, m_edCost, m_edFee, m_edCashSum, m_edInterSum,
                                                          m_selPerson, edDescription()}) {
        if (next) {
            setTabOrder(previous, next);
            previous = next;
        }
    }

    m_selAcct->OnAddNew = [this](QObject *, int &NewId, bool &Show) {
        // Without MainCtrl, or when no account was created, the id is not positive: Show turns
        // false and the current choice stays.
        const int id = MainCtrl ? MainCtrl->AddNewAccountOfKind(m_selAcct, atNMarketDebt, 0, false) : -1;
        Show = id > 0;
        if (Show) {
            NewId = id;
            m_selAcct->SetKey(id);
        }
    };
    if (m_selFundAcct)
        AttachAcctAddNew(m_selFundAcct, 1);
    AttachDictAddNew(m_selPerson, QStringLiteral("FAMILY"));
    // A transfer in may name a bond never held; the purchase attaches its add-new with the list.
    if (Kind == TKind::In)
        AttachDictAddNew(m_selCode, QStringLiteral("NMarketBond"));
    m_selAcct->OnCloseUp = [this](QObject *) { selAcctCloseUp(); };

    // The live amount of the kinds that compute one.
    if (m_edCashSum) {
        // Typing in the amount itself does not set AmountDirty, so a figure corrected by hand
        // stands until price, interest or face value changes. Merely tabbing through these edits
        // does not recompute it.
        for (TLsCalcuEdit *edit : {m_edPrice, m_edInterest, m_edQuantity}) {
            if (!edit)
                continue;
            edit->OnChange = [this](QObject *) { AmountDirty = true; };
            m_hooks.push_back(new TFocusHooks(edit, {}, [this, edit] {
                if (AmountDirty)
                    RecalcCashSum();
                reformat(edit);
            }));
        }
        m_hooks.push_back(new TFocusHooks(m_edCashSum, {}, [this] { reformat(m_edCashSum); }));
    }
    if (m_edFee) {
        // The fee is kept out of the loop above because it shifts the existing amount by the
        // difference instead of computing it anew, which preserves a correction made by hand.
        m_edFee->OnChange = [this](QObject *) { AmountDirty = true; };
        m_hooks.push_back(new TFocusHooks(m_edFee, [this] { edFeeEnter(); }, [this] {
            edFeeExit();
            reformat(m_edFee);
        }));
    }
    for (TLsCalcuEdit *edit : {m_edCost, m_edInterSum})
        if (edit)
            m_hooks.push_back(new TFocusHooks(edit, {}, [edit] { reformat(edit); }));
    // Applies to the two transfers. Where there is a computed amount, the face value already has
    // its hook from the loop above.
    if (!m_edCashSum && m_edQuantity)
        m_hooks.push_back(new TFocusHooks(m_edQuantity, {}, [this] { reformat(m_edQuantity); }));
}

// Runs while the edits still exist, as they go down later with the base class. Deleting a hook
// takes it off its parent edit and ends its event filtering, so the edit does not delete it a
// second time.
TNMarketBondDlgFm::~TNMarketBondDlgFm()
{
    // The edits lose the focus while the form goes down; their handlers must not reach it then.
    qDeleteAll(m_hooks);
}

int TNMarketBondDlgFm::BondCurrency() const
{
    const int acct = m_selAcct->Key();
    // The transfers take the account's own currency; the others the dictionary's first.
    if (m_kind != TKind::In && m_kind != TKind::Out) {
        bool ok = false;
        // A text that is no whole number leaves ok false, and the account's own currency is used
        // instead.
        const int dictionary = GetAcctCurrType(acct).trimmed().toInt(&ok);
        if (ok)
            return dictionary;
    }
    return GetAcctCurrency(acct, false);
}

// Refills the bond list and the money accounts for the chosen bond account and selects
// KeepObjectId, where 0 means no bond. It reads m_selAcct, m_editing and the m_edited fields, so
// these must be set before the call.
void TNMarketBondDlgFm::FillBondLists(int KeepObjectId)
{
    const int acct = m_selAcct->Key();
    const int currency = BondCurrency();
    // A purchase may name any bond in the currency, but only once a bond account of the right type
    // is chosen. Otherwise the list is emptied and its add-new handler removed, so that no bond
    // can be created from there.
    if (m_kind == TKind::Buy) {
        std::unique_ptr<TStdAcct> account = acct > 0 ? TStdAcct::CreateByID(acct) : nullptr;
        if (account && account->AcctType == atNMarketDebt) {
            FillDebtObjDropDown(currency, m_selCode);
            AttachDictAddNew(m_selCode, QStringLiteral("NMarketBond"));
        } else {
            ClearDropDownList(m_selCode);
            m_selCode->OnAddNew = {};
        }
    } else if (m_kind == TKind::In) {
        FillDebtObjDropDown(currency, m_selCode);
    } else {
        // The remaining kinds need a bond the account holds. The kept id is passed along because
        // an edited sale may have used up the holding.
        FillHeldDebtObjDropDown(currency, KeepObjectId, m_selCode, acct);
    }
    m_selCode->SetKey(KeepObjectId);
    if (!m_selFundAcct)
        return;
    // An edited entry keeps its money account while that has the bond account's currency.
    int include = -1;
    if (m_editing && m_editedMoneyAcct > 0) {
        std::unique_ptr<TStdAcct> money = TStdAcct::CreateByID(m_editedMoneyAcct);
        if (money && money->CurrType == currency)
            include = m_editedMoneyAcct;
    }
    // The chosen key is read before the list is refilled and set again afterwards.
    const int kept = m_selFundAcct->Key();
    FillAcctDropDown(NMarketBondMoneyAcctKinds, 0, m_selFundAcct, 1, QStringLiteral(",%1,").arg(currency), include);
    m_selFundAcct->SetKey(kept);
}

void TNMarketBondDlgFm::selAcctCloseUp()
{
    // Going back to the account the edited entry came with brings its bond back; with another
    // account the bond choice starts empty.
    const bool own = m_editing && m_selAcct->Key() == m_editedAcct;
    FillBondLists(own ? m_editedObject : 0);
}

// Computes the amount from prices quoted per 100 of face value. For face 10000, price 101.5,
// interest 1.2 and fee 5, the base is 10000 * 102.7 / 100 = 10270; a purchase shows 10275.00 and a
// sale 10265.00. If an input cannot be read, it returns early and AmountDirty stays set, so
// leaving one of the inputs later tries again.
void TNMarketBondDlgFm::RecalcCashSum()
{
    if (!m_edCashSum)
        return;
    double face = 0, price = 0, interest = 0, fee = 0;
    if (!readNumber(m_edQuantity, face) || !readNumber(m_edPrice, price))
        return;
    if (m_edInterest && !readNumber(m_edInterest, interest))
        return;
    if (m_edFee && !readNumber(m_edFee, fee))
        return;
    double amount = face * (price + interest) / 100;
    switch (m_kind) {
    case TKind::Buy: amount += fee; break;
    case TKind::Sell: amount -= fee; break;
    default: break;
    }
    // A sale's negative amount is shown for the validation to refuse; the others keep theirs.
    if (amount >= 0 || m_kind == TKind::Sell)
        m_edCashSum->setText(RoundCents(amount).toString(2));
    AmountDirty = false;
}

// Remembers the fee as it was before typing, for edFeeExit to take the difference from. An
// unreadable fee counts as 0.
void TNMarketBondDlgFm::edFeeEnter()
{
    double fee = 0;
    FeeOnEnter = readNumber(m_edFee, fee) ? Currency::fromDouble(fee) : Currency();
}

// Moves the amount by the change in the fee. With an amount of 1000.00 and a fee raised from 5 to
// 8, a purchase goes to 1003.00 and a sale to 997.00. Nothing happens when no input changed or the
// fee is unreadable or negative.
void TNMarketBondDlgFm::edFeeExit()
{
    double fee = 0;
    if (!AmountDirty || !readNumber(m_edFee, fee) || fee < 0)
        return;
    const Currency shift = Currency::fromDouble(fee) - FeeOnEnter;
    const Currency amount = EditMoney(m_edCashSum->text());
    const Currency shifted = m_kind == TKind::Buy ? amount + shift : amount - shift;
    // A result of 0 or below is not shown. AmountDirty then stays set, and leaving price, interest
    // or face value computes the amount in full.
    if (shifted > Currency()) {
        m_edCashSum->setText(shifted.toString(2));
        AmountDirty = false;
    }
}

void TNMarketBondDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    // Must be cleared before FillBondLists, which would otherwise still offer the money account of
    // the entry edited before.
    m_editing = false;
    m_selAcct->SetKey(DefAcctId);
    FillBondLists(0);
    if (m_selFundAcct)
        m_selFundAcct->SetKey(LastFundAcctId);
    // FillBondLists(0) has just cleared the bond, so the one from the last save is chosen after
    // it.
    m_selCode->SetKey(DefObjectId);
    for (TLsCalcuEdit *edit : {m_edPrice, m_edInterest, m_edQuantity, m_edFee, m_edCashSum, m_edCost, m_edInterSum})
        if (edit)
            edit->SetValue(0);
    m_selPerson->SetKey(0);
    // Comes last, because setting the values above can run the change handlers that set the flag.
    AmountDirty = false;
}

int TNMarketBondDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, m_selPerson);
    if (ATrans) {
        auto *adjust = dynamic_cast<TAcctBalaAdjust *>(ATrans);
        auto *deal = dynamic_cast<TStockTrans *>(ATrans);
        const bool transfer = m_kind == TKind::In || m_kind == TKind::Out;
        // A transfer dialog needs a TAcctBalaAdjust and the other kinds a TStockTrans. A mismatch
        // ends with -1 before Trans or the editing state is touched.
        if (transfer ? !adjust : !deal)
            return -1;
        Trans = ATrans;
        // The editing state is recorded before the lists are filled, since FillBondLists uses it
        // to keep the entry's money account on offer.
        m_editing = true;
        m_editedAcct = adjust ? adjust->AcctID : deal->SecuAcct;
        m_editedObject = adjust ? adjust->ObjectID : deal->ObjectID;
        m_editedMoneyAcct = deal ? deal->CashAcct : 0;
        FillAcctDropDown(KindSet({atNMarketDebt}), 0, m_selAcct, 3, QString(), m_editedAcct);
        DefAcctId = m_editedAcct;
        m_selAcct->SetKey(m_editedAcct);
        FillBondLists(m_editedObject);
        if (m_selFundAcct)
            m_selFundAcct->SetKey(m_editedMoneyAcct);
        m_selCode->SetKey(m_editedObject);
        if (adjust) {
            m_edQuantity->SetValue(adjust->GetQuantity().toDouble());
            if (m_edCost)
                m_edCost->SetValue(adjust->GetCost().toDouble());
        } else {
            if (m_edPrice)
                m_edPrice->SetValue(deal->Price);
            if (m_edInterest)
                m_edInterest->SetValue(deal->Commission.toDouble());
            if (m_edQuantity)
                m_edQuantity->SetValue(deal->GetQuantity().toDouble());
            if (m_edCashSum)
                m_edCashSum->SetValue(deal->GetAmount().toDouble());
            if (m_edInterSum)
                m_edInterSum->SetValue(deal->GetAmount().toDouble());
            if (m_edFee)
                m_edFee->SetValue(deal->TotalFee.toDouble());
        }
        m_selPerson->SetKey(ATrans->PersonID);
        // Loading the figures must not count as a change. Otherwise leaving an edit would replace
        // the stored amount with a computed one, even where the two were meant to differ.
        AmountDirty = false;
    } else {
        FillAcctDropDown(KindSet({atNMarketDebt}), 0, m_selAcct, 3, QString(), -1);
        // A new entry gets a transaction of the type that belongs to the kind, held through
        // TakeOwnTrans. ResetForNew needs it in place to clear it.
        switch (m_kind) {
        case TKind::In: TakeOwnTrans(std::make_unique<TNMarketBondIn>(Mode)); break;
        case TKind::Out: TakeOwnTrans(std::make_unique<TNMarketBondOut>(Mode)); break;
        case TKind::Buy: TakeOwnTrans(std::make_unique<TNMarketBondBuy>(Mode)); break;
        case TKind::Sell: TakeOwnTrans(std::make_unique<TNMarketBondSell>(Mode)); break;
        case TKind::Mature: TakeOwnTrans(std::make_unique<TNMarketBondMature>(Mode)); break;
        case TKind::CashAhead: TakeOwnTrans(std::make_unique<TNMarketBondCashAhead>(Mode)); break;
        case TKind::Interest: TakeOwnTrans(std::make_unique<TNMarketBondInterest>(Mode)); break;
        }
        ResetForNew();
    }
    return ShowModal();
}

// Checks the controls roughly in form order and stops at the first refusal, with the focus target
// passed along. Edits the kind does not have are skipped by their null pointers.
bool TNMarketBondDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (m_selAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择一个债券账户"), m_selAcct);
    // The money account is optional; currencies are compared only when one is chosen.
    if (m_selFundAcct && m_selFundAcct->Key() > 0) {
        // A foreign-exchange account counts as currency 0 and passes.
        const int bond = GetAcctCurrency(m_selAcct->Key(), false);
        const int money = GetAcctCurrency(m_selFundAcct->Key(), false);
        if (bond != 0 && money != 0 && bond != money)
            return Refuse(QStringLiteral("账户的币种不一样，不能保存"), m_selFundAcct);
    }
    if (m_selCode->Key() <= 0)
        return Refuse(QStringLiteral("请选择一种债券"), m_selCode);
    const auto money = [](const TLsCalcuEdit *Edit) { return EditMoney(Edit->text()); };
    if (m_edPrice) {
        if (emptyText(m_edPrice))
            return Refuse(QStringLiteral("请输入全价"), m_edPrice);
        if (money(m_edPrice) <= Currency())
            return Refuse(QStringLiteral("全价不能为零和负数"), m_edPrice);
    }
    if (m_edInterest) {
        if (emptyText(m_edInterest))
            return Refuse(QStringLiteral("请输入应计利息"), m_edInterest);
        if (money(m_edInterest) < Currency())
            return Refuse(QStringLiteral("应计利息不能为负数"), m_edInterest);
    }
    // A transfer in ends here with its own messages. The face value must be above 0, while a cost
    // of 0 is accepted.
    if (m_kind == TKind::In) {
        if (emptyText(m_edQuantity))
            return Refuse(QStringLiteral("请输入面值"), m_edQuantity);
        if (money(m_edQuantity) <= Currency())
            return Refuse(QStringLiteral("面值不能为零或负数"), m_edQuantity);
        if (emptyText(m_edCost))
            return Refuse(QStringLiteral("请输入成本金额"), m_edCost);
        if (money(m_edCost) < Currency())
            return Refuse(QStringLiteral("成本金额不能为负数"), m_edCost);
        return true;
    }
    if (m_edQuantity) {
        if (emptyText(m_edQuantity))
            return Refuse(QStringLiteral("请输入总面值"), m_edQuantity);
        if (money(m_edQuantity) <= Currency())
            return Refuse(QStringLiteral("总面值不能为零和负数"), m_edQuantity);
    }
    // The amount received or paid; maturity and early encashment accept 0.
    TLsCalcuEdit *amount = m_edCashSum ? m_edCashSum : m_edInterSum;
    if (amount) {
        if (emptyText(amount))
            return Refuse(QStringLiteral("请输入金额"), amount);
        const bool zeroAllowed = m_kind == TKind::Mature || m_kind == TKind::CashAhead;
        if (zeroAllowed && money(amount) < Currency())
            return Refuse(QStringLiteral("金额不能为负数"), amount);
        // Purchase, sale and interest need an amount above 0. This is also where a sale whose fee
        // exceeds its proceeds is refused.
        if (!zeroAllowed && money(amount) <= Currency())
            return Refuse(QStringLiteral("金额不能为零和负数"), amount);
    }
    if (m_edFee) {
        if (emptyText(m_edFee))
            return Refuse(QStringLiteral("请输入总费用"), m_edFee);
        // A sale takes any fee, a negative one too.
        if (m_kind == TKind::Buy && money(m_edFee) < Currency())
            return Refuse(QStringLiteral("总费用不能为负数"), m_edFee);
    }
    return true;
}

// Writes the controls into whichever of the two transaction types Trans holds. Fields without an
// edit in this kind keep their value; an interest entry, for example, leaves price and face value
// alone.
void TNMarketBondDlgFm::ControlsToTrans()
{
    const int acct = m_selAcct->Key();
    const int object = m_selCode->Key();
    const int person = qMax(0, m_selPerson->Key());
    if (auto *adjust = dynamic_cast<TAcctBalaAdjust *>(Trans)) {
        adjust->SetAcct(acct);
        adjust->ObjectID = object;
        adjust->SetQuantity(EditMoney(m_edQuantity->text()));
        if (m_edCost)
            adjust->SetCost(EditMoney(m_edCost->text()));
        adjust->PersonID = person;
    } else if (auto *deal = dynamic_cast<TStockTrans *>(Trans)) {
        deal->SetSecuAcct(acct);
        deal->ObjectID = object;
        if (m_edPrice)
            deal->Price = EditMoney(m_edPrice->text()).toDouble();
        if (m_edQuantity)
            deal->SetQuantity(EditMoney(m_edQuantity->text()));
        // Each kind stored as a TStockTrans has exactly one of the two amount edits, so the
        // pointer used here is not null. The same kinds have m_selFundAcct, which is why it is
        // read below without a test.
        deal->SetAmount(EditMoney((m_edCashSum ? m_edCashSum : m_edInterSum)->text()));
        if (m_edFee)
            deal->TotalFee = EditMoney(m_edFee->text());
        // The accrued interest of a bond deal rides in the commission.
        if (m_edInterest)
            deal->Commission = EditMoney(m_edInterest->text());
        deal->PersonID = person;
        deal->CashAcct = qMax(0, m_selFundAcct->Key());
        // Only the kinds with a money account update this, so a saved transfer does not disturb
        // the preselection. Saving without a money account stores 0, and the next new entry starts
        // with none.
        LastFundAcctId = deal->CashAcct;
    }
    // Remembered for both transaction types; ResetForNew preselects this bond for the next entry.
    DefObjectId = object;
}

// Ties each of the seven transaction types to a function that creates its dialog. Nothing is built
// here; a dialog comes into being when its function is called. A further kind needs a line here as
// well as its cases in the constructor and in Execute.
void RegisterNMarketBondDialogs()
{
    RegisterTransDialog(TTT_NMarketBondIn, [] { return new TNMarketBondInDlgFm; });
    RegisterTransDialog(TTT_NMarketBondOut, [] { return new TNMarketBondOutDlgFm; });
    RegisterTransDialog(TTT_NMarketBondBuy, [] { return new TNMarketBondBuyDlgFm; });
    RegisterTransDialog(TTT_NMarketBondSell, [] { return new TNMarketBondSellDlgFm; });
    RegisterTransDialog(TTT_NMarketBondMature, [] { return new TNMarketBondMatureDlgFm; });
    RegisterTransDialog(TTT_NMarketBondCashAhead, [] { return new TNMarketBondCashAheadDlgFm; });
    RegisterTransDialog(TTT_NMarketInterest, [] { return new TNMarketBondInterestDlgFm; });
}
