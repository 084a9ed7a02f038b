/*
 * Turns window messages from other processes into calls of the std::function members. The override
 * of event unwraps a message, HandleMessage checks it and picks the action, and all but coming to
 * the front go through act. That runs the action at once or queues it in m_waiting, which a 200 ms
 * timer empties as soon as no dialog or popup is open.
 */
#include "InstanceReceiver.h"

#include "GlobalVar.h"
#include "MainCtrl.h"
#include "Startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

TInstanceReceiver::TInstanceReceiver(QObject *parent) : QObject(parent), m_waitTimer(this)
{
    m_waitTimer.setObjectName(QStringLiteral("WaitTimer"));
    m_waitTimer.setInterval(200);
    connect(&m_waitTimer, &QTimer::timeout, this, &TInstanceReceiver::runWaiting);
}

bool TInstanceReceiver::DialogOpen()
{
    return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
}

void TInstanceReceiver::act(std::function<void()> Action)
{
    // A dialog runs its own event loop: a book opened or a page changed under it would pull the
    // ground from under the dialog. The action waits until no dialog is open.
    if (m_waiting.isEmpty() && !DialogOpen()) {
        // Direct only while nothing waits, so a new message cannot overtake an older one still in
        // the queue.
        Action();
        return;
    }
    m_waiting.append(std::move(Action));
    if (!m_waitTimer.isActive())
        m_waitTimer.start();
}

void TInstanceReceiver::runWaiting()
{
    while (!m_waiting.isEmpty() && !DialogOpen()) {
        // Taken off the list before it runs: the action may open a dialog whose event loop fires
        // this timer again, and that inner run must not find it still queued.
        const std::function<void()> action = m_waiting.takeFirst();
        action();
    }
    if (m_waiting.isEmpty())
        m_waitTimer.stop();
}

void TInstanceReceiver::UseController(TMainCtrl *Ctrl)
{
    // Ctrl is captured as a plain pointer, so the controller has to outlive these two functions.
    OpenBook = [Ctrl](const QString &Book) { return Ctrl->OpenBook(Book, false); };
    ShowReminders = [Ctrl] { Ctrl->ShowForm(QStringLiteral("TRecentRemindsFm"), 0, false, 0); };
}

bool TInstanceReceiver::Register() { return win::RegisterWindow(this, MainWindowClass); }

bool TInstanceReceiver::AcceptPath(const QString &Path, const QString &Ext)
{
    if (Path.isEmpty() || !QDir::isAbsolutePath(Path) || !HasExtension(Path, Ext))
        return false;
    const QFileInfo info(Path);
    return info.exists() && info.isFile();
}

bool TInstanceReceiver::HandleMessage(const win::WindowMessage &Message)
{
    switch (Message.msg) {
    case UM_ACTIVATE:
        if (Activate)
            Activate();
        return true;
    case UM_OPENBOOK:
        if (Message.wParam == 0 && Message.lParam == 0 && Message.payload.isEmpty()) {
            act([this] {
                if (ShowOpenBookDialog)
                    ShowOpenBookDialog();
            });
            return true;
        }
        if (!AcceptPath(Message.payload, QStringLiteral("ls4")))
            return false;
        // The path is copied into the action, because Message may be gone by the time a waiting
        // action runs.
        act([this, path = Message.payload] {
            if (OpenBook)
                OpenBook(path);
        });
        return true;
    case UM_INSTALLTHEME: {
        if (Message.wParam <= 0 || Message.lParam <= 0 || !AcceptPath(Message.payload, QStringLiteral("lf4")))
            return false;
        act([this, path = Message.payload] {
            const QString theme = InstallThemePackage ? InstallThemePackage(path) : QString();
            if (!theme.isEmpty() && ApplyTheme)
                ApplyTheme(theme);
        });
        return true;
    }
    case UM_SHOWREMINDERS:
        act([this] {
            if (ShowReminders)
                ShowReminders();
        });
        return true;
    default:
        return false;
    }
}

bool TInstanceReceiver::event(QEvent *e)
{
    if (e->type() == win::WindowMessageEvent::Type()) {
        // The result is dropped: a refused message still counts as a delivered event.
        HandleMessage(static_cast<win::WindowMessageEvent *>(e)->message());
        return true;
    }
    return QObject::event(e);
}
