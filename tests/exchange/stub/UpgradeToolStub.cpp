// A stand-in for the upgrade tool, run by the tests as the program's tool: it writes its command
// line, opens a window of the tool's class, waits for the hand-off message and writes it too, into
// the file that UPGRADE_STUB_RECORD names (written whole under another name, then renamed). Lines:
// each argument of the command line (argv[0] first), a line "--", then "<msg> <lParam> <payload>".
// Ends after the message or after ten seconds.
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace {

constexpr int LifetimeMs = 10000;

void record(const QString &File, const QStringList &Lines)
{
    const QString part = File + QStringLiteral(".part");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write((Lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    out.close();
    QFile::remove(File);
    QFile::rename(part, File);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList lines;
    for (int i = 0; i < argc; ++i)
        lines << QString::fromLocal8Bit(argv[i]);
    lines << QStringLiteral("--");
    QCoreApplication app(argc, argv);
    const QString file = qEnvironmentVariable("UPGRADE_STUB_RECORD");
    if (file.isEmpty())
        return 2;
    win::WindowMessageSink window;
    if (!win::RegisterWindow(&window, QStringLiteral("TTvUpgradeProgram")))
        return 3;
    QObject::connect(&window, &win::WindowMessageSink::messageReceived, [&](const win::WindowMessage &Message) {
        lines << QStringLiteral("%1 %2 %3").arg(Message.msg).arg(Message.lParam).arg(Message.payload);
        record(file, lines);
        app.exit(0);
    });
    QTimer::singleShot(LifetimeMs, &app, [&] {
        record(file, lines);
        app.exit(4);
    });
    return app.exec();
}
