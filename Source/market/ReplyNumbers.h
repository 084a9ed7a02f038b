#pragma once
// Numbers in the web service's replies, read exactly from their decimal text: no exponent, no
// thousands separator, no second point. Money and rates become ten-thousandths without passing
// through floating point (1.38 is 13800).
#include <QString>
#include <QtGlobal>

namespace market {

// "12", "-0.5", "2.25"; not "1e3", "12.3.4", ".5", "1,000" or "".
bool IsPlainDecimal(const QString &Text);
// The text (trimmed) as ten-thousandths, more places rounded half to even; false when it is no
// plain decimal or out of range.
bool ReadTenThousandths(const QString &Text, qint64 &Value);
// A whole number of at most nine digits, with an optional sign.
bool ReadWholeNumber(const QString &Text, int &Value);
// Letters and digits of ASCII only, Min to Max of them.
bool IsAsciiCode(const QString &Text, int Min, int Max);

} // namespace market
