/*
 * Runs the dialog in which a budget's name, description and currency are entered. The constructor
 * lays out the controls at fixed positions and fills them for a new or an existing budget.
 * btnOKClick checks the input, writes it into the caller's TBudget and calls the saver; a refused
 * save puts the old values back and leaves the dialog open. EditBudgetProperties wraps this in one
 * modal call and hands back the chosen option.
 */
#include "AddBudget.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "PlanningKit.h"

#include "TypedFields.h"

#include "Budget.h"
#include "DicList.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Budget must not be null and has to outlive the dialog, which reads it here and writes to it on
// OK. LoadedID serves only for the proposed name of a new budget: 7 proposes number 8.
TAddBudgetFm::TAddBudgetFm(TBudget *Budget, bool IsNew, int LoadedID, TSaver Saver, QWidget *parent)
    : TDialogForm(parent), m_budget(Budget), m_new(IsNew), m_saver(std::move(Saver))
{
    setObjectName(QStringLiteral("TAddBudgetFm"));
    QWidget *panel = ClientPanel();
    gbBudget = new QGroupBox(QStringLiteral(" 新建收支预算表 "), panel);
    gbBudget->setObjectName(QStringLiteral("gbBudget"));
    gbBudget->setGeometry(12, 8, 356, 128);
    planning::AddLabel(gbBudget, QStringLiteral("名称："), 14, 26);
    edtName = new QLineEdit(gbBudget);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setGeometry(70, 26, 270, 24);
    planning::AddLabel(gbBudget, QStringLiteral("说明："), 14, 58);
    edDescription = new QLineEdit(gbBudget);
    edDescription->setObjectName(QStringLiteral("edDescription"));
    edDescription->setGeometry(70, 58, 270, 24);
    planning::AddLabel(gbBudget, QStringLiteral("币种："), 14, 90);
    CbCurrtype = new QComboBox(gbBudget);
    CbCurrtype->setObjectName(QStringLiteral("CbCurrtype"));
    CbCurrtype->setGeometry(70, 90, 270, 24);
    gbOption = new QGroupBox(QStringLiteral(" 新建预算表选项 "), panel);
    gbOption->setObjectName(QStringLiteral("gbOption"));
    gbOption->setGeometry(12, 144, 356, 60);
    rbZero = new QRadioButton(QStringLiteral("预算表项全部清零"), gbOption);
    rbZero->setObjectName(QStringLiteral("rbZero"));
    rbZero->setGeometry(14, 26, 150, 22);
    rbZero->setChecked(true);
    rbCopy = new QRadioButton(QStringLiteral("从当前预算表中复制"), gbOption);
    rbCopy->setObjectName(QStringLiteral("rbCopy"));
    rbCopy->setGeometry(176, 26, 170, 22);
    btnOK = planning::AddButton(panel, "btnOK", QStringLiteral("确定"), 196, 214);
    btnCancel = planning::AddButton(panel, "btnCancel", QStringLiteral("取消"), 288, 214);
    btnHelp = planning::AddButton(panel, "btnHelp", QStringLiteral("帮助"), 12, 214);
    btnHelp->hide();
    panel->setFixedSize(380, 250);

    // The book keeps 50 bytes of each text.
    LimitEditBytes(edtName, m_budget->NameLimit);
    LimitEditBytes(edDescription, m_budget->DescriptionLimit);
    TDicList list;
    // Each currency's ID is kept as item data, which is what OK stores. Without an open book the
    // list stays empty, the index becomes -1 and OK refuses.
    if (planning::BookOpen() && list.OpenTransObjects(1, 0, false)) {
        for (; !list.Query->Eof(); list.Query->Next())
            CbCurrtype->addItem(list.Query->FieldByName("ChineseName")->AsString(), list.Query->FieldByName("TransObjID")->AsInteger());
        list.Query->Close();
    }
    CbCurrtype->setCurrentIndex(CbCurrtype->count() > 0 ? 0 : -1);

    if (IsNew) {
        setWindowTitle(QStringLiteral("新建收支预算表"));
        edtName->setText(QStringLiteral("我的预算 ") + QString::number(LoadedID + 1));
        // The duplicate check skips the row with the budget's own ID, so a new budget must not
        // keep the ID of a stored one.
        m_budget->ID = 0;
    } else {
        setWindowTitle(QStringLiteral("修改-") + m_budget->Name + QStringLiteral("-属性"));
        gbBudget->setTitle(QStringLiteral("修改-") + m_budget->Name);
        edtName->setText(m_budget->Name);
        edDescription->setText(m_budget->Description);
        const int index = CbCurrtype->findData(m_budget->CurrTypeID);
        // A currency that is not in the list leaves the first entry selected.
        if (index >= 0)
            CbCurrtype->setCurrentIndex(index);
        // Without the options group its 60 pixels and the 8 pixel gap above it are free, so the
        // buttons move up by 68, from 214 to 146, and the panel shrinks to 182. The help button is
        // hidden and stays where it is.
        gbOption->hide();
        btnOK->move(btnOK->x(), btnOK->y() - 68);
        btnCancel->move(btnCancel->x(), btnCancel->y() - 68);
        panel->setFixedSize(380, 250 - 68);
    }
    connect(btnOK, &QPushButton::clicked, this, &TAddBudgetFm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The two radio buttons share a group box and so exclude each other; 1 is the answer until the
// copy is chosen, and also for an existing budget, whose options are hidden.
int TAddBudgetFm::Option() const { return rbCopy->isChecked() ? 2 : 1; }

bool TAddBudgetFm::btnOKClick()
{
    const QString name = edtName->text().trimmed();
    if (name.isEmpty())
        return planning::Refuse(QStringLiteral("预算表名称不能为空！"), edtName);
    if (CbCurrtype->currentIndex() < 0)
        return planning::Refuse(QStringLiteral("请选择币种！"), CbCurrtype);
    // The names are compared here, never put into a statement.
    TDicList list;
    if (list.OpenBudgets()) {
        bool taken = false;
        // The match is exact, including case, against the trimmed name. Leaving out the budget's
        // own ID lets an existing budget be saved with its name unchanged.
        for (; !list.Query->Eof() && !taken; list.Query->Next())
            taken = list.Query->FieldByName("Name")->AsString() == name && list.Query->FieldByName("ID")->AsInteger() != m_budget->ID;
        list.Query->Close();
        if (taken)
            return planning::Refuse(QStringLiteral("该预算表已经存在，请重新输入预算表名！"), edtName);
    }
    // The texts go to the book as typed: the budget stores them as values, quotes and all.
    const QString oldName = m_budget->Name, oldDescription = m_budget->Description;
    const int oldCurrency = m_budget->CurrTypeID, oldWay = m_budget->GetBudgetWay(), oldID = m_budget->ID;
    m_budget->Name = name;
    m_budget->Description = edDescription->text();
    m_budget->CurrTypeID = CbCurrtype->currentData().toInt();
    // Only a new budget is given way 1; an existing one keeps its own.
    if (m_new)
        m_budget->SetBudgetWay(1);
    // An empty saver counts as a failed save, since calling an empty std::function would throw.
    // The saver receives option 0 for an existing budget, and 1 or 2 for a new one.
    if (const auto said = RefusedWrite(QStringLiteral("保存失败！"), [&] { return m_saver && m_saver(*m_budget, m_new ? Option() : 0); })) {
        // Nothing was stored: the budget is as it was.
        m_budget->Name = oldName;
        m_budget->Description = oldDescription;
        m_budget->CurrTypeID = oldCurrency;
        m_budget->SetBudgetWay(oldWay);
        m_budget->ID = oldID;
        return planning::Refuse(*said, edtName);
    }
    accept();
    return true;
}

int EditBudgetProperties(TBudget *Budget, bool IsNew, int LoadedID, int &Option, TAddBudgetFm::TSaver Saver)
{
    TAddBudgetFm dialog(Budget, IsNew, LoadedID, std::move(Saver), QApplication::activeWindow());
    const int result = dialog.exec();
    // Option is set after a cancel too, so the caller has to look at the result first.
    Option = dialog.Option();
    return result;
}
