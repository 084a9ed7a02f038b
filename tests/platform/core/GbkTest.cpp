#include "Gbk.h"

#include <iconv.h>

#include <gtest/gtest.h>

TEST(Gbk, EncodesAndDecodesChinese)
{
    const QString text = QStringLiteral("家庭理财 ABC 账簿");
    const QByteArray bytes = gbk::encode(text);
    // 账 is D5CB in GBK.
    EXPECT_TRUE(bytes.contains(QByteArray("\xD5\xCB")));
    EXPECT_EQ(bytes.size(), 4 * 2 + 5 + 2 * 2);
    EXPECT_EQ(gbk::byteLength(text), bytes.size());
    EXPECT_EQ(gbk::decode(bytes), text);
}

TEST(Gbk, UnmappableCharactersDoNotStopTheConversion)
{
    const QByteArray bytes = gbk::encode(QStringLiteral("a\U0001F600b"));
    EXPECT_EQ(bytes, QByteArray("a?b"));
    const QString back = gbk::decode(QByteArray("a\xFF" "b"));
    EXPECT_EQ(back.front(), QLatin1Char('a'));
    EXPECT_EQ(back.back(), QLatin1Char('b'));
}

TEST(Gbk, LeadBytesAreFoundFromTheStart)
{
    // 理 = C0ED: its trail byte lies in the lead range too.
    const QByteArray bytes = gbk::encode(QStringLiteral("理理a"));
    EXPECT_TRUE(gbk::isLeadByteAt(bytes, 0));
    EXPECT_FALSE(gbk::isLeadByteAt(bytes, 1));
    EXPECT_TRUE(gbk::isLeadByteAt(bytes, 2));
    EXPECT_FALSE(gbk::isLeadByteAt(bytes, 4));
}

// Every double-byte code reads as the system's converter reads it alone, between single bytes, and
// a text with bytes that are no GBK keeps all it can read around a replacement for each.
TEST(Gbk, DecodesEveryDoubleByteCodeAsTheConverterDoes)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int read = 0, failed = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFF; ++trail) {
            char in[2] = {char(lead), char(trail)};
            char out[16];
            char *inPtr = in;
            char *outPtr = out;
            size_t inLeft = sizeof in, outLeft = sizeof out;
            const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const QString got = gbk::decode(QByteArray("a") + QByteArray(in, 2) + QByteArray("b"));
            if (ok) {
                ++read;
                const QString expected = QStringLiteral("a") + QString::fromUtf8(out, int(sizeof out - outLeft)) + QStringLiteral("b");
                EXPECT_EQ(got, expected) << std::hex << lead << ' ' << trail;
            } else {
                ++failed;
                EXPECT_TRUE(got.contains(QChar(QChar::ReplacementCharacter))) << std::hex << lead << ' ' << trail;
                EXPECT_TRUE(got.startsWith(QLatin1Char('a'))) << std::hex << lead << ' ' << trail;
            }
        }
    }
    iconv_close(cd);
    EXPECT_GT(read, 20000); // GBK holds some 21,886 characters
    EXPECT_GT(failed, 0);
    // Bytes that are no GBK anywhere in a longer text: a replacement each, the rest read.
    EXPECT_EQ(gbk::decode(QByteArray("\xD5\xCB" "x\xFF" "y\xD5")), QStringLiteral("账x\uFFFDy\uFFFD"));
    EXPECT_EQ(gbk::decode(QByteArray("\xC0\xED\xB2\xC6\0z", 6)), QStringLiteral("理财") + QChar(0) + QStringLiteral("z"));
}
