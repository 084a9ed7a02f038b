#pragma once
// Drives a modal dialog that its opener runs with exec(): a step queued before the dialog opens runs
// once it is up; a dialog the step leaves open is cancelled after a while so that a failing test
// cannot hang.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace shelltest {

template <class T>
void whenModal(std::function<void(T *)> Step)
{
    QTimer::singleShot(0, [Step] {
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        Step(qobject_cast<T *>(dialog.data()));
        if (dialog && dialog->isVisible())
            QTimer::singleShot(3000, dialog, [dialog] {
                if (dialog && dialog->isVisible())
                    dialog->reject();
            });
    });
}

} // namespace shelltest
