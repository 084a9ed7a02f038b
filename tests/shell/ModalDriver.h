#pragma once
// Drives a modal dialog that its opener runs with exec(): a step queued before the dialog opens runs
// once it is up; a dialog the step leaves open is cancelled after a while so that a failing test
// cannot hang.
#include <QApplication>
#include <QElapsedTimer>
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

// Runs Step on the first modal dialog of class T that comes up (waiting for it through whatever
// runs before it); a dialog still open afterwards is cancelled so that a failing test cannot hang.
template <class T>
void onModal(std::function<void(T *)> Step, bool *Seen = nullptr)
{
    auto *poll = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, Step, Seen] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog && clock->elapsed() < 10000)
            return;
        poll->stop();
        poll->deleteLater();
        delete clock;
        if (Seen)
            *Seen = dialog != nullptr;
        if (!dialog)
            return;
        QPointer<QDialog> guard(dialog);
        Step(dialog);
        if (guard && guard->isVisible())
            QTimer::singleShot(3000, guard, [guard] {
                if (guard && guard->isVisible())
                    guard->reject();
            });
    });
    poll->start(5);
}

} // namespace shelltest
