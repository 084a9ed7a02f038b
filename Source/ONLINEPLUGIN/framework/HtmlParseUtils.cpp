/*
 * Finds tables by the labels in their cells and reads values by column or row name, from HTML
 * tables through IHtmlDom and from comma-separated text files. Labels are compared through
 * LabelKey, so case and spacing don't matter, and the first match wins. The row-wise parsers treat
 * a row as data when it has as many cells as the header, which is how titles and footers are
 * passed over. For these, a header is settled first, then Next moves CurRow and the getters read
 * that row.
 */
#include "HtmlParseUtils.h"

#include "Gbk.h"

#include <QFile>
#include <QSet>

namespace {

// Looks at td cells at any depth, so a table holding the wanted table passes too. With no Names
// the answer is true.
bool hasAllTexts(IHtmlDom &Dom, THtmlNode Element, const QStringList &Names)
{
    QSet<QString> texts;
    for (THtmlNode td : Dom.ElementsByTag(Element, QStringLiteral("td")))
        texts.insert(LabelKey(Dom.InnerText(td)));
    for (const QString &name : Names)
        if (!texts.contains(LabelKey(name)))
            return false;
    return true;
}

} // namespace

// Trims, turns each run of white space into one space and lowers the case: " Card \n No" becomes
// "card no".
QString LabelKey(const QString &Text) { return Text.simplified().toLower(); }

bool SameLabel(const QString &A, const QString &B) { return LabelKey(A) == LabelKey(B); }

int IndexOfLabel(const QStringList &List, const QString &Label)
{
    const QString key = LabelKey(Label);
    for (int i = 0; i < List.size(); ++i)
        if (LabelKey(List[i]) == key)
            return i;
    return -1;
}

// An outer table contains its inner table's cells and so matches as well; the search therefore
// goes on inside the first match and returns it only when no table nested in it matches. This
// picks the data table rather than the layout table around it.
THtmlNode FindTableByHeaders(IHtmlDom &Dom, const QList<THtmlNode> &Elements, const QStringList &Names)
{
    for (THtmlNode e : Elements) {
        if (Dom.TagName(e) != QLatin1String("table") || !hasAllTexts(Dom, e, Names))
            continue;
        const THtmlNode inner = FindTableByHeaders(Dom, Dom.ElementsByTag(e, QStringLiteral("table")), Names);
        return inner ? inner : e;
    }
    return 0;
}

THtmlNode FindTableInDocument(IHtmlDom &Dom, THtmlNode Doc, const QStringList &Names)
{
    return FindTableByHeaders(Dom, Dom.ElementsByTag(Doc, QStringLiteral("table")), Names);
}

// Stricter than the search above: an empty list of Names or an element without td cells counts as
// no match.
bool TableHasAllTexts(IHtmlDom &Dom, THtmlNode Element, const QStringList &Names)
{
    if (Names.isEmpty() || Dom.ElementsByTag(Element, QStringLiteral("td")).isEmpty())
        return false;
    return hasAllTexts(Dom, Element, Names);
}

Currency ParseMoney(const QString &Text, Currency Default)
{
    QString t = Text;
    // Signs and thousands separators go wherever they stand: "￥1,234.50" is parsed as "1234.50". A
    // text with nothing left gives Default, even if the parse would accept it.
    for (const char16_t *sign : {u"＄", u"￥", u",", u"¥", u"$"})
        t.remove(QString::fromUtf16(sign));
    Currency value;
    return Currency::parse(t.trimmed(), value) && !t.trimmed().isEmpty() ? value : Default;
}

TSimpleTableParser::TSimpleTableParser(IHtmlDom &Dom, THtmlNode Table) : m_dom(Dom), m_table(Table)
{
    m_rows = m_dom.Rows(m_table);
    // One empty slot per row, needed before ReadHeader since that already reads row 0 through
    // cells().
    m_cells.resize(m_rows.size());
    ReadHeader();
}

// Asks the document for a row's cells at first use and keeps them. Row must be a valid index. The
// slots are not resized after construction, so the returned reference stays good.
const QList<THtmlNode> &TSimpleTableParser::cells(int Row)
{
    auto &slot = m_cells[Row];
    if (!slot)
        slot = m_dom.Cells(m_rows[Row]);
    return *slot;
}

QStringList TSimpleTableParser::texts(int Row)
{
    QStringList out;
    for (THtmlNode c : cells(Row))
        out.append(m_dom.InnerText(c).trimmed());
    return out;
}

void TSimpleTableParser::ReadHeader()
{
    Columns = m_rows.isEmpty() ? QStringList() : texts(0);
    SeekFirstDataRow();
}

// Takes the first row holding all Names as the header. When none does, Columns is left empty and
// CurRow stays where it was.
void TSimpleTableParser::LocateHeader(const QStringList &Names)
{
    Columns.clear();
    for (int r = 0; r < m_rows.size(); ++r) {
        const QStringList t = texts(r);
        bool all = true;
        for (const QString &name : Names)
            all = all && IndexOfLabel(t, name) >= 0;
        if (all) {
            Columns = t;
            SeekFirstDataRow();
            return;
        }
    }
}

// Passes the first row as wide as Columns and stops at the next one that wide. With 4 columns and
// rows of 1, 4, 1, 4 cells, r stops at 1, steps to 2 and ends at 3.
void TSimpleTableParser::SeekFirstDataRow()
{
    const int n = int(Columns.size());
    int r = 0;
    while (r < m_rows.size() && cellCount(r) != n)
        ++r;
    ++r;
    while (r < m_rows.size() && cellCount(r) != n)
        ++r;
    // When no row had the width, the step between the loops has taken r one past the end; the row
    // count is the end position.
    CurRow = qMin(r, int(m_rows.size()));
}

bool TSimpleTableParser::Next()
{
    if (Eof())
        return false;
    const int n = int(Columns.size());
    int r = CurRow + 1;
    while (r < m_rows.size() && cellCount(r) != n)
        ++r;
    CurRow = r;
    return !Eof();
}

// Gives 0 both at the end of the table and for an unknown column, which lets the Def getters fall
// back to Default without an exception.
THtmlNode TSimpleTableParser::currentCell(const QString &Name)
{
    if (Eof())
        return 0;
    const int col = IndexOfLabel(Columns, Name);
    const QList<THtmlNode> &row = cells(CurRow);
    return col >= 0 && col < row.size() ? row[col] : 0;
}

QString TSimpleTableParser::GetText(const QString &Name)
{
    // Tested before currentCell, whose 0 could not tell the end of the table from a missing
    // column.
    if (Eof())
        throw EHtmlParseException(QStringLiteral("index out of range"));
    const THtmlNode cell = currentCell(Name);
    if (!cell)
        throw EHtmlParseException(QStringLiteral("column %1 not found").arg(Name));
    return m_dom.InnerText(cell).trimmed();
}

QString TSimpleTableParser::GetTextDef(const QString &Name, const QString &Default)
{
    const THtmlNode cell = currentCell(Name);
    return cell ? m_dom.InnerText(cell).trimmed() : Default;
}

QString TSimpleTableParser::GetHtmlDef(const QString &Name, const QString &Default)
{
    const THtmlNode cell = currentCell(Name);
    return cell ? m_dom.InnerHtml(cell) : Default;
}

THtmlNode TSimpleTableParser::GetCell(const QString &Name) { return currentCell(Name); }

THorizTableParser::THorizTableParser(IHtmlDom &Dom, THtmlNode Table)
{
    for (THtmlNode td : Dom.ElementsByTag(Table, QStringLiteral("td")))
        Cells.append(Dom.InnerText(td).trimmed());
}

// The cells form one flat list in document order, and a value is the cell right after its label.
// With "Name", "Li", "No", "12", the label "No" is found at 2 and cell 3, "12", is returned.
QString THorizTableParser::GetValue(const QString &Name)
{
    const int i = IndexOfLabel(Cells, Name);
    if (i < 0)
        throw EHtmlParseException(QStringLiteral("col %1 does not exists!").arg(Name));
    if (i + 1 >= Cells.size())
        throw EHtmlParseException(QStringLiteral("col %1 has no value!").arg(Name));
    return Cells[i + 1];
}

QString THorizTableParser::GetValueDef(const QString &Name, const QString &Default)
{
    const int i = IndexOfLabel(Cells, Name);
    return i >= 0 && i + 1 < Cells.size() ? Cells[i + 1] : Default;
}

// Reads all rows again on each call. On failure both name lists stay empty, so GetCell then
// answers Default.
bool TCrossTableParser::LocateHeaders(const QStringList &Names)
{
    ColNames.clear();
    RowNames.clear();
    m_rowTexts.clear();
    const QList<THtmlNode> rows = m_dom.Rows(m_table);
    for (THtmlNode row : rows) {
        QStringList t;
        for (THtmlNode c : m_dom.Cells(row))
            t.append(m_dom.InnerText(c).trimmed());
        m_rowTexts.append(t);
    }
    int header = -1;
    for (int r = 0; r < m_rowTexts.size() && header < 0; ++r) {
        const QStringList &t = m_rowTexts[r];
        bool all = t.size() >= Names.size();
        for (const QString &name : Names)
            all = all && IndexOfLabel(t, name) >= 0;
        if (all)
            header = r;
    }
    if (header < 0)
        return false;
    ColNames = m_rowTexts[header];
    // Rows above the header and the header itself get an entry too, an empty one for a row without
    // cells, so that an index in RowNames is also the index in m_rowTexts.
    for (const QStringList &t : std::as_const(m_rowTexts))
        RowNames.append(t.value(0));
    return true;
}

QString TCrossTableParser::GetCell(const QString &ColName, const QString &RowName, const QString &Default)
{
    const int col = IndexOfLabel(ColNames, ColName);
    const int row = IndexOfLabel(RowNames, RowName);
    // The row index is checked before it is used, and a row may be shorter than the header.
    if (col < 0 || row < 0 || col >= m_rowTexts[row].size())
        return Default;
    return m_rowTexts[row][col];
}

TCSVGridParser::TCSVGridParser(const QString &FileName)
{
    QFile file(FileName);
    if (!file.exists())
        throw EHtmlParseException(QStringLiteral("文件%1不存在！").arg(FileName));
    if (!file.open(QIODevice::ReadOnly))
        throw EHtmlParseException(QStringLiteral("文件%1不能读取！").arg(FileName));
    m_text = gbk::decode(file.readAll());
    QString text = m_text;
    // The pair has to be replaced first, or each CR LF would become two line breaks. ContainsText
    // keeps searching the text as decoded, in m_text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Lines = text.split(QLatin1Char('\n'));
    // A final line break leaves one empty piece after it, which is no line of the file.
    if (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
}

bool TCSVGridParser::ContainsText(const QString &Text) { return m_text.contains(Text); }

// Blanks part fields just as commas do, unless quoted: a b gives two fields. Inside double quotes
// a doubled quote stands for one, so a, "b ""c""", gives a, then b "c", then an empty field for
// the closing comma.
QStringList TCSVGridParser::SplitCommaText(const QString &Line)
{
    QStringList out;
    const qsizetype n = Line.size();
    qsizetype p = 0;
    const auto blank = [&](qsizetype i) { return i < n && Line[i].unicode() >= 1 && Line[i].unicode() <= ' '; };
    while (blank(p))
        ++p;
    while (p < n) {
        QString item;
        if (Line[p] == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (Line[p] == QLatin1Char('"')) {
                    if (p + 1 < n && Line[p + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += Line[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && Line[p].unicode() > ' ' && Line[p] != QLatin1Char(','))
                ++p;
            item = Line.mid(start, p - start);
        }
        out.append(item);
        while (blank(p))
            ++p;
        if (p < n && Line[p] == QLatin1Char(',')) {
            // A comma at the very end has no text after it for the outer loop to read, so its
            // empty field is added here.
            if (p + 1 == n)
                out.append(QString());
            do
                ++p;
            while (blank(p));
        }
    }
    return out;
}

// Takes off one pair of matching outer quotes, single or double, and halves doubled ones inside:
// '0012' gives 0012. A lone quote character is too short to be a pair and is kept.
QString TCSVGridParser::Unquote(const QString &Value)
{
    const QString v = Value.trimmed();
    if (v.size() >= 2 && ((v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
                          || (v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))))) {
        const QChar q = v.front();
        QString inner = v.mid(1, v.size() - 2);
        inner.replace(QString(2, q), QString(q));
        return inner.trimmed();
    }
    return v;
}

bool TCSVGridParser::LocateHeader(const QStringList &Names)
{
    // Changes Lines for good: closing commas would add empty fields, so that a,b, would count
    // three fields where the header a,b has two.
    for (QString &line : Lines) {
        line = line.trimmed();
        while (line.endsWith(QLatin1Char(',')))
            line.chop(1);
    }
    // The lines have just changed, so fields split earlier for a row no longer hold.
    m_fieldsRow = -1;
    int header = -1;
    for (int i = 0; i < Lines.size() && header < 0; ++i) {
        const QStringList fields = SplitCommaText(Lines[i]);
        if (fields.size() < Names.size())
            continue;
        bool all = true;
        for (const QString &name : Names)
            all = all && IndexOfLabel(fields, name) >= 0;
        if (all) {
            header = i;
            Columns = fields;
        }
    }
    if (header < 0) {
        Columns.clear();
        return false;
    }
    CurRow = header + 1;
    LastRow = -1;
    // Searches from the bottom for the last line of the header's width, which cuts off footers.
    // The header itself has that width, so a file without data rows ends with LastRow at the
    // header and CurRow beyond it.
    for (int i = int(Lines.size()) - 1; i >= 0 && LastRow < 0; --i)
        if (SplitCommaText(Lines[i]).size() == Columns.size())
            LastRow = i;
    while (CurRow <= LastRow && SplitCommaText(Lines[CurRow]).size() != Columns.size())
        ++CurRow;
    return true;
}

bool TCSVGridParser::Next()
{
    if (Eof())
        return false;
    ++CurRow;
    while (CurRow <= LastRow && SplitCommaText(Lines[CurRow]).size() != Columns.size())
        ++CurRow;
    return !Eof();
}

// Splits the current line once for all the fields read from it; the cache is keyed by row number,
// so moving CurRow is enough to renew it. A row outside Lines gives no fields.
const QStringList &TCSVGridParser::rowFields()
{
    if (m_fieldsRow != CurRow) {
        m_fields = CurRow >= 0 && CurRow < Lines.size() ? SplitCommaText(Lines[CurRow]) : QStringList();
        m_fieldsRow = CurRow;
    }
    return m_fields;
}

QString TCSVGridParser::GetField(const QString &Name)
{
    const int col = IndexOfLabel(Columns, Name);
    if (col < 0)
        throw EHtmlParseException(QStringLiteral("column %1 not found").arg(Name));
    const QStringList &fields = rowFields();
    if (Eof() || col >= fields.size())
        throw EHtmlParseException(QStringLiteral("index out of range"));
    // The splitting has already removed double quotes around a field; this also removes single
    // ones and trims the value.
    return Unquote(fields[col]);
}

QString TCSVGridParser::GetFieldDef(const QString &Name, const QString &Default)
{
    const int col = IndexOfLabel(Columns, Name);
    const QStringList &fields = rowFields();
    if (col < 0 || Eof() || col >= fields.size())
        return Default;
    return Unquote(fields[col]);
}
