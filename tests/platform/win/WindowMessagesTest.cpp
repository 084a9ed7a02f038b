/*
 * Tests messages between windows that are found by class name, inside one process and across two.
 * A registered window owns a socket file in the runtime folder; posting delivers later through the
 * event loop, while sending calls the window directly and returns its answer. Tests that use class
 * names therefore start with ScopedUserFolders, and the second process, WIN_TEST_PEER, inherits
 * those folders. Receiver records posted messages, Answerer replies to sent ones, and
 * runEventsUntil keeps this process's event loop turning while a test waits.
 */
#include "WindowMessages.h"
#include "WindowSocketLimits.h"
#include "WinTestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Collects what a registered window receives.
struct Receiver
{
    win::WindowMessageSink sink;
    QList<win::WindowMessage> received;
    // The lambda holds this, so a Receiver must stay where it was built.
    Receiver()
    {
        QObject::connect(&sink, &win::WindowMessageSink::messageReceived,
                         [this](const win::WindowMessage &m) { received.append(m); });
    }
};

// Polls instead of blocking, because the receiving side runs on this same thread. The condition is
// tested once more at the end, so one that came true in the last round still counts. A condition
// that is always false simply runs events for the given time.
template<typename Pred>
bool runEventsUntil(Pred done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return done();
}

QStringList socketsIn(const QString &folder)
{
    // Sockets are not regular files; without QDir::System they would be missing from the list.
    return QDir(folder).entryList({QStringLiteral("*.sock")}, QDir::System | QDir::Files);
}

// The non-ASCII characters show that the payload survives the trip. The string has 17 UTF-16
// units, so the tests that pass size() + 1 expect 18 in lParam.
const QString Path = QStringLiteral("/home/李/账簿/家庭.ls4");

} // namespace

TEST(WindowMessages, PostToAWindowOfThisProcessArrivesLaterNotDuringThePost)
{
    ScopedUserFolders folders;
    Receiver main;
    ASSERT_TRUE(win::RegisterWindow(&main.sink, QStringLiteral("TLarkspend4")));

    // Registered as TLarkspend4 and addressed in lower case: class names are matched without
    // regard to case.
    EXPECT_TRUE(win::PostMessageToClass(QStringLiteral("tlarkspend4"), 0x1401, 7, Path.size() + 1, Path));
    EXPECT_TRUE(main.received.isEmpty());

    QCoreApplication::processEvents();
    ASSERT_EQ(main.received.size(), 1);
    EXPECT_EQ(main.received[0].msg, 0x1401u);
    EXPECT_EQ(main.received[0].wParam, 7);
    EXPECT_EQ(main.received[0].lParam, Path.size() + 1);
    EXPECT_EQ(main.received[0].payload, Path);
    // The sink is a local, so it is taken off the register before it is destroyed.
    win::UnregisterWindow(&main.sink);
}

TEST(WindowMessages, ADestroyedWindowIsForgottenAndItsSocketGoes)
{
    ScopedUserFolders folders;
    auto window = std::make_unique<QObject>();
    ASSERT_TRUE(win::RegisterWindow(window.get(), QStringLiteral("TKobbin")));
    EXPECT_EQ(win::FindLocalWindow(QStringLiteral("TKOBBIN")), window.get());
    EXPECT_TRUE(win::FindWindowOfClass(QStringLiteral("TKobbin")));
    EXPECT_EQ(socketsIn(folders.runtime()).size(), 1);

    // Destroying the object is enough; UnregisterWindow is deliberately not called here.
    window.reset();
    EXPECT_EQ(win::FindLocalWindow(QStringLiteral("TKobbin")), nullptr);
    EXPECT_FALSE(win::FindWindowOfClass(QStringLiteral("TKobbin")));
    EXPECT_FALSE(win::PostMessageToClass(QStringLiteral("TKobbin"), 0x1418));
    EXPECT_TRUE(socketsIn(folders.runtime()).isEmpty());
}

TEST(WindowMessages, NobodyListeningIsQuietlyFalse)
{
    ScopedUserFolders folders;
    EXPECT_FALSE(win::FindWindowOfClass(QStringLiteral("TKobbin")));
    EXPECT_FALSE(win::PostMessageToClass(QStringLiteral("TKobbin"), win::WM_CLOSE));
    EXPECT_FALSE(win::PostMessageToWindow(nullptr, win::WM_CLOSE));
}

TEST(WindowMessages, ClassNamesThatCouldNameAPathAreRefused)
{
    ScopedUserFolders folders;
    QObject window;
    // The class name becomes part of the socket's file name, so a slash could lead out of the
    // runtime folder. A space and an empty name are refused too, and no socket may be left by the
    // attempts.
    for (const QString &bad : {QStringLiteral("../TKobbin"), QStringLiteral("T Kobbin"), QString()}) {
        EXPECT_FALSE(win::RegisterWindow(&window, bad)) << qPrintable(bad);
        EXPECT_FALSE(win::PostMessageToClass(bad, 1)) << qPrintable(bad);
    }
    EXPECT_TRUE(socketsIn(folders.runtime()).isEmpty());
}

TEST(WindowMessages, MessagesReachAWindowOfAnotherProcessInOrder)
{
    ScopedUserFolders folders;
    QProcess peer;
    peer.start(QStringLiteral(WIN_TEST_PEER), {QStringLiteral("serve"), QStringLiteral("TKobbin"), QStringLiteral("3")});
    ASSERT_TRUE(peer.waitForStarted(5000));
    ASSERT_TRUE(peer.waitForReadyRead(5000));
    // The peer prints this line only after its window is registered; posting earlier could find
    // nobody.
    ASSERT_EQ(QString::fromUtf8(peer.readLine()).trimmed(), QStringLiteral("ready"));

    EXPECT_TRUE(win::FindWindowOfClass(QStringLiteral("TKobbin")));
    EXPECT_TRUE(win::PostMessageToClass(QStringLiteral("TKobbin"), 0x1418));
    // A negative wParam and an lParam beyond 32 bits show that both arrive at full width: 1 << 40
    // comes back as 1099511627776.
    EXPECT_TRUE(win::PostMessageToClass(QStringLiteral("TKobbin"), 0x1416, -1, 1LL << 40, Path));
    EXPECT_TRUE(win::PostMessageToClass(QStringLiteral("TKobbin"), win::WM_CLOSE));

    ASSERT_TRUE(peer.waitForFinished(10000));
    EXPECT_EQ(peer.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(peer.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The peer prints decimal numbers, so 0x1418 appears as 5144 and 0x1416 as 5142. An empty
    // payload still leaves the space before it, hence the trailing blanks.
    EXPECT_EQ(lines, QStringList({QStringLiteral("5144 0 0 "), QStringLiteral("5142 -1 1099511627776 ") + Path,
                                  QStringLiteral("16 0 0 ")}));

    // The peer is gone: nobody answers for the class any more.
    EXPECT_FALSE(win::FindWindowOfClass(QStringLiteral("TKobbin")));
    EXPECT_FALSE(win::PostMessageToClass(QStringLiteral("TKobbin"), 0x1418));
}

TEST(WindowMessages, AnotherProcessCanPostToAWindowOfThisProcess)
{
    ScopedUserFolders folders;
    Receiver main;
    ASSERT_TRUE(win::RegisterWindow(&main.sink, QStringLiteral("TLarkspend4")));

    QProcess peer;
    peer.start(QStringLiteral(WIN_TEST_PEER), {QStringLiteral("post"), QStringLiteral("TLarkspend4"),
                                              QStringLiteral("5121"), QStringLiteral("0"),
                                              QString::number(Path.size() + 1), Path});
    // Waiting here does not run this process's event loop, so the peer reports "posted" before the
    // window has seen anything. The message is picked up in runEventsUntil below.
    ASSERT_TRUE(peer.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(peer.readAllStandardOutput()).trimmed(), QStringLiteral("posted"));

    ASSERT_TRUE(runEventsUntil([&] { return !main.received.isEmpty(); }));
    EXPECT_EQ(main.received[0].msg, 0x1401u);
    EXPECT_EQ(main.received[0].lParam, Path.size() + 1);
    EXPECT_EQ(main.received[0].payload, Path);
    win::UnregisterWindow(&main.sink);
}

TEST(WindowMessages, TheSocketOfADeadProcessIsClearedAway)
{
    ScopedUserFolders folders;
    QProcess gone;
    gone.start(QStringLiteral(WIN_TEST_PEER), {QStringLiteral("none")});
    ASSERT_TRUE(gone.waitForStarted(5000));
    // Has to be read while the process is known, because processId() gives 0 once it has finished.
    // The mode "none" is unknown to the peer, which ends at once and leaves an id that no longer
    // runs.
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(5000));

    const QString stale = folders.runtime() + QStringLiteral("/Larkspend-wnd-tkobbin-%1.sock").arg(pid);
    testenv::writeAll(stale, QByteArray());
    // The lookup itself does the clearing: it meets a file whose process is gone, finds no window
    // and removes the file.
    EXPECT_FALSE(win::FindWindowOfClass(QStringLiteral("TKobbin")));
    EXPECT_FALSE(QFile::exists(stale));
}

namespace {

// Answers 0x1410 with wParam + 1 and leaves every other message alone.
class Answerer : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == win::WindowMessageEvent::Type()) {
            auto *m = static_cast<win::WindowMessageEvent *>(e);
            seen.append(m->msg());
            if (m->msg() == 0x1410)
                m->setResult(m->wParam() + 1);
            // Returns true for every window message, answered or not; without setResult the sender
            // gets 0.
            return true;
        }
        return QObject::event(e);
    }
    QList<quint32> seen;
};

} // namespace

TEST(WindowMessages, ASentMessageIsHandledAtOnceAndBringsBackTheAnswer)
{
    Answerer window;
    // No events are processed in between, so the answer 42 for 41 can only come from a direct
    // call.
    EXPECT_EQ(win::SendMessageToWindow(&window, 0x1410, 41), 42);
    EXPECT_EQ(window.seen, QList<quint32>{0x1410});
    // A message nobody answers, and no window at all, give 0.
    EXPECT_EQ(win::SendMessageToWindow(&window, 0x1406, 5), 0);
    EXPECT_EQ(win::SendMessageToWindow(nullptr, 0x1410, 5), 0);
    QObject plain;
    EXPECT_EQ(win::SendMessageToWindow(&plain, 0x1410, 5), 0);
}

TEST(WindowMessages, TheSocketHoldsFewConnectionsAndDropsSilentOnes)
{
    ScopedUserFolders folders;
    // The limits are shared by the whole process, so the old ones are kept and put back at the
    // end.
    const win::SocketLimits saved = win::socketLimits();
    win::socketLimits() = {600, 3};
    Receiver main;
    ASSERT_TRUE(win::RegisterWindow(&main.sink, QStringLiteral("TKobbin")));
    const QStringList sockets = socketsIn(folders.runtime());
    ASSERT_EQ(sockets.size(), 1);
    const QString path = folders.runtime() + QLatin1Char('/') + sockets.first();

    std::vector<std::unique_ptr<QLocalSocket>> clients;
    for (int i = 0; i < 5; ++i) {
        clients.push_back(std::make_unique<QLocalSocket>());
        clients.back()->connectToServer(path);
        // Succeeds even for connections over the limit, because the system completes them before
        // the server looks at them. A refusal shows only later, as a disconnect.
        ASSERT_TRUE(clients.back()->waitForConnected(1000));
        // Gives the server, which lives on this thread, time to accept or refuse. Five rounds of
        // 50 ms make 250 ms, still below the time-out of 600.
        runEventsUntil([] { return false; }, 50);
    }
    const auto connected = [&clients] {
        int n = 0;
        for (const auto &c : clients)
            n += c->state() == QLocalSocket::ConnectedState ? 1 : 0;
        return n;
    };
    // Beyond the limit a connection is refused; the ones held stay.
    EXPECT_TRUE(runEventsUntil([&] { return connected() == 3; }, 300));
    EXPECT_EQ(connected(), 3);
    // Silent ones go after the time-out.
    EXPECT_TRUE(runEventsUntil([&] { return connected() == 0; }, 3000));

    // The socket still serves a new sender.
    QLocalSocket fresh;
    fresh.connectToServer(path);
    ASSERT_TRUE(fresh.waitForConnected(1000));
    // Shorter than the time-out, so a silent but new connection must still be open; the dropped
    // ones no longer use up the limit of three.
    runEventsUntil([] { return false; }, 150);
    EXPECT_EQ(fresh.state(), QLocalSocket::ConnectedState);
    win::UnregisterWindow(&main.sink);
    win::socketLimits() = saved;
}
