/*
 * Loads numbered SQL texts from a file and replaces their printf-like placeholders with sample
 * values. The filler copies a text character by character, tracks whether it is inside quotes or #
 * marks, and picks a value for a %s by where it stands. The helpers that choose the value look at
 * the output written so far, not at the raw text, so a placeholder filled earlier can decide what
 * a later one gets.
 */
#include "Corpus.h"

#include "BookSchema.h"

#include <QFile>
#include <QRegularExpression>

QString sampleText() { return QStringLiteral("样本\"文本"); }

// A line such as "-- #12 Some label" starts entry 12. Further lines beginning with "--" become its
// notes, the others its text, joined by newlines, and a blank line ends it. A file that cannot be
// opened gives an empty list.
QList<CorpusEntry> loadCorpus(const QString &fileName)
{
    QList<CorpusEntry> entries;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression head(QStringLiteral("^-- #(\\d+) (.*)$"));
    // Points into the list, whose elements an append may move, so it is taken anew after each
    // append.
    CorpusEntry *cur = nullptr;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QRegularExpressionMatch m = head.match(line);
        if (m.hasMatch()) {
            entries.append(CorpusEntry());
            cur = &entries.last();
            cur->number = m.captured(1).toInt();
            cur->label = m.captured(2);
            continue;
        }
        // Lines before the first head, or between a blank line and the next head, belong to no
        // entry and are dropped.
        if (!cur)
            continue;
        if (line.trimmed().isEmpty()) {
            cur = nullptr;
            continue;
        }
        if (line.startsWith(QLatin1String("--")))
            cur->notes << line.mid(2).trimmed();
        else
            cur->text = cur->text.isEmpty() ? line : cur->text + QLatin1Char('\n') + line;
    }
    return entries;
}

namespace {

// The column a quoted text at position pos (the opening quote) is compared with or stored into.
bool quotedIsDate(const QString &sofar, const BookSchema &schema)
{
    // For "WHERE [TDate] = " this captures TDate. The table is not worked out here, so the schema
    // is asked about the column in all its tables.
    static const QRegularExpression cmp(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\]?\\s*(=|<>|<=|>=|<|>)\\s*$"));
    const QRegularExpressionMatch m = cmp.match(sofar);
    if (m.hasMatch())
        return schema.isDateColumn(QString(), m.captured(1));
    // INSERT INTO t (c1, c2, ...) VALUES (v1, v2, ...): the column of this value
    static const QRegularExpression ins(QStringLiteral("^\\s*insert\\s+into\\s+\\[?([^\\s(\\]]+)\\]?\\s*\\(([^)]*)\\)\\s*values\\s*\\("),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch im = ins.match(sofar);
    if (!im.hasMatch())
        return false;
    const QString table = im.captured(1);
    QStringList cols = im.captured(2).split(QLatin1Char(','));
    int slot = 0;
    bool inD = false, inS = false;
    int depth = 0;
    // Counts the commas between the values, leaving out those inside quotes or nested parentheses.
    // After "insert into Items (Name, TDate) values (f(1,2), " the slot is 1, which is TDate.
    for (qsizetype i = im.capturedEnd(0); i < sofar.size(); ++i) {
        const QChar c = sofar[i];
        if (c == u'"' && !inS)
            inD = !inD;
        else if (c == u'\'' && !inD)
            inS = !inS;
        else if (!inD && !inS) {
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            else if (c == u',' && depth == 0)
                ++slot;
        }
    }
    if (slot >= cols.size())
        return false;
    QString col = cols[slot].trimmed();
    col.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return schema.isDateColumn(table, col);
}

// The order of the tests matters: "not in (" also fits the plain "in (" pattern, and both end in
// the parenthesis that the last rule would fill with 1. Where no rule fits, the placeholder
// becomes nothing.
QString unquotedDefault(const QString &sofar, QStringView rest)
{
    static const QRegularExpression table(QStringLiteral("\\b(from|into|update|table|join)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lines(QStringLiteral("^\\s*(where\\s+TransId\\b|\\(\\s*TransID\\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hide(QStringLiteral("hideflag$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression notIn(QStringLiteral("^\\s+in\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression listAfterNot(QStringLiteral("\\bnot\\s+in\\s*\\($"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression list(QStringLiteral("\\bin\\s*\\($"), QRegularExpression::CaseInsensitiveOption);
    if (table.match(sofar).hasMatch())
        return lines.match(rest).hasMatch() ? QStringLiteral("TBStatement") : QStringLiteral("TBTransaction");
    if (hide.match(sofar).hasMatch())
        return QStringLiteral("=0");
    // "x %s in (%s)": the filter of an unset list keeps every row, as the program writes it
    if (notIn.match(rest).hasMatch())
        return QStringLiteral("not");
    // In "x %s in (%s)" the first placeholder has already become "not" in the output, which is how
    // the second one gets here.
    if (listAfterNot.match(sofar).hasMatch())
        return QStringLiteral("-1");
    if (list.match(sofar).hasMatch())
        return QStringLiteral("1,2");
    const QString t = sofar.trimmed();
    if (!t.isEmpty()) {
        const QChar last = t.back();
        if (last == u'=' || last == u'<' || last == u'>' || last == u',' || last == u'(')
            return QStringLiteral("1");
    }
    return QString();
}

} // namespace

QString fillPlaceholders(const QString &text, const BookSchema &schema, const QStringList &fills)
{
    QString out;
    out.reserve(text.size() + 64);
    bool inD = false, inS = false, inHash = false;
    int quoteStart = -1;
    int fillIndex = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Tested before the quotes, so placeholders inside a quoted text are filled too. A lone %
        // at the very end is copied as it is.
        if (c == u'%' && i + 1 < text.size()) {
            const QChar k = text[i + 1];
            ++i;
            switch (k.unicode()) {
            case '%': out += QLatin1Char('%'); continue;
            case 'd':
            case 'D': out += QLatin1Char('1'); continue;
            case 'f': out += QLatin1String("1.00"); continue;
            case 'g': out += QLatin1Char('1'); continue;
            case 's':
            case 'S':
                if (fillIndex < fills.size()) {
                    // The caller's fills go to the %s placeholders in order and are inserted
                    // unchanged: they are not escaped, and quotes in them do not alter the quote
                    // state. Sample values take over once they run out.
                    out += fills[fillIndex++];
                    continue;
                }
                ++fillIndex;
                if (inHash) {
                    out += QLatin1String(sampleDate());
                } else if (inD || inS) {
                    // Passes only what precedes the opening quote, since both patterns in
                    // quotedIsDate need the text to stop there.
                    if (quotedIsDate(out.left(quoteStart), schema)) {
                        out += QLatin1String(sampleDate());
                    } else {
                        QString t = sampleText();
                        // The sample text contains a double quote, which would end a literal in
                        // double quotes, so the enclosing kind of quote is doubled. In single
                        // quotes the text goes in unchanged.
                        t.replace(QLatin1Char(inD ? '"' : '\''), QString(2, QLatin1Char(inD ? '"' : '\'')));
                        out += t;
                    }
                } else {
                    out += unquotedDefault(out, QStringView(text).mid(i + 1));
                }
                continue;
            default:
                // An unknown letter is no placeholder, so it stays in the text together with its
                // percent sign.
                out += QLatin1Char('%');
                out += k;
                continue;
            }
        }
        if (c == u'"' && !inS && !inHash) {
            // A position in the output, not in the input, as filled placeholders shift the two
            // apart. It is taken before the quote is appended and so leaves the quote out.
            if (!inD)
                quoteStart = int(out.size());
            inD = !inD;
        } else if (c == u'\'' && !inD && !inHash) {
            if (!inS)
                quoteStart = int(out.size());
            inS = !inS;
        } else if (c == u'#' && !inD && !inS) {
            inHash = !inHash;
        }
        out += c;
    }
    return out;
}
