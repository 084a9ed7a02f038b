// The quote configuration: required elements, the type code, pictures and masks, and what outside
// values may do to the addresses and the pattern.
#include "QuoteService.h"

#include "QuoteConfig.h"

#include "Gbk.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quote_config_test {

using namespace market;
using namespace quotetest;

namespace {

// Checks how a quote configuration is read, without widgets or server: texts built by the shared
// helpers are encoded as GBK, parsed for one code and type, and the resulting addresses, pictures
// and masks are compared. A document that must be refused gives an empty optional, while smaller
// faults are expected to become defaults or limits inside an accepted one. The last tests call the
// placeholder and address functions directly. The address here carries both placeholders, so one
// comparison shows the code and the type code together.
const QString Url = QStringLiteral("http://quotes.example/q?code={secucode}&market={secutype}");

std::optional<TSecurityQuoteConfig> parse(const QString &Text, const QString &Code = QStringLiteral("600000"),
                                          int Type = 2)
{
    // The parser takes bytes, not text, so the encoding done here is part of what is tested.
    return ParseSecurityQuoteConfig(gbk::encode(Text), Code, Type);
}

TEST(QuoteConfig, RequiredElementsAreRefusedWhenMissing)
{
    struct Case
    {
        const char *name;
        QString text;
        bool accepted;
    };
    const QString whole = stockConfig(Url, StockPattern);
    QString noRoot = whole;
    // The replacement matches the end of both the opening and the closing tag, so the document
    // stays well formed and only the root's name is wrong.
    noRoot.replace(QStringLiteral("ROOT>"), QStringLiteral("DOC>"));
    QString noTypes = whole;
    // This text must match what stockConfig writes exactly; otherwise nothing is removed and the
    // case fails as an accepted document.
    noTypes.replace(QStringLiteral("<secutype><t1>sz</t1><t2>sh</t2><t6>sh</t6></secutype>"), QString());
    QString noData = whole;
    noData.replace(QRegularExpression(QStringLiteral("<data>.*</data>")), QString());
    QString noM6 = whole;
    noM6.replace(QStringLiteral("<m6></m6>"), QString());
    const Case cases[] = {
        {"whole", whole, true},
        {"no ROOT", noRoot, false},
        {"no secutype", noTypes, false},
        {"no data", noData, false},
        {"no m6 chart", noM6, false},
        {"no hides although no chart names a mask", stockConfig(Url, StockPattern, {}, QString()), false},
        {"not XML", QStringLiteral("<html><body>404</body></html"), false},
        {"empty", QString(), false},
        {"a DTD", QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE ROOT [<!ENTITY e \"x\">]><ROOT/>"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only acceptance is compared; the contents of an accepted document are checked in the
        // tests below.
        EXPECT_EQ(parse(c.text).has_value(), c.accepted);
    }
}

TEST(QuoteConfig, TheTypeCodeComesFromTheChildOfTheSecurityType)
{
    const QString types = QStringLiteral("<t1>sz</t1><t2>sh</t2><t9>hk</t9><t11>us</t11>");
    struct Case
    {
        int type;
        const char *code;
    };
    // The child is found by "t" and the whole number, so type 11 gives "us" and not the "sz" of
    // t1. Type 5 has no child: the document is still accepted, the code is empty and the address
    // ends in "market=".
    for (const Case c : {Case{1, "sz"}, Case{2, "sh"}, Case{9, "hk"}, Case{11, "us"}, Case{5, ""}}) {
        SCOPED_TRACE(c.type);
        const auto config = parse(stockConfig(Url, StockPattern, {}, QStringLiteral(""), types), QStringLiteral("000001"),
                                  c.type);
        ASSERT_TRUE(config);
        EXPECT_EQ(config->TypeCode, QLatin1String(c.code));
        EXPECT_EQ(config->QuoteUrl, QStringLiteral("http://quotes.example/q?code=000001&market=") + QLatin1String(c.code));
    }
}

TEST(QuoteConfig, PicturesKeepTheirOrderAttributesAndTimeStampFlag)
{
    // Between them the three pictures cover numeric and unreadable attributes, a given extension,
    // and two spellings of the stamp switch.
    const QString time = chart(QStringLiteral("time"),
                               pictureUrl(QStringLiteral("http://charts.example/t/{secucode}.gif"),
                                          QStringLiteral("x=\"3\" y=\"4\" width=\"500\" height=\"x\""))
                                   + pictureUrl(QStringLiteral("http://charts.example/v/{secucode}"),
                                                QStringLiteral("extension=\"png\" filtersbuffer=\"false\""))
                                   + pictureUrl(QStringLiteral("http://charts.example/w"),
                                                QStringLiteral("filtersbuffer=\"False\"")));
    const QString y1 = chart(QStringLiteral("y1"), pictureUrl(QStringLiteral("https://charts.example/y/{secutype}{secucode}")));
    const auto config = parse(stockConfig(Url, StockPattern, {{QStringLiteral("time"), time}, {QStringLiteral("y1"), y1}}));
    ASSERT_TRUE(config);
    const TImageList &pictures = config->Pictures[0];
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_EQ(pictures[0].Address, QStringLiteral("http://charts.example/t/600000.gif"));
    EXPECT_EQ(pictures[0].Extension, QString());
    EXPECT_TRUE(pictures[0].TimeStamp);
    EXPECT_EQ(pictures[0].X, 3);
    EXPECT_EQ(pictures[0].Y, 4);
    EXPECT_EQ(pictures[0].Width, 500);
    EXPECT_EQ(pictures[0].Height, 0); // not a number
    EXPECT_EQ(pictures[1].Extension, QStringLiteral("png"));
    EXPECT_FALSE(pictures[1].TimeStamp);
    EXPECT_TRUE(pictures[2].TimeStamp); // only the exact text "false" turns the stamp off
    // A chart without pictures gives an empty list and does not spoil the document.
    EXPECT_TRUE(config->Pictures[1].isEmpty());
    // Charts have fixed places, whichever of them are filled: time is 0, m1 is 1, and y1 is found
    // at 4.
    ASSERT_EQ(config->Pictures[4].size(), 1);
    // Both placeholders are filled in picture addresses as well: "sh" and 600000 become sh600000.
    EXPECT_EQ(config->Pictures[4][0].Address, QStringLiteral("https://charts.example/y/sh600000"));
}

TEST(QuoteConfig, MasksFollowTheHideListUpToTheFirstUnknownName)
{
    // Defined as logo, then ad, while the m1 chart names them the other way round, to tell the two
    // orders apart.
    const QString hides = mask(QStringLiteral("logo"), 1, 2, 30, 40) + mask(QStringLiteral("ad"), 5, 6, 70, 80);
    const QMap<QString, QString> charts{
        {QStringLiteral("time"), chart(QStringLiteral("time"), QString())},
        {QStringLiteral("m1"), chart(QStringLiteral("m1"), QString(), QStringLiteral("ad, logo"))},
        {QStringLiteral("m3"), chart(QStringLiteral("m3"), QString(), QStringLiteral("logo,nothing,ad"))},
        {QStringLiteral("m6"), chart(QStringLiteral("m6"), QString(), QStringLiteral(""))},
    };
    const auto config = parse(stockConfig(Url, StockPattern, charts, hides));
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->Masks[0].isEmpty()); // no hide child
    ASSERT_EQ(config->Masks[1].size(), 2);
    // The chart's own list sets the order, and the space after its comma is ignored: "ad" with x =
    // 5 comes first, then "logo" with width 30.
    EXPECT_EQ(config->Masks[1][0].X, 5);
    EXPECT_EQ(config->Masks[1][0].Height, 80);
    EXPECT_EQ(config->Masks[1][1].Width, 30);
    ASSERT_EQ(config->Masks[2].size(), 1); // "nothing" ends the list
    // Only "logo" with y = 2 is left; "ad" is defined but stands after the unknown name and is
    // dropped.
    EXPECT_EQ(config->Masks[2][0].Y, 2);
    EXPECT_TRUE(config->Masks[3].isEmpty());

    // A mask with a missing number reads 0; one whose number is no integer spoils the document.
    const QString partial = QStringLiteral("<logo><x>9</x></logo>");
    const auto read = parse(stockConfig(Url, StockPattern, {{QStringLiteral("m1"), chart(QStringLiteral("m1"), QString(), QStringLiteral("logo"))}}, partial));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Masks[1].size(), 1);
    EXPECT_EQ(read->Masks[1][0].X, 9);
    EXPECT_EQ(read->Masks[1][0].Width, 0);
    const QString spoilt = QStringLiteral("<logo><x>9.5</x></logo>");
    // Stricter than for a picture, where a height of "x" just reads 0: here 9.5 makes the whole
    // configuration refused.
    EXPECT_FALSE(parse(stockConfig(Url, StockPattern, {{QStringLiteral("m1"), chart(QStringLiteral("m1"), QString(), QStringLiteral("logo"))}}, spoilt)));
}

TEST(QuoteConfig, AChartAsksForNoMoreThanAScreenCanShow)
{
    QString urls;
    // Forty entries go over the limit of 32 for pictures, and the loop below does the same for
    // masks. The sizes lie far outside the accepted range on both sides.
    for (int i = 0; i < 40; ++i)
        urls += pictureUrl(QStringLiteral("http://charts.example/%1.png").arg(i),
                           QStringLiteral("x=\"-99999\" y=\"5\" width=\"2147483647\" height=\"-3\""));
    QString names;
    QString hides;
    for (int i = 0; i < 40; ++i) {
        // The finished list ends in a comma, and each name in it has a mask of the same name, so
        // it is the limit that cuts the list and not an unknown name.
        names += QStringLiteral("m%1,").arg(i);
        hides += mask(QStringLiteral("m%1").arg(i), 1, 1, 99999, 1);
    }
    const auto config = parse(stockConfig(Url, StockPattern, {{QStringLiteral("time"), chart(QStringLiteral("time"), urls, names)}}, hides));
    ASSERT_TRUE(config);
    ASSERT_EQ(config->Pictures[0].size(), 32);
    // The first 32 are kept in order, numbers 0 to 31, and the rest are dropped.
    EXPECT_EQ(config->Pictures[0][31].Address, QStringLiteral("http://charts.example/31.png"));
    // Positions stop at -10000 and sizes at 10000, a negative size becomes 0, and a value in range
    // such as y = 5 stays as it is.
    EXPECT_EQ(config->Pictures[0][0].X, -10000);
    EXPECT_EQ(config->Pictures[0][0].Y, 5);
    EXPECT_EQ(config->Pictures[0][0].Width, 10000);
    EXPECT_EQ(config->Pictures[0][0].Height, 0);
    ASSERT_EQ(config->Masks[0].size(), 32);
    EXPECT_EQ(config->Masks[0][0].Width, 10000);
}

TEST(QuoteConfig, TheReplyIsReadAsGbkWhateverItDeclares)
{
    QString text = stockConfig(QStringLiteral("http://行情.example/{secucode}"), StockPattern);
    // Only the declaration changes; parse still encodes the text as GBK. A reader that believed
    // the declaration would garble the Chinese characters checked below.
    text.replace(QStringLiteral("gb2312"), QStringLiteral("utf-8"));
    const auto config = parse(text);
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->Pattern.contains(QStringLiteral("开盘")));
    EXPECT_EQ(config->QuoteUrl, QStringLiteral("http://行情.example/600000"));
}

TEST(QuoteConfig, FundConfigurationsNeedDataImageDefaultAndHides)
{
    const QString url = QStringLiteral("http://funds.example/{fundcode}.html");
    // A fund has a single chart, named "default", so its pictures and masks are plain lists
    // without a chart index.
    const QString chartText = chart(QStringLiteral("default"),
                                    pictureUrl(QStringLiteral("http://funds.example/{fundcode}.png")),
                                    QStringLiteral("logo"));
    const auto whole = ParseFundQuoteConfig(gbk::encode(fundConfig(url, FundPattern, chartText, mask(QStringLiteral("logo"), 1, 1, 2, 2))),
                                            QStringLiteral("519001"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->QuoteUrl, QStringLiteral("http://funds.example/519001.html"));
    ASSERT_EQ(whole->Pictures.size(), 1);
    EXPECT_EQ(whole->Pictures[0].Address, QStringLiteral("http://funds.example/519001.png"));
    EXPECT_EQ(whole->Masks.size(), 1);
    EXPECT_FALSE(ParseFundQuoteConfig(gbk::encode(fundConfig(url, FundPattern, QString(), QString())), QStringLiteral("519001")));
    // An image part that holds some other child but no "default" is refused.
    EXPECT_FALSE(ParseFundQuoteConfig(gbk::encode(fundConfig(url, FundPattern, QStringLiteral("<other/>"))), QStringLiteral("519001")));
}

TEST(QuotePlaceholders, ValuesAreQuotedForWhereTheyLand)
{
    // The first value contains the second placeholder. If values were put in one after the other
    // without quoting, the inserted {secutype} would be filled in as well.
    const QList<QPair<QString, QString>> values{{QStringLiteral("{secucode}"), QStringLiteral("60/0?x=1&{secutype}")},
                                                {QStringLiteral("{secutype}"), QStringLiteral("sh")}};
    // Every occurrence, case-sensitive; a value never brings a placeholder or a new query key along.
    EXPECT_EQ(ExpandPlaceholders(QStringLiteral("http://h/{secucode}/{secucode}?t={secutype}&c={SECUCODE}"), values,
                                 TTemplateUse::Address),
              QStringLiteral("http://h/60%2F0%3Fx%3D1%26%7Bsecutype%7D/60%2F0%3Fx%3D1%26%7Bsecutype%7D?t=sh&c={SECUCODE}"));
    // In a pattern the value matches itself literally.
    const QString pattern = ExpandPlaceholders(QStringLiteral("code=({secucode})"),
                                               {{QStringLiteral("{secucode}"), QStringLiteral("a.b\\E(")}},
                                               TTemplateUse::Pattern);
    // The value is wrapped in \Q and \E. As it contains \E itself, the quoting is closed there, a
    // backslash and E are matched by \\E, and \Q opens it again for the bracket. The brackets of
    // the template remain a capture group.
    EXPECT_EQ(pattern, QStringLiteral("code=(\\Qa.b\\E\\\\E\\Q(\\E)"));
}

TEST(QuotePlaceholders, OnlyWebAddressesAreKept)
{
    struct Case
    {
        const char *address;
        bool kept;
    };
    // The scheme is compared without regard to case. Besides other schemes, an address with a user
    // name and password, one without a host and a relative one are turned down too.
    for (const Case c : {Case{"http://quotes.example/a", true}, Case{"https://quotes.example/a?b=1", true},
                         Case{"HTTP://quotes.example/", true}, Case{"file:///etc/passwd", false},
                         Case{"ftp://quotes.example/a", false}, Case{"javascript:alert(1)", false},
                         Case{"http://user:pw@quotes.example/", false}, Case{"/relative/path", false},
                         Case{"http:///nohost", false}, Case{"", false}}) {
        SCOPED_TRACE(c.address);
        // A refused address comes back as an empty string, not as an error.
        EXPECT_EQ(!WebAddressOnly(QString::fromLatin1(c.address)).isEmpty(), c.kept);
    }
    // A configuration whose quote address is not http(s) leaves nothing to fetch.
    const auto config = parse(stockConfig(QStringLiteral("file:///tmp/{secucode}"), StockPattern));
    // The document itself is still accepted; only the address in it is dropped.
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->QuoteUrl.isEmpty());
}

} // namespace
} // namespace quote_config_test
