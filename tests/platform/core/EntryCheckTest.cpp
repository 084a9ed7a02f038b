/*
 * Checks the step from typed text to a number, amount, count or date. ReadNumber answers only yes
 * or no, while the Check functions return the message for the user, where an empty string means
 * accepted, and write the value through their last argument. The label passed in opens or
 * completes that message, so the tests compare whole sentences. Outputs are preset to a value no
 * case expects where the test must tell a written result from an untouched one.
 */
#include "EntryCheck.h"

#include <gtest/gtest.h>

namespace entry_check_test {

using entrycheck::TSign;

TEST(EntryCheck, NumbersAreReadAsPeopleWriteThem)
{
    struct Case { const char *text; double value; };
    const Case good[] = {{"0", 0}, {"12", 12}, {"-5", -5}, {"+7.5", 7.5}, {" 1,234.50 ", 1234.5},
                         {"1,234,567.5", 1234567.5}, {"-12,345.6", -12345.6}, {"999,999", 999999}, {".5", 0.5}, {"5.", 5},
                         {"12345678901234567890", 12345678901234567890.0}};
    for (const auto &c : good) {
        // No good case equals -1, so a call that returns true without writing the value fails the
        // comparison below.
        double v = -1;
        EXPECT_TRUE(entrycheck::ReadNumber(QString::fromLatin1(c.text), v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    // What QString::toDouble takes but a user never means, and what is no number at all.
    for (const char *bad : {"", "  ", "nan", "NaN", "inf", "-inf", "Infinity", "1e309", "1e5", "0x10", "abc", "1 2",
                            "12a", "-", ".", "1.2.3", "1,2.3,4", "--5", "１２", "1,",
                            // A group separator stands only every three digits from the point.
                            "12,34.5", "-12,3.45", "1234,567", ",123", "1,23", "1,2345", "1,234,56", "1,234.567,8"}) {
        // The list holds full-width digits, which need fromUtf8: read as Latin-1 they would turn
        // into other characters and no longer test digits at all.
        double v = 0;
        EXPECT_FALSE(entrycheck::ReadNumber(QString::fromUtf8(bad), v)) << bad;
    }
}

TEST(EntryCheck, AmountsAreCheckedForPresenceNumberRangeAndSign)
{
    // An empty message marks an accepted text, and only then is raw compared; the 0 in the refused
    // rows is a filler. Raw counts ten-thousandths, so 100.10 is 1001000.
    struct Case { const char *text; TSign sign; qint64 raw; const char *message; };
    const Case cases[] = {
        {"100.10", TSign::Positive, 1001000, ""},
        {"0.0001", TSign::Positive, 1, ""},
        {"999,999,999,999.99", TSign::Any, 9999999999999900LL, ""},
        {"-999999999999.99", TSign::Any, -9999999999999900LL, ""},
        {"0", TSign::NotNegative, 0, ""},
        {"", TSign::Any, 0, "请输入金额。"},
        {"   ", TSign::Any, 0, "请输入金额。"},
        {"abc", TSign::Any, 0, "金额必须是数字，请重新输入。"},
        {"nan", TSign::Any, 0, "金额必须是数字，请重新输入。"},
        {"inf", TSign::Any, 0, "金额必须是数字，请重新输入。"},
        {"1e309", TSign::Any, 0, "金额必须是数字，请重新输入。"},
        {"0x10", TSign::Any, 0, "金额必须是数字，请重新输入。"},
        {"1000000000000", TSign::Any, 0, "金额超出了允许的范围（绝对值不能超过 999,999,999,999.99）。"},
        {"12345678901234567890", TSign::Any, 0, "金额超出了允许的范围（绝对值不能超过 999,999,999,999.99）。"},
        {"-12345678901234567890", TSign::Any, 0, "金额超出了允许的范围（绝对值不能超过 999,999,999,999.99）。"},
        {"-5", TSign::NotNegative, 0, "金额不能是负数。"},
        {"-5", TSign::Positive, 0, "金额必须大于零。"},
        {"0.00", TSign::Positive, 0, "金额必须大于零。"},
    };
    for (const auto &c : cases) {
        // -77 matches no accepted case, so it shows both a missing write on success and a stray
        // write on refusal.
        Currency out = Currency::fromRaw(-77);
        const QString message = entrycheck::CheckAmount(QString::fromLatin1(c.text), QStringLiteral("金额"), c.sign, out);
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.text;
        EXPECT_EQ(out.raw, message.isEmpty() ? c.raw : -77) << c.text; // nothing written on a refusal
    }
}

TEST(EntryCheck, NumbersAndCountsKeepTheirRange)
{
    double rate = -1;
    EXPECT_EQ(entrycheck::CheckNumber(QStringLiteral("3.5"), QStringLiteral("费率"), 0, 100, rate), QString());
    EXPECT_DOUBLE_EQ(rate, 3.5);
    // Infinity is refused as no number, before the range matters; 101 is a number and gets the
    // range message instead.
    EXPECT_EQ(entrycheck::CheckNumber(QStringLiteral("inf"), QStringLiteral("费率"), 0, 100, rate),
              QStringLiteral("费率必须是数字，请重新输入。"));
    EXPECT_EQ(entrycheck::CheckNumber(QStringLiteral("101"), QStringLiteral("费率"), 0, 100, rate),
              QStringLiteral("费率必须在 0 到 100 之间。"));
    qint64 shares = 0;
    // A fraction is refused, not rounded to 950 or cut to 949, so a count is never changed
    // silently.
    EXPECT_EQ(entrycheck::CheckWhole(QStringLiteral("949.56"), QStringLiteral("数量"), 1, 1000000000, shares),
              QStringLiteral("数量必须是整数。"));
    EXPECT_EQ(entrycheck::CheckWhole(QStringLiteral("1,000"), QStringLiteral("数量"), 1, 1000000000, shares), QString());
    EXPECT_EQ(shares, 1000);
}

TEST(EntryCheck, DatesMustExistInTheBooksRange)
{
    TDateTime d = 0;
    EXPECT_EQ(entrycheck::CheckDate(QStringLiteral("2024-02-29"), QStringLiteral("日期"), d), QString());
    EXPECT_EQ(jetdate::formatDate(d), QStringLiteral("2024-02-29"));
    for (const char *bad : {"2024-02-30", "0000-00-00", "abc", "2023-13-01", "3000-01-01", "1800-01-01"}) {
        TDateTime out = 5;
        // The message quotes the text as typed. 3000-01-01 and 1800-01-01 are real calendar days,
        // yet they get the same refusal as text that is no date.
        EXPECT_EQ(entrycheck::CheckDate(QString::fromLatin1(bad), QStringLiteral("日期"), out),
                  QStringLiteral("日期“%1”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。").arg(QLatin1String(bad)))
            << bad;
        EXPECT_EQ(out, 5) << bad;
    }
    // Empty input gets its own request for a date, as there is no text to quote.
    EXPECT_EQ(entrycheck::CheckDate(QString(), QStringLiteral("日期"), d), QStringLiteral("请输入日期。"));
}
} // namespace entry_check_test
