#include "MessageBoxUi.h"

#include "BookPassword.h"
#include "EarlyInput.h"
#include "tvUtils.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QFontMetrics>
#include <QSpacerItem>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QMessageBox::Icon iconOf(int flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct ButtonChoice
{
    QMessageBox::StandardButton button;
    int id;
};

QList<ButtonChoice> buttonsOf(int flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

} // namespace

int MessageBoxCaptionRoom(const QString &Caption, const QFont &Font)
{
    // Title bars draw in a larger, bold face, beside the window's icon and its buttons. A program
    // that names itself (the companion) has its name added to every title by the platform.
    QString shown = Caption;
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && program != QCoreApplication::applicationName() && !Caption.endsWith(program))
        shown += QStringLiteral(" \u2014 ") + program;
    QFont title = Font;
    title.setBold(true);
    if (title.pointSizeF() > 0)
        title.setPointSizeF(title.pointSizeF() * 1.25);
    return QFontMetrics(title).horizontalAdvance(shown) + 160;
}

namespace {

int showBox(const QString &text, const QString &caption, int flags)
{
    const QList<ButtonChoice> choices = buttonsOf(flags);
    // Texts break lines with CR (the error box puts two between its number and its text).
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QMessageBox box(iconOf(flags), caption, shown, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    for (const ButtonChoice &choice : choices)
        box.addButton(choice.button);
    const qsizetype defaultIndex = qMin<qsizetype>((flags & MB_DEFMASK) >> 8, choices.size() - 1);
    box.setDefaultButton(choices[defaultIndex].button);
    // A question is answered only by keys typed once it is up: a key typed ahead of it was meant for
    // what the user saw before (a "y" in a word is no 是).
    if (choices.size() > 1)
        TEarlyInput::AnswersOnlyLaterKeys(&box);
    // A window manager cuts a title that is wider than its window ("Tovrin Lark...nd Brellan版"): a
    // short message gets the width its whole caption needs.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(MessageBoxCaptionRoom(caption, box.font()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const ButtonChoice &choice : choices)
        if (choice.button == pressed)
            return choice.id;
    // Closed without a button: the answer of the escape key.
    const auto hasId = [&](int id) {
        return std::any_of(choices.begin(), choices.end(), [id](const ButtonChoice &c) { return c.id == id; });
    };
    if (hasId(IDCANCEL))
        return IDCANCEL;
    if (hasId(IDNO))
        return IDNO;
    return choices.front().id;
}

void postKey(QObject *target, int key)
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

} // namespace

PasswordPrompt::PasswordPrompt(const QString &bookName, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("密码输入"));
    setObjectName(QStringLiteral("TpwdCheckFm"));

    auto *bookLabel = new QLabel(QStringLiteral("账薄"), this);
    auto *pwdLabel = new QLabel(QStringLiteral("密码"), this);
    m_bookName = new QLineEdit(bookName, this);
    m_bookName->setObjectName(QStringLiteral("edBookName"));
    m_bookName->setReadOnly(true);
    m_bookName->setFrame(false);
    m_bookName->setFocusPolicy(Qt::NoFocus);
    m_bookName->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edPwd"));
    m_password->setMaxLength(BookPasswordMaxLength);
    m_password->setEchoMode(QLineEdit::Password);

    auto *fields = new QGridLayout;
    fields->addWidget(bookLabel, 0, 0);
    fields->addWidget(m_bookName, 0, 1);
    fields->addWidget(pwdLabel, 1, 0);
    fields->addWidget(m_password, 1, 1);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("该账薄设有密码，请输入正确的密码。"), this));
    layout->addLayout(fields);
    layout->addWidget(new QLabel(QStringLiteral("输入时请注意大小写和空格。"), this));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_password->setFocus();
}

QString PasswordPrompt::password() const { return m_password->text(); }

QLineEdit *PasswordPrompt::passwordEdit() const { return m_password; }

namespace {

bool askPassword(const QString &bookName, QString &password)
{
    PasswordPrompt prompt(bookName, QApplication::activeWindow());
    if (prompt.exec() != QDialog::Accepted)
        return false;
    password = prompt.password();
    return true;
}

} // namespace

void InstallMessageBoxUi()
{
    // Keys typed ahead wait for the program's work, and a question answers only keys typed once it
    // is up: the holder watches the input from the first window on.
    TEarlyInput::Instance();
    SetMessageBoxHook(showBox);
    SetKeyDownHook(postKey);
    SetPasswordPromptHook(askPassword);
}
