#include "PendingMessages.h"

#include <QCoreApplication>
#include <QEventLoop>

void ProcessPendingMessages()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
