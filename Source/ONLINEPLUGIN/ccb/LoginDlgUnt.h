#pragma once
// "登录": the ID number, the login password and the verify code shown in the picture the bank sent.
// The password is kept only in the masked edit and handed back to the caller; it is never shown,
// logged or written anywhere.
#include <QByteArray>
#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TLoginDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TLoginDlg(QWidget *Parent = nullptr);
    QGroupBox *RzGroupBox1;
    QLineEdit *edtName, *edtPass, *edtAddPass;
    QLabel *ImgFjm;
    QPushButton *btnOk, *btnCancel;

    void btnOkClick();
    bool CheckLoginInput();
    // Shows the picture of the file when it holds one; otherwise the picture stays empty.
    void LoadVerifyImage(const QString &FileName);
};

// Shows the dialog with the user number and password of the previous attempt; what was typed comes
// back in every case. True when it closed with OK.
bool ShowLoginDialog(QString &UserNo, QString &Password, QString &VerifyCode, const QString &ImageFile,
                     QWidget *Parent = nullptr);

// Percent-encoding of the old login form: blanks and ASCII punctuation become "%xx" (lower-case
// hexadecimal); letters, digits, control bytes and bytes from 0x7F up pass unchanged.
QByteArray EncodeUrlText(const QByteArray &Text);
