#include "BrowserStart.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

namespace browserstart {

namespace {

struct State
{
    bool held = false;
    quint64 hold = 0; // which hold: a paint's late call does not end a later one
    QPointer<QWidget> window; // released: its next paint lets the calls run
    QObject *watch = nullptr;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> calls;
};

State &state()
{
    static State s;
    return s;
}

void runCalls()
{
    State &s = state();
    s.held = false;
    s.window = nullptr;
    if (s.watch) {
        qApp->removeEventFilter(s.watch);
        s.watch->deleteLater();
        s.watch = nullptr;
    }
    auto calls = std::move(s.calls);
    s.calls.clear();
    for (auto &[context, call] : calls)
        if (context)
            call();
}

// Watches the application's paints for the first one in the released window.
class PaintWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        State &s = state();
        if (event->type() == QEvent::Paint && s.window && watched->isWidgetType()
            && (watched == s.window || s.window->isAncestorOf(static_cast<QWidget *>(watched)))) {
            s.window = nullptr;
            // After the paint that is under way, and after what the paint queued for its end.
            const quint64 hold = s.hold;
            QTimer::singleShot(0, qApp, [hold] {
                QTimer::singleShot(0, qApp, [hold] {
                    if (state().held && state().hold == hold)
                        runCalls();
                });
            });
        }
        return false;
    }
};

} // namespace

void Hold()
{
    State &s = state();
    if (!s.held)
        ++s.hold;
    s.held = true;
}

bool Held() { return state().held; }

void Release(QWidget *Window)
{
    State &s = state();
    if (!s.held)
        return;
    if (!Window || !Window->isVisible()) {
        runCalls();
        return;
    }
    s.window = Window;
    if (!s.watch) {
        s.watch = new PaintWatch;
        qApp->installEventFilter(s.watch);
    }
}

void AfterFirstPaint(QObject *Context, std::function<void()> Call)
{
    if (!Held()) {
        Call();
        return;
    }
    state().calls.emplace_back(Context, std::move(Call));
}

} // namespace browserstart
