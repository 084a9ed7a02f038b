#pragma once
// "创建联网账户确认": the online accounts about to become new book accounts, and the book accounts
// about to become online accounts.
#include <QDialog>

class QTableWidget;

class TNewAcctConfirmDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TNewAcctConfirmDlg(QWidget *Parent);
    void AddLine(bool Existing, const QString &Name, const QString &Currency, const QString &Kind, const QString &Balance);
    QTableWidget *lstAcctNew, *lstAcctModify;
};
