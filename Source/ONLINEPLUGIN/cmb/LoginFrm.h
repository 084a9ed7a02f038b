#pragma once
// "招行网银登录": the hidden holder of the bank's login fields per login type. The online window
// writes the page's option lists, the client number and the captured verify image into it and reads
// back only the card number of its active tab. It never holds a password: the user types that into
// the bank's page.
#include "HtmlDom.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace cmb {

// The login type letter of a tab index ("A" outside 1 to 3) and the page field of a letter.
QString LoginTypeLetter(int TabIndex);
QString LoginNumberField(const QString &Letter);

} // namespace cmb

class TFrmLogin : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget *Parent = nullptr);

    void SetBranches(const QStringList &Texts);
    void SetCreditCardTypes(const QStringList &Texts);
    void SetIdTypes(const QStringList &Texts);
    void SelectBranch(const QString &Text);
    void SelectCreditCardType(const QString &Text);
    void SelectIdType(const QString &Text);
    void SetCardNumber(const QString &Text);
    QString GetCardNumber() const;
    // Captures the page's verify-code image; false when it is not loaded yet.
    bool CaptureVerifyImage(IHtmlDom &Dom, THtmlNode Document);
    void SetVerifyImage(const QImage &Picture);
    QString CurrentLoginTypeCode() const;

    QTabWidget *pcLoginTypes;
    QComboBox *cmbBranch_A, *cmbCreditCardType_B, *cmbIDType_B, *cmbBranch_C;
    QLineEdit *edtCardNum_A, *edtCardNum_B, *edtCardNum_C, *edtCardNum_D;
    QLabel *imgVerifyCode_A, *imgVerifyCode_B, *imgVerifyCode_C, *imgVerifyCode_D;
    THtmlNode PageDocument = 0;
};
