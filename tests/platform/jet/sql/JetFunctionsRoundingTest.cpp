// Round, CCur and Format's digit placeholders round the number as Jet shows it (15 significant
// digits), also for amounts of several hundred thousand where the binary value of a half cent lies
// on either side of the half.
#include "TestDb.h"

#include <gtest/gtest.h>

namespace jet_functions_rounding_test {

namespace {

struct RoundCase
{
    const char *expr;
    const char *expected; // the result as text
};

void PrintTo(const RoundCase &c, std::ostream *os) { *os << c.expr; }

class JetDecimalRounding : public ::testing::TestWithParam<RoundCase>
{
};

TEST_P(JetDecimalRounding, RoundsTheShownDigits)
{
    TestDb db;
    QString error;
    // CAST to text: 600857.58 and 600857.57 differ in the last bits only.
    const QString sql = QStringLiteral("SELECT CAST(%1 AS TEXT)").arg(QString::fromUtf8(GetParam().expr));
    const auto rows = db.rows(sql, &error);
    ASSERT_EQ(error, QString());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0).toString().toStdString(), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(LargeAmounts, JetDecimalRounding, ::testing::Values(
    // Round: half to even, whichever side of the half the binary value lies
    RoundCase{"jet_round(600857.575, 2)", "600857.58"},   RoundCase{"jet_round(565471.305, 2)", "565471.3"},
    RoundCase{"jet_round(69085943.695, 2)", "69085943.7"}, RoundCase{"jet_round(-600857.575, 2)", "-600857.58"},
    RoundCase{"jet_round(297339.345, 2)", "297339.34"},   RoundCase{"jet_round(297339.3451, 2)", "297339.35"},
    RoundCase{"jet_round(2.675, 2)", "2.68"},             RoundCase{"jet_round(0.0049, 2)", "0"},
    RoundCase{"jet_round(123456789.125, 2)", "123456789.12"},
    // CCur keeps four places the same way
    RoundCase{"jet_ccur(123456.78905)", "123456.789"},  RoundCase{"jet_ccur(123456.78915)", "123456.7892"},
    // Format rounds half away from zero
    RoundCase{"jet_format(297339.345, '0.00')", "297339.35"},
    RoundCase{"jet_format(83837444.865, '#,##0.00')", "83,837,444.87"},
    RoundCase{"jet_format(-605632.825, '0.00')", "-605632.83"},
    RoundCase{"jet_format(605632.824, '0.00')", "605632.82"},
    RoundCase{"jet_format(1234567.5, '0')", "1234568"},
    RoundCase{"jet_format(0.285, '0.00')", "0.29"}
));
// clang-format on

} // namespace
} // namespace jet_functions_rounding_test
