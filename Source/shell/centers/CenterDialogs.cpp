/*
 * Builds two modal dialogs in code: a notice whose check box writes a setting, and a check list
 * that edits a row of flags. Each has a static Execute that makes the dialog on the stack and runs
 * it to its end. The notice returns nothing, while the list writes its flags back only on OK.
 */
#include "CenterDialogs.h"

#include "IniUnt.h"
#include "SettingUT.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TPnlCloseQueryDlgFm::TPnlCloseQueryDlgFm(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TPnlCloseQueryDlgFm"));
    setWindowTitle(QStringLiteral("提示"));
    auto *layout = new QVBoxLayout(ClientPanel());
    auto *text = new QLabel(QStringLiteral("该区域将被关闭,你可以通过右键菜单重新打开。"), ClientPanel());
    text->setObjectName(QStringLiteral("lblText"));
    layout->addWidget(text);
    RzCheckBox1 = new QCheckBox(QStringLiteral("以后不再提示"), ClientPanel());
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    layout->addWidget(RzCheckBox1);
    RzBitBtn1 = new QPushButton(QStringLiteral("确定"), ClientPanel());
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(RzBitBtn1);
    layout->addLayout(row);
    ClientPanel()->setMinimumSize(320, 110);
    // The choice takes effect at the click, before "确定".
    connect(RzCheckBox1, &QCheckBox::clicked, this, [this] {
        // The stored value is the opposite of the box: ticking it writes false, which means do not
        // ask. Without an ini file the choice is dropped.
        if (Settings && Settings->IniFile())
            Settings->IniFile()->WriteBool(QStringLiteral("Larkspend"), QStringLiteral("PnlCloseQuery"), !RzCheckBox1->isChecked());
    });
    connect(RzBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TPnlCloseQueryDlgFm::Execute()
{
    TPnlCloseQueryDlgFm dlg;
    dlg.exec();
}

TCustomFuncDlg::TCustomFuncDlg(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TCustomFuncDlg"));
    setWindowTitle(QStringLiteral("定制快捷功能"));
    auto *layout = new QHBoxLayout(ClientPanel());
    ChkList = new QListWidget(ClientPanel());
    ChkList->setObjectName(QStringLiteral("ChkList"));
    layout->addWidget(ChkList);
    auto *buttons = new QVBoxLayout;
    // Buttons stack in the order of the calls, so the stretch between the calls pushes OK and
    // Cancel to the bottom.
    auto make = [&](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, ClientPanel());
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    BitBtn3 = make(QStringLiteral("BitBtn3"), QStringLiteral("全选"));
    BitBtn4 = make(QStringLiteral("BitBtn4"), QStringLiteral("全部清除"));
    buttons->addStretch();
    btnOk = make(QStringLiteral("btnOk"), QStringLiteral("确定"));
    btnCancel = make(QStringLiteral("btnCancel"), QStringLiteral("取消"));
    layout->addLayout(buttons);
    ClientPanel()->setMinimumSize(340, 280);
    auto checkAll = [this](Qt::CheckState state) {
        for (int i = 0; i < ChkList->count(); ++i)
            ChkList->item(i)->setCheckState(state);
    };
    connect(BitBtn3, &QPushButton::clicked, this, [checkAll] { checkAll(Qt::Checked); });
    connect(BitBtn4, &QPushButton::clicked, this, [checkAll] { checkAll(Qt::Unchecked); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TCustomFuncDlg::Execute(std::vector<bool> &Flags, const QStringList &Captions)
{
    TCustomFuncDlg dlg;
    for (const QString &caption : Captions) {
        // Passing the list as parent both appends the item and gives the list ownership.
        auto *item = new QListWidgetItem(caption, dlg.ChkList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state, so the unchecked state is set
        // explicitly.
        item->setCheckState(Qt::Unchecked);
    }
    // Stops at the shorter of the two: with 11 flags and 9 captions, flags 9 and 10 are neither
    // shown nor changed.
    for (int i = 0; i < dlg.ChkList->count() && i < int(Flags.size()); ++i)
        if (Flags[i])
            dlg.ChkList->item(i)->setCheckState(Qt::Checked);
    // 1 for OK; 2 for Cancel, Esc or closing the window, which leave the caller's flags as they
    // were.
    const int result = dlg.exec() == QDialog::Accepted ? 1 : 2;
    if (result == 1)
        for (int i = 0; i < dlg.ChkList->count() && i < int(Flags.size()); ++i)
            Flags[i] = dlg.ChkList->item(i)->checkState() == Qt::Checked;
    return result;
}
