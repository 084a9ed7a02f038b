/*
 * Edits the preset descriptions, one at a time in the editor dialog or through the list dialog
 * that calls it. Callers go through EditCaption, which runs the editor modally and hands back the
 * ID and text only after a successful save. The list dialog fills its rows once when it is built
 * and then changes single rows to match what was stored. The last function connects both dialogs
 * to the menu, the page commands and the add-new hook of the entry dialogs.
 */
#include "IncExpCapionDlg.h"
#include "RefusedWrite.h"

#include "ui_TIncExpCapionDlgFm.h"
#include "ui_TIncExpCapionEditDlgFm.h"

#include "HTMLNavigate.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "MainUnit.h"

#include "BusinessUT.h"
#include "DicTable.h"
#include "IncExpCaption.h"
#include "LsDropDownList.h"
#include "tvUtils.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
// The role under which a list row keeps its description's ID; edit and delete read it back from
// there.
constexpr int IdRole = Qt::UserRole;
} // namespace

// ------------------------------------------------------------------------------------------------
// The editor

TIncExpCapionDlgFm::TIncExpCapionDlgFm(QWidget *parent) : TDialogForm(parent), eUi(std::make_unique<Ui::TIncExpCapionDlgFm>())
{
    eUi->setupUi(ClientPanel());
    setObjectName(QStringLiteral("IncExpCapionDlgFm"));
    connect(eUi->btnSave, &QPushButton::clicked, this, &TIncExpCapionDlgFm::btnSaveClick);
    connect(eUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFocusProxy(eUi->edtCaption);
    // Starts as an editor for a new description; EditCaption calls Load again with the ID that is
    // wanted.
    Load(-1);
}

TIncExpCapionDlgFm::~TIncExpCapionDlgFm() = default;

QLineEdit *TIncExpCapionDlgFm::edtCaption() const { return eUi->edtCaption; }
QPushButton *TIncExpCapionDlgFm::btnSave() const { return eUi->btnSave; }
QPushButton *TIncExpCapionDlgFm::btnCancel() const { return eUi->btnCancel; }

// Any negative ID is normalised to -1, the mark of a new description, so Load(-5) leaves m_id at
// -1. An ID that cannot be loaded ends up the same way: empty text, the title for a new entry, and
// a save that adds instead of changing.
void TIncExpCapionDlgFm::Load(int ID)
{
    m_id = ID < 0 ? -1 : ID;
    m_text.clear();
    if (m_id >= 0) {
        TIncExpCaption caption;
        if (caption.Load(m_id))
            m_text = caption.Name;
        else
            m_id = -1;
    }
    setWindowTitle(m_id < 0 ? QStringLiteral("新增备选收支说明") : QStringLiteral("编辑备选收支说明"));
    eUi->edtCaption->setText(m_text);
}

// The name checks come before the question, so the user confirms only a name that can be saved.
// m_id and m_text change only after the write succeeded, because EditCaption reads its results
// from them.
void TIncExpCapionDlgFm::btnSaveClick()
{
    // 1.
    const QString name = eUi->edtCaption->text().trimmed();
    // An existing description is loaded first, so that the object stands for that row both in the
    // name check and in the save.
    TIncExpCaption caption;
    if (m_id >= 0)
        caption.Load(m_id);
    if (name.isEmpty()) {
        ShowMsgBox(QStringLiteral("请输入说明主题名称！"));
        eUi->edtCaption->setFocus();
        return;
    }
    if (caption.NameExists(name)) {
        ShowMsgBox(QStringLiteral("已有相同名称的说明主题存在，请重新输入说明主题名称！"));
        eUi->edtCaption->setFocus();
        return;
    }
    // 2.
    if (m_id >= 0 && !AskYesNo(QStringLiteral("您是否真的要修改此说明？")))
        return;
    caption.Name = name;
    // A refused save keeps the editor open with the name, and says why.
    if (!WriteOrSay(QStringLiteral("保存失败！"), [&] { return caption.Save(); }))
        return;
    // For a new description the ID is known only now, from the saved object.
    m_id = caption.ID;
    m_text = caption.Name;
    accept();
}

// On cancel ID and Text keep the caller's values; they are assigned only after the dialog was
// accepted.
bool TIncExpCapionDlgFm::EditCaption(int &ID, QString &Text)
{
    TIncExpCapionDlgFm dialog(MainForm);
    dialog.Load(ID);
    dialog.edtCaption()->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ID = dialog.CaptionID();
    Text = dialog.CaptionText();
    return true;
}

// Both AddNewCaption overloads end here, since they differ only in the drop-down that supplies
// Items. Items may be null; the description is then stored without a list being refilled.
bool TIncExpCapionDlgFm::addNew(int &NewID, TLsStrings *Items)
{
    int id = -1;
    QString text;
    if (!EditCaption(id, text)) {
        NewID = -1;
        return false;
    }
    NewID = id;
    if (Items) {
        // The update object lives to the end of this block, so the clearing and the refill both
        // fall within its scope.
        TLsStringsUpdate update(Items);
        Items->Clear();
        FillMemoTemplates(Items);
    }
    return true;
}

bool TIncExpCapionDlgFm::AddNewCaption(int &NewID, TLsTreeCloumDropDownList *DropDown)
{
    return addNew(NewID, DropDown ? DropDown->Items() : nullptr);
}

bool TIncExpCapionDlgFm::AddNewCaption(int &NewID, TLsDropDownList *DropDown)
{
    return addNew(NewID, DropDown ? DropDown->Items() : nullptr);
}

// ------------------------------------------------------------------------------------------------
// The list

TIncExpCapionEditDlgFm::TIncExpCapionEditDlgFm(QWidget *parent)
    : TDialogForm(parent), lUi(std::make_unique<Ui::TIncExpCapionEditDlgFm>())
{
    lUi->setupUi(ClientPanel());
    setObjectName(QStringLiteral("IncExpCapionEditDlgFm"));
    setWindowTitle(QStringLiteral("备选收支说明"));
    connect(lUi->btnAdd, &QPushButton::clicked, this, &TIncExpCapionEditDlgFm::btnAddClick);
    connect(lUi->btnEdit, &QPushButton::clicked, this, &TIncExpCapionEditDlgFm::btnEditClick);
    connect(lUi->btnDelete, &QPushButton::clicked, this, &TIncExpCapionEditDlgFm::btnDeleteClick);
    connect(lUi->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lUi->lbCaptions, &QListWidget::itemDoubleClicked, this, &TIncExpCapionEditDlgFm::btnEditClick);
    // 1.
    TLsStrings rows;
    FillMemoTemplates(&rows);
    for (int i = 0; i < rows.Count(); ++i) {
        // Giving the list as parent appends the item and makes the list its owner.
        auto *item = new QListWidgetItem(rows.Strings(i), lUi->lbCaptions);
        item->setData(IdRole, rows.Objects(i));
    }
}

TIncExpCapionEditDlgFm::~TIncExpCapionEditDlgFm() = default;

QListWidget *TIncExpCapionEditDlgFm::lbCaptions() const { return lUi->lbCaptions; }
QPushButton *TIncExpCapionEditDlgFm::btnAdd() const { return lUi->btnAdd; }
QPushButton *TIncExpCapionEditDlgFm::btnEdit() const { return lUi->btnEdit; }
QPushButton *TIncExpCapionEditDlgFm::btnDelete() const { return lUi->btnDelete; }
QPushButton *TIncExpCapionEditDlgFm::btnClose() const { return lUi->btnClose; }

void TIncExpCapionEditDlgFm::btnAddClick()
{
    int id = -1;
    QString text;
    if (!TIncExpCapionDlgFm::EditCaption(id, text))
        return;
    // The new row goes to the end and becomes current; the list is not read again.
    auto *item = new QListWidgetItem(text, lUi->lbCaptions);
    item->setData(IdRole, id);
    lUi->lbCaptions->setCurrentItem(item);
}

void TIncExpCapionEditDlgFm::btnEditClick()
{
    QListWidgetItem *item = lUi->lbCaptions->currentItem();
    // A current item need not be selected in Qt, so both are tested before the row is edited.
    if (lUi->lbCaptions->count() == 0 || !item || !item->isSelected())
        return;
    int id = item->data(IdRole).toInt();
    QString text = item->text();
    if (TIncExpCapionDlgFm::EditCaption(id, text))
        item->setText(text);
}

void TIncExpCapionEditDlgFm::btnDeleteClick()
{
    QListWidgetItem *item = lUi->lbCaptions->currentItem();
    if (lUi->lbCaptions->count() == 0 || !item || !item->isSelected())
        return;
    if (!AskYesNo(QStringLiteral("您是否真的要删除此说明？")))
        return;
    TIncExpCaption caption;
    if (!caption.Load(item->data(IdRole).toInt()))
        return;
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return caption.Delete(); }))
        return;
    // Deleting the item also takes it out of the list widget. It comes last, so that a declined
    // question or a refused delete leaves the row in place.
    delete item;
}

void ShowIncExpCaptionList()
{
    TIncExpCapionEditDlgFm dialog(MainForm);
    dialog.exec();
}

void InstallIncExpCaptionCommands()
{
    TMainForm::Hooks().Commands.insert(QStringLiteral("mmiDescStore"), ShowIncExpCaptionList);
    THTMLNavigate::RegisterCommand(QStringLiteral("_IncExpCapionEdit"), ShowIncExpCaptionList);
    // Only the dialog's own save matters here, so the returned ID and text are dropped.
    THTMLNavigate::RegisterCommand(QStringLiteral("_IncExpCapionAdd"), [] {
        int id = -1;
        QString text;
        TIncExpCapionDlgFm::EditCaption(id, text);
    });
    // The entry dialogs' "add new" of a description drop-down opens the list editor.
    TMainCtrl::Hooks().AddNewCaption = [](int &NewID, TLsTreeCloumDropDownList *DropDown) {
        // The pointer type selects the tree drop-down overload of AddNewCaption, which opens the
        // editor for a single new description.
        return TIncExpCapionDlgFm::AddNewCaption(NewID, DropDown);
    };
}
