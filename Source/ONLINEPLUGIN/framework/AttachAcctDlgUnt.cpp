/*
 * Offers the book accounts that a new online account could take over and hands the picked one back
 * by name. The constructor filters the parsed accounts by currency and kind into a table, one row
 * for each that fits, and does not keep Parse. ChooseExistingAcct runs the dialog and returns an
 * empty string both for a cancel and for an accept with no current row.
 */
#include "AttachAcctDlgUnt.h"

#include "NewAcctDlgUnt.h"
#include "PlugTypePublicUnt.h"
#include "SysInfoUnt.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

bool AcctKindFits(int BookKind, int AcctKind)
{
    // With AcctKind 3 only a book account of kind 3 fits; with 0, or a negative value, kinds 2, 3
    // and 5 fit and kind 1 does not.
    if (AcctKind > 0)
        return BookKind == AcctKind;
    return BookKind == 2 || BookKind == 3 || BookKind == 5;
}

TAttachAcctDlg::TAttachAcctDlg(QWidget *Parent, const TSysInfoParse *Parse, const QString &CurrName, int AcctKind)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("TAttachAcctDlg"));
    setWindowTitle(QStringLiteral("关联联网账户到已有账户"));
    auto *layout = new QVBoxLayout(this);
    for (const char16_t *line : {u"下面的表格列出了Larkspend的所有账户。", u"您可以从中选择一个账户关联到您即将创建的联网账户。",
                                 u"如果该账户已经是联网账户，则它被新的联网账户取代。"})
        layout->addWidget(new QLabel(QString::fromUtf16(line), this));
    lstAcct = new QTableWidget(0, 5, this);
    lstAcct->setObjectName(QStringLiteral("lstAcct"));
    lstAcct->setHorizontalHeaderLabels({QStringLiteral("账户名称"), QStringLiteral("币种"), QStringLiteral("账户类型"),
                                        QStringLiteral("备注"), QStringLiteral("是否联网")});
    lstAcct->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstAcct->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstAcct->setSelectionMode(QAbstractItemView::SingleSelection);
    lstAcct->verticalHeader()->hide();
    lstAcct->horizontalHeader()->setStretchLastSection(true);
    // A null Parse is tested before AcctCount and gives an empty table.
    for (int i = 0; Parse && i < Parse->AcctCount(); ++i) {
        const TSysAccountInfo *a = Parse->GetAcct(i);
        if (!SameCurrency(a->CurrName, CurrName) || !AcctKindFits(a->AcctType, AcctKind))
            continue;
        // Skipped accounts leave no gap, so a row number is not an account index; the choice is
        // therefore identified by its name.
        const int row = lstAcct->rowCount();
        lstAcct->insertRow(row);
        const QStringList cells = {a->Name, a->CurrName, AcctKindName(a->AcctType), a->Descri,
                                   a->IsOnline ? QStringLiteral("是") : QStringLiteral("否")};
        for (int c = 0; c < cells.size(); ++c)
            lstAcct->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    // Widths are measured from the cells, so this has to follow the filling loop.
    lstAcct->resizeColumnsToContents();
    layout->addWidget(lstAcct);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确 定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("取 消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lstAcct, &QTableWidget::cellDoubleClicked, this, [this](int, int) { accept(); });
    layout->addWidget(buttons);
    resize(560, 320);
}

QString TAttachAcctDlg::SelectedName() const
{
    const int row = lstAcct->currentRow();
    // Column 0 must stay the name column, because its text is the result; currentRow is -1 when no
    // row is current.
    return row >= 0 && lstAcct->item(row, 0) ? lstAcct->item(row, 0)->text() : QString();
}

QString ChooseExistingAcct(QWidget *Parent, const TSysInfoParse *Parse, const QString &CurrName, int AcctKind)
{
    TAttachAcctDlg dlg(Parent, Parse, CurrName, AcctKind);
    return dlg.exec() == QDialog::Accepted ? dlg.SelectedName() : QString();
}
