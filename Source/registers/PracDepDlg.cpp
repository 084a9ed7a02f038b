/*
 * Lets the user pick one held item and store a new unit value for it. The opener loads the given
 * item, fills the picker and then shows the item, in that order, because the picker can select a
 * name only once it is listed. Each later pick replaces the work item, and saving writes into that
 * same object, so picker, price field and label describe one item. A stored value closes the
 * dialog with OK, while a refused one leaves it open.
 */
#include "PracDepDlg.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "LsCalcuEdit.h"
#include "TypedFields.h"

#include "AcctObjBalance.h"
#include "TransObject.h"
#include "tvUtils.h"
#include "MoneyText.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace registers {

std::function<bool(TPracObject &)> &TPracDepDlgFm::SaveHook()
{
    // The static is built on the first call and returned by reference, so an assignment through
    // SaveHook() changes the writer for later saves in the whole process.
    static std::function<bool(TPracObject &)> hook = [](TPracObject &Item) { return Item.Save(); };
    return hook;
}

TPracDepDlgFm::TPracDepDlgFm(QWidget *parent) : TDialogForm(parent), Item(std::make_unique<TPracObject>())
{
    setObjectName(QStringLiteral("PracDepDlgFm"));
    setWindowTitle(QStringLiteral("物品折旧"));
    QWidget *panel = ClientPanel();
    auto label = [panel](const QString &Text, int Y) {
        auto *l = new QLabel(Text, panel);
        l->setGeometry(16, Y, 80, 24);
    };
    label(QStringLiteral("物品名称"), 16);
    SelObject = new QComboBox(panel);
    SelObject->setObjectName(QStringLiteral("SelObject"));
    SelObject->setGeometry(100, 16, 220, 24);
    label(QStringLiteral("现    价"), 50);
    EdPrice = new TLsCalcuEdit(panel);
    EdPrice->setObjectName(QStringLiteral("EdPrice"));
    EdPrice->setGeometry(100, 50, 140, 24);
    EdPrice->FieldName = QStringLiteral("现价");
    EdPrice->Sign = entrycheck::TSign::NotNegative;
    EdPrice->Required = true;
    label(QStringLiteral("原    价"), 84);
    lblOriginalPrice = new QLabel(panel);
    lblOriginalPrice->setObjectName(QStringLiteral("lblOriginalPrice"));
    lblOriginalPrice->setGeometry(100, 84, 140, 24);
    btnSave = new QPushButton(QStringLiteral("保存"), panel);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setGeometry(130, 124, 90, 26);
    btnCancel = new QPushButton(QStringLiteral("关闭"), panel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(230, 124, 90, 26);
    for (QPushButton *b : {btnSave, btnCancel})
        b->setProperty("Tag", 1);
    panel->setFixedSize(340, 166);
    // QComboBox emits activated for a choice by the user, not for setCurrentIndex, so ShowItem can
    // move the picker without loading the item again.
    connect(SelObject, &QComboBox::activated, this, &TPracDepDlgFm::SelObjectChange);
    connect(btnSave, &QPushButton::clicked, this, &TPracDepDlgFm::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TPracDepDlgFm::~TPracDepDlgFm() = default;

void TPracDepDlgFm::FillItems()
{
    const QSignalBlocker block(SelObject);
    SelObject->clear();
    if (!AcctObjBalance)
        return;
    TAcctObjBalanceItemList items;
    AcctObjBalance->CopyItemsTo(items);
    for (const auto &[key, item] : items) {
        // The first ten characters of a balance key are read as the account number: "        12"
        // followed by more text gives 12. Records without an object or with a zero LastSum are
        // left out too.
        if (key.left(10).trimmed().toInt() != AcctId || item->TransObjectID <= 0 || item->LastSum == 0)
            continue;
        QString name;
        item->GetObjName(name);
        if (!name.isEmpty())
            SelObject->addItem(name.section(ObjNameSeparator, 0, 0), item->TransObjectID);
    }
    // A combo box selects the first entry added to it, so the selection is cleared again to leave
    // nothing chosen.
    SelObject->setCurrentIndex(-1);
}

void TPracDepDlgFm::ShowItem()
{
    const QSignalBlocker block(SelObject);
    // findText returns -1 when the loaded item is not among the listed ones. The picker then stays
    // empty and btnSaveClick returns without writing.
    SelObject->setCurrentIndex(Item->Loaded ? SelObject->findText(Item->PracName, Qt::MatchFixedString | Qt::MatchCaseSensitive) : -1);
    EdPrice->SetValue(Item->Value.toDouble());
    lblOriginalPrice->setText(moneytext::Grouped(Item->InitValue));
}

void TPracDepDlgFm::SelObjectChange()
{
    Item = std::make_unique<TPracObject>();
    if (SelObject->currentIndex() >= 0)
        Item->Load(SelObject->currentData().toInt());
    ShowItem();
}

void TPracDepDlgFm::btnSaveClick()
{
    if (SelObject->currentIndex() < 0 || !Item->Loaded || !AcceptTypedFields(this))
        return;
    const Currency before = Item->Value;
    // Currency counts in ten-thousandths, so 12.34 becomes 123400. Rounding, not truncating, keeps
    // a product just below the whole number from losing a unit.
    Item->Value = Currency::fromRaw(std::llround(EdPrice->Value() * 10000));
    if (const auto said = RefusedWrite(QStringLiteral("物品现价修改失败！"), [&] { return SaveHook()(*Item); })) {
        // The book refused the value: say so, and keep the dialog open with the old value known.
        Item->Value = before;
        ShowMsgBox(*said);
        return;
    }
    ShowMsgBox(QStringLiteral("物品现价修改成功。"));
    accept();
}

bool ShowPracDepDlg(int ItemId, int AcctId)
{
    TPracDepDlgFm dlg;
    dlg.AcctId = AcctId;
    // With -1 the new, unloaded item stays in place and the dialog opens with an empty picker.
    if (ItemId != -1)
        dlg.Item->Load(ItemId);
    dlg.FillItems();
    dlg.ShowItem();
    return dlg.exec() == QDialog::Accepted;
}

std::function<bool(int, int)> &PracDepDlgHook()
{
    static std::function<bool(int, int)> hook = [](int ItemId, int AcctId) { return ShowPracDepDlg(ItemId, AcctId); };
    return hook;
}

} // namespace registers
