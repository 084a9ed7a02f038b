#include "InstanceReceiver.h"

#include "GlobalVar.h"
#include "MainCtrl.h"
#include "Startup.h"

#include <QDir>
#include <QFileInfo>

TInstanceReceiver::TInstanceReceiver(QObject *parent) : QObject(parent) {}

void TInstanceReceiver::UseController(TMainCtrl *Ctrl)
{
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
            if (ShowOpenBookDialog)
                ShowOpenBookDialog();
            return true;
        }
        if (!AcceptPath(Message.payload, QStringLiteral("ls4")))
            return false;
        if (OpenBook)
            OpenBook(Message.payload);
        return true;
    case UM_INSTALLTHEME: {
        if (Message.wParam <= 0 || Message.lParam <= 0 || !AcceptPath(Message.payload, QStringLiteral("lf4")))
            return false;
        const QString theme = InstallThemePackage ? InstallThemePackage(Message.payload) : QString();
        if (!theme.isEmpty() && ApplyTheme)
            ApplyTheme(theme);
        return true;
    }
    case UM_SHOWREMINDERS:
        if (ShowReminders)
            ShowReminders();
        return true;
    default:
        return false;
    }
}

bool TInstanceReceiver::event(QEvent *e)
{
    if (e->type() == win::WindowMessageEvent::Type()) {
        HandleMessage(static_cast<win::WindowMessageEvent *>(e)->message());
        return true;
    }
    return QObject::event(e);
}
