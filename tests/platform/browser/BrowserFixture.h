#pragma once
// Helpers of the browser tests: waiting on the engine, a folder of program pages and a small web
// server on 127.0.0.1 that serves one page for every path.
#include "EventWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace browsertest {

using testwait::pump;
using testwait::waitFor;

inline void writeText(const QString &File, const QString &Text)
{
    QDir().mkpath(QFileInfo(File).absolutePath());
    QFile f(File);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(Text.toUtf8());
}

// A page with one link of id "l" to Href.
inline QString linkPage(const QString &Href)
{
    return QStringLiteral("<html><head><meta charset=\"utf-8\"><title>t</title></head><body>"
                          "<a id=\"l\" href=\"%1\">link</a></body></html>")
        .arg(Href.toHtmlEscaped());
}

// Serves Body to every request; Paths are the paths asked, in turn.
class TinyServer : public QTcpServer
{
public:
    QString Body;
    QStringList Paths;
    TinyServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QList<QByteArray> request = s->readAll().split(' ');
                    if (request.size() > 1)
                        Paths << QString::fromLatin1(request.at(1));
                    const QByteArray body = Body.toUtf8();
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }
};

} // namespace browsertest
