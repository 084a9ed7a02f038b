#pragma once
// The user's keyboard on a register grid: keys go where the focus is (the grid, a cell's editor or
// a selection box), and a selection box, which runs a loop of its own, is answered from inside.
#include "PopupWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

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

// Runs Keys inside the next selection box once it is up and showing (the box runs a loop of its own),
// for as long as the returned object lives: a step whose box never came (the kind column's menu is
// no such box) leaves no wait behind to take the box of a later step. Keys that leave the box open
// have it cancelled at last, so that a failing test cannot hang.
[[nodiscard]] inline std::unique_ptr<QTimer> inBox(std::function<void(TPopupWindow *)> Keys, bool *Seen)
{
    auto poll = std::make_unique<QTimer>();
    poll->setInterval(10);
    QTimer *self = poll.get();
    QObject::connect(self, &QTimer::timeout, self, [self, Keys = std::move(Keys), Seen] {
        QPointer<TPopupWindow> box = TPopupWindow::Current();
        // A box that has closed but whose loop has not ended yet is not the one waited for.
        if (!box || !box->Running() || !box->isVisible())
            return;
        self->stop();
        *Seen = true;
        Keys(box);
        if (box && box->Running())
            QTimer::singleShot(60000, box, [box] {
                if (box && box->Running())
                    box->CloseWith(TPopupWindow::mrCancel);
            });
    });
    poll->start();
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
