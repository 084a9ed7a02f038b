#pragma once
// Letting this process's web engine accept a test server's certificate: the engine does not use Qt's
// list of authorities, but takes keys to accept from its command line, which it reads when it starts.
// Only the tests do this; the programs never set the switch.
#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QSslCertificate>
#include <QtGlobal>

#include <openssl/crypto.h>
#include <openssl/x509.h>

namespace testenv {

// The engine's form of a certificate's key: the base64 SHA-256 of its DER SubjectPublicKeyInfo.
inline QByteArray SpkiHash(const QSslCertificate &Certificate)
{
    const QByteArray der = Certificate.toDer();
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
    X509 *x = d2i_X509(nullptr, &p, der.size());
    if (!x)
        return {};
    unsigned char *spki = nullptr;
    const int size = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(x), &spki);
    QByteArray hash;
    if (size > 0)
        hash = QCryptographicHash::hash(QByteArray(reinterpret_cast<const char *>(spki), size), QCryptographicHash::Sha256)
                   .toBase64();
    OPENSSL_free(spki);
    X509_free(x);
    return hash;
}

// Adds Hash to the key list of the engine's flags (one switch; other flags and hashes are kept). Only a
// web engine started afterwards in this process takes it.
inline void AcceptKeyInWebEngine(const QByteArray &Hash)
{
    static const QByteArray Switch = "--ignore-certificate-errors-spki-list=";
    QList<QByteArray> flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ');
    flags.removeAll(QByteArray());
    bool merged = false;
    for (QByteArray &flag : flags)
        if (flag.startsWith(Switch)) {
            if (!flag.mid(Switch.size()).split(',').contains(Hash))
                flag += ',' + Hash;
            merged = true;
        }
    if (!merged)
        flags << Switch + Hash;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.join(' '));
}

} // namespace testenv
