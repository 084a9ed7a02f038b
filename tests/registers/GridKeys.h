#pragma once
// The user's keyboard on a register grid: keys go where the focus is (the grid, a cell's editor or
// a selection box), and a selection box, which runs a loop of its own, is answered from inside.
#include "PopupWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace registertest {

// Where the keyboard focus is now (the grid, a cell's editor or the box).
inline QWidget *focused(QWidget *Fallback)
{
    QWidget *w = QApplication::focusWidget();
    return w ? w : Fallback;
}

inline void press(QWidget *Fallback, Qt::Key Key, Qt::KeyboardModifiers Mods = Qt::NoModifier)
{
    QTest::keyClick(focused(Fallback), Key, Mods);
}

inline void typeKeys(QWidget *Fallback, const QString &Text)
{
    for (const QChar c : Text)
        QTest::keyClicks(focused(Fallback), QString(c));
}

// Runs Keys inside the selection box once it is up; the box runs a loop of its own, and one the
// keys leave open is cancelled after a while so that a failing test cannot hang. The watch is given
// back: a caller whose box never came stops it (deletes it), so that it runs no keys in a later one.
inline QPointer<QTimer> inBox(std::function<void(TPopupWindow *)> Keys, bool *Seen)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, Keys, Seen] {
        QPointer<TPopupWindow> box = TPopupWindow::Current();
        if (!box || !box->Running())
            return;
        poll->stop();
        poll->deleteLater();
        *Seen = true;
        Keys(box);
        if (box && box->Running())
            QTimer::singleShot(3000, box, [box] {
                if (box && box->Running())
                    box->CloseWith(TPopupWindow::mrCancel);
            });
    });
    poll->start();
    QTimer::singleShot(5000, poll, [poll] { poll->deleteLater(); });
    return poll;
}

// Keys sent inside the box go where its focus is.
inline void boxKeys(TPopupWindow *Box, const QString &Typed, int Downs = 0)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || !Box->isAncestorOf(target))
        target = Box->focusWidget() ? Box->focusWidget() : Box;
    for (const QChar c : Typed)
        QTest::keyClicks(target, QString(c));
    for (int i = 0; i < Downs; ++i)
        QTest::keyClick(target, Qt::Key_Down);
    QTest::keyClick(target, Qt::Key_Return);
}


} // namespace registertest
