#include "ReportDoc.h"
#include "ReportExport.h"

#include "Currency.h"
#include "DecimalRound.h"
#include "MoneyText.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace reports {

namespace {

QString groupThousands(const QString &Digits)
{
    QString out;
    const int n = int(Digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += Digits.at(i);
    }
    return out;
}

QFont memoFont(const TReportMemo &Memo)
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(qMax(1, int(std::lround(Memo.FontSize * 96.0 / 72.0))));
    font.setBold(Memo.Bold);
    font.setItalic(Memo.Italic);
    font.setUnderline(Memo.Underline);
    return font;
}

} // namespace

QString FormatAmount(int Decimals, bool Thousands, double Value)
{
    if (Value == 0)
        return QStringLiteral("0.00");
    const int decimals = Decimals == -1 ? 0 : std::clamp(Decimals, 2, 5);
    if (decimals <= 4) {
        // The amount the double stands for (the book keeps ten-thousandths), rounded from that
        // exact decimal: -4,367,616.9350 prints .94, however the binary value falls.
        const Currency exact = Currency::fromDouble(Value);
        return Thousands ? moneytext::Grouped(exact, decimals) : exact.toString(decimals);
    }
    // Five decimals go beyond the book's precision: the value's own digits, half away from zero.
    const double steps = decimalround::halfUpSteps(std::abs(Value), decimals);
    QString text = QString::number(steps / std::pow(10.0, decimals), 'f', decimals);
    if (Thousands) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        text = groupThousands(text.left(dot)) + text.mid(dot);
    }
    return Value < 0 && steps != 0 ? QLatin1Char('-') + text : text;
}

QString RoundedText(double Value)
{
    if (Value == 0)
        return QStringLiteral("0");
    QString text = Currency::fromDouble(Value).toString(2); // never "-0.00"
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

TReportCell TextCell(const QString &Text, int Left, int Width, int Tag, Qt::Alignment Align, int FontSize)
{
    TReportCell cell;
    cell.Text = Text;
    cell.Left = Left;
    cell.Width = Width;
    cell.Tag = Tag;
    cell.Align = Align;
    cell.FontSize = FontSize;
    return cell;
}

TReportCell AmountCell(double Value, int Left, int Width, int Tag)
{
    TReportCell cell;
    cell.Text = FormatAmount(2, true, std::abs(Value));
    cell.Left = Left;
    cell.Width = Width;
    cell.Tag = Tag;
    cell.Align = Qt::AlignRight | Qt::AlignVCenter;
    cell.Red = Value < 0;
    return cell;
}

void TReportDoc::Clear()
{
    m_titles.clear();
    m_heads.clear();
    m_body.clear();
    m_pages.clear();
    m_laidOut = false;
}

void TReportDoc::AddTitleRow(const TReportRow &Row)
{
    m_titles << Row;
    m_laidOut = false;
}

void TReportDoc::AddHeadRow(const TReportRow &Row)
{
    m_heads << Row;
    m_laidOut = false;
}

void TReportDoc::AddRow(const TReportRow &Row)
{
    m_body << Row;
    m_laidOut = false;
}

void TReportDoc::Paginate()
{
    m_pages.clear();
    const int bottom = PageHeight() - Margin;
    int y = 0;
    bool bodyOnPage = false;
    auto newPage = [&] {
        m_pages.append(QList<Placed>());
        y = Margin;
        m_pages.last() << Placed{0, int(m_pages.size()) - 1, y};
        y += PageHeadHeight;
        if (m_pages.size() == 1)
            for (int i = 0; i < m_titles.size(); ++i) {
                m_pages.last() << Placed{1, i, y};
                y += m_titles.at(i).Height;
            }
        for (int i = 0; i < m_heads.size(); ++i) {
            m_pages.last() << Placed{2, i, y};
            y += m_heads.at(i).Height;
        }
        bodyOnPage = false;
    };
    newPage();
    for (int i = 0; i < m_body.size(); ++i) {
        const int left = bottom - y;
        // A row taller than a whole page still gets a page of its own instead of an endless break.
        if (bodyOnPage && (left <= BreakReserve || left < m_body.at(i).Height))
            newPage();
        m_pages.last() << Placed{3, i, y};
        y += m_body.at(i).Height;
        bodyOnPage = true;
    }
    m_laidOut = true;
}

int TReportDoc::PageCount()
{
    if (!m_laidOut)
        Paginate();
    return int(m_pages.size());
}

const TReportRow *TReportDoc::RowOf(const Placed &P) const
{
    switch (P.Kind) {
    case 1: return &m_titles.at(P.Index);
    case 2: return &m_heads.at(P.Index);
    case 3: return &m_body.at(P.Index);
    default: return nullptr;
    }
}

TReportRow TReportDoc::PageHeadRow(int Page) const
{
    const QDate date = PrintDate.isValid() ? PrintDate : QDate::currentDate();
    TReportRow row;
    row.Height = PageHeadHeight;
    TReportCell made;
    made.Text = QStringLiteral("制表日期：") + date.toString(QStringLiteral("yyyy-MM-dd"));
    made.Width = 300;
    made.Tag = BandPageHead;
    made.Name = QStringLiteral("PageHeadDate");
    TReportCell number;
    number.Text = QStringLiteral("第%1页").arg(Page + 1);
    number.Left = ContentWidth() - 150;
    number.Width = 150;
    number.Tag = BandPageHead;
    number.Align = Qt::AlignRight | Qt::AlignVCenter;
    number.Name = QStringLiteral("PageHeadNumber");
    row.Cells << made << number;
    return row;
}

QList<TPlacedMemo> TReportDoc::PageMemos(int Page)
{
    QList<TPlacedMemo> memos;
    if (Page < 0 || Page >= PageCount())
        return memos;
    for (const Placed &p : m_pages.at(Page)) {
        const TReportRow head = p.Kind == 0 ? PageHeadRow(Page) : TReportRow{};
        const TReportRow &row = p.Kind == 0 ? head : *RowOf(p);
        for (const TReportCell &cell : row.Cells) {
            if (cell.Text.isEmpty())
                continue;
            TPlacedMemo placed;
            TReportMemo &memo = placed.Memo;
            memo.Name = cell.Name;
            memo.Text = cell.Text;
            memo.Tag = cell.Tag;
            memo.Red = cell.Red;
            memo.FontSize = cell.FontSize;
            if (Formatter)
                Formatter(memo);
            else if (memo.Red)
                memo.FontColor = Qt::red;
            if (memo.Text.isEmpty())
                continue;
            placed.Left = Margin + cell.Left;
            placed.Top = p.Top;
            placed.Width = cell.Width;
            placed.Height = row.Height;
            placed.Align = cell.Align;
            placed.Border = cell.Border;
            placed.Kind = TPlacedMemo::RowKind(p.Kind);
            memos << placed;
        }
    }
    return memos;
}

void TReportDoc::PaintPage(QPainter &Painter, int Page, double Scale)
{
    Painter.save();
    Painter.scale(Scale, Scale);
    // Fonts by size and style, made once per page: a long report paints thousands of memos.
    QHash<int, QFont> fonts;
    int currentFont = -1;
    QColor currentPen;
    for (const TPlacedMemo &m : PageMemos(Page)) {
        const QRect box(m.Left, m.Top, m.Width, m.Height);
        if (m.Memo.BackColor.isValid() && m.Memo.BackColor != QColor(Qt::white))
            Painter.fillRect(box, m.Memo.BackColor);
        if (m.Border) {
            Painter.setPen(QPen(Qt::black, 0));
            currentPen = QColor();
            Painter.drawRect(box);
        }
        const int key = m.Memo.FontSize * 8 + (m.Memo.Bold ? 1 : 0) + (m.Memo.Italic ? 2 : 0) + (m.Memo.Underline ? 4 : 0);
        if (key != currentFont) {
            auto it = fonts.find(key);
            if (it == fonts.end())
                it = fonts.insert(key, memoFont(m.Memo));
            Painter.setFont(*it);
            currentFont = key;
        }
        const QColor pen = m.Memo.FontColor.isValid() ? m.Memo.FontColor : QColor(Qt::black);
        if (pen != currentPen) {
            Painter.setPen(pen);
            currentPen = pen;
        }
        // One line placed by hand: cheaper than a text layout per memo.
        const QFontMetrics metrics = Painter.fontMetrics();
        const QRect inner = box.adjusted(2, 0, -2, 0);
        int x = inner.left(); // left-aligned text needs no measuring
        if (m.Align & Qt::AlignRight)
            x = inner.right() + 1 - metrics.horizontalAdvance(m.Memo.Text);
        else if (m.Align & Qt::AlignHCenter)
            x = inner.left() + (inner.width() - metrics.horizontalAdvance(m.Memo.Text)) / 2;
        int y = inner.top() + (inner.height() + metrics.ascent() - metrics.descent()) / 2;
        if (m.Align & Qt::AlignTop)
            y = inner.top() + metrics.ascent();
        else if (m.Align & Qt::AlignBottom)
            y = inner.bottom() + 1 - metrics.descent();
        Painter.drawText(QPoint(x, y), m.Memo.Text);
    }
    Painter.restore();
}

bool TReportDoc::Print(QPrinter *Printer, int FirstPainted, int LastPainted)
{
    return PrintSheets(Printer, [](int) { return true; },
                       [&](int Page) { return Page >= FirstPainted && (LastPainted < 0 || Page <= LastPainted); });
}

bool TReportDoc::PrintPages(QPrinter *Printer, const QPageRanges &Pages)
{
    return PrintSheets(Printer, [&](int Page) { return Pages.isEmpty() || Pages.contains(Page + 1); },
                       [](int) { return true; });
}

bool TReportDoc::PrintSheets(QPrinter *Printer, const std::function<bool(int)> &Include,
                             const std::function<bool(int)> &Paint)
{
    if (!Printer || PageCount() == 0)
        return false;
    QList<int> sheets;
    for (int page = 0; page < PageCount(); ++page)
        if (Include(page))
            sheets << page;
    if (sheets.isEmpty())
        return false;
    Printer->setDocName(Title);
    Printer->setPageSize(QPageSize(QPageSize::A4));
    Printer->setPageOrientation(Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    Printer->setFullPage(true);
    QPainter painter;
    if (!painter.begin(Printer))
        return false;
    const double scale = Printer->resolution() / 96.0;
    bool first = true;
    for (int page : std::as_const(sheets)) {
        if (!first && !Printer->newPage())
            break;
        first = false;
        if (Paint(page))
            PaintPage(painter, page, scale);
    }
    return painter.end();
}

bool TReportDoc::ExportPdf(const QString &FileName) { return ExportReportPdf(*this, FileName); }

} // namespace reports
