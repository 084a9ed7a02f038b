#pragma once
// The plug-in's message boxes, modal over the given window (the host's, during a call). Tests replace
// the box with a hook that records it and answers.
#include <QMessageBox>
#include <QString>

#include <functional>

namespace plugmsg {

using Hook = std::function<QMessageBox::StandardButton(QWidget *Parent, const QString &Text, const QString &Caption,
                                                      QMessageBox::Icon Icon, QMessageBox::StandardButtons Buttons)>;
// An empty hook restores the real box.
void SetHook(Hook H);

QMessageBox::StandardButton Show(QWidget *Parent, const QString &Text, const QString &Caption, QMessageBox::Icon Icon,
                                 QMessageBox::StandardButtons Buttons = QMessageBox::Ok);

} // namespace plugmsg
