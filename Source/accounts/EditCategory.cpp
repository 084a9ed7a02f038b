/*
 * Edits one income or expense category, either a top one or one below a top one. EditCategoryEx
 * calls Prepare to fill the parent list and the fields, then runs the dialog. OkClick checks the
 * entry, copies it into Category and saves it. Tag carries the result: 0 until a save succeeds,
 * then the category's ID.
 */
#include "EditCategory.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "ui_TEditCategoryFm.h"

#include "GuideFields.h"

#include "Category.h"
#include "DicList.h"
#include "tvUtils.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TEditCategoryFm::TEditCategoryFm(QWidget *parent)
    : TDialogForm(parent), form(std::make_unique<Ui::TEditCategoryFm>()), Category(std::make_unique<TCategory>()),
      Parent(std::make_unique<TCategory>()), Parents(std::make_unique<TDicList>())
{
    form->setupUi(ClientPanel());
    setObjectName(QStringLiteral("EditCategoryFm"));
    setWindowTitle(QStringLiteral("收支项目"));
    LimitEditBytes(form->edtName, Category->NameLimit);
    LimitEditBytes(form->edtDescription, Category->DescriptionLimit);
    form->SelCategory->setReadOnly(true);
    form->SelCategory->KeyField = QStringLiteral("ID");
    form->SelCategory->DispField = QStringLiteral("CName");
    form->SelCategory->AllowNone = false;
    // Opening the parent list implies a subcategory. setChecked emits no clicked signal, so the
    // parent's flag is copied only when the list closes.
    form->SelCategory->OnDropDown = [this](QObject *) { form->rbSub->setChecked(true); };
    form->SelCategory->OnCloseUp = [this](QObject *) { CopyParentMandatory(); };
    for (QRadioButton *b : {form->rbIncome, form->rbExpense, form->rbSub})
        connect(b, &QRadioButton::clicked, this, &TEditCategoryFm::CopyParentMandatory);
    connect(form->btnOK, &QPushButton::clicked, this, [this] {
        if (OkClick())
            accept();
    });
    connect(form->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TEditCategoryFm::~TEditCategoryFm()
{
    // SelCategory points to the query owned by Parents. Child widgets are deleted in the base
    // class destructor, after the members, so the pointer is dropped first.
    form->SelCategory->Dataset = nullptr;
}

void TEditCategoryFm::Prepare(int CategoryId)
{
    Tag = 0;
    Parents->OpenSubCategories(0, CategoryId);
    form->SelCategory->SetDataset(Parents->Query);
    form->SelCategory->LoadFromDataset();
    // Without a possible parent the subcategory choice is disabled, leaving only income and
    // expense.
    const bool haveParents = Parents->Query->GetActive() && Parents->Query->RecordCount() > 0;
    form->rbSub->setEnabled(haveParents);
    form->SelCategory->setEnabled(haveParents);

    Category->Clear();
    if (CategoryId <= 0) {
        setWindowTitle(QStringLiteral("新建收支项目"));
        Category->ID = -1;
        form->rbIncome->setChecked(true);
        return;
    }
    setWindowTitle(QStringLiteral("修改收支项目"));
    Category->Load(CategoryId);
    form->edtName->setText(Category->CName);
    form->edtDescription->setText(Category->Description);
    form->cbMandatory->setChecked(Category->mandatory);
    // ID1 is tested before CType: a category with a parent is shown as a subcategory whatever its
    // type.
    if (Category->ID1 > 0) {
        form->rbSub->setChecked(true);
        form->SelCategory->SetKey(Category->ID1);
    } else if (Category->CType == 2) {
        form->rbExpense->setChecked(true);
    } else {
        form->rbIncome->setChecked(true);
    }
    // A top category with children cannot move under another one.
    if (form->rbSub->isEnabled() && Category->HasSubCategories()) {
        form->rbSub->setEnabled(false);
        form->SelCategory->setEnabled(false);
    }
    form->gbType->setEnabled(!Category->IsSysCategory());
}

void TEditCategoryFm::CopyParentMandatory()
{
    // Nothing is copied before the dialog is visible, so a category loaded by Prepare keeps its
    // own stored flag.
    if (!isVisible() || form->SelCategory->Key() <= 0)
        return;
    // The parent is loaded into a separate object, leaving the edited Category untouched.
    if (Parent->Load(form->SelCategory->Key()))
        form->cbMandatory->setChecked(Parent->mandatory);
}

// All checks run before Category is changed, so a refused entry leaves it as it was. A name of
// only spaces counts as empty.
bool TEditCategoryFm::OkClick()
{
    const QString name = form->edtName->text().trimmed();
    auto refuse = [](const QString &text, QWidget *focus) {
        ShowMsgBox(text);
        focus->setFocus();
        return false;
    };
    if (name.isEmpty())
        return refuse(QStringLiteral("请输入收支项目名称！"), form->edtName);
    if (Category->NameExists(name))
        return refuse(CategoryNameExistsText(), form->edtName);
    const bool sub = form->rbSub->isChecked();
    if (sub && form->SelCategory->Key() <= 0)
        return refuse(QStringLiteral("请选择所从属的一级项目！"), form->SelCategory);

    Category->CName = form->edtName->text();
    Category->Description = form->edtDescription->text();
    Category->mandatory = form->cbMandatory->isChecked();
    if (sub) {
        Category->ID1 = form->SelCategory->Key();
    } else {
        // An ID1 of 0 marks a top category; CType is 1 for income and 2 for expense, as Prepare
        // reads it.
        Category->ID1 = 0;
        Category->CType = form->rbIncome->isChecked() ? 1 : 2;
    }
    // A refused save keeps the editor open, so that the entry is not lost unseen.
    if (!WriteOrSay(QStringLiteral("保存失败！"), [&] { return Category->Save(); }))
        return false;
    Tag = Category->ID;
    return true;
}

void TEditCategoryFm::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    form->edtName->setFocus();
}

int EditCategoryEx(int CategoryId, bool NotifyOnClose)
{
    TEditCategoryFm editor;
    editor.NotifyOnClose = NotifyOnClose;
    editor.Prepare(CategoryId);
    // The dialog's result isn't needed: after a cancel Tag is still the 0 set by Prepare.
    editor.exec();
    return editor.Tag;
}
