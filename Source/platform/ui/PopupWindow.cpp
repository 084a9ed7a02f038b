#include "PopupWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

namespace {
TPopupWindow *&current()
{
    static TPopupWindow *popup = nullptr;
    return popup;
}
} // namespace

TPopupWindow::TPopupWindow(QWidget *parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {}

TPopupWindow::~TPopupWindow()
{
    if (m_loop)
        m_loop->quit();
    if (current() == this)
        current() = m_outer;
}

TPopupWindow *TPopupWindow::Current() { return current(); }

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
    activateWindow();
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            emit Shown();
    });
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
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
