/*
 * Adds or changes one account group in a one-page wizard. EditAcctGroup runs Prepare, which clears
 * or loads Group, and then Execute, which shows the form modally. The result travels in NewAcctID,
 * which stays 0 until Save succeeds.
 */
#include "EditAccountGroup.h"

#include "ui_TEditAccountGroupFm.h"

#include "GuideFields.h"
#include "UAcctDetailDlg.h"

#include "StdGroup.h"

#include <QPushButton>

TEditAccountGroupFm::TEditAccountGroupFm(QWidget *parent)
    : TAcctGuideMain(parent), form(std::make_unique<Ui::TEditAccountGroupFm>()), Group(std::make_unique<TStdGroup>())
{
    form->setupUi(ClientPanel());
    setObjectName(QStringLiteral("EditAccountGroupFm"));
    setWindowTitle(QStringLiteral("添加账户组"));
    PlaceLeftPanel();
    pnlLeft->hide();
    WizardCtrl()->SetNoteBook(form->Notebook);
    WizardCtrl()->SetCaptionOfFinish(QStringLiteral("确定"));
    WizardCtrl()->BackButton()->hide();
    LimitEditBytes(form->RzEditName, Group->NameMaxLen);
    connect(form->btnDetail, &QPushButton::clicked, this, &TEditAccountGroupFm::DetailClick);
}

TEditAccountGroupFm::~TEditAccountGroupFm() = default;

// Call before Execute. Clearing Group first keeps data of an earlier group out of a reused editor.
void TEditAccountGroupFm::Prepare(int GroupId)
{
    Group->Clear();
    if (GroupId <= 0) {
        setWindowTitle(QStringLiteral("添加账户组"));
        Group->ID = -1;
        Group->Name.clear();
        form->RzEditName->clear();
    } else {
        setWindowTitle(QStringLiteral("修改账户组"));
        Group->Load(GroupId);
        form->RzEditName->setText(Group->Name);
    }
}

bool TEditAccountGroupFm::Validate()
{
    // The save trims the name: the checks see it as it will be stored.
    const QString name = form->RzEditName->text().trimmed();
    if (name.isEmpty())
        return RefuseAt(QStringLiteral("请输入账户组名称！"), -1, form->RzEditName);
    if (Group->NameExists(name))
        return RefuseAt(QStringLiteral("已有相同名称的账户组存在，请重新输入账户组名称！"), -1, form->RzEditName);
    return true;
}

// NewAcctID is set only after the write, so a refused save followed by a cancel still returns 0.
bool TEditAccountGroupFm::Save()
{
    Group->Name = form->RzEditName->text();
    if (!Group->Save())
        return false;
    NewAcctID = Group->ID;
    return true;
}

int TEditAccountGroupFm::Execute(int)
{
    // Drops the ID of an earlier run; the dialog's own result is ignored, so a stale ID would look
    // like a save.
    NewAcctID = 0;
    WizardCtrl()->SetPageIndex(0);
    WizardCtrl()->RefreshButtons();
    exec();
    return NewAcctID;
}

// Passes the name as typed, which reaches Group only in Save.
void TEditAccountGroupFm::DetailClick()
{
    TAcctDetailDlg::ShowDetail(form->RzEditName->text(), *Group->Detail, QStringLiteral("账户组"));
}

void TEditAccountGroupFm::showEvent(QShowEvent *event)
{
    TAcctGuideMain::showEvent(event);
    form->RzEditName->setFocus();
}

int EditAcctGroup(int GroupId)
{
    TEditAccountGroupFm editor;
    editor.Prepare(GroupId);
    return editor.Execute(0);
}
