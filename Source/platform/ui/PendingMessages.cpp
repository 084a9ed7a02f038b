#include "PendingMessages.h"

#include "EarlyInput.h"

#include <QCoreApplication>
#include <QEventLoop>

void ProcessPendingMessages()
{
    // The user's input waits for the work at hand, also for what it left waiting before.
    TEarlyInput::Pumping(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    TEarlyInput::Pumping(false);
}
