/*
 * Builds a throwaway P-256 key and certificate in memory with OpenSSL, then carries both over to
 * Qt's types as PEM text. makeTestCertificate fills and signs the certificate, bioText takes the
 * PEM out of the memory buffers, and ServerConfiguration hands the pair to a TLS server. Both
 * members stay null when OpenSSL cannot create the key or the certificate object.
 */
#pragma once
// A self-signed certificate for 127.0.0.1, made when a test asks for it (never stored), for the local
// web servers that stand in for https services. Header only; the executable links OpenSSL's crypto
// library (the store library brings it).
#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace testenv {

struct TestCertificate
{
    QSslCertificate Certificate;
    QSslKey Key;

    // A server configuration that presents the certificate.
    QSslConfiguration ServerConfiguration() const
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setLocalCertificate(Certificate);
        c.setPrivateKey(Key);
        c.setPeerVerifyMode(QSslSocket::VerifyNone);
        return c;
    }
};

inline QByteArray bioText(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The BIO owns the memory that data points into, so the bytes are copied and outlive BIO_free.
    return QByteArray(data, int(size));
}

inline TestCertificate makeTestCertificate()
{
    TestCertificate made;
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *cert = X509_new();
    if (!key || !cert)
        return made;
    // Versions count from zero: 2 means X.509 v3, which the extensions below require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago until a day ahead, which leaves room for a slightly differing clock.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // The address has to stand in the alternative name as an IP entry: TLS clients commonly check
    // that rather than the CN.
    for (const auto &[nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (ext) {
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
    }
    // The signature covers the fields set above, so it has to come after the last change.
    X509_sign(cert, key, EVP_sha256());
    BIO *certBio = BIO_new(BIO_s_mem());
    BIO *keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, cert);
    PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    made.Certificate = QSslCertificate(bioText(certBio), QSsl::Pem);
    made.Key = QSslKey(bioText(keyBio), QSsl::Ec, QSsl::Pem);
    BIO_free(certBio);
    BIO_free(keyBio);
    X509_free(cert);
    EVP_PKEY_free(key);
    return made;
}

} // namespace testenv
