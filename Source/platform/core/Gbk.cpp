#include "Gbk.h"

#include <cerrno>
#include <iconv.h>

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
    const QByteArray utf8 = convert("UTF-8", "GBK", bytes, QByteArray("\xEF\xBF\xBD"), 1);
    return QString::fromUtf8(utf8);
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
