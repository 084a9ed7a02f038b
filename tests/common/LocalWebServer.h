#pragma once
// A small web server on 127.0.0.1 for the tests of the program's HTTP clients. It answers from a table
// of paths (the query is not part of the look-up) while the caller's event loop runs; with Hold set the
// requests wait until Release() answers them. Given a server configuration with a certificate, it
// answers over TLS (url() then gives https addresses).
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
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
        QByteArray contentType = "text/html";
    };

    explicit LocalWebServer(const QSslConfiguration &Tls = QSslConfiguration())
    {
        if (!Tls.localCertificate().isNull()) {
            auto *tls = new QSslServer;
            tls->setSslConfiguration(Tls);
            m_server.reset(tls);
            m_scheme = "https";
        } else
            m_server = std::make_unique<QTcpServer>();
        m_server->listen(QHostAddress::LocalHost);
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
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
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(QLatin1String(m_scheme)).arg(m_server->serverPort()).arg(path);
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
                      + "Content-Type: " + page.contentType + "\r\nContent-Length: " + QByteArray::number(page.body.size())
                      + "\r\nConnection: close\r\n" + page.extraHeaders + "\r\n" + page.body);
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> m_server;
    const char *m_scheme = "http";
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_waiting;
};

} // namespace testenv
