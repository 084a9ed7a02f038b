#pragma once
// The main window's receiver of the messages that a second start and the companion send
// (0x1400 come to the front, 0x1401 open a book, 0x1414 install a theme package, 0x1416 show the
// recent reminders).
//
// These messages come from other processes. A path is taken only when it names an existing regular
// file with the extension the message is about (".ls4" for 0x1401, ".lf4" for 0x1414, any case);
// anything else is dropped without a word. 0x1401 with wParam 0, lParam 0 and no path asks for the
// open-book dialog (the program's own link command posts that).
//
// While a modal dialog or a popup is open, everything but 0x1400 waits until it has closed and then
// runs in the order the messages came.
//
// The main window installs one: either registered as the window class "TLarkspend4" itself
// (Register), or the main window passes these messages on to HandleMessage.
#include "WindowMessages.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class TMainCtrl;

class TInstanceReceiver : public QObject
{
    Q_OBJECT
public:
    explicit TInstanceReceiver(QObject *parent = nullptr);

    // What the messages run; an empty one is skipped.
    std::function<void()> Activate;                       // 0x1400
    std::function<void()> ShowOpenBookDialog;             // 0x1401 without a path
    std::function<bool(const QString &Book)> OpenBook;    // 0x1401
    // 0x1414: installs the package and returns the installed theme's name (empty: none).
    std::function<QString(const QString &Package)> InstallThemePackage;
    std::function<void(const QString &Theme)> ApplyTheme; // 0x1414, when a name came back
    std::function<void()> ShowReminders;                  // 0x1416

    // Points OpenBook at the controller's OpenBook (path, false) and ShowReminders at its
    // ShowForm ("TRecentRemindsFm", 0, false, 0).
    void UseController(TMainCtrl *Ctrl);

    // Registers this object as the window class "TLarkspend4".
    bool Register();

    // Runs one message; false when it is not one of the four (or its path was refused).
    bool HandleMessage(const win::WindowMessage &Message);

    // Whether Path may be acted on for a message about files ending in "." + Ext.
    static bool AcceptPath(const QString &Path, const QString &Ext);

    // A modal dialog or a popup is open.
    static bool DialogOpen();
    // Messages waiting for a dialog to close.
    int Waiting() const { return int(m_waiting.size()); }

protected:
    bool event(QEvent *e) override;

private:
    void act(std::function<void()> Action);
    void runWaiting();

    QList<std::function<void()>> m_waiting;
    QTimer m_waitTimer; // "WaitTimer": looks again for the dialog to have closed
};
