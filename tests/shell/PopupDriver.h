#pragma once
// Drives the program's popups, which run their own event loop: a step queued before the popup is
// opened runs once it is up; a popup a test leaves open is cancelled after a while so that a
// failing test cannot hang.
#include "PopupWindow.h"

#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace shelltest {

// Runs Step on the running popup (cast to T; nullptr when none or another kind) as soon as the
// event loop turns.
template <class T>
void whenPopup(std::function<void(T *)> Step)
{
    QTimer::singleShot(0, [Step] {
        QPointer<TPopupWindow> popup = TPopupWindow::Current();
        Step(qobject_cast<T *>(popup.data()));
        // A popup that its step left open is cancelled by this safety net.
        if (popup && popup->Running())
            QTimer::singleShot(3000, popup, [popup] {
                if (popup && popup->Running())
                    popup->CloseWith(TPopupWindow::mrCancel);
            });
    });
}

// Saves the widget as it looks to $LARKSPEND_SHOT_DIR/<Name>.png when that variable is set, for a
// person to look at.
inline void shot(QWidget *Widget, const QString &Name)
{
    const QString dir = qEnvironmentVariable("LARKSPEND_SHOT_DIR");
    if (!dir.isEmpty() && Widget)
        Widget->grab().save(QDir(dir).filePath(Name + QStringLiteral(".png")));
}

} // namespace shelltest
