#pragma once
// An X display of its own for one test, with a small window manager on it, as a user's desktop has:
// Xvfb on a free display number of its own choosing, then openbox. The programs a test starts there
// (QT_QPA_PLATFORM=xcb) are placed, moved and clicked as on a desktop. Both are ended with the object.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QThread>

namespace testenv {

class XDesktop
{
    // Waits end on the event they wait for; this only keeps a hung server from hanging the test.
    static constexpr int HangGuardMs = 120000;

public:
    explicit XDesktop(QSize Screen = QSize(1366, 768))
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty()) {
            m_error = QStringLiteral("Xvfb or openbox is missing (scripts/setup.sh installs them)");
            return;
        }
        // The server picks a free display itself and writes its number to the pipe: two tests (or
        // two test runs) starting at once can never take the same one.
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("%1x%2x24").arg(Screen.width()).arg(Screen.height()),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (m_server.waitForStarted(HangGuardMs)) {
            QByteArray number;
            // A guard against a hang only: a busy machine may take its time.
            QDeadlineTimer ready(HangGuardMs);
            while (!number.contains('\n') && m_server.state() == QProcess::Running && !ready.hasExpired())
                if (m_server.waitForReadyRead(1000))
                    number += m_server.readAllStandardOutput();
            bool ok = false;
            const int n = number.trimmed().toInt(&ok);
            if (ok && number.contains('\n') && m_server.state() == QProcess::Running)
                m_display = QStringLiteral(":%1").arg(n);
            else
                stop(m_server);
        }
        if (m_display.isEmpty()) {
            m_error = QStringLiteral("no X display could be started");
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        m_wm.setProcessEnvironment(env);
        m_wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_wm.start(openbox, {QStringLiteral("--sm-disable")});
        if (!m_wm.waitForStarted(HangGuardMs) || !waitForWindowManager(env)) {
            m_error = QStringLiteral("the window manager did not start on ") + m_display;
            m_display.clear();
        }
    }
    ~XDesktop()
    {
        stop(m_wm);
        stop(m_server);
    }
    XDesktop(const XDesktop &) = delete;
    XDesktop &operator=(const XDesktop &) = delete;

    bool ok() const { return !m_display.isEmpty(); }
    QString error() const { return m_error; }
    QString display() const { return m_display; }
    // Base with the display set and Qt's X11 platform chosen.
    QProcessEnvironment environment(QProcessEnvironment Base) const
    {
        Base.insert(QStringLiteral("DISPLAY"), m_display);
        Base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return Base;
    }

    // This test binary run once more on the display, only the tests Filter names (a gtest filter), with
    // the variable Mark set, by which those tests know that the run is theirs.
    struct Run
    {
        bool finished = false;
        int exitCode = -1;
        QString output;
    };
    Run runThisBinary(const char *Mark, const QString &Filter) const
    {
        QProcessEnvironment env = environment(QProcessEnvironment::systemEnvironment());
        env.insert(QString::fromLatin1(Mark), QStringLiteral("1"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=") + Filter, QStringLiteral("--gtest_also_run_disabled_tests")});
        Run run;
        run.finished = process.waitForFinished(180000);
        run.exitCode = process.exitCode();
        run.output = QString::fromUtf8(process.readAll());
        return run;
    }

private:
    static void stop(QProcess &Process)
    {
        if (Process.state() == QProcess::NotRunning)
            return;
        Process.terminate();
        if (!Process.waitForFinished(3000)) {
            Process.kill();
            Process.waitForFinished(3000);
        }
    }
    // The manager announces itself on the root window (_NET_SUPPORTING_WM_CHECK).
    bool waitForWindowManager(const QProcessEnvironment &Env) const
    {
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        QDeadlineTimer ready(HangGuardMs);
        while (!ready.hasExpired() && m_wm.state() == QProcess::Running) {
            if (xprop.isEmpty()) {
                QThread::msleep(1000);
                return true;
            }
            QProcess probe;
            probe.setProcessEnvironment(Env);
            probe.start(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            if (probe.waitForFinished(HangGuardMs) && probe.readAllStandardOutput().contains("window id"))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    QProcess m_server;
    QProcess m_wm;
    QString m_display;
    QString m_error;
};

} // namespace testenv
