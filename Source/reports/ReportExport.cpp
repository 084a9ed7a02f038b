#include "ReportExport.h"

#include "ReportDoc.h"

#include "Gbk.h"

#include <QSaveFile>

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

QByteArray ReportHtmlTable(TReportDoc &Doc)
{
    QByteArray out = ReportExportHead();
    for (int page = 0; page < Doc.PageCount(); ++page) {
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
            for (const TPlacedMemo &m : line) {
                row += QStringLiteral("<td>") + FontTag(m.Memo.FontColor, m.Memo.FontSize);
                if (m.Memo.Italic)
                    row += QStringLiteral("<i>");
                if (m.Memo.Bold)
                    row += QStringLiteral("<b>");
                if (m.Memo.Underline)
                    row += QStringLiteral("<u>");
                row += EscapeHtml(m.Memo.Text) + QStringLiteral("</td>");
            }
            row += QStringLiteral("</tr>\r\n");
            out += EncodeGbkHtml(row);
        }
    }
    out += "</Table>\r\n</Body>\r\n</HTML>\r\n";
    return out;
}

bool ExportReportFile(TReportDoc &Doc, const QString &FileName)
{
    if (FileName.isEmpty())
        return false;
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(ReportHtmlTable(Doc));
    return file.commit();
}

QString ExportFileName(const QString &Title, const QDate &Today)
{
    QString name = Title;
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar &c : name)
        if (forbidden.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    return name + QLatin1Char('_') + Today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".xls");
}

} // namespace reports
