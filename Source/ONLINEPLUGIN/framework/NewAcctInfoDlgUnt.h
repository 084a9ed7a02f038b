#pragma once
// "账户属性设置": the name a new online account gets in the book, and the currency's abbreviation and
// rate when the book does not know the currency yet.
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class TSysInfoParse;

class TNewAcctInfoDlg : public QDialog
{
    Q_OBJECT
public:
    TNewAcctInfoDlg(QWidget *Parent, const TSysInfoParse *Parse);

    QString OriginalName;
    // The online account's book kind (INetBankAccount::GetAcctKind): a book account it is joined to
    // must be of that kind.
    int AcctKind = 0;
    // Whether another row of the calling dialog has this name (ignoring case).
    std::function<bool(const QString &Name)> NameTaken;
    // Abbreviation and rate are the book's and cannot be changed.
    void SetCurrencyKnown(bool Known);

    QLineEdit *edtAcctName, *edtClientNo, *edtCardNum, *edtSubAccount, *edtCurrName, *edtEnAbbr, *edtRmbPrice;
    QLabel *lblAttach;

    // The OK button: closes only when the entries pass.
    void CheckAndAccept();
    // The link: a book account of the same currency and a fitting kind, chosen by the user, becomes
    // the name.
    void AttachToExisting();

private:
    const TSysInfoParse *m_parse;
};
