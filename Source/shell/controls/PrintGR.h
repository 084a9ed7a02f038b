#pragma once
// Printing what a page's grid shows: the grid's shown columns as a ruled table, scaled to the
// paper's width and centred, page by page under the title (marked "(续)" from the second page),
// with optional lines above the table, the page number at the bottom right and optional lines
// below it. And a plain string grid as fixed-width text lines with a date and page line.
// Everything is measured in printer pixels on the program's printer (Printer()).
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QModelIndex;
class QPrinter;
class QTableWidget;
class QTreeView;

// The program's printer: the system's default until the print dialog chooses another; while a page
// prints into a PDF file (TPrintIntoFile, PdfPrint.h) that file's printer. Tests point it at a PDF
// file.
QPrinter *Printer();

// The print dialog before a print: it confirms and chooses the printer and the pages (copies preset
// to 1, collated). A hook answers in its place (tests); an empty hook brings the standard dialog back.
using PrintDialogHook = std::function<bool(QPrinter *Printer)>;
void SetPrintDialogHook(PrintDialogHook Hook);
// Asks the print dialog (or the hook) on the program's printer: true when the print is confirmed.
// The printer's range starts as all pages; with PageCount above 0 the dialog offers pages 1 to
// PageCount only (the printer's from and to say so to a hook). While a page prints into a file it
// confirms without a dialog: every page goes into the file.
bool ConfirmPrint(int PageCount = 0);

// The error box E_00401 for a printer that cannot be printed on (none while a page prints into a
// file: the file's failure is told where it was chosen).
void PrinterFailed();
// True when a printer is installed or a page prints into a file; otherwise the error box E_00401
// and false.
bool PrinterReady();

// Prints Grid (as PrintGridEx without a second tree) after the print dialog, only the pages it chose.
// On a machine without any printer queue the table goes into a PDF file the user names instead; a
// printer that cannot be printed on says E_00401.
void PrintGrid(QAbstractItemView *Grid, const QString &Title, const QStringList &HeadLines = {},
               const QStringList &FootLines = {});
// Prints without a dialog. Grid is a list grid (its data set's rows are printed; a grid that loads all
// its records prints its rows as a tree's) or a tree or table view (every row in tree order, expanded
// or not). SecondTree's rows (may be null) follow Grid's in the same table, under Grid's columns.
void PrintGridEx(QAbstractItemView *Grid, QTreeView *SecondTree, const QString &Title,
                 const QStringList &HeadLines = {}, const QStringList &FootLines = {});

// Asks the print dialog and on OK prints the string grid's rows as text lines (the pages it chose; a
// PDF file without any printer, as PrintGrid): each cell right-aligned in a field as wide as its
// entry of Widths (in characters of a fixed-width face), the captions above them and the footer
// cells (or an empty row) after the last row.
void PrintStringGrid(const QString &Title, const QStringList &Captions, const QStringList &FooterCells,
                     const QList<int> &Widths, QTableWidget *Grid);

// The text View shows in the cell at Index: as its delegate reads the cell (a delegate may show a
// balance for an ID, a tick for a flag), else the model's display text.
QString ShownCellText(const QAbstractItemView *View, const QModelIndex &Index);

// A cell text cut at its end, never inside a character, until Fits says it fits.
QString CutToFit(QString Text, const std::function<bool(const QString &)> &Fits);
