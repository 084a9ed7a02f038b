#pragma once
// "密码设置": sets, changes or removes the password of the open book. With a password the old one
// must be given first (as typed; six wrong tries close the dialog unchanged); the new one is typed
// twice and stored trimmed of blanks; both new edits empty remove the protection.
#include "OkCancelDialgUFM.h"

#include <memory>

class QLineEdit;
class TBook;

namespace Ui {
class TPwdChangeFm;
}

class TPwdChangeFm : public TOkCancelDialogFm
{
    Q_OBJECT
public:
    explicit TPwdChangeFm(TBook &Book, QWidget *parent = nullptr);
    ~TPwdChangeFm() override;

    QLineEdit *edOld() const;
    QLineEdit *edNew1() const;
    QLineEdit *edNew2() const;
    int WrongTries() const { return m_wrongTries; }

    // The OK button's work.
    void BtnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TPwdChangeFm> pwdUi;
    TBook &m_book;
    int m_wrongTries = 0;
};

// Shows the password dialog on the controller's open book (modal); its result. Raises ELsError
// "必须打开一个账薄才能修改密码！" when no book is open.
int ShowPasswordDialog();
