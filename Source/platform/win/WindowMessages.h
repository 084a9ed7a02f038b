#pragma once
// Window messages by window class, between the windows of this process and between this user's
// programs (a second instance of the main program, the companion). Inside the process every window
// message is a WindowMessageEvent: posted (PostMessageToWindow) or sent (SendMessageToWindow, which
// hands back the handler's result). UserMessages.h names the numbers.
//
// A window is any QObject registered under a class name ("TLarkspend4", "TKobbin"). A message
// posted to it arrives later, from its thread's event loop, as a WindowMessageEvent; never during
// the post. For another process to reach a class, the registering process listens on a local socket
// "<runtime folder>/Larkspend-wnd-<class>-<pid>.sock" while it has a window of that class; the
// socket is open to this user only, and both ends check that the peer runs as this user.
// A message carries its number, wParam, lParam and a text payload (what a global atom held).
//
// Register, unregister and the posts that cross to other processes belong to the user interface
// thread. Worker threads may post to a window of this process; the window must outlive the post.
#include <QEvent>
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace win {

inline constexpr quint32 WM_CLOSE = 0x0010;
inline constexpr quint32 WM_USER = 0x0400;

struct WindowMessage
{
    quint32 msg = 0;
    qint64 wParam = 0;
    qint64 lParam = 0;
    QString payload;
};

// The event by which a message reaches its window. A handler of a sent message answers through
// setResult; the result stays 0 when nobody answers.
class WindowMessageEvent : public QEvent
{
public:
    explicit WindowMessageEvent(WindowMessage message);
    static QEvent::Type Type();
    const WindowMessage &message() const { return m_message; }
    quint32 msg() const { return m_message.msg; }
    qint64 wParam() const { return m_message.wParam; }
    qint64 lParam() const { return m_message.lParam; }
    qint64 result() const { return m_result; }
    void setResult(qint64 result) { m_result = result; }

private:
    WindowMessage m_message;
    qint64 m_result = 0;
};

// A ready-made window that turns the messages it receives into a signal.
class WindowMessageSink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void messageReceived(const win::WindowMessage &message);

protected:
    bool event(QEvent *e) override;
};

// Registers Window under ClassName (letters, digits and '_'; compared without case). The
// registration ends with UnregisterWindow or when the object is destroyed. False when the name is
// not usable. Registration works in this process even when the socket cannot be opened.
bool RegisterWindow(QObject *window, const QString &className);
void UnregisterWindow(QObject *window);
// The first registered window of ClassName in this process; null when none.
QObject *FindLocalWindow(const QString &className);
// True when a window of ClassName exists in this process or another process of this user answers
// for it.
bool FindWindowOfClass(const QString &className);

// Queues the message for Window (a live object of this process). False when Window is null.
bool PostMessageToWindow(QObject *window, quint32 msg, qint64 wParam = 0, qint64 lParam = 0,
                         const QString &payload = QString());
// Delivers the message to Window at once, on the calling thread (which must be Window's thread), and
// returns the handler's result: 0 when Window is null or nothing handles the message.
qint64 SendMessageToWindow(QObject *window, quint32 msg, qint64 wParam = 0, qint64 lParam = 0,
                           const QString &payload = QString());
// Queues the message for the window of ClassName: a window of this process when there is one,
// otherwise the oldest running process that answers for the class. Waits at most about a second
// for each process that answers for the class but does not take the message (a hung one); a
// process that is not there costs nothing. False, without any fuss, when nobody took it.
// Messages posted from the user interface thread to one process arrive in the order posted.
bool PostMessageToClass(const QString &className, quint32 msg, qint64 wParam = 0, qint64 lParam = 0,
                        const QString &payload = QString());

} // namespace win

Q_DECLARE_METATYPE(win::WindowMessage)
