/*
 * Runs the entry forms that record household goods bought, sold and counted, and rent received on
 * a major asset. Execute fills the lists, then either points Trans at the given transaction and
 * shows its figures, or takes a new one and resets the form. Validate checks the edits and
 * ControlsToTrans copies them into Trans. For a purchase or a count the item may not exist yet, so
 * ControlsToTrans only stores its ID, price and count; BeforeSave, which must run after it, writes
 * the item and completes the transaction. AfterSave and SaveUndone then bring the lists into line
 * with the outcome.
 */
#include "PracAssetDlg.h"
#include "EntryCheck.h"

#include "EntryDialogs.h"
#include "EntryKit.h"
#include "StockDlgCommon.h"
#include "TransDlgFactory.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "TypedFields.h"

#include "IncExp.h"
#include "PracTrans.h"
#include "PriceMemory.h"
#include "TransObject.h"
#include "TransType.h"

#include "FillDropDown.h"

#include <QComboBox>
#include <QLabel>

using namespace entrykit;

namespace {

// The goods account lists of the purchase, the count and the sale are filled from this set. The
// constructors pass the same 11 to AttachAcctKindAddNew, so a change here has to be made there
// too.
constexpr TKindSet GoodsAcctKinds = KindSet({11});
constexpr TKindSet PayAcctKinds = KindSet({1, 2, 3, 4});
constexpr TKindSet PracAssetAssetAcctKinds = KindSet({7});
// Narrower than PayAcctKinds: an account of kind 4 can pay for goods or receive a sale, but is not
// offered for rent.
constexpr TKindSet RentAcctKinds = KindSet({1, 2, 3});
// Family members and contacts.
constexpr quint8 GoodsPersonKinds = 3;

// The number a text holds (group separators ignored); false when it holds none.
bool numberOf(const QString &Text, double &Value)
{
    return entrycheck::ReadNumber(Text, Value);
}

// The label is placed by its geometry and does not move the row cursor. The caller therefore has
// to advance rows.Y itself, or the next row would lie over the hint. The panel is the label's
// parent and deletes it.
QLabel *hint(QWidget *Panel, const char *Name, const QString &Text, int Y, int Width)
{
    auto *label = new QLabel(Text, Panel);
    label->setObjectName(QLatin1String(Name));
    label->setWordWrap(true);
    label->setGeometry(LabelLeft, Y, Width, 36);
    return label;
}

// An editable box for picking an entry or typing a new name. NoInsert keeps a typed name out of
// the list, which is what lets ListedId tell a new name from a catalogue entry.
QComboBox *typedBox(const char *Name)
{
    auto *box = new QComboBox;
    box->setObjectName(QLatin1String(Name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(16);
    return box;
}

// Replaces the entries and leaves nothing chosen. Signals are blocked so that the refill does not
// look like a change by the user. A QComboBox makes the first entry added to an empty list
// current, hence the reset to -1 at the end. Text typed before the call is lost, so callers that
// need it save it first.
void fillBox(QComboBox *Box, const TLsStrings &List)
{
    const QSignalBlocker block(Box);
    Box->clear();
    for (int i = 0; i < List.Count(); ++i)
        Box->addItem(List.Strings(i), List.Objects(i));
    Box->setCurrentIndex(-1);
    Box->clearEditText();
}

// Chooses the entry that carries Id, without emitting signals. An ID that is not listed empties
// the box, so the list has to be filled before this is called.
void selectId(QComboBox *Box, int Id)
{
    const QSignalBlocker block(Box);
    const int index = Box->findData(Id);
    Box->setCurrentIndex(index);
    if (index < 0)
        Box->clearEditText();
}

// The amount edit := price × quantity in cents when both read as numbers and the product is not
// negative; false (nothing changed) when either does not read.
bool priceTimesQuantity(const TLsCalcuEdit *Price, const TLsCalcuEdit *Quantity, TLsCalcuEdit *Amount)
{
    // Both texts are read before anything is written, so a half-typed number cannot spoil the
    // amount. For example 2.499 and 3 give 7.497, which goes into the edit as 7.50. A negative
    // product leaves the edit alone but still returns true.
    double price = 0, quantity = 0;
    if (!numberOf(Price->text(), price) || !numberOf(Quantity->text(), quantity))
        return false;
    const Currency amount = RoundCents(price * quantity);
    if (amount >= Currency())
        Amount->setText(MoneyText(amount));
    return true;
}

} // namespace

// --- purchase and stock-take ------------------------------------------------------------------------

TPracGoodsDlgFm::TPracGoodsDlgFm(bool Check, QWidget *parent) : TTransDlgFm(parent), m_check(Check)
{
    setObjectName(Check ? QStringLiteral("PracCheckDLGFm") : QStringLiteral("PracAssetBuyDlgFm"));
    setWindowTitle(Check ? QStringLiteral("家居物品清点") : QStringLiteral("家居物品购买"));
    TRows rows(RzPanel1(), 400);
    // The Check flag decides which controls exist: in the stock-take edAmount and SelAcct stay
    // null, so code shared by both forms has to test them before use.
    SelPracAcct = rows.Drop("SelPracAcct", Check ? QStringLiteral("家居物品账户") : QStringLiteral("物品账户"), false);
    SelObjectClass = typedBox("SelObjectClass");
    rows.Place(SelObjectClass, QStringLiteral("物品种类"), 280);
    SelObject = typedBox("SelObject");
    rows.Place(SelObject, QStringLiteral("物品名称"), 280);
    // A typed name is kept as the catalogue keeps it: at most its GBK bytes.
    LimitEditBytes(SelObjectClass, TPracType().NameLimit);
    LimitEditBytes(SelObject, TPracObject().NameLimit);
    hint(RzPanel1(), "lbHintObject",
         Check ? QStringLiteral("物品种类和名称可以下拉选择，也可直接输入。")
               : QStringLiteral("如选项中没有您购买的物品，直接在种类与品名框中输入即可。"),
         rows.Y - 6, 372);
    rows.Y += 34;
    if (Check) {
        EdPrice = rows.Amount("EdPrice", QStringLiteral("单件现价"));
        edQuantity = rows.Amount("edQuantity", QStringLiteral("实际数量"));
    } else {
        edQuantity = rows.Amount("edQuantity", QStringLiteral("购买数量"));
        EdPrice = rows.Amount("EdPrice", QStringLiteral("购买价格"));
        edAmount = rows.Money("edAmount", QStringLiteral("金额"));
        SelAcct = rows.Drop("SelAcct", QStringLiteral("付款账户"), true);
    }
    edQuantity->DisplayFormat = QStringLiteral("0");
    edQuantity->setMaxLength(8);
    SelPerson = rows.Drop("SelPerson", QStringLiteral("人员"), true);
    if (!Check) {
        hint(RzPanel1(), "lbHintPay",
             QStringLiteral("付款账户为购买物品的实际付款账户。如果只需要登记物品在册数量，不需要登记付款情况，不选付款账户即可。"),
             rows.Y - 4, 372);
        rows.Y += 40;
    }
    rows.Finish();
    BindBaseControls();
    AttachAcctKindAddNew(SelPracAcct, 11);
    if (SelAcct)
        AttachAcctAddNew(SelAcct, 1);
    AttachDictAddNew(SelPerson, QStringLiteral("FAMILY"));

    // activated is emitted only for a choice made by the user, not for a change made in code, so
    // filling the form in Execute does not overwrite the loaded price through these handlers.
    connect(SelObjectClass, &QComboBox::activated, this, &TPracGoodsDlgFm::SelObjectClassCloseUp);
    connect(SelObject, &QComboBox::activated, this, &TPracGoodsDlgFm::SelObjectCloseUp);
    // The amount is recomputed on leaving the price or quantity edit, and only after a change.
    // Passing through the edits thus keeps an amount typed by hand: with price 25 and quantity 4
    // the form proposes 100, and a 90 typed over it stays until price or quantity changes again.
    // The stock-take has no amount and needs no such handlers.
    if (!Check) {
        for (TLsCalcuEdit *edit : {EdPrice, edQuantity}) {
            edit->OnChange = [this](QObject *) { AmountDirty = true; };
            stockdlg::OnExit(edit, [this] {
                if (AmountDirty)
                    RecalcAmount();
            });
        }
    }
}

// Goes by the text and not by currentIndex, because typing into an editable box can leave the
// index on the entry chosen before. The comparison covers the whole text and respects case; where
// two entries share a text the first one counts.
int TPracGoodsDlgFm::ListedId(QComboBox *Box)
{
    const QString text = Box->currentText().trimmed();
    if (text.isEmpty())
        return -1;
    const int index = Box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    return index < 0 ? -1 : Box->itemData(index).toInt();
}

void TPracGoodsDlgFm::FillCategories()
{
    TLsStrings list;
    FillPracTypeStrings(&list);
    fillBox(SelObjectClass, list);
}

void TPracGoodsDlgFm::FillItems(int TypeId)
{
    TLsStrings list;
    FillPracObjStrings(&list, TypeId);
    fillBox(SelObject, list);
}

int TPracGoodsDlgFm::Execute(TStdTransaction *ATrans)
{
    FillCategories();
    // Every item is listed at first, whatever its category, so that selectId finds the item of an
    // edited entry. The category box stays empty then, which Validate accepts because a listed
    // item needs no category.
    FillItems(-1);
    FillPersonDropDown(GoodsPersonKinds, SelPerson);
    if (ATrans) {
        int goodsAcct = 0, item = 0;
        if (m_check) {
            auto *t = dynamic_cast<TPracInOut *>(ATrans);
            // A transaction of another class is turned down with -1 before Trans is set or the
            // form is shown.
            if (!t)
                return -1;
            Trans = t;
            goodsAcct = t->AcctID;
            item = t->ObjectID;
            FillAcctDropDown(GoodsAcctKinds, 0, SelPracAcct, 3, QString(), goodsAcct > 0 ? goodsAcct : -1);
            SelPracAcct->SetKey(goodsAcct);
            selectId(SelObject, item);
            // The item's value now, not the one of the entry's time.
            TPracObject object;
            EdPrice->SetValue(object.Load(item) ? object.Value.toDouble() : 0);
            edQuantity->SetValue(t->GetQuantity().toDouble());
        } else {
            auto *t = dynamic_cast<TPracAssetBuy *>(ATrans);
            if (!t)
                return -1;
            Trans = t;
            goodsAcct = t->GoodsAcct;
            item = t->GoodsObj;
            FillAcctDropDown(GoodsAcctKinds, 0, SelPracAcct, 3, QString(), goodsAcct > 0 ? goodsAcct : -1);
            FillAcctDropDown(PayAcctKinds, 0, SelAcct, 3, QString(), t->CashAcct > 0 ? t->CashAcct : -1);
            SelPracAcct->SetKey(goodsAcct);
            selectId(SelObject, item);
            EdPrice->SetValue(t->Price);
            edQuantity->SetValue(t->GetQuantity().toDouble());
            edAmount->setText(MoneyText(t->GetAmount()));
            SelAcct->SetKey(t->CashAcct);
            // Cleared once the edits are filled, so that the stored amount stands even where it
            // differs from price times quantity, until the user changes one of the two.
            AmountDirty = false;
        }
        DefAcctId = goodsAcct;
        SelPerson->SetKey(ATrans->PersonID);
    } else {
        FillAcctDropDown(GoodsAcctKinds, 0, SelPracAcct, 3, QString(), -1);
        if (SelAcct)
            FillAcctDropDown(PayAcctKinds, 0, SelAcct, 3, QString(), -1);
        // A new entry belongs to the form, handed over as a unique_ptr, whereas an edited one is
        // only pointed to by Trans.
        if (m_check)
            TakeOwnTrans(std::make_unique<TPracInOut>(Mode));
        else
            TakeOwnTrans(std::make_unique<TPracAssetBuy>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

// Empties the form for the next entry but keeps the goods account: DefAcctId holds the one last
// read by ControlsToTrans or loaded by Execute. The item list goes back to every item, since no
// category is chosen any more.
void TPracGoodsDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    SelPracAcct->SetKey(DefAcctId);
    if (SelAcct)
        SelAcct->SetKey(0);
    SelPerson->SetKey(0);
    selectId(SelObjectClass, 0);
    FillItems(0);
    EdPrice->SetValue(0);
    edQuantity->SetValue(0);
    if (edAmount)
        edAmount->SetValue(0);
    AmountDirty = false;
}

void TPracGoodsDlgFm::SelObjectClassCloseUp()
{
    // The chosen item and the typed text have to be read before FillItems, which clears the box. A
    // listed item that does not belong to the new category is dropped and the box ends up empty; a
    // name that matched no entry is put back as typed.
    const int item = ListedId(SelObject);
    const QString typed = SelObject->currentText();
    FillItems(SelObjectClass->currentIndex() >= 0 ? SelObjectClass->currentData().toInt() : -1);
    if (item > 0)
        selectId(SelObject, item);
    else
        SelObject->setEditText(typed); // a new name stays
}

void TPracGoodsDlgFm::SelObjectCloseUp()
{
    TPracObject object;
    const int item = SelObject->currentData().toInt();
    // With no item chosen, or one that cannot be loaded, the price becomes 0, which Validate
    // refuses until a price is entered.
    EdPrice->SetValue(item > 0 && object.Load(item) ? object.Value.toDouble() : 0);
    if (!m_check)
        RecalcAmount();
}

// When a text does not read as a number AmountDirty stays set, so the next exit from either edit
// tries again.
void TPracGoodsDlgFm::RecalcAmount()
{
    if (!edAmount)
        return;
    if (priceTimesQuantity(EdPrice, edQuantity, edAmount))
        AmountDirty = false;
}

// Stops at the first failure, with the message and the control it concerns. Empty edits are tested
// before their value so that a missing figure and a zero one get different messages.
bool TPracGoodsDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (SelPracAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择一个家庭物品账户"), SelPracAcct);
    if (SelAcct && !SameCurrency(SelPracAcct, SelAcct))
        return Refuse(QStringLiteral("账户的币种不一样，不能保存"), SelAcct);
    // A listed item already has its category, so the category is asked for only when the item is a
    // new name.
    if (ListedId(SelObject) <= 0) {
        if (SelObject->currentText().trimmed().isEmpty())
            return Refuse(QStringLiteral("请选择或输入家庭物品名称"), SelObject);
        const int type = ListedId(SelObjectClass);
        // A new item needs a real category: either a listed one with an ID of 2 or more, or a
        // typed name that is not in the list (type -1 with text), which CreateGoodsItem will
        // create. IDs 0 and 1 are refused, as is an empty box.
        if (type == 0 || type == 1 || (type < 0 && SelObjectClass->currentText().trimmed().isEmpty()))
            return Refuse(QStringLiteral("请选择或输入物品种类名称"), SelObjectClass);
    }
    const QString price = EdPrice->text().trimmed();
    if (price.isEmpty())
        return Refuse(QStringLiteral("请输入价格"), EdPrice);
    if (EditMoney(price) <= Currency())
        return Refuse(QStringLiteral("价格不能为零和负数"), EdPrice);
    const QString quantity = edQuantity->text().trimmed();
    if (m_check) {
        if (quantity.isEmpty())
            return Refuse(QStringLiteral("请输入实际数量"), edQuantity);
        // A count of 0 is valid, as nothing may be left of an item; a purchase further down must
        // have more than 0.
        if (EditMoney(quantity) < Currency())
            return Refuse(QStringLiteral("实际数量不能为负数"), edQuantity);
        return true;
    }
    if (quantity.isEmpty())
        return Refuse(QStringLiteral("请输入数量"), edQuantity);
    if (EditMoney(quantity) <= Currency())
        return Refuse(QStringLiteral("数量不能为零和负数"), edQuantity);
    const QString amount = edAmount->text().trimmed();
    if (amount.isEmpty())
        return Refuse(QStringLiteral("请输入金额"), edAmount);
    if (EditMoney(amount) <= Currency())
        return Refuse(QStringLiteral("金额不能为零和负数"), edAmount);
    return true;
}

void TPracGoodsDlgFm::ControlsToTrans()
{
    DefAcctId = SelPracAcct->Key();
    // 0 stands for a name that is not listed and tells BeforeSave to create the item.
    m_itemId = qMax(0, ListedId(SelObject));
    m_price = EditMoney(EdPrice->text());
    if (m_check) {
        auto *t = dynamic_cast<TPracInOut *>(Trans);
        if (!t)
            return;
        t->SetAcct(SelPracAcct->Key());
        t->PersonID = qMax(0, SelPerson->Key());
        // The count waits in m_counted because a new item gets its ID only in BeforeSave, and the
        // transaction needs that ID before its quantity is set.
        m_counted = EditMoney(edQuantity->text());
        return;
    }
    auto *t = dynamic_cast<TPracAssetBuy *>(Trans);
    if (!t)
        return;
    t->GoodsAcct = qMax(0, SelPracAcct->Key());
    t->SetQuantity(EditMoney(edQuantity->text()));
    // The amount comes from its own edit and is not recomputed, so a total changed by hand is what
    // gets stored.
    t->SetAmount(EditMoney(edAmount->text()));
    t->Price = m_price.toDouble();
    // No paying account is stored as 0, which records the goods without a payment.
    t->CashAcct = qMax(0, SelAcct->Key());
    t->PersonID = qMax(0, SelPerson->Key());
}

// False when the item cannot be loaded or saved, which makes BeforeSave refuse the whole entry.
// Inside the body the parameter Currency hides the type of the same name.
bool TPracGoodsDlgFm::UpdateGoodsValue(int ItemId, Currency Price, int Currency)
{
    TPracObject item;
    if (!item.Load(ItemId))
        return false;
    item.Value = Price;
    item.SetMessureObjID(Currency);
    // TransId is 0 only while the entry is new. Editing an old purchase changes the current value
    // and leaves the initial value as it was.
    if (!m_check && TransId == 0)
        item.InitValue = Price;
    // Noted before Save, so that SaveUndone reloads the item's price even when this very write
    // fails.
    m_touchedItem = ItemId;
    return item.Save();
}

int TPracGoodsDlgFm::CreateGoodsItem(Currency Price, int Currency)
{
    int type = ListedId(SelObjectClass);
    // Validate has let only a typed, unlisted name through to this point, so the text of the box
    // becomes the new category. Its ID is kept in m_newType for SaveUndone.
    if (type < 1) {
        TPracType newType;
        newType.TypeName = SelObjectClass->currentText().trimmed();
        type = newType.Save() ? newType.ID : 0;
        m_newType = type;
    }
    TPracObject item;
    item.Clear();
    item.SetPracType(type);
    item.SetMessureObjID(Currency);
    item.PracName = SelObject->currentText().trimmed();
    item.Value = Price;
    if (!m_check && TransId == 0)
        item.InitValue = Price;
    if (!item.Save())
        return 0;
    // Set only after a successful save; AfterSave and SaveUndone both take a value above 0 as the
    // sign that this save created an item.
    m_newItem = item.ID;
    return item.ID;
}

bool TPracGoodsDlgFm::BeforeSave()
{
    // The marks of the previous save are cleared first. AfterSave leaves them standing, and
    // without this a later SaveUndone would remove rows that had been saved properly.
    m_newItem = m_newType = m_touchedItem = 0;
    const int acct = SelPracAcct->Key();
    // The item takes the currency of the goods account, whether it is created or updated.
    const int currency = GetAcctCurrency(acct, false);
    int item = m_itemId;
    // The catalogue rows go with the transaction: created or updated inside its unit.
    if (item > 0) {
        if (!UpdateGoodsValue(item, m_price, currency))
            return false;
    } else {
        item = CreateGoodsItem(m_price, currency);
    }
    if (item <= 0)
        return false;
    if (m_check) {
        auto *t = dynamic_cast<TPracInOut *>(Trans);
        if (!t)
            return false;
        // The item is set before the quantity, since the quantity is worked out from the holding
        // of that item.
        t->ObjectID = item;
        t->SetQuantity(m_counted); // the change against the holding before this entry
    } else if (auto *t = dynamic_cast<TPracAssetBuy *>(Trans)) {
        t->GoodsObj = item;
    }
    return true;
}

// A save with an already listed item changes no list, so there is nothing to refresh. For a new
// item the category is read back from the catalogue, and its items are listed before the new one
// is selected.
bool TPracGoodsDlgFm::AfterSave()
{
    if (m_newItem <= 0)
        return true;
    // The new item and its category show as chosen.
    TPracObject item;
    const int type = item.Load(m_newItem) ? item.Type : 0;
    FillCategories();
    selectId(SelObjectClass, type);
    FillItems(type);
    selectId(SelObject, m_newItem);
    return true;
}

// Takes back what a failed save left in memory. New rows are removed from the dictionary link and
// the price memory, while an existing item has its price reloaded, because UpdateGoodsValue had
// already put the new one on it. Either object may be absent and is tested before use.
void TPracGoodsDlgFm::SaveUndone()
{
    TTransObjectDicLink *link = GetTransObjectDicLink();
    if (m_newItem > 0) {
        if (link)
            link->RemoveItem(TTransObjectDicLink::PracObjs, m_newItem);
        if (PriceMemory)
            PriceMemory->RemoveObject(m_newItem);
    }
    if (m_newType > 0 && link)
        link->RemoveItem(TTransObjectDicLink::PracTypes, m_newType);
    if (m_touchedItem > 0 && PriceMemory)
        PriceMemory->ReloadObject(m_touchedItem);
    if (m_newItem > 0 || m_newType > 0) {
        // The lists lose the rows that are gone; the typed names stay.
        const QString typeText = SelObjectClass->currentText(), itemText = SelObject->currentText();
        // The refills clear both boxes, which is why the texts were copied beforehand. Put back as
        // plain text, the names match no entry and count as new when the user saves again.
        FillCategories();
        SelObjectClass->setEditText(typeText);
        FillItems(-1);
        SelObject->setEditText(itemText);
    }
    m_newItem = m_newType = m_touchedItem = 0;
}

// --- sale -------------------------------------------------------------------------------------------

TPracAssetSellDlgFm::TPracAssetSellDlgFm(QWidget *parent) : TTransDlgFm(parent)
{
    setObjectName(QStringLiteral("PracAssetSellDlgFm"));
    setWindowTitle(QStringLiteral("家居物品卖出"));
    TRows rows(RzPanel1(), 400);
    SelPracAcct = rows.Drop("SelPracAcct", QStringLiteral("家居物品账户"), false);
    SelObject = rows.Drop("SelObject", QStringLiteral("家居物品"), false);
    edQuantity = rows.Amount("edQuantity", QStringLiteral("数量"));
    edQuantity->DisplayFormat = QStringLiteral("0");
    edQuantity->setMaxLength(8);
    EdPrice = rows.Amount("EdPrice", QStringLiteral("价格"));
    edAmount = rows.Money("edAmount", QStringLiteral("金额"));
    SelAcct = rows.Drop("SelAcct", QStringLiteral("资金账户"), true);
    SelPerson = rows.Drop("SelPerson", QStringLiteral("人员"), true);
    rows.Finish();
    BindBaseControls();
    AttachAcctKindAddNew(SelPracAcct, 11);
    AttachAcctAddNew(SelAcct, 1);
    AttachDictAddNew(SelObject, QStringLiteral("PRACOBJ"));
    AttachDictAddNew(SelPerson, QStringLiteral("FAMILY"));
    SelObject->OnCloseUp = [this](QObject *) { SelObjectCloseUp(); };
    for (TLsCalcuEdit *edit : {EdPrice, edQuantity}) {
        edit->OnChange = [this](QObject *) { AmountDirty = true; };
        stockdlg::OnExit(edit, [this] {
            if (AmountDirty)
                RecalcAmount();
        });
    }
}

// The item list is filled ahead of both branches because it does not depend on the entry. The
// account lists are filled inside them, as an edited entry passes its own accounts to the fill and
// a new one passes -1.
int TPracAssetSellDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(GoodsPersonKinds, SelPerson);
    FillPracObjDropDown(SelObject, 0);
    if (ATrans) {
        auto *t = dynamic_cast<TPracAssetSell *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        FillAcctDropDown(GoodsAcctKinds, 0, SelPracAcct, 3, QString(), t->GoodsAcct > 0 ? t->GoodsAcct : -1);
        FillAcctDropDown(PayAcctKinds, 0, SelAcct, 3, QString(), t->CashAcct > 0 ? t->CashAcct : -1);
        SelPracAcct->SetKey(t->GoodsAcct);
        SelObject->SetKey(t->GoodsObj);
        EdPrice->SetValue(t->Price);
        edQuantity->SetValue(t->GetQuantity().toDouble());
        edAmount->setText(MoneyText(t->GetAmount()));
        SelAcct->SetKey(t->CashAcct);
        SelPerson->SetKey(t->PersonID);
        DefAcctId = t->GoodsAcct;
        AmountDirty = false;
    } else {
        FillAcctDropDown(GoodsAcctKinds, 0, SelPracAcct, 3, QString(), -1);
        FillAcctDropDown(PayAcctKinds, 0, SelAcct, 3, QString(), -1);
        TakeOwnTrans(std::make_unique<TPracAssetSell>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

// Keeps the goods account of the last entry through DefAcctId and clears everything else,
// including the item. AmountDirty is cleared last, after the edits have been set.
void TPracAssetSellDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    SelPracAcct->SetKey(DefAcctId);
    SelAcct->SetKey(0);
    SelPerson->SetKey(0);
    SelObject->SetKey(0);
    EdPrice->SetValue(0);
    edQuantity->SetValue(0);
    edAmount->SetValue(0);
    AmountDirty = false;
}

void TPracAssetSellDlgFm::SelObjectCloseUp()
{
    TPracObject object;
    const int item = SelObject->Key();
    // Proposes the item's current value as the selling price. A price typed over it goes into the
    // transaction only; this form does not write it back to the item.
    EdPrice->SetValue(item > 0 && object.Load(item) ? object.Value.toDouble() : 0);
    RecalcAmount();
}

void TPracAssetSellDlgFm::RecalcAmount()
{
    if (priceTimesQuantity(EdPrice, edQuantity, edAmount))
        AmountDirty = false;
}

// Accounts and their currencies come first, then the item, then the figures, each of which must be
// above 0. The amount is not compared with price times quantity, so a rounded or negotiated total
// is accepted.
bool TPracAssetSellDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (SelPracAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择一个家庭物品账户"), SelPracAcct);
    if (!SameCurrency(SelPracAcct, SelAcct))
        return Refuse(QStringLiteral("账户的币种不一样，不能保存"), SelAcct);
    if (SelObject->Key() <= 0)
        return Refuse(QStringLiteral("请选择一种家庭物品"), SelObject);
    const QString price = EdPrice->text().trimmed();
    if (price.isEmpty())
        return Refuse(QStringLiteral("请输入价格"), EdPrice);
    if (EditMoney(price) <= Currency())
        return Refuse(QStringLiteral("价格不能为零和负数"), EdPrice);
    const QString quantity = edQuantity->text().trimmed();
    if (quantity.isEmpty())
        return Refuse(QStringLiteral("请输入数量"), edQuantity);
    if (EditMoney(quantity) <= Currency())
        return Refuse(QStringLiteral("数量不能为零和负数"), edQuantity);
    const QString amount = edAmount->text().trimmed();
    if (amount.isEmpty())
        return Refuse(QStringLiteral("请输入金额"), edAmount);
    if (EditMoney(amount) <= Currency())
        return Refuse(QStringLiteral("金额不能为零和负数"), edAmount);
    return true;
}

void TPracAssetSellDlgFm::ControlsToTrans()
{
    DefAcctId = SelPracAcct->Key();
    auto *t = dynamic_cast<TPracAssetSell *>(Trans);
    if (!t)
        return;
    // An empty list may give a negative key; qMax turns it into 0, the value for no choice.
    t->GoodsAcct = qMax(0, SelPracAcct->Key());
    t->GoodsObj = qMax(0, SelObject->Key());
    t->Price = EditMoney(EdPrice->text()).toDouble();
    t->SetQuantity(EditMoney(edQuantity->text()));
    t->SetAmount(EditMoney(edAmount->text()));
    t->CashAcct = qMax(0, SelAcct->Key());
    t->PersonID = qMax(0, SelPerson->Key());
}

// --- rental income ----------------------------------------------------------------------------------

TPracIncDlgFm::TPracIncDlgFm(QWidget *parent) : TTransDlgFm(parent)
{
    setObjectName(QStringLiteral("PracIncDlgFm"));
    setWindowTitle(QStringLiteral("租赁收益"));
    TRows rows(RzPanel1(), 380);
    selAssetAcct = rows.Drop("selAssetAcct", QStringLiteral("重大资产账户"), false);
    selCashAcct = rows.Drop("selCashAcct", QStringLiteral("资金账户"), false);
    edAmount = rows.Money("edAmount", QStringLiteral("租赁收入"));
    rows.Finish();
    BindBaseControls();
}

// The entry is handled as a TIncExp: RelatedAcctID is the asset that earns the rent and AcctID the
// account that receives it. DefAcctId follows the receiving account.
int TPracIncDlgFm::Execute(TStdTransaction *ATrans)
{
    if (ATrans) {
        auto *t = dynamic_cast<TIncExp *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        FillAcctDropDown(PracAssetAssetAcctKinds, 0, selAssetAcct, 3, QString(), t->RelatedAcctID > 0 ? t->RelatedAcctID : -1);
        FillAcctDropDown(RentAcctKinds, 0, selCashAcct, 1, QString(), t->AcctID > 0 ? t->AcctID : -1);
        DefAcctId = t->AcctID;
        selAssetAcct->SetKey(t->RelatedAcctID);
        selCashAcct->SetKey(t->AcctID);
        edAmount->setText(MoneyText(t->GetSum()));
    } else {
        FillAcctDropDown(PracAssetAssetAcctKinds, 0, selAssetAcct, 3, QString(), -1);
        FillAcctDropDown(RentAcctKinds, 0, selCashAcct, 1, QString(), -1);
        TakeOwnTrans(std::make_unique<TPracInc>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

void TPracIncDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    selAssetAcct->SetKey(0);
    edAmount->SetValue(0);
    // Only the list that holds the preset account shows it.
    selCashAcct->SetKey(DefAcctId);
    selAssetAcct->SetKey(DefAcctId);
}

bool TPracIncDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (selAssetAcct->Key() <= 0)
        return RefusePlain(QStringLiteral("请选择一个重大资产账户"), selAssetAcct);
    if (selCashAcct->Key() <= 0)
        return RefusePlain(QStringLiteral("请选择一个资金账户"), selCashAcct);
    // Currencies are compared only when both are known. With asset 1 and cash 2 the entry is
    // refused; with asset 1 and cash 0 it passes.
    const int asset = GetAcctCurrency(selAssetAcct->Key(), false);
    const int cash = GetAcctCurrency(selCashAcct->Key(), false);
    if (asset > 0 && cash > 0 && asset != cash)
        return RefusePlain(QStringLiteral("账户的币种不一样，不能保存"), selCashAcct);
    return true;
}

void TPracIncDlgFm::ControlsToTrans()
{
    // Remembers the receiving account, so the next new entry starts with it chosen while the asset
    // has to be picked again.
    DefAcctId = selCashAcct->Key();
    auto *t = dynamic_cast<TIncExp *>(Trans);
    if (!t)
        return;
    t->RelatedAcctID = qMax(0, selAssetAcct->Key());
    t->SetSum(EditMoney(edAmount->text()));
    t->SetAcctID(selCashAcct->Key());
}

// Ties each transaction type to a function that makes its dialog; no form is built until that
// function is called. Purchase and count register the thin subclasses that fix the Check flag of
// the shared form.
void RegisterPracDialogs()
{
    RegisterTransDialog(TTT_PracAssetBuy, [] { return new TPracAssetBuyDlgFm; });
    RegisterTransDialog(TTT_PracAssetSell, [] { return new TPracAssetSellDlgFm; });
    RegisterTransDialog(TTT_PracInOut, [] { return new TPracCheckDLGFm; });
    RegisterTransDialog(TTT_PracInc, [] { return new TPracIncDlgFm; });
}
