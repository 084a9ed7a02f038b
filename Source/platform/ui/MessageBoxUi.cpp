/*
 * Shows a native-style message box request through Qt and answers with the matching ID* code. The
 * MB_* flags are split by mask into icon, button set and default button, and one ordered list of
 * choices then drives both the buttons added and the translation of the result. Both functions
 * reach their callers only as hooks, so InstallMessageBoxUi has to run before the hooks are used.
 */
#include "MessageBoxUi.h"

#include "tvUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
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

// The list is never empty, as unknown types fall back to OK, and its order matters: showBox
// indexes it for the default button and may answer with its first entry.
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

int showBox(const QString &text, const QString &caption, int flags)
{
    const QList<ButtonChoice> choices = buttonsOf(flags);
    // Texts break lines with CR (the error box puts two between its number and its text).
    QString shown = text;
    // CR LF pairs go first; replacing lone CRs first would turn each pair into two line breaks.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QMessageBox box(iconOf(flags), caption, shown, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    for (const ButtonChoice &choice : choices)
        box.addButton(choice.button);
    // The default button's zero-based index sits in bits 8 and up. It is capped at the last
    // button: index 2 with Yes/No becomes 1, which is No.
    const qsizetype defaultIndex = qMin<qsizetype>((flags & MB_DEFMASK) >> 8, choices.size() - 1);
    box.setDefaultButton(choices[defaultIndex].button);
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
    // Only OK alone and Abort/Retry/Ignore get here, giving IDOK or IDABORT.
    return choices.front().id;
}

void postKey(QObject *target, int key)
{
    // The event must be on the heap because the queue takes ownership and deletes it after
    // delivery.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

} // namespace

void InstallMessageBoxUi()
{
    SetMessageBoxHook(showBox);
    SetKeyDownHook(postKey);
}
