#include "BookPassword.h"
#include "ErrProcess.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <openssl/evp.h>

namespace {

// A digest of the stored form, put together by hand from its parts.
QString salted(int iterations, const QString &salt, const QString &key)
{
    return QStringLiteral("PBKDF2-SHA256$%1$%2$%3").arg(iterations).arg(salt, key);
}

// PBKDF2-HMAC-SHA256 of the UTF-8 bytes of "密码Pass", salt 00 01 ... 0F, 1000 iterations, 32 bytes,
// as an independent implementation computes it.
const QString KnownSalt = QStringLiteral("AAECAwQFBgcICQoLDA0ODw==");
const QString KnownKey = QStringLiteral("1F3fVR5TqitoGzHT6OL15yMzt1RpQzdmW8TaTrErIH0=");

QString md5Hex(const QString &text)
{
    TMD5Digest digest;
    MD5DigestOfString(text, digest);
    return MD5DigestToHex(digest);
}

TEST(BookPasswordDigest, Md5OfTheOldFormMatchesRfc1321OverGbkBytes)
{
    EXPECT_EQ(md5Hex(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(md5Hex(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(md5Hex(QStringLiteral("message digest")), QStringLiteral("F96B697D7CB7938D525A2F31AAF161D0"));
    // The bytes D6 D0 CE C4, not the UTF-8 form.
    EXPECT_EQ(md5Hex(QStringLiteral("中文")), QStringLiteral("BCCE109775E8E1972E9F5FCDA3E12895"));
}

TEST(BookPasswordDigest, NewDigestIsSaltedSlowAndChecksOnlyItsPassword)
{
    const QString a = EncodeBookPassword(QStringLiteral("家庭2008"));
    const QString b = EncodeBookPassword(QStringLiteral("家庭2008"));
    const QStringList parts = a.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("PBKDF2-SHA256"));
    EXPECT_EQ(parts[1].toInt(), BookPasswordIterations);
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    EXPECT_FALSE(a.contains(QStringLiteral("家庭2008")));
    EXPECT_NE(a, b) << "every digest has its own salt";

    EXPECT_TRUE(CheckBookPassword(QStringLiteral("家庭2008"), a));
    EXPECT_TRUE(CheckBookPassword(QStringLiteral("家庭2008"), b));
    EXPECT_FALSE(CheckBookPassword(QStringLiteral("家庭2009"), a));
    EXPECT_FALSE(CheckBookPassword(QStringLiteral("家庭2008 "), a));
    EXPECT_FALSE(NeedsNewPasswordDigest(a));
    EXPECT_FALSE(IsLegacyPasswordDigest(a));
}

TEST(BookPasswordDigest, EmptyPasswordHasNoDigestAndNeverMatches)
{
    EXPECT_EQ(EncodeBookPassword(QString()), QString());
    EXPECT_FALSE(CheckBookPassword(QString(), QString()));
    EXPECT_FALSE(CheckBookPassword(QString(), md5Hex(QString())));
    EXPECT_FALSE(CheckBookPassword(QStringLiteral("x"), QString()));
}

TEST(BookPasswordDigest, AgreesWithAnIndependentPbkdf2)
{
    EXPECT_TRUE(CheckBookPassword(QStringLiteral("密码Pass"), salted(1000, KnownSalt, KnownKey)));
    EXPECT_FALSE(CheckBookPassword(QStringLiteral("密码pass"), salted(1000, KnownSalt, KnownKey)));
    // The iteration count is part of the digest: the same key under another count fails.
    EXPECT_FALSE(CheckBookPassword(QStringLiteral("密码Pass"), salted(1001, KnownSalt, KnownKey)));
    EXPECT_TRUE(NeedsNewPasswordDigest(salted(1000, KnownSalt, KnownKey)));
    // A digest made with a smaller count by the tools checks as well.
    const QString quick = EncodeBookPassword(QStringLiteral("abc"), 1000);
    EXPECT_TRUE(quick.startsWith(QStringLiteral("PBKDF2-SHA256$1000$")));
    EXPECT_TRUE(CheckBookPassword(QStringLiteral("abc"), quick));
}

TEST(BookPasswordDigest, OldMd5DigestIsAcceptedExactlyAndAskedToBeReplaced)
{
    const QString old = QStringLiteral("900150983CD24FB0D6963F7D28E17F72"); // abc
    EXPECT_TRUE(IsLegacyPasswordDigest(old));
    EXPECT_TRUE(NeedsNewPasswordDigest(old));
    EXPECT_TRUE(CheckBookPassword(QStringLiteral("abc"), old));
    EXPECT_FALSE(CheckBookPassword(QStringLiteral("ABC"), old));
    // Lower-case letters never match: the digest text is compared exactly.
    EXPECT_FALSE(IsLegacyPasswordDigest(old.toLower()));
    EXPECT_FALSE(CheckBookPassword(QStringLiteral("abc"), old.toLower()));
    EXPECT_FALSE(CheckBookPassword(QStringLiteral("abc"), old.left(31)));
}

TEST(BookPasswordDigest, DamagedWeakOrForeignDigestsNeverMatch)
{
    const QString pw = QStringLiteral("密码Pass");
    QString flipped = KnownKey;
    flipped[3] = flipped[3] == QLatin1Char('f') ? QLatin1Char('g') : QLatin1Char('f');
    // The weak ones below are true digests of pw: only the limits of the stored form refuse them.
    const struct
    {
        const char *what;
        QString digest;
    } cases[] = {
        {"key changed", salted(1000, KnownSalt, flipped)},
        {"salt changed", salted(1000, QStringLiteral("AQECAwQFBgcICQoLDA0ODw=="), KnownKey)},
        {"too few iterations", salted(999, KnownSalt, QStringLiteral("fiGe7312tb8KCi2FTCMaAbPfHa+mimkEVyApG5oLL+E="))},
        {"salt too short", salted(1000, QStringLiteral("AAECAw=="), QStringLiteral("BoE3CH34lEKD9aVeY8FOUb3ZagMwPlO/tAqRjo2PdJ4="))},
        {"key too short", salted(1000, KnownSalt, QStringLiteral("1F3fVR5Tqis="))},
        {"too many iterations", salted(BookPasswordMaxIterations + 1, KnownSalt, KnownKey)},
        {"iterations not a number", QStringLiteral("PBKDF2-SHA256$1e3$%1$%2").arg(KnownSalt, KnownKey)},
        {"key not Base64", salted(1000, KnownSalt, QStringLiteral("****"))},
        {"other algorithm", QStringLiteral("PBKDF2-SHA1$1000$%1$%2").arg(KnownSalt, KnownKey)},
        {"missing part", QStringLiteral("PBKDF2-SHA256$1000$%1").arg(KnownSalt)},
        {"extra part", salted(1000, KnownSalt, KnownKey) + QStringLiteral("$x")},
        {"password in clear", pw},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(CheckBookPassword(pw, c.digest)) << c.what;
}

// The stored form of a true PBKDF2 digest of Password with any iteration count, made here without
// the limits of EncodeBookPassword.
QString trueDigest(const QString &password, int iterations)
{
    const QByteArray salt = QByteArray::fromBase64(KnownSalt.toLatin1());
    const QByteArray bytes = password.toUtf8();
    QByteArray key(32, '\0');
    EXPECT_EQ(PKCS5_PBKDF2_HMAC(bytes.constData(), int(bytes.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                                int(salt.size()), iterations, EVP_sha256(), int(key.size()),
                                reinterpret_cast<unsigned char *>(key.data())),
              1);
    return salted(iterations, KnownSalt, QString::fromLatin1(key.toBase64()));
}

TEST(BookPasswordDigest, ADigestNamingMoreThanTwiceOurIterationCountIsDamaged)
{
    const QString pw = QStringLiteral("密码Pass");
    EXPECT_EQ(BookPasswordMaxIterations, 2 * BookPasswordIterations);
    // Up to twice the count still checks (a later version may have raised it).
    const QString atLimit = EncodeBookPassword(pw, 2 * BookPasswordIterations);
    EXPECT_TRUE(CheckBookPassword(pw, atLimit));
    // One more is a damaged digest even when it is the password's true digest: it is never worked
    // through, so a planted count cannot hold the window.
    EXPECT_FALSE(CheckBookPassword(pw, trueDigest(pw, 2 * BookPasswordIterations + 1)));
    EXPECT_FALSE(NeedsNewPasswordDigest(trueDigest(pw, 2 * BookPasswordIterations + 1)));
    EXPECT_THROW(EncodeBookPassword(pw, 2 * BookPasswordIterations + 1), ELsError);
}

// --- the prompt --------------------------------------------------------------------------------

class BookPasswordPrompt : public ::testing::Test
{
protected:
    void SetUp() override { m_previous = GetPasswordPromptHook(); }
    void TearDown() override { SetPasswordPromptHook(m_previous); }

private:
    PasswordPromptHook m_previous;
};

TEST_F(BookPasswordPrompt, WithoutAPromptTheAnswerIsCancel)
{
    SetPasswordPromptHook({});
    QString password = QStringLiteral("unchanged");
    EXPECT_EQ(InputBookPassword(password, 0, QStringLiteral("Home.ls4")), 2);
    EXPECT_EQ(password, QStringLiteral("unchanged"));
}

TEST_F(BookPasswordPrompt, ConfirmedAnswerComesBackAndCancelLeavesThePasswordAlone)
{
    QStringList asked;
    bool confirm = true;
    SetPasswordPromptHook([&](const QString &bookName, QString &password) {
        asked << bookName;
        password = QStringLiteral("秘密 1");
        return confirm;
    });

    QString password = QStringLiteral("before");
    EXPECT_EQ(InputBookPassword(password, 7, QStringLiteral("家庭.ls4")), 1);
    EXPECT_EQ(password, QStringLiteral("秘密 1"));

    confirm = false;
    password = QStringLiteral("before");
    EXPECT_EQ(InputBookPassword(password, 0, QStringLiteral("Home.ls4")), 2);
    EXPECT_EQ(password, QStringLiteral("before"));
    EXPECT_EQ(asked, QStringList({QStringLiteral("家庭.ls4"), QStringLiteral("Home.ls4")}));
}

TEST_F(BookPasswordPrompt, EmptyConfirmedAnswerIsAPasswordThatNeverMatches)
{
    SetPasswordPromptHook([](const QString &, QString &password) {
        password.clear();
        return true;
    });
    QString password = QStringLiteral("x");
    EXPECT_EQ(InputBookPassword(password, 0, QStringLiteral("Home.ls4")), 1);
    EXPECT_TRUE(password.isEmpty());
    EXPECT_FALSE(CheckBookPassword(password, EncodeBookPassword(QStringLiteral("a"), 1000)));
}

} // namespace
