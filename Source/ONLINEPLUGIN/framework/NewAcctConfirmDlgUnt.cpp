/*
 * Shows two read-only grids, one for accounts to be created and one for existing accounts to be
 * linked, and asks the user to finish or go back. The caller adds every line with AddLine before
 * running the dialog and reads the answer from its result code; the dialog itself changes no
 * account.
 */
#include "NewAcctConfirmDlgUnt.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The four headers fix the column order, and AddLine has to supply its texts in that same order.
// The grid belongs to Parent, which deletes it.
QTableWidget *makeGrid(QWidget *Parent, const QString &Name)
{
    auto *grid = new QTableWidget(0, 4, Parent);
    grid->setObjectName(Name);
    grid->setHorizontalHeaderLabels({QStringLiteral("账户名称"), QStringLiteral("币种"), QStringLiteral("账户类型"),
                                     QStringLiteral("账户余额")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

TNewAcctConfirmDlg::TNewAcctConfirmDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TNewAcctConfirmDlg"));
    setWindowTitle(QStringLiteral("创建联网账户确认"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("以下联网账户将被创建："), this));
    lstAcctNew = makeGrid(this, QStringLiteral("lstAcctNew"));
    layout->addWidget(lstAcctNew);
    layout->addWidget(new QLabel(QStringLiteral("以下已有账户被关联成为联网账户："), this));
    lstAcctModify = makeGrid(this, QStringLiteral("lstAcctModify"));
    layout->addWidget(lstAcctModify);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("完 成"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    QPushButton *back = buttons->addButton(QStringLiteral("上一步"), QDialogButtonBox::RejectRole);
    back->setObjectName(QStringLiteral("btnCancel"));
    // The button roles decide the result: "完 成" ends the dialog with Accepted, "上一步" with
    // Rejected.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(520, 400);
}

void TNewAcctConfirmDlg::AddLine(bool Existing, const QString &Name, const QString &Currency, const QString &Kind,
                                 const QString &Balance)
{
    // Existing selects the lower grid of accounts to be linked; otherwise the line goes to the
    // upper grid of new ones.
    QTableWidget *grid = Existing ? lstAcctModify : lstAcctNew;
    const int row = grid->rowCount();
    grid->insertRow(row);
    // Cell positions follow the headers set in makeGrid. The grid takes ownership of each item
    // passed to setItem.
    const QStringList cells = {Name, Currency, Kind, Balance};
    for (int c = 0; c < cells.size(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(cells[c]));
    // A bank's account names are long ("工行" and the card number): the columns show them whole.
    grid->resizeColumnsToContents();
}
