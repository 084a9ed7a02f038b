// Reading a quote page with the configured pattern: named groups, the derived change and percent,
// fund dates, and patterns or pages that must fail without holding the worker.
#include "QuoteService.h"

#include "QuotePattern.h"

#include "Gbk.h"

#include <gtest/gtest.h>

namespace quote_pattern_test {

using namespace market;
using namespace quotetest;

namespace {

QString money(Currency Value) { return Value.toString(4); }

TEST(QuotePattern, StockPagesGiveTheGroupsAndTheDerivedValues)
{
    struct Case
    {
        const char *name;
        QString pattern;
        QString page;
        bool ok;
        const char *open, *close, *price, *high, *low, *change, *percent;
    };
    const QString noMax = QString(StockPattern).replace(QStringLiteral("(?<max>[0-9.]*)"), QStringLiteral("[0-9.]*"));
    const Case cases[] = {
        {"all groups", StockPattern, stockPage("10.00", "10.00", "10.50", "10.80", "9.90"), true, "10.0000", "10.0000",
         "10.5000", "10.8000", "9.9000", "0.5000", "5.00%"},
        {"no max group", noMax, stockPage("10", "10", "9.5", "11", "9"), true, "10.0000", "10.0000", "9.5000", "0.0000",
         "9.0000", "-0.5000", "-5.00%"},
        {"no match", StockPattern, QStringLiteral("<html>维护中</html>"), true, "0.0000", "0.0000", "0.0000", "0.0000",
         "0.0000", "0.0000", "0.00%"},
        {"price 0 keeps the close", StockPattern, stockPage("10", "12.34", "0", "11", "9"), true, "0.0000", "12.3400",
         "0.0000", "0.0000", "0.0000", "0.0000", "0.00%"},
        {"price 0 on a close of 0", StockPattern, stockPage("1", "0", "0.0", "1", "1"), true, "0.0000", "0.0000",
         "0.0000", "0.0000", "0.0000", "0.0000", "0.00%"},
        {"a change on a close of 0", StockPattern, stockPage("1", "0", "1.5", "1", "1"), false, "", "", "", "", "", "",
         ""},
        {"half to even, down", StockPattern, stockPage("100", "100", "100.125", "1", "1"), true, "100.0000", "100.0000",
         "100.1250", "1.0000", "1.0000", "0.1250", "0.12%"},
        {"half to even, up", StockPattern, stockPage("100", "100", "100.135", "1", "1"), true, "100.0000", "100.0000",
         "100.1350", "1.0000", "1.0000", "0.1350", "0.14%"},
        {"thousands in the percent", StockPattern, stockPage("1", "0.01", "123.4567", "1", "1"), true, "1.0000", "0.0100",
         "123.4567", "1.0000", "1.0000", "123.4467", "1,234,467.00%"},
        {"no number", StockPattern, stockPage("", "4", "5", "..", "1.2.3"), true, "0.0000", "4.0000", "5.0000", "0.0000",
         "0.0000", "1.0000", "25.00%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TQuotePattern pattern(c.pattern);
        ASSERT_TRUE(pattern.IsValid());
        TStockPriceRec quote;
        const bool ok = ParseStockQuote(pattern, gbk::encode(c.page), quote);
        EXPECT_EQ(ok, c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(money(quote.OpeningPrice), QLatin1String(c.open));
        EXPECT_EQ(money(quote.PreviousClose), QLatin1String(c.close));
        EXPECT_EQ(money(quote.Price), QLatin1String(c.price));
        EXPECT_EQ(money(quote.High), QLatin1String(c.high));
        EXPECT_EQ(money(quote.Low), QLatin1String(c.low));
        EXPECT_EQ(money(quote.Change), QLatin1String(c.change));
        if (*c.percent) {
            EXPECT_EQ(quote.ChangePercent, QLatin1String(c.percent));
        }
    }
}

TEST(QuotePattern, PercentRoundsHalfToEvenExactly)
{
    struct Case
    {
        qint64 change, close;
        const char *text;
        bool ok;
    };
    for (const Case c : {Case{1250, 1000000, "0.12%", true}, Case{1350, 1000000, "0.14%", true},
                         Case{-1250, 1000000, "-0.12%", true}, Case{-1350, 1000000, "-0.14%", true},
                         Case{1251, 1000000, "0.13%", true}, Case{0, 0, "0.00%", true}, Case{1, 0, "", false},
                         Case{10000, 30000, "33.33%", true}, Case{20000, 30000, "66.67%", true}}) {
        SCOPED_TRACE(c.change);
        QString text;
        EXPECT_EQ(ChangePercentText(Currency::fromRaw(c.change), Currency::fromRaw(c.close), text), c.ok);
        if (c.ok) {
            EXPECT_EQ(text, QLatin1String(c.text));
        }
    }
}

TEST(QuotePattern, FundPagesGiveTheDateAndNetValues)
{
    struct Case
    {
        const char *name;
        QString page;
        const char *date, *net, *accum;
    };
    const Case cases[] = {
        {"date and time", fundPage("2024-03-01 15:00", "1.2345", "3.1"), "2024-03-01", "1.2345", "3.1000"},
        {"date alone", fundPage("2024-3-1", "1.23456", "2"), "2024-03-01", "1.2346", "2.0000"},
        {"unreadable date", fundPage("昨天", "1", "1"), "1899-12-30", "1.0000", "1.0000"},
        {"no match", QStringLiteral("nothing"), "1899-12-30", "0.0000", "0.0000"},
    };
    const TQuotePattern pattern(FundPattern);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFundQuote quote;
        ASSERT_TRUE(ParseFundQuote(pattern, gbk::encode(c.page), quote));
        EXPECT_EQ(jetdate::toDate(quote.Date).toString(QStringLiteral("yyyy-MM-dd")), QLatin1String(c.date));
        EXPECT_EQ(money(quote.NetWorth), QLatin1String(c.net));
        EXPECT_EQ(money(quote.AccumulationNetWorth), QLatin1String(c.accum));
    }
}

TEST(QuotePattern, PageAndPatternAreMatchedAsGbkBytes)
{
    // "." matches one byte: a double-byte character takes two.
    const TQuotePattern pattern(QStringLiteral("价(?<price>..)元"));
    QHash<QString, QString> groups;
    ASSERT_EQ(pattern.Match(gbk::encode(QStringLiteral("现价格元")), groups), TQuotePattern::TResult::Matched);
    EXPECT_EQ(groups.value(QStringLiteral("price")), QStringLiteral("格"));
    // Without options: case-sensitive, "." stops at a line break.
    const TQuotePattern cased(QStringLiteral("PRICE(?<price>.*)"));
    EXPECT_EQ(cased.Match("price=1", groups), TQuotePattern::TResult::NoMatch);
    ASSERT_EQ(cased.Match("PRICE=1\nrest", groups), TQuotePattern::TResult::Matched);
    EXPECT_EQ(groups.value(QStringLiteral("price")), QStringLiteral("=1"));
}

TEST(QuotePattern, HostilePatternsAndPagesFailWithoutHanging)
{
    // Backtracking without end on a page of 1 MB: the match limit ends it as a failure.
    const QByteArray page(1000000, 'a');
    for (const char *text : {"(?<price>(a|aa)+)\\W", "(?<price>(a*)*)\\d", "(?<price>(?:a|a)+)[^a]"}) {
        SCOPED_TRACE(text);
        const TQuotePattern pattern{QString::fromLatin1(text)};
        ASSERT_TRUE(pattern.IsValid());
        TStockPriceRec quote;
        EXPECT_FALSE(ParseStockQuote(pattern, page, quote));
    }
    // Short runs: each start position stays under the per-position limit, but all of them together
    // would take long; the budget of the whole search ends it as a failure.
    QByteArray runs;
    for (int i = 0; i < 200; ++i)
        runs += QByteArray(16, 'a') + ' ';
    QHash<QString, QString> groups;
    const TQuotePattern slow(QStringLiteral("(?<price>(a|aa)+)\\d"));
    EXPECT_EQ(slow.Match(runs, groups), TQuotePattern::TResult::Failed);
    TStockPriceRec slowQuote;
    EXPECT_FALSE(ParseStockQuote(slow, runs, slowQuote));
    // An ordinary pattern over a page of the greatest size still reads it.
    QByteArray big;
    while (big.size() < TQuotePattern::MaxPageBytes - 300)
        big += "<td>abc</td><td>12.5</td>\n";
    big += gbk::encode(stockPage("10", "10", "10.5", "11", "9.8"));
    for (const QString &text : {StockPattern, QStringLiteral(".*?") + StockPattern}) {
        const TQuotePattern ordinary(text);
        TStockPriceRec quote;
        ASSERT_TRUE(ParseStockQuote(ordinary, big, quote)) << text.toStdString();
        EXPECT_EQ(quote.Price.toString(2), QStringLiteral("10.50"));
    }
    // A pattern that does not compile fails every parse; a page over the limit is not read.
    const TQuotePattern broken(QStringLiteral("(?<price>[0-9"));
    EXPECT_FALSE(broken.IsValid());
    TStockPriceRec quote;
    EXPECT_FALSE(ParseStockQuote(broken, "1", quote));
    const TQuotePattern plain(QStringLiteral("(?<price>[0-9]+)"));
    EXPECT_FALSE(ParseStockQuote(plain, QByteArray(TQuotePattern::MaxPageBytes + 1, '1'), quote));
    EXPECT_TRUE(ParseStockQuote(plain, QByteArray(TQuotePattern::MaxPageBytes, '1').replace(0, 1, "x"), quote));
}

// A pattern that spends long on few steps: each repeat of the group runs over 60,000 bytes in one
// step, and on a page of 1 MB of letters every start position tries all eight repeats in vain.
const char *const LongSteps = "(?i)(?<price>(?:.{60000}){1,8})(?:Z|\\d)";

TEST(QuotePattern, BackReferencesAreRefusedWhenThePatternIsCompiled)
{
    // One back-reference compares a group of any length in one step: these ran for 18 s and
    // 5 minutes on a page of 1 MB within the budget of steps.
    const QByteArray page(TQuotePattern::MaxPageBytes, 'a');
    for (const char *text : {"(?i)(?<price>.{1,60000})\\1(?:Z|\\d)", "(?i)(?<price>(?:.{60000}){1,8})\\1(?:Z|\\d)",
                             "(?<price>a+)\\k<price>", "(?<price>a+)(?P=price)", "(?<price>a+)\\g{-1}",
                             "(?<price>a+)\\g1", "(?<price>a+)b|\\1"}) {
        SCOPED_TRACE(text);
        const TQuotePattern pattern{QString::fromLatin1(text)};
        EXPECT_FALSE(pattern.IsValid());
        QHash<QString, QString> groups;
        TQuotePattern::TFailure why = TQuotePattern::TFailure::None;
        EXPECT_EQ(pattern.Match(page, groups, TQuotePattern::DeadlineMs, &why), TQuotePattern::TResult::Failed);
        EXPECT_EQ(why, TQuotePattern::TFailure::Invalid);
        TStockPriceRec quote;
        EXPECT_FALSE(ParseStockQuote(pattern, page, quote));
    }
    // Without the reference the same pattern compiles, and a group of a given number is no reference.
    EXPECT_TRUE(TQuotePattern(QStringLiteral("(?i)(?<price>.{1,60000})(?:Z|\\d)")).IsValid());
    EXPECT_TRUE(TQuotePattern(QStringLiteral("(?<price>[0-9]{1,3})\\d")).IsValid());
}

TEST(QuotePattern, ASearchOfLongStepsEndsAtItsDeadline)
{
    const QByteArray page(TQuotePattern::MaxPageBytes, 'a');
    const TQuotePattern pattern{QString::fromLatin1(LongSteps)};
    ASSERT_TRUE(pattern.IsValid());
    QHash<QString, QString> groups;
    TQuotePattern::TFailure why = TQuotePattern::TFailure::None;
    EXPECT_EQ(pattern.Match(page, groups, 20, &why), TQuotePattern::TResult::Failed);
    EXPECT_EQ(why, TQuotePattern::TFailure::Deadline);
    // The fetch's own search is bounded the same way, with the budget of steps far from spent.
    EXPECT_EQ(pattern.Match(page, groups, TQuotePattern::DeadlineMs, &why), TQuotePattern::TResult::Failed);
    EXPECT_EQ(why, TQuotePattern::TFailure::Deadline);
    TStockPriceRec quote;
    EXPECT_FALSE(ParseStockQuote(pattern, page, quote));
    // A short page is read whole under the same deadline.
    const QByteArray shortPage = QByteArray(60000, 'a') + '7';
    ASSERT_EQ(pattern.Match(shortPage, groups, TQuotePattern::DeadlineMs, &why), TQuotePattern::TResult::Matched);
    EXPECT_EQ(groups.value(QStringLiteral("price")).size(), 60000);
    EXPECT_EQ(why, TQuotePattern::TFailure::None);
}

} // namespace
} // namespace quote_pattern_test
