#include "ExchangeXml.h"

#include "Gbk.h"
#include "MoneyChars.h"

#include <QBuffer>
#include <QDate>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTime>
#include <QXmlStreamReader>

#include <unordered_set>

#include <algorithm>
#include <charconv>
#include <cmath>

TXmlNode::~TXmlNode()
{
    // Children go one level at a time, so that a deep tree never costs deep recursion here.
    std::vector<std::unique_ptr<TXmlNode>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<TXmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto &child : node->m_children)
            pending.push_back(std::move(child));
        node->m_children.clear();
    }
}

void TXmlNode::SetAttr(const QString &Name, const QString &Value)
{
    const QString text = xmlvalue::FilterText(Value);
    for (auto &attr : m_attrs)
        if (attr.first == Name) {
            attr.second = text;
            return;
        }
    m_attrs.emplace_back(Name, text);
}

void TXmlNode::SetInt(const QString &Name, qint64 Value) { SetAttr(Name, QString::number(Value)); }
void TXmlNode::SetBool(const QString &Name, bool Value) { SetAttr(Name, xmlvalue::BoolText(Value)); }
void TXmlNode::SetCurrency(const QString &Name, Currency Value) { SetAttr(Name, xmlvalue::CurrencyText(Value)); }
void TXmlNode::SetReal(const QString &Name, double Value) { SetAttr(Name, xmlvalue::RealText(Value)); }
void TXmlNode::SetDate(const QString &Name, TDateTime Value) { SetAttr(Name, xmlvalue::DateText(Value)); }
void TXmlNode::SetShortDate(const QString &Name, TDateTime Value) { SetAttr(Name, xmlvalue::ShortDateText(Value)); }
void TXmlNode::SetDayText(const QString &Name, TDateTime Value) { SetAttr(Name, xmlvalue::DayText(Value)); }

bool TXmlNode::HasAttr(const QString &Name) const { return Attr(Name).has_value(); }

std::optional<QString> TXmlNode::Attr(const QString &Name) const
{
    for (const auto &attr : m_attrs)
        if (attr.first == Name)
            return attr.second;
    return std::nullopt;
}

TXmlNode *TXmlNode::AppendChild(const QString &Name)
{
    m_children.push_back(std::make_unique<TXmlNode>(Name));
    return m_children.back().get();
}

TXmlNode *TXmlNode::FirstChild(const QString &Name) const
{
    for (const auto &child : m_children)
        if (child->m_name == Name)
            return child.get();
    return nullptr;
}

TXmlDocument::TXmlDocument() = default;
TXmlDocument::~TXmlDocument() = default;

TXmlNode *TXmlDocument::SetRoot(const QString &Name)
{
    m_root = std::make_unique<TXmlNode>(Name);
    return m_root.get();
}

namespace {

const char *const Declaration = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";

// An attribute value with the characters markup gives a meaning escaped; line breaks and tabs as
// character references, so that a reader gets them back and every line break left ends a line.
void appendEscaped(QString &Out, const QString &Value)
{
    for (const QChar c : Value) {
        switch (c.unicode()) {
        case '&': Out += QLatin1String("&amp;"); break;
        case '<': Out += QLatin1String("&lt;"); break;
        case '>': Out += QLatin1String("&gt;"); break;
        case '"': Out += QLatin1String("&quot;"); break;
        case '\r': Out += QLatin1String("&#13;"); break;
        case '\n': Out += QLatin1String("&#10;"); break;
        case '\t': Out += QLatin1String("&#9;"); break;
        default: Out += c; break;
        }
    }
}

// The document's text, one element per line indented by two blanks a level, lines ending in CR LF;
// Append receives the markup and the escaped values (Value true) in order.
template <class Sink>
void writeTree(const TXmlNode &Root, Sink &&Append)
{
    struct Frame
    {
        const TXmlNode *node;
        size_t next; // the next child to write
    };
    std::vector<Frame> stack{{&Root, 0}};
    QString scratch;
    const auto open = [&](const TXmlNode &Node, size_t Depth) {
        Append(QString(int(Depth * 2), QLatin1Char(' ')) + QLatin1Char('<') + Node.Name(), false);
        for (const auto &attr : Node.Attrs()) {
            Append(QLatin1Char(' ') + attr.first + QLatin1String("=\""), false);
            scratch.clear();
            appendEscaped(scratch, attr.second);
            Append(scratch, true);
            Append(QStringLiteral("\""), false);
        }
        Append(Node.HasContent() ? QStringLiteral(">\r\n") : QStringLiteral("/>\r\n"), false);
    };
    open(Root, 0);
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next < top.node->Children().size()) {
            const TXmlNode &child = *top.node->Children()[top.next++];
            open(child, stack.size());
            if (child.HasContent())
                stack.push_back({&child, 0});
            continue;
        }
        for (const QByteArray &written : top.node->Written())
            Append(gbk::decode(written), false);
        if (top.node->HasContent())
            Append(QString(int((stack.size() - 1) * 2), QLatin1Char(' ')) + QLatin1String("</") + top.node->Name()
                       + QLatin1String(">\r\n"),
                   false);
        stack.pop_back();
    }
}

} // namespace

QString TXmlDocument::ToText() const
{
    QString text = QLatin1String(Declaration) + QLatin1String("\r\n");
    if (m_root)
        writeTree(*m_root, [&text](const QString &Part, bool) { text += Part; });
    return text;
}

// ---- Writing bytes -------------------------------------------------------------------------------

void TXmlNode::AppendWritten(QByteArray Bytes)
{
    if (!Bytes.isEmpty())
        m_written.push_back(std::move(Bytes));
}

void TXmlWriter::put(const QString &Text)
{
    const QChar *c = Text.constData();
    const qsizetype n = Text.size();
    qsizetype i = 0;
    while (i < n && c[i].unicode() < 0x80)
        ++i;
    if (i == n) {
        const qsizetype at = m_bytes.size();
        m_bytes.resize(at + n);
        char *out = m_bytes.data() + at;
        for (qsizetype k = 0; k < n; ++k)
            out[k] = char(c[k].unicode());
        return;
    }
    auto it = m_encoded.constFind(Text);
    if (it == m_encoded.constEnd()) {
        if (m_encoded.size() > 65536)
            m_encoded.clear();
        it = m_encoded.insert(Text, gbk::encode(Text));
    }
    m_bytes.append(*it);
}

void TXmlWriter::putValue(const QString &Value)
{
    if (std::all_of(Value.cbegin(), Value.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        for (const QChar c : Value) {
            switch (c.unicode()) {
            case '&': m_bytes.append("&amp;"); break;
            case '<': m_bytes.append("&lt;"); break;
            case '>': m_bytes.append("&gt;"); break;
            case '"': m_bytes.append("&quot;"); break;
            case '\r': m_bytes.append("&#13;"); break;
            case '\n': m_bytes.append("&#10;"); break;
            case '\t': m_bytes.append("&#9;"); break;
            default: m_bytes.append(char(c.unicode())); break;
            }
        }
        return;
    }
    m_scratch.clear();
    appendEscaped(m_scratch, Value);
    put(m_scratch);
}

void TXmlWriter::indent(qsizetype Depth)
{
    static const char blanks[] = "                                                                ";
    for (qsizetype n = Depth * 2; n > 0; n -= qsizetype(sizeof blanks - 1))
        m_bytes.append(blanks, std::min(n, qsizetype(sizeof blanks - 1)));
}

void TXmlWriter::Open(int Depth, QLatin1StringView Name)
{
    indent(Depth);
    m_bytes.append('<');
    m_bytes.append(Name.data(), Name.size());
}

void TXmlWriter::AttrEncoded(QLatin1StringView Name, const QByteArray &Value)
{
    m_bytes.append(' ');
    m_bytes.append(Name.data(), Name.size());
    m_bytes.append("=\"", 2);
    m_bytes.append(Value);
    m_bytes.append('"');
}

void TXmlWriter::Attr(QLatin1StringView Name, const QString &Value)
{
    m_bytes.append(' ');
    m_bytes.append(Name.data(), Name.size());
    m_bytes.append("=\"", 2);
    putValue(xmlvalue::FilterText(Value));
    m_bytes.append('"');
}

void TXmlWriter::AttrInt(QLatin1StringView Name, qint64 Value)
{
    char digits[24];
    const char *end = std::to_chars(digits, digits + sizeof digits, Value).ptr;
    m_bytes.append(' ');
    m_bytes.append(Name.data(), Name.size());
    m_bytes.append("=\"", 2);
    m_bytes.append(digits, end - digits);
    m_bytes.append('"');
}

void TXmlWriter::AttrCurrency(QLatin1StringView Name, Currency Value)
{
    char text[32];
    const int n = xmlvalue::CurrencyChars(Value, text);
    m_bytes.append(' ');
    m_bytes.append(Name.data(), Name.size());
    m_bytes.append("=\"", 2);
    m_bytes.append(text, n);
    m_bytes.append('"');
}

void TXmlWriter::AttrDate(QLatin1StringView Name, TDateTime Value)
{
    // Dates repeat from row to row: each distinct value is made into text once.
    if (!std::isfinite(Value)) {
        Attr(Name, xmlvalue::DateText(Value));
        return;
    }
    auto it = m_dates.find(Value);
    if (it == m_dates.end()) {
        if (m_dates.size() > 65536)
            m_dates.clear();
        it = m_dates.emplace(Value, Encode(xmlvalue::DateText(Value))).first;
    }
    AttrEncoded(Name, it->second);
}

void TXmlWriter::EndEmpty() { m_bytes.append("/>\r\n", 4); }
void TXmlWriter::EndOpen() { m_bytes.append(">\r\n", 3); }

void TXmlWriter::Close(int Depth, QLatin1StringView Name)
{
    indent(Depth);
    m_bytes.append("</", 2);
    m_bytes.append(Name.data(), Name.size());
    m_bytes.append(">\r\n", 3);
}

QByteArray TXmlWriter::Encode(const QString &Value)
{
    QByteArray kept = std::exchange(m_bytes, QByteArray());
    putValue(xmlvalue::FilterText(Value));
    return std::exchange(m_bytes, std::move(kept));
}

QByteArray TXmlWriter::Take() { return std::exchange(m_bytes, QByteArray()); }

// The element and its subtree; OnWritten receives each written child in its place.
template <class Written>
void TXmlWriter::element(const TXmlNode &Root, int Depth, Written &&OnWritten)
{
    struct Frame
    {
        const TXmlNode *node;
        size_t next; // the next child to write
    };
    const auto open = [&](const TXmlNode &Node, qsizetype Level) {
        indent(Level);
        m_bytes.append('<');
        put(Node.Name());
        for (const auto &attr : Node.Attrs()) {
            m_bytes.append(' ');
            put(attr.first);
            m_bytes.append("=\"", 2);
            putValue(attr.second);
            m_bytes.append('"');
        }
        if (Node.HasContent())
            EndOpen();
        else
            EndEmpty();
    };
    std::vector<Frame> stack{{&Root, 0}};
    open(Root, Depth);
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next < top.node->Children().size()) {
            const TXmlNode &child = *top.node->Children()[top.next++];
            open(child, qsizetype(Depth) + qsizetype(stack.size()));
            if (child.HasContent())
                stack.push_back({&child, 0});
            continue;
        }
        if (top.node->HasContent()) {
            for (const QByteArray &written : top.node->Written())
                OnWritten(*top.node, written);
            indent(qsizetype(Depth) + qsizetype(stack.size() - 1));
            m_bytes.append("</", 2);
            put(top.node->Name());
            m_bytes.append(">\r\n", 3);
        }
        stack.pop_back();
    }
}

void TXmlWriter::Element(const TXmlNode &Node, int Depth)
{
    element(Node, Depth, [this](const TXmlNode &, const QByteArray &Written) { m_bytes.append(Written); });
}

// The document's bytes handed to Piece a piece at a time, each filtered (written children as they
// are); false as soon as Piece refuses one.
template <class Sink>
bool TXmlDocument::writeBytes(Sink &&Piece) const
{
    TXmlWriter writer;
    writer.m_bytes = QByteArray(Declaration) + "\r\n";
    bool ok = true;
    const auto flush = [&] {
        const QByteArray bytes = writer.Take();
        if (ok && !bytes.isEmpty())
            ok = Piece(xmlvalue::FilterBytes(bytes));
    };
    if (m_root)
        writer.element(*m_root, 0, [&](const TXmlNode &, const QByteArray &Written) {
            flush();
            if (ok)
                ok = Piece(xmlvalue::FilterBytes(Written));
        });
    flush();
    return ok;
}

void TXmlDocument::WrittenAround(const TXmlNode *Node, QByteArray &Before, QByteArray &After) const
{
    TXmlWriter writer;
    writer.m_bytes = QByteArray(Declaration) + "\r\n";
    bool reached = false;
    if (m_root)
        writer.element(*m_root, 0, [&](const TXmlNode &Parent, const QByteArray &Written) {
            if (&Parent != Node)
                writer.m_bytes.append(Written);
            else if (!reached)
                Before = writer.Take();
            reached = reached || &Parent == Node;
        });
    if (!reached)
        Before = writer.Take();
    Before = xmlvalue::FilterBytes(Before);
    After = xmlvalue::FilterBytes(writer.Take());
}

QByteArray TXmlDocument::ToBytes() const
{
    QByteArray bytes;
    writeBytes([&bytes](const QByteArray &Piece) {
        bytes.append(Piece);
        return true;
    });
    return bytes;
}

bool TXmlDocument::Write(QIODevice &Device) const
{
    return writeBytes([&Device](const QByteArray &Piece) { return Device.write(Piece) == Piece.size(); });
}

bool TXmlDocument::FromBytes(const QByteArray &Bytes, QString *Error)
{
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    TXmlReader reader(buffer);
    const bool ok = reader.Read(*this);
    if (!ok && Error)
        *Error = reader.Error;
    return ok;
}

bool TXmlDocument::FromText(const QString &Text, QString *Error)
{
    // The text is decoded already: whatever encoding its declaration names, it is read as the
    // UTF-8 it becomes here.
    QString text = Text;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.startsWith(QStringLiteral("<?xml"))) {
        const qsizetype end = text.indexOf(QStringLiteral("?>"));
        if (end < 0) {
            m_root.reset();
            if (Error)
                *Error = QStringLiteral("declaration not closed");
            return false;
        }
        text.remove(0, end + 2);
    }
    return FromBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + text.toUtf8(), Error);
}

// ---- Reading ---------------------------------------------------------------------------------------

namespace {

constexpr qint64 PieceBytes = 1 << 20;

enum class TEncoding { Gbk, Other };

bool isGbkName(const QString &Name)
{
    static const char *const names[] = {"gb2312", "gbk", "gb18030", "cp936", "ms936", "windows-936", "euc-cn",
                                        "x-euc-cn", "x-gbk", "csgb2312"};
    for (const char *n : names)
        if (Name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The encoding pseudo-attribute of a declaration at the start of Head; empty when none.
QString declaredEncoding(QStringView Head)
{
    if (!Head.startsWith(u"<?xml"))
        return QString();
    const qsizetype end = Head.indexOf(u"?>");
    const QStringView decl = end < 0 ? Head : Head.left(end);
    static const QRegularExpression encoding(QStringLiteral("\\sencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch m = encoding.match(decl.toString());
    return m.hasMatch() ? m.captured(1) : QString();
}

// The decoded, filtered text of a device, a piece at a time, in the document's encoding.
class TTextSource
{
public:
    explicit TTextSource(QIODevice &Device) : m_device(Device) {}

    // Reads the head and settles the encoding; false (Failure, Error) when it cannot be read.
    bool Start(TXmlReadError &Failure, QString &Error, QString &Encoding)
    {
        m_total = m_device.size();
        QByteArray head = m_device.read(PieceBytes);
        m_done = head.size();
        std::optional<QStringConverter::Encoding> bom;
        qsizetype skip = 0;
        if (head.startsWith("\xEF\xBB\xBF"))
            bom = QStringConverter::Utf8, skip = 3;
        else if (head.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)))
            bom = QStringConverter::Utf32LE, skip = 4;
        else if (head.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)))
            bom = QStringConverter::Utf32BE, skip = 4;
        else if (head.startsWith("\xFF\xFE"))
            bom = QStringConverter::Utf16LE, skip = 2;
        else if (head.startsWith("\xFE\xFF"))
            bom = QStringConverter::Utf16BE, skip = 2;
        head.remove(0, skip);
        if (!bom && head.size() >= 4 && (head.left(4).contains('\0'))) {
            // Two- or four-byte text without its byte-order mark: which order its bytes are in is
            // unsaid, and read as GBK it would be stored garbled.
            Failure = TXmlReadError::Encoding;
            Error = QStringLiteral("UTF-16 or UTF-32 text without a byte-order mark");
            return false;
        }
        if (bom == QStringConverter::Utf16LE || bom == QStringConverter::Utf16BE)
            m_unit = 2;
        else if (bom == QStringConverter::Utf32LE || bom == QStringConverter::Utf32BE)
            m_unit = 4;
        // The declaration is read in the byte-order mark's encoding, else as ASCII.
        const QString start = bom ? QStringDecoder(*bom).decode(head.left(512)) : QString::fromLatin1(head.left(512));
        Encoding = declaredEncoding(start);
        const QString name = Encoding.trimmed();
        const auto refuse = [&](const QString &Why) {
            Failure = TXmlReadError::Encoding;
            Error = Why;
            return false;
        };
        if (bom) {
            // A byte-order mark and a declaration that names another encoding: which one holds is
            // unknown, so neither does.
            const std::optional<QStringConverter::Encoding> named =
                name.isEmpty() ? bom : QStringConverter::encodingForName(name.toLatin1().constData());
            const bool same = named && (*named == *bom || (*named == QStringConverter::Utf16 && (*bom == QStringConverter::Utf16LE || *bom == QStringConverter::Utf16BE))
                                        || (*named == QStringConverter::Utf32 && (*bom == QStringConverter::Utf32LE || *bom == QStringConverter::Utf32BE)));
            if (!same)
                return refuse(QStringLiteral("byte-order mark and declaration disagree: ") + name);
            m_decoder = QStringDecoder(*bom);
        } else if (name.isEmpty() || isGbkName(name)) {
            m_gbk = true;
        } else if (name.compare(QLatin1String("us-ascii"), Qt::CaseInsensitive) == 0
                   || name.compare(QLatin1String("ascii"), Qt::CaseInsensitive) == 0) {
            m_decoder = QStringDecoder(QStringConverter::Utf8);
        } else {
            const std::optional<QStringConverter::Encoding> named = QStringConverter::encodingForName(name.toLatin1().constData());
            // Without a byte-order mark only the encodings whose bytes of markup are ASCII.
            if (!named || (*named != QStringConverter::Utf8 && *named != QStringConverter::Latin1))
                return refuse(QStringLiteral("encoding not read: ") + name);
            m_decoder = QStringDecoder(*named);
        }
        m_pending = head;
        return true;
    }

    // The next piece of text; false (Failure, Error) when the bytes are not text of the encoding.
    bool Next(QString &Piece, TXmlReadError &Failure, QString &Error)
    {
        QByteArray bytes = std::exchange(m_pending, QByteArray());
        if (bytes.isEmpty() && !m_atEnd) {
            bytes = m_device.read(PieceBytes);
            m_done += bytes.size();
        }
        if (bytes.isEmpty())
            m_atEnd = m_device.atEnd() || m_device.bytesAvailable() <= 0;
        if (m_gbk) {
            QByteArray gbkBytes = m_carry + xmlvalue::FilterBytes(bytes);
            m_carry.clear();
            // A lead byte at the end waits for its trail byte in the next piece.
            qsizetype i = 0;
            const qsizetype n = gbkBytes.size();
            const char *b = gbkBytes.constData();
            while (i < n)
                i += (static_cast<unsigned char>(b[i]) >= 0x81 && static_cast<unsigned char>(b[i]) <= 0xFE) ? 2 : 1;
            if (i > n && !m_atEnd) {
                m_carry = gbkBytes.right(1);
                gbkBytes.chop(1);
            }
            Piece = gbk::decode(gbkBytes);
            if (Piece.contains(QChar(0xFFFD))) {
                Failure = TXmlReadError::Encoding;
                Error = QStringLiteral("bytes that are no GBK text");
                return false;
            }
        } else {
            m_decodedBytes += bytes.size();
            QString text = m_decoder.decode(bytes);
            // The two- and four-byte decoders pass a lone surrogate, a code point past U+10FFFF and a
            // trailing part of a character without saying so: those are checked here.
            if (m_decoder.hasError() || (m_unit > 1 && !WholeCharacters(text))) {
                Failure = TXmlReadError::Encoding;
                Error = QStringLiteral("bytes that are no text of the declared encoding");
                return false;
            }
            // A pair split at the end of a piece goes whole into the next one: the filter and the
            // parser would take each half alone for a character that is no text. (The decoder keeps
            // an odd byte at a piece's end for the next piece itself.)
            text.prepend(std::exchange(m_highCarry, QString()));
            if (!m_atEnd && !text.isEmpty() && text.back().isHighSurrogate()) {
                m_highCarry = text.back();
                text.chop(1);
            }
            Piece = xmlvalue::FilterText(text);
        }
        if (m_first) {
            m_first = false;
            // The declaration names the bytes' encoding, not that of the text the parser gets.
            if (Piece.startsWith(QChar(0xFEFF)))
                Piece.remove(0, 1);
            if (Piece.startsWith(QStringLiteral("<?xml"))) {
                const qsizetype end = Piece.indexOf(QStringLiteral("?>"));
                if (end < 0) {
                    Failure = TXmlReadError::Malformed;
                    Error = QStringLiteral("declaration not closed");
                    return false;
                }
                Piece.remove(0, end + 2);
            }
        }
        return true;
    }

    bool AtEnd() const { return m_atEnd && m_pending.isEmpty() && m_carry.isEmpty() && m_highCarry.isEmpty(); }
    qint64 Done() const { return m_done; }
    qint64 Total() const { return m_total; }

private:
    // Each high surrogate followed by a low one, no low one alone, no replacement character (what the
    // four-byte decoder makes of a code point past U+10FFFF) and, at the end, no part of a character
    // left over. A pair may be split between two pieces.
    bool WholeCharacters(const QString &Text)
    {
        for (const QChar c : Text) {
            if (c.isHighSurrogate()) {
                if (m_highPending)
                    return false;
                m_highPending = true;
            } else if (c.isLowSurrogate()) {
                if (!m_highPending)
                    return false;
                m_highPending = false;
            } else if (m_highPending || (m_unit == 4 && c == QChar(QChar::ReplacementCharacter))) {
                return false;
            }
        }
        if (m_atEnd && m_pending.isEmpty())
            return !m_highPending && m_decodedBytes % m_unit == 0;
        return true;
    }

    QIODevice &m_device;
    QStringDecoder m_decoder;
    int m_unit = 1;             // bytes of one code unit of the decoder's encoding
    qint64 m_decodedBytes = 0;  // bytes given to the decoder, the byte-order mark not counted
    bool m_highPending = false; // the last character decoded began a surrogate pair
    bool m_gbk = false;
    bool m_first = true;
    bool m_atEnd = false;
    QByteArray m_pending, m_carry;
    QString m_highCarry; // the first half of a pair whose second half is in the next piece
    qint64 m_done = 0, m_total = 0;
};

// Counts the attributes of each start tag in the text before the parser sees it (the parser's own
// check of repeated names takes time with the square of their number), and refuses document type
// declarations. A scan begun just inside an element's start tag can pass over that element's rest
// without the parser: it counts the element's children and finds its end. The state carries over
// from piece to piece.
class TTagScan
{
public:
    explicit TTagScan(int MaxAttrs) : m_maxAttrs(MaxAttrs) {}

    // False with Why when a tag passes the limit or a document type declaration begins. With
    // Children, the children of the element begun before the scan are added to it and End becomes
    // the index just after the element's end tag in Text (-1 while it goes on).
    bool Scan(QStringView Text, TXmlReadError &Failure, QString &Why, qint64 *Children = nullptr, qsizetype *End = nullptr)
    {
        if (End)
            *End = -1;
        for (qsizetype i = 0; i < Text.size(); ++i) {
            const char16_t c = Text[i].unicode();
            switch (m_state) {
            case Text_:
                if (c == u'<')
                    m_state = Open, m_run = 0;
                break;
            case Open:
                if (c == u'!')
                    m_state = Bang, m_run = 0;
                else if (c == u'?')
                    m_state = Pi, m_run = 0;
                else if (c == u'/')
                    m_state = EndTag;
                else {
                    m_state = Tag, m_attrs = 0, m_slash = false;
                    if (Children && m_depth == 0)
                        ++*Children;
                }
                break;
            case Tag:
                if (c == u'"' || c == u'\'')
                    m_quote = c, m_state = Quoted;
                else if (c == u'=' && ++m_attrs > m_maxAttrs) {
                    Failure = TXmlReadError::Limit;
                    Why = QStringLiteral("more than %1 attributes in an element").arg(m_maxAttrs);
                    return false;
                } else if (c == u'>') {
                    m_state = Text_;
                    m_depth += m_slash ? 0 : 1; // "<x/>" holds nothing
                }
                m_slash = c == u'/';
                break;
            case Quoted:
                if (c == m_quote)
                    m_state = Tag, m_slash = false;
                break;
            case EndTag:
                if (c == u'>') {
                    m_state = Text_;
                    if (--m_depth < 0 && End) {
                        *End = i + 1;
                        return true;
                    }
                }
                break;
            case Bang:
                // "<!--" a comment, "<![" a CDATA section; anything else declares a document type.
                if (c == u'-' && m_run == 0)
                    m_run = 1;
                else if (c == u'-' && m_run == 1)
                    m_state = Comment, m_run = 0;
                else if (c == u'[' && m_run == 0)
                    m_state = Cdata, m_run = 0;
                else {
                    Failure = TXmlReadError::Malformed;
                    Why = QStringLiteral("document type declarations are not read");
                    return false;
                }
                break;
            case Comment: // ends at "-->"
            case Cdata:   // ends at "]]>"
                if (c == (m_state == Comment ? u'-' : u']'))
                    m_run = m_run < 2 ? m_run + 1 : 2;
                else if (c == u'>' && m_run == 2)
                    m_state = Text_;
                else
                    m_run = 0;
                break;
            case Pi: // ends at "?>"
                if (c == u'?')
                    m_run = 1;
                else if (c == u'>' && m_run == 1)
                    m_state = Text_;
                else
                    m_run = 0;
                break;
            }
        }
        return true;
    }

private:
    enum State { Text_, Open, Tag, Quoted, EndTag, Bang, Comment, Cdata, Pi };
    int m_maxAttrs;
    State m_state = Text_;
    char16_t m_quote = 0;
    int m_attrs = 0;
    int m_run = 0;
    bool m_slash = false; // the last character of a tag was '/'
    int m_depth = 0;      // elements open since the scan began (below 0 at the end of the one it began in)
};

// Element and attribute names, each distinct name held once.
class TNameTable
{
public:
    const QString &Intern(QStringView Name)
    {
        auto it = m_names.find(Name);
        if (it == m_names.end())
            it = m_names.insert(Name.toString()).first;
        return *it;
    }

private:
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(QStringView V) const { return qHash(V); }
        size_t operator()(const QString &S) const { return qHash(QStringView(S)); }
    };
    std::unordered_set<QString, Hash, std::equal_to<>> m_names;
};

} // namespace

// One reading of the device from its start.
class TXmlReader::Pass
{
public:
    Pass(TXmlReader &Owner) : m_owner(Owner), m_scan(Owner.m_limits.MaxAttrs) {}

    // Read: Doc receives the document. ReadStreamed: OnRecord the streamed section's children.
    bool Run(TXmlDocument *Doc, const QString &Streamed, const std::function<void(const TXmlNode &)> *OnRecord)
    {
        TXmlReader &o = m_owner;
        const TXmlLimits &limits = o.m_limits;
        if (!o.m_device.isSequential() && !o.m_device.seek(0))
            return fail(TXmlReadError::Device, o.m_device.errorString());
        TTextSource source(o.m_device);
        if (!source.Start(o.Failure, o.Error, o.Encoding))
            return false;
        QXmlStreamReader reader;
        std::unique_ptr<TXmlNode> root;
        std::vector<TXmlNode *> stack;    // held elements from the root (Read), or of the record
        std::unique_ptr<TXmlNode> record; // ReadStreamed: the child being read
        int depth = 0;
        int streamedDepth = 0;            // depth of the streamed section while inside it
        bool streamedSeen = false, rootClosed = false;
        qint64 elements = 0, chars = 0;
        // Read passes over the streamed section's text (ReadStreamed parses it): the text the parser
        // was given last, as far as it may not have taken it yet, and the root's name to take up the
        // parse after the section.
        QString lastPiece, piecesBefore;
        qint64 given = 0;
        QString rootName;
        bool resumed = false; // the parse taken up again: its root stands for the document's
        for (;;) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (reader.hasError()) {
                if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                    return fail(TXmlReadError::Malformed, reader.errorString());
                if (source.AtEnd()) {
                    if (rootClosed)
                        break;
                    return fail(TXmlReadError::Malformed, QStringLiteral("the document ends early"));
                }
                QString piece;
                if (!source.Next(piece, o.Failure, o.Error))
                    return false;
                if (!m_scan.Scan(piece, o.Failure, o.Error))
                    return false;
                given += piece.size();
                piecesBefore = std::move(lastPiece);
                lastPiece = piece;
                reader.addData(piece);
                if (o.OnProgress && !o.OnProgress(source.Done(), source.Total()))
                    return fail(TXmlReadError::Aborted, QStringLiteral("stopped by the user"));
                continue;
            }
            switch (token) {
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                return fail(TXmlReadError::Malformed, QStringLiteral("document type declarations are not read"));
            case QXmlStreamReader::StartElement: {
                if (++depth > limits.MaxDepth)
                    return fail(TXmlReadError::Limit, QStringLiteral("elements nested too deep"));
                if (resumed) {
                    resumed = false;
                    stack.push_back(root.get());
                    break;
                }
                const QXmlStreamAttributes attrs = reader.attributes();
                if (attrs.size() > limits.MaxAttrs)
                    return fail(TXmlReadError::Limit, QStringLiteral("too many attributes"));
                const QStringView name = reader.name();
                TXmlNode *node = nullptr;
                if (depth == 1) {
                    if (root)
                        return fail(TXmlReadError::Malformed, QStringLiteral("more than one root element"));
                    root = std::make_unique<TXmlNode>(m_names.Intern(name));
                    node = root.get();
                    rootName = name.toString();
                } else if (depth == 2 && !streamedSeen && !Streamed.isEmpty() && name == Streamed) {
                    streamedSeen = true;
                    streamedDepth = 2;
                    if (Doc)
                        node = stack.back()->AppendChild(m_names.Intern(name));
                } else if (streamedDepth > 0) {
                    if (!OnRecord) {
                        o.StreamedCount += depth == streamedDepth + 1;
                    } else if (depth == streamedDepth + 1) {
                        record = std::make_unique<TXmlNode>(m_names.Intern(name));
                        node = record.get();
                        elements = chars = 0;
                    } else {
                        node = stack.back()->AppendChild(m_names.Intern(name));
                    }
                } else if (Doc) {
                    node = stack.back()->AppendChild(m_names.Intern(name));
                }
                if (node) {
                    if (++elements > limits.MaxElements)
                        return fail(TXmlReadError::Limit, QStringLiteral("too many elements"));
                    node->m_attrs.reserve(size_t(attrs.size()));
                    for (const QXmlStreamAttribute &attr : attrs) {
                        const QStringView value = attr.value();
                        chars += value.size();
                        if (chars > limits.MaxChars)
                            return fail(TXmlReadError::Limit, QStringLiteral("too much text"));
                        node->m_attrs.emplace_back(m_names.Intern(attr.qualifiedName()),
                                                   xmlvalue::FilterText(value.toString()));
                    }
                }
                stack.push_back(node); // none for an element not held
                if (Doc && !OnRecord && depth == 2 && streamedDepth == 2) {
                    QString rest;
                    if (unparsed(reader.characterOffset(), given, lastPiece, piecesBefore, rest)) {
                        if (!skipSection(source, rest, o.StreamedCount))
                            return false;
                        // The parse goes on after the section's end tag, inside a root of the
                        // document's name.
                        stack.clear();
                        depth = 0;
                        streamedDepth = 0;
                        resumed = true;
                        reader.clear();
                        given = rest.size() + rootName.size() + 2;
                        piecesBefore.clear();
                        lastPiece = QLatin1Char('<') + rootName + QLatin1Char('>') + rest;
                        reader.addData(lastPiece);
                    }
                }
                break;
            }
            case QXmlStreamReader::EndElement: {
                TXmlNode *closed = stack.empty() ? nullptr : stack.back();
                if (!stack.empty())
                    stack.pop_back();
                if (OnRecord && record && closed == record.get()) {
                    (*OnRecord)(*record);
                    record.reset();
                }
                if (streamedDepth > 0 && depth == streamedDepth) {
                    streamedDepth = 0;
                    if (OnRecord)
                        return true; // nothing after the section is needed
                }
                if (--depth == 0)
                    rootClosed = true;
                break;
            }
            default:
                break; // text, comments and processing instructions carry nothing of the document
            }
        }
        if (!root && Doc)
            return fail(TXmlReadError::Malformed, QStringLiteral("no root element"));
        if (Doc)
            Doc->m_root = std::move(root);
        return true;
    }

private:
    // Rest: the text given to the parser after its Offset (Given characters given in all, the last
    // two pieces kept), when the start tag just read is not empty ("<x/>"); false when it cannot
    // be told.
    static bool unparsed(qint64 Offset, qint64 Given, const QString &Last, const QString &Before, QString &Rest)
    {
        const qint64 left = Given - Offset;
        if (left < 0 || left + 2 > Last.size() + Before.size())
            return false;
        Rest = left <= Last.size() ? Last.right(left) : Before.right(left - Last.size()) + Last;
        const QString &tagEnd = left + 2 <= Last.size() ? Last : Before + Last;
        const qsizetype at = tagEnd.size() - left;
        return !(tagEnd.at(at - 2) == QLatin1Char('/') && tagEnd.at(at - 1) == QLatin1Char('>'));
    }

    // Passes over the section from Rest on, and then over the following pieces, to its end tag;
    // Rest becomes the text after it.
    bool skipSection(TTextSource &Source, QString &Rest, qint64 &Children)
    {
        TXmlReader &o = m_owner;
        TTagScan section(o.m_limits.MaxAttrs);
        for (;;) {
            qsizetype end = -1;
            if (!section.Scan(Rest, o.Failure, o.Error, &Children, &end))
                return false;
            if (end >= 0) {
                Rest.remove(0, end);
                return true;
            }
            if (Source.AtEnd())
                return fail(TXmlReadError::Malformed, QStringLiteral("the document ends early"));
            if (!Source.Next(Rest, o.Failure, o.Error) || !m_scan.Scan(Rest, o.Failure, o.Error))
                return false;
            if (o.OnProgress && !o.OnProgress(Source.Done(), Source.Total()))
                return fail(TXmlReadError::Aborted, QStringLiteral("stopped by the user"));
        }
    }

    bool fail(TXmlReadError Why, const QString &Text)
    {
        m_owner.Failure = Why;
        m_owner.Error = Text;
        return false;
    }

    TXmlReader &m_owner;
    TTagScan m_scan;
    TNameTable m_names;
};

TXmlReader::TXmlReader(QIODevice &Device, TXmlLimits Limits) : m_device(Device), m_limits(Limits) {}

TXmlReader::~TXmlReader() = default;

bool TXmlReader::Read(TXmlDocument &Doc, const QString &Streamed)
{
    Doc.Clear();
    StreamedCount = 0;
    Failure = TXmlReadError::None;
    Error.clear();
    Pass pass(*this);
    if (pass.Run(&Doc, Streamed, nullptr))
        return true;
    Doc.Clear();
    return false;
}

bool TXmlReader::ReadStreamed(const QString &Streamed, const std::function<void(const TXmlNode &)> &OnRecord)
{
    Failure = TXmlReadError::None;
    Error.clear();
    Pass pass(*this);
    return pass.Run(nullptr, Streamed, &OnRecord);
}

namespace xmlvalue {

QString FilterText(const QString &Text)
{
    const auto dropped = [](QChar c) { return c.unicode() < 32 && c.unicode() != 10 && c.unicode() != 13; };
    if (std::none_of(Text.cbegin(), Text.cend(), dropped))
        return Text; // shared, not copied
    QString out;
    out.reserve(Text.size());
    for (const QChar c : Text)
        if (c.unicode() >= 32 || c.unicode() == 10 || c.unicode() == 13)
            out.append(c);
    return out;
}

QByteArray FilterBytes(const QByteArray &Bytes)
{
    const auto dropped = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 32 && b != 10 && b != 13;
    };
    if (std::none_of(Bytes.cbegin(), Bytes.cend(), dropped))
        return Bytes; // shared, not copied
    QByteArray out;
    out.reserve(Bytes.size());
    for (const char c : Bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 || b == 10 || b == 13)
            out.append(c);
    }
    return out;
}

int CurrencyChars(Currency Value, char *Out) { return MoneyChars(Value, Out); }

QString CurrencyText(Currency Value)
{
    char text[32];
    return QString::fromLatin1(text, CurrencyChars(Value, text));
}

QString RealText(double Value)
{
    if (!std::isfinite(Value) || Value == 0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(Value);
    if (magnitude < 0.00001 || magnitude >= 1e15) {
        // Mantissa with up to 15 significant digits, then "E" and the exponent without a plus sign
        // or leading zeros.
        QString text = QString::number(Value, 'E', 14);
        const qsizetype e = text.indexOf(QLatin1Char('E'));
        QString mantissa = text.left(e);
        const int exponent = text.mid(e + 1).toInt();
        if (mantissa.contains(QLatin1Char('.'))) {
            while (mantissa.endsWith(QLatin1Char('0')))
                mantissa.chop(1);
            if (mantissa.endsWith(QLatin1Char('.')))
                mantissa.chop(1);
        }
        return mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    const int exp10 = int(std::floor(std::log10(magnitude)));
    const int decimals = std::max(0, 14 - exp10);
    QString text = QString::number(Value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString BoolText(bool Value) { return Value ? QStringLiteral("True") : QStringLiteral("False"); }

QString ShortDateText(TDateTime Value)
{
    const QDate date = jetdate::toDate(Value);
    if (!date.isValid())
        return QString();
    return QString::number(date.year()) + QLatin1Char('-') + QString::number(date.month()) + QLatin1Char('-')
           + QString::number(date.day());
}

QString DateText(TDateTime Value)
{
    QString text = ShortDateText(Value);
    if (text.isEmpty())
        return text;
    const double whole = std::floor(Value);
    const qint64 seconds = std::llround((Value - whole) * 86400.0) % 86400;
    if (seconds != 0)
        text += QStringLiteral(" %1:%2:%3")
                    .arg(seconds / 3600)
                    .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                    .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return text;
}

QString DayText(TDateTime Value)
{
    const QDate date = jetdate::toDate(Value);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

bool ReadCurrency(const QString &Text, Currency &Value)
{
    const QString text = Text.trimmed();
    if (text.isEmpty() || text.contains(QLatin1Char(',')))
        return false;
    return Currency::parse(text, Value);
}

bool ReadReal(const QString &Text, double &Value)
{
    bool ok = false;
    const double v = Text.trimmed().toDouble(&ok); // C locale: "." and exponents
    if (!ok || !std::isfinite(v))
        return false;
    Value = v;
    return true;
}

bool ReadInt(const QString &Text, qint64 &Value)
{
    bool ok = false;
    const qint64 v = Text.trimmed().toLongLong(&ok);
    if (ok)
        Value = v;
    return ok;
}

bool ReadBool(const QString &Text, bool &Value)
{
    const QString text = Text.trimmed();
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        Value = true;
    else if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        Value = false;
    else
        return false;
    return true;
}

bool ReadDate(const QString &Text, TDateTime &Value)
{
    // "y-m-d" or "y/m/d" (year of 1 to 4 digits, month and day of 1 or 2), then optionally blanks or
    // "T" and "h:mm" or "h:mm:ss", as jetdate::parseDate reads them; read here without the time
    // zone lookups of a local date-time, since a document holds a date for every record.
    const QStringView t = QStringView(Text).trimmed();
    qsizetype i = 0;
    const auto number = [&](int MaxDigits, int &Out) {
        int digits = 0;
        Out = 0;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && digits < MaxDigits) {
            Out = Out * 10 + (t[i].unicode() - u'0');
            ++i;
            ++digits;
        }
        return digits > 0 && !(i < t.size() && t[i] >= u'0' && t[i] <= u'9');
    };
    const auto separator = [&] { return i < t.size() && (t[i] == u'-' || t[i] == u'/') ? (++i, true) : false; };
    int year = 0, month = 0, day = 0;
    if (!number(4, year) || !separator() || !number(2, month) || !separator() || !number(2, day))
        return false;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    int seconds = 0;
    if (i < t.size()) {
        const qsizetype before = i;
        while (i < t.size() && (t[i] == u' ' || t[i] == u'T'))
            ++i;
        int hour = 0, minute = 0, second = 0;
        if (i == before || !number(2, hour) || i >= t.size() || t[i] != u':')
            return false;
        ++i;
        if (!number(2, minute))
            return false;
        if (i < t.size()) {
            if (t[i] != u':')
                return false;
            ++i;
            if (!number(2, second) || i != t.size())
                return false;
        }
        if (!QTime::isValid(hour, minute, second))
            return false;
        seconds = hour * 3600 + minute * 60 + second;
    }
    Value = jetdate::fromDate(date);
    const double fraction = seconds * 1000 / 86400000.0;
    Value = Value >= 0 ? Value + fraction : Value - fraction;
    return true;
}

} // namespace xmlvalue
