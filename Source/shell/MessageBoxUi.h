#pragma once
// The window side of the data layer's message boxes: installed once by every program that has windows.
#include <QDialog>

class QFont;
class QLineEdit;

// Installs the hooks of the data layer that need widgets: message boxes become a QMessageBox (icon
// and buttons from the MB_* flags, the caption as given, parented to the active window; a question
// answers only keys typed once it is up),
// PostKeyDown posts a QKeyEvent, and the book password prompt (BookPassword.h) is a PasswordPrompt.
void InstallMessageBoxUi();

// The width a message box keeps at least, so that a window manager shows its whole Caption in the
// title bar (drawn larger and bold, beside the window's icon and buttons) with the box's Font.
int MessageBoxCaptionRoom(const QString &Caption, const QFont &Font);

// The modal prompt for a book's password: the book's name shown read-only, the password masked and
// at most BookPasswordMaxLength characters. Enter confirms, Escape and the close box cancel.
class PasswordPrompt : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordPrompt(const QString &bookName, QWidget *parent = nullptr);
    QString password() const;
    QLineEdit *passwordEdit() const;

private:
    QLineEdit *m_bookName;
    QLineEdit *m_password;
};
