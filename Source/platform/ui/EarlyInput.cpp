#include "EarlyInput.h"

#include "PopupWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QInputEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

const char *const ShownAt = "lsEarlyInputShown";         // the window's place among works and windows
const char *const LaterKeysOnly = "lsAnswersLaterKeys";  // a question box
const char *const AnswersAfter = "lsAnswersAfter";       // the input clock when it was shown
const char *const OnScreenSince = "lsOnScreenSince";     // our clock when it was first painted on screen
const char *const OpenedByClick = "lsOpenedByClick";     // a popup the user opened with a click

// The program's own events of the holder.
const QEvent::Type EndHop = QEvent::Type(QEvent::registerEventType());
const QEvent::Type DropHop = QEvent::Type(QEvent::registerEventType());
const QEvent::Type Deliver = QEvent::Type(QEvent::registerEventType());

class THopEvent : public QEvent
{
public:
    THopEvent(Type Kind, const void *Work, quint64 Generation, int Hops)
        : QEvent(Kind), work(Work), generation(Generation), hops(Hops)
    {
    }
    const void *work;
    quint64 generation;
    int hops;
};

bool isKey(QEvent::Type Type) { return Type == QEvent::KeyPress || Type == QEvent::KeyRelease; }

bool isClick(QEvent::Type Type)
{
    return Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonRelease || Type == QEvent::MouseButtonDblClick;
}

qint64 monotonicMs() { return QDeadlineTimer::current().deadline(); }

quint64 stampOf(const QEvent *Event)
{
    return isKey(Event->type()) || isClick(Event->type()) ? static_cast<const QInputEvent *>(Event)->timestamp() : 0;
}

// When a key was typed, on the window system's clock; 0 when not known. Clicks are left out: some
// sources stamp them on a clock of their own.
quint64 keyStampOf(const QEvent *Event) { return isKey(Event->type()) ? stampOf(Event) : 0; }

QWidget *windowOfObject(QObject *Object)
{
    if (!Object)
        return nullptr;
    if (Object->isWidgetType())
        return static_cast<QWidget *>(Object)->window();
    if (Object->isWindowType()) {
        auto *window = static_cast<QWindow *>(Object);
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window)
                return top;
    }
    return nullptr;
}

QPointer<TEarlyInput> &instance()
{
    static QPointer<TEarlyInput> holder;
    return holder;
}

} // namespace

TEarlyInput::TEarlyInput()
{
    if (qApp) {
        setParent(qApp);
        qApp->installEventFilter(this);
    }
}

TEarlyInput &TEarlyInput::Instance()
{
    if (!instance())
        instance() = new TEarlyInput;
    return *instance();
}

// --- work --------------------------------------------------------------------------------------------

void TEarlyInput::Begin(const void *Work)
{
    TEarlyInput &self = Instance();
    for (TWork &w : self.m_work)
        if (w.work == Work) {
            ++w.generation; // an end on its way for the earlier run no longer counts
            return;
        }
    self.m_work.push_back({Work, ++self.m_sequence, 0});
}

void TEarlyInput::End(const void *Work)
{
    TEarlyInput &self = Instance();
    const auto it = std::find_if(self.m_work.begin(), self.m_work.end(), [Work](const TWork &w) { return w.work == Work; });
    if (it == self.m_work.end())
        return;
    self.m_work.erase(it);
    if (!self.m_held.empty())
        self.scheduleDelivery();
}

void TEarlyInput::EndAfterQueuedWork(const void *Work)
{
    TEarlyInput &self = Instance();
    for (const TWork &w : self.m_work)
        if (w.work == Work) {
            self.postHop(EndHop, Work, w.generation);
            return;
        }
}

void TEarlyInput::HoldForQueuedWork(const void *Work)
{
    Begin(Work);
    EndAfterQueuedWork(Work);
}

bool TEarlyInput::Busy(const void *Work)
{
    const TEarlyInput &self = Instance();
    return std::any_of(self.m_work.begin(), self.m_work.end(), [Work](const TWork &w) { return w.work == Work; });
}

bool TEarlyInput::Waiting()
{
    const TEarlyInput &self = Instance();
    return !self.m_work.empty() || !self.m_held.empty() || self.m_droppingQueued > 0;
}

bool TEarlyInput::HoldsInput() { return !Instance().m_held.empty(); }

bool TEarlyInput::TakesInputNow()
{
    const TEarlyInput &self = Instance();
    return self.m_held.empty() && self.m_droppingQueued == 0
           && (self.m_work.empty() || self.newerThanWork(self.keyboardWindow(nullptr)));
}

void TEarlyInput::postHop(int Kind, const void *Work, quint64 Generation)
{
    // Behind every event of normal priority queued now and while the handler at hand runs, and then
    // once more behind what those queue in their turn.
    QCoreApplication::postEvent(this, new THopEvent(QEvent::Type(Kind), Work, Generation, 2), Qt::LowEventPriority);
}

// --- input -------------------------------------------------------------------------------------------

bool TEarlyInput::IsUsers(const QEvent *Event)
{
    return Event->spontaneous() || Event->type() == QEvent::InputMethod || TPopupWindow::PassingOnKeys()
           || Event == Instance().m_sending;
}

bool TEarlyInput::Delivered(const QEvent *Event) { return Event && Event == Instance().m_sending; }

QWidget *TEarlyInput::OpenPopup()
{
    QWidget *popup = QApplication::activePopupWidget();
    return popup && popup->isVisible() ? popup : nullptr;
}

void TEarlyInput::PutFirst(QObject *Receiver, const QEvent &Event)
{
    TEarlyInput &self = Instance();
    self.m_held.push_front({QPointer<QObject>(Receiver), std::unique_ptr<QEvent>(Event.clone())});
    self.scheduleDelivery();
}

void TEarlyInput::TypeIntoNextList(const QString &Text) { Instance().m_typedForList = Text; }

void TEarlyInput::DropTypedUntilNow()
{
    TEarlyInput &self = Instance();
    self.m_held.clear();
    self.m_dropBefore = std::max(self.m_dropBefore, InputClockNow());
    ++self.m_droppingQueued;
    self.postHop(DropHop, nullptr, 0);
}

TEarlyInput::TSignature TEarlyInput::signatureOf(const QEvent *Event)
{
    TSignature s;
    s.type = int(Event->type());
    s.stamp = stampOf(Event);
    if (isKey(Event->type())) {
        s.code = static_cast<const QKeyEvent *>(Event)->key();
    } else if (isClick(Event->type())) {
        const auto *mouse = static_cast<const QMouseEvent *>(Event);
        s.code = int(mouse->button());
        s.global = mouse->globalPosition();
    }
    return s;
}

bool TEarlyInput::eventFilter(QObject *Watched, QEvent *Event)
{
    const QEvent::Type type = Event->type();
    if (type == QEvent::Show) {
        noteShown(Watched);
        return false;
    }
    if (type == QEvent::Hide) {
        notePopupHidden(Watched, Event);
        return false;
    }
    if (type == QEvent::WindowActivate) {
        keyboardBackFromClosedPopup(Watched);
        return false;
    }
    if (type == QEvent::Expose) {
        noteOnScreen(Watched);
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        // A key a box is not yet read for takes no shortcut of it (its 是(&Y)): the key itself
        // follows and is dropped.
        if (notReadYet(Watched, Event)) {
            Event->accept();
            return true;
        }
        // A popup may close on the override of a key (a combo box's list on Esc and Enter): the key
        // itself then follows to the closed popup, where it ends. The override Qt asks for a key
        // that waited and is delivered now is no key still to come: kept, it would let the user's
        // next such key (the Enter that ends the row) pass what still waits once the delivered key
        // closed its list.
        if (m_sending)
            return false;
        const auto *key = static_cast<const QKeyEvent *>(Event);
        if (!m_override.popup || m_override.key != key->key())
            m_override = {key->key(), key->modifiers(), QPointer<QWidget>(OpenPopup())};
        return false;
    }
    if (!isKey(type) && !isClick(type) && type != QEvent::InputMethod)
        return false;
    learnClock(Event);
    if (tooEarlyForBox(Watched, Event) || notReadYet(Watched, Event))
        return true;
    return holdsFor(Watched, Event);
}

bool TEarlyInput::holdsFor(QObject *Watched, QEvent *Event)
{
    const bool atWindow = Watched->isWindowType();
    // Input reaches a window first and then the widget the window gives it to: it is held (or not)
    // where it first arrives.
    const auto pass = [this, atWindow, Event] {
        if (atWindow) {
            m_passed = signatureOf(Event);
            m_lastWasClick = isClick(Event->type());
        }
        notePassed(Event);
        return false;
    };
    // Input that waited and is delivered now: its release waited behind it.
    if (Event == m_sending) {
        if (atWindow) {
            m_passed = signatureOf(Event);
            m_lastWasClick = isClick(Event->type());
        }
        return false;
    }
    if (!atWindow && Event->type() != QEvent::InputMethod && signatureOf(Event) == m_passed)
        return false;
    if (!IsUsers(Event))
        return false;
    if (closedItsPopup(Event) || releaseOfPassed(Event))
        return pass();
    if (dropped(Event))
        return true;
    if (m_work.empty() && m_held.empty())
        return (atWindow && pressPastPopup(Watched, Event)) || pass();
    // A window that came up after the work began (a list it opened, a box that asks) takes the
    // input given for it at once, when nothing given earlier still waits.
    QWidget *to = OpenPopup();
    if (!to)
        to = windowOfObject(Watched);
    if (m_held.empty() && to && to->isVisible() && newerThanWork(to))
        return (atWindow && pressPastPopup(Watched, Event)) || pass();
    hold(Watched, Event);
    if (m_work.empty() || newerThanWork(keyboardWindow(nullptr)))
        scheduleDelivery(); // behind input that is being delivered
    return true;
}

void TEarlyInput::hold(QObject *Watched, const QEvent *Event)
{
    THeld input{QPointer<QObject>(Watched), std::unique_ptr<QEvent>(Event->clone())};
    if (isClick(Event->type())) {
        // The widget the user aimed at: what lies under the pointer now, in a window other than a
        // popup (a popup over the spot that closes meanwhile was not aimed at: what lies there then
        // takes the click).
        const QPointF global = static_cast<const QMouseEvent *>(Event)->globalPosition();
        QWidget *window = windowOfObject(Watched);
        if (!window || !window->isVisible())
            window = QApplication::topLevelAt(global.toPoint());
        if (window && window->windowType() != Qt::Popup) {
            QWidget *under = window->childAt(window->mapFromGlobal(global).toPoint());
            input.under = under ? under : window;
            input.at = input.under->mapFromGlobal(global);
            input.aimed = true;
        }
    }
    m_held.push_back(std::move(input));
}

bool TEarlyInput::openedByProgram(const QWidget *Popup) { return Popup && !Popup->property(OpenedByClick).toBool(); }

bool TEarlyInput::pressPastPopup(QObject *Watched, const QEvent *Event)
{
    if (Event->type() != QEvent::MouseButtonPress && Event->type() != QEvent::MouseButtonDblClick)
        return false;
    const QPointer<QWidget> popup(OpenPopup());
    const QPointF global = static_cast<const QMouseEvent *>(Event)->globalPosition();
    if (!openedByProgram(popup) || popup->geometry().contains(global.toPoint()))
        return false;
    // Closed as the press would close it; its closing is work the press then waits for.
    popup->close();
    if (popup && popup->isVisible())
        return false;
    hold(Watched, Event);
    if (m_work.empty())
        scheduleDelivery();
    return true;
}

void TEarlyInput::notePassed(const QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress)
        m_passedPresses.insert(static_cast<const QKeyEvent *>(Event)->key());
    else if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick)
        m_passedPresses.insert(-int(static_cast<const QMouseEvent *>(Event)->button()));
}

bool TEarlyInput::releaseOfPassed(const QEvent *Event)
{
    // A release follows its press: where it went, it goes.
    if (Event->type() == QEvent::KeyRelease)
        return m_passedPresses.remove(static_cast<const QKeyEvent *>(Event)->key());
    if (Event->type() == QEvent::MouseButtonRelease)
        return m_passedPresses.remove(-int(static_cast<const QMouseEvent *>(Event)->button()));
    return false;
}

bool TEarlyInput::closedItsPopup(const QEvent *Event)
{
    if (!isKey(Event->type()))
        return false;
    const auto *key = static_cast<const QKeyEvent *>(Event);
    if (Event->type() == QEvent::KeyRelease)
        return false;
    // The override comes right before its key.
    const TOverride override = std::exchange(m_override, {});
    if (override.key == key->key() && override.modifiers == key->modifiers() && !override.popup.isNull()
        && !override.popup->isVisible())
        return true;
    return false;
}

bool TEarlyInput::dropped(const QEvent *Event) const
{
    if (m_droppingQueued > 0)
        return true;
    const quint64 stamp = keyStampOf(Event);
    return stamp != 0 && stamp < m_dropBefore;
}

bool TEarlyInput::tooEarlyForBox(QObject *Watched, const QEvent *Event) const
{
    if (!isKey(Event->type()) || !Watched->isWidgetType())
        return false;
    const QWidget *box = static_cast<QWidget *>(Watched)->window();
    if (!box->property(LaterKeysOnly).toBool())
        return false;
    const quint64 stamp = keyStampOf(Event);
    const quint64 shown = box->property(AnswersAfter).toULongLong();
    return stamp != 0 && shown != 0 && stamp < shown;
}

QWidget *TEarlyInput::questionOf(QObject *Watched)
{
    QWidget *box = windowOfObject(Watched);
    return box && box->property(LaterKeysOnly).toBool() ? box : nullptr;
}

bool TEarlyInput::notReadYet(QObject *Watched, const QEvent *Event) const
{
    // Only the window system's keys: a person cannot have read the box yet. The program's own
    // keys, and input that waited and is delivered now, count as given for it.
    if (!Event->spontaneous() || Event == m_sending
        || (!isKey(Event->type()) && Event->type() != QEvent::ShortcutOverride))
        return false;
    const QWidget *box = questionOf(Watched);
    if (!box)
        return false;
    const qint64 onScreen = box->property(OnScreenSince).toLongLong();
    if (onScreen == 0)
        return true; // not painted yet: nothing to read
    // When it was typed, on our clock (when read, if its time is not known).
    const quint64 stamp = static_cast<const QInputEvent *>(Event)->timestamp();
    const qint64 typed = stamp != 0 && m_clockKnown ? qint64(stamp) + m_clockOffset : monotonicMs();
    return typed < onScreen + QuestionReadingMs;
}

bool TEarlyInput::TakesAnswerNow(QWidget *Window)
{
    const QWidget *box = questionOf(Window);
    if (!box)
        return true;
    const qint64 onScreen = box->property(OnScreenSince).toLongLong();
    // A key given now may be read as typed up to the clocks' slack earlier.
    return onScreen != 0 && monotonicMs() >= onScreen + QuestionReadingMs + InputClockSlackMs;
}

void TEarlyInput::noteOnScreen(QObject *Watched)
{
    if (!Watched->isWindowType() || !static_cast<QWindow *>(Watched)->isExposed())
        return;
    QWidget *box = questionOf(Watched);
    if (box && box->property(OnScreenSince).toLongLong() == 0)
        box->setProperty(OnScreenSince, monotonicMs());
}

void TEarlyInput::learnClock(const QEvent *Event)
{
    if (!Event->spontaneous() || Event == m_sending)
        return;
    const quint64 stamp = keyStampOf(Event);
    if (stamp == 0)
        return;
    // The input is read a little after the window system stamped it: the smallest difference seen
    // is the closest to the two clocks' own.
    const qint64 offset = monotonicMs() - qint64(stamp);
    if (!m_clockKnown || offset < m_clockOffset) {
        m_clockOffset = offset;
        m_clockKnown = true;
    }
}

quint64 TEarlyInput::InputClockNow()
{
    const TEarlyInput &self = Instance();
    if (!self.m_clockKnown)
        return 0;
    // A little early: the clocks' difference is known to the millisecond at best.
    const qint64 now = monotonicMs() - self.m_clockOffset - InputClockSlackMs;
    return now > 0 ? quint64(now) : 1;
}

void TEarlyInput::AnswersOnlyLaterKeys(QWidget *Box)
{
    Instance();
    if (Box)
        Box->setProperty(LaterKeysOnly, true);
}

// --- windows -----------------------------------------------------------------------------------------

void TEarlyInput::noteShown(QObject *Watched)
{
    if (!Watched->isWidgetType())
        return;
    auto *widget = static_cast<QWidget *>(Watched);
    if (!widget->isWindow())
        return;
    widget->setProperty(ShownAt, ++m_sequence);
    if (widget->windowType() == Qt::Popup) {
        widget->setProperty(OpenedByClick, m_lastWasClick);
        // The window it was opened from, which the keyboard goes back to.
        for (auto it = m_openers.begin(); it != m_openers.end();)
            it = it.value().isNull() ? m_openers.erase(it) : std::next(it);
        QWidget *active = QApplication::activeWindow();
        if (active && active != widget && active->windowType() != Qt::Popup) {
            if (!m_openers.contains(widget))
                connect(widget, &QObject::destroyed, this, [this, widget] { m_openers.remove(widget); });
            m_openers.insert(widget, QPointer<QWidget>(active));
            // A popup of its own hands on what comes for it once closed; so does any other (a menu).
            if (!qobject_cast<TPopupWindow *>(widget))
                TPopupWindow::HandOnClosedInput(widget, active, true);
        }
    }
    if (widget->property(LaterKeysOnly).toBool()) {
        widget->setProperty(AnswersAfter, InputClockNow());
        widget->setProperty(OnScreenSince, QVariant()); // read from when it is painted again
    }
    if (qobject_cast<TPopupWindow *>(widget) && !m_typedForList.isEmpty()) {
        // Ahead of what was given meanwhile, in the order typed.
        const QString typed = std::exchange(m_typedForList, QString());
        for (auto c = typed.crbegin(); c != typed.crend(); ++c)
            for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress})
                m_held.push_front({QPointer<QObject>(widget), std::make_unique<QKeyEvent>(type, 0, Qt::NoModifier, QString(*c))});
    }
    // What waits may be for the window that came up.
    if (!m_held.empty())
        scheduleDelivery();
}

void TEarlyInput::keyboardBackFromClosedPopup(QObject *Watched)
{
    // The window system's word that a popup has the keyboard can come after keys given meanwhile
    // closed it: the closed popup would be the active window and the window it was opened from
    // would take no keys. The keyboard goes back there.
    if (!Watched->isWidgetType())
        return;
    auto *popup = static_cast<QWidget *>(Watched);
    if (!popup->isWindow() || popup->windowType() != Qt::Popup || popup->isVisible())
        return;
    QWidget *opener = m_openers.value(popup);
    if (opener && opener->isVisible() && opener != popup) {
        opener->activateWindow();
        QApplication::setActiveWindow(opener);
    }
}

void TEarlyInput::notePopupHidden(QObject *Watched, const QEvent *Event)
{
    if (!Watched->isWidgetType() || Event->spontaneous())
        return;
    auto *widget = static_cast<QWidget *>(Watched);
    // A popup that closed: what comes waits until its choice is taken and what that left to do has run.
    if (widget->isWindow() && widget->windowType() == Qt::Popup) {
        HoldForQueuedWork(widget);
        if (!qobject_cast<TPopupWindow *>(widget))
            TPopupWindow::HandOnClosedInput(widget, nullptr, false);
        // Input that waited closed it (a menu's choice typed ahead): the override sent for that input
        // is spent, and a later key of the same code (the "1" of "21.5" after the choice "1") closed
        // nothing and waits its turn.
        if (m_sending && m_override.popup == widget)
            m_override = {};
    }
}

quint64 TEarlyInput::newestWork() const
{
    quint64 newest = 0;
    for (const TWork &w : m_work)
        newest = std::max(newest, w.since);
    return newest;
}

bool TEarlyInput::newerThanWork(const QWidget *Window) const
{
    return Window && Window->isVisible() && Window->property(ShownAt).toULongLong() > newestWork();
}

QWidget *TEarlyInput::keyboardWindow(QObject *GivenTo) const
{
    if (QWidget *popup = OpenPopup())
        return popup;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (QWidget *focus = QApplication::focusWidget(); focus && focus->window()->isVisible())
        return focus->window();
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    // The window system may have told no window that it has the keyboard (a box closed): the window
    // the input was given in.
    QWidget *given = windowOfObject(GivenTo);
    return given && given->isVisible() ? given : nullptr;
}

// --- delivery ----------------------------------------------------------------------------------------

void TEarlyInput::scheduleDelivery()
{
    if (m_deliveryQueued)
        return;
    m_deliveryQueued = true;
    QCoreApplication::postEvent(this, new QEvent(Deliver));
}

void TEarlyInput::Pumping(bool On)
{
    TEarlyInput &self = Instance();
    self.m_pumping += On ? 1 : -1;
}

bool TEarlyInput::event(QEvent *Event)
{
    // Work that pumps the queued messages in its middle has not ended: what waits for it goes on
    // waiting.
    if (m_pumping > 0 && (Event->type() == Deliver || Event->type() == EndHop || Event->type() == DropHop)) {
        if (Event->type() == Deliver) {
            m_deliveryQueued = false;
            scheduleDelivery();
        } else {
            const auto *hop = static_cast<THopEvent *>(Event);
            QCoreApplication::postEvent(this, new THopEvent(hop->type(), hop->work, hop->generation, hop->hops),
                                        Qt::LowEventPriority);
        }
        return true;
    }
    if (Event->type() == Deliver) {
        m_deliveryQueued = false;
        deliver();
        return true;
    }
    if (Event->type() == EndHop || Event->type() == DropHop) {
        auto *hop = static_cast<THopEvent *>(Event);
        if (hop->hops > 1) {
            QCoreApplication::postEvent(this, new THopEvent(hop->type(), hop->work, hop->generation, hop->hops - 1),
                                        Qt::LowEventPriority);
            return true;
        }
        if (hop->type() == DropHop) {
            --m_droppingQueued;
            return true;
        }
        const auto it = std::find_if(m_work.begin(), m_work.end(), [hop](const TWork &w) { return w.work == hop->work; });
        if (it != m_work.end() && it->generation == hop->generation)
            End(hop->work);
        return true;
    }
    return QObject::event(Event);
}

void TEarlyInput::deliver()
{
    // Re-entered when what is delivered runs a loop of its own (a list or a box it opened): the
    // input after it goes there, in turn.
    while (!m_held.empty()) {
        if (!m_work.empty() && !newerThanWork(keyboardWindow(m_held.front().receiver.data())))
            return;
        THeld input = std::move(m_held.front());
        m_held.pop_front();
        deliverOne(input);
    }
}

void TEarlyInput::send(QObject *Target, QEvent *Event)
{
    const QEvent *was = std::exchange(m_sending, Event);
    QCoreApplication::sendEvent(Target, Event);
    m_sending = was;
}

void TEarlyInput::deliverOne(THeld &Input)
{
    QEvent *event = Input.event.get();
    const QEvent::Type type = event->type();
    if (type == QEvent::InputMethod) {
        // Committed text goes to the field that has the keyboard.
        QWidget *window = keyboardWindow(Input.receiver.data());
        QWidget *focus = window ? window->focusWidget() : nullptr;
        if (focus || window)
            send(focus ? focus : window, event);
        return;
    }
    if (isKey(type)) {
        // Keys go through the window where the keyboard is: to its open popup or its focus.
        QWidget *window = keyboardWindow(Input.receiver.data());
        if (QWindow *handle = window ? window->windowHandle() : nullptr)
            send(handle, event);
        return;
    }
    // A click goes to the widget the user aimed at, where it lies now (none when it has gone or
    // takes no clicks); else to the window it was given in, at its place, or to what lies there now
    // when that window has gone (a popup that closed).
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonRelease && std::exchange(m_dropRelease, false))
        return;
    QPointF global = mouse->globalPosition();
    QWidget *window = nullptr;
    if (Input.aimed) {
        QWidget *under = Input.under;
        if (!under || !under->isVisible() || !under->isEnabled())
            return;
        global = under->mapToGlobal(Input.at);
        window = under->window();
    } else {
        window = windowOfObject(Input.receiver.data());
        if (!window || !window->isVisible())
            window = QApplication::topLevelAt(global.toPoint());
    }
    QWindow *handle = window ? window->windowHandle() : nullptr;
    if (!handle)
        return;
    const QPointer<QWidget> popup(OpenPopup());
    const bool outside = popup && !popup->geometry().contains(global.toPoint());
    if (type != QEvent::MouseButtonRelease && outside && openedByProgram(popup)) {
        // A popup the program opened after the click was given: closed, and the click waits for
        // its caller to take that.
        popup->close();
        if (!popup || !popup->isVisible()) {
            m_held.push_front(std::move(Input));
            return;
        }
    }
    // The window's own point is its scene point too (a widget's window is the scene of its events).
    const QPointF local = handle->mapFromGlobal(global);
    QMouseEvent there(type, local, local, global, mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
    there.setTimestamp(mouse->timestamp());
    send(handle, &there);
    // A press outside a popup the user opened closes it and goes no further, as on a desktop: so
    // does its release.
    if (type == QEvent::MouseButtonPress && outside && OpenPopup() != popup)
        m_dropRelease = true;
}
