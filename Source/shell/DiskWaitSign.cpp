#include "DiskWaitSign.h"

#include "PendingMessages.h"
#include "ProgressUnit.h"

#include "JetConnection.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>

namespace {

// A wait longer than this shows the progress window too.
constexpr int ProgressAfterMs = 500;

bool cursorSet = false;
bool progressShown = false;

void endSign()
{
    if (cursorSet)
        QApplication::restoreOverrideCursor();
    cursorSet = false;
    if (progressShown && ProgressForm)
        HideProgress();
    progressShown = false;
}

void sign(const jet::DiskWait &Wait)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (Wait.Ended) {
        endSign();
        return;
    }
    if (!cursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet = true;
        // A wait inside SQLite's call is not told when it ends with the book had: the sign goes when
        // the window's loop runs again.
        if (!Wait.MayPump)
            QTimer::singleShot(0, qApp, endSign);
    }
    if (!Wait.MayPump)
        return;
    // The progress window of other work that waits here stays that work's.
    if (Wait.ElapsedMs >= ProgressAfterMs && (progressShown || !ProgressForm)) {
        progressShown = true;
        const QString text = Wait.Kind == jet::DiskWaitKind::HeldBook ? QStringLiteral("账簿正在被其他程序或用户使用，正在等待，请稍候……")
                                                                      : QStringLiteral("正在将账簿写入磁盘，请稍候……");
        // A wait of no known length (a held book, the close's sync) moves the bar as a busy one: a
        // bar standing still for half a minute looks like a frozen program.
        if (Wait.Total <= 0) {
            ShowBusyProgress(text);
            return;
        }
        // In thousandths, so that a small book's wait moves the bar too; the end is the wait's end
        // (a full bar would take the window away).
        constexpr int Parts = 1000;
        const int done = int(std::clamp<qint64>(Wait.Done * Parts / Wait.Total, 0, Parts - 1));
        ShowProgress(Parts, done, text);
        return;
    }
    ProcessPendingMessages();
}

} // namespace

void InstallDiskWaitSign() { jet::SetDiskWaitSign(sign); }

void RemoveDiskWaitSign()
{
    jet::SetDiskWaitSign({});
    endSign();
}
