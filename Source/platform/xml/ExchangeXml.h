#pragma once
// The exchange and system-information documents in memory: elements with ordered attributes (an
// absent attribute is told from an empty one) and child elements, no text content. Written as GBK
// text under the declaration encoding "GB2312", one element per line, lines ending in CR LF, no
// byte-order mark; read back from such bytes. Only characters LF, CR and from blank upwards ever
// reach a file or a reader: the others are dropped.
//
// The value forms of the documents are fixed here and never follow the process locale.
#include "Currency.h"
#include "JetDate.h"

#include <QByteArray>
#include <QHash>
#include <QLatin1StringView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QIODevice;

class TXmlNode
{
public:
    explicit TXmlNode(const QString &Name) : m_name(Name) {}
    TXmlNode(const TXmlNode &) = delete;
    TXmlNode &operator=(const TXmlNode &) = delete;
    ~TXmlNode();

    const QString &Name() const { return m_name; }

    // Sets the attribute (kept in the order first set); the text loses what cannot reach a file.
    void SetAttr(const QString &Name, const QString &Value);
    void SetAttr(const QString &Name, const char *Value) { SetAttr(Name, QString::fromUtf8(Value)); }
    void SetInt(const QString &Name, qint64 Value);
    void SetBool(const QString &Name, bool Value);
    void SetCurrency(const QString &Name, Currency Value);
    void SetReal(const QString &Name, double Value);
    void SetDate(const QString &Name, TDateTime Value);    // "2006-3-24" (+ " H:mm:ss")
    void SetShortDate(const QString &Name, TDateTime Value); // "2006-3-24"
    void SetDayText(const QString &Name, TDateTime Value); // "2006-03-24"

    bool HasAttr(const QString &Name) const;
    // The attribute's text; nothing when absent.
    std::optional<QString> Attr(const QString &Name) const;
    QString AttrText(const QString &Name) const { return Attr(Name).value_or(QString()); }
    const std::vector<std::pair<QString, QString>> &Attrs() const { return m_attrs; }

    TXmlNode *AppendChild(const QString &Name);
    // The first child element of that name (case-sensitive); nullptr when none.
    TXmlNode *FirstChild(const QString &Name) const;
    const std::vector<std::unique_ptr<TXmlNode>> &Children() const { return m_children; }
    int ChildCount() const { return int(m_children.size()); }

    // Children already written as document bytes (by a TXmlWriter at this element's depth + 1), in
    // order, after the element children: a long list is written as it is made instead of being
    // kept as a tree. Only writing sees them.
    void AppendWritten(QByteArray Bytes);
    const std::vector<QByteArray> &Written() const { return m_written; }
    void ClearWritten() { m_written.clear(); }
    // Element children or written ones.
    bool HasContent() const { return !m_children.empty() || !m_written.empty(); }

private:
    friend class TXmlDocument;
    friend class TXmlReader;
    QString m_name;
    std::vector<std::pair<QString, QString>> m_attrs;
    std::vector<std::unique_ptr<TXmlNode>> m_children;
    std::vector<QByteArray> m_written;
};

// Document bytes as TXmlDocument::ToBytes writes them, made straight from values: one element per
// line indented by two blanks a level, attribute values filtered, escaped and in the code page.
class TXmlWriter
{
public:
    // "<Name" indented for Depth; then the attributes, then EndEmpty or EndOpen.
    void Open(int Depth, QLatin1StringView Name);
    void Attr(QLatin1StringView Name, const QString &Value);
    // A value as Encode gives it.
    void AttrEncoded(QLatin1StringView Name, const QByteArray &Value);
    void AttrInt(QLatin1StringView Name, qint64 Value);
    void AttrCurrency(QLatin1StringView Name, Currency Value);
    void AttrDate(QLatin1StringView Name, TDateTime Value);
    void EndEmpty(); // "/>"
    void EndOpen();  // ">"
    void Close(int Depth, QLatin1StringView Name);
    // A whole element with its children, written at Depth.
    void Element(const TXmlNode &Node, int Depth);

    // An attribute value as it is written between the quotes.
    QByteArray Encode(const QString &Value);

    qsizetype Size() const { return m_bytes.size(); }
    void Reserve(qsizetype Bytes) { m_bytes.reserve(Bytes); }
    const QByteArray &Bytes() const { return m_bytes; }
    void Clear() { m_bytes.resize(0); }
    // The bytes written so far; the writer starts empty again.
    QByteArray Take();

private:
    friend class TXmlDocument;
    // Text in the code page: ASCII byte by byte, other texts once per distinct text.
    void put(const QString &Text);
    void putValue(const QString &Value);
    void indent(qsizetype Depth);
    // OnWritten(Node, Bytes) for each written child in its place.
    template <class Written>
    void element(const TXmlNode &Root, int Depth, Written &&OnWritten);

    QByteArray m_bytes;
    QHash<QString, QByteArray> m_encoded;
    QString m_scratch;
    std::unordered_map<double, QByteArray> m_dates;
};

class TXmlDocument
{
public:
    TXmlDocument();
    ~TXmlDocument();

    TXmlNode *Root() const { return m_root.get(); }
    // Makes a new root element (any former one goes).
    TXmlNode *SetRoot(const QString &Name);
    void Clear() { m_root.reset(); }

    // The document as text: the declaration, then the elements indented, lines joined by CR LF.
    QString ToText() const;
    // The text as GBK bytes (characters GBK cannot hold become '?').
    QByteArray ToBytes() const;
    // The same bytes written to Device a piece at a time; false when a write fails.
    bool Write(QIODevice &Device) const;
    // The bytes before and after the written children of Node, an element of the document that has
    // some: Before, the written children and After are the document's bytes.
    void WrittenAround(const TXmlNode *Node, QByteArray &Before, QByteArray &After) const;
    // Reads a document from its bytes (TXmlReader, default limits); false (Error says why, the
    // document empty) for bytes that are no well-formed document or pass a limit.
    bool FromBytes(const QByteArray &Bytes, QString *Error = nullptr);
    bool FromText(const QString &Text, QString *Error = nullptr);

    static constexpr int MaxDepth = 32;

private:
    friend class TXmlReader;
    template <class Sink>
    bool writeBytes(Sink &&Piece) const;

    std::unique_ptr<TXmlNode> m_root;
};

// What a document read from outside may hold; a read stops at the first limit passed. Far above
// what any book's export holds, they bound the memory and the time a hostile file can take.
struct TXmlLimits
{
    int MaxDepth = TXmlDocument::MaxDepth;
    int MaxAttrs = 256;              // attributes of one element
    qint64 MaxElements = 2000000;    // elements held at once
    qint64 MaxChars = 128LL << 20;   // characters of the attribute texts held at once
};

enum class TXmlReadError { None, Device, Encoding, Malformed, Limit, Aborted };

// Reads a document from a device a piece at a time. The bytes are read in the encoding the
// declaration names: GB2312, GBK and GB18030 (and a document without declaration) as GBK; UTF-8,
// UTF-16 and UTF-32 by name or byte-order mark; Latin-1. Any other encoding, bytes that are not
// text of the encoding, a byte-order mark that contradicts the declaration, document type
// declarations and entity references are refused. Characters below blank other than CR and LF are
// dropped before the text is parsed, as from attribute values.
//
// One section may be streamed: the children of the root's first element of that name are not held
// by Read (the element stays, empty); ReadStreamed reads the device again and hands them over one
// at a time, so a document of any length is read in bounded memory.
class TXmlReader
{
public:
    explicit TXmlReader(QIODevice &Device, TXmlLimits Limits = {});
    ~TXmlReader();

    // Called after each piece with the bytes read and the device's size; false stops the read
    // (TXmlReadError::Aborted).
    std::function<bool(qint64 Done, qint64 Total)> OnProgress;

    bool Read(TXmlDocument &Doc, const QString &Streamed = QString());
    // OnRecord receives each child of the streamed section in document order.
    bool ReadStreamed(const QString &Streamed, const std::function<void(const TXmlNode &)> &OnRecord);

    // Children of the streamed section seen by Read.
    qint64 StreamedCount = 0;
    TXmlReadError Failure = TXmlReadError::None;
    QString Error;    // what failed, for the log
    QString Encoding; // the encoding the document declares, as written

private:
    class Pass;
    QIODevice &m_device;
    TXmlLimits m_limits;
};

namespace xmlvalue {

// Every character but LF, CR and those from blank upwards removed, order kept.
QString FilterText(const QString &Text);
// The same on bytes: every byte other than 10, 13 and 32-255.
QByteArray FilterBytes(const QByteArray &Bytes);

QString CurrencyText(Currency Value); // "-1234.5", "100", "1.1"
// The same text into Out; returns its length (at most 24).
int CurrencyChars(Currency Value, char *Out);
QString RealText(double Value);       // "0.0225", "1E-7", at most 15 significant digits
QString BoolText(bool Value);         // "True" / "False"
QString DateText(TDateTime Value);
QString ShortDateText(TDateTime Value);
QString DayText(TDateTime Value);

// Readers: false for a text that is no such value.
bool ReadCurrency(const QString &Text, Currency &Value);
bool ReadReal(const QString &Text, double &Value);
bool ReadInt(const QString &Text, qint64 &Value);
bool ReadBool(const QString &Text, bool &Value); // any letter case
// Date, ShortDate and DayText alike: year-month-day with one or two digits, optionally a time.
bool ReadDate(const QString &Text, TDateTime &Value);

} // namespace xmlvalue
