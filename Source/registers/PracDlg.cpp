/*
 * Adds household items or edits one, checking the fields before anything is written. EditId steers
 * the save: above 0 the stored item is loaded and changed, otherwise a new one is created. Saved
 * and LastId remember the last success while the dialog stays open, and the static openers turn
 * them into their result. The lists are filled before any field is set, since category and
 * currency are chosen by key.
 */
#include "PracDlg.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"
#include "TypedFields.h"

#include "PracDlgKit.h"

#include "EntryDialogs.h"
#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"

#include "Book.h"
#include "BusiSetting.h"
#include "FillDropDown.h"
#include "TransObject.h"
#include "tvUtils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace registers {

TPracDlg::TPracDlg(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("PracDlg"));
    setWindowTitle(QStringLiteral("家居物品品名及现价"));
    QWidget *panel = ClientPanel();
    // A default item is created just to read the byte limits for name and description.
    const TPracObject limits;
    int y = 16;
    // Each call places one row and moves y down by 32. Five rows take y from 16 to 176, which puts
    // the buttons at 184 and makes the panel 226 high.
    auto row = [panel, &y](const QString &Caption, QWidget *Field, int Width) {
        auto *label = new QLabel(Caption, panel);
        label->setGeometry(16, y, 70, 24);
        Field->setGeometry(90, y, Width, 24);
        y += 32;
    };
    edName = new QLineEdit(panel);
    edName->setObjectName(QStringLiteral("edName"));
    LimitEditBytes(edName, limits.NameLimit);
    row(QStringLiteral("物品名称"), edName, 300);
    SelType = new shell::TLsDropDownList(panel);
    SelType->setObjectName(QStringLiteral("SelType"));
    SelType->AllowNone = false;
    row(QStringLiteral("物品分类"), SelType, 300);
    selCurr = new shell::TLsDropDownList(panel);
    selCurr->setObjectName(QStringLiteral("selCurr"));
    selCurr->AllowNone = false;
    row(QStringLiteral("币种"), selCurr, 300);
    edPrice = new TLsCalcuEdit(panel);
    edPrice->setObjectName(QStringLiteral("edPrice"));
    edPrice->setMaxLength(12);
    edPrice->Sign = entrycheck::TSign::NotNegative;
    row(QStringLiteral("现价"), edPrice, 140);
    edDescription = new QLineEdit(panel);
    edDescription->setObjectName(QStringLiteral("edDescription"));
    LimitEditBytes(edDescription, limits.DescriptionLimit);
    row(QStringLiteral("说明"), edDescription, 300);
    pracdlg::AddButtons(this, panel, y + 8, btnSaveNew, btnSaveExit, btnCancel, btnHelp);
    panel->setFixedSize(pracdlg::ButtonStripWidth + 20, y + 50);
    AttachDictAddNew(SelType, QStringLiteral("PracType"));
    AttachDictAddNew(selCurr, QStringLiteral("Currency"));
    connect(btnSaveNew, &QPushButton::clicked, this, &TPracDlg::SaveNewClick);
    connect(btnSaveExit, &QPushButton::clicked, this, &TPracDlg::SaveExitClick);
    connect(btnCancel, &QPushButton::clicked, this, &TPracDlg::CancelExitClick);
    connect(btnHelp, &QPushButton::clicked, this, &TDialogForm::ShowHelp);
}

void TPracDlg::FillLists()
{
    FillPracTypeDropDown(SelType);
    FillCurrencyDropDown(selCurr);
}

void TPracDlg::ResetFields()
{
    EditId = -1;
    edDescription->clear();
    edName->clear();
    edPrice->SetValue(0);
    // A currency already chosen is kept, and the category is not touched, so after saving one item
    // the next can be entered with the same choices.
    if (selCurr->Key() <= 0)
        selCurr->SetKey(TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1);
    edName->setFocus();
}

void TPracDlg::LoadItem(int ItemId)
{
    // The ID is set before loading, so even after a failed load SaveItem tries this item and does
    // not create a new one.
    EditId = ItemId;
    TPracObject item;
    if (!item.Load(ItemId))
        return;
    SelType->SetKey(item.Type);
    selCurr->SetKey(item.MessureObjID);
    edDescription->setText(item.Description);
    edName->setText(item.PracName);
    edPrice->SetValue(item.Value.toDouble());
}

bool TPracDlg::Validate()
{
    if (!AcceptTypedFields(this))
        return false;
    const QString name = edName->text().trimmed();
    if (name.isEmpty())
        return pracdlg::Refuse(QStringLiteral("请输入物品名称！"), edName);
    TPracObject other;
    // The name check runs on an object that carries the edited item's ID. A new item's EditId of
    // -1 becomes 0.
    other.ID = qMax(0, EditId);
    if (other.NameExists(name)) {
        edName->selectAll();
        return pracdlg::Refuse(QStringLiteral("物品名称") + name + QStringLiteral("已经存在"), edName);
    }
    if (SelType->Key() <= 0)
        return pracdlg::Refuse(QStringLiteral("请选择物品分类"), SelType);
    if (selCurr->Key() <= 0)
        return pracdlg::Refuse(QStringLiteral("请选择一种货币"), selCurr);
    return true;
}

int TPracDlg::SaveItem()
{
    TPracObject item;
    const Currency price = Currency::fromRaw(std::llround(edPrice->Value() * 10000));
    // Loading first keeps stored values that the dialog does not show, such as InitValue. An item
    // added at 500 and later edited to 300 keeps InitValue 500 and gets Value 300.
    if (EditId > 0) {
        if (!item.Load(EditId))
            return 0;
    } else {
        item.InitValue = price;
    }
    item.SetPracType(SelType->Key());
    item.SetMessureObjID(selCurr->Key());
    item.Description = edDescription->text().trimmed();
    item.PracName = edName->text().trimmed();
    item.Value = price;
    return item.Save() ? item.ID : 0;
}

void TPracDlg::SaveNewClick()
{
    if (!Validate())
        return;
    int id = 0;
    // The lambda hands the new ID out through id and reports success only when it is above 0,
    // because SaveItem returns 0 for a failed load or save.
    if (!WriteOrSay(QStringLiteral("保存失败！"), [&] { return (id = SaveItem()) > 0; }))
        return;
    NotifyDataChanged();
    Saved = true;
    LastId = id;
    // This sets EditId back to -1, so the next save adds an item even if the dialog was opened to
    // edit one.
    ResetFields();
}

void TPracDlg::SaveExitClick()
{
    if (!Validate())
        return;
    int id = 0;
    if (!WriteOrSay(QStringLiteral("保存失败！"), [&] { return (id = SaveItem()) > 0; }))
        return;
    Saved = true;
    LastId = id;
    accept();
}

void TPracDlg::CancelExitClick()
{
    // Leaving after an earlier save still counts as OK; otherwise EditPracObj would return -1 and
    // its caller would take it that nothing was saved.
    if (Saved)
        accept();
    else
        reject();
}

int TPracDlg::AddPracObj()
{
    TPracDlg dlg;
    dlg.FillLists();
    dlg.ResetFields();
    dlg.exec();
    // The result of exec is not needed here: LastId stays -1 until a save succeeds.
    return dlg.LastId;
}

int TPracDlg::EditPracObj(int ItemId)
{
    TPracDlg dlg;
    dlg.FillLists();
    dlg.LoadItem(ItemId);
    return dlg.exec() == QDialog::Accepted ? dlg.LastId : -1;
}

} // namespace registers
