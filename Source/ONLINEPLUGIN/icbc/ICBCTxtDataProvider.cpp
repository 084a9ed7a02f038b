/*
 * Reads a statement file into lines and serves its data rows by column name. The constructor loads
 * everything; LocateHeader must then succeed before fields can be read, and it already stands on
 * the first data row, so Next belongs at the end of a caller's loop. A line counts as data only
 * when it has as many fields as the header. The current row's split is kept until the row moves.
 */
#include "ICBCTxtDataProvider.h"

#include "Gbk.h"

#include <QFile>
#include <QFileInfo>

namespace {

QStringList splitLines(const QString &Text)
{
    QString t = Text;
    // The pair goes first; otherwise each CRLF would become two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool hasAll(const QStringList &Fields, const QStringList &Names)
{
    for (const QString &name : Names)
        if (!Fields.contains(name, Qt::CaseInsensitive))
            return false;
    return true;
}

int columnIndex(const QStringList &Columns, const QString &Name)
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

namespace icbc {

QString ReadStatementText(const QString &FileName)
{
    QFile file(FileName);
    if (!file.exists())
        throw EHtmlParseException(QStringLiteral("文件%1不存在！").arg(FileName));
    if (file.size() > MaxStatementFileSize)
        throw EHtmlParseException(QStringLiteral("文件%1过大，不是网银数据文件。").arg(FileName));
    if (!file.open(QIODevice::ReadOnly))
        throw EHtmlParseException(QStringLiteral("文件%1不能读取！").arg(FileName));
    return gbk::decode(file.read(MaxStatementFileSize));
}

std::unique_ptr<TCommonExchangeFileParserBase> OpenStatementReader(const QString &FileName)
{
    const QString ext = QFileInfo(FileName).suffix().toLower();
    if (ext == QLatin1String("txt"))
        return std::make_unique<TICBCTxtDataProvider>(FileName);
    if (ext == QLatin1String("csv")) {
        // The text is dropped; the call matters only for the exceptions it raises.
        ReadStatementText(FileName); // the same size limit as the text reader
        return std::make_unique<TCSVGridParser>(FileName);
    }
    return nullptr;
}

} // namespace icbc

TICBCTxtDataProvider::TICBCTxtDataProvider(const QString &FileName)
{
    m_text = icbc::ReadStatementText(FileName);
    Lines = splitLines(m_text);
}

bool TICBCTxtDataProvider::ContainsText(const QString &Text) { return m_text.contains(Text); }

QStringList TICBCTxtDataProvider::SplitLine(const QString &Line)
{
    QStringList out;
    const QStringList pieces = Line.split(QLatin1Char('^'));
    for (int i = 0; i < pieces.size(); ++i) {
        // Tested before trimming, so a piece of blanks still makes an empty field. For example,
        // "a^^b^" gives a, b and an empty last field.
        if (i + 1 < pieces.size() && pieces[i].isEmpty())
            continue;
        out.append(pieces[i].trimmed());
    }
    return out;
}

bool TICBCTxtDataProvider::LocateHeader(const QStringList &Names)
{
    m_cells.reset();
    CurRow = 0;
    LastRow = -1;
    // Changes Lines for good: trailing commas would otherwise stick to the last field of a row.
    for (QString &line : Lines) {
        line = line.trimmed();
        while (line.endsWith(QLatin1Char(',')))
            line.chop(1);
    }
    int header = -1;
    for (int i = 0; i < Lines.size() && header < 0; ++i) {
        const QStringList fields = SplitLine(Lines[i]);
        if (fields.size() >= Names.size() && hasAll(fields, Names)) {
            header = i;
            Columns = fields;
        }
    }
    if (header < 0) {
        Columns.clear();
        return false;
    }
    CurRow = header + 1;
    const qsizetype n = Columns.size();
    // The header itself has n fields, so without data rows the search stops there at the latest.
    // CurRow is then past LastRow and Eof holds at once.
    for (int i = int(Lines.size()) - 1; i >= 0 && LastRow < 0; --i)
        if (SplitLine(Lines[i]).size() == n)
            LastRow = i;
    // With the header at 4, a note at 5 and data from 6 to 9, CurRow becomes 6 and LastRow 9.
    for (int i = CurRow; i <= LastRow; ++i)
        if (SplitLine(Lines[i]).size() == n) {
            CurRow = i;
            break;
        }
    return true;
}

bool TICBCTxtDataProvider::Next()
{
    m_cells.reset();
    do {
        ++CurRow;
        // Checked before the line is split, which keeps the index within Lines.
        if (CurRow > LastRow)
            return false;
    } while (SplitLine(Lines[CurRow]).size() != Columns.size());
    return true;
}

const QStringList &TICBCTxtDataProvider::cells()
{
    // Past the end the list is empty, which GetField reports as an exception and GetFieldDef
    // answers with the default.
    if (!m_cells)
        m_cells = std::make_unique<QStringList>(CurRow >= 0 && CurRow < Lines.size() && !Eof()
                                                    ? SplitLine(Lines[CurRow])
                                                    : QStringList());
    return *m_cells;
}

QString TICBCTxtDataProvider::GetField(const QString &Name)
{
    const int col = columnIndex(Columns, Name);
    if (col < 0)
        throw EHtmlParseException(QStringLiteral("column %1 not found").arg(Name));
    const QStringList &fields = cells();
    if (col >= fields.size())
        throw EHtmlParseException(QStringLiteral("index out of range"));
    return TCSVGridParser::Unquote(fields[col]);
}

QString TICBCTxtDataProvider::GetFieldDef(const QString &Name, const QString &Default)
{
    const int col = columnIndex(Columns, Name);
    const QStringList &fields = cells();
    // A column that exists but is empty in this row does not bring the default.
    if (col < 0 || col >= fields.size())
        return Default;
    return TCSVGridParser::Unquote(fields[col]);
}
