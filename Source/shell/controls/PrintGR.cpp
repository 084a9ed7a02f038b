#include "PrintGR.h"

#include "LsBrowseGrid.h"
#include "PageHost.h"
#include "PdfPrint.h"
#include "tvUtils.h"

#include "Gbk.h"
#include "JetDataSet.h"

#include <QDate>
#include <QFontInfo>
#include <QHeaderView>
#include <QPageRanges>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeView>

#include <cmath>
#include <memory>

namespace {

PrintDialogHook &dialogHook()
{
    static PrintDialogHook hook;
    return hook;
}

// Runs Print on the program's printer: as it is when a printer is installed or a file is printed into
// already; on a machine without any printer queue into a PDF file the user names (Title proposes its
// name). Print tells whether it printed.
void printOrPdf(const QString &Title, const std::function<bool()> &Print)
{
    if (PrinterIntoFile() || !InstalledPrinters().isEmpty())
        Print();
    else
        PrintIntoChosenPdf(Title, QDate::currentDate(), Print);
}

// The pages of 1..Count the print dialog chose: all of them, or those of its page range.
QList<int> chosenPages(int Count)
{
    QList<int> pages;
    const QPrinter *printer = Printer();
    const QPageRanges ranges = printer->printRange() == QPrinter::PageRange ? printer->pageRanges() : QPageRanges();
    for (int page = 1; page <= Count; ++page)
        if (ranges.isEmpty() || ranges.contains(page))
            pages << page;
    return pages;
}

void noChosenPage(int Count) { ShowMsgBox(QStringLiteral("所选页码超出打印的页数（共%1页），没有打印。").arg(Count)); }

// A figure (an amount, a quantity, a date) is never cut: its column widens, or the text gets a
// smaller font, until it fits.
bool IsFigureText(const QString &Text)
{
    static const QRegularExpression figure(QStringLiteral("^[-+(]?[0-9][0-9,.:/%()-]*$"));
    return figure.match(Text.trimmed()).hasMatch();
}

// One column of the printed table.
struct PrintColumn
{
    int logical = 0;
    QString caption;
    int screenWidth = 0;
    bool shown = true;
    bool sizable = true;
    double figureWidth = 0; // the widest figure, at the reference font height
    Qt::Alignment alignment = Qt::AlignLeft;
    int x = 0;     // printed, from the table's left edge
    int width = 0; // printed; 0: not printed
};

// The rows to print, as the view's model gives them.
struct PrintRow
{
    const QAbstractItemModel *model;
    QPersistentModelIndex index; // column 0 of the row
    const QAbstractItemView *view; // the view that shows it
};

void addTreeRows(const QAbstractItemView *View, const QAbstractItemModel *Model, const QModelIndex &Parent,
                 QList<PrintRow> &Rows)
{
    if (!Model)
        return;
    auto *model = const_cast<QAbstractItemModel *>(Model);
    while (model->canFetchMore(Parent))
        model->fetchMore(Parent);
    for (int r = 0; r < Model->rowCount(Parent); ++r) {
        const QModelIndex row = Model->index(r, 0, Parent);
        Rows << PrintRow{Model, row, View};
        if (Model->hasChildren(row))
            addTreeRows(View, Model, row, Rows);
    }
}

// Reaches the delegate's own reading of a cell (protected in the delegate) through a pointer to it.
struct ShownTextReader : QStyledItemDelegate
{
    static QStyleOptionViewItem Read(const QAbstractItemView *View, const QModelIndex &Index)
    {
        QStyleOptionViewItem option;
        option.widget = View;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        if (const auto *styled = View ? qobject_cast<const QStyledItemDelegate *>(View->itemDelegateForIndex(Index)) : nullptr) {
            const auto init = &ShownTextReader::initStyleOption;
            (styled->*init)(&option, Index);
            if (!(option.features & QStyleOptionViewItem::HasDisplay))
                option.text.clear();
        } else {
            option.text = Index.data(Qt::DisplayRole).toString();
        }
        return option;
    }
};

QHeaderView *headerOf(QAbstractItemView *View)
{
    if (auto *table = qobject_cast<QTableView *>(View))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<QTreeView *>(View))
        return tree->header();
    return nullptr;
}

// Restores the data set's bound views however the print ends.
struct ControlsGuard
{
    jet::DataSet *set;
    explicit ControlsGuard(jet::DataSet *Set) : set(Set) { set->DisableControls(); }
    ~ControlsGuard() { set->EnableControls(); }
};

class GridPrinter
{
public:
    GridPrinter(QAbstractItemView *Grid, QTreeView *SecondTree) : m_grid(Grid), m_second(SecondTree) {}

    // Reads the rows and columns to print; false when there is nothing to print. A data set's bound
    // views stay disabled until the printer is freed.
    bool Prepare()
    {
        auto *browse = qobject_cast<shell::TLsBrowseGrid *>(m_grid);
        m_dataSetWalk = browse && !browse->LoadAllRecords;
        if (m_dataSetWalk) {
            jet::DataSet *set = browse->DataSet();
            if (!set || !set->Active())
                return false;
            m_guard = std::make_unique<ControlsGuard>(set);
            // The rows are read where they are: the current record never moves.
            set->FetchAll();
            browse->GridModel()->SyncRows();
            for (int r = 0, rows = browse->GridModel()->RecordRows(); r < rows; ++r)
                m_rows << PrintRow{browse->model(), browse->model()->index(r, 0), browse};
        } else {
            addTreeRows(m_grid, m_grid->model(), {}, m_rows);
            const qsizetype own = m_rows.size();
            if (m_second)
                addTreeRows(m_second, m_second->model(), {}, m_rows);
            if (own == 0 && m_second && m_rows.isEmpty())
                return false;
        }
        collectColumns(browse);
        return true;
    }

    // The number of pages on Device's paper.
    int PageCount(const QPaintDevice *Device)
    {
        layOut(Device);
        return pageCount();
    }

    // Prints the pages listed in Pages (all when empty) on the program's printer; false when the
    // printer cannot be printed on.
    bool Print(const QString &Title, const QStringList &HeadLines, const QStringList &FootLines,
               const QList<int> &Pages = {})
    {
        QPrinter *printer = Printer();
        printer->setDocName(Title);
        QPainter painter;
        if (!painter.begin(printer))
            return false;
        try {
            layOut(printer);
            printPages(painter, Title, HeadLines, FootLines, Pages);
        } catch (...) {
            painter.end(); // the job ends also when printing fails
            throw;
        }
        return painter.end();
    }

private:
    void collectColumns(shell::TLsBrowseGrid *Browse)
    {
        QHeaderView *header = headerOf(m_grid);
        const QAbstractItemModel *model = m_grid->model();
        if (!header || !model)
            return;
        for (int v = 0; v < header->count(); ++v) {
            PrintColumn column;
            column.logical = header->logicalIndex(v);
            column.shown = !header->isSectionHidden(column.logical);
            column.screenWidth = column.shown ? header->sectionSize(column.logical) : 0;
            column.sizable = header->sectionResizeMode(column.logical) != QHeaderView::Fixed;
            column.caption = model->headerData(column.logical, Qt::Horizontal).toString();
            if (Browse) {
                column.alignment = Browse->GridModel()->Column(column.logical).Alignment;
            } else if (!m_rows.isEmpty()) {
                const QVariant align = model->index(0, column.logical).data(Qt::TextAlignmentRole);
                if (align.isValid())
                    column.alignment = Qt::Alignment(align.toInt());
            }
            // A cell its delegate places right or centred prints so too.
            if (!m_rows.isEmpty()) {
                const PrintRow &first = m_rows.first();
                const Qt::Alignment shown =
                    ShownTextReader::Read(first.view, first.model->index(first.index.row(), column.logical, first.index.parent()))
                        .displayAlignment;
                if (shown & (Qt::AlignRight | Qt::AlignHCenter))
                    column.alignment = shown;
            }
            m_columns << column;
        }
        measureFigures();
        m_autoWidth = false;
        for (const PrintColumn &column : m_columns)
            if (column.shown && header->sectionResizeMode(column.logical) == QHeaderView::Stretch)
                m_autoWidth = true;
    }

    // The widest figure of every shown column, at the reference height of the printing font.
    void measureFigures()
    {
        QFont font = m_dataSetWalk ? QFont(QStringLiteral("Ms Sans Serif")) : QFont(m_grid->font().family());
        font.setPixelSize(FigureReference);
        const QFontMetricsF metrics(font, Printer());
        for (PrintColumn &column : m_columns) {
            if (!column.shown)
                continue;
            for (const PrintRow &row : std::as_const(m_rows)) {
                const QString value = cellText(column, row);
                if (IsFigureText(value))
                    column.figureWidth = qMax(column.figureWidth, metrics.horizontalAdvance(value));
            }
        }
    }

    QString cellText(const PrintColumn &Column, const PrintRow &Row) const
    {
        return ShownCellText(Row.view, Row.model->index(Row.index.row(), Column.logical, Row.index.parent()));
    }

    void layOut(const QPaintDevice *device)
    {
        m_pageWidth = device->width();
        m_pageHeight = device->height();
        const int body = int(m_pageHeight * 0.8);
        m_fontHeight = int((body / 50) * 0.8);
        m_font = m_dataSetWalk ? QFont(QStringLiteral("Ms Sans Serif")) : QFont(m_grid->font().family());
        const int gridFontHeight = qMax(1, QFontInfo(m_grid->font()).pixelSize());

        // The screen widths at the width the table gets.
        const int target = qMin(m_pageWidth - 16, m_grid->width());
        int sum = 0, fixed = 0;
        for (const PrintColumn &column : m_columns) {
            if (!column.shown)
                continue;
            sum += column.screenWidth;
            if (!column.sizable)
                fixed += column.screenWidth;
        }
        if (m_autoWidth && sum > fixed)
            for (PrintColumn &column : m_columns)
                if (column.shown && column.sizable)
                    column.screenWidth = int(double(column.screenWidth) * (target - fixed) / (sum - fixed));

        // The font shrinks until the table fits into the paper's width.
        for (;;) {
            m_font.setPixelSize(qMax(1, m_fontHeight));
            const QFontMetrics metrics(m_font, device);
            m_blank = metrics.horizontalAdvance(m_dataSetWalk ? QStringLiteral(" ") : QStringLiteral("A"));
            m_half = m_blank / 2;
            m_pad = m_half / 3;
            int x = 0;
            for (PrintColumn &column : m_columns) {
                // Every shown column prints, a computed one (no field behind it) as well.
                const bool printed = column.screenWidth >= 6 && column.shown;
                column.x = x;
                column.width = printed ? int(double(column.screenWidth) * m_fontHeight / gridFontHeight) + m_blank : 0;
                // A figure is never cut: its column takes the room of its widest figure.
                if (printed && column.figureWidth > 0)
                    column.width = qMax(column.width,
                                        int(std::ceil(column.figureWidth * m_fontHeight / FigureReference * 1.02)) + m_blank + 2);
                x += column.width;
            }
            m_tableWidth = x;
            if (5 * m_blank >= m_tableWidth - m_pageWidth * 0.95 || m_fontHeight <= 1)
                break;
            m_fontHeight = int(m_fontHeight * 0.95);
        }
        const int lineHeight = qMax(1, int(m_fontHeight * 1.676923076923077));
        m_rowsPerPage = qMax(2, body / lineHeight);
        m_pitch = body / m_rowsPerPage;
        m_left = int((m_pageWidth - m_tableWidth) / 2.0);
        m_top = int(m_pageHeight * 0.13333333333333333);
        m_penWidth = 1; // the width of a painter's first pen
    }

    // Every page full but the last; a table without rows still prints its heading once.
    int pageCount() const
    {
        const int perPage = m_rowsPerPage - 1;
        return int(qMax<qsizetype>(1, (m_rows.size() + perPage - 1) / perPage));
    }

    bool showsHeading() const
    {
        auto *tree = qobject_cast<QTreeView *>(m_grid);
        return m_dataSetWalk || !tree || !tree->isHeaderHidden();
    }

    void text(QPainter &painter, int X, int Y, const QString &Text)
    {
        painter.drawText(X, Y + painter.fontMetrics().ascent(), Text);
    }

    void printPages(QPainter &painter, const QString &Title, const QStringList &HeadLines, const QStringList &FootLines,
                    const QList<int> &Pages)
    {
        const int perPage = m_rowsPerPage - 1;
        const int pages = pageCount();
        bool started = false;
        for (int page = 1; page <= pages; ++page) {
            qsizetype next = qsizetype(page - 1) * perPage;
            if (!Pages.isEmpty() && !Pages.contains(page))
                continue;
            if (started)
                Printer()->newPage();
            started = true;
            painter.setFont(m_font);
            painter.setPen(QPen(Qt::black, m_penWidth));
            const QFontMetrics metrics = painter.fontMetrics();
            const bool heading = showsHeading();
            if (heading) {
                painter.drawLine(m_left + m_tableWidth, m_top + m_pitch + m_pad, m_left, m_top + m_pitch + m_pad);
                for (const PrintColumn &column : m_columns) {
                    if (column.width == 0)
                        continue;
                    painter.drawRect(m_left + column.x, m_top, column.width, m_pitch);
                    text(painter, m_left + column.x + int((column.width - metrics.horizontalAdvance(column.caption)) / 2.0),
                         m_top + m_pad + 4, column.caption);
                }
            }
            int bottom = m_top + m_pitch;
            for (int k = 1; k <= perPage && next < m_rows.size(); ++k, ++next) {
                const int top = m_top + k * m_pitch;
                bottom = top + m_pitch;
                for (const PrintColumn &column : m_columns) {
                    if (column.width == 0)
                        continue;
                    const int left = m_left + column.x, right = left + column.width;
                    painter.drawLine(left, top, left, bottom);
                    painter.drawLine(left, bottom, right, bottom);
                    painter.drawLine(right, top, right, bottom);
                    printCell(painter, column, m_rows.at(next), top);
                }
            }
            painter.setPen(QPen(Qt::black, 2 * m_penWidth));
            const int frameTop = heading ? m_top : m_top + m_pitch;
            painter.drawRect(m_left, frameTop, m_tableWidth, bottom - frameTop);
            painter.setPen(QPen(Qt::black, m_penWidth));

            const QString number = QStringLiteral("第%1页").arg(page);
            text(painter, int(m_pageWidth * 0.95) - metrics.horizontalAdvance(QStringLiteral("第几页")),
                 int(m_pageHeight * 0.95), number);
            for (int i = 0; i < FootLines.size(); ++i)
                text(painter, int(m_pageWidth * 0.05), int(m_pageHeight * 0.95) + (i + 1) * m_pitch, FootLines.at(i));
            for (int i = 0; i < HeadLines.size(); ++i)
                text(painter, m_left + m_tableWidth - metrics.horizontalAdvance(HeadLines.at(i)), m_top - (i + 1) * m_pitch,
                     HeadLines.at(i));

            QFont titleFont = m_font;
            titleFont.setPixelSize(2 * qMax(1, m_fontHeight));
            painter.setFont(titleFont);
            const int titleWidth = painter.fontMetrics().horizontalAdvance(Title);
            text(painter, (m_pageWidth - titleWidth) / 2, int(m_pageHeight * 0.13333333333333333) / 2,
                 page > 1 ? Title + QStringLiteral("(续)") : Title);
        }
    }

    void printCell(QPainter &painter, const PrintColumn &Column, const PrintRow &Row, int Top)
    {
        QString value = cellText(Column, Row);
        if (IsFigureText(value) && painter.fontMetrics().horizontalAdvance(value) + m_blank >= Column.width) {
            printFigure(painter, Column, value, Top);
            return;
        }
        const QFontMetrics metrics = painter.fontMetrics();
        const int width = metrics.horizontalAdvance(value);
        int offset = 0;
        if (width + m_blank < Column.width) {
            if (Column.alignment & Qt::AlignRight)
                offset = Column.width - width - m_blank;
            else if (Column.alignment & Qt::AlignHCenter)
                offset = (Column.width - width - m_blank) / 2;
        } else {
            value = CutToFit(value, [&](const QString &t) { return metrics.horizontalAdvance(t) + m_blank < Column.width; });
        }
        text(painter, m_left + Column.x + m_half + offset, Top + m_pad + 4, value);
    }

    // A figure that the rounding of the widths left too wide for its cell: a smaller font, never a cut.
    void printFigure(QPainter &painter, const PrintColumn &Column, const QString &Value, int Top)
    {
        const QFont kept = painter.font();
        QFont small = kept;
        int height = m_fontHeight;
        do {
            height = qMax(1, int(height * 0.95));
            small.setPixelSize(height);
            painter.setFont(small);
        } while (height > 1 && painter.fontMetrics().horizontalAdvance(Value) + m_blank >= Column.width);
        const int width = painter.fontMetrics().horizontalAdvance(Value);
        const int offset = (Column.alignment & Qt::AlignRight) ? qMax(0, Column.width - width - m_blank) : 0;
        text(painter, m_left + Column.x + m_half + offset, Top + m_pad + 4, Value);
        painter.setFont(kept);
    }

    static constexpr int FigureReference = 100;

    QAbstractItemView *m_grid;
    QTreeView *m_second;
    std::unique_ptr<ControlsGuard> m_guard;
    bool m_dataSetWalk = false;
    bool m_autoWidth = false;
    QList<PrintRow> m_rows;
    QList<PrintColumn> m_columns;
    QFont m_font;
    int m_pageWidth = 0, m_pageHeight = 0;
    int m_fontHeight = 0;
    int m_blank = 0, m_half = 0, m_pad = 0;
    int m_tableWidth = 0;
    int m_rowsPerPage = 2, m_pitch = 1;
    int m_left = 0, m_top = 0;
    int m_penWidth = 1;
};

// Text right-aligned in a field of Width columns of a fixed-width face (a Chinese character takes
// two, as it takes two bytes).
QString rightAligned(const QString &Text, int Width)
{
    const int used = gbk::byteLength(Text);
    return used >= Width ? Text : QString(Width - used, QLatin1Char(' ')) + Text;
}

QString todayInChinese() { return FormatChineseDate(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))); }

// The lines of a printed string grid on a printer's paper: the fixed-width face, the line height,
// margins, rows a page and pages (the footer line follows the last row).
struct StringGridLayout
{
    StringGridLayout(const QPaintDevice *Device, int Rows) : font(QStringLiteral("宋体"))
    {
        // The fields line up by character count: a fixed-width face wherever the named one is not.
        font.setPointSize(9);
        if (!QFontInfo(font).fixedPitch()) {
            font.setStyleHint(QFont::Monospace);
            font.setFamilies({QStringLiteral("WenQuanYi Micro Hei Mono"), QStringLiteral("monospace")});
        }
        const QFontMetrics metrics(font, Device);
        line = int(std::nearbyint(metrics.height() * 1.5)); // halves to even
        margin = 3 * line + 10;
        left = 2 * line;
        const int usable = Device->height() - 3 * line - 2 * margin;
        perPage = qMax(1, usable / line);
        // Every page but the last holds perPage rows; the footer line follows the last row.
        pages = (Rows + 1 + perPage - 1) / perPage;
    }
    QFont font;
    int line = 0, margin = 0, left = 0, perPage = 1, pages = 1;
};

// Prints the string grid's pages listed in Pages on the program's printer; false when the printer
// cannot be printed on.
bool printStringGrid(const QString &Title, const QStringList &Captions, const QStringList &FooterCells,
                     const QList<int> &Widths, QTableWidget *Grid, const QList<int> &Pages)
{
    QPrinter *printer = Printer();
    printer->setDocName(Title);
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const StringGridLayout layout(printer, Grid->rowCount());
    const QFont &font = layout.font;
    const int line = layout.line, margin = layout.margin, left = layout.left, perPage = layout.perPage;
    painter.setFont(font);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine));
    const QFontMetrics metrics = painter.fontMetrics();
    const int pageWidth = printer->width();
    const int rows = Grid->rowCount();
    const int pages = layout.pages;
    const auto fields = [&](const QStringList &cells) {
        QString out;
        for (int c = 0; c < Widths.size(); ++c)
            out += rightAligned(c < cells.size() ? cells.at(c) : QString(), Widths.at(c));
        return out;
    };
    QFont bold = font;
    bold.setBold(true);
    bold.setPointSize(12);
    const QString today = todayInChinese();
    const auto text = [&](int x, int y, const QString &t) { painter.drawText(x, y + painter.fontMetrics().ascent(), t); };
    bool started = false;
    for (int page = 1; page <= pages; ++page) {
        if (!Pages.contains(page))
            continue;
        if (started)
            printer->newPage();
        started = true;
        int row = (page - 1) * perPage;
        painter.setFont(font);
        text(left, 2 * line + margin, QStringLiteral("打印日期: %1").arg(today));
        const QString number = QStringLiteral("第%1页 共%2页").arg(page).arg(pages);
        text(pageWidth - 2 * left - metrics.horizontalAdvance(number), 2 * line + margin, number);
        painter.setFont(bold);
        text((pageWidth - painter.fontMetrics().horizontalAdvance(Title)) / 2, line + margin - 10, Title);
        painter.setFont(font);
        text(left, 3 * line + margin, fields(Captions));
        for (int i = 0; i < perPage; ++i) {
            const int y = (i + 4) * line + margin;
            if (row < rows) {
                QStringList cells;
                for (int c = 0; c < Grid->columnCount(); ++c)
                    cells << (Grid->item(row, c) ? Grid->item(row, c)->text() : QString());
                text(left, y, fields(cells));
                ++row;
                continue;
            }
            text(left, y, fields(FooterCells));
            painter.drawLine(left, y - 2, pageWidth - 2 * left, y - 2);
            painter.drawLine(left, y + line - 2, pageWidth - 2 * left, y + line - 2);
            ++row;
            break;
        }
        for (const int y : {3 * line + margin - 2, 4 * line + margin - 2, 3 * line + (perPage + 1) * line + margin + 2})
            painter.drawLine(left, y, pageWidth - 2 * left, y);
    }
    return painter.end();
}

} // namespace

QPrinter *Printer()
{
    if (QPrinter *file = PrinterIntoFile())
        return file;
    static QPrinter *printer = new QPrinter(QPrinter::HighResolution);
    return printer;
}

void SetPrintDialogHook(PrintDialogHook Hook) { dialogHook() = std::move(Hook); }

bool ConfirmPrint(int PageCount)
{
    QPrinter *printer = Printer();
    // The program's printer is shared: a page range chosen for an earlier print does not carry over.
    printer->setPrintRange(QPrinter::AllPages);
    printer->setPageRanges(QPageRanges());
    if (PrinterIntoFile())
        return true; // the file was chosen already: every page goes into it
    printer->setCopyCount(1);
    printer->setCollateCopies(true);
    if (PageCount > 0)
        printer->setFromTo(1, PageCount);
    if (dialogHook())
        return dialogHook()(printer);
    QPrintDialog dialog(printer);
    if (PageCount > 0)
        dialog.setMinMax(1, PageCount);
    return dialog.exec() == QDialog::Accepted;
}

void PrinterFailed()
{
    if (!PrinterIntoFile()) // a file's failure is told by the one who chose the file
        ShowErrorBox(QStringLiteral("打印机没有正确安装，系统将无法打印！"), QStringLiteral("E_00401"));
}

bool PrinterReady()
{
    if (PrinterIntoFile() || !InstalledPrinters().isEmpty())
        return true;
    PrinterFailed();
    return false;
}

QString ShownCellText(const QAbstractItemView *View, const QModelIndex &Index) { return ShownTextReader::Read(View, Index).text; }

QString CutToFit(QString Text, const std::function<bool(const QString &)> &Fits)
{
    while (!Text.isEmpty() && !Fits(Text)) {
        Text.chop(1);
        if (!Text.isEmpty() && Text.back().isHighSurrogate())
            Text.chop(1); // never half a character
    }
    return Text;
}

void PrintGrid(QAbstractItemView *Grid, const QString &Title, const QStringList &HeadLines, const QStringList &FootLines)
{
    if (!Grid)
        return;
    printOrPdf(Title, [&] {
        GridPrinter grid(Grid, nullptr);
        if (!grid.Prepare() || !ConfirmPrint(grid.PageCount(Printer())))
            return false;
        // The paper may have changed in the dialog.
        const int count = grid.PageCount(Printer());
        const QList<int> pages = chosenPages(count);
        if (pages.isEmpty()) {
            noChosenPage(count);
            return false;
        }
        if (grid.Print(Title, HeadLines, FootLines, pages))
            return true;
        PrinterFailed();
        return false;
    });
}

void PrintGridEx(QAbstractItemView *Grid, QTreeView *SecondTree, const QString &Title, const QStringList &HeadLines,
                 const QStringList &FootLines)
{
    if (!Grid)
        return;
    GridPrinter grid(Grid, SecondTree);
    if (grid.Prepare())
        grid.Print(Title, HeadLines, FootLines);
}

void PrintStringGrid(const QString &Title, const QStringList &Captions, const QStringList &FooterCells,
                     const QList<int> &Widths, QTableWidget *Grid)
{
    if (!Grid)
        return;
    printOrPdf(Title, [&] {
        if (!ConfirmPrint(StringGridLayout(Printer(), Grid->rowCount()).pages))
            return false;
        const StringGridLayout layout(Printer(), Grid->rowCount());
        const QList<int> pages = chosenPages(layout.pages);
        if (pages.isEmpty()) {
            noChosenPage(layout.pages);
            return false;
        }
        if (printStringGrid(Title, Captions, FooterCells, Widths, Grid, pages))
            return true;
        PrinterFailed();
        return false;
    });
}
