#pragma once
// A popup that its caller shows and then reads, as a modal form is used: Exec shows it as a
// Qt::Popup window and runs a local event loop until it closes. A press outside the popup closes it
// as cancelled (the window system swallows that press); Esc cancels too, and so does the going of
// what it was opened from (PopupOwners.h). A popup destroyed meanwhile (with its parent) gives
// mrCancel, and its caller must not touch it, nor a parent that went with it.
#include <QFrame>
#include <QPointer>
#include <QRect>

class QEventLoop;
class QMouseEvent;

class TPopupWindow : public QFrame
{
    Q_OBJECT
public:
    enum { mrNone = 0, mrOk = 1, mrCancel = 2 };

    explicit TPopupWindow(QWidget *parent = nullptr);
    ~TPopupWindow() override;

    // Shows the popup with its top-left corner at the screen point and returns its modal result once
    // it is closed (mrCancel when nothing else was set).
    int ExecAt(const QPoint &TopLeft);
    // Places the popup for the screen rectangle (PlaceBelow in the work area of its screen) and
    // runs it.
    int ShowBelow(const QRect &ScreenRect);
    // Deletes a closed popup a while later. Keys typed while it was open may have been addressed to
    // its window and still be on their way; the window system drops keys for a window that is gone,
    // so the window stays until they have come, and the popup hands them on (see PassingOnKeys).
    static void Retire(TPopupWindow *Popup);
    static constexpr int RetireMs = 2000;
    // Sets the modal result and closes the popup.
    void CloseWith(int Result);
    int ModalResult() const { return m_result; }
    bool Running() const { return !m_loop.isNull(); }

    // The top-left corner of a popup of Size for the screen rectangle Rect: right-aligned with it
    // but never left of 0, below it while the popup ends above the work area's bottom, else above it.
    static QPoint PlaceBelow(const QSize &Size, const QRect &Rect, const QRect &WorkArea);
    // The available area of the screen that holds the point (the primary screen when none does).
    static QRect WorkAreaAt(const QPoint &At);

    // Input the window system addresses to Popup's own window after it closed (it held the keyboard
    // while it was up: a menu too) goes to Owner, the window it was opened from. Open when it is
    // shown, not Open when it hides.
    static void HandOnClosedInput(QWidget *Popup, QWidget *Owner, bool Open);

    // The popup that is running now (the innermost one), nullptr when none.
    static TPopupWindow *Current();
    // True while a key or click that reached a closed popup is handed on to the window that has the
    // keyboard now (a click to the window it was opened from): it is the user's input as much as one
    // from the window system.
    static bool PassingOnKeys();

signals:
    // Emitted once the popup is shown and its loop runs: tests drive it from here.
    void Shown();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_result = mrNone;
    QPointer<QEventLoop> m_loop;
    TPopupWindow *m_outer = nullptr;
    QPointer<QWidget> m_focusBefore; // where the keyboard was when the popup opened
    // Hands on the keys, clicks and committed text that reach the popup's window when it is closed, and
    // committed text meant for the popup while it is open (a filter of its own: subclasses filter
    // their own widgets' events).
    class TKeyRelay;
    TKeyRelay *m_relay = nullptr;
    friend class TKeyRelay;
    bool relay(QObject *watched, QEvent *event);
    bool passOn(QEvent *event);
    // The shown window the popup was opened from, nullptr when none.
    QWidget *openedFrom() const;
    // Sends Event to Target as the user's input handed on.
    static void handOn(QObject *Target, QEvent *Event);
};
