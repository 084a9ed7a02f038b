#include "PopupWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {
TPopupWindow *&current()
{
    static TPopupWindow *popup = nullptr;
    return popup;
}

bool passingOn = false;
} // namespace

class TPopupWindow::TKeyRelay : public QObject
{
public:
    explicit TKeyRelay(TPopupWindow *Popup) : QObject(Popup), m_popup(Popup) {}
    bool eventFilter(QObject *watched, QEvent *event) override { return m_popup->relay(watched, event); }

private:
    TPopupWindow *m_popup;
};

TPopupWindow::TPopupWindow(QWidget *parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_relay(new TKeyRelay(this)) {}

TPopupWindow::~TPopupWindow()
{
    qApp->removeEventFilter(m_relay);
    if (m_loop)
        m_loop->quit();
    if (current() == this)
        current() = m_outer;
}

TPopupWindow *TPopupWindow::Current() { return current(); }

bool TPopupWindow::PassingOnKeys() { return passingOn; }

int TPopupWindow::ExecAt(const QPoint &TopLeft)
{
    m_result = mrNone;
    move(TopLeft);
    QEventLoop loop;
    m_loop = &loop;
    m_outer = current();
    current() = this;
    m_focusBefore = QApplication::focusWidget();
    show();
    raise();
    // The keyboard stays with the window the popup was opened from (the application hands its keys
    // to the open popup): the window system then addresses no key to the popup's own window, which
    // is gone soon after it closes, and with it any key still on its way there.
    if (QWidget *owner = m_focusBefore ? m_focusBefore->window() : nullptr; owner && owner != this && owner->windowHandle())
        owner->windowHandle()->setKeyboardGrabEnabled(true);
    if (QWindow *window = windowHandle())
        window->installEventFilter(m_relay);
    qApp->installEventFilter(m_relay);
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            emit Shown();
    });
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    qApp->removeEventFilter(m_relay);
    current() = m_outer;
    m_outer = nullptr;
    if (isVisible())
        hide();
    if (m_result == mrNone)
        m_result = mrCancel;
    return m_result;
}

int TPopupWindow::ShowBelow(const QRect &ScreenRect)
{
    return ExecAt(PlaceBelow(size(), ScreenRect, WorkAreaAt(ScreenRect.center())));
}

void TPopupWindow::Retire(TPopupWindow *Popup)
{
    if (!Popup)
        return;
    Popup->hide();
    QTimer::singleShot(RetireMs, Popup, &QObject::deleteLater);
}

void TPopupWindow::CloseWith(int Result)
{
    m_result = Result;
    close();
}

QPoint TPopupWindow::PlaceBelow(const QSize &Size, const QRect &Rect, const QRect &WorkArea)
{
    const int right = Rect.x() + Rect.width();
    const int bottom = Rect.y() + Rect.height();
    const int left = qMax(0, right - Size.width());
    const int top = Size.height() + bottom < WorkArea.y() + WorkArea.height() ? bottom : Rect.y() - Size.height();
    return {left, top};
}

QRect TPopupWindow::WorkAreaAt(const QPoint &At)
{
    QScreen *screen = QGuiApplication::screenAt(At);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool TPopupWindow::event(QEvent *event)
{
    // The window system's word that the popup has the keyboard can come after the popup has closed
    // (keys typed ahead closed it at once): the popup would become the active window, hidden, and
    // the window it was opened from would take no keys. The keyboard goes back there.
    if (event->type() == QEvent::WindowActivate && !isVisible()) {
        QWidget *back = m_focusBefore ? m_focusBefore.data() : parentWidget();
        if (back && back->window() != this) {
            back->window()->activateWindow();
            back->setFocus(Qt::PopupFocusReason);
        }
    }
    return QFrame::event(event);
}

bool TPopupWindow::relay(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && !isVisible() && passOn(event))
        return true;
    // Text an input method commits goes where the keys go: into the open popup, although the
    // keyboard's window is the one it was opened from.
    if (event->type() == QEvent::InputMethod && isVisible() && current() == this && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() != this) {
        QWidget *to = focusWidget() ? focusWidget() : this;
        QCoreApplication::sendEvent(to, event);
        return true;
    }
    return false;
}

bool TPopupWindow::passOn(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick
        || type == QEvent::MouseMove)
        return passOnClick(static_cast<QMouseEvent *>(event));
    // A key that reaches the popup once it has closed was typed for the window it was opened from
    // (or the popup open now): it goes there, in its turn, instead of into the closed list.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::InputMethod)
        return false;
    QWidget *to = current() && current() != this && current()->isVisible() ? static_cast<QWidget *>(current()) : nullptr;
    if (!to)
        to = m_focusBefore ? m_focusBefore->window() : parentWidget() ? parentWidget()->window() : nullptr;
    if (!to || to == this || !to->isVisible())
        return false;
    // Keys through the window (to its open popup or its focus), committed text to its focus.
    QObject *target = type == QEvent::InputMethod ? static_cast<QObject *>(to->focusWidget() ? to->focusWidget() : to)
                                                  : static_cast<QObject *>(to->windowHandle());
    if (!target)
        return false;
    const bool was = std::exchange(passingOn, true);
    QCoreApplication::sendEvent(target, event);
    passingOn = was;
    return true;
}

bool TPopupWindow::passOnClick(QMouseEvent *event)
{
    // A click the window system sent to the popup because it lay over the spot when the click was
    // given, read once the popup has closed: it was meant for what lies there now, the window the
    // popup was opened from (which hands it to a popup open there now, as any click). Taken by the
    // closed popup's widgets it would be lost, or give the keyboard to a hidden button.
    if (event->type() == QEvent::MouseMove)
        return true;
    QWidget *to = m_focusBefore ? m_focusBefore->window() : parentWidget() ? parentWidget()->window() : nullptr;
    QWindow *window = to && to != this && to->isVisible() ? to->windowHandle() : nullptr;
    if (!window)
        return true;
    const QPointF global = event->globalPosition();
    QMouseEvent there(event->type(), window->mapFromGlobal(global), global, global, event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    there.setTimestamp(event->timestamp());
    const bool was = std::exchange(passingOn, true);
    QCoreApplication::sendEvent(window, &there);
    passingOn = was;
    return true;
}

void TPopupWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        CloseWith(mrCancel);
        return;
    }
    QFrame::keyPressEvent(event);
}

void TPopupWindow::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (m_loop)
        m_loop->quit();
}
