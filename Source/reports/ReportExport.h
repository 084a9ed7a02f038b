#pragma once
// The spreadsheet export of a report ("导出文件"): an HTML table that spreadsheet programs open as a
// sheet, in GBK. It starts with the fixed 209-byte head (charset label "GB2312", which readers take
// as GBK), then one table row per printed line of the document with a cell per visible memo, left
// to right, each with its colour, size and style tags, and ends with the closing tags. Texts are
// escaped for HTML; a character GBK cannot hold is written as "&#N;".
#include "PdfPrint.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

class QIODevice;
class QPrinter;

namespace reports {

class TReportDoc;

// The head every export starts with, byte for byte.
QByteArray ReportExportHead();
// Text in GBK; a character GBK lacks becomes "&#N;" (N its code point in decimal).
QByteArray EncodeGbkHtml(const QString &Text);
// "&", "<" and ">" as entities.
QString EscapeHtml(const QString &Text);
// A text as the sheet may read it: a text that a spreadsheet would take for a formula (it begins with
// "=", "+", "-", "@", a tab, CR or LF) gets U+200B in front; an amount ("-1,234.50") stays as it is.
// Names and memos come from imports, market replies and bank statements.
QString SheetSafeText(const QString &Text);
// The font tag of a memo: Color when the colour is neither white nor none, Size when the point size
// is outside 10..13 (6-7: 1, 8-9: 2, 14-17: 4, 18-23: 5, 24-35: 6, others 7); empty when neither.
QString FontTag(const QColor &Color, int PointSize);
// The whole file's bytes for the document's pages as they print.
QByteArray ReportHtmlTable(TReportDoc &Doc);
// The same bytes written into Out page by page (the document's Progress told of each); false when
// the progress stopped it or Out could not be written.
bool WriteReportHtml(TReportDoc &Doc, QIODevice &Out);
// Writes the file through a temporary file renamed over the target; false when it cannot be written
// (an older file of that name then stays as it was). The file is the user's alone (mode 0600): a
// report holds the household's accounts and amounts.
bool ExportReportFile(TReportDoc &Doc, const QString &FileName);
// The document's pages as they print, into a PDF file through WritePdfFile (PdfPrint.h).
bool ExportReportPdf(TReportDoc &Doc, const QString &FileName);

} // namespace reports
