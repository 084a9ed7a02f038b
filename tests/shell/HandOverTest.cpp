// The hand-over of a second start to the running main window, and the main window's receiver of
// those messages, over the real local sockets in a runtime folder of the test's own.
#include "InstanceReceiver.h"
#include "Startup.h"

#include "GlobalVar.h"
#include "TestEnv.h"
#include "../platform/win/WinTestEnv.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <grp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hand_over_test {

namespace {

// Every wait below ends with the event it waits for; this is only how long a test may hang before it
// gives up (a busy machine may give the processes of a test very little time).
constexpr int HangGuardMs = 120000;

bool runEventsUntil(const std::function<bool()> &done, int ms = HangGuardMs)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A running main window played by another process: it prints every message it receives.
class RunningInstance
{
public:
    // Ends after Count messages.
    explicit RunningInstance(int Count)
    {
        m_peer.start(QStringLiteral(WIN_TEST_PEER), {QStringLiteral("serve"), QStringLiteral("TLarkspend4"), QString::number(Count)});
        m_ready = m_peer.waitForStarted(HangGuardMs) && m_peer.waitForReadyRead(HangGuardMs)
                  && QString::fromUtf8(m_peer.readLine()).trimmed() == QLatin1String("ready");
    }
    bool ready() const { return m_ready; }
    // The messages received, each "<msg in hex> <wParam> <lParam> <payload>".
    QStringList received()
    {
        m_peer.waitForFinished(HangGuardMs);
        QStringList lines;
        for (const QString &line : QString::fromUtf8(m_peer.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int blank = line.indexOf(QLatin1Char(' '));
            lines << QStringLiteral("0x%1").arg(line.left(blank).toUInt(), 0, 16) + line.mid(blank);
        }
        return lines;
    }

private:
    QProcess m_peer;
    bool m_ready = false;
};

// The end of the messages of one case: the running instance stops once it has it.
constexpr quint32 Sentinel = 0x7FFF;
const QString SentinelLine = QStringLiteral("0x7fff 0 0 ");

class HandOverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        install = folder.path();
        ASSERT_TRUE(QDir(install).mkpath(QStringLiteral("Program")));
        files = folder.file(QStringLiteral("files"));
        ASSERT_TRUE(QDir(files).mkpath(QStringLiteral(".")));
    }
    void setOnlyOneInstance(const char *Value)
    {
        testenv::writeAll(install + QStringLiteral("/Program/Larkspend.ini"),
                          QByteArray("[Larkspend]\r\nOnlyOneInstance=") + Value + "\r\n");
    }
    bool handOver(const QStringList &Args)
    {
        return HandOverToRunningInstance(Args, [this] { return ReadOnlyOneInstance(install); });
    }
    QString file(const QString &Name)
    {
        const QString path = files + QLatin1Char('/') + Name;
        testenv::writeAll(path, "x");
        return path;
    }

    ScopedUserFolders userFolders;
    testenv::TempFolder folder;
    QString install;
    QString files;
};

TEST_F(HandOverTest, WithoutARunningInstanceTheStartGoesOn)
{
    setOnlyOneInstance("1");
    EXPECT_FALSE(handOver({}));
    EXPECT_FALSE(handOver({file(QStringLiteral("X.LS4"))}));
}

struct HandOverCase
{
    const char *name;
    const char *onlyOneInstance; // nullptr: no ini file
    QStringList args;            // "@name" is a file of that name in the files folder
    bool handedOver;
    QStringList messages;        // "@path" is the absolute path of the first argument
};

void PrintTo(const HandOverCase &c, std::ostream *os) { *os << c.name; }

class HandOverTable : public HandOverTest, public ::testing::WithParamInterface<HandOverCase>
{
};

TEST_P(HandOverTable, PostsWhatTheRunningInstanceNeeds)
{
    const HandOverCase &c = GetParam();
    if (c.onlyOneInstance)
        setOnlyOneInstance(c.onlyOneInstance);
    QStringList args;
    QString path;
    for (const QString &arg : c.args) {
        args << (arg.startsWith(QLatin1Char('@')) ? file(arg.mid(1)) : arg);
        if (path.isEmpty())
            path = args.last();
    }
    RunningInstance running(int(c.messages.size()) + 1);
    ASSERT_TRUE(running.ready());

    EXPECT_EQ(handOver(args), c.handedOver);
    ASSERT_TRUE(win::PostMessageToClass(MainWindowClass, Sentinel));

    QStringList expected;
    for (QString m : c.messages)
        expected << m.replace(QStringLiteral("@len"), QString::number(path.size() + 1)).replace(QStringLiteral("@path"), path);
    expected << SentinelLine;
    EXPECT_EQ(running.received(), expected);
}

const HandOverCase handOverCases[] = {
    {"NoArgumentOneInstance", "1", {}, true, {QStringLiteral("0x1400 0 0 ")}},
    {"NoArgumentOneInstanceMissing", nullptr, {}, true, {QStringLiteral("0x1400 0 0 ")}},
    {"NoArgumentOneInstanceNotANumber", "x", {}, true, {QStringLiteral("0x1400 0 0 ")}},
    {"NoArgumentSeveralInstances", "0", {}, false, {}},
    {"BookInCapitals", "0", {QStringLiteral("@X.LS4")}, true,
     {QStringLiteral("0x1400 0 0 "), QStringLiteral("0x1401 1 @len @path")}},
    {"ThemePackage", "1", {QStringLiteral("@Blue.lf4")}, true,
     {QStringLiteral("0x1400 0 0 "), QStringLiteral("0x1414 1 @len @path")}},
    {"OtherFile", "1", {QStringLiteral("@a.txt")}, true, {QStringLiteral("0x1400 0 0 ")}},
    {"CompanionStart", "0", {QStringLiteral("TKobbin"), QStringLiteral("TRecentRemindsFm")}, true,
     {QStringLiteral("0x1400 0 0 ")}},
};

INSTANTIATE_TEST_SUITE_P(Table, HandOverTable, ::testing::ValuesIn(handOverCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(HandOverTest, ARelativeBookIsHandedOverByItsWholePath)
{
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(files));
    file(QStringLiteral("家庭账簿 2026.ls4"));
    RunningInstance running(3);
    ASSERT_TRUE(running.ready());
    EXPECT_TRUE(handOver({QStringLiteral("家庭账簿 2026.ls4")}));
    QDir::setCurrent(old);
    ASSERT_TRUE(win::PostMessageToClass(MainWindowClass, Sentinel));
    const QString whole = QDir(files).absoluteFilePath(QStringLiteral("家庭账簿 2026.ls4"));
    EXPECT_EQ(running.received(),
              (QStringList{QStringLiteral("0x1400 0 0 "),
                           QStringLiteral("0x1401 1 %1 %2").arg(whole.size() + 1).arg(whole), SentinelLine}));
}

// --- the receiver ----------------------------------------------------------------------------------

// The window messages that reached a window, whatever it made of them.
class Arrivals : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == win::WindowMessageEvent::Type())
            ++count;
        return false;
    }
};

class ReceiverTest : public HandOverTest
{
protected:
    void SetUp() override
    {
        HandOverTest::SetUp();
        if (HasFatalFailure())
            return;
        receiver.Activate = [this] { log << QStringLiteral("activate"); };
        receiver.ShowOpenBookDialog = [this] { log << QStringLiteral("dialog"); };
        receiver.OpenBook = [this](const QString &Book) { return log << QStringLiteral("open ") + Book, true; };
        receiver.InstallThemePackage = [this](const QString &Package) {
            log << QStringLiteral("install ") + Package;
            return QStringLiteral("蓝色");
        };
        receiver.ApplyTheme = [this](const QString &Theme) { log << QStringLiteral("theme ") + Theme; };
        receiver.ShowReminders = [this] { log << QStringLiteral("reminders"); };
        receiver.installEventFilter(&arrivals);
        ASSERT_TRUE(receiver.Register());
    }
    void TearDown() override { win::UnregisterWindow(&receiver); }
    // Another process posts the message; true when it was taken.
    bool postFromOutside(quint32 Msg, qint64 WParam, qint64 LParam, const QString &Payload)
    {
        QProcess peer;
        peer.start(QStringLiteral(WIN_TEST_PEER), {QStringLiteral("post"), QStringLiteral("TLarkspend4"), QString::number(Msg),
                                                  QString::number(WParam), QString::number(LParam), Payload});
        const bool posted = peer.waitForFinished(HangGuardMs)
                            && QString::fromUtf8(peer.readAllStandardOutput()).trimmed() == QLatin1String("posted");
        if (posted)
            ++sent;
        return posted;
    }
    // The messages the receiver acted on, once every message taken from the other processes has
    // reached it (they come through the socket, in the event loop's time).
    QStringList actedOn()
    {
        EXPECT_TRUE(runEventsUntil([this] { return arrivals.count >= sent; })) << arrivals.count << " of " << sent;
        EXPECT_EQ(arrivals.count, sent) << "a message that was not taken";
        return log;
    }

    TInstanceReceiver receiver;
    Arrivals arrivals;
    int sent = 0; // messages taken from other processes for the receiver
    QStringList log;
};

struct ReceiverCase
{
    const char *name;
    quint32 msg;
    qint64 wParam;
    qint64 lParam;
    QString payload; // "@name": a file of that name; "@@name": a folder of that name
    QStringList acted; // "@path": the payload's path
};

void PrintTo(const ReceiverCase &c, std::ostream *os) { *os << c.name; }

class ReceiverTable : public ReceiverTest, public ::testing::WithParamInterface<ReceiverCase>
{
};

TEST_P(ReceiverTable, ActsOnlyOnWhatItMay)
{
    const ReceiverCase &c = GetParam();
    QString payload = c.payload;
    if (payload.startsWith(QStringLiteral("@@"))) {
        payload = files + QLatin1Char('/') + payload.mid(2);
        ASSERT_TRUE(QDir().mkpath(payload));
    } else if (payload.startsWith(QLatin1Char('@'))) {
        payload = file(payload.mid(1));
    }
    ASSERT_TRUE(postFromOutside(c.msg, c.wParam, c.lParam, payload));
    QStringList expected;
    for (QString a : c.acted)
        expected << a.replace(QStringLiteral("@path"), payload);
    EXPECT_EQ(actedOn(), expected);
}

const ReceiverCase receiverCases[] = {
    {"Activate", 0x1400, 0, 0, {}, {QStringLiteral("activate")}},
    {"OpenBook", 0x1401, 1, 9, QStringLiteral("@X.LS4"), {QStringLiteral("open @path")}},
    {"OpenBookDialog", 0x1401, 0, 0, {}, {QStringLiteral("dialog")}},
    {"MissingBook", 0x1401, 1, 9, QStringLiteral("/nowhere/b.ls4"), {}},
    {"FolderNamedLikeABook", 0x1401, 1, 9, QStringLiteral("@@b.ls4"), {}},
    {"ThemePackageAsBook", 0x1401, 1, 9, QStringLiteral("@t.lf4"), {}},
    {"BackupAsBook", 0x1401, 1, 9, QStringLiteral("@t.ls4k"), {}},
    {"RelativeBook", 0x1401, 1, 9, QStringLiteral("x.ls4"), {}},
    {"ThemePackage", 0x1414, 1, 9, QStringLiteral("@Blue.LF4"), {QStringLiteral("install @path"), QStringLiteral("theme 蓝色")}},
    {"ThemePackageWithoutLength", 0x1414, 1, 0, QStringLiteral("@Blue.lf4"), {}},
    {"BookAsThemePackage", 0x1414, 1, 9, QStringLiteral("@X.ls4"), {}},
    {"Reminders", 0x1416, 0, 0, {}, {QStringLiteral("reminders")}},
    {"OtherMessage", 0x1412, 0, 0, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, ReceiverTable, ::testing::ValuesIn(receiverCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReceiverTest, ASecondStartReachesTheReceiver)
{
    const QString book = file(QStringLiteral("Home.ls4"));
    // What a second start posts, from another process.
    ASSERT_TRUE(postFromOutside(0x1400, 0, 0, QString()));
    ASSERT_TRUE(postFromOutside(0x1401, 1, book.size() + 1, book));
    EXPECT_EQ(actedOn(), (QStringList{QStringLiteral("activate"), QStringLiteral("open ") + book}));
}

TEST_F(ReceiverTest, ASecondStartWaitsForAnOpenDialogToClose)
{
    const QString book = file(QStringLiteral("Other.ls4"));
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_TRUE(TInstanceReceiver::DialogOpen());
    ASSERT_TRUE(postFromOutside(0x1400, 0, 0, QString()));
    ASSERT_TRUE(postFromOutside(0x1401, 1, book.size() + 1, book));
    ASSERT_TRUE(postFromOutside(0x1416, 0, 0, QString()));
    EXPECT_EQ(actedOn(), QStringList{QStringLiteral("activate")}) << "no book is opened under the dialog";
    EXPECT_EQ(receiver.Waiting(), 2);
    // The receiver looks again while the dialog is still open: nothing more runs.
    auto *again = receiver.findChild<QTimer *>(QStringLiteral("WaitTimer"));
    ASSERT_NE(again, nullptr);
    int looked = 0;
    QObject::connect(again, &QTimer::timeout, &receiver, [&looked] { ++looked; });
    EXPECT_TRUE(runEventsUntil([&looked] { return looked >= 2; }));
    EXPECT_EQ(log, QStringList{QStringLiteral("activate")});

    dialog.close();
    EXPECT_TRUE(runEventsUntil([this] { return receiver.Waiting() == 0; }));
    EXPECT_EQ(log, (QStringList{QStringLiteral("activate"), QStringLiteral("open ") + book, QStringLiteral("reminders")}));
}

// A frame of the local window messages, written by hand: what a process of another user could send.
QByteArray rawFrame(quint32 Msg, const QString &Payload)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(0x4C53574D) << quint16(1) << quint16(0) << Msg << qint64(1) << qint64(Payload.size() + 1) << Payload;
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

// Connects to the socket and writes the frame in a child process, as Uid when it is not 0.
bool sendRaw(const QString &Socket, const QByteArray &Frame, uid_t Uid)
{
    const QByteArray path = QFile::encodeName(Socket);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (Uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(Uid) != 0 || ::setuid(Uid) != 0))
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof addr.sun_path)
            ::_exit(3);
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
            ::_exit(4);
        const bool written = ::write(fd, Frame.constData(), size_t(Frame.size())) == Frame.size();
        ::usleep(200 * 1000);
        ::_exit(written ? 0 : 5);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ReceiverTest, AProcessOfAnotherUserIsNeverHeard)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a sender as another user";
    const QString book = file(QStringLiteral("Home.ls4"));
    const QString socket = userFolders.runtime()
                           + QStringLiteral("/Larkspend-wnd-tlarkspend4-%1.sock").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QFileInfo::exists(socket));
    const QByteArray frame = rawFrame(0x1401, book);

    // The same frame from this user is taken: the frame is sound.
    ASSERT_TRUE(sendRaw(socket, frame, 0));
    ++sent;
    ASSERT_TRUE(runEventsUntil([this] { return !log.isEmpty(); }));
    EXPECT_EQ(log, QStringList{QStringLiteral("open ") + book});
    log.clear();

    // Another user cannot reach the folder ...
    EXPECT_FALSE(sendRaw(socket, frame, 65534));
    // ... and with the folder and the socket opened to everybody, the receiver hangs up on it.
    QFile::setPermissions(userFolders.runtime(), QFileDevice::Permissions(0x7777));
    QFile::setPermissions(socket, QFileDevice::Permissions(0x7777));
    sendRaw(socket, frame, 65534);
    QFile::setPermissions(userFolders.runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A message of this user's after it, which the receiver takes but does not act on: once it has
    // come, the other user's connection has had its turn.
    ASSERT_TRUE(postFromOutside(0x1412, 0, 0, QString()));
    EXPECT_TRUE(actedOn().isEmpty());
}

} // namespace
} // namespace hand_over_test
