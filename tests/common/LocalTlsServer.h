#pragma once
// A small https server on 127.0.0.1 for the tests of clients that only speak TLS. At its start it makes
// a test certificate authority and a server certificate for 127.0.0.1 signed by it (never stored); a
// test lets the process trust that authority with TrustTestCa while it needs to. Every request
// (method, path, query, headers, body by Content-Length) goes to the handler, which answers it; the
// requests are kept in order. It answers while the caller's event loop runs; a request HoldWhen
// matches waits unanswered until Release(). A reply may come slowly: its head and the first DripAfter
// bytes of its body at once, then one byte every DripMs ms (a server that trickles), or its head and the
// first HoldAfter bytes, and the rest only at Release() (a server that stalls in its answer).
#include "DripAnswer.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QUrlQuery>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>

namespace testenv {

struct TlsRequest
{
    QByteArray Method;
    QByteArray Path;
    QByteArray Query;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;

    QByteArray Header(const QByteArray &Name) const
    {
        for (const auto &[name, value] : Headers)
            if (name.compare(Name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    // The value of Key in the query, else in a form body, still percent-encoded.
    QByteArray RawParam(const QByteArray &Key) const
    {
        for (const QByteArray &part : {Query, Body})
            for (const QByteArray &pair : part.split('&')) {
                const qsizetype eq = pair.indexOf('=');
                if (eq > 0 && pair.left(eq) == Key)
                    return pair.mid(eq + 1);
            }
        return {};
    }
    // The same, decoded to bytes.
    QByteArray Param(const QByteArray &Key) const
    {
        QByteArray raw = RawParam(Key);
        raw.replace('+', ' ');
        return QByteArray::fromPercentEncoding(raw);
    }
};

struct TlsReply
{
    TlsReply(int AStatus = 200, QByteArray ABody = {}, QByteArray AContentType = "text/html", QByteArray AExtraHeaders = {})
        : Status(AStatus), Body(std::move(ABody)), ContentType(std::move(AContentType)), ExtraHeaders(std::move(AExtraHeaders))
    {
    }
    int Status = 200;
    QByteArray Body;
    QByteArray ContentType = "text/html";
    QByteArray ExtraHeaders; // whole lines, each ending in CR LF
    int DripMs = 0;          // above 0: the body after DripAfter one byte at a time, this many ms apart
    qsizetype DripAfter = 0;
    qsizetype HoldAfter = -1; // 0 or more: the body after this many bytes waits for Release()
};

struct TestTlsIdentity
{
    QSslCertificate Ca;
    QSslCertificate Certificate;
    QSslKey Key;
};

namespace tlsdetail {

inline QByteArray pemOf(X509 *Cert)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, Cert);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray out(data, int(size));
    BIO_free(bio);
    return out;
}

inline X509 *makeCert(EVP_PKEY *Key, EVP_PKEY *SignKey, X509 *Issuer, const char *Cn, long Serial,
                      const QList<QPair<int, const char *>> &Extensions)
{
    X509 *cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), Serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, Key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(Cn), -1, -1, 0);
    X509_set_issuer_name(cert, X509_get_subject_name(Issuer ? Issuer : cert));
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, Issuer ? Issuer : cert, cert, nullptr, nullptr, 0);
    for (const auto &[nid, value] : Extensions)
        if (X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
    X509_sign(cert, SignKey, EVP_sha256());
    return cert;
}

} // namespace tlsdetail

// A certificate authority and a server certificate for 127.0.0.1 signed by it.
inline TestTlsIdentity makeTestTlsIdentity()
{
    TestTlsIdentity made;
    EVP_PKEY *caKey = EVP_EC_gen("P-256");
    EVP_PKEY *key = EVP_EC_gen("P-256");
    if (!caKey || !key)
        return made;
    X509 *ca = tlsdetail::makeCert(caKey, caKey, nullptr, "Larkspend Test CA", 1,
                                   {{NID_basic_constraints, "critical,CA:TRUE"}, {NID_key_usage, "critical,keyCertSign,cRLSign"}});
    X509 *server = tlsdetail::makeCert(key, caKey, ca, "127.0.0.1", 2,
                                       {{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "critical,CA:FALSE"},
                                        {NID_ext_key_usage, "serverAuth"}});
    made.Ca = QSslCertificate(tlsdetail::pemOf(ca), QSsl::Pem);
    made.Certificate = QSslCertificate(tlsdetail::pemOf(server), QSsl::Pem);
    BIO *keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long size = BIO_get_mem_data(keyBio, &data);
    made.Key = QSslKey(QByteArray(data, int(size)), QSsl::Ec, QSsl::Pem);
    BIO_free(keyBio);
    X509_free(ca);
    X509_free(server);
    EVP_PKEY_free(caKey);
    EVP_PKEY_free(key);
    return made;
}

// While it lives, the process's default TLS configuration trusts the test authority as well.
class TrustTestCa
{
public:
    explicit TrustTestCa(const QSslCertificate &Ca) : m_saved(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration c = m_saved;
        c.addCaCertificate(Ca);
        QSslConfiguration::setDefaultConfiguration(c);
    }
    ~TrustTestCa() { QSslConfiguration::setDefaultConfiguration(m_saved); }
    TrustTestCa(const TrustTestCa &) = delete;
    TrustTestCa &operator=(const TrustTestCa &) = delete;

private:
    QSslConfiguration m_saved;
};

class LocalTlsServer
{
public:
    using Handler = std::function<TlsReply(const TlsRequest &)>;

    explicit LocalTlsServer(Handler Answer) : m_answer(std::move(Answer)), m_identity(makeTestTlsIdentity())
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setLocalCertificate(m_identity.Certificate);
        c.setPrivateKey(m_identity.Key);
        c.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(c);
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    while (serveOne(socket, *buffer)) {
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString &PathAndQuery = QString()) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(PathAndQuery);
    }
    const QSslCertificate &caCertificate() const { return m_identity.Ca; }

    // Answers the requests held so far (those whose client has gone are dropped), and sends the rest of
    // the replies held in their middle.
    void Release()
    {
        const auto held = m_held;
        m_held.clear();
        for (const auto &[socket, request] : held)
            if (socket)
                reply(socket, request);
        const auto rests = m_rests;
        m_rests.clear();
        for (const auto &[socket, rest] : rests)
            if (socket)
                socket->write(rest);
    }
    // Body bytes sent by trickling replies so far.
    int Dripped = 0;

    QList<TlsRequest> requests;
    // Told of each request before it is answered: true keeps it waiting (a server that holds its answer).
    std::function<bool(const TlsRequest &)> HoldWhen;

private:
    // Answers one whole request at the start of Buffer and removes it; false when none is whole yet.
    bool serveOne(QTcpSocket *Socket, QByteArray &Buffer)
    {
        const qsizetype end = Buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        TlsRequest request;
        const QList<QByteArray> lines = Buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.Method = first.value(0);
        const QByteArray target = first.value(1);
        const qsizetype q = target.indexOf('?');
        request.Path = q < 0 ? target : target.left(q);
        request.Query = q < 0 ? QByteArray() : target.mid(q + 1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            request.Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            if (line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        if (Buffer.size() < end + 4 + length)
            return false;
        request.Body = Buffer.mid(end + 4, length);
        Buffer.remove(0, end + 4 + length);
        requests.append(request);
        if (HoldWhen && HoldWhen(request))
            m_held.append({QPointer<QTcpSocket>(Socket), request});
        else
            reply(Socket, request);
        return true;
    }

    void reply(QTcpSocket *Socket, const TlsRequest &Request)
    {
        const TlsReply reply = m_answer ? m_answer(Request) : TlsReply{404, "no page"};
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.Status) + (reply.Status == 200 ? " OK" : " Error")
                                + "\r\nContent-Type: " + reply.ContentType + "\r\nContent-Length: "
                                + QByteArray::number(reply.Body.size()) + "\r\n" + reply.ExtraHeaders + "\r\n";
        if (reply.HoldAfter >= 0) {
            Socket->write(head + reply.Body.left(reply.HoldAfter));
            m_rests.append({QPointer<QTcpSocket>(Socket), reply.Body.mid(reply.HoldAfter)});
            return;
        }
        if (reply.DripMs <= 0) {
            Socket->write(head + reply.Body);
            return;
        }
        Socket->write(head + reply.Body.left(reply.DripAfter));
        dripRest(Socket, reply.Body, reply.DripAfter, reply.DripMs, Dripped, false);
    }

    Handler m_answer;
    TestTlsIdentity m_identity;
    QSslServer m_server;
    QList<QPair<QPointer<QTcpSocket>, TlsRequest>> m_held;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_rests; // replies held in their middle
};

} // namespace testenv
