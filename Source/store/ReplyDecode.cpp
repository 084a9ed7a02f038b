#include "ReplyDecode.h"

#include "Gbk.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// A charset name as we read it: "utf-8", "gbk" (GB2312 and GBK are read as GBK, which holds both) or
// empty when it names nothing we know.
QString knownCharset(QString Name)
{
    Name = Name.trimmed().toLower();
    if (Name == QLatin1String("utf-8") || Name == QLatin1String("utf8"))
        return QStringLiteral("utf-8");
    if (Name == QLatin1String("gbk") || Name == QLatin1String("gb2312") || Name == QLatin1String("gb18030")
        || Name == QLatin1String("cp936") || Name == QLatin1String("x-gbk"))
        return QStringLiteral("gbk");
    if (Name == QLatin1String("utf-16") || Name == QLatin1String("unicode"))
        return QStringLiteral("utf-16");
    if (Name == QLatin1String("us-ascii") || Name == QLatin1String("ascii"))
        return QStringLiteral("ascii");
    return {};
}

// The encoding named by an XML declaration at the start of Bytes; empty when there is none.
QString declaredEncoding(const QByteArray &Bytes)
{
    const QByteArray head = Bytes.left(200);
    if (!head.trimmed().startsWith("<?xml"))
        return {};
    static const QRegularExpression encoding(QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9_.:-]+)[\"']"));
    const auto match = encoding.match(QString::fromLatin1(head));
    return match.hasMatch() ? match.captured(1) : QString();
}

// Each high surrogate followed by a low one and no low one alone.
bool wholeSurrogatePairs(const QString &Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text.at(i).isHighSurrogate() && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate())
            ++i;
        else if (Text.at(i).isSurrogate())
            return false;
    }
    return true;
}

} // namespace

bool DecodeReply(const QByteArray &Bytes, const QString &Charset, QString &Text)
{
    Text.clear();
    QByteArray body = Bytes;
    QString charset = knownCharset(Charset);
    if (!Charset.trimmed().isEmpty() && charset.isEmpty())
        return false; // the answer names an encoding we do not read
    if (charset.isEmpty()) {
        const QString declared = declaredEncoding(Bytes.startsWith("\xEF\xBB\xBF") ? Bytes.mid(3) : Bytes);
        charset = knownCharset(declared);
        if (!declared.isEmpty() && charset.isEmpty())
            return false;
    }
    if (body.startsWith("\xEF\xBB\xBF")) {
        // The mark says UTF-8: what else the reply says must agree.
        if (!charset.isEmpty() && charset != QLatin1String("utf-8"))
            return false;
        body.remove(0, 3);
        charset = QStringLiteral("utf-8");
    }
    QString text;
    if (charset == QLatin1String("utf-8")) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(body);
        if (decoder.hasError())
            return false;
    } else if (charset == QLatin1String("utf-16")) {
        QStringDecoder decoder(QStringDecoder::Utf16, QStringDecoder::Flag::Stateless);
        text = decoder(body);
        // The decoder passes a lone surrogate and an odd last byte without saying so.
        if (decoder.hasError() || body.size() % 2 != 0 || !wholeSurrogatePairs(text))
            return false;
    } else if (charset == QLatin1String("ascii")) {
        for (const char c : std::as_const(body))
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        text = QString::fromLatin1(body);
    } else
        text = gbk::decode(body); // bytes that are no GBK become U+FFFD
    if (text.contains(QChar(QChar::ReplacementCharacter)) || text.contains(QChar(0)))
        return false;
    Text = text;
    return true;
}
