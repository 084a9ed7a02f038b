#include "LsApplication.h"

#include "BusinessUT.h"
#include "ErrProcess.h"
#include "PopupOwners.h"
#include "tvUtils.h"

#include <QEvent>
#include <QMetaEnum>

#include <exception>

TLsApplication::TLsApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Menus and lists go with the dialog or page they were opened from, from the first one on.
    ui::FollowPopupOwners();
}

bool TLsApplication::notify(QObject *receiver, QEvent *e) { return NotifyGuarded(receiver, e); }

bool NotifyGuarded(QObject *receiver, QEvent *e)
{
    try {
        return qApp->QApplication::notify(receiver, e);
    } catch (...) {
        QString where = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("?");
        if (receiver && !receiver->objectName().isEmpty())
            where += QLatin1Char(' ') + receiver->objectName();
        if (e)
            where += QStringLiteral(", event ") + QString::number(int(e->type()));
        ReportUnexpectedError(where);
        return false;
    }
}

void ReportUnexpectedError(const QString &Where)
{
    QString message = QStringLiteral("发生了未知错误。");
    try {
        throw;
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, Where);
        // The engine's refusals in the user's words (the book in use, a full disk, ...).
        QString text = DatabaseFailureReason(e);
        if (text.isEmpty())
            text = ExceptionText(e);
        if (!text.isEmpty())
            message = text;
    } catch (...) {
        TErrProcess::WriteExceptionLog(message, QStringLiteral("Exception"), Where);
    }
    // The box runs its own event loop: an error raised meanwhile is logged without a second box.
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    try {
        ShowMsgBox(message);
    } catch (...) {
    }
    showing = false;
}
