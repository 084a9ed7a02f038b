/*
 * Routes numbered messages to QObjects registered under a class name, inside the process through
 * Qt's event queue and between processes through one local socket per class and process. A
 * mutex-guarded registry maps classes to windows and decides whether a post stays local. If it
 * finds no window, the message is encoded as a length-prefixed frame and offered to the other
 * processes' sockets, oldest first. The receiving side decodes the frame and looks up its own
 * registry as if the post had been made there. Connections kept for sending belong to the user
 * interface thread, while worker threads open one for a single use.
 */
#include "WindowMessages.h"

#include "UserFolders.h"
#include "WindowSocketLimits.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace win {
namespace {

constexpr quint32 Magic = 0x4C53574D; // "LSWM"
constexpr quint16 ProtocolVersion = 1;
constexpr quint16 FlagPost = 0;
// Limits the body without its 4-byte length, on both the sending and the receiving side. An
// encoded message takes 32 bytes besides its text, so 262144 - 32 = 262112 bytes remain, or 131056
// UTF-16 units of payload.
constexpr qsizetype MaxFrame = 256 * 1024;
constexpr int ConnectTimeoutMs = 500;
constexpr int WriteTimeoutMs = 500;

QString canonicalClass(const QString &className) { return className.toLower(); }

bool validClassName(const QString &className)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return valid.match(className).hasMatch();
}

// The closing '-' keeps a class apart from longer names that begin with it: "tkob-" does not match
// a socket of "tkobbin-".
QString socketPrefix(const QString &canonical) { return QStringLiteral("Larkspend-wnd-%1-").arg(canonical); }

QString socketPath(const QString &folder, const QString &canonical, qint64 pid)
{
    return folder + QLatin1Char('/') + socketPrefix(canonical) + QString::number(pid) + QStringLiteral(".sock");
}

bool isGuiThread()
{
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The other end of a local socket must run as this user.
bool peerIsThisUser(qintptr fd)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (fd < 0 || ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::geteuid();
}

// The frame is a big-endian body length, which does not count itself, followed by the body. With
// payload "ab" the body is 8 bytes of header, 4 + 8 + 8 of numbers and 4 + 4 of text, so the
// length says 36 and the frame has 40 bytes.
QByteArray encodeFrame(const WindowMessage &m)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    // The stream version is pinned so that two programs built with different Qt 6 releases still
    // agree on the layout; decodeFrame must name the same one.
    out.setVersion(QDataStream::Qt_6_0);
    out << Magic << ProtocolVersion << FlagPost << m.msg << m.wParam << m.lParam << m.payload;
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

// On false, m may already hold some of the fields, so the caller must discard it.
bool decodeFrame(const QByteArray &body, WindowMessage &m)
{
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0, flags = 0;
    in >> magic >> version >> flags >> m.msg >> m.wParam >> m.lParam >> m.payload;
    // Bytes left over after the payload make the frame invalid, just as missing ones do.
    return in.status() == QDataStream::Ok && magic == Magic && version == ProtocolVersion && flags == FlagPost
           && in.atEnd();
}

// ---- windows of this process ----

struct ClassEntry
{
    QString name; // as first registered
    QList<QObject *> windows;
    // Null while the class has no socket. The application object is the server's parent and may
    // delete it first, which the QPointer notices.
    QPointer<QLocalServer> server;
};

// The three tables change together under the lock: a registered window stands in one class's list,
// in classOf and in watch. A class entry is erased with its last window.
struct WindowRegistry
{
    QMutex lock;
    QHash<QString, ClassEntry> classes;            // by canonical name
    QHash<QObject *, QString> classOf;             // window -> canonical name
    QHash<QObject *, QMetaObject::Connection> watch;
};

WindowRegistry &registry()
{
    static WindowRegistry r;
    return r;
}

// Caller holds the lock.
QObject *firstWindow(WindowRegistry &r, const QString &canonical)
{
    // A plain operator[] would create an empty entry for an unknown class; constFind leaves the
    // table as it is.
    const auto it = r.classes.constFind(canonical);
    if (it == r.classes.constEnd() || it->windows.isEmpty())
        return nullptr;
    // Windows are appended on registration, so the earliest one still registered receives the
    // messages of its class.
    return it->windows.first();
}

// True means that the message was queued, not that the window has handled it.
bool deliverLocally(const QString &canonical, const WindowMessage &m)
{
    WindowRegistry &r = registry();
    // Posting under the lock: a window being destroyed is unregistered under the same lock before
    // its pending events are dropped, so an event is never posted to a dead object.
    QMutexLocker guard(&r.lock);
    QObject *window = firstWindow(r, canonical);
    if (!window)
        return false;
    QCoreApplication::postEvent(window, new WindowMessageEvent(m));
    return true;
}

void dropIncoming(QLocalSocket *socket)
{
    socket->abort();
    // A refused connection has not yet had its disconnected signal tied to deleteLater, so the
    // deletion is asked for here. A second deleteLater on the same object does no harm.
    socket->deleteLater();
}

// Reads frames from one accepted connection for as long as it lives. The socket gives no answer
// back, so a sender never learns whether a window was found. The buffer is shared with the
// readyRead handler and is freed with it.
void serveConnection(QLocalSocket *socket, const QString &canonical)
{
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A connection that stays silent is dropped: a sender reconnects before this time has passed.
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(socketLimits().IdleTimeoutMs);
    QObject::connect(idle, &QTimer::timeout, socket, [socket] { dropIncoming(socket); });
    idle->start();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, canonical, buffer, idle] {
        // Any bytes restart the timer, even part of a frame.
        idle->start();
        buffer->append(socket->readAll());
        // One read may bring several frames or part of one. If 25 bytes of a 40-byte frame have
        // come, the length says 36, 25 is less than 4 + 36, and the bytes stay in the buffer until
        // more arrive.
        while (buffer->size() >= 4) {
            const quint32 size = qFromBigEndian<quint32>(buffer->constData());
            // The announced length is checked before its body is waited for, so an oversized frame
            // is not collected first.
            if (size > MaxFrame) {
                socket->abort();
                return;
            }
            if (buffer->size() < 4 + qsizetype(size))
                return;
            WindowMessage m;
            const bool ok = decodeFrame(buffer->mid(4, size), m);
            buffer->remove(0, 4 + size);
            // After a frame that cannot be decoded the stream's position can no longer be relied
            // on, so the connection ends instead of looking for the next frame.
            if (!ok) {
                socket->abort();
                return;
            }
            // If the last window went away in the meantime, the message is dropped here.
            deliverLocally(canonical, m);
        }
    });
}

QLocalServer *startServer(const QString &canonical)
{
    const QString folder = RuntimeFolder();
    // The server is a child of the application object and needs its thread's event loop. With null
    // returned, the class still works inside this process.
    if (folder.isEmpty() || !isGuiThread())
        return nullptr;
    const QString path = socketPath(folder, canonical, QCoreApplication::applicationPid());
    auto *server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // The name carries our process ID: a file already there was left by a dead process.
    if (!server->listen(path)) {
        QLocalServer::removeServer(path);
        if (!server->listen(path)) {
            delete server;
            return nullptr;
        }
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server, canonical] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            // The connections held are the server's children, this new one among them.
            const qsizetype held = server->findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly).size();
            // The count includes the new socket, hence '>' and not '>=': with a limit of 32, the
            // 32nd is served and the 33rd refused.
            if (!peerIsThisUser(socket->socketDescriptor()) || held > socketLimits().MaxConnections) {
                dropIncoming(socket);
                continue;
            }
            serveConnection(socket, canonical);
        }
    });
    return server;
}

// ---- other processes ----

struct Peer
{
    QString path;
    QDateTime born;
};

// Signal 0 sends nothing and just tests for the process. EPERM means that it exists but may not be
// signalled, so its socket must not be cleared away.
bool processAlive(qint64 pid) { return ::kill(pid_t(pid), 0) == 0 || errno == EPERM; }

// The sockets of ClassName of other processes, oldest first. Sockets of processes that are gone
// are cleared away.
QList<Peer> peersOf(const QString &canonical)
{
    QList<Peer> peers;
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return peers;
    const QString prefix = socketPrefix(canonical);
    const qint64 self = QCoreApplication::applicationPid();
    const QDir dir(folder);
    // QDir lists sockets under System, not under Files alone. Its name filter ignores case, which
    // is why the prefix is compared again below.
    const QFileInfoList entries = dir.entryInfoList({prefix + QStringLiteral("*.sock")},
                                                    QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        const QString name = info.fileName();
        if (!name.startsWith(prefix))
            continue;
        bool ok = false;
        // The process ID stands between the prefix and the 5 characters of ".sock".
        // "Larkspend-wnd-tkobbin-4242.sock" has 31 characters and a prefix of 22, so 31 - 22 - 5 =
        // 4 digits are read.
        const qint64 pid = name.mid(prefix.size(), name.size() - prefix.size() - 5).toLongLong(&ok);
        if (!ok || pid == self)
            continue;
        if (!processAlive(pid)) {
            QFile::remove(info.filePath());
            continue;
        }
        peers.append({info.filePath(), info.lastModified()});
    }
    std::stable_sort(peers.begin(), peers.end(), [](const Peer &a, const Peer &b) { return a.born < b.born; });
    return peers;
}

// Blocks until the frame has left the socket's buffer. The timeout applies to each wait, not to
// the whole frame, and true does not mean that the peer has read it.
bool writeAll(QLocalSocket *socket, const QByteArray &frame)
{
    if (socket->write(frame) != frame.size())
        return false;
    while (socket->bytesToWrite() > 0) {
        if (!socket->waitForBytesWritten(WriteTimeoutMs))
            return false;
    }
    return socket->state() == QLocalSocket::ConnectedState;
}

// One connection per peer, kept open, so that the messages of the user interface thread keep their
// order; it is not used again once it has been idle for half the time after which the other end drops
// it. Only touched from that thread.
struct KeptConnection
{
    // Becomes null by itself once the socket, which deletes itself on disconnecting, is gone.
    QPointer<QLocalSocket> socket;
    QElapsedTimer used;
};

QHash<QString, KeptConnection> &connections()
{
    static QHash<QString, KeptConnection> c;
    return c;
}

void dropConnection(const QString &path)
{
    // The entry leaves the table before the socket is aborted, so no lookup finds a dying
    // connection. An unknown path yields a null socket and nothing happens.
    QPointer<QLocalSocket> socket = connections().take(path).socket;
    if (socket) {
        socket->abort();
        socket->deleteLater();
    }
}

std::unique_ptr<QLocalSocket> connectTo(const QString &path)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(path);
    if (!socket->waitForConnected(ConnectTimeoutMs) || !peerIsThisUser(socket->socketDescriptor()))
        return nullptr;
    return socket;
}

// A connection to Path from the user interface thread: the kept one, or a new one.
QLocalSocket *connection(const QString &path)
{
    auto it = connections().find(path);
    // With the default limit of 60000 ms, a connection last used 29 seconds ago is taken again and
    // its clock restarted; after 31 seconds it is replaced.
    if (it != connections().end() && it->socket && it->socket->state() == QLocalSocket::ConnectedState
        && !it->used.hasExpired(socketLimits().IdleTimeoutMs / 2)) {
        it->used.start();
        return it->socket;
    }
    dropConnection(path);
    std::unique_ptr<QLocalSocket> socket = connectTo(path);
    if (!socket)
        return nullptr;
    QLocalSocket *raw = socket.release();
    // The table holds no ownership, so the application object takes the released socket and
    // deletes it at the latest at its own end.
    raw->setParent(QCoreApplication::instance());
    QObject::connect(raw, &QLocalSocket::disconnected, raw, &QObject::deleteLater);
    KeptConnection kept{raw, {}};
    kept.used.start();
    connections().insert(path, kept);
    return raw;
}

// A failure to connect ends the attempt at once; a failed write is tried once more over a new
// connection.
bool sendTo(const QString &path, const QByteArray &frame)
{
    // The kept connections have no lock and their sockets belong to the user interface thread, so
    // a worker uses a connection of its own.
    if (!isGuiThread()) {
        std::unique_ptr<QLocalSocket> socket = connectTo(path);
        if (!socket || !writeAll(socket.get(), frame))
            return false;
        socket->disconnectFromServer();
        return true;
    }
    // A kept connection may have died with its peer since the last post: then try a fresh one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QLocalSocket *socket = connection(path);
        if (!socket)
            return false;
        if (writeAll(socket, frame))
            return true;
        dropConnection(path);
    }
    return false;
}

// On the user interface thread the probe leaves its connection in the table, where a following
// post can use it.
bool answers(const QString &path)
{
    if (isGuiThread())
        return connection(path) != nullptr;
    return connectTo(path) != nullptr;
}

} // namespace

SocketLimits &socketLimits()
{
    static SocketLimits limits;
    return limits;
}

WindowMessageEvent::WindowMessageEvent(WindowMessage message) : QEvent(Type()), m_message(std::move(message)) {}

QEvent::Type WindowMessageEvent::Type()
{
    // Registered once and then shared: a new number on each call would keep
    // WindowMessageSink::event from recognising its messages.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool WindowMessageSink::event(QEvent *e)
{
    if (e->type() == WindowMessageEvent::Type()) {
        // The reference points into the event, so a directly connected slot must copy what it
        // wants to keep.
        emit messageReceived(static_cast<WindowMessageEvent *>(e)->message());
        return true;
    }
    return QObject::event(e);
}

bool RegisterWindow(QObject *window, const QString &className)
{
    if (!window || !validClassName(className))
        return false;
    // A window belongs to one class at a time. Registering it again, even under the same name,
    // moves it to the end of the list.
    UnregisterWindow(window);
    const QString canonical = canonicalClass(className);
    WindowRegistry &r = registry();
    bool needServer = false;
    {
        QMutexLocker guard(&r.lock);
        ClassEntry &entry = r.classes[canonical];
        if (entry.name.isEmpty())
            entry.name = className;
        entry.windows.append(window);
        r.classOf.insert(window, canonical);
        // Also true when an earlier attempt to listen failed, so the next window of the class
        // tries again.
        needServer = !entry.server;
        // Without a context object the handler runs directly in the thread that destroys the
        // window, before the destructor goes on.
        r.watch.insert(window, QObject::connect(window, &QObject::destroyed, [window] { UnregisterWindow(window); }));
    }
    // The server is started without the lock held. The class may have lost its windows or gained a
    // server by then, so both are checked again and a surplus server is deleted.
    if (needServer) {
        QLocalServer *server = startServer(canonical);
        QMutexLocker guard(&r.lock);
        auto it = r.classes.find(canonical);
        if (it != r.classes.end() && !it->windows.isEmpty() && !it->server)
            it->server = server;
        else
            delete server;
    }
    return true;
}

// Does nothing for a window that is not registered, so it may be called more than once.
void UnregisterWindow(QObject *window)
{
    if (!window)
        return;
    WindowRegistry &r = registry();
    QPointer<QLocalServer> server;
    {
        QMutexLocker guard(&r.lock);
        const auto cls = r.classOf.constFind(window);
        if (cls == r.classOf.constEnd())
            return;
        // Copied, because the erase on the next line destroys the string the iterator points to.
        const QString canonical = *cls;
        r.classOf.erase(cls);
        // Otherwise the old handler would still fire when the window is destroyed, and a window
        // registered twice would have two.
        QObject::disconnect(r.watch.take(window));
        auto it = r.classes.find(canonical);
        if (it != r.classes.end()) {
            it->windows.removeAll(window);
            if (it->windows.isEmpty()) {
                server = it->server;
                r.classes.erase(it);
            }
        }
    }
    // The last window of the class is gone: stop answering for it (closing removes the socket).
    if (server) {
        server->close();
        // Connections still open are the server's children and go with it when the event loop
        // deletes it.
        server->deleteLater();
    }
}

QObject *FindLocalWindow(const QString &className)
{
    WindowRegistry &r = registry();
    // The lock ends with the call, so the caller must make sure that the window outlives its use
    // of the pointer.
    QMutexLocker guard(&r.lock);
    return firstWindow(r, canonicalClass(className));
}

bool FindWindowOfClass(const QString &className)
{
    if (!validClassName(className))
        return false;
    if (FindLocalWindow(className))
        return true;
    const QList<Peer> peers = peersOf(canonicalClass(className));
    // Stops at the first process that accepts a connection, asking the oldest first.
    return std::any_of(peers.begin(), peers.end(), [](const Peer &p) { return answers(p.path); });
}

bool PostMessageToWindow(QObject *window, quint32 msg, qint64 wParam, qint64 lParam, const QString &payload)
{
    if (!window)
        return false;
    // The event queue takes ownership of the event and deletes it after delivery.
    QCoreApplication::postEvent(window, new WindowMessageEvent({msg, wParam, lParam, payload}));
    return true;
}

qint64 SendMessageToWindow(QObject *window, quint32 msg, qint64 wParam, qint64 lParam, const QString &payload)
{
    if (!window)
        return 0;
    WindowMessageEvent event({msg, wParam, lParam, payload});
    // sendEvent does not take ownership, so the event can live on the stack and its result be read
    // afterwards.
    QCoreApplication::sendEvent(window, &event);
    return event.result();
}

// A window of this process takes the message alone; other processes are asked just when there is
// none. True from another process means that the frame was written, not that a window received it.
bool PostMessageToClass(const QString &className, quint32 msg, qint64 wParam, qint64 lParam, const QString &payload)
{
    if (!validClassName(className))
        return false;
    const QString canonical = canonicalClass(className);
    const WindowMessage m{msg, wParam, lParam, payload};
    if (deliverLocally(canonical, m))
        return true;
    const QByteArray frame = encodeFrame(m);
    // The 4 bytes of the length prefix do not count towards the limit, which matches the
    // receiver's check.
    if (frame.size() - 4 > MaxFrame)
        return false;
    for (const Peer &peer : peersOf(canonical)) {
        if (sendTo(peer.path, frame))
            return true;
    }
    return false;
}

} // namespace win
