#pragma once
// A small web server on 127.0.0.1 for the tests of the program's HTTP clients. It answers from a table
// of paths (the query is not part of the look-up) while the caller's event loop runs; with Hold set the
// requests (or those HoldWhen picks) wait until Release() answers them. Given a server configuration
// with a certificate, it answers over TLS (url() then gives https addresses). A path not in the table
// answers 404 with a body; a page with dripMs sends its head (and the first dripAfter bytes of its body)
// at once and then the rest one byte every dripMs ms (a slow or hostile server); a page with holdAfter
// sends its head and that much of its body, and the rest only at Release() (a server that stalls in the
// middle of its answer); Redirect() makes a page that sends the client to another address.
#include "DripAnswer.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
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
        int dripMs = 0; // above 0: the body one byte at a time, this many ms apart
        qsizetype cutAfter = -1; // 0 or more: the connection is closed after this many bytes of the body
        qsizetype dripAfter = 0; // with dripMs: sent at once before the drip
        qsizetype holdAfter = -1; // 0 or more: the rest of the body waits for Release()
    };

    // A page that sends the client to Location (absolute or relative) with Status.
    static Page Redirect(const QByteArray &Location, int Status = 302)
    {
        return {Status, "Found", "moved", "Location: " + Location + "\r\n"};
    }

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
                    if (Hold || (HoldWhen && HoldWhen(*buffer)))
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

    // Answers the requests held so far, and sends the rest of the answers held in their middle.
    void Release()
    {
        const auto waiting = m_waiting;
        m_waiting.clear();
        for (const auto &[socket, request] : waiting)
            if (socket)
                answer(socket, request);
        const auto rests = m_rests;
        m_rests.clear();
        for (const auto &[socket, rest] : rests)
            if (socket) {
                socket->write(rest);
                socket->disconnectFromHost();
            }
    }

    QMap<QByteArray, Page> pages;
    QList<QByteArray> requests;
    bool Hold = false;
    // Told of each request (its head): true holds it as Hold does.
    std::function<bool(const QByteArray &Request)> HoldWhen;
    int dripped = 0; // body bytes sent by dripping pages

private:
    void answer(QTcpSocket *socket, const QByteArray &request)
    {
        const QByteArray path = request.split(' ').value(1).split('?').value(0);
        const Page page = pages.value(path, Page{404, "Not Found", "no page", {}});
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(page.status) + ' ' + page.reason + "\r\n"
                                + "Content-Type: " + page.contentType + "\r\nContent-Length: "
                                + QByteArray::number(page.body.size()) + "\r\nConnection: close\r\n" + page.extraHeaders
                                + "\r\n";
        if (page.holdAfter >= 0) {
            socket->write(head + page.body.left(page.holdAfter));
            m_rests.append({socket, page.body.mid(page.holdAfter)});
            return;
        }
        if (page.dripMs <= 0) {
            socket->write(head + (page.cutAfter >= 0 ? page.body.left(page.cutAfter) : page.body));
            socket->disconnectFromHost();
            return;
        }
        socket->write(head + page.body.left(page.dripAfter));
        dripRest(socket, page.body, page.dripAfter, page.dripMs, dripped, true);
    }

    std::unique_ptr<QTcpServer> m_server;
    const char *m_scheme = "http";
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_waiting;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_rests; // answers held in their middle
};

} // namespace testenv
