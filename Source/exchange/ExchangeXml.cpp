/*
 * Turns trees of elements into GBK bytes or text and back, and fixes how numbers, dates and flags
 * look as attribute values. Values enter a node as filtered text; a writer then walks the tree
 * with its own stack, escapes and encodes each value and gathers the bytes in one buffer, which
 * the document hands on whenever it meets children written beforehand. Reading filters, decodes
 * and parses into a new tree that the document takes only when all of it was read. ToText walks
 * the tree separately from the byte writer, so a change of layout has to be made in both.
 */
#include "ExchangeXml.h"

#include "Gbk.h"

#include <QIODevice>
#include <QXmlStreamReader>
#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>

TXmlNode::~TXmlNode()
{
    // Children go one level at a time, so that a deep tree never costs deep recursion here.
    std::vector<std::unique_ptr<TXmlNode>> pending = std::move(m_children);
    // Each node taken off the list hands over its children before it dies, so its own destructor
    // finds none and the calls nest no deeper.
    while (!pending.empty()) {
        std::unique_ptr<TXmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto &child : node->m_children)
            pending.push_back(std::move(child));
        node->m_children.clear();
    }
}

// A linear search keeps names unique: setting one again replaces the text but not the place.
// Setting A, B, then A again still writes A before B.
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
// For a value that is no valid date, the three date setters store an empty text, so the attribute
// is written empty, not left out.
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

// The node sits on the heap behind a unique_ptr, so the returned pointer stays good when later
// siblings make the vector grow; FromText keeps such pointers on its stack.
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
    // A child's depth equals the stack size while its parent is on top: with only the root there,
    // a child gets depth 1 and two blanks.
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
            // The index moves on before the push below, which may move the frames and leave top
            // dangling; continue fetches it afresh.
            const TXmlNode &child = *top.node->Children()[top.next++];
            open(child, stack.size());
            if (child.HasContent())
                stack.push_back({&child, 0});
            continue;
        }
        // Written children are GBK bytes with their own indents and line ends, so here they only
        // need decoding. They follow the last element child, just ahead of the closing tag.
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
    // An empty piece would make HasContent true and give an element without children a separate
    // closing tag.
    if (!Bytes.isEmpty())
        m_written.push_back(std::move(Bytes));
}

// Pure ASCII has the same bytes in GBK and is copied directly, without a cache entry; a single
// character from 0x80 up sends the whole text through the cache.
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
        // Bounds the cache's memory: once it holds more than 65536 texts it is emptied as a whole
        // and fills anew. The iterator is set only after that.
        if (m_encoded.size() > 65536)
            m_encoded.clear();
        it = m_encoded.insert(Text, gbk::encode(Text));
    }
    m_bytes.append(*it);
}

void TXmlWriter::putValue(const QString &Value)
{
    // ASCII values are escaped straight into the buffer. The switch has to match appendEscaped,
    // which serves the others, or the escaping would depend on whether a value holds a non-ASCII
    // character.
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
    // Each pass appends at most one run of blanks, the last one what is left; depth 0 adds
    // nothing. The minus one leaves out the literal's closing null.
    for (qsizetype n = Depth * 2; n > 0; n -= qsizetype(sizeof blanks - 1))
        m_bytes.append(blanks, std::min(n, qsizetype(sizeof blanks - 1)));
}

// The name's bytes go out neither encoded nor escaped, so it has to be plain ASCII.
void TXmlWriter::Open(int Depth, QLatin1StringView Name)
{
    indent(Depth);
    m_bytes.append('<');
    m_bytes.append(Name.data(), Name.size());
}

// Value goes out as it is; an unescaped quote in it would end the attribute early.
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
        // NaN is unequal to itself, so as a key it would never be found again and each call would
        // add another entry.
        Attr(Name, xmlvalue::DateText(Value));
        return;
    }
    auto it = m_dates.find(Value);
    if (it == m_dates.end()) {
        if (m_dates.size() > 65536)
            m_dates.clear();
        // Encode borrows m_bytes and gives it back, so the unfinished tag in the buffer is still
        // intact afterwards.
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
    // putValue writes to m_bytes only. The document's bytes are therefore set aside, the value is
    // written into an empty buffer, and the second exchange returns it while putting the kept
    // bytes back.
    QByteArray kept = std::exchange(m_bytes, QByteArray());
    putValue(xmlvalue::FilterText(Value));
    return std::exchange(m_bytes, std::move(kept));
}

// The buffer's reserved room leaves with the bytes; what Reserve set aside has to be asked for
// again.
QByteArray TXmlWriter::Take() { return std::exchange(m_bytes, QByteArray()); }

// The element and its subtree; OnWritten receives each written child in its place.
template <class Written>
void TXmlWriter::element(const TXmlNode &Root, int Depth, Written &&OnWritten)
{
    // The same walk as writeTree, but into m_bytes and from a given depth. Nothing here keeps a
    // position in m_bytes, so OnWritten may take the buffer away in the middle of the walk.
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
            // With Depth 2 a child of Root is written at level 3 and a grandchild at level 4.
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
    // Written children keep the indentation they were made with; Depth does not shift them.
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
    // Take empties the buffer even after a refusal: the walk then runs on to its end, but Piece is
    // not called again and the bytes are dropped.
    const auto flush = [&] {
        const QByteArray bytes = writer.Take();
        if (ok && !bytes.isEmpty())
            ok = Piece(xmlvalue::FilterBytes(bytes));
    };
    if (m_root)
        writer.element(*m_root, 0, [&](const TXmlNode &, const QByteArray &Written) {
            // What the writer holds comes before this child in the document, so it has to go
            // first. The child itself is passed on without being copied into the buffer.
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
            // The written children of Node lie side by side, so one cut is enough. At the first,
            // the bytes so far become Before; further ones are passed over; the rest, from Node's
            // closing tag on, gathers for After.
            if (&Parent != Node)
                writer.m_bytes.append(Written);
            else if (!reached)
                Before = writer.Take();
            reached = reached || &Parent == Node;
        });
    // Node has no written child or is not in the tree: everything becomes Before, and After ends
    // up empty.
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
    // A short write counts as a failure, and so does the -1 that QIODevice returns for an error.
    return writeBytes([&Device](const QByteArray &Piece) { return Device.write(Piece) == Piece.size(); });
}

bool TXmlDocument::FromBytes(const QByteArray &Bytes, QString *Error)
{
    // Filtering runs on the raw bytes, before decoding; a control character such as 0x01 would
    // make the reader reject the document.
    return FromText(gbk::decode(xmlvalue::FilterBytes(Bytes)), Error);
}

bool TXmlDocument::FromText(const QString &Text, QString *Error)
{
    // Dropped first, so that each failing return below leaves the document empty.
    m_root.reset();
    // The declaration names GB2312, while the text is already decoded: the reader is given the text
    // without it.
    QString text = Text;
    // A byte-order mark would hide the declaration from the next test, which looks at the first
    // characters only.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.startsWith(QStringLiteral("<?xml"))) {
        const qsizetype end = text.indexOf(QStringLiteral("?>"));
        if (end < 0) {
            if (Error)
                *Error = QStringLiteral("declaration not closed");
            return false;
        }
        text.remove(0, end + 2);
    }
    QXmlStreamReader reader(text);
    // Built aside and handed to m_root only at the end, so a half-read tree is freed on failure.
    std::unique_ptr<TXmlNode> root;
    std::vector<TXmlNode *> stack;
    const auto fail = [&](const QString &Why) {
        if (Error)
            *Error = Why;
        return false;
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // Refused at once, so no entity that a document defines is expanded into its values.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("document type declarations are not read"));
        case QXmlStreamReader::StartElement: {
            // The stack holds the open ancestors: level 32 is still read, while an element with 32
            // ancestors would be level 33 and is refused.
            if (int(stack.size()) >= MaxDepth)
                return fail(QStringLiteral("elements nested too deep"));
            TXmlNode *node;
            if (stack.empty()) {
                if (root)
                    return fail(QStringLiteral("more than one root element"));
                root = std::make_unique<TXmlNode>(reader.name().toString());
                node = root.get();
            } else {
                node = stack.back()->AppendChild(reader.name().toString());
            }
            // SetAttr filters once more, since a character reference can bring back a tab that
            // FilterBytes removed from the raw bytes.
            for (const QXmlStreamAttribute &attr : reader.attributes())
                node->SetAttr(attr.qualifiedName().toString(), attr.value().toString());
            stack.push_back(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.empty())
                stack.pop_back();
            break;
        default:
            break; // text, comments and processing instructions carry nothing of the document
        }
    }
    // atEnd is also true after an error, such as a document cut short, so leaving the loop does
    // not yet mean success.
    if (reader.hasError())
        return fail(reader.errorString());
    if (!root)
        return fail(QStringLiteral("no root element"));
    m_root = std::move(root);
    return true;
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
        // char may be signed: without the cast the bytes of Chinese text would be negative, count
        // as below 32 and be dropped.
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

// Works in integers throughout, so no binary rounding touches the amount. Negating as unsigned
// gives the right magnitude even for the smallest qint64, whose positive counterpart does not fit
// the signed type.
int CurrencyChars(Currency Value, char *Out)
{
    // Whole units, then the ten-thousandths without their trailing zeros; no "-0".
    const quint64 magnitude = Value.raw < 0 ? 0 - static_cast<quint64>(Value.raw) : static_cast<quint64>(Value.raw);
    char *p = Out;
    if (Value.raw < 0)
        *p++ = '-';
    p = std::to_chars(p, p + 21, magnitude / 10000).ptr;
    unsigned fraction = unsigned(magnitude % 10000);
    if (fraction != 0) {
        // Raw 10050 gives whole 1 and fraction 50; stripping one zero leaves 5 and three digits.
        // The loop fills them from the right, which keeps the leading zeros: 1.005.
        int digits = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        *p++ = '.';
        for (int i = digits - 1; i >= 0; --i) {
            p[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
        p += digits;
    }
    return int(p - Out);
}

QString CurrencyText(Currency Value)
{
    char text[32];
    return QString::fromLatin1(text, CurrencyChars(Value, text));
}

QString RealText(double Value)
{
    // Catches minus zero too, and keeps 0 away from log10, which has no finite result for it.
    if (!std::isfinite(Value) || Value == 0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(Value);
    if (magnitude < 0.00001 || magnitude >= 1e15) {
        // Mantissa with up to 15 significant digits, then "E" and the exponent without a plus sign
        // or leading zeros.
        QString text = QString::number(Value, 'E', 14);
        // 1E-7 arrives as 1.00000000000000E-07: the mantissa shrinks to 1, and toInt turns -07
        // into -7.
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
    // Enough decimals for 15 significant digits: 0.0225 has exponent -2 and gets 16, whose
    // trailing zeros then go. From 1e14 on there are none.
    const int decimals = std::max(0, 14 - exp10);
    QString text = QString::number(Value, 'f', decimals);
    // Only zeros after a point may go: 100000000000000 is printed without one and would otherwise
    // shrink to 1.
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
    // The fraction of the day in whole seconds: 0.25 gives 21600, written as 6:00:00. A fraction
    // that rounds up to 86400 becomes 0, so 24:00:00 is never written and the time is left out.
    const qint64 seconds = std::llround((Value - whole) * 86400.0) % 86400;
    if (seconds != 0)
        text += QStringLiteral(" %1:%2:%3")
                    .arg(seconds / 3600)
                    .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                    .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return text;
}

// Unlike ShortDateText this pads month and day, so with four-digit years the texts sort by date.
QString DayText(TDateTime Value)
{
    const QDate date = jetdate::toDate(Value);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

bool ReadCurrency(const QString &Text, Currency &Value)
{
    const QString text = Text.trimmed();
    // Refused before parsing, so a grouped amount such as 1,234 is reported as no value.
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
    // Value changes only on success; 12.0 or a number beyond the qint64 range fails.
    if (ok)
        Value = v;
    return ok;
}

bool ReadBool(const QString &Text, bool &Value)
{
    // Only the two words count: 1, 0 and an empty text are refused, and Value stays as it was.
    const QString text = Text.trimmed();
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        Value = true;
    else if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        Value = false;
    else
        return false;
    return true;
}

bool ReadDate(const QString &Text, TDateTime &Value) { return jetdate::parseDate(Text.trimmed(), Value); }

} // namespace xmlvalue
