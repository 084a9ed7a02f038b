#pragma once
// One holder of early input for the whole program. Keys and clicks that the user gives while the
// program still has work of its own under way wait for that work, and are then delivered in the
// order given: keys to where the keyboard is once the work is done (the open popup, the box on top,
// the focused field), clicks to the widget that lay under the pointer when they came, where it lies
// then (none when it has gone or takes no clicks). The work is:
// - a popup of the program closing (a list, a menu, the calendar, the calculator) and what its
//   choice leaves to do, the work its caller queued included: held here for every popup;
// - whatever a window says it has under way (a cell's box asked for and not up yet, a move on that
//   a key queued, a save): Begin and End, or HoldForQueuedWork.
// A window that comes up while work is under way (a list the work opens, a box that asks or says
// why) takes the input at once, also what waited: it was given for it.
// A press outside an open popup closes it. When the user opened it with a click, it goes no further,
// as on a desktop; a popup the program opened (for a key, or of its own) was not there when the
// user aimed: the press, and what follows it, then go to what lies under the pointer once the popup
// has closed and its caller has taken that.
//
// A question box answers only keys typed after it was shown: a key press whose time
// (QInputEvent::timestamp, the window system's clock) is before the box appeared is dropped. Nor
// does it take the window system's keys typed before it had been on screen long enough to be read
// (QuestionReadingMs from when it was first painted): the window system can stamp keys typed
// ahead after the box was shown, while it was not yet painted.
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QHash>
#include <QSet>

#include <deque>
#include <memory>

class QEvent;
class QInputEvent;
class QWidget;

class TEarlyInput : public QObject
{
public:
    // The holder, installed on the application when first asked for.
    static TEarlyInput &Instance();

    // Work under way: Work is any address that names it (the widget that does it, a field of its).
    // Input waits from Begin until the work ends; beginning it again changes nothing.
    static void Begin(const void *Work);
    static void End(const void *Work);
    // The work ends once the events queued by now, and what those and the handler at hand queue in
    // turn, have run (a move on to the next field, a list's choice taken).
    static void EndAfterQueuedWork(const void *Work);
    static void HoldForQueuedWork(const void *Work);
    static bool Busy(const void *Work);
    // Whether input given now would not reach its widget at once: work is under way, input given
    // earlier is still to be delivered, or input typed ahead is being dropped.
    static bool Waiting();
    // Whether input given earlier is still to be delivered.
    static bool HoldsInput();
    // Whether a key given now would reach its widget at once: nothing waits, nothing is dropped, and
    // no work is under way but for windows that came up since (a box that asks, an open list).
    static bool TakesInputNow();

    // Input that goes ahead of what waits: a key handed back to be given again (Event, for
    // Receiver's window).
    static void PutFirst(QObject *Receiver, const QEvent &Event);
    // Text typed for a list asked for and not up yet (its search): once the next list of the program
    // is up, it goes in first, ahead of what was given meanwhile. Empty text forgets it.
    static void TypeIntoNextList(const QString &Text);
    // Drops what waits, what arrives until the events queued by now have run, and every key or click
    // typed before now: input given for a step that did not happen (the next row typed ahead of a
    // refusal).
    static void DropTypedUntilNow();
    // Whether Event is the user's input: given by the window system, handed on by a closed popup,
    // committed by an input method, or delivered here after waiting.
    static bool IsUsers(const QEvent *Event);
    // Whether Event is input that waited and is being delivered now.
    static bool Delivered(const QEvent *Event);
    // The popup the keys go to now (a list, a menu), nullptr when none is up.
    static QWidget *OpenPopup();

    // Long work pumps the queued messages in its middle (ProcessPendingMessages): what waits for work
    // goes on waiting meanwhile.
    static void Pumping(bool On);

    // How long a question must have been on screen before a key typed can be its answer: no one
    // reacts to a box sooner.
    static constexpr int QuestionReadingMs = 250;
    // How far the window system's input clock, read through the input seen, may be off ours: both
    // count whole milliseconds.
    static constexpr int InputClockSlackMs = 2;
    // Whether a key typed now could answer Window: it is no question, or one that has been on
    // screen long enough to be read.
    static bool TakesAnswerNow(QWidget *Window);
    // Box answers only keys typed after it was shown (call it before showing the box).
    static void AnswersOnlyLaterKeys(QWidget *Box);
    // The window system's input clock now, in the unit of QInputEvent::timestamp, as far as the input
    // seen so far tells it (a little early rather than late); 0 while no input has been seen.
    static quint64 InputClockNow();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    bool event(QEvent *Event) override;

private:
    TEarlyInput();
    struct THeld
    {
        QPointer<QObject> receiver; // the window (or widget) it was addressed to
        std::unique_ptr<QEvent> event;
        // A click: the widget under the pointer when it came and the point in it; none when its
        // window had none there.
        QPointer<QWidget> under = {};
        QPointF at = {};
        bool aimed = false;
    };
    struct TWork
    {
        const void *work;
        quint64 since;          // its place among works begun and windows shown
        quint64 generation = 0; // begun again: an end on its way for the earlier run is void
    };
    struct TSignature
    {
        int type = 0;
        quint64 stamp = 0;
        int code = 0;
        QPointF global;
        bool operator==(const TSignature &) const = default;
    };
    static TSignature signatureOf(const QEvent *Event);

    bool holdsFor(QObject *Watched, QEvent *Event);
    void hold(QObject *Watched, const QEvent *Event);
    // A press outside a popup the program opened: closes the popup and holds the press for what
    // lies under it. False when it is no such press (or the popup stays up).
    bool pressPastPopup(QObject *Watched, const QEvent *Event);
    static bool openedByProgram(const QWidget *Popup);
    bool tooEarlyForBox(QObject *Watched, const QEvent *Event) const;
    static QWidget *questionOf(QObject *Watched);
    bool notReadYet(QObject *Watched, const QEvent *Event) const;
    void noteOnScreen(QObject *Watched);
    bool dropped(const QEvent *Event) const;
    // Whether a key closed the popup it was for as an override (and so ends where Qt sends it).
    bool closedItsPopup(const QEvent *Event);
    void notePassed(const QEvent *Event);
    bool releaseOfPassed(const QEvent *Event);
    void learnClock(const QEvent *Event);
    void noteShown(QObject *Watched);
    void notePopupHidden(QObject *Watched, const QEvent *Event);
    void keyboardBackFromClosedPopup(QObject *Watched);
    quint64 newestWork() const;
    bool newerThanWork(const QWidget *Window) const;
    // The window the keys go to now; GivenTo's when none has the keyboard.
    QWidget *keyboardWindow(QObject *GivenTo) const;
    void postHop(int Kind, const void *Work, quint64 Generation);
    void scheduleDelivery();
    void deliver();
    void deliverOne(THeld &Input);
    void send(QObject *Target, QEvent *Event);

    std::vector<TWork> m_work;
    std::deque<THeld> m_held;
    quint64 m_sequence = 0;
    bool m_deliveryQueued = false;
    const QEvent *m_sending = nullptr; // the waited input being delivered now
    TSignature m_passed;               // the last input let through or delivered at a window
    bool m_dropRelease = false;        // a delivered press closed the popup: so does its release
    bool m_lastWasClick = false;       // the user's input seen last at a window was a click
    int m_droppingQueued = 0;          // drops that last until the queued work has run
    quint64 m_dropBefore = 0;          // input typed before this time is dropped
    qint64 m_clockOffset = 0;          // our clock minus the input clock, at its smallest seen
    bool m_clockKnown = false;
    int m_pumping = 0;
    QString m_typedForList;
    struct TOverride
    {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QPointer<QWidget> popup; // open when the key's override came
    } m_override;
    QSet<int> m_passedPresses; // keys (and, negated, buttons) pressed where they were given
    QHash<QWidget *, QPointer<QWidget>> m_openers; // each shown popup's window it was opened from
};
