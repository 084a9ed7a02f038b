#pragma once
// Waiting in tests for work that the event loop finishes (a page loading, a posted message).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <functional>

namespace testwait {

// Runs the event loop until Done holds; false when Ms passed first.
inline bool waitFor(const std::function<bool()> &Done, int Ms = 15000)
{
    QDeadlineTimer deadline(Ms);
    while (!Done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Runs the event loop for Ms.
inline void pump(int Ms)
{
    waitFor([] { return false; }, Ms);
}

} // namespace testwait
