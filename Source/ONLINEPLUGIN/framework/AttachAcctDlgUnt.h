#pragma once
// "关联联网账户到已有账户": the book's accounts of one currency whose kind can take the online
// account's statement, one of which the user picks. The main program refreshes an existing account
// only as the kind it is stored as and refuses a result of another kind, so other kinds are not
// offered: with AcctKind given only that kind, else the kinds an online-bank account has (current,
// credit card, fixed deposit).
#include <QDialog>
#include <QString>

class QTableWidget;
class TSysInfoParse;

class TAttachAcctDlg : public QDialog
{
    Q_OBJECT
public:
    TAttachAcctDlg(QWidget *Parent, const TSysInfoParse *Parse, const QString &CurrName, int AcctKind = 0);
    // The focused row's account name; empty when none.
    QString SelectedName() const;
    QTableWidget *lstAcct;
};

// Shows the dialog; the chosen book account's name, or empty.
QString ChooseExistingAcct(QWidget *Parent, const TSysInfoParse *Parse, const QString &CurrName, int AcctKind = 0);
// Whether a book account of kind BookKind may take an online account of kind AcctKind (0: of any
// kind an online-bank account has).
bool AcctKindFits(int BookKind, int AcctKind);
