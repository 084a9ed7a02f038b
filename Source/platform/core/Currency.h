#pragma once
// Money, prices and quantities: a signed 64-bit count of ten-thousandths (four decimal places),
// the in-memory form of the book's currency columns.
#include <QString>
#include <QtGlobal>
#include <compare>

struct Currency
{
    qint64 raw = 0; // ten-thousandths

    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(qint64 tenThousandths) { Currency c; c.raw = tenThousandths; return c; }
    static constexpr Currency fromUnits(qint64 units) { return fromRaw(units * Scale); }
    // Rounds half to even at the fourth decimal, as the book's currency columns do.
    static Currency fromDouble(double units);

    double toDouble() const { return static_cast<double>(raw) / Scale; }

    // Text with a '.' and the given number of decimals (0 to 4), rounded half away from zero:
    // "-12.3400" with 4, "-12.34" with 2. No thousands separators.
    QString toString(int decimals = 4) const;
    // Reads "-12.34", "12", "+0.0001", " 1,234.5 " (commas ignored). More than four decimals are
    // rounded half to even. False on anything else, or out of range.
    static bool parse(const QString &text, Currency &out);

    constexpr auto operator<=>(const Currency &) const = default;
    constexpr Currency operator-() const { return fromRaw(-raw); }
    constexpr Currency operator+(Currency o) const { return fromRaw(raw + o.raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(raw - o.raw); }
    Currency &operator+=(Currency o) { raw += o.raw; return *this; }
    Currency &operator-=(Currency o) { raw -= o.raw; return *this; }
    constexpr bool isZero() const { return raw == 0; }
};
