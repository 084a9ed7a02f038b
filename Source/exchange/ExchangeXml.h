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
    // Reads a document from GBK bytes; false (Error says why, the document empty) for bytes that are
    // no well-formed document, text content, or nesting deeper than MaxDepth.
    bool FromBytes(const QByteArray &Bytes, QString *Error = nullptr);
    bool FromText(const QString &Text, QString *Error = nullptr);

    static constexpr int MaxDepth = 32;

private:
    template <class Sink>
    bool writeBytes(Sink &&Piece) const;

    std::unique_ptr<TXmlNode> m_root;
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
