/*
 * Collects report rows, breaks them into A4 pages and paints those pages at a given scale. Row
 * heights alone decide the breaks: LayOutTo walks the body rows and records the first row of each
 * page, going on from where the last call stopped. PageMemos turns one such page into placed,
 * formatted memos, making its source rows at that point, and PaintPage draws them; printing and
 * the page image both go through PaintPage. The layout fields are shared state: a change of
 * titles, heads or source resets them, while an appended body row only extends them.
 */
#include "ReportDoc.h"
#include "ReportExport.h"

#include "Currency.h"
#include "DecimalRound.h"
#include "MoneyText.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace reports {

namespace {

// A comma goes before a digit when the digits left, that one included, are a multiple of three:
// "1234567" gets them at i = 1 and i = 4, giving "1,234,567". Text must hold digits only, since a
// sign or a point would be counted too.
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
    // Points become units of 1/96 inch, so 9 points give 12 pixels whatever the device's
    // resolution; the painter's scale does the rest. The floor of 1 is there because Qt refuses a
    // pixel size of 0.
    font.setPixelSize(qMax(1, int(std::lround(Memo.FontSize * 96.0 / 72.0))));
    font.setBold(Memo.Bold);
    font.setItalic(Memo.Italic);
    font.setUnderline(Memo.Underline);
    return font;
}

// Whether a text is made only of digits and the signs of amounts, dates and percentages. Such a
// text needs no shaping (no font joins or kerns these characters), so it is drawn by the font's own
// glyphs alone, skipping the shaper: most texts of a page are amounts and dates. Any other text
// (letters of any script) is shaped as before.
bool plainFigures(const QString &Text)
{
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u' ' || u == u',' || u == u'.' || u == u'-' || u == u'+' || u == u':'
              || u == u'%' || u == u'/' || u == u'(' || u == u')'))
            return false;
    }
    return true;
}

} // namespace

// Builds the font as PaintPage does, including the switch to unshaped glyphs for plain figures; if
// the two differed, a column sized by this width could be too narrow for the painted text.
int MemoTextWidth(const QString &Text, int FontSize, bool Bold)
{
    TReportMemo memo;
    memo.FontSize = FontSize;
    memo.Bold = Bold;
    QFont font = memoFont(memo);
    if (plainFigures(Text))
        font.setStyleStrategy(QFont::PreferNoShaping);
    return QFontMetrics(font).horizontalAdvance(Text);
}

QString FormatAmount(int Decimals, bool Thousands, double Value)
{
    if (Value == 0)
        return QStringLiteral("0.00");
    // 0 and 1 are raised to 2 and 7 is lowered to 5; only -1 drops the decimals. A zero value has
    // already left as "0.00", even for -1.
    const int decimals = Decimals == -1 ? 0 : std::clamp(Decimals, 2, 5);
    if (decimals <= 4) {
        // The amount the double stands for (the book keeps ten-thousandths), rounded from that
        // exact decimal: -4,367,616.9350 prints .94, however the binary value falls.
        const Currency exact = Currency::fromDouble(Value);
        return Thousands ? moneytext::Grouped(exact, decimals) : exact.toString(decimals);
    }
    // Five decimals go beyond the book's precision: the value's own digits, half away from zero.
    const double steps = decimalround::halfUpSteps(std::abs(Value), decimals);
    // Works on the absolute value so that groupThousands sees digits only: 1234.5 becomes
    // "1234.50000", then "1,234.50000". The sign comes back last, and not when everything rounded
    // away, so -0.000001 does not print as a negative zero.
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
    // The point ends this loop, so "100.00" becomes "100." and then "100", never "1"; "12.50"
    // becomes "12.5".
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
    // Red and signed: a black-and-white print or a copied text still reads a deficit.
    cell.Text = FormatAmount(2, true, Value);
    cell.Left = Left;
    cell.Width = Width;
    cell.Tag = Tag;
    cell.Align = Qt::AlignRight | Qt::AlignVCenter;
    cell.Red = Value < 0;
    return cell;
}

// Drops the rows and the layout only; Title, Landscape, PrintDate, Formatter and Progress keep
// their values for the next filling.
void TReportDoc::Clear()
{
    m_titles.clear();
    m_heads.clear();
    m_body.clear();
    m_source.reset();
    ResetLayout();
}

// An empty m_pageStart is what tells LayOutTo to begin again at row 0. Assigning Landscape does
// not come through here, so a caller that turns the page has to reset or paginate itself.
void TReportDoc::ResetLayout()
{
    m_pageStart.clear();
    m_laidRows = 0;
    m_laidY = 0;
    m_complete = false;
}

void TReportDoc::AddTitleRow(const TReportRow &Row)
{
    m_titles << Row;
    ResetLayout();
}

void TReportDoc::AddHeadRow(const TReportRow &Row)
{
    m_heads << Row;
    ResetLayout();
}

void TReportDoc::AddRow(const TReportRow &Row)
{
    m_body << Row;
    // Rows already placed keep their pages because the new one comes last. Title and head rows
    // need a full reset instead, as they move the top of the body.
    m_complete = false; // the layout goes on with the new row
}

void TReportDoc::SetRowSource(std::shared_ptr<const TReportRowSource> Source)
{
    m_source = std::move(Source);
    ResetLayout();
}

// Source rows come first: with 100 of them, index 102 is m_body[2]. Index must lie within 0 to
// RowCount() - 1.
TReportRow TReportDoc::BodyRow(qsizetype Index) const
{
    const qsizetype made = SourceRows();
    return Index < made ? m_source->Row(Index) : m_body.at(Index - made);
}

int TReportDoc::BodyHeight(qsizetype Index) const
{
    const qsizetype made = SourceRows();
    return Index < made ? m_source->Height(Index) : m_body.at(Index - made).Height;
}

// Must add up the same heights as PageMemos steps through, or rows would be painted past the break
// computed here. Without titles and heads the body starts at 38 + 20 = 58.
int TReportDoc::BodyTop(int Page) const
{
    int y = Margin + PageHeadHeight;
    if (Page == 0)
        for (const TReportRow &r : m_titles)
            y += r.Height;
    for (const TReportRow &r : m_heads)
        y += r.Height;
    return y;
}

void TReportDoc::Paginate()
{
    ResetLayout();
    LayOutTo(INT_MAX);
}

// Page is complete once the page after it has been begun or the rows have ended, hence the wait
// for Page + 2 entries in m_pageStart. The comparison is made in 64 bits because callers pass
// INT_MAX, where Page + 1 would overflow an int. A report without rows still has one page.
bool TReportDoc::LayOutTo(int Page)
{
    if (m_pageStart.empty()) {
        m_pageStart.push_back(0);
        m_laidY = BodyTop(0);
    }
    const qsizetype rows = RowCount();
    const int bottom = PageHeight() - Margin;
    while (!m_complete && qint64(m_pageStart.size()) <= qint64(Page) + 1) {
        if (m_laidRows >= rows) {
            m_complete = true;
            break;
        }
        const int height = BodyHeight(m_laidRows);
        const int left = bottom - m_laidY;
        // A row taller than a whole page still gets a page of its own instead of an endless break.
        if (m_laidRows > m_pageStart.back() && (left <= BreakReserve || left < height)) {
            m_pageStart.push_back(m_laidRows);
            m_laidY = BodyTop(int(m_pageStart.size()) - 1);
        }
        m_laidY += height;
        ++m_laidRows;
    }
    return Page >= 0 && Page < int(m_pageStart.size());
}

int TReportDoc::PageCount()
{
    LayOutTo(INT_MAX);
    return int(m_pageStart.size());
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
    if (!LayOutTo(Page))
        return memos;
    auto place = [&](const TReportRow &Row, int Top, TPlacedMemo::RowKind Kind) {
        for (const TReportCell &cell : Row.Cells) {
            if (cell.Text.isEmpty())
                continue;
            TPlacedMemo placed;
            TReportMemo &memo = placed.Memo;
            memo.Name = cell.Name;
            memo.Text = cell.Text;
            memo.Tag = cell.Tag;
            memo.Red = cell.Red;
            memo.FontSize = cell.FontSize;
            // A formatter replaces the default red altogether, so it has to look at Red itself. It
            // may also blank the text, which the check below then drops; cells that were empty
            // from the start never reach it.
            if (Formatter)
                Formatter(memo);
            else if (memo.Red)
                memo.FontColor = Qt::red;
            if (memo.Text.isEmpty())
                continue;
            placed.Left = Margin + cell.Left;
            placed.Top = Top;
            placed.Width = cell.Width;
            placed.Height = Row.Height;
            placed.Align = cell.Align;
            placed.Border = cell.Border;
            placed.Kind = Kind;
            memos << placed;
        }
    };
    int y = Margin;
    place(PageHeadRow(Page), y, TPlacedMemo::PageHead);
    y += PageHeadHeight;
    if (Page == 0)
        for (const TReportRow &r : std::as_const(m_titles)) {
            place(r, y, TPlacedMemo::TitleRow);
            y += r.Height;
        }
    for (const TReportRow &r : std::as_const(m_heads)) {
        place(r, y, TPlacedMemo::HeadRow);
        y += r.Height;
    }
    const qsizetype first = m_pageStart[size_t(Page)];
    // The last page begun has no successor to end it, so it runs to m_laidRows. With starts {0,
    // 50} and 70 rows laid out, page 0 holds rows 0 to 49 and page 1 rows 50 to 69.
    const qsizetype end = size_t(Page) + 1 < m_pageStart.size() ? m_pageStart[size_t(Page) + 1] : m_laidRows;
    for (qsizetype i = first; i < end; ++i) {
        const TReportRow row = BodyRow(i);
        place(row, y, TPlacedMemo::BodyRow);
        y += row.Height;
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
    // Widths by font and text, measured once per page: a page repeats many texts ("0.00", a
    // currency's name, a category's), and measuring one shapes it as drawing it does.
    QHash<int, QHash<QString, int>> widths;
    // Looks up by currentFont, so it may be called only after the memo's font has been set.
    auto width = [&](const QFontMetrics &Metrics, const QString &Text) {
        QHash<QString, int> &known = widths[currentFont];
        auto it = known.constFind(Text);
        if (it == known.cend())
            it = known.insert(Text, Metrics.horizontalAdvance(Text));
        return *it;
    };
    for (const TPlacedMemo &m : PageMemos(Page)) {
        const QRect box(m.Left, m.Top, m.Width, m.Height);
        if (m.Memo.BackColor.isValid() && m.Memo.BackColor != QColor(Qt::white))
            Painter.fillRect(box, m.Memo.BackColor);
        if (m.Border) {
            // Width 0 is a cosmetic pen, one device pixel at any scale. It displaces the text pen,
            // so currentPen is made invalid to have the colour set again below.
            Painter.setPen(QPen(Qt::black, 0));
            currentPen = QColor();
            Painter.drawRect(box);
        }
        const bool figures = plainFigures(m.Memo.Text);
        // The four flags fill the low four bits below the size, so no two looks share a key: bold
        // figures of 9 points give 144 + 1 + 8 = 153.
        const int key = m.Memo.FontSize * 16 + (m.Memo.Bold ? 1 : 0) + (m.Memo.Italic ? 2 : 0) + (m.Memo.Underline ? 4 : 0)
                        + (figures ? 8 : 0);
        if (key != currentFont) {
            auto it = fonts.find(key);
            if (it == fonts.end()) {
                QFont font = memoFont(m.Memo);
                if (figures)
                    font.setStyleStrategy(QFont::PreferNoShaping);
                it = fonts.insert(key, font);
            }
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
        // Two units of padding on each side. QRect::right() is left + width - 1, hence the + 1
        // below: a box at 38, 100 wide, has its inner edge at 136, and a text 30 wide starts at
        // 106.
        const QRect inner = box.adjusted(2, 0, -2, 0);
        int x = inner.left(); // left-aligned text needs no measuring
        if (m.Align & Qt::AlignRight)
            x = inner.right() + 1 - width(metrics, m.Memo.Text);
        else if (m.Align & Qt::AlignHCenter)
            x = inner.left() + (inner.width() - width(metrics, m.Memo.Text)) / 2;
        // Centres ascent plus descent in the row and gives the baseline drawText wants: height 20,
        // ascent 10 and descent 2 put it at 14, the text reaching from 4 to 16.
        int y = inner.top() + (inner.height() + metrics.ascent() - metrics.descent()) / 2;
        if (m.Align & Qt::AlignTop)
            y = inner.top() + metrics.ascent();
        else if (m.Align & Qt::AlignBottom)
            y = inner.bottom() + 1 - metrics.descent();
        Painter.drawText(QPoint(x, y), m.Memo.Text);
    }
    Painter.restore();
}

void TReportDoc::PaintPageImage(QPainter &Painter, int Page, double Scale, double Pixels)
{
    // Rounded up so that the last partial pixel is kept: at Scale 1 and Pixels 1.5 a portrait page
    // takes 1191 by 1685. Pixels must be above 0, as it is divided by below.
    QImage image(std::max(1, int(std::ceil(PageWidth() * Scale * Pixels))),
                 std::max(1, int(std::ceil(PageHeight() * Scale * Pixels))), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends this painter before the image is drawn; the copied hints make the image
        // look as direct painting would.
        QPainter painter(&image);
        painter.setRenderHints(Painter.renderHints());
        PaintPage(painter, Page, Scale * Pixels);
    }
    // One image pixel to one pixel of the device the page is shown on: drawn unscaled there, the image
    // is copied instead of sampled.
    Painter.save();
    Painter.scale(1 / Pixels, 1 / Pixels);
    Painter.drawImage(QPointF(0, 0), image);
    Painter.restore();
}

bool TReportDoc::Print(QPrinter *Printer, int FirstPainted, int LastPainted, int Sheets, double Pixels)
{
    return PrintSheets(
        Printer, Sheets, [](int) { return true; },
        [&](int Page) { return Page >= FirstPainted && (LastPainted < 0 || Page <= LastPainted); }, Pixels);
}

// A page not named gets no sheet at all, whereas Print leaves its unpainted pages as blank sheets.
bool TReportDoc::PrintPages(QPrinter *Printer, const QPageRanges &Pages)
{
    return PrintSheets(Printer, -1, [&](int Page) { return Pages.isEmpty() || Pages.contains(Page + 1); },
                       [](int) { return true; });
}

bool TReportDoc::PrintSheets(QPrinter *Printer, int Sheets, const std::function<bool(int)> &Include,
                             const std::function<bool(int)> &Paint, double Pixels)
{
    if (!Printer)
        return false;
    int pages = 0;
    if (Sheets < 0) {
        pages = PageCount();
    } else {
        LayOutTo(Sheets - 1);
        // LayOutTo usually begins one page more than asked for: with Sheets = 3 there may be four
        // starts, and a short report may have fewer than three.
        pages = std::min(Sheets, int(m_pageStart.size()));
    }
    QList<int> sheets;
    for (int page = 0; page < pages; ++page)
        if (Include(page))
            sheets << page;
    if (sheets.isEmpty())
        return false;
    // The paper is set before begin() so that the first sheet already has it. Full page puts the
    // origin at the paper's corner, because the document adds its own margins.
    Printer->setDocName(Title);
    Printer->setPageSize(QPageSize(QPageSize::A4));
    Printer->setPageOrientation(Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    Printer->setFullPage(true);
    QPainter painter;
    if (!painter.begin(Printer))
        return false;
    // Device pixels per unit: a printer of 600 dpi gives 6.25.
    const double scale = Printer->resolution() / 96.0;
    bool first = true;
    const int total = int(sheets.size());
    int done = 0;
    for (int page : std::as_const(sheets)) {
        // Asked before each sheet with the number already through; stopping aborts the job. The
        // closing call after the loop only reports, its answer is not used.
        if (Progress && !Progress(done, total)) {
            painter.end();
            Printer->abort();
            return false;
        }
        if (!first && !Printer->newPage())
            break;
        first = false;
        if (Paint(page)) {
            if (Pixels > 0)
                PaintPageImage(painter, page, scale, Pixels);
            else
                PaintPage(painter, page, scale);
        }
        ++done;
    }
    if (Progress)
        Progress(total, total);
    return painter.end();
}

bool TReportDoc::ExportPdf(const QString &FileName) { return ExportReportPdf(*this, FileName); }

} // namespace reports
