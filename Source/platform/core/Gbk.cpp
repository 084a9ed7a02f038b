#include "Gbk.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace gbk {
namespace {

// iconv descriptors are not thread-safe; each conversion opens its own. Conversions are short.
QByteArray convert(const char *to, const char *from, const QByteArray &in, const QByteArray &replacement,
                   int inputStep)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    out.reserve(in.size() * 2 + 8);
    char buffer[4096];
    char *inPtr = const_cast<char *>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<int>(sizeof buffer - outLeft));
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // Unconvertible or incomplete input: replace one unit and go on.
            out.append(replacement);
            const size_t skip = qMin(static_cast<size_t>(inputStep), inLeft);
            inPtr += skip;
            inLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

// The character of each double-byte code (lead 0x81-0xFE, trail 0x40-0xFF), taken once from the
// same converter; 0 where it gives none, or more than one UTF-16 unit.
constexpr int TrailCount = 0x100 - 0x40;
const std::vector<char16_t> &doubleByteTable()
{
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(size_t(0xFE - 0x81 + 1) * TrailCount, 0);
        iconv_t cd = iconv_open("UTF-16LE", "GBK");
        if (cd == reinterpret_cast<iconv_t>(-1))
            return t;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFF; ++trail) {
                char in[2] = {char(lead), char(trail)};
                char out[8];
                char *inPtr = in;
                char *outPtr = out;
                size_t inLeft = sizeof in;
                size_t outLeft = sizeof out;
                if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0
                    && sizeof out - outLeft == 2) {
                    char16_t unit = 0;
                    std::memcpy(&unit, out, 2);
                    if (!QChar::isSurrogate(unit))
                        t[size_t(lead - 0x81) * TrailCount + size_t(trail - 0x40)] = unit;
                }
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        iconv_close(cd);
        return t;
    }();
    return table;
}

QString decodeByConverter(const QByteArray &bytes)
{
    const QByteArray utf8 = convert("UTF-8", "GBK", bytes, QByteArray("\xEF\xBF\xBD"), 1);
    return QString::fromUtf8(utf8);
}

} // namespace

QByteArray encode(const QString &text)
{
    if (text.isEmpty())
        return {};
    // UTF-32 input steps one whole character at a time on failure.
    const auto ucs4 = text.toUcs4();
    QByteArray in(reinterpret_cast<const char *>(ucs4.constData()), ucs4.size() * 4);
    return convert("GBK", "UTF-32LE", in, QByteArray("?"), 4);
}

QString decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    // Single bytes and the table's characters are read here (an exchange document of a million
    // transactions is mostly such text); anything else (a byte that is no GBK, a lead byte without
    // its trail) goes whole through the converter, which replaces what it cannot read.
    const std::vector<char16_t> &table = doubleByteTable();
    QString text(bytes.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(text.data());
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *const end = b + bytes.size();
    qsizetype n = 0;
    while (b < end) {
        const unsigned char c = *b;
        if (c < 0x80) {
            out[n++] = c;
            ++b;
            continue;
        }
        if (c < 0x81 || c > 0xFE || end - b < 2 || b[1] < 0x40)
            return decodeByConverter(bytes);
        const char16_t unit = table[size_t(c - 0x81) * TrailCount + size_t(b[1] - 0x40)];
        if (unit == 0)
            return decodeByConverter(bytes);
        out[n++] = unit;
        b += 2;
    }
    text.truncate(n);
    return text;
}

int byteLength(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return static_cast<int>(encode(text).size());
    return static_cast<int>(text.size());
}

bool isLeadByteAt(const QByteArray &bytes, int i)
{
    int p = 0;
    while (p < i) {
        const auto b = static_cast<unsigned char>(bytes[p]);
        p += (b >= 0x81 && b <= 0xFE) ? 2 : 1;
    }
    if (p != i || i >= bytes.size())
        return false;
    const auto b = static_cast<unsigned char>(bytes[i]);
    return b >= 0x81 && b <= 0xFE;
}

} // namespace gbk
