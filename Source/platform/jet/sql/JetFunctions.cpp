// The Jet functions that translated statements call (jet_iif is not among them: iif becomes CASE).
#include "JetCalendar.h"
#include "JetFunctions.h"
#include "JetLexer.h"
#include "JetSql.h"

#include <QDateTime>
#include <QTime>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace jet::detail {

// --------------------------------------------------------------------------------------------
// Numbers as text, the way Jet shows them

QString numberText(double v)
{
    // Infinity and NaN go straight to Qt's own spelling, because the cast to qint64 further down
    // is only defined for finite values.
    if (!std::isfinite(v))
        return QString::number(v);
    // Whole numbers below 1e15 are printed through an integer, so they never get an exponent or a
    // decimal point; this also turns -0.0 into "0". From 1e15 on the 15 digits below no longer
    // cover them and they appear as 1E+15.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    // Fifteen significant digits hide the binary remainder of a double: 0.1 + 0.2 comes out as
    // 0.3, not 0.30000000000000004.
    QString s = QString::number(v, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // 1e+20 -> 1E+20, 1e-07 -> 1E-07 as VBA writes them
        s[e] = QLatin1Char('E');
    }
    return s;
}

bool parseNumberText(QStringView text, double &out)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Only plain decimal numbers: sign, digits, point, exponent.
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (t[i] == u'+' || t[i] == u'-')
        ++i;
    bool digits = false;
    // isDigit also accepts the decimal digits of other scripts, so the bound of 128 restricts the
    // scan to ASCII 0-9. The same test guards the fraction and the exponent.
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    // At least one digit is needed on either side of the point: "5." and ".5" go on, while "-" and
    // "." stop here.
    if (!digits)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        bool expDigits = false;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            ++i;
            expDigits = true;
        }
        if (!expDigits)
            return false;
    }
    // The whole text has to be used up, so "12abc" is no number here; fnVal is the function that
    // accepts a leading number.
    if (i != n)
        return false;
    bool ok = false;
    out = t.toString().toDouble(&ok);
    return ok;
}

namespace {

// Rounds v at the given decimal places on its decimal form (15 significant digits, as Jet shows
// the number), so that 600857.575 is a half like 2.675 is, whatever the binary value beneath.
// Halves go to the even neighbour or away from zero.
double decimalRound(double v, int places, bool halfEven)
{
    // Zero is returned as it came, which keeps its sign, and non-finite values have no digits to
    // work on.
    if (!std::isfinite(v) || v == 0)
        return v;
    // A negative count does not round to tens or hundreds; it rounds to a whole number, whatever
    // halfEven says.
    if (places < 0)
        return std::nearbyint(v);
    // "d.dddddddddddddde+XX": the 15 digits D and exponent E, v = D * 10^(E - 14).
    const QByteArray text = QByteArray::number(std::fabs(v), 'e', 14);
    // One digit, the point and 14 decimals put the 'e' at index 16. The fixed slices below depend
    // on that position, so any other layout returns v unrounded.
    const qsizetype e = text.indexOf('e');
    if (e != 16)
        return v;
    const int exponent = text.mid(e + 1).toInt();
    // Dropping the point gives a 15-digit integer. For 2.675 at 2 places it is 267500000000000
    // with exponent 0, so shift is -12, unit is 10^12, q is 267 and rem is exactly half of unit.
    // As 267 is odd, both modes give 2.68; 2.665 gives 2.66 with halfEven and 2.67 without.
    const qint64 mantissa = (text.left(1) + text.mid(2, 14)).toLongLong();
    const int shift = exponent - 14 + places; // v * 10^places = D * 10^shift
    if (shift >= 0)
        return v; // no digits beyond the places asked for
    // This bound also keeps unit at 10^15 or less, so that neither unit nor rem * 2 overflows. A
    // shift of exactly -15 must still go on: 0.005 at 2 places is half a unit there and becomes
    // 0.01 when halves go away from zero.
    if (shift < -15)
        return v > 0 ? 0.0 : -0.0; // below a tenth of the last place
    qint64 unit = 1;
    for (int k = 0; k < -shift; ++k)
        unit *= 10;
    qint64 q = mantissa / unit;
    const qint64 rem = mantissa % unit;
    if (rem * 2 > unit || (rem * 2 == unit && (!halfEven || q % 2 != 0)))
        ++q;
    double r = double(q);
    // Powers of ten up to 10^22 are exact doubles, so one division of the exact q gives the double
    // nearest to the decimal result. Multiplying by 10^-places would add the error of that inexact
    // factor.
    if (places <= 22)
        r /= std::pow(10.0, places);
    else
        r *= std::pow(10.0, -places);
    return v < 0 ? -r : r;
}

} // namespace

// With no decimal places the binary value is rounded directly, and nearbyint under the default
// rounding mode sends halves to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Only a
// positive count of places takes the route over the decimal form.
double bankersRound(double v, int places)
{
    if (places <= 0)
        return std::isfinite(v) ? std::nearbyint(v) : v;
    return decimalRound(v, places, true);
}

// Format's rounding: half away from zero on the decimal form.
double formatRound(double v, int places) { return decimalRound(v, places, false); }

} // namespace jet::detail

namespace {

using namespace jet::detail;

// The text has to be fetched before the byte count: sqlite3_value_text may convert the value, and
// sqlite3_value_bytes then reports the length of that converted form. NULL gives a null pointer
// with length 0 and so an empty string.
QString valueText(sqlite3_value *v)
{
    const unsigned char *p = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    return QString::fromUtf8(reinterpret_cast<const char *>(p), n);
}

// SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because utf8 is destroyed when
// this function returns.
void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Hands whole results back as INTEGER, so 2.0 * 3 arrives as 6 and a later jet_add can use its
// exact integer path. The limit 9.2e18 lies just below 2^63, where the cast would stop being
// defined.
void resultNumber(sqlite3_context *ctx, double v)
{
    if (v == std::trunc(v) && std::fabs(v) < 9.2e18)
        sqlite3_result_int64(ctx, sqlite3_int64(v));
    else
        sqlite3_result_double(ctx, v);
}

bool isNull(sqlite3_value *v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// A number, from a numeric value or from text that holds one.
bool argNumber(sqlite3_value *v, double &out)
{
    // NULL and BLOB are both refused here. Functions that answer NULL with NULL therefore have to
    // test isNull first, or the caller would see a mismatch error instead. Integers beyond 2^53
    // lose their last digits on the way to double.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = double(sqlite3_value_int64(v));
        return true;
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT:
        return parseNumberText(valueText(v), out);
    default:
        return false;
    }
}

// A date value, from a number or from text that holds a date (or a number).
bool argDate(sqlite3_value *v, double &out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT: {
        const QString s = valueText(v);
        // The date reading is tried first, so it wins for a text that both readers would accept.
        // No range is checked for plain numbers; that is left to splitDateValue in the callers.
        return parseDateText(s, out) || parseNumberText(s, out);
    }
    default:
        return false;
    }
}

// Integers are printed directly and not through numberText, so all 64 bits survive. NULL becomes
// an empty string, which fnConcat relies on when only one side is NULL.
QString argTextForm(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(v));
    case SQLITE_NULL:
        return QString();
    default:
        return valueText(v);
    }
}

// Sets the error as the function's result and returns nothing, which lets the callers leave with
// "return mismatch(ctx);". The -1 tells SQLite to read the message up to its terminating zero.
void mismatch(sqlite3_context *ctx) { sqlite3_result_error(ctx, "Data type mismatch in criteria expression.", -1); }

// A BLOB counts as text, and valueText then reads its bytes as UTF-8. argNumber does not follow
// this, so a BLOB added to a number in fnAdd ends up joined as text.
bool isTextual(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_TEXT || t == SQLITE_BLOB;
}

// --------------------------------------------------------------------------------------------
// Operators

// a + b: Jet adds numbers and joins texts; a number and a text holding a number are added.
void fnAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *a = argv[0], *b = argv[1];
    if (isNull(a) || isNull(b)) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool ta = isTextual(a), tb = isTextual(b);
    if (!ta && !tb) {
        // Two integers are added exactly. Only when the sum leaves 64 bits does the code fall
        // through to the addition in double, which loses low digits but keeps the magnitude.
        if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
            sqlite3_int64 r;
            if (!__builtin_add_overflow(sqlite3_value_int64(a), sqlite3_value_int64(b), &r)) {
                sqlite3_result_int64(ctx, r);
                return;
            }
        }
        sqlite3_result_double(ctx, sqlite3_value_double(a) + sqlite3_value_double(b));
        return;
    }
    // Two texts are joined even when both hold numbers: "1" + "2" is "12". This must come before
    // the numeric attempt below, which would make it 3.
    if (ta && tb) {
        resultText(ctx, valueText(a) + valueText(b));
        return;
    }
    double x, y;
    // Exactly one side is textual here. "5" + 3 gives 8, and if the text holds no number, as in
    // "abc" + 3, the result is the joined "abc3".
    if (argNumber(a, x) && argNumber(b, y)) {
        resultNumber(ctx, x + y);
        return;
    }
    resultText(ctx, argTextForm(a) + argTextForm(b));
}

// a & b: text join, Null counting as "" unless both are Null.
void fnConcat(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) && isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, argTextForm(argv[0]) + argTextForm(argv[1]));
}

void fnMod(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double a, b;
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[0], a) || !argNumber(argv[1], b))
        return mismatch(ctx);
    // Both operands are rounded to whole numbers first, halves to even, so 10.5 Mod 3 is 10 Mod 3
    // = 1. The zero test has to look at the rounded divisor, since 0.4 becomes 0 too. fmod takes
    // the sign of the dividend: -7 Mod 3 is -1.
    const double ia = std::nearbyint(a), ib = std::nearbyint(b);
    if (ib == 0) {
        sqlite3_result_error(ctx, "Division by zero", -1);
        return;
    }
    resultNumber(ctx, std::fmod(ia, ib));
}

void fnIntDiv(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double a, b;
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[0], a) || !argNumber(argv[1], b))
        return mismatch(ctx);
    const double ia = std::nearbyint(a), ib = std::nearbyint(b);
    if (ib == 0) {
        sqlite3_result_error(ctx, "Division by zero", -1);
        return;
    }
    resultNumber(ctx, std::trunc(ia / ib));
}

void fnPow(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double a, b;
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[0], a) || !argNumber(argv[1], b))
        return mismatch(ctx);
    // Whole powers come back as integers through resultNumber: 2 ^ 3 is the integer 8, while 2 ^
    // 0.5 stays a double.
    resultNumber(ctx, std::pow(a, b));
}

// --------------------------------------------------------------------------------------------
// LIKE with Jet's wildcards: * and % any run, ? and _ one character, # one digit,
// [abc] [a-z] [!abc] one character of (or not of) a list. Case is ignored.

bool likeMatch(const QString &s, qsizetype si, const QString &p, qsizetype pi, int depth)
{
    // Depth grows only where a star run recurses, so it counts star runs and not characters. The
    // cap bounds the stack; a pattern nested deeper counts as no match.
    if (depth > 2000)
        return false;
    while (pi < p.size()) {
        const QChar c = p[pi];
        if (c == u'*' || c == u'%') {
            // A run of adjacent stars means the same as one star. Folding it saves a level of
            // recursion and a full scan of the text for each extra star.
            while (pi < p.size() && (p[pi] == u'*' || p[pi] == u'%'))
                ++pi;
            if (pi == p.size())
                return true;
            // Tries each possible length for the star, shortest first, and lets the recursive call
            // match the whole rest of the pattern. For "a1b" against "a*#b" the first try already
            // succeeds: the star takes nothing, # takes 1 and b takes b. If no length fits there
            // is nothing left to try, hence the plain false after the loop.
            for (qsizetype k = si; k <= s.size(); ++k)
                if (likeMatch(s, k, p, pi, depth + 1))
                    return true;
            return false;
        }
        // What follows is not a star and so needs one character of the text; an exhausted text
        // cannot match any more.
        if (si >= s.size())
            return false;
        const QChar sc = s[si];
        if (c == u'?' || c == u'_') {
            ++si;
            ++pi;
            continue;
        }
        if (c == u'#') {
            if (!sc.isDigit())
                return false;
            ++si;
            ++pi;
            continue;
        }
        if (c == u'[') {
            qsizetype k = pi + 1;
            bool negate = false;
            if (k < p.size() && p[k] == u'!') {
                negate = true;
                ++k;
            }
            bool found = false;
            const qsizetype listStart = k;
            // A ']' directly after "[" or "[!" is a member of the list and does not close it, so
            // "[]a]" matches ']' or 'a'.
            while (k < p.size() && (p[k] != u']' || k == listStart)) {
                QChar lo = p[k];
                QChar hi = lo;
                // A '-' makes a range only with a member on both sides. In "[a-]" the next
                // character is the closing bracket, so 'a' and '-' are two single members.
                if (k + 2 < p.size() && p[k + 1] == u'-' && p[k + 2] != u']') {
                    hi = p[k + 2];
                    k += 3;
                } else {
                    ++k;
                }
                // The range is tested case-folded and also as written. Folding alone would break
                // ranges that mix letters and signs: in "[A-_]" the folded bounds are 97 and 95,
                // an empty range, while the raw bounds 65 to 95 still contain 'B'.
                const char32_t x = sc.toCaseFolded().unicode();
                if ((x >= lo.toCaseFolded().unicode() && x <= hi.toCaseFolded().unicode())
                    || (sc.unicode() >= lo.unicode() && sc.unicode() <= hi.unicode()))
                    found = true;
            }
            // found is set so that the comparison with negate below passes exactly when the text
            // has a '[' here, whether or not a '!' followed. The pattern then moves on by one
            // character only, so the rest is read again as ordinary pattern.
            if (k >= p.size()) // no closing bracket: the '[' is itself
                found = sc == u'[' ? !negate : negate;
            if (found == negate)
                return false;
            ++si;
            pi = k < p.size() ? k + 1 : pi + 1;
            continue;
        }
        if (sc.toCaseFolded() != c.toCaseFolded())
            return false;
        ++si;
        ++pi;
    }
    // The pattern is used up, and the match counts only if the text is too: there is no implied
    // star at the end.
    return si == s.size();
}

void fnLike(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Numbers are matched by their text form, so 123 is like "1*". The result is 1 or 0, whereas
    // fnCBool, fnIsNumeric and fnIsDate return -1 for true.
    sqlite3_result_int(ctx, likeMatch(argTextForm(argv[0]), 0, argTextForm(argv[1]), 0, 0) ? 1 : 0);
}

// --------------------------------------------------------------------------------------------
// Conversions

void fnCStr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, argTextForm(argv[0]));
}

// CStr of a date column: the date written as text.
void fnCStrDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double d;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // A value that cannot be read as a date is no error here; it is shown in its plain text form.
    if (!argDate(argv[0], d)) {
        resultText(ctx, argTextForm(argv[0]));
        return;
    }
    resultText(ctx, formatDate(d, u""));
}

void fnCDbl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double v;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[0], v))
        return mismatch(ctx);
    // Written as a double on purpose of type, not through resultNumber, which would turn a whole
    // value such as 5.0 back into an integer.
    sqlite3_result_double(ctx, v);
}

void fnCCur(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double v;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[0], v))
        return mismatch(ctx);
    // Currency has four decimal places and halves go to the even digit: 1.00015 becomes 1.0002,
    // while 1.00005 becomes 1, returned as an integer.
    resultNumber(ctx, bankersRound(v, 4));
}

// One body serves the integer types, whose limits are the template arguments. Rounding comes
// before the range test, halves to even, so with the limits of jet_cint 32767.4 is accepted as
// 32767 while 32767.5 becomes 32768 and overflows.
template<qint64 Min, qint64 Max>
void fnCInteger(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double v;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[0], v))
        return mismatch(ctx);
    const double r = std::nearbyint(v);
    if (r < double(Min) || r > double(Max)) {
        sqlite3_result_error(ctx, "Overflow", -1);
        return;
    }
    sqlite3_result_int64(ctx, sqlite3_int64(r));
}

void fnCBool(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double v;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // The words are tried before the number because argNumber would refuse them. Any other text
    // has to hold a number: "2" gives -1, "0" gives 0 and "abc" is a mismatch.
    if (isTextual(argv[0])) {
        const QString s = valueText(argv[0]).trimmed();
        if (sameName(s, u"true") || sameName(s, u"yes") || sameName(s, u"on")) {
            sqlite3_result_int(ctx, -1);
            return;
        }
        if (sameName(s, u"false") || sameName(s, u"no") || sameName(s, u"off")) {
            sqlite3_result_int(ctx, 0);
            return;
        }
    }
    if (!argNumber(argv[0], v))
        return mismatch(ctx);
    sqlite3_result_int(ctx, v != 0 ? -1 : 0);
}

void fnCDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double v;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argDate(argv[0], v))
        return mismatch(ctx);
    // A number that is no date (outside 0100-01-01 to 9999-12-31, or NaN) stops the statement.
    DateParts parts;
    if (!splitDateValue(v, parts)) {
        sqlite3_result_error(ctx, "Overflow", -1);
        return;
    }
    // The split served only as a range check. The value itself is returned, so its time of day is
    // not rounded to the second.
    resultNumber(ctx, v);
}

// Val of "&H…" (hexadecimal) and "&O…" (octal), blanks ignored as everywhere in Val; the digits end
// at the first character that is not one. A value up to &HFFFF is a 16-bit integer (so &HFFFF is
// -1), a larger one a 32-bit integer; beyond 32 bits is an overflow.
struct RadixValue
{
    // When prefixed is false the text is no radix number and the caller reads it as decimal. value
    // is meaningful only when prefixed is set and overflow is not.
    bool prefixed = false;
    bool overflow = false;
    qint64 value = 0;
};

RadixValue radixPrefixed(const QString &s)
{
    RadixValue out;
    int stage = 0; // 0 before '&', 1 before the letter, 2 in the digits
    int base = 0;
    quint64 value = 0;
    for (const QChar c : s) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (stage == 0) {
            if (c != u'&')
                return out;
            stage = 1;
        } else if (stage == 1) {
            const char16_t u = c.toUpper().unicode();
            if (u != u'H' && u != u'O')
                return out;
            base = u == u'H' ? 16 : 8;
            stage = 2;
        } else {
            // Anything that is no hexadecimal digit maps to 99, above both bases, so the one
            // comparison with base ends the scan. It also ends octal at 8 and 9: "&O18" gives 1.
            const char16_t u = c.toUpper().unicode();
            const int digit = u >= u'0' && u <= u'9' ? int(u - u'0') : (u >= u'A' && u <= u'F' ? int(u - u'A') + 10 : 99);
            if (digit >= base)
                break;
            value = value * quint64(base) + quint64(digit);
            // Testing after each digit keeps value within 32 bits before the next multiplication,
            // so the 64-bit product cannot wrap however long the text is.
            if (value > 0xFFFFFFFFull) {
                out.prefixed = out.overflow = true;
                return out;
            }
        }
    }
    // A lone "&" has named no base and is left to the decimal reader. "&H" without digits has
    // reached stage 2 and counts as a prefixed 0.
    if (stage < 2)
        return out;
    out.prefixed = true;
    // The narrow casts bring in the sign: &H8000 fits 16 bits and becomes -32768, while &H10000 is
    // read as 32 bits and stays 65536.
    out.value = value <= 0xFFFF ? qint64(qint16(quint16(value))) : qint64(qint32(quint32(value)));
    return out;
}

void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!isTextual(argv[0])) {
        resultNumber(ctx, sqlite3_value_double(argv[0]));
        return;
    }
    // Leading number, blanks ignored, as VBA's Val.
    const QString s = valueText(argv[0]);
    // The prefix has to be tried first, because the decimal loop below would stop at the '&' and
    // return 0.
    if (const RadixValue radix = radixPrefixed(s); radix.prefixed) {
        if (radix.overflow) {
            sqlite3_result_error(ctx, "Overflow", -1);
            return;
        }
        sqlite3_result_int64(ctx, radix.value);
        return;
    }
    QString digits;
    bool point = false, exp = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            digits += c;
        } else if ((c == u'-' || c == u'+')
                   && (digits.isEmpty() || digits.endsWith(QLatin1Char('E')))) {
            digits += c;
        } else if (c == u'.' && !point && !exp) {
            point = true;
            digits += c;
        } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && !exp && !digits.isEmpty()) {
            exp = true;
            digits += QLatin1Char('E');
        } else {
            break;
        }
    }
    // Cuts off a sign or exponent letter that got no digits, so "12E+" is read as 12 and not as a
    // failed conversion. A lone "-" shrinks to nothing and ends as 0.
    while (!digits.isEmpty() && !digits.back().isDigit() && digits.back() != u'.')
        digits.chop(1);
    bool ok = false;
    const double v = digits.toDouble(&ok);
    resultNumber(ctx, ok ? v : 0.0);
}

void fnStr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double v;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[0], v))
        return mismatch(ctx);
    // The leading space holds the place of the sign, so 12 gives " 12" and -12 gives "-12".
    resultText(ctx, (v >= 0 ? QStringLiteral(" ") : QString()) + numberText(v));
}

void fnIsNumeric(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double v;
    // NULL answers 0 and not NULL, so the result is usable as a condition without a further test.
    // Text counts only if parseNumberText accepts all of it.
    sqlite3_result_int(ctx, !isNull(argv[0]) && argNumber(argv[0], v) ? -1 : 0);
}

void fnIsDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double v;
    // Only text is examined. A number gives 0 here even though argDate would accept it as a date
    // value.
    sqlite3_result_int(ctx, isTextual(argv[0]) && parseDateText(valueText(argv[0]), v) ? -1 : 0);
}

// --------------------------------------------------------------------------------------------
// Numbers

void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    double v, places = 0;
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[0], v) || (argc > 1 && !argNumber(argv[1], places)))
        return mismatch(ctx);
    // The bounds are tested before the cast to int below, which drops a fraction: 2.9 places count
    // as 2.
    if (argc > 1 && (places < 0 || places > 15)) {
        sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
        return;
    }
    resultNumber(ctx, bankersRound(v, int(places)));
}

void fnInt(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double v;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[0], v))
        return mismatch(ctx);
    // floor goes down for negative numbers too, so Int(-2.5) is -3; fnFix cuts toward zero and
    // gives -2.
    resultNumber(ctx, std::floor(v));
}

void fnFix(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double v;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[0], v))
        return mismatch(ctx);
    resultNumber(ctx, std::trunc(v));
}

void fnSgn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double v;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[0], v))
        return mismatch(ctx);
    sqlite3_result_int(ctx, v > 0 ? 1 : v < 0 ? -1 : 0);
}

// Wraps a function of one double with the NULL and type handling. A result that is not finite
// becomes an error, which covers Sqr(-1), Log(0) and Exp(1000) without a separate domain test for
// each. The result stays a double: Sqr(4) is 2.0.
template<double (*F)(double)>
void fnMath(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double v;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[0], v))
        return mismatch(ctx);
    const double r = F(v);
    if (!std::isfinite(r)) {
        sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
        return;
    }
    sqlite3_result_double(ctx, r);
}

// The std functions are overloaded; these wrappers give fnMath one plain function of the exact
// signature to take as its template argument.
double sqrtOf(double v) { return std::sqrt(v); }
double expOf(double v) { return std::exp(v); }
double logOf(double v) { return std::log(v); }
double atnOf(double v) { return std::atan(v); }
double sinOf(double v) { return std::sin(v); }
double cosOf(double v) { return std::cos(v); }
double tanOf(double v) { return std::tan(v); }

// --------------------------------------------------------------------------------------------
// Text

void fnRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double n;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Only a NULL text gives NULL. A NULL count fails in argNumber and is reported as a mismatch,
    // like a negative one; fnLeft does the same.
    if (!argNumber(argv[1], n) || n < 0)
        return mismatch(ctx);
    const QString s = argTextForm(argv[0]);
    // Capping the count at 1e9 keeps the conversion from double within range. A count larger than
    // the text returns the whole text.
    resultText(ctx, s.right(qsizetype(qMin(n, 1e9))));
}

void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double n;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[1], n) || n < 0)
        return mismatch(ctx);
    const QString s = argTextForm(argv[0]);
    resultText(ctx, s.left(qsizetype(qMin(n, 1e9))));
}

// Mid(s, start[, length]) with 1-based start.
void fnMid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    double start, len = 1e9;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Without a third argument len keeps its 1e9, which means up to the end. start is 1-based and
    // must be at least 1: Mid("abcdef", 2, 3) becomes mid(1, 3) and gives "bcd".
    if (!argNumber(argv[1], start) || start < 1 || (argc > 2 && (!argNumber(argv[2], len) || len < 0)))
        return mismatch(ctx);
    const QString s = argTextForm(argv[0]);
    resultText(ctx, s.mid(qsizetype(qMin(start, 1e9)) - 1, qsizetype(qMin(len, 1e9))));
}

// InStr([start,] s1, s2[, compare]): 1-based position, 0 when absent; text compare ignores case
// unless compare is 0 (binary).
void fnInStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    int first = 0;
    double start = 1;
    // Three arguments can mean (start, s1, s2) or (s1, s2, compare), and the type of the first one
    // decides. A first argument that is not textual is taken as start, and first then shifts the
    // index of those that follow.
    if (argc >= 3 && !isTextual(argv[0])) {
        if (isNull(argv[0]) || !argNumber(argv[0], start) || start < 1)
            return mismatch(ctx);
        first = 1;
    }
    // The function is registered for any number of arguments, so SQLite does not check the count
    // and this test has to protect the argv accesses below.
    if (argc - first < 2) {
        sqlite3_result_error(ctx, "Wrong number of arguments used with function in query expression 'InStr'.", -1);
        return;
    }
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    if (argc - first >= 3) {
        double mode;
        // Only a readable 0 switches to the exact comparison. A NULL or unreadable mode leaves
        // case ignored.
        if (argNumber(argv[first + 2], mode) && mode == 0)
            cs = Qt::CaseSensitive;
    }
    if (isNull(argv[first]) || isNull(argv[first + 1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s1 = argTextForm(argv[first]);
    const QString s2 = argTextForm(argv[first + 1]);
    const qsizetype from = qsizetype(qMin(start, 1e9)) - 1;
    if (from > s1.size()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // The search begins at start, but the position still counts from the beginning of the text:
    // InStr(4, "banana", "an") looks from index 3, finds the second "an" there and returns 4.
    const qsizetype pos = s1.indexOf(s2, from, cs);
    sqlite3_result_int64(ctx, pos < 0 ? 0 : pos + 1);
}

void fnUCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, argTextForm(argv[0]).toUpper());
}

void fnLCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, argTextForm(argv[0]).toLower());
}

void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Counts UTF-16 units of the text form, so a number has the length of its printed text: 123.5
    // gives 5.
    sqlite3_result_int64(ctx, argTextForm(argv[0]).size());
}

void fnSpace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double n;
    // The limit of a million characters bounds the memory one call can ask for. NULL is not passed
    // through here; it fails in argNumber and gives the mismatch error.
    if (!argNumber(argv[0], n) || n < 0 || n > 1e6)
        return mismatch(ctx);
    resultText(ctx, QString(qsizetype(n), QLatin1Char(' ')));
}

void fnString(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double n;
    if (isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[0], n) || n < 0 || n > 1e6)
        return mismatch(ctx);
    QChar c;
    double code;
    // A text supplies its first character and a number supplies a character code, so 65 gives "A".
    // An empty text has no character to repeat and is an error.
    if (isTextual(argv[1])) {
        const QString s = valueText(argv[1]);
        if (s.isEmpty())
            return mismatch(ctx);
        c = s[0];
    } else if (argNumber(argv[1], code)) {
        c = QChar(char16_t(int(code) & 0xFFFF));
    }
    resultText(ctx, QString(qsizetype(n), c));
}

// --------------------------------------------------------------------------------------------
// Dates

// Seconds since 1899-12-30 00:00 on the calendar (not the Jet value, whose fraction runs the other
// way before that day), so that intervals can be added and subtracted.
int64_t linearSeconds(const DateParts &p) { return p.days * 86400 + p.seconds(); }

double fromLinearSeconds(int64_t s)
{
    // Rounds the day down also for negative seconds, so that secs stays between 0 and 86399 as
    // makeDateValue requires. For s = -1 the day is -1 and secs is 86399, the last second of
    // 1899-12-29.
    int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    const int64_t secs = s - days * 86400;
    return makeDateValue(days, double(secs) / 86400.0);
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second, Invalid };

// Minutes are "n" because "m" is taken by months, and "y" is the day of the year while "yyyy" is
// the year. NULL or unknown text gives Invalid, which callers must refuse before their switch.
Interval intervalOf(sqlite3_value *v)
{
    const QString s = valueText(v).trimmed();
    if (sameName(s, u"yyyy"))
        return Interval::Year;
    if (sameName(s, u"q"))
        return Interval::Quarter;
    if (sameName(s, u"m"))
        return Interval::Month;
    if (sameName(s, u"y"))
        return Interval::DayOfYear;
    if (sameName(s, u"d"))
        return Interval::Day;
    if (sameName(s, u"w"))
        return Interval::Weekday;
    if (sameName(s, u"ww"))
        return Interval::Week;
    if (sameName(s, u"h"))
        return Interval::Hour;
    if (sameName(s, u"n"))
        return Interval::Minute;
    if (sameName(s, u"s"))
        return Interval::Second;
    return Interval::Invalid;
}

void invalidArgument(sqlite3_context *ctx) { sqlite3_result_error(ctx, "Invalid procedure call or argument", -1); }

// A missing, NULL, unreadable or out-of-range argument, 0 included, silently means 1, Sunday. A
// fraction is cut off.
int firstDayArg(int argc, sqlite3_value **argv, int index)
{
    double v;
    if (argc > index && argNumber(argv[index], v) && v >= 1 && v <= 7)
        return int(v);
    return 1;
}

// Week 1 is the one that holds January 1, however short it is. 2024 began on a Monday, so with
// Sunday first the offset is 1: January 6 gives (5 + 1) / 7 + 1 = 1, and Sunday January 7 gives (6
// + 1) / 7 + 1 = 2.
int weekOfYear(const DateParts &p, int firstDayOfWeek)
{
    const int64_t jan1 = daysFromCivil(p.year, 1, 1);
    const int offset = weekdayOf(jan1, firstDayOfWeek) - 1;
    return int((p.days - jan1 + offset) / 7) + 1;
}

void fnDatePart(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    double d;
    if (isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const Interval iv = intervalOf(argv[0]);
    DateParts p;
    // The order of the tests matters: d is set only if argDate succeeds, and p only if
    // splitDateValue does. Each failure reports an invalid argument, where fnDatePiece reports a
    // type mismatch for an unusable date.
    if (iv == Interval::Invalid || !argDate(argv[1], d) || !splitDateValue(d, p))
        return invalidArgument(ctx);
    const int fdow = firstDayArg(argc, argv, 2);
    int r = 0;
    switch (iv) {
    case Interval::Year: r = p.year; break;
    case Interval::Quarter: r = (p.month - 1) / 3 + 1; break;
    case Interval::Month: r = p.month; break;
    case Interval::DayOfYear: r = int(p.days - daysFromCivil(p.year, 1, 1)) + 1; break;
    case Interval::Day: r = p.day; break;
    case Interval::Weekday: r = weekdayOf(p.days, fdow); break;
    case Interval::Week: r = weekOfYear(p, fdow); break;
    case Interval::Hour: r = p.hour; break;
    case Interval::Minute: r = p.minute; break;
    case Interval::Second: r = p.second; break;
    case Interval::Invalid: break;
    }
    sqlite3_result_int(ctx, r);
}

void fnDateAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double n, d;
    if (isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const Interval iv = intervalOf(argv[0]);
    DateParts p;
    if (iv == Interval::Invalid || !argNumber(argv[1], n) || !argDate(argv[2], d) || !splitDateValue(d, p))
        return invalidArgument(ctx);
    // A fraction of an interval is dropped toward zero, so 1.9 adds 1 and -1.9 subtracts 1.
    const double k = std::trunc(n);
    if (std::fabs(k) > 4e6)
        return invalidArgument(ctx);
    const int64_t count = int64_t(k);
    int64_t secs = linearSeconds(p);
    switch (iv) {
    case Interval::Year:
    case Interval::Quarter:
    case Interval::Month: {
        const int64_t months = iv == Interval::Year ? count * 12 : iv == Interval::Quarter ? count * 3 : count;
        // Months are counted in one running number so that years carry by themselves. January 2024
        // plus one month is 2024 * 12 + 0 + 1 = 24289, which splits back into year 2024 and month
        // 2.
        int64_t total = int64_t(p.year) * 12 + (p.month - 1) + months;
        const int y = int(total / 12);
        const int m = int(total % 12) + 1;
        // The range test must come before m is used, since a negative total would leave a
        // remainder that is no month.
        if (y < 100 || y > 9999)
            return invalidArgument(ctx);
        // The day is held to the length of the target month: January 31, 2024 plus one month is
        // February 29, not a date in March. The time of day is added back unchanged.
        const int day = qMin(p.day, daysInMonth(y, m));
        secs = daysFromCivil(y, m, day) * 86400 + p.seconds();
        break;
    }
    case Interval::DayOfYear:
    case Interval::Day:
    // Weekday adds plain calendar days, just as Day does; weekends are not skipped.
    case Interval::Weekday: secs += count * 86400; break;
    case Interval::Week: secs += count * 7 * 86400; break;
    case Interval::Hour: secs += count * 3600; break;
    case Interval::Minute: secs += count * 60; break;
    case Interval::Second: secs += count; break;
    case Interval::Invalid: break;
    }
    const double r = fromLinearSeconds(secs);
    DateParts check;
    // Only the month branch has checked its year so far. This split catches days, weeks and times
    // that ran out of Jet's range.
    if (!splitDateValue(r, check))
        return invalidArgument(ctx);
    resultNumber(ctx, r);
}

void fnDateDiff(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    double d1, d2;
    if (isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const Interval iv = intervalOf(argv[0]);
    DateParts a, b;
    if (iv == Interval::Invalid || !argDate(argv[1], d1) || !argDate(argv[2], d2) || !splitDateValue(d1, a)
        || !splitDateValue(d2, b))
        return invalidArgument(ctx);
    const int fdow = firstDayArg(argc, argv, 3);
    // Division that rounds down on both sides of zero. Plain integer division would merge the hour
    // before and the hour after 1899-12-30 00:00 into one and miss that boundary.
    auto floorDiv = [](int64_t x, int64_t y) { return x >= 0 ? x / y : -((-x + y - 1) / y); };
    int64_t r = 0;
    switch (iv) {
    // Year, quarter and month count the boundaries crossed and not the time elapsed: from December
    // 31 to January 1 each of them gives 1. A second date that is earlier gives a negative result.
    case Interval::Year: r = b.year - a.year; break;
    case Interval::Quarter: r = (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3); break;
    case Interval::Month: r = (b.year * 12 + b.month) - (a.year * 12 + a.month); break;
    case Interval::DayOfYear:
    case Interval::Day: r = b.days - a.days; break;
    // Counts full spans of seven days, unlike Week below: from a Saturday to the next day this
    // gives 0, whereas Week with Sunday first gives 1.
    case Interval::Weekday: r = (b.days - a.days) / 7; break;
    case Interval::Week: {
        // calendar weeks: the number of first days of the week crossed
        const int64_t sa = a.days - (weekdayOf(a.days, fdow) - 1);
        // Both dates are moved back to the first day of their own week, so the difference is an
        // exact multiple of 7 and the division is right for either sign. From Saturday to the next
        // day, Sunday first, the starts lie 7 days apart.
        const int64_t sb = b.days - (weekdayOf(b.days, fdow) - 1);
        r = (sb - sa) / 7;
        break;
    }
    case Interval::Hour: r = floorDiv(linearSeconds(b), 3600) - floorDiv(linearSeconds(a), 3600); break;
    case Interval::Minute: r = floorDiv(linearSeconds(b), 60) - floorDiv(linearSeconds(a), 60); break;
    case Interval::Second: r = linearSeconds(b) - linearSeconds(a); break;
    case Interval::Invalid: break;
    }
    sqlite3_result_int64(ctx, r);
}

void fnDateSerial(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double y, m, d;
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[0], y) || !argNumber(argv[1], m) || !argNumber(argv[2], d))
        return mismatch(ctx);
    int64_t year = int64_t(std::nearbyint(y));
    const int64_t month = int64_t(std::nearbyint(m));
    const int64_t day = int64_t(std::nearbyint(d));
    // Years 0 to 29 mean 2000 to 2029 and years 30 to 99 mean 1930 to 1999, so 24 is 2024 and 95
    // is 1995.
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    // Generous limits that still let months and days carry, yet keep the arithmetic below and the
    // narrowing to int within range.
    if (std::llabs(year) > 20000 || std::llabs(month) > 240000 || std::llabs(day) > 8000000)
        return invalidArgument(ctx);
    // Months and days beyond their range carry over, as VBA's DateSerial.
    const int64_t totalMonths = year * 12 + (month - 1);
    // Rounds down so that the month stays between 1 and 12. DateSerial(2024, 14, 1) has 24301
    // months, giving 2025 and month 2; with month 0 it has 24287, giving December 2023.
    const int64_t yy = totalMonths >= 0 ? totalMonths / 12 : -((-totalMonths + 11) / 12);
    const int mm = int(totalMonths - yy * 12) + 1;
    if (yy < 100 || yy > 9999)
        return invalidArgument(ctx);
    // The day is an offset from the first of the month, so it can run over either end:
    // DateSerial(2024, 3, 0) is February 29, 2024.
    const int64_t days = daysFromCivil(int(yy), mm, 1) + day - 1;
    const double r = double(days);
    DateParts check;
    // The year was checked before the day was added, and a large or negative day can still lead
    // out of the range.
    if (!splitDateValue(r, check))
        return invalidArgument(ctx);
    sqlite3_result_int64(ctx, days);
}

void fnTimeSerial(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double h, n, s;
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argNumber(argv[0], h) || !argNumber(argv[1], n) || !argNumber(argv[2], s))
        return mismatch(ctx);
    // Parts beyond their usual range carry over because they are summed as seconds. TimeSerial(0,
    // 90, 0) is 01:30, and TimeSerial(25, 0, 0) is 90000 seconds, which is day 1 at 01:00.
    const double secs = std::nearbyint(h) * 3600 + std::nearbyint(n) * 60 + std::nearbyint(s);
    if (std::fabs(secs) > 1e9)
        return invalidArgument(ctx);
    resultNumber(ctx, fromLinearSeconds(int64_t(secs)));
}

// Part selects the piece in the switch below, from 0 for the year to 6 for the weekday. The
// numbers are tied to the jet_year to jet_weekday entries in kFunctions, so both places have to
// change together.
template<int Part>
void fnDatePiece(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    double d;
    DateParts p;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!argDate(argv[0], d) || !splitDateValue(d, p))
        return mismatch(ctx);
    int r = 0;
    switch (Part) {
    case 0: r = p.year; break;
    case 1: r = p.month; break;
    case 2: r = p.day; break;
    case 3: r = p.hour; break;
    case 4: r = p.minute; break;
    case 5: r = p.second; break;
    case 6: r = weekdayOf(p.days, firstDayArg(argc, argv, 1)); break;
    }
    sqlite3_result_int(ctx, r);
}

double nowValue(bool withDate, bool withTime)
{
    // The clock is read once for both parts; two readings could fall on either side of midnight
    // and pair a date with the wrong time. Milliseconds are dropped, and without the date the day
    // is 0, which makes the value a time alone.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const int64_t days = withDate ? daysFromCivil(d.year(), d.month(), d.day()) : 0;
    const double frac = withTime ? (t.hour() * 3600 + t.minute() * 60 + t.second()) / 86400.0 : 0.0;
    return makeDateValue(days, frac);
}

void fnDate(sqlite3_context *ctx, int, sqlite3_value **) { resultNumber(ctx, nowValue(true, false)); }
void fnNow(sqlite3_context *ctx, int, sqlite3_value **) { resultNumber(ctx, nowValue(true, true)); }
void fnTime(sqlite3_context *ctx, int, sqlite3_value **) { resultNumber(ctx, nowValue(false, true)); }

// --------------------------------------------------------------------------------------------
// Format

bool isNamedNumberFormat(QStringView f)
{
    for (const char16_t *name : {u"general number", u"currency", u"fixed", u"standard", u"percent", u"scientific",
                                 u"yes/no", u"true/false", u"on/off"})
        if (sameName(f, QStringView(name)))
            return true;
    return false;
}

bool isDateFormat(QStringView f)
{
    // Has to come before the letter scan, which would take "standard" for a date format because of
    // its s, n and d.
    if (isNamedNumberFormat(f))
        return false;
    if (sameName(f, u"general date") || sameName(f, u"long date") || sameName(f, u"medium date")
        || sameName(f, u"short date") || sameName(f, u"long time") || sameName(f, u"medium time")
        || sameName(f, u"short time"))
        return true;
    bool dateChar = false;
    bool inQuote = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"') {
            inQuote = !inQuote;
            continue;
        }
        if (inQuote)
            continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        const char16_t l = c.toLower().unicode();
        // A digit placeholder outside quotes settles it as a number format, even if date letters
        // came earlier. Quoted and escaped characters have been skipped above and do not count.
        if (l == '0' || l == '#')
            return false;
        if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 'n' || l == 's' || l == 'q' || l == 'w')
            dateChar = true;
    }
    return dateChar;
}

// Works in two passes over the same section: the first counts placeholders and flags, then the
// number is rounded and cut into digit strings, and the second pass writes them among the
// literals. With "#,##0.00", 1234.5 becomes "1234.50", then "1,234" and "50", and finally
// "1,234.50". Both passes must skip quotes and escapes alike.
QString formatNumberSection(double v, QStringView f)
{
    // Where the digits go and how many.
    int intZeros = 0, intPlaces = 0, fracZeros = 0, fracHashes = 0;
    bool point = false, thousands = false, percent = false, inQuote = false;
    // -1 means no exponent part; from 0 up it is the number of exponent digits asked for.
    int sciDigits = -1;
    bool sciPlus = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"') {
            inQuote = !inQuote;
            continue;
        }
        if (inQuote)
            continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        if ((c == u'E' || c == u'e') && i + 1 < f.size() && (f[i + 1] == u'+' || f[i + 1] == u'-')) {
            sciPlus = f[i + 1] == u'+';
            sciDigits = 0;
            i += 2;
            while (i < f.size() && (f[i] == u'0' || f[i] == u'#')) {
                ++sciDigits;
                ++i;
            }
            // The inner loop stops one past the last exponent digit, and the step back makes up
            // for the ++i of the outer loop.
            --i;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (point) {
                if (c == u'0')
                    ++fracZeros;
                else
                    ++fracHashes;
            } else {
                ++intPlaces;
                if (c == u'0')
                    ++intZeros;
            }
        } else if (c == u'.') {
            point = true;
        } else if (c == u',' && !point) {
            thousands = true;
        } else if (c == u'%') {
            percent = true;
        }
    }
    const int decimals = fracZeros + fracHashes;
    const int minDecimals = fracZeros;
    // Scaling comes before rounding, so the decimals shown are those of the percentage: 0.125 with
    // "0.0%" gives 12.5%.
    if (percent)
        v *= 100;
    const bool negative = v < 0;
    double a = std::fabs(v);
    int exponent = 0;
    if (sciDigits >= 0 && a != 0) {
        // Chooses the exponent so that as many digits stand before the point as there are integer
        // placeholders. With "0.00E+00", 12345 gets exponent 4 and becomes 1.2345, shown as
        // 1.23E+04.
        exponent = int(std::floor(std::log10(a))) - (intPlaces > 0 ? intPlaces - 1 : 0);
        a /= std::pow(10.0, exponent);
    }
    // Round half away from zero at the decimals shown.
    double r = formatRound(a, decimals);
    // Rounding can add a digit before the point: 9999 is scaled to 9.999, which rounds to 10.00,
    // so it is divided once more and shown as 1.00E+04.
    if (sciDigits >= 0 && r >= std::pow(10.0, qMax(intPlaces, 1))) {
        r /= 10;
        ++exponent;
    }
    QString digits = QString::number(r, 'f', decimals);
    QString intPart = digits, fracPart;
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = digits.left(dot);
        fracPart = digits.mid(dot + 1);
    }
    // A zero before the point appears only if the format has a 0 there: 0.5 is ".5" with "#.##"
    // and "0.5" with "0.##".
    if (intPart == u"0" && intZeros == 0)
        intPart.clear();
    while (intPart.size() < intZeros)
        intPart.prepend(QLatin1Char('0'));
    if (thousands && intPart.size() > 3) {
        // Commas go in from the right, so an insertion does not move the places still to come:
        // 1234567 becomes 1234,567 and then 1,234,567.
        for (qsizetype k = intPart.size() - 3; k > 0; k -= 3)
            intPart.insert(k, QLatin1Char(','));
    }
    // Digits were produced for # places as well; trailing zeros beyond the fixed 0 places are
    // removed here. 1.5 with "0.0##" goes from "500" back to "5".
    while (fracPart.size() > minDecimals && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);

    QString out;
    bool intDone = false, pointSeen = false;
    qsizetype fracPos = 0;
    inQuote = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"') {
            inQuote = !inQuote;
            continue;
        }
        if (inQuote) {
            out += c;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < f.size())
                out += f[++i];
            continue;
        }
        if ((c == u'E' || c == u'e') && sciDigits >= 0 && i + 1 < f.size() && (f[i + 1] == u'+' || f[i + 1] == u'-')) {
            out += c;
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (sciPlus)
                out += QLatin1Char('+');
            // The exponent is padded to the digits asked for. The index then jumps to the last
            // exponent digit, so that these zeros are not taken for number placeholders.
            out += QString::number(std::abs(exponent)).rightJustified(sciDigits, QLatin1Char('0'));
            i += 1 + sciDigits;
            continue;
        }
        if (c == u'0' || c == u'#' || (c == u',' && !pointSeen)) {
            // The whole integer part, with its sign, is written at the first placeholder, and
            // later integer placeholders and commas write nothing. After the point each
            // placeholder takes one digit until the trimmed fraction is used up.
            if (!pointSeen) {
                if (!intDone) {
                    if (negative)
                        out += QLatin1Char('-');
                    out += intPart;
                    intDone = true;
                }
            } else {
                if (fracPos < fracPart.size())
                    out += fracPart[fracPos++];
            }
            continue;
        }
        if (c == u'.') {
            pointSeen = true;
            // A format that starts with the point still has to show the integer part, so 1.5 with
            // ".00" gives "1.50". The point is written even if no fraction digits follow.
            if (!intDone) {
                if (negative)
                    out += QLatin1Char('-');
                out += intPart;
                intDone = true;
            }
            out += QLatin1Char('.');
            continue;
        }
        out += c;
    }
    // A section without any placeholder prints only its literals, and a negative value still gets
    // its sign in front of them.
    if (!intDone) {
        if (negative)
            out.prepend(QLatin1Char('-'));
    }
    return out;
}

QString formatNumber(double v, QStringView f)
{
    if (sameName(f, u"general number"))
        return numberText(v);
    // The sign is set before the currency symbol, so the section gets the absolute value: -1234.5
    // gives "-¥1,234.50".
    if (sameName(f, u"currency"))
        return (v < 0 ? QStringLiteral("-¥") : QStringLiteral("¥")) + formatNumberSection(std::fabs(v), u"#,##0.00");
    if (sameName(f, u"fixed"))
        return formatNumberSection(v, u"0.00");
    if (sameName(f, u"standard"))
        return formatNumberSection(v, u"#,##0.00");
    if (sameName(f, u"percent"))
        return formatNumberSection(v, u"0.00%");
    if (sameName(f, u"scientific"))
        return formatNumberSection(v, u"0.00E+00");
    if (sameName(f, u"yes/no"))
        return v != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (sameName(f, u"true/false"))
        return v != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (sameName(f, u"on/off"))
        return v != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    // Sections: positive;negative;zero
    QStringView sections[3];
    int count = 0;
    bool inQuote = false;
    qsizetype start = 0;
    // Runs one step past the end so that the last section is closed as well. A semicolon inside
    // quotes does not separate, and sections after the third are dropped.
    for (qsizetype i = 0; i <= f.size(); ++i) {
        if (i < f.size() && f[i] == u'"')
            inQuote = !inQuote;
        if (i == f.size() || (!inQuote && f[i] == u';')) {
            if (count < 3)
                sections[count++] = f.mid(start, i - start);
            start = i + 1;
        }
    }
    // A section for negatives gets the positive value, because its own text marks the sign: -5
    // with "0;(0)" gives "(5)". If that section is empty, the first one is used and writes the
    // minus itself.
    if (v < 0 && count >= 2 && !sections[1].isEmpty())
        return formatNumberSection(-v, sections[1]);
    if (v == 0 && count >= 3 && !sections[2].isEmpty())
        return formatNumberSection(0, sections[2]);
    return formatNumberSection(v, sections[0]);
}

void fnFormat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString fmt = argc > 1 && !isNull(argv[1]) ? valueText(argv[1]) : QString();
    if (fmt.isEmpty()) {
        resultText(ctx, argTextForm(argv[0]));
        return;
    }
    double v;
    // The format decides how the value is read, not the type of the value. A value that does not
    // fit comes back as its plain text and not as an error: "abc" with "0.00" stays "abc".
    if (isDateFormat(fmt)) {
        if (!argDate(argv[0], v)) {
            resultText(ctx, argTextForm(argv[0]));
            return;
        }
        resultText(ctx, formatDate(v, fmt));
        return;
    }
    if (!argNumber(argv[0], v)) {
        resultText(ctx, argTextForm(argv[0]));
        return;
    }
    resultText(ctx, formatNumber(v, fmt));
}

// --------------------------------------------------------------------------------------------
// First / Last aggregates (the first and last value met)

struct FirstLast
{
    // A private copy owned by the aggregate, or null before the first row. SQLite zero-fills the
    // aggregate context, so no constructor is needed to start from null.
    sqlite3_value *value;
};

template<bool Last>
void firstLastStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *st = static_cast<FirstLast *>(sqlite3_aggregate_context(ctx, sizeof(FirstLast)));
    if (!st)
        return;
    // The test is on the pointer and not on the content. A first row that holds SQL NULL is stored
    // as a copy too, so First then returns NULL and does not move on to the next row.
    if (st->value && !Last)
        return;
    sqlite3_value_free(st->value);
    // The argument is valid only during this call, so a duplicate is kept. The previous copy has
    // been freed just before, which does nothing when the pointer is null.
    st->value = sqlite3_value_dup(argv[0]);
}

void firstLastFinal(sqlite3_context *ctx)
{
    // A size of 0 asks for the existing context without creating one. It is null when no row was
    // met, and the result is then NULL.
    auto *st = static_cast<FirstLast *>(sqlite3_aggregate_context(ctx, 0));
    if (!st || !st->value) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite copies the value into the result, so our duplicate can be freed right after, but not
    // before.
    sqlite3_result_value(ctx, st->value);
    sqlite3_value_free(st->value);
    st->value = nullptr;
}

struct FunctionDef
{
    // args is the exact count SQLite accepts, or -1 for any number. A function with optional
    // arguments has one entry for each count.
    const char *name;
    int args;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
    bool deterministic;
};

// The handlers read argv up to the registered count without checking it, so a lower number here
// would make them read past the end. Handlers with optional arguments look at argc. The three
// clock functions are not deterministic, as their result changes without any argument changing.
const FunctionDef kFunctions[] = {
    {"jet_add", 2, fnAdd, true},
    {"jet_concat", 2, fnConcat, true},
    {"jet_mod", 2, fnMod, true},
    {"jet_idiv", 2, fnIntDiv, true},
    {"jet_pow", 2, fnPow, true},
    {"jet_like", 2, fnLike, true},
    {"jet_cstr", 1, fnCStr, true},
    {"jet_cstrdate", 1, fnCStrDate, true},
    {"jet_cdbl", 1, fnCDbl, true},
    {"jet_ccur", 1, fnCCur, true},
    {"jet_cint", 1, fnCInteger<-32768, 32767>, true},
    {"jet_clng", 1, fnCInteger<-2147483648LL, 2147483647LL>, true},
    {"jet_cbyte", 1, fnCInteger<0, 255>, true},
    {"jet_cbool", 1, fnCBool, true},
    {"jet_cdate", 1, fnCDate, true},
    {"jet_val", 1, fnVal, true},
    {"jet_str", 1, fnStr, true},
    {"jet_isnumeric", 1, fnIsNumeric, true},
    {"jet_isdate", 1, fnIsDate, true},
    {"jet_round", 1, fnRound, true},
    {"jet_round", 2, fnRound, true},
    {"jet_int", 1, fnInt, true},
    {"jet_fix", 1, fnFix, true},
    {"jet_sgn", 1, fnSgn, true},
    {"jet_sqr", 1, fnMath<sqrtOf>, true},
    {"jet_exp", 1, fnMath<expOf>, true},
    {"jet_log", 1, fnMath<logOf>, true},
    {"jet_atn", 1, fnMath<atnOf>, true},
    {"jet_sin", 1, fnMath<sinOf>, true},
    {"jet_cos", 1, fnMath<cosOf>, true},
    {"jet_tan", 1, fnMath<tanOf>, true},
    {"jet_left", 2, fnLeft, true},
    {"jet_right", 2, fnRight, true},
    {"jet_mid", 2, fnMid, true},
    {"jet_mid", 3, fnMid, true},
    {"jet_instr", -1, fnInStr, true},
    {"jet_ucase", 1, fnUCase, true},
    {"jet_lcase", 1, fnLCase, true},
    {"jet_len", 1, fnLen, true},
    {"jet_space", 1, fnSpace, true},
    {"jet_string", 2, fnString, true},
    {"jet_datepart", 2, fnDatePart, true},
    {"jet_datepart", 3, fnDatePart, true},
    {"jet_datepart", 4, fnDatePart, true},
    {"jet_dateadd", 3, fnDateAdd, true},
    {"jet_datediff", 3, fnDateDiff, true},
    {"jet_datediff", 4, fnDateDiff, true},
    {"jet_datediff", 5, fnDateDiff, true},
    {"jet_dateserial", 3, fnDateSerial, true},
    {"jet_timeserial", 3, fnTimeSerial, true},
    {"jet_year", 1, fnDatePiece<0>, true},
    {"jet_month", 1, fnDatePiece<1>, true},
    {"jet_day", 1, fnDatePiece<2>, true},
    {"jet_hour", 1, fnDatePiece<3>, true},
    {"jet_minute", 1, fnDatePiece<4>, true},
    {"jet_second", 1, fnDatePiece<5>, true},
    {"jet_weekday", 1, fnDatePiece<6>, true},
    {"jet_weekday", 2, fnDatePiece<6>, true},
    {"jet_format", 1, fnFormat, true},
    {"jet_format", 2, fnFormat, true},
    {"jet_date", 0, fnDate, false},
    {"jet_now", 0, fnNow, false},
    {"jet_time", 0, fnTime, false},
};

} // namespace

namespace jet {

bool registerFunctions(sqlite3 *db)
{
    // Functions belong to a single connection, so this has to run for each one opened. A failed
    // registration does not stop the others; it only makes the final result false.
    if (!db)
        return false;
    bool ok = true;
    for (const FunctionDef &f : kFunctions) {
        int flags = SQLITE_UTF8;
        // The deterministic flag allows SQLite to reuse a result for equal arguments. It must stay
        // off for the clock functions, whose entries set the field to false.
        if (f.deterministic)
            flags |= SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
        if (sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr) != SQLITE_OK)
            ok = false;
    }
    // Aggregates pass a step and a final function in place of the scalar one, which is why they
    // are not in the table. Both share firstLastFinal and differ only in whether a later row
    // replaces the stored one.
    const int aggFlags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    if (sqlite3_create_function_v2(db, "jet_first", 1, aggFlags, nullptr, nullptr, firstLastStep<false>,
                                   firstLastFinal, nullptr)
        != SQLITE_OK)
        ok = false;
    if (sqlite3_create_function_v2(db, "jet_last", 1, aggFlags, nullptr, nullptr, firstLastStep<true>,
                                   firstLastFinal, nullptr)
        != SQLITE_OK)
        ok = false;
    return ok;
}

} // namespace jet
