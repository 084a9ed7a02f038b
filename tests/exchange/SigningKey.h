/*
 * Creates a fresh Ed25519 key pair for each object, signs byte arrays with the private half and
 * hands out the public half as raw bytes for checking those signatures.
 */
#pragma once
// A throw-away Ed25519 key pair that signs the test patches.
#include <QByteArray>

#include <openssl/evp.h>

namespace testkeys {

struct SigningKey
{
    // The destructor frees key, so a copy would free it a second time.
    SigningKey(const SigningKey &) = delete;
    SigningKey &operator=(const SigningKey &) = delete;
    SigningKey()
    {
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
    }
    ~SigningKey() { EVP_PKEY_free(key); }
    QByteArray publicKey() const
    {
        QByteArray raw(32, '\0');
        size_t size = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(raw.data()), &size);
        return raw;
    }
    QByteArray sign(const QByteArray &Data) const
    {
        QByteArray signature(64, '\0');
        size_t size = 64;
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        // The digest stays null because Ed25519 does its own hashing and takes the message whole.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &size,
                       reinterpret_cast<const unsigned char *>(Data.constData()), size_t(Data.size()));
        EVP_MD_CTX_free(ctx);
        return signature;
    }
    EVP_PKEY *key = nullptr;
};

} // namespace testkeys
