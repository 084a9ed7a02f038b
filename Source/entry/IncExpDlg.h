#pragma once
// "普通收支" (TIncExpDlgFm): one income or expense of one money account, booked to one category,
// optionally for a person, the description typed or picked from the preset descriptions (">>" or
// the Down key). The category decides whether it is an income or an expense. Kinds 1 and 2.
#include "TransDlg.h"

#include "Category.h"

#include <memory>

class QToolButton;
class TIncExp;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
class TLsTreeCloumDropDownList;
} // namespace shell

namespace Ui {
class TIncExpDlgFm;
}

class TIncExpDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TIncExpDlgFm(QWidget *parent = nullptr);
    ~TIncExpDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;
    // The chosen category's use count and its parent's go up with the save.
    bool SaveSideWrites() override;
    // The dictionary's use counts raised inside an undone save go back to the book's.
    void SaveUndone() override;

    // ">>" and the Down key in the description: the preset descriptions under the description.
    void btn1Click();

    shell::TLsDropDownList *SelCategory() const;
    shell::TLsDropDownList *SelAcct() const;
    shell::TLsDropDownList *SelPerson() const;
    TLsCalcuEdit *edAmount() const;
    QToolButton *btn1() const;
    shell::TLsTreeCloumDropDownList *selDesp() const { return m_selDesp; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TIncExp *incExp() const;

    std::unique_ptr<Ui::TIncExpDlgFm> dlgUi;
    shell::TLsTreeCloumDropDownList *m_selDesp;
    TCategory m_category;
};
