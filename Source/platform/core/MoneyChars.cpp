/*
 * Formats with integer arithmetic alone, straight into the caller's buffer.
 */
#include "MoneyChars.h"

#include <charconv>

int MoneyChars(Currency Value, char *Out)
{
    // Negating as unsigned is defined even for the lowest raw value, where signed negation would
    // overflow.
    const quint64 magnitude = Value.raw < 0 ? 0 - static_cast<quint64>(Value.raw) : static_cast<quint64>(Value.raw);
    char *p = Out;
    if (Value.raw < 0)
        *p++ = '-';
    p = std::to_chars(p, p + 21, magnitude / Currency::Scale).ptr;
    unsigned fraction = unsigned(magnitude % Currency::Scale);
    if (fraction != 0) {
        int digits = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        *p++ = '.';
        // Filling from the right restores leading zeros: fraction 5 with 4 digits gives ".0005".
        for (int i = digits - 1; i >= 0; --i) {
            p[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
        p += digits;
    }
    return int(p - Out);
}
