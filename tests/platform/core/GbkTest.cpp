#include "Gbk.h"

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
