#pragma once
// Export of a register's grid (its transactions or its holdings) into a spreadsheet workbook
// (".xlsx"): one sheet named after the file, the visible columns' captions centred in row 1 and one
// row per grid row from row 2, each cell holding the text the grid shows (plain numbers as numbers).
// The workbook is written under a temporary name beside the target and then renamed over it, so a
// failed export leaves an older file of that name as it was.
#include <QDate>
#include <QList>
#include <QModelIndex>
#include <QString>

#include <functional>

class QAbstractItemModel;
class QTableView;
class QWidget;

// One visible column of the exported grid.
struct TExportColumn
{
    int Column = 0;  // the model's column
    QString Caption; // trimmed when written
    int Width = 80;  // in pixels; the sheet's column gets a quarter of it
    bool Text = false; // a column of texts: its cells stay text even when they read as numbers
};

struct TExportGrid
{
    const QAbstractItemModel *Model = nullptr;
    QList<TExportColumn> Columns; // the visible columns in grid order
    int FontPointSize = 9;
    // The text of a cell as the grid shows it; empty: the model's display text.
    std::function<QString(const QModelIndex &Index)> CellText;
    // The rows of the book among the model's rows once all are fetched (a grid's blank entry row
    // is none of them); empty: every row of the model.
    std::function<int()> BookRows;
};

// The save dialog's texts.
inline constexpr char ExportDefaultExt[] = "xlsx";
// The filter in the "caption|pattern" form, and as the Qt file dialog takes it.
QString ExportFilter();   // "EXCEL 文件(*.xlsx)|*.xlsx"
QString ExportQtFilter(); // "EXCEL 文件(*.xlsx)"

// The visible columns of a table view in their shown order, with the header's captions and widths,
// its font size and the texts its delegates show. For a grid over a data set or a register's rows,
// the columns of text fields are text columns, and only the stored rows are written.
TExportGrid ExportGridOf(const QTableView *View);

// The sheet name for a file: its name without folder and extension, with each of []:*?/\ made
// "_", cut to 31 characters; "Sheet1" when nothing is left.
QString ExcelSheetName(const QString &FileName);
// The name the save dialog proposes when the caller gives none: the account name (characters that
// cannot stand in a file name made "_"), "_", the day as yyyy-MM-dd and ".xlsx".
QString ProposedExportName(const QString &AcctName, const QDate &Today);

// Writes the workbook: 0 done, -1 failed (nothing left under FileName's temporary name, an older
// FileName untouched). Every row of the model is written, including rows not fetched yet (but
// only BookRows rows when it is given).
int WriteExcelFile(const TExportGrid &Grid, const QString &FileName);

// The "导出记录" road: the spreadsheet guard (E_00203), the save dialog (through ChooseFile, which
// tests replace; FileName or ProposedExportName is proposed; ".xls" becomes ".xlsx"), then
// WriteExcelFile with the progress window, the wait cursor and ParentWindow disabled; a failure shows
// "导出失败！" (E_00204). Returns the file written, empty when none.
QString ExportToExcel(const TExportGrid &Grid, const QString &FileName, const QString &AcctName,
                      QWidget *ParentWindow = nullptr);
// The same for a table view; its updates are frozen meanwhile and its window disabled.
QString ExportToExcel(QTableView *Grid, const QString &FileName, const QString &AcctName);
