#include "PopupWindow.h"

#include "EarlyInput.h"
#include "PopupOwners.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QHash>

#include <iterator>
#include <utility>

#if defined(LS_UI_XCB) && __has_include(<xcb/xcb.h>)
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#define LS_POPUP_XCB 1
#endif

namespace {
TPopupWindow *&current()
{
    static TPopupWindow *popup = nullptr;
    return popup;
}

bool passingOn = false;

// Keys and clicks that the window system addressed to a popup's own window while it was up (it holds
// the keyboard for a moment when it opens, and the pointer until it closes: a click given for the
// window under the popup's spot reaches the popup), read once the popup has closed: Qt lets a closed popup's
// native window go and drops input for a window it no longer knows. They are the user's input for the
// window the popup was opened from and go there, as the closed popup would hand them on.
class TClosedPopupInput : public QAbstractNativeEventFilter
{
public:
    static TClosedPopupInput &Instance()
    {
        static TClosedPopupInput route;
        return route;
    }
    // The popup's native window Native is up; Owner is the window it was opened from.
    void Opened(QWidget *Popup, WId Native, QWidget *Owner)
    {
        if (!m_installed && qApp) {
            qApp->installNativeEventFilter(this);
            m_installed = true;
        }
        for (auto it = m_popups.begin(); it != m_popups.end();)
            it = it->until.hasExpired() ? m_popups.erase(it) : std::next(it);
        m_popups.insert(Native, {QPointer<QWidget>(Popup), QPointer<QWidget>(Owner), QDeadlineTimer(QDeadlineTimer::Forever)});
    }
    // The popup's loop has returned: what reaches its window is handed on a while longer (from the
    // moment it hid, it is handed on anyway).
    void Closed(WId Native)
    {
        if (auto it = m_popups.find(Native); it != m_popups.end())
            it->until = QDeadlineTimer(TPopupWindow::RetireMs);
    }
    bool nativeEventFilter(const QByteArray &Type, void *Message, qintptr *) override
    {
#ifdef LS_POPUP_XCB
        if (m_popups.isEmpty() || Type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(Message);
        const int kind = event->response_type & ~0x80;
        if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE || kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE) {
            // Key and button events share one layout.
            auto *input = reinterpret_cast<xcb_key_press_event_t *>(event);
            const QWindow *owner = ownerFor(input->event);
            if (!owner)
                return false;
            const QPoint at = nativePoint(owner, QPointF(input->root_x, input->root_y));
            input->event = xcb_window_t(owner->winId());
            input->child = XCB_WINDOW_NONE;
            input->event_x = qint16(at.x());
            input->event_y = qint16(at.y());
            return false;
        }
        // The pointer's buttons come through the input extension (as Qt reads them), in a layout
        // of their own: its points are 16.16 fixed.
        if (kind != XCB_GE_GENERIC || !isPointerButton(event))
            return false;
        auto *button = reinterpret_cast<TXiButtonEvent *>(event);
        const QWindow *owner = ownerFor(button->event);
        if (!owner)
            return false;
        const QPoint at = nativePoint(owner, QPointF(button->root_x, button->root_y) / 65536.0);
        button->event = xcb_window_t(owner->winId());
        button->child = XCB_WINDOW_NONE;
        button->event_x = at.x() * 65536;
        button->event_y = at.y() * 65536;
#else
        Q_UNUSED(Type);
        Q_UNUSED(Message);
#endif
        return false;
    }

private:
#ifdef LS_POPUP_XCB
    // The input extension's button press and release, as far as they are read here (xcb puts its
    // full sequence number after the first 32 bytes).
    struct TXiButtonEvent
    {
        uint8_t response_type;
        uint8_t extension;
        uint16_t sequence;
        uint32_t length;
        uint16_t event_type;
        uint16_t deviceid;
        uint32_t time;
        uint32_t detail;
        xcb_window_t root;
        xcb_window_t event;
        xcb_window_t child;
        uint32_t full_sequence;
        int32_t root_x;
        int32_t root_y;
        int32_t event_x;
        int32_t event_y;
    };
    static constexpr uint16_t XiButtonPress = 4;
    static constexpr uint16_t XiButtonRelease = 5;

    // The window input addressed to the native window Native goes to instead: the shown window a
    // closed popup was opened from; nullptr when it stays where it was addressed.
    const QWindow *ownerFor(xcb_window_t Native) const
    {
        const auto it = m_popups.constFind(WId(Native));
        if (it == m_popups.constEnd() || (it->popup && it->popup->isVisible()) || it->until.hasExpired() || !it->owner)
            return nullptr;
        const QWindow *owner = it->owner->window()->windowHandle();
        if (!owner || !owner->handle() || !owner->isVisible())
            return nullptr;
        // Unless a window of the program shown now has that native window (the window system may
        // give its number again).
        for (QWindow *shown : QGuiApplication::allWindows())
            if (shown->handle() && shown->winId() == WId(Native) && shown->isVisible())
                return nullptr;
        return owner;
    }
    // The screen point Root (the window system's own pixels) in Owner's native pixels.
    static QPoint nativePoint(const QWindow *Owner, const QPointF &Root)
    {
        const qreal ratio = Owner->devicePixelRatio();
        return (Owner->mapFromGlobal(Root / ratio) * ratio).toPoint();
    }
    bool isPointerButton(const xcb_generic_event_t *Event)
    {
        if (m_inputOpcode < 0)
            m_inputOpcode = inputExtensionOpcode();
        const auto *button = reinterpret_cast<const TXiButtonEvent *>(Event);
        return m_inputOpcode > 0 && button->extension == m_inputOpcode
               && (button->event_type == XiButtonPress || button->event_type == XiButtonRelease);
    }
    // The major opcode of the input extension on the program's display; 0 when it has none.
    static int inputExtensionOpcode()
    {
        auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return 0;
        static const char Name[] = "XInputExtension";
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, uint16_t(std::strlen(Name)), Name), nullptr);
        const int opcode = reply && reply->present ? reply->major_opcode : 0;
        std::free(reply);
        return opcode;
    }
    int m_inputOpcode = -1;
#endif
    struct TPopup
    {
        QPointer<QWidget> popup;
        QPointer<QWidget> owner;
        QDeadlineTimer until;
    };
    QHash<WId, TPopup> m_popups;
    bool m_installed = false;
};
} // namespace

class TPopupWindow::TKeyRelay : public QObject
{
public:
    explicit TKeyRelay(TPopupWindow *Popup) : QObject(Popup), m_popup(Popup) {}
    bool eventFilter(QObject *watched, QEvent *event) override { return m_popup->relay(watched, event); }

private:
    TPopupWindow *m_popup;
};

TPopupWindow::TPopupWindow(QWidget *parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_relay(new TKeyRelay(this))
{
    // What is given while it closes waits for its choice to be taken.
    TEarlyInput::Instance();
    ui::FollowPopupOwners(); // it goes with what it was opened from
}

TPopupWindow::~TPopupWindow()
{
    qApp->removeEventFilter(m_relay);
    if (m_loop)
        m_loop->quit();
    if (current() == this)
        current() = m_outer;
}

void TPopupWindow::HandOnClosedInput(QWidget *Popup, QWidget *Owner, bool Open)
{
    const WId native = Popup && Popup->windowHandle() && Popup->windowHandle()->handle() ? Popup->windowHandle()->winId() : 0;
    if (!native)
        return;
    if (Open)
        TClosedPopupInput::Instance().Opened(Popup, native, Owner);
    else
        TClosedPopupInput::Instance().Closed(native);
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
    const WId native = isVisible() && windowHandle() && windowHandle()->handle() ? windowHandle()->winId() : 0;
    if (native)
        TClosedPopupInput::Instance().Opened(this, native, m_focusBefore ? m_focusBefore.data() : parentWidget());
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
    if (native)
        TClosedPopupInput::Instance().Closed(native);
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

QWidget *TPopupWindow::openedFrom() const
{
    QWidget *from = m_focusBefore ? m_focusBefore->window() : parentWidget() ? parentWidget()->window() : nullptr;
    return from && from != this && from->isVisible() ? from : nullptr;
}

void TPopupWindow::handOn(QObject *Target, QEvent *Event)
{
    const bool was = std::exchange(passingOn, true);
    QCoreApplication::sendEvent(Target, Event);
    passingOn = was;
}

bool TPopupWindow::passOn(QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool click = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
    if (click || type == QEvent::MouseMove) {
        // A click the window system sent to the popup because it lay over the spot when the click
        // was given, read once the popup has closed: it was meant for what lies there now, the
        // window the popup was opened from (which hands it to a popup open there now, as any click).
        // Taken by the closed popup's widgets it would be lost, or give the keyboard to a hidden
        // button.
        QWindow *window = click && openedFrom() ? openedFrom()->windowHandle() : nullptr;
        if (!window)
            return true;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF global = mouse->globalPosition();
        const QPointF local = window->mapFromGlobal(global);
        QMouseEvent there(type, local, local, global, mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        there.setTimestamp(mouse->timestamp());
        handOn(window, &there);
        return true;
    }
    // A key that reaches the popup once it has closed was typed for the window it was opened from
    // (or the popup open now): it goes there, in its turn, instead of into the closed list.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::InputMethod)
        return false;
    QWidget *to = current() && current() != this && current()->isVisible() ? static_cast<QWidget *>(current()) : openedFrom();
    if (!to)
        return false;
    // Keys through the window (to its open popup or its focus), committed text to its focus.
    QObject *target = type == QEvent::InputMethod ? static_cast<QObject *>(to->focusWidget() ? to->focusWidget() : to)
                                                  : static_cast<QObject *>(to->windowHandle());
    if (!target)
        return false;
    handOn(target, event);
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
