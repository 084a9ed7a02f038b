#pragma once
// The two small dialogs of the center pages: the notice before a section closes, and the choice of
// the quick functions.
#include "DialogFormUnt.h"

#include <QStringList>

#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;

// "提示": the section will close and can be shown again from the right-click menu. Its check box
// "以后不再提示" writes [Larkspend] PnlCloseQuery at every click.
class TPnlCloseQueryDlgFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TPnlCloseQueryDlgFm(QWidget *parent = nullptr);
    static void Execute();
    QCheckBox *RzCheckBox1;
    QPushButton *RzBitBtn1;
};

// "定制快捷功能": a check list of the captions.
class TCustomFuncDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TCustomFuncDlg(QWidget *parent = nullptr);
    // Checks item i for every Flags[i]; on OK sets Flags[i] from the items. The modal result.
    static int Execute(std::vector<bool> &Flags, const QStringList &Captions);
    QListWidget *ChkList;
    QPushButton *BitBtn3, *BitBtn4, *btnOk, *btnCancel;
};
