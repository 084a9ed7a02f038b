#include "ReportExport.h"

#include "ReportDoc.h"

#include "Gbk.h"
#include "WholeFile.h"

#include <QBuffer>
#include <QPrinter>
#include <QRegularExpression>

#include <climits>

namespace reports {

QByteArray ReportExportHead()
{
    return QByteArrayLiteral("<HTML>\r\n<head><meta http-equiv=Content-Type content=\"text/html; charset=GB2312\">"
                             "<meta name=ProgId content=Excel.Sheet><meta name=Generator content=\"Microsoft Excel 9\">"
                             "</head><Body bgColor=\"#FFFFFF\">\r\n<Table>\r\n");
}

QByteArray EncodeGbkHtml(const QString &Text)
{
    const QByteArray whole = gbk::encode(Text);
    if (whole.count('?') == Text.count(QLatin1Char('?')))
        return whole; // every character was GBK
    QByteArray out;
    for (const char32_t c : Text.toUcs4()) {
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        const QByteArray one = gbk::encode(QString::fromUcs4(&c, 1));
        if (one == "?")
            out += "&#" + QByteArray::number(quint32(c)) + ';';
        else
            out += one;
    }
    return out;
}

QString EscapeHtml(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    for (const QChar c : Text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        default: out += c;
        }
    }
    return out;
}

QString SheetSafeText(const QString &Text)
{
    // A sheet reader drops white space (and the invisible marks) before a cell's text, so the text
    // is judged by its first visible character; a tab or line break first is guarded as it is.
    static const QString starters = QStringLiteral("=+-@\uFF1D\uFF0B\uFF0D\uFF20");
    static const QString breaks = QStringLiteral("\t\r\n");
    qsizetype first = 0;
    while (first < Text.size()
           && (Text[first].isSpace() || Text[first] == QChar(0xFEFF) || Text[first] == QChar(0x200B)))
        ++first;
    const bool starts = first < Text.size() && starters.contains(Text[first]);
    if (!starts && !(!Text.isEmpty() && breaks.contains(Text.front())))
        return Text;
    // An amount as the reports print it ("-1,234.50", "-12%") stays a number the sheet can add up.
    static const QRegularExpression amount(QStringLiteral("^-[0-9][0-9,]*(\\.[0-9]+)?%?$"));
    if (amount.match(Text.trimmed()).hasMatch())
        return Text;
    return QChar(0x200B) + Text;
}

QString FontTag(const QColor &Color, int PointSize)
{
    QString attributes;
    if (Color.isValid() && Color != QColor(Qt::white))
        attributes += QStringLiteral(" Color=\"#") + QStringLiteral("%1%2%3")
                                                           .arg(Color.red(), 2, 16, QLatin1Char('0'))
                                                           .arg(Color.green(), 2, 16, QLatin1Char('0'))
                                                           .arg(Color.blue(), 2, 16, QLatin1Char('0'))
                                                           .toUpper()
                      + QLatin1Char('"');
    if (PointSize < 10 || PointSize > 13) {
        int size = 7;
        if (PointSize >= 6 && PointSize <= 7)
            size = 1;
        else if (PointSize >= 8 && PointSize <= 9)
            size = 2;
        else if (PointSize >= 14 && PointSize <= 17)
            size = 4;
        else if (PointSize >= 18 && PointSize <= 23)
            size = 5;
        else if (PointSize >= 24 && PointSize <= 35)
            size = 6;
        attributes += QStringLiteral(" Size=%1").arg(size);
    }
    return attributes.isEmpty() ? QString() : QStringLiteral("<Font") + attributes + QLatin1Char('>');
}

namespace {

// The columns of the sheet: the column headings of the document, left to right, or, for a document
// without headings, every place a text of its rows starts at.
struct TSheetColumns
{
    struct Span
    {
        int Left = 0, Right = 0;
    };
    QList<Span> Spans;

    explicit TSheetColumns(TReportDoc &Doc)
    {
        QList<TPlacedMemo> heads, body;
        for (int page = 0; page < Doc.PageCount() && heads.isEmpty(); ++page)
            for (const TPlacedMemo &m : Doc.PageMemos(page)) {
                if (m.Memo.Text.trimmed().isEmpty())
                    continue; // a background strip
                if (m.Kind == TPlacedMemo::HeadRow)
                    heads << m;
                else if (m.Kind == TPlacedMemo::BodyRow)
                    body << m;
            }
        if (!heads.isEmpty()) {
            std::sort(heads.begin(), heads.end(), [](const TPlacedMemo &a, const TPlacedMemo &b) { return a.Left < b.Left; });
            for (const TPlacedMemo &m : std::as_const(heads))
                if (Spans.isEmpty() || Spans.last().Left != m.Left)
                    Spans << Span{m.Left, m.Left + m.Width};
            return;
        }
        QList<int> lefts;
        for (const TPlacedMemo &m : std::as_const(body))
            if (!lefts.contains(m.Left))
                lefts << m.Left;
        std::sort(lefts.begin(), lefts.end());
        for (int left : std::as_const(lefts))
            Spans << Span{left, left};
    }

    // The column of a heading or body memo: the heading its text stands under (the point a reader
    // aligns it by: its left edge, its right edge when right-aligned, its middle when centred), else
    // the nearest one.
    int ColumnOf(const TPlacedMemo &M) const
    {
        int at = M.Left;
        if (M.Align & Qt::AlignRight)
            at = M.Left + M.Width - 1;
        else if (M.Align & Qt::AlignHCenter)
            at = M.Left + M.Width / 2;
        int best = 0;
        int bestDistance = INT_MAX;
        for (int c = 0; c < Spans.size(); ++c) {
            const Span &s = Spans.at(c);
            const int distance = at < s.Left ? s.Left - at : (at >= std::max(s.Right, s.Left + 1) ? at - s.Right + 1 : 0);
            if (distance < bestDistance) {
                best = c;
                bestDistance = distance;
            }
        }
        return best;
    }
};

QString cellHtml(const TPlacedMemo &M)
{
    QString cell = QStringLiteral("<td>") + FontTag(M.Memo.FontColor, M.Memo.FontSize);
    if (M.Memo.Italic)
        cell += QStringLiteral("<i>");
    if (M.Memo.Bold)
        cell += QStringLiteral("<b>");
    if (M.Memo.Underline)
        cell += QStringLiteral("<u>");
    return cell + EscapeHtml(SheetSafeText(M.Memo.Text)) + QStringLiteral("</td>");
}

} // namespace

bool WriteReportHtml(TReportDoc &Doc, QIODevice &Out)
{
    if (Out.write(ReportExportHead()) < 0)
        return false;
    const TSheetColumns columns(Doc);
    const int pages = Doc.PageCount();
    for (int page = 0; page < pages; ++page) {
        if (Doc.Progress && !Doc.Progress(page, pages))
            return false;
        QByteArray out;
        const QList<TPlacedMemo> memos = Doc.PageMemos(page); // top to bottom, left to right per row
        int i = 0;
        while (i < memos.size()) {
            const int top = memos.at(i).Top;
            QList<TPlacedMemo> line;
            for (; i < memos.size() && memos.at(i).Top == top; ++i)
                line << memos.at(i);
            std::stable_sort(line.begin(), line.end(),
                             [](const TPlacedMemo &a, const TPlacedMemo &b) { return a.Left < b.Left; });
            QString row = QStringLiteral("<tr>");
            const bool tabular = !columns.Spans.isEmpty()
                                 && (line.first().Kind == TPlacedMemo::HeadRow || line.first().Kind == TPlacedMemo::BodyRow);
            if (!tabular) {
                // Page heads and titles: their texts side by side from the first column.
                for (const TPlacedMemo &m : std::as_const(line))
                    row += cellHtml(m);
            } else {
                // Every text under its own heading; a text that is not there leaves its cell empty,
                // so that the figures stay in their columns.
                QList<QString> cells;
                for (const TPlacedMemo &m : std::as_const(line)) {
                    if (m.Memo.Text.trimmed().isEmpty())
                        continue; // a background strip, not a cell of the sheet
                    int c = columns.ColumnOf(m);
                    while (c < cells.size() && !cells.at(c).isEmpty())
                        ++c; // two texts under one heading: the second takes the next free cell
                    while (cells.size() <= c)
                        cells << QString();
                    cells[c] = cellHtml(m);
                }
                for (const QString &cell : std::as_const(cells))
                    row += cell.isEmpty() ? QStringLiteral("<td></td>") : cell;
            }
            row += QStringLiteral("</tr>\r\n");
            out += EncodeGbkHtml(row);
        }
        if (Out.write(out) < 0)
            return false;
    }
    if (Doc.Progress)
        Doc.Progress(pages, pages);
    return Out.write("</Table>\r\n</Body>\r\n</HTML>\r\n") >= 0;
}

QByteArray ReportHtmlTable(TReportDoc &Doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteReportHtml(Doc, buffer);
    return buffer.data();
}

bool ExportReportFile(TReportDoc &Doc, const QString &FileName)
{
    if (FileName.isEmpty())
        return false;
    // The user's alone from its creation, whatever mode an older file had.
    TWholeFile file(FileName, TWholeFile::Private);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!WriteReportHtml(Doc, file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool ExportReportPdf(TReportDoc &Doc, const QString &FileName)
{
    return WritePdfFile(FileName, [&Doc](QPrinter &Printer) { return Doc.Print(&Printer); });
}

} // namespace reports
