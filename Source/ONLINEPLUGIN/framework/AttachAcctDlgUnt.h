#pragma once
// "关联联网账户到已有账户": the book's accounts of one currency, one of which the user picks.
#include <QDialog>
#include <QString>

class QTableWidget;
class TSysInfoParse;

class TAttachAcctDlg : public QDialog
{
    Q_OBJECT
public:
    TAttachAcctDlg(QWidget *Parent, const TSysInfoParse *Parse, const QString &CurrName);
    // The focused row's account name; empty when none.
    QString SelectedName() const;
    QTableWidget *lstAcct;
};

// Shows the dialog; the chosen book account's name, or empty.
QString ChooseExistingAcct(QWidget *Parent, const TSysInfoParse *Parse, const QString &CurrName);
