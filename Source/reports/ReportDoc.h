#pragma once
// The report document that every report page builds and shows: rows of positioned text cells, laid
// out on A4 pages (portrait or landscape) in units of 1/96 inch, painted onto a preview, a printer or
// a PDF file, and read back line by line by the spreadsheet export.
//
// A page starts with the page header ("制表日期：" and the date on the left, "第n页" on the right),
// then, on the first page only, the title rows, then the head rows (the column headings, repeated on
// every page), then body rows until 30 units or less remain: the next body row opens a new page.
// Every cell carries a band-style tag ("1" title, "2" page header, "3" column heads, "4" detail,
// "5" subtotal, "6" total; 0 keeps the designed look) by which the page's formatter gives it its
// colours and boldness just before it is painted; a cell whose text is empty is not painted. The
// texts are final: sums are computed by the page before it adds its rows, never while painting.
//
// A long report does not hold its body rows: its page gives a row source that makes any row on
// demand from the page's own data, and the document lays its pages out as they are asked for (the
// preview asks for those in view), making only the rows of the pages it paints.
// Printing, the PDF file and the export go through every page, reporting their progress to a
// callback that may stop them.
#include <QColor>
#include <QDate>
#include <QList>
#include <QPageRanges>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;

namespace reports {

inline constexpr int BandTitle = 1;
inline constexpr int BandPageHead = 2;
inline constexpr int BandHead = 3;
inline constexpr int BandDetail = 4;
inline constexpr int BandSubtotal = 5;
inline constexpr int BandTotal = 6;

struct TReportCell
{
    QString Text;
    int Left = 0;  // units from the left margin
    int Width = 100;
    int Tag = BandDetail;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
    int FontSize = 9; // points
    bool Red = false; // painted red (a negative amount; its text keeps the minus sign)
    bool Border = false;
    QString Name;     // what a page's formatter knows the cell by
};

struct TReportRow
{
    int Height = 20; // units
    QList<TReportCell> Cells;
};

// The body rows of a report made on demand: Count rows numbered from 0, the height of any of them
// (asked for every row while pages are laid out: cheap), and the row itself (asked for the rows of
// the pages painted, printed or exported). The rows never change while the document holds it.
class TReportRowSource
{
public:
    virtual ~TReportRowSource() = default;
    virtual qsizetype Count() const = 0;
    virtual int Height(qsizetype Row) const = 0;
    virtual TReportRow Row(qsizetype Row) const = 0;
};

// A row source of Count rows over the functions a page gives (which keep the page's data alive).
class TRowsOnDemand : public TReportRowSource
{
public:
    TRowsOnDemand(qsizetype Count, std::function<int(qsizetype)> Height, std::function<TReportRow(qsizetype)> Make)
        : m_count(Count), m_height(std::move(Height)), m_make(std::move(Make))
    {
    }
    qsizetype Count() const override { return m_count; }
    int Height(qsizetype Row) const override { return m_height(Row); }
    TReportRow Row(qsizetype Row) const override { return m_make(Row); }

private:
    qsizetype m_count;
    std::function<int(qsizetype)> m_height;
    std::function<TReportRow(qsizetype)> m_make;
};

// What a long print or export tells: Done of Total pages are through. False stops it ("中止").
using TReportProgress = std::function<bool(int Done, int Total)>;

// One cell as it is about to be painted: its text and the look the formatter gives it.
struct TReportMemo
{
    QString Name;
    QString Text;
    int Tag = 0;
    bool Red = false;
    QColor FontColor = Qt::black;
    QColor BackColor = Qt::white; // white or invalid: no fill
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int FontSize = 9;
};

// A visible memo of a laid-out page with its place (units, the page's top-left corner as origin).
struct TPlacedMemo
{
    enum RowKind { PageHead, TitleRow, HeadRow, BodyRow };
    TReportMemo Memo;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    Qt::Alignment Align;
    bool Border = false;
    RowKind Kind = BodyRow; // the kind of row the memo belongs to
};

// "0.00" for 0; else the number with Decimals (2 to 5, more count as 5; -1 none) and thousands
// separators when Thousands, rounded half away from zero from the exact decimal amount the value
// stands for (its nearest ten-thousandth), never from its binary approximation. Every amount a
// report prints is formatted here (or by moneytext::Grouped, which this uses).
QString FormatAmount(int Decimals, bool Thousands, double Value);
// "0" for 0, else the value rounded to two decimals (as FormatAmount rounds) in its shortest text.
QString RoundedText(double Value);
// The width in units of Text printed in a memo of FontSize points (bold or not), as a page paints it.
int MemoTextWidth(const QString &Text, int FontSize, bool Bold = false);
// A cell of text at Left, Width units wide.
TReportCell TextCell(const QString &Text, int Left, int Width, int Tag = BandDetail,
                     Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter, int FontSize = 9);
// A right-aligned cell showing Value with two decimals and thousands separators; red, with its minus
// sign, when Value < 0.
TReportCell AmountCell(double Value, int Left, int Width, int Tag = BandDetail);

class TReportDoc
{
public:
    static constexpr int A4Width = 794;   // 210 mm
    static constexpr int A4Height = 1123; // 297 mm
    static constexpr int Margin = 38;     // 10 mm
    static constexpr int PageHeadHeight = 20;
    static constexpr int BreakReserve = 30; // a new page once this much or less is left

    QString Title;         // the document's name (print job, PDF title)
    bool Landscape = false;
    QDate PrintDate;       // "制表日期"; today when invalid
    // Gives each memo its look before it is painted or exported; empty: black on white, red when
    // the cell says so.
    std::function<void(TReportMemo &)> Formatter;

    // Tells the progress of Print, PrintPages, ExportPdf and the export; empty: none.
    TReportProgress Progress;

    void Clear();
    void AddTitleRow(const TReportRow &Row);
    void AddHeadRow(const TReportRow &Row);
    // A body row after the rows of the source (when there is one).
    void AddRow(const TReportRow &Row);
    // The body rows made on demand by Source; rows added with AddRow follow them.
    void SetRowSource(std::shared_ptr<const TReportRowSource> Source);
    qsizetype RowCount() const { return SourceRows() + m_body.size(); }
    bool IsEmpty() const { return RowCount() == 0 && m_titles.isEmpty(); }
    // Body row Index (0-based), made when it comes from the source.
    TReportRow BodyRow(qsizetype Index) const;

    int PageWidth() const { return Landscape ? A4Height : A4Width; }
    int PageHeight() const { return Landscape ? A4Width : A4Height; }
    // The width between the margins, for the pages' column layout.
    int ContentWidth() const { return PageWidth() - 2 * Margin; }

    // Lays every page out (again after a change of the rows or the orientation).
    void Paginate();
    // Forgets the layout: the pages are laid out again as they are asked for.
    void ResetLayout();
    // Every page laid out: the number of pages.
    int PageCount();
    // Lays pages out until page Page (0-based) is complete or the rows end; whether it exists.
    bool LayOutTo(int Page);
    // The pages laid out so far, and whether they are all the report has.
    int PagesLaidOut() const { return m_complete ? int(m_pageStart.size()) : std::max(0, int(m_pageStart.size()) - 1); }
    bool AllLaidOut() const { return m_complete; }
    // The visible memos of page Page (0-based), formatted, top to bottom and left to right.
    QList<TPlacedMemo> PageMemos(int Page);
    // Paints page Page with Painter at Scale device pixels per unit, the page's corner at the origin.
    void PaintPage(QPainter &Painter, int Page, double Scale);
    // Page Page painted once into an image of Pixels image pixels per device pixel of Painter (its
    // texts shaped and drawn at the size the screen shows them), then drawn with Painter as PaintPage
    // would place it. A screen preview replays such a page as a copy of pixels instead of laying
    // out every text again; a printer or a file keeps the vector page of PaintPage.
    void PaintPageImage(QPainter &Painter, int Page, double Scale, double Pixels);
    // The first Sheets pages (-1: every page) onto Printer (A4 in the document's orientation, the
    // whole paper); the pages outside FirstPainted..LastPainted (-1: the last page) stay blank. False
    // when the printer cannot be painted on, there is no page or Progress stopped it. Pixels above 0
    // paints each page through PaintPageImage at that many image pixels per printer pixel (a preview
    // on screen); 0 paints the vector page.
    bool Print(QPrinter *Printer, int FirstPainted = 0, int LastPainted = -1, int Sheets = -1, double Pixels = 0);
    // Only the pages Pages names (numbered from 1; empty: every page) onto Printer, one sheet each.
    // False as Print, and when Pages names no page of the document.
    bool PrintPages(QPrinter *Printer, const QPageRanges &Pages);
    // Print into a PDF file (mode 0600, as ExportReportPdf writes it).
    bool ExportPdf(const QString &FileName);

private:
    // The pages for which Include is true among the first Sheets, each on its own sheet; those for
    // which Paint is false stay blank.
    bool PrintSheets(QPrinter *Printer, int Sheets, const std::function<bool(int)> &Include,
                     const std::function<bool(int)> &Paint, double Pixels = 0);
    qsizetype SourceRows() const { return m_source ? m_source->Count() : 0; }
    int BodyHeight(qsizetype Index) const;
    // Where the body of page Page starts (units from the page's top).
    int BodyTop(int Page) const;
    TReportRow PageHeadRow(int Page) const;

    QList<TReportRow> m_titles, m_heads, m_body;
    std::shared_ptr<const TReportRowSource> m_source;
    // The layout: the first body row of every page begun; the rows laid out and where the last
    // page's body has reached; whether every row is placed.
    std::vector<qsizetype> m_pageStart;
    qsizetype m_laidRows = 0;
    int m_laidY = 0;
    bool m_complete = false;
};

} // namespace reports
