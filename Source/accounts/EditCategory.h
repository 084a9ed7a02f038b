#pragma once
// The editor of one income or expense category: its name, description, fixed flag and place in the
// tree (a top category of a type, or a child of a top category). The rows are written only through
// TCategory; the editor checks the name and the parent first.
#include "DialogFormUnt.h"

#include <memory>

class TCategory;
class TDicList;

namespace Ui {
class TEditCategoryFm;
}

class TEditCategoryFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TEditCategoryFm(QWidget *parent = nullptr);
    ~TEditCategoryFm() override;

    // CategoryId 0 or below: a new category; else that category, loaded.
    void Prepare(int CategoryId);
    // Checks, then saves; false keeps the dialog open (a refused save shows "保存失败！").
    bool OkClick();
    // The result: the saved category's ID, 0 when nothing was saved.
    int Tag = 0;

    std::unique_ptr<Ui::TEditCategoryFm> form;
    std::unique_ptr<TCategory> Category;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The chosen parent's fixed flag into the check box, while shown and a parent is chosen.
    void CopyParentMandatory();

    std::unique_ptr<TCategory> Parent;
    std::unique_ptr<TDicList> Parents;
};

// Opens the editor modally; the saved category's ID, else 0. NotifyOnClose: tell the current page
// about the change when the dialog closes.
int EditCategoryEx(int CategoryId, bool NotifyOnClose);
inline int EditCategory(int CategoryId) { return EditCategoryEx(CategoryId, true); }
