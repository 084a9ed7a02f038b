#include "PwdChangeUFm.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "ui_TPwdChangeFm.h"

#include "MainCtrl.h"

#include "Book.h"
#include "ErrProcess.h"
#include "tvUtils.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Wrong old passwords that are only warned about; the next one closes the dialog.
constexpr int WarnedWrongTries = 5;
} // namespace

TPwdChangeFm::TPwdChangeFm(TBook &Book, QWidget *parent)
    : TOkCancelDialogFm(parent), pwdUi(std::make_unique<Ui::TPwdChangeFm>()), m_book(Book)
{
    pwdUi->setupUi(ClientPanel());
    setObjectName(QStringLiteral("PwdChangeFm"));
    setWindowTitle(QStringLiteral("密码设置"));
    connect(BtnOk(), &QPushButton::clicked, this, &TPwdChangeFm::BtnOkClick);
}

TPwdChangeFm::~TPwdChangeFm() = default;

QLineEdit *TPwdChangeFm::edOld() const { return pwdUi->edOld; }
QLineEdit *TPwdChangeFm::edNew1() const { return pwdUi->edNew1; }
QLineEdit *TPwdChangeFm::edNew2() const { return pwdUi->edNew2; }

void TPwdChangeFm::showEvent(QShowEvent *event)
{
    TOkCancelDialogFm::showEvent(event);
    pwdUi->edOld->clear();
    pwdUi->edNew1->clear();
    pwdUi->edNew2->clear();
    m_wrongTries = 0;
    const bool protectedBook = !m_book.GetPassword().isEmpty();
    pwdUi->edOld->setEnabled(protectedBook);
    pwdUi->edNew1->setEnabled(true);
    (protectedBook ? pwdUi->edOld : pwdUi->edNew1)->setFocus();
}

void TPwdChangeFm::BtnOkClick()
{
    if (!m_book.GetPassword().isEmpty()) {
        // Digests are salted: the typed text is checked by the book, never compared as a digest.
        if (!m_book.CheckPassword(pwdUi->edOld->text())) {
            ++m_wrongTries;
            if (m_wrongTries <= WarnedWrongTries) {
                ShowMsgBox(QStringLiteral("旧密码不正确！"));
                pwdUi->edOld->setFocus();
            } else {
                ShowMsgBox(QStringLiteral("密码校验失败！"));
                reject();
            }
            return;
        }
    }
    if (pwdUi->edNew1->text() != pwdUi->edNew2->text()) {
        ShowMsgBox(QStringLiteral("确认新密码和新密码不同！"));
        pwdUi->edNew1->setFocus();
        return;
    }
    const QString password = pwdUi->edNew1->text().trimmed();
    // A book without a password left without one (a new book's OK on empty edits): nothing was
    // changed, and nothing is said to have been.
    if (password.isEmpty() && m_book.GetPassword().isEmpty()) {
        accept();
        return;
    }
    const auto said = RefusedWrite(QStringLiteral("密码修改失败！"), [&] {
        try {
            return m_book.SetPassword(password);
        } catch (const std::exception &e) {
            NoteDiskFailure(e);
            return false;
        }
    });
    if (said) {
        ShowErrorBox(*said, QStringLiteral("E_00801"));
        return;
    }
    ShowMsgBox(QStringLiteral("密码修改成功！"), QString(), MB_ICONINFORMATION);
    accept();
}

int ShowPasswordDialog()
{
    TBook *book = MainCtrl ? MainCtrl->Book() : nullptr;
    if (!book || !book->IsOpen())
        throw ELsError(QStringLiteral("必须打开一个账薄才能修改密码！"));
    TPwdChangeFm dialog(*book, QApplication::activeWindow());
    return dialog.exec();
}
