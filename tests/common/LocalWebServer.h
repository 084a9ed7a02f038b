#pragma once
// A small web server on 127.0.0.1 for the tests of the program's HTTP clients. It answers from a table
// of paths (the query is not part of the look-up) while the caller's event loop runs; with Hold set the
// requests wait until Release() answers them.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace testenv {

class LocalWebServer
{
public:
    struct Page
    {
        int status;
        QByteArray reason;
        QByteArray body;
        QByteArray extraHeaders;
    };

    LocalWebServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    requests.append(*buffer);
                    if (Hold)
                        m_waiting.append({socket, *buffer});
                    else
                        answer(socket, *buffer);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    // Answers the requests held so far.
    void Release()
    {
        const auto waiting = m_waiting;
        m_waiting.clear();
        for (const auto &[socket, request] : waiting)
            if (socket)
                answer(socket, request);
    }

    QMap<QByteArray, Page> pages;
    QList<QByteArray> requests;
    bool Hold = false;

private:
    void answer(QTcpSocket *socket, const QByteArray &request)
    {
        const QByteArray path = request.split(' ').value(1).split('?').value(0);
        const Page page = pages.value(path, Page{404, "Not Found", "no page", {}});
        socket->write("HTTP/1.1 " + QByteArray::number(page.status) + ' ' + page.reason + "\r\n"
                      + "Content-Type: text/html\r\nContent-Length: " + QByteArray::number(page.body.size())
                      + "\r\nConnection: close\r\n" + page.extraHeaders + "\r\n" + page.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_waiting;
};

} // namespace testenv
