// The Jet functions registered on SQLite, called directly: one expression, one expected value.
#include "TestDb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace functions_test {

namespace {

// One case of the value tests. The expression is pasted after SELECT with no table, so it has to
// work on constants alone. The type of the expected value matters as much as the value, because
// the test picks its comparison by it.
struct FnCase
{
    // Read as UTF-8, since some cases hold Chinese or accented text. Text inside it stands in
    // single quotes as SQL wants, so a double quote belongs to a format such as 'yyyy"年"'.
    const char *expr;
    QVariant expected; // invalid: SQL NULL
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FnCase. Without it a failing case would be shown as the raw bytes of the struct instead of its
// expression.
void PrintTo(const FnCase &c, std::ostream *os) { *os << c.expr; }

// Holds no state: the database is opened in the test body, so each case gets its own connection
// and can't be affected by an earlier one.
class JetFunction : public ::testing::TestWithParam<FnCase>
{
};

// Runs one expression and compares by the type of the expected value: invalid means NULL, a double
// is compared with a tolerance, a text or an integer has to match in both value and type.
TEST_P(JetFunction, Value)
{
    TestDb db;
    QString error;
    const auto rows = db.rows(QStringLiteral("SELECT ") + QString::fromUtf8(GetParam().expr), &error);
    // Checked before the row count, so that an SQL error is reported by its message and not as a
    // wrong number of rows.
    ASSERT_EQ(error, QString());
    // An ASSERT, because the next line indexes the row and has to be kept from running on an empty
    // result.
    ASSERT_EQ(rows.size(), 1);
    const QVariant got = rows[0].value(0);
    const QVariant &want = GetParam().expected;
    // This has to come first: an invalid variant would fall through to the integer branch and be
    // compared as 0. A NULL result is also kept apart from an empty text, which is valid.
    if (!want.isValid()) {
        EXPECT_FALSE(got.isValid()) << got.toString().toStdString();
    } else if (want.typeId() == QMetaType::Double) {
        // Only the value counts here, so jet_sqr(16) with d(4.0) would also pass if it returned
        // the integer 4. The tolerance covers day fractions without an exact binary form, such as
        // 23.5 / 24 in the dateadd case.
        EXPECT_NEAR(got.toDouble(), want.toDouble(), 1e-9) << got.toString().toStdString();
    } else if (want.typeId() == QMetaType::QString) {
        // toString also turns a number into text, so without the type check a jet_cstr(-12) that
        // returned the integer -12 would pass as "-12".
        EXPECT_EQ(got.typeId(), QMetaType::QString) << got.toString().toStdString();
        EXPECT_EQ(got.toString().toStdString(), want.toString().toStdString());
    } else {
        EXPECT_EQ(got.toLongLong(), want.toLongLong()) << got.toString().toStdString();
        // toLongLong gives 1 for the double 1.0 as well, so the value alone doesn't show the
        // storage type. A case written with i() demands a real integer: jet_round(1.005, 2) has to
        // return 1, not 1.0.
        EXPECT_EQ(got.typeId(), QMetaType::LongLong) << got.toString().toStdString();
    }
}

// These three choose the branch taken in the value test. s("") is a valid empty text and differs
// from QVariant(), which stands for NULL.
QVariant s(const char *t) { return QVariant(QString::fromUtf8(t)); }
// The parameter is qlonglong so that the variant holds a LongLong even for small literals, the
// type the integer branch asks for.
QVariant i(qlonglong v) { return QVariant(v); }
// For results with a fraction, or for those where the storage type is left open.
QVariant d(double v) { return QVariant(v); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Dates, JetFunction, ::testing::Values(
    // 2024-01-15 is day 45306, a Monday; 45306.5 is its noon.
    FnCase{"jet_datepart('yyyy', 45306)", i(2024)}, FnCase{"jet_datepart('q', 45306)", i(1)},
    FnCase{"jet_datepart('Q', 45657)", i(4)},     FnCase{"jet_datepart('m', 45306)", i(1)},
    FnCase{"jet_datepart('d', 45306)", i(15)},    FnCase{"jet_datepart('y', 45351)", i(60)},
    FnCase{"jet_datepart('w', 45306)", i(2)},     FnCase{"jet_datepart('w', 45306, 2)", i(1)},
    FnCase{"jet_datepart('ww', 45306)", i(3)},    FnCase{"jet_datepart('h', 45306.5)", i(12)},
    FnCase{"jet_datepart('n', 45306.75 + 1.0/1440)", i(1)},
    FnCase{"jet_datepart('yyyy', '2024-01-15')", i(2024)},
    FnCase{"jet_datepart('m', NULL)", QVariant()},
    FnCase{"jet_year(45306)", i(2024)}, FnCase{"jet_month(45306)", i(1)}, FnCase{"jet_day(45306)", i(15)},
    FnCase{"jet_weekday(45306)", i(2)}, FnCase{"jet_weekday(45291)", i(1)}, FnCase{"jet_hour(45306.5)", i(12)},
    FnCase{"jet_year(-1.25)", i(1899)}, FnCase{"jet_day(-1.25)", i(29)}, FnCase{"jet_hour(-1.25)", i(6)},
    FnCase{"jet_dateadd('m', 1, 45322)", i(45351)},          // 31 Jan + 1 month = 29 Feb
    FnCase{"jet_dateadd('yyyy', 1, 36585)", i(36950)},       // 29 Feb 2000 + 1 year = 28 Feb 2001
    FnCase{"jet_dateadd('q', 1, 45292)", i(45292 + 91)},
    FnCase{"jet_dateadd('d', -1, 45306.5)", d(45305.5)},
    FnCase{"jet_dateadd('ww', 2, 45306)", i(45320)},
    FnCase{"jet_dateadd('h', 12, 45306.5)", i(45307)},
    FnCase{"jet_dateadd('n', -30, 0)", d(-1 - 23.5 / 24)},   // 1899-12-29 23:30
    FnCase{"jet_datediff('d', 45306, 45323)", i(17)},        FnCase{"jet_datediff('d', 45306.9, 45307.1)", i(1)},
    FnCase{"jet_datediff('m', 45322, 45323)", i(1)},         FnCase{"jet_datediff('yyyy', 45291, 45292)", i(1)},
    FnCase{"jet_datediff('q', 45292, 45657)", i(3)},         FnCase{"jet_datediff('ww', 45291, 45306)", i(2)},
    FnCase{"jet_datediff('w', 45291, 45306)", i(2)},         FnCase{"jet_datediff('h', 45306, 45306.5)", i(12)},
    FnCase{"jet_dateserial(2024, 1, 15)", i(45306)},         FnCase{"jet_dateserial(2024, 13, 1)", i(45658)},
    FnCase{"jet_dateserial(2024, 3, 0)", i(45351)},          FnCase{"jet_dateserial(24, 1, 15)", i(45306)},
    FnCase{"jet_timeserial(12, 0, 0)", d(0.5)},
    FnCase{"jet_cdate('2024-01-15')", i(45306)},             FnCase{"jet_cdate('2024/1/15 18:00')", d(45306.75)},
    FnCase{"jet_cdate('1/15/2024')", i(45306)},              FnCase{"jet_cdate('15-Jan-2024')", i(45306)},
    FnCase{"jet_cdate(45306)", i(45306)}, FnCase{"jet_cdate(2958465)", i(2958465)},
    FnCase{"jet_cdate(-657434)", i(-657434)},                    FnCase{"jet_isdate('2024-02-30')", i(0)},
    FnCase{"jet_isdate('2024-02-29')", i(-1)},               FnCase{"jet_date() = CAST(jet_date() AS INTEGER)", i(1)},
    FnCase{"jet_now() >= jet_date()", i(1)}
));

// The meaning of a placeholder depends on its neighbours: 'mm' alone is the month (01), but after
// 'hh:' it is the minutes (12:00). Sections split by semicolons serve positive, negative and zero
// values; the negative section brings its own sign, so -3 with '0;(0)' is (3) without a minus. A
// percent sign multiplies by 100 first: 0.256 becomes 25.6 and then 26%. A text that is no number,
// such as 'abc', comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Format, JetFunction, ::testing::Values(
    FnCase{"jet_format(45306, 'yyyy-mm-dd')", s("2024-01-15")}, FnCase{"jet_format(45306, 'yyyy')", s("2024")},
    FnCase{"jet_format(45306, 'mm')", s("01")},                  FnCase{"jet_format(45306, 'm/d/yy')", s("1/15/24")},
    FnCase{"jet_format(45306, 'yyyy年m月d日')", s("2024年1月15日")},
    FnCase{"jet_format(45306.5, 'yyyy-mm-dd hh:nn:ss')", s("2024-01-15 12:00:00")},
    FnCase{"jet_format(45306.5, 'hh:mm')", s("12:00")},          FnCase{"jet_format(45306, 'q')", s("1")},
    FnCase{"jet_format(45306, 'dddd mmm')", s("Monday Jan")},    FnCase{"jet_format(45306, 'Short Date')", s("2024-01-15")},
    FnCase{"jet_format(45306.25, 'General Date')", s("2024-01-15 06:00:00")},
    FnCase{"jet_format('2024-01-15', 'yyyy\"年\"')", s("2024年")},
    FnCase{"jet_format(1234.5, '0.00')", s("1234.50")},          FnCase{"jet_format(1234.5, '#,##0.00')", s("1,234.50")},
    FnCase{"jet_format(0.256, '0%')", s("26%")},                 FnCase{"jet_format(-1.25, '0.0')", s("-1.3")},
    FnCase{"jet_format(0.5, '#.##')", s(".5")},                  FnCase{"jet_format(-3, '0;(0)')", s("(3)")},
    FnCase{"jet_format(0, '0.0;-0.0;\"zero\"')", s("zero")},     FnCase{"jet_format(7, '000')", s("007")},
    FnCase{"jet_format(1234.567, 'Standard')", s("1,234.57")},   FnCase{"jet_format(12345, '0.00E+00')", s("1.23E+04")},
    FnCase{"jet_format(1.5)", s("1.5")},                         FnCase{"jet_format('abc', '0.00')", s("abc")},
    FnCase{"jet_format(NULL, '0')", QVariant()}
));

// The half is judged on the decimal digits: 2.675 goes to 2.68 because 7 is odd, 1.005 to 1
// because 0 is even. jet_int goes down (-1.5 to -2) while jet_fix cuts towards zero (-1). jet_mod
// rounds its operands first, so 7.6 mod 2 is 8 mod 2 = 0, and its result takes the sign of the
// dividend. Radix values wrap as signed numbers: &H8000 is 32768 - 65536 = -32768, while &H10000
// has five digits and stays 65536.
INSTANTIATE_TEST_SUITE_P(Numbers, JetFunction, ::testing::Values(
    // Jet rounds half to even.
    FnCase{"jet_round(2.5)", i(2)},    FnCase{"jet_round(3.5)", i(4)},        FnCase{"jet_round(-2.5)", i(-2)},
    FnCase{"jet_round(2.675, 2)", d(2.68)}, FnCase{"jet_round(1.005, 2)", i(1)}, FnCase{"jet_round(1.2345, 3)", d(1.234)},
    FnCase{"jet_round(NULL)", QVariant()},
    FnCase{"jet_ccur(0.12345)", d(0.1234)}, FnCase{"jet_ccur(0.12355)", d(0.1236)},
    FnCase{"jet_int(-1.5)", i(-2)},    FnCase{"jet_fix(-1.5)", i(-1)},        FnCase{"jet_int('7.9')", i(7)},
    FnCase{"jet_sgn(-3)", i(-1)},      FnCase{"jet_sgn(0)", i(0)},
    FnCase{"jet_cint(2.5)", i(2)},     FnCase{"jet_cint(3.5)", i(4)},         FnCase{"jet_cint(' 12 ')", i(12)},
    FnCase{"jet_clng(-2.5)", i(-2)},   FnCase{"jet_cdbl('1.5')", d(1.5)},     FnCase{"jet_cbool(5)", i(-1)},
    FnCase{"jet_cbool('False')", i(0)},
    FnCase{"jet_val(' 12 34abc')", i(1234)}, FnCase{"jet_val('abc')", i(0)}, FnCase{"jet_val('1.5e2x')", i(150)},
    FnCase{"jet_val('-3.5')", d(-3.5)},
    // Radix prefixes: four hex digits (six octal) are a 16-bit integer, more a 32-bit one.
    FnCase{"jet_val('&H10')", i(16)}, FnCase{"jet_val('&HFFFF')", i(-1)}, FnCase{"jet_val('&h7fff')", i(32767)},
    FnCase{"jet_val('&H8000')", i(-32768)}, FnCase{"jet_val('&H10000')", i(65536)},
    FnCase{"jet_val('&HFFFFFFFF')", i(-1)}, FnCase{"jet_val('&H7FFFFFFF')", i(2147483647)},
    FnCase{"jet_val('&H1G')", i(1)}, FnCase{"jet_val(' & H 1 0')", i(16)}, FnCase{"jet_val('&H')", i(0)},
    FnCase{"jet_val('&O17')", i(15)}, FnCase{"jet_val('&o177777')", i(-1)}, FnCase{"jet_val('&O200000')", i(65536)},
    FnCase{"jet_val('&O78')", i(7)}, FnCase{"jet_val('&X1')", i(0)}, FnCase{"jet_val('  12abc')", i(12)},
    FnCase{"jet_str(5)", s(" 5")},     FnCase{"jet_str(-5)", s("-5")},
    FnCase{"jet_isnumeric('1.5')", i(-1)}, FnCase{"jet_isnumeric('1.5x')", i(0)},
    FnCase{"jet_mod(7, 3)", i(1)},     FnCase{"jet_mod(-7, 3)", i(-1)},       FnCase{"jet_mod(7.6, 2)", i(0)},
    FnCase{"jet_idiv(7, 2)", i(3)},    FnCase{"jet_idiv(-7, 2)", i(-3)},      FnCase{"jet_pow(2, 10)", i(1024)},
    FnCase{"jet_sqr(16)", d(4.0)},     FnCase{"jet_mod(NULL, 2)", QVariant()}
));

// An integer sum that overflows 64 bits turns into a double instead of wrapping. jet_instr ignores
// case unless its fourth argument is 0, and the position it returns counts from the start of the
// text even when the search starts later: from 4, 'c' is found in 'abcABC' at 6. jet_len of a
// number counts the characters of its text, so 12.5 gives 4. jet_string repeats the first
// character only, or takes a number as a character code: 65 is A.
INSTANTIATE_TEST_SUITE_P(Text, JetFunction, ::testing::Values(
    FnCase{"jet_cstr(1.0)", s("1")},   FnCase{"jet_cstr(0.1)", s("0.1")},     FnCase{"jet_cstr(1e20)", s("1E+20")},
    FnCase{"jet_cstr(-12)", s("-12")}, FnCase{"jet_cstr(NULL)", QVariant()},  FnCase{"jet_cstrdate(45306)", s("2024-01-15")},
    FnCase{"jet_cstrdate(45306.5)", s("2024-01-15 12:00:00")},
    // + of two texts joins them, of two numbers adds, of a number and a text holding a number adds
    FnCase{"jet_add('a', 'b')", s("ab")}, FnCase{"jet_add(1, 2)", i(3)},    FnCase{"jet_add(0.5, 2)", d(2.5)},
    FnCase{"jet_add('1', 2)", i(3)},   FnCase{"jet_add('a', 2)", s("a2")},    FnCase{"jet_add(NULL, 'a')", QVariant()},
    FnCase{"jet_add(9223372036854775807, 1)", d(9223372036854775808.0)},
    // & joins, Null counting as empty
    FnCase{"jet_concat('a', NULL)", s("a")}, FnCase{"jet_concat(NULL, NULL)", QVariant()}, FnCase{"jet_concat(1.5, 'x')", s("1.5x")},
    FnCase{"jet_left('abcdef', 2)", s("ab")}, FnCase{"jet_right('abcdef', 2)", s("ef")}, FnCase{"jet_right('ab', 0)", s("")},
    FnCase{"jet_mid('abcdef', 2, 3)", s("bcd")}, FnCase{"jet_mid('abcdef', 5)", s("ef")}, FnCase{"jet_mid('中文字', 2, 1)", s("文")},
    FnCase{"jet_len('中文')", i(2)},  FnCase{"jet_len(12.5)", i(4)},         FnCase{"jet_len(NULL)", QVariant()},
    FnCase{"jet_instr('abcABC', 'C')", i(3)}, FnCase{"jet_instr(4, 'abcABC', 'c')", i(6)},
    FnCase{"jet_instr(1, 'abcABC', 'C', 0)", i(6)}, FnCase{"jet_instr('abc', 'x')", i(0)},
    FnCase{"jet_ucase('abcäß')", s("ABCÄSS")}, FnCase{"jet_lcase('ÀB')", s("àb")},
    FnCase{"jet_space(3)", s("   ")}, FnCase{"jet_string(3, 'xy')", s("xxx")}, FnCase{"jet_string(2, 65)", s("AA")}
));

// Both wildcard families work side by side: * and % for any run, ? and _ for one character, # for
// one digit. Brackets make a wildcard literal, so '50[%]' matches 50% but not 500. The pattern has
// to cover the whole text, hence 'abc' against 'ab' is 0. A match returns 1 here, not the -1 that
// jet_isnumeric gives for true.
INSTANTIATE_TEST_SUITE_P(Like, JetFunction, ::testing::Values(
    FnCase{"jet_like('aXb', '*x*')", i(1)},  FnCase{"jet_like('aXb', '%X%')", i(1)}, FnCase{"jet_like('ab', 'a?')", i(1)},
    FnCase{"jet_like('ab', 'a_')", i(1)},    FnCase{"jet_like('a1', 'a#')", i(1)},  FnCase{"jet_like('ab', 'a#')", i(0)},
    FnCase{"jet_like('b', '[a-c]')", i(1)},  FnCase{"jet_like('d', '[!a-c]')", i(1)}, FnCase{"jet_like('b', '[!a-c]')", i(0)},
    FnCase{"jet_like('50%', '50[%]')", i(1)}, FnCase{"jet_like('500', '50[%]')", i(0)}, FnCase{"jet_like('[x', '[[]x')", i(1)},
    FnCase{"jet_like('', '*')", i(1)},       FnCase{"jet_like('abc', 'ab')", i(0)},  FnCase{"jet_like('中文ab', '中*B')", i(1)},
    FnCase{"jet_like(NULL, '*')", QVariant()}
));
// clang-format on

TEST(JetFunctionErrors, BadArgumentsFailTheStatement)
{
    // One connection serves the whole list, so this also relies on a failed statement leaving it
    // usable for the next.
    TestDb db;
    // Several values sit just past a limit. 2958466 and -657435 are each one day beyond the dates
    // that the Dates cases accept, 2024 + 9000 years passes 9999, 40000 exceeds the 16-bit maximum
    // of 32767, and nine hex digits don't fit into 32 bits. Division by zero has to be an error
    // too, where SQLite's own / would give NULL.
    for (const char *expr : {"jet_cint(40000)", "jet_cint('abc')", "jet_cdate('x')", "jet_datepart('zz', 1)",
                             "jet_idiv(1, 0)", "jet_round(1, 99)", "jet_dateadd('yyyy', 9000, 45306)",
                             // numbers that are no date: outside 0100-01-01 .. 9999-12-31, or not a number
                             "jet_cdate(1e300)", "jet_cdate(-1e300)", "jet_cdate('1e300')", "jet_cdate(2958466)",
                             "jet_cdate(-657435)",
                             "jet_val('&H123456789')"}) {
        // Declared inside the loop so that a message left by the previous expression can't make
        // this one look like a failure.
        QString error;
        db.rows(QStringLiteral("SELECT ") + QString::fromLatin1(expr), &error);
        EXPECT_FALSE(error.isEmpty()) << expr;
    }
}

TEST(JetFunctionErrors, FirstAndLastAggregates)
{
    TestDb db;
    ASSERT_EQ(db.exec(QStringLiteral("CREATE TABLE x(v); INSERT INTO x VALUES ('a'),('b'),('c');")), QString());
    // The aggregates take the first and last row in the order they are fed, so the order has to
    // come from the inner select. Without GROUP BY the three rows form one group and give one
    // result row.
    const auto rows = db.rows(QStringLiteral("SELECT jet_first(v), jet_last(v) FROM (SELECT v FROM x ORDER BY v)"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0).toString(), QStringLiteral("a"));
    EXPECT_EQ(rows[0].value(1).toString(), QStringLiteral("c"));
    // An aggregate without GROUP BY still returns one row when no input row matches. jet_first
    // then has to finish without having seen a value, and gives NULL.
    const auto none = db.rows(QStringLiteral("SELECT jet_first(v) FROM x WHERE 0"));
    EXPECT_FALSE(none.value(0).value(0).isValid());
}

// A null connection has to be reported by the return value, not by a crash.
TEST(JetFunctionErrors, RegisterOnNullConnection) { EXPECT_FALSE(jet::registerFunctions(nullptr)); }

} // namespace
} // namespace functions_test
