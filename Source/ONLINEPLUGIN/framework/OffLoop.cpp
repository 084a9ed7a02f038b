#include "OffLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

#include <exception>
#include <memory>

namespace plugread {
namespace {

std::function<void(bool)> &observer()
{
    static std::function<void(bool)> o;
    return o;
}

void tell(bool Running)
{
    if (observer())
        observer()(Running);
}

} // namespace

void SetObserver(std::function<void(bool Running)> Observer) { observer() = std::move(Observer); }

void OffLoop(const std::function<void()> &Job)
{
    QCoreApplication *app = QCoreApplication::instance();
    tell(true);
    struct TTell
    {
        ~TTell() { tell(false); }
    } told;
    if (!app || QThread::currentThread() != app->thread()) {
        Job();
        return;
    }
    QEventLoop loop;
    std::exception_ptr failure;
    QThread *worker = QThread::create([&Job, &failure] {
        try {
            Job();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // The loop ends by the thread's end, which arrives as an event of this thread: every event posted
    // before the job started is served first, however soon the job ends.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec(QEventLoop::AllEvents);
    worker->wait();
    delete worker;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace plugread
