// The document layer: value forms in fixed formats, the bytes of a written document, and reading
// back what was written, or refusing what is damaged.
#include "ExchangeXml.h"

#include "Gbk.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

namespace {

// Checks the exchange format from its smallest part upwards. The value tests pin the text of
// money, reals, dates and flags, and what the readers take back. The document tests build a
// TXmlDocument in memory, write it to bytes and read it again, then feed FromBytes broken or oddly
// encoded input that has to be refused. The last tests make input larger than one 1 MiB piece, and
// run a TXmlReader twice over one device, first for the tree and then for the records. Each test
// builds its own data, so they share no state and run in any order.
TEST(ExchangeValueTest, FixedForms)
{
    using namespace xmlvalue;
    // A raw value counts ten-thousandths, so -12345000 is -1234.5 and 1 is 0.0001. Trailing zeros
    // and a bare point are dropped. -5 must keep its sign though its whole part is 0, and the
    // smallest qint64 has no positive counterpart, so it cannot simply be negated before its
    // digits are written.
    const struct
    {
        Currency value;
        const char *text;
    } money[] = {{Currency::fromRaw(-12345000), "-1234.5"}, {Currency::fromRaw(11000), "1.1"},
                 {Currency::fromUnits(100), "100"},         {Currency::fromRaw(1), "0.0001"},
                 {Currency::fromRaw(0), "0"},               {Currency::fromRaw(-5), "-0.0005"},
                 {Currency::fromRaw(-10000), "-1"},         {Currency::fromRaw(-120), "-0.012"},
                 {Currency::fromRaw(123456789), "12345.6789"},
                 {Currency::fromRaw(std::numeric_limits<qint64>::max()), "922337203685477.5807"},
                 {Currency::fromRaw(std::numeric_limits<qint64>::min()), "-922337203685477.5808"}};
    for (const auto &c : money)
        EXPECT_EQ(CurrencyText(c.value), QString::fromLatin1(c.text)) << c.text;
    // Reals carry at most 15 significant digits, so 1/3 ends after fifteen threes. 0.00001 is
    // still written plainly while 1e-7 takes an exponent, which has neither a plus sign nor
    // leading zeros.
    const struct
    {
        double value;
        const char *text;
    } reals[] = {{1e-7, "1E-7"}, {0.0225, "0.0225"}, {7.1, "7.1"}, {-2.5e20, "-2.5E20"}, {0.00001, "0.00001"},
                 {123456789012345.0, "123456789012345"}, {0, "0"}, {1.0 / 3, "0.333333333333333"}};
    for (const auto &r : reals)
        EXPECT_EQ(RealText(r.value), QString::fromLatin1(r.text)) << r.text;
    // A date is a day number whose fraction is the time of day, so adding 0.5 gives noon.
    const TDateTime day = jetdate::encodeDate(2006, 3, 24);
    EXPECT_EQ(DateText(day), QStringLiteral("2006-3-24"));
    // The time is written only when the day has a fraction. ShortDateText drops it even then, and
    // DayText differs by padding month and day to two digits.
    EXPECT_EQ(DateText(day + 0.5), QStringLiteral("2006-3-24 12:00:00"));
    EXPECT_EQ(ShortDateText(day + 0.5), QStringLiteral("2006-3-24"));
    EXPECT_EQ(DayText(day), QStringLiteral("2006-03-24"));
    // Day 0 is a real date in this numbering, not an empty one, and must come out as such.
    EXPECT_EQ(DayText(0), QStringLiteral("1899-12-30"));
    EXPECT_EQ(BoolText(true), QStringLiteral("True"));
}

TEST(ExchangeValueTest, ReadersTakeEveryForm)
{
    using namespace xmlvalue;
    const TDateTime day = jetdate::encodeDate(2006, 3, 24);
    for (const char *text : {"2006-3-24", "2006-03-24", " 2006-3-24 "}) {
        // Starts again at 0 for each text, so a read that stores nothing cannot pass on the value
        // left by the one before.
        TDateTime read = 0;
        EXPECT_TRUE(ReadDate(QString::fromLatin1(text), read)) << text;
        EXPECT_DOUBLE_EQ(read, day) << text;
    }
    TDateTime read = 0;
    EXPECT_TRUE(ReadDate(QStringLiteral("2006-3-24 12:00:00"), read));
    EXPECT_DOUBLE_EQ(read, day + 0.5);
    // Month 13 must be refused, not carried over into January 2007, and a text with no date in it
    // is no date either.
    for (const char *bad : {"", "24/3/2006x", "2006-13-01", "abc"})
        EXPECT_FALSE(ReadDate(QString::fromLatin1(bad), read)) << bad;
    // The flag begins as the opposite of the first value read, and the second read has to turn it
    // back, so both calls prove that they store something.
    bool flag = false;
    EXPECT_TRUE(ReadBool(QStringLiteral("true"), flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(ReadBool(QStringLiteral("FALSE"), flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(ReadBool(QStringLiteral("1"), flag));
    Currency money;
    EXPECT_TRUE(ReadCurrency(QStringLiteral("-1234.5"), money));
    EXPECT_EQ(money, Currency::fromRaw(-12345000));
    // Grouping commas are refused here and a decimal comma below: the file's number format is
    // fixed and does not follow the user's locale.
    EXPECT_FALSE(ReadCurrency(QStringLiteral("1,234.5"), money));
    double real = 0;
    EXPECT_TRUE(ReadReal(QStringLiteral("1E-7"), real));
    EXPECT_DOUBLE_EQ(real, 1e-7);
    EXPECT_FALSE(ReadReal(QStringLiteral("1,5"), real));
}

TEST(ExchangeDocumentTest, BytesAndRoundTrip)
{
    TXmlDocument doc;
    TXmlNode *root = doc.SetRoot(QStringLiteral("INOUTDATA"));
    root->SetCurrency(QStringLiteral("VERSION"), Currency::fromRaw(11000));
    TXmlNode *rec = root->AppendChild(QStringLiteral("PERSONS"))->AppendChild(QStringLiteral("PERSON"));
    rec->SetAttr(QStringLiteral("NAME"), QStringLiteral("王喆"));       // 喆 is GBK, not GB2312
    rec->SetAttr(QStringLiteral("ADDRESS"), QString());                 // empty, not absent
    // One value with every awkward character: a tab and a NUL, which the writer drops, a line
    // break, which it must keep, and the markup characters. The NUL is added as a QChar because it
    // would end a plain literal.
    rec->SetAttr(QStringLiteral("CONNECT"), QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c\r\nd<&\"'"));
    root->AppendChild(QStringLiteral("TRANSLIST"));

    // The text ends in CR LF, so the split leaves an empty last entry. The line break inside
    // CONNECT stands as &#13;&#10;, since an XML reader turns raw breaks in an attribute into
    // spaces. The apostrophe needs no escape between double quotes.
    const QStringList lines = doc.ToText().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines, (QStringList{"<?xml version=\"1.0\" encoding=\"GB2312\"?>", "<INOUTDATA VERSION=\"1.1\">", "  <PERSONS>",
                                  "    <PERSON NAME=\"王喆\" ADDRESS=\"\" CONNECT=\"abc&#13;&#10;d&lt;&amp;&quot;'\"/>",
                                  "  </PERSONS>", "  <TRANSLIST/>", "</INOUTDATA>", ""}));

    // The declaration says GB2312 but the bytes are GBK, the larger set, without which 喆 could not
    // be written.
    const QByteArray bytes = doc.ToBytes();
    EXPECT_EQ(gbk::decode(bytes), doc.ToText());
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "every line ends in CR LF";
    // The cast matters where char is signed: GBK bytes from 0x80 up would be negative there and
    // fail the comparison with 32.
    for (const char c : bytes)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\r' || c == '\n') << int(c);
    EXPECT_TRUE(bytes.contains(gbk::encode(QStringLiteral("王喆"))));
    // A character lost at the end of a value would leave a question mark right before the closing
    // quote. The declaration does not match, as its question mark comes after the quote.
    EXPECT_FALSE(bytes.contains("?"
                                "\"")) << "no character was lost to the code page";

    TXmlDocument back;
    QString error;
    ASSERT_TRUE(back.FromBytes(bytes, &error)) << error.toStdString();
    TXmlNode *person = back.Root()->FirstChild(QStringLiteral("PERSONS"))->FirstChild(QStringLiteral("PERSON"));
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->AttrText(QStringLiteral("NAME")), QStringLiteral("王喆"));
    // The tab and the NUL do not come back, so the round trip is exact only for what the writer
    // keeps.
    EXPECT_EQ(person->AttrText(QStringLiteral("CONNECT")), QStringLiteral("abc\r\nd<&\"'"));
    // An empty attribute and one never set have to stay distinct after reading.
    EXPECT_TRUE(person->HasAttr(QStringLiteral("ADDRESS")));
    EXPECT_FALSE(person->HasAttr(QStringLiteral("BIRTH")));
    EXPECT_EQ(person->Attrs().front().first, QStringLiteral("NAME")) << "attributes keep their order";
    EXPECT_NE(back.Root()->FirstChild(QStringLiteral("TRANSLIST")), nullptr);
    EXPECT_EQ(back.Root()->AttrText(QStringLiteral("VERSION")), QStringLiteral("1.1"));
}

TEST(ExchangeDocumentTest, DamagedDocumentsAreRefused)
{
    // 100000 elements opened inside one another and none closed: the reader must return false, not
    // run out of stack.
    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<A>";
    // The counterpart to the deep document: many siblings at one level are valid, so their number
    // alone must not cause a refusal.
    QByteArray wide = "<R>";
    for (int i = 0; i < 1000; ++i)
        wide += "<A B=\"1\"/>";
    wide += "</R>";
    // In order: no bytes, no root, elements left open, an attribute given twice, two roots, a
    // document type with an entity, a declaration cut short, and binary bytes. The last needs its
    // length of 10 given, because it holds a zero byte that would otherwise end it.
    const QByteArray cases[] = {
        QByteArray(),
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>",
        "<INOUTDATA><PERSONS>",
        "<INOUTDATA A=\"1\" A=\"2\"/>",
        "<A/><B/>",
        "<!DOCTYPE a [<!ENTITY x \"xxxxxxxxxx\">]><a b=\"&x;\"/>",
        "<?xml version=\"1.0\"",
        QByteArray("\x81\x30\xFF\xFE<<>>\x00\x01", 10),
        deep,
    };
    for (const QByteArray &bytes : cases) {
        TXmlDocument doc;
        EXPECT_FALSE(doc.FromBytes(bytes)) << bytes.left(40).toStdString();
        // A refused document leaves no partial tree that a caller could mistake for a result.
        EXPECT_EQ(doc.Root(), nullptr);
    }
    TXmlDocument ok;
    ASSERT_TRUE(ok.FromBytes(wide));
    EXPECT_EQ(ok.Root()->ChildCount(), 1000);
}

// Text in two- or four-byte encodings is read whole or refused: a lone surrogate, a code point past
// U+10FFFF, a part of a character at the end, or such text without its byte-order mark is no text of
// any encoding, and is never stored as "?" or read as GBK.
TEST(ExchangeDocumentTest, TwoAndFourByteTextIsReadWholeOrRefused)
{
    const auto utf16 = [](const std::u16string &Units) {
        QByteArray b("\xFF\xFE", 2);
        for (const char16_t u : Units)
            b += char(u & 0xFF), b += char(u >> 8);
        return b;
    };
    // The mark's first two bytes equal the UTF-16 little-endian mark, so a reader has to look at
    // all four. The length is given to keep the two zero bytes.
    const auto utf32 = [](const std::u32string &Points) {
        QByteArray b("\xFF\xFE\x00\x00", 4);
        for (const char32_t p : Points)
            for (int shift = 0; shift < 32; shift += 8)
                b += char((p >> shift) & 0xFF);
        return b;
    };
    const std::u16string head = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><A N=\"";
    const std::u32string head32 = U"<?xml version=\"1.0\" encoding=\"UTF-32\"?><A N=\"";
    // U+20000 is the pair D840 DC00 in UTF-16: less 0x10000 it leaves 0x10000, whose upper ten
    // bits are 0x40 and lower ten 0. Both encodings must therefore give the same string. The point
    // past the limit is written with \x because the compiler rejects it as a \U name.
    const struct
    {
        const char *what;
        QByteArray bytes;
        QString name; // empty: refused
    } cases[] = {
        {"a pair of surrogates", utf16(head + u"\xD840\xDC00王\"/>"), QString::fromUtf16(u"\xD840\xDC00王")},
        {"a four-byte character", utf32(head32 + U"\U00020000王\"/>"), QString::fromUtf16(u"\xD840\xDC00王")},
        {"a lone high surrogate", utf16(head + u"\xD840王\"/>"), QString()},
        {"a lone low surrogate", utf16(head + u"\xDC00\"/>"), QString()},
        {"a code point past U+10FFFF", utf32(head32 + U"\x110000\"/>"), QString()},
        {"an odd trailing byte", utf16(head + u"王\"/>") + 'x', QString()},
        {"UTF-16 declared without a byte-order mark", utf16(head + u"王\"/>").mid(2), QString()},
        {"UTF-16 big-endian without a byte-order mark",
         [&] {
             // Drops the mark and swaps the bytes of each unit, which turns the little-endian text
             // into big-endian.
             QByteArray b = utf16(head + u"王\"/>").mid(2);
             for (qsizetype i = 0; i + 1 < b.size(); i += 2)
                 std::swap(b[i], b[i + 1]);
             return b;
         }(),
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TXmlDocument doc;
        const bool read = doc.FromBytes(c.bytes);
        EXPECT_EQ(read, !c.name.isEmpty());
        if (read && doc.Root())
            EXPECT_EQ(doc.Root()->Attr(QStringLiteral("N")).value_or(QString()), c.name);
    }
}

// The reader takes a document in pieces of 1 MiB: a pair of surrogates whose halves fall on either
// side of a piece's end is read whole, in either byte order; a half left alone there, or an odd
// byte at the end, is still refused.
TEST(ExchangeDocumentTest, APairSplitBetweenPiecesIsReadWhole)
{
    // Takes units, not characters, so half a pair can be encoded as it stands.
    const auto encode = [](const std::u16string &Units, bool BigEndian) {
        QByteArray b = BigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
        b.reserve(2 + 2 * qsizetype(Units.size()));
        for (const char16_t u : Units) {
            const char lo = char(u & 0xFF), hi = char(u >> 8);
            b += BigEndian ? hi : lo;
            b += BigEndian ? lo : hi;
        }
        return b;
    };
    const std::u16string head = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><A N=\"";
    const std::u16string smile = u"\xD83D\xDE00"; // U+1F600
    // The value with a character's high half at the given byte offsets of the document (the
    // byte-order mark counted): each the last code unit of a piece.
    const auto value = [&](std::initializer_list<qsizetype> HighAt, const std::u16string &Pair) {
        std::u16string text;
        for (const qsizetype at : HighAt) {
            // Turns a byte offset into an index within the value: less the 2-byte mark, halved,
            // less the 45 units of head. For 1048574 that is 524286 - 45 = 524241, so 524241
            // fillers go before the pair. Offsets must be even and ascending, or the filler count
            // below goes wrong.
            const qsizetype unit = (at - 2) / 2 - qsizetype(head.size());
            text.append(std::size_t(unit - qsizetype(text.size())), u'x');
            text += Pair;
        }
        // Text after the last pair keeps the document going past the piece's end, and gives a lone
        // high half a following unit that is no low half.
        text.append(100, u'y');
        return text;
    };
    // 1048574 and 2097150: the high half fills the last two bytes of a piece and the low half
    // opens the next.
    constexpr qsizetype First = (1 << 20) - 2, Second = (2 << 20) - 2;
    const std::u16string whole = value({First, Second}, smile);
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const QByteArray bytes = encode(head + whole + u"\"/>", bigEndian);
        // Makes sure the halves really lie at the piece ends. If head or the offset sum changed,
        // the test could otherwise pass without splitting a pair.
        ASSERT_EQ(bytes.mid(First, 2), bigEndian ? QByteArray("\xD8\x3D", 2) : QByteArray("\x3D\xD8", 2));
        ASSERT_EQ(bytes.mid(Second, 2), bigEndian ? QByteArray("\xD8\x3D", 2) : QByteArray("\x3D\xD8", 2));
        TXmlDocument doc;
        ASSERT_TRUE(doc.FromBytes(bytes));
        ASSERT_NE(doc.Root(), nullptr);
        const QString read = doc.Root()->AttrText(QStringLiteral("N"));
        EXPECT_EQ(read.size(), qsizetype(whole.size()));
        EXPECT_EQ(read, QString::fromStdU16String(whole));
        EXPECT_FALSE(read.contains(QLatin1Char('?')));

        // A high half at a piece's end followed by no low half, and an odd last byte: refused.
        TXmlDocument lone;
        EXPECT_FALSE(lone.FromBytes(encode(head + value({First}, u"\xD83D") + u"\"/>", bigEndian)));
        TXmlDocument odd;
        EXPECT_FALSE(odd.FromBytes(bytes + 'x'));
    }
}

// A streamed section is passed over by the reading of the rest of the document and read whole by the
// streamed reading: the elements after it are held, its children counted (those holding markup
// characters in values, comments, character data and instructions, and empty ones too), across a
// piece's end; a section cut short fails either reading, and one whose records are not well formed
// fails the streamed reading.
TEST(ExchangeDocumentTest, AStreamedSectionIsPassedOverAndReadWhole)
{
    const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<INOUTDATA VERSION=\"1.1\">"
                                        "<PERSONS><PERSON NAME=\"甲\"/></PERSONS>");
    const QString tail = QStringLiteral("<PLANS><PLAN NAME=\"乙\" NOTE=\"a/>b\"/></PLANS></INOUTDATA>\r\n");
    // Three records, though a plain search for tags would find more: the comment, the character
    // data and the instruction hold false ones, and the quoted values hold false ends. The third
    // record has no T.
    const QString odd = QStringLiteral("<TRANS T=\"1\" D=\"a>b/c\" E='x\"/>'/><!-- <TRANS/> --><TRANS T=\"2\"><INCEXP S=\"1\"/>"
                                       "<![CDATA[</TRANSLIST><TRANS>]]><?pi <TRANS/>?></TRANS>\r\n<TRANS/>");
    // Must exceed one piece of 1 MiB: the 20000 records with five-digit numbers take 53 bytes each
    // in GBK, 1060000 in all.
    QString many;
    for (int i = 0; i < 30000; ++i)
        many += QStringLiteral("<TRANS T=\"%1\"><INCEXP NOTE=\"第%1笔\"/></TRANS>\r\n").arg(i);
    const struct
    {
        const char *what;
        QString section;
        qint64 records; // -1: either reading fails; -2: the streamed reading fails
    } cases[] = {
        {"records with markup in values and other nodes", QStringLiteral("<TRANSLIST N=\"3\">") + odd + QStringLiteral("</TRANSLIST>"), 3},
        {"an empty element", QStringLiteral("<TRANSLIST N=\"0\"/>"), 0},
        {"an element with no records", QStringLiteral("<TRANSLIST N=\"0\">\r\n</TRANSLIST>"), 0},
        {"records past a piece's end", QStringLiteral("<TRANSLIST N=\"30000\">") + many + QStringLiteral("</TRANSLIST>"), 30000},
        {"a section cut short", QStringLiteral("<TRANSLIST N=\"1\"><TRANS T=\"1\">"), -1},
        {"a record not well formed", QStringLiteral("<TRANSLIST N=\"1\"><TRANS T=\"1\"></TRANX></TRANSLIST>"), -2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The section cut short gets no tail, so the document ends inside it.
        QByteArray bytes = gbk::encode(head + c.section + (c.records == -1 ? QString() : tail));
        // The buffer works on the array itself, so bytes must outlive it and stay unchanged
        // through both readings.
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        TXmlReader reader(device);
        TXmlDocument doc;
        const bool read = reader.Read(doc, QStringLiteral("TRANSLIST"));
        // The record with the wrong end tag passes here, because this reading skips over records
        // without checking that they are well formed.
        ASSERT_EQ(read, c.records != -1) << reader.Error.toStdString();
        if (!read)
            continue;
        // The document as it is without the section's records.
        TXmlDocument expected;
        // The section's element stays in the tree with its N attribute but without children. The
        // -2 case stands for a section that declares one record, hence the 1.
        ASSERT_TRUE(expected.FromText(head + QStringLiteral("<TRANSLIST N=\"%1\"/>").arg(c.records == -2 ? 1 : c.records) + tail));
        EXPECT_EQ(doc.ToText(), expected.ToText());
        if (c.records >= 0) {
            EXPECT_EQ(reader.StreamedCount, c.records);
        }
        qint64 streamed = 0;
        QStringList kinds;
        // The same reader goes over the device a second time, though the first reading already
        // went past the section to the elements after it.
        const bool again = reader.ReadStreamed(QStringLiteral("TRANSLIST"), [&](const TXmlNode &Record) {
            ++streamed;
            kinds << Record.Attr(QStringLiteral("T")).value_or(QString());
        });
        EXPECT_EQ(again, c.records != -2);
        if (c.records >= 0) {
            EXPECT_EQ(streamed, c.records);
        }
        if (c.records == 3) {
            // The contents and order show that the right records came through, not merely three of
            // them; the empty entry is the record without T.
            EXPECT_EQ(kinds, (QStringList{"1", "2", ""}));
        }
    }
}

} // namespace
