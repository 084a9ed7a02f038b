#pragma once
// The editor of one listed security (name, code, type, and the currency of an "其它股票") and the
// code conversion that gives a subscribed new share its listed code, merging it into the security
// that already has that code.
#include "DialogFormUnt.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TSecuritiesObj;

namespace shell {
class TLsDropDownList;
}

namespace market {

class TEditSecurityFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TEditSecurityFm(QWidget *parent = nullptr);
    ~TEditSecurityFm() override;

    // The types offered: those whose bit is set in Allowed (bit N: type N), all eleven when 0.
    void FillTypes(quint16 Allowed);
    // A new security with the item of Type selected (the first item when none carries it).
    void StartNew(int Id, int Type);
    // Shows the stored security; false when it does not load.
    bool LoadSecurity(int Id);
    // The checks in their order, then the save; true when saved (Result holds the id).
    bool RzButtonOKClick();
    void TypeChanged();
    int SelectedType() const;

    QLineEdit *RzEditName = nullptr, *RzEditCode = nullptr;
    QComboBox *RzComboBoxType = nullptr;
    shell::TLsDropDownList *edtCurrType = nullptr;
    QLabel *lbl1 = nullptr;
    QPushButton *RzButtonOK = nullptr, *RzButtonCancel = nullptr, *RzButtonHelp = nullptr;
    int Result = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<TSecuritiesObj> m_security;
};

class TSecurityCodeConvertFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TSecurityCodeConvertFm(QWidget *parent = nullptr);
    ~TSecurityCodeConvertFm() override;

    bool LoadSecurity(int Id);
    // True when the conversion was carried out (Result 1); a refused code keeps the dialog open.
    bool RzButtonOKClick();

    QLineEdit *RzEditCode1 = nullptr, *RzEditCode2 = nullptr;
    QPushButton *RzButtonOK = nullptr, *RzButtonCancel = nullptr, *RzButtonHelp = nullptr;
    int Result = 0;

private:
    std::unique_ptr<TSecuritiesObj> m_security;
};

// The security editor for Id (0 or less: a new security with Type preselected); the saved id or 0.
int EditSecurity(int Id, int Type);
// A new security of the types an account of market Kind holds; the saved id or 0.
int AddSecurity(int Kind);
// The types (bits) that an account of market Kind may hold; 0 for all.
quint16 SecurityTypesOfKind(int Kind);
// The code conversion of security Id; 1 when carried out, else 0.
int ConvertSecurityCode(int Id);

} // namespace market
