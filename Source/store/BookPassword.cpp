/*
 * Turns a typed book password into digest text and tests a typed password against a stored digest
 * of either form. Storing draws a random salt, runs derive and joins four fields with '$'.
 * Checking first sorts the digest by its shape, then either recomputes the MD5 or has parseSalted
 * recover the salt, count and key for derive to repeat the work; both ways end in the same
 * comparison. The prompt part holds one process-wide hook, which must be installed before
 * InputBookPassword can return 1.
 */
#include "BookPassword.h"

#include "ErrProcess.h"

#include "Gbk.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <utility>

namespace {

const QString SaltedTag = QStringLiteral("PBKDF2-SHA256");
constexpr int SaltBytes = 16;
// SHA-256 gives 32 bytes, so PBKDF2 fills this key with a single block; a longer key would
// multiply the work.
constexpr int KeyBytes = 32;
// What a stored digest may carry: enough salt to matter, a key no longer than the hash gives.
constexpr int MinSaltBytes = 8;
constexpr int MaxSaltBytes = 64;
constexpr int MinKeyBytes = 16;

struct SaltedDigest
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// Wipes what held a password or a derived key before the memory goes back.
void wipe(QByteArray &bytes)
{
    // data() detaches a shared array and would wipe only the new copy, so pass arrays that nothing
    // else still shares.
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

// False when the key cannot be derived (the library refused).
bool derive(const QString &password, const QByteArray &salt, int iterations, int keyBytes, QByteArray &key)
{
    QByteArray bytes = password.toUtf8();
    key = QByteArray(keyBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(bytes.constData(), int(bytes.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                                     iterations, EVP_sha256(), keyBytes, reinterpret_cast<unsigned char *>(key.data()));
    wipe(bytes);
    if (ok != 1) {
        // On failure the caller gets an empty key, never a partly filled one.
        wipe(key);
        return false;
    }
    return true;
}

bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    // The lengths are not secret (they follow from the stored form); the contents are.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// Empty text passes as well, so the caller has to check the length itself.
bool isUpperHex(const QString &text)
{
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    return true;
}

// The parts of a salted digest; false when Digest is not one or names values out of range.
bool parseSalted(const QString &digest, SaltedDigest &out)
{
    // Base64 has no '$', so a well-formed digest splits into exactly four parts. With 16 bytes of
    // salt and a 32-byte key the last two are 24 and 44 characters long.
    const QStringList parts = digest.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != SaltedTag)
        return false;
    bool ok = false;
    // The count is checked before any key is derived: a digest naming 1200001 iterations is turned
    // down at no cost.
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < BookPasswordMinIterations || iterations > BookPasswordMaxIterations)
        return false;
    // Without the abort option Qt skips invalid characters, and a damaged digest would decode to
    // other bytes instead of being refused.
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key)
        return false;
    const QByteArray &saltBytes = *salt;
    const QByteArray &keyBytes = *key;
    if (saltBytes.size() < MinSaltBytes || saltBytes.size() > MaxSaltBytes || keyBytes.size() < MinKeyBytes
        || keyBytes.size() > KeyBytes)
        return false;
    // Out is filled only after every check has passed, so a refused digest leaves it untouched.
    out.iterations = iterations;
    out.salt = saltBytes;
    out.key = keyBytes;
    return true;
}

// A function-local static is built at first use, so the hook can be set even during static
// initialisation elsewhere.
PasswordPromptHook &promptHook()
{
    static PasswordPromptHook hook;
    return hook;
}

} // namespace

QString EncodeBookPassword(const QString &Password) { return EncodeBookPassword(Password, BookPasswordIterations); }

QString EncodeBookPassword(const QString &Password, int Iterations)
{
    if (Password.isEmpty())
        return QString();
    // The same range as in parseSalted, so whatever is written here can be read back.
    if (Iterations < BookPasswordMinIterations || Iterations > BookPasswordMaxIterations)
        throw ELsError(QStringLiteral("密码摘要的迭代次数 %1 超出范围！").arg(Iterations));
    QByteArray salt(SaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes) != 1)
        throw ELsError(QStringLiteral("无法生成密码摘要：没有可用的随机数！"));
    QByteArray key;
    if (!derive(Password, salt, Iterations, KeyBytes, key))
        throw ELsError(QStringLiteral("无法生成密码摘要！"));
    const QString text = SaltedTag + QLatin1Char('$') + QString::number(Iterations) + QLatin1Char('$') +
                         QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
    wipe(key);
    return text;
}

// The two forms cannot be confused: the salted tag contains '-' and '$', which isUpperHex refuses.
bool IsLegacyPasswordDigest(const QString &Digest) { return Digest.size() == 32 && isUpperHex(Digest); }

bool NeedsNewPasswordDigest(const QString &Digest)
{
    if (IsLegacyPasswordDigest(Digest))
        return true;
    SaltedDigest salted;
    // A salted digest of 100000 iterations gives true; one of 600000 or more gives false, so a
    // stronger digest is not replaced by a weaker one. An unreadable digest gives false too.
    return parseSalted(Digest, salted) && salted.iterations < BookPasswordIterations;
}

bool CheckBookPassword(const QString &Password, const QString &Digest)
{
    if (Password.isEmpty() || Digest.isEmpty())
        return false;
    if (IsLegacyPasswordDigest(Digest)) {
        TMD5Digest md5;
        MD5DigestOfString(Password, md5);
        return equalInConstantTime(MD5DigestToHex(md5).toLatin1(), Digest.toLatin1());
    }
    SaltedDigest salted;
    if (!parseSalted(Digest, salted))
        return false;
    QByteArray key;
    // Derives as many bytes as the stored key has, not KeyBytes; otherwise a digest with a 16-byte
    // key would fail on the size comparison.
    if (!derive(Password, salted.salt, salted.iterations, int(salted.key.size()), key))
        return false;
    const bool same = equalInConstantTime(key, salted.key);
    wipe(key);
    return same;
}

void MD5DigestOfString(const QString &Text, TMD5Digest &Digest)
{
    const QByteArray hash = QCryptographicHash::hash(gbk::encode(Text), QCryptographicHash::Md5);
    for (size_t i = 0; i < Digest.size(); ++i)
        Digest[i] = quint8(hash.at(qsizetype(i)));
}

QString MD5DigestToHex(const TMD5Digest &Digest)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Digest.data()), qsizetype(Digest.size()));
    // toHex writes lower-case letters, while the stored form and isUpperHex expect upper case.
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

void SetPasswordPromptHook(PasswordPromptHook Hook) { promptHook() = std::move(Hook); }

PasswordPromptHook GetPasswordPromptHook() { return promptHook(); }

int InputBookPassword(QString &Password, int Unused, const QString &BookName)
{
    Q_UNUSED(Unused);
    // Works on a copy, so the running function stays alive if the hook is replaced while the
    // prompt is open.
    const PasswordPromptHook hook = promptHook();
    if (!hook)
        return 2;
    // The hook fills a local, so text typed before a cancel does not reach Password.
    QString typed;
    if (!hook(BookName, typed))
        return 2;
    Password = typed;
    return 1;
}
