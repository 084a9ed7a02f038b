/*
 * Edits the name of one category, with EditId deciding the target: above 0 SaveType loads that row
 * first, otherwise it saves a new one. Both save buttons validate, write through WriteOrSay and
 * then set Saved and LastId; one clears the dialog for the next entry, the other closes it. The
 * static functions prepare the dialog with ResetFields or LoadType before running it.
 */
#include "PracTypeDlg.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"
#include "TypedFields.h"

#include "PracDlgKit.h"

#include "TransObject.h"
#include "tvUtils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace registers {

TPracTypeDlg::TPracTypeDlg(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("PracTypeDlg"));
    setWindowTitle(QStringLiteral("物品分类"));
    QWidget *panel = ClientPanel();
    auto *label = new QLabel(QStringLiteral("分类名称"), panel);
    label->setGeometry(16, 20, 70, 24);
    edName = new QLineEdit(panel);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setGeometry(90, 20, 200, 24);
    LimitEditBytes(edName, TPracType().NameLimit);
    pracdlg::AddButtons(this, panel, 60, btnSaveNew, btnSaveExit, btnCancel, btnHelp);
    panel->setFixedSize(pracdlg::ButtonStripWidth + 20, 100);
    connect(btnSaveNew, &QPushButton::clicked, this, &TPracTypeDlg::SaveNewClick);
    connect(btnSaveExit, &QPushButton::clicked, this, &TPracTypeDlg::SaveExitClick);
    connect(btnCancel, &QPushButton::clicked, this, &TPracTypeDlg::CancelExitClick);
    connect(btnHelp, &QPushButton::clicked, this, &TDialogForm::ShowHelp);
}

void TPracTypeDlg::ResetFields()
{
    EditId = -1;
    edName->clear();
    edName->setFocus();
}

// EditId is set even if loading fails; the name then stays empty and SaveType returns 0 when it
// can't load the row either.
void TPracTypeDlg::LoadType(int TypeId)
{
    EditId = TypeId;
    TPracType type;
    if (type.Load(TypeId))
        edName->setText(type.TypeName);
}

bool TPracTypeDlg::Validate()
{
    const QString name = edName->text().trimmed();
    if (name.isEmpty())
        return pracdlg::Refuse(QStringLiteral("请输入分类名称"), edName);
    TPracType other;
    // Tells the name check which category is being edited; a new one has EditId -1, which becomes
    // 0.
    other.ID = qMax(0, EditId);
    if (other.NameExists(name)) {
        edName->selectAll();
        return pracdlg::Refuse(QStringLiteral("分类名称") + name + QStringLiteral("已经存在"), edName);
    }
    return true;
}

int TPracTypeDlg::SaveType()
{
    TPracType type;
    // Loading first keeps the row's other fields as stored, since only the name is replaced.
    if (EditId > 0 && !type.Load(EditId))
        return 0;
    type.TypeName = edName->text().trimmed();
    return type.Save() ? type.ID : 0;
}

void TPracTypeDlg::SaveNewClick()
{
    if (!Validate())
        return;
    int id = 0;
    if (!WriteOrSay(QStringLiteral("保存失败"), [&] { return (id = SaveType()) > 0; }))
        return;
    NotifyDataChanged();
    Saved = true;
    LastId = id;
    // Puts EditId back to -1, so the next save adds a category and doesn't overwrite the one just
    // written.
    ResetFields();
}

void TPracTypeDlg::SaveExitClick()
{
    if (!Validate())
        return;
    int id = 0;
    if (!WriteOrSay(QStringLiteral("保存失败"), [&] { return (id = SaveType()) > 0; }))
        return;
    Saved = true;
    LastId = id;
    accept();
}

// Once something was saved, closing counts as accepted even though the current entry is dropped.
void TPracTypeDlg::CancelExitClick()
{
    if (Saved)
        accept();
    else
        reject();
}

int TPracTypeDlg::AddPracType()
{
    TPracTypeDlg dlg;
    dlg.ResetFields();
    dlg.exec();
    return dlg.LastId;
}

int TPracTypeDlg::EditPracType(int TypeId)
{
    TPracTypeDlg dlg;
    dlg.LoadType(TypeId);
    return dlg.exec() == QDialog::Accepted ? dlg.EditId : -1;
}

} // namespace registers
