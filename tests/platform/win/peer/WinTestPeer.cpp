// The second process of the tests between programs. Every mode ends on its own within ten seconds.
//   hold <name>           takes the named mutex, prints "held" or "busy", keeps it until stdin closes
//   serve <class> <count> registers a window, prints "ready", prints each message as
//                         "<msg> <wParam> <lParam> <payload>" and ends after <count> messages
//   post <class> <msg> <wParam> <lParam> <payload>   prints "posted" or "nobody"
#include "NamedMutex.h"
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int LifetimeMs = 10000;

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int hold(const QString &name)
{
    win::NamedMutex mutex(name);
    say(mutex.IsHeld() ? QStringLiteral("held") : QStringLiteral("busy"));
    struct pollfd in {STDIN_FILENO, POLLIN, 0};
    // Until the test closes our stdin (read gives 0) or the lifetime runs out.
    char buffer[64];
    while (::poll(&in, 1, LifetimeMs) > 0 && ::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return mutex.IsHeld() ? 0 : 3;
}

int serve(QCoreApplication &app, const QString &className, int count)
{
    win::WindowMessageSink sink;
    if (!win::RegisterWindow(&sink, className))
        return 2;
    int received = 0;
    QObject::connect(&sink, &win::WindowMessageSink::messageReceived, [&](const win::WindowMessage &m) {
        say(QStringLiteral("%1 %2 %3 %4").arg(m.msg).arg(m.wParam).arg(m.lParam).arg(m.payload));
        if (++received >= count)
            app.exit(0);
    });
    QTimer::singleShot(LifetimeMs, &app, [&app] { app.exit(4); });
    say(QStringLiteral("ready"));
    return app.exec();
}

int post(const QStringList &args)
{
    const bool ok = win::PostMessageToClass(args.value(0), args.value(1).toUInt(), args.value(2).toLongLong(),
                                            args.value(3).toLongLong(), args.value(4));
    say(ok ? QStringLiteral("posted") : QStringLiteral("nobody"));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == QLatin1String("hold"))
        return hold(args.value(1));
    if (mode == QLatin1String("serve"))
        return serve(app, args.value(1), args.value(2).toInt());
    if (mode == QLatin1String("post"))
        return post(args.mid(1));
    return 64;
}
