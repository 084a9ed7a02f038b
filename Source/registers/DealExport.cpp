#include "DealExport.h"

#include "DealGrid.h"

#include "FileChooser.h"
#include "ProgressUnit.h"
#include "SettingUT.h"
#include "tvUtils.h"
#include "MemoryFile.h"
#include "WholeFile.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableView>

#include <xlsxwriter.h>

#include <cstdio>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// libxlsxwriter zips through the system minizip, whose functions share their names with the copy
// inside QuaZip (theme packages). Linked into the program, minizip's own calls would reach QuaZip's
// functions and crash. So the library is loaded on first use with its own symbols bound first.
struct TXlsxApi
{
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_font_size) format_set_font_size = nullptr;
    decltype(&::format_set_align) format_set_align = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    bool Loaded = false;

    // The loaded library; nullptr when it cannot be loaded.
    static const TXlsxApi *Get()
    {
        static const TXlsxApi api = load();
        return api.Loaded ? &api : nullptr;
    }

private:
    static TXlsxApi load()
    {
        TXlsxApi api;
        void *lib = dlmopen(LM_ID_NEWLM, LARKSPEND_XLSXWRITER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return api;
        bool all = true;
        const auto bind = [lib, &all](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            all = all && fn;
        };
        bind(api.workbook_new_opt, "workbook_new_opt");
        bind(api.workbook_add_worksheet, "workbook_add_worksheet");
        bind(api.workbook_add_format, "workbook_add_format");
        bind(api.workbook_close, "workbook_close");
        bind(api.format_set_font_size, "format_set_font_size");
        bind(api.format_set_align, "format_set_align");
        bind(api.format_set_num_format, "format_set_num_format");
        bind(api.worksheet_set_column, "worksheet_set_column");
        bind(api.worksheet_write_string, "worksheet_write_string");
        bind(api.worksheet_write_number, "worksheet_write_number");
        api.Loaded = all; // the library stays loaded for the life of the process
        return api;
    }
};

// Cells are addressed by row and column numbers, so a grid of any width fits.
struct TWorkbook
{
    const TXlsxApi &Api;
    lxw_workbook *Book = nullptr;
    ~TWorkbook()
    {
        if (Book)
            Api.workbook_close(Book);
    }
    // Writes the file; false when it could not be written.
    bool Close()
    {
        lxw_workbook *book = Book;
        Book = nullptr;
        return Api.workbook_close(book) == LXW_NO_ERROR;
    }
};

// A cell that reads as a plain number ("-1,234.50", "12") is written as a number, with its grouping
// and decimals as format; anything else (codes with leading zeros, long card numbers, dates) stays text.
bool numberCell(const QString &Text, double &Value, QString &Format)
{
    static const QRegularExpression number(
        QStringLiteral("^-?(0|[1-9][0-9]{0,2}(,[0-9]{3})+|[1-9][0-9]*)(\\.([0-9]+))?$"));
    const QRegularExpressionMatch m = number.match(Text);
    if (!m.hasMatch())
        return false;
    QString digits = Text;
    digits.remove(QLatin1Char(',')).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    if (digits.size() > 15) // beyond what a double keeps exactly
        return false;
    bool ok = false;
    Value = QString(Text).remove(QLatin1Char(',')).toDouble(&ok);
    if (!ok)
        return false;
    const int decimals = int(m.captured(4).size());
    Format = Text.contains(QLatin1Char(',')) ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        Format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return true;
}

QString withXlsxSuffix(QString Name)
{
    if (Name.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return Name + QLatin1Char('x');
    if (!Name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return Name + QStringLiteral(".xlsx");
    return Name;
}

// Hourglass, a disabled window and a frozen grid for the length of the writing.
class TExportGuard
{
public:
    TExportGuard(QWidget *Window, QTableView *Grid) : m_window(Window), m_grid(Grid)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (m_window && m_window->isEnabled())
            m_window->setEnabled(false);
        else
            m_window = nullptr;
        if (m_grid && m_grid->updatesEnabled())
            m_grid->setUpdatesEnabled(false);
        else
            m_grid = nullptr;
    }
    ~TExportGuard()
    {
        if (m_grid)
            m_grid->setUpdatesEnabled(true);
        if (m_window)
            m_window->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }

private:
    QWidget *m_window;
    QTableView *m_grid;
};

// The progress window goes with the export, however it ends.
struct TProgressGuard
{
    ~TProgressGuard() { HideProgress(); }
};

// Whether a grid column shows a text field of its rows (a register's or a data set's).
bool isTextColumn(const QTableView *View, int Column)
{
    if (auto *deal = qobject_cast<const registers::TDealGrid *>(View)) {
        const shell::TLsGridColumn &column = deal->RowModel()->Column(Column);
        return !column.Calculated && deal->Rows()->HasField(column.FieldName)
               && deal->Rows()->FieldTypeOf(column.FieldName) == jet::FieldType::String;
    }
    if (auto *browse = qobject_cast<const shell::TLsBrowseGrid *>(View)) {
        const jet::Field *field = browse->GridModel()->FieldOf(Column);
        return field && field->DataType() == jet::FieldType::String;
    }
    return false;
}

} // namespace

QString ExportFilter() { return QStringLiteral("EXCEL 文件(*.xlsx)|*.xlsx"); }

QString ExportQtFilter() { return ExportFilter().section(QLatin1Char('|'), 0, 0); }

TExportGrid ExportGridOf(const QTableView *View)
{
    TExportGrid grid;
    if (!View || !View->model())
        return grid;
    grid.Model = View->model();
    grid.FontPointSize = View->font().pointSize() > 0 ? View->font().pointSize() : 9;
    const QHeaderView *header = View->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < 0 || View->isColumnHidden(column))
            continue;
        grid.Columns << TExportColumn{column, grid.Model->headerData(column, Qt::Horizontal).toString(),
                                      View->columnWidth(column), isTextColumn(View, column)};
    }
    if (auto *deal = qobject_cast<const registers::TDealGrid *>(View)) {
        const registers::TDealRowSet *rows = deal->Rows();
        grid.BookRows = [rows] { return rows->StoredCount(); };
    } else if (auto *browse = qobject_cast<const shell::TLsBrowseGrid *>(View)) {
        const jet::DataSet *set = browse->DataSet();
        if (set)
            grid.BookRows = [set] { return set->Active() ? set->RowsHeld() : 0; };
    }
    // The text the grid's delegate shows for the cell.
    grid.CellText = [View](const QModelIndex &Index) {
        const QVariant value = Index.data(Qt::DisplayRole);
        if (auto *delegate = qobject_cast<QStyledItemDelegate *>(View->itemDelegateForIndex(Index)))
            return delegate->displayText(value, View->locale());
        return value.toString();
    };
    return grid;
}

QString ExcelSheetName(const QString &FileName)
{
    QString name = ExtractFileTitle(FileName);
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (QChar &c : name)
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    // At most 31 characters, counted as whole characters (a surrogate pair is one).
    const QList<uint> chars = name.toUcs4();
    if (chars.size() > 31)
        name = QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), 31);
    // A sheet name can neither begin nor end with an apostrophe.
    if (name.startsWith(QLatin1Char('\'')))
        name[0] = QLatin1Char('_');
    if (name.endsWith(QLatin1Char('\'')))
        name[name.size() - 1] = QLatin1Char('_');
    return name.trimmed().isEmpty() ? QStringLiteral("Sheet1") : name;
}

QString ProposedExportName(const QString &AcctName, const QDate &Today)
{
    QString name = AcctName.trimmed();
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar &c : name)
        if (forbidden.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    return name + QLatin1Char('_') + Today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".xlsx");
}

int WriteExcelFile(const TExportGrid &Grid, const QString &FileName)
{
    const TXlsxApi *api = TXlsxApi::Get();
    if (!api || !Grid.Model || FileName.isEmpty())
        return -1;
    const TXlsxApi &xlsx = *api;
    auto *model = const_cast<QAbstractItemModel *>(Grid.Model);
    while (model->canFetchMore({}))
        model->fetchMore({});
    const int rows = Grid.BookRows ? qBound(0, Grid.BookRows(), model->rowCount()) : model->rowCount();
    TProgressGuard progress;
    ShowProgress(rows, 0, QStringLiteral("导出交易记录..."));

    // The library writes by name: into a file in memory of this process's own, which then goes over
    // the target through the whole-file writer.
    const TMemoryFile temp;
    if (!temp.isValid())
        return -1;
    const QByteArray tempPath = QFile::encodeName(temp.path());

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows are written in order; memory stays flat
    TWorkbook book{xlsx};
    book.Book = xlsx.workbook_new_opt(tempPath.constData(), &options);
    if (!book.Book)
        return -1;
    lxw_worksheet *sheet = xlsx.workbook_add_worksheet(book.Book, ExcelSheetName(FileName).toUtf8().constData());
    if (!sheet)
        return -1;

    const double fontSize = Grid.FontPointSize > 0 ? Grid.FontPointSize : 9;
    lxw_format *headFormat = xlsx.workbook_add_format(book.Book);
    xlsx.format_set_font_size(headFormat, fontSize);
    xlsx.format_set_align(headFormat, LXW_ALIGN_CENTER);
    xlsx.format_set_align(headFormat, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format *textFormat = xlsx.workbook_add_format(book.Book);
    xlsx.format_set_font_size(textFormat, fontSize);
    QHash<QString, lxw_format *> numberFormats;

    for (qsizetype c = 0; c < Grid.Columns.size(); ++c) {
        const TExportColumn &column = Grid.Columns.at(c);
        xlsx.worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), column.Width / 4.0, nullptr);
        if (xlsx.worksheet_write_string(sheet, 0, lxw_col_t(c), column.Caption.trimmed().toUtf8().constData(),
                                   headFormat) != LXW_NO_ERROR)
            return -1;
    }
    for (int r = 0; r < rows; ++r) {
        for (qsizetype c = 0; c < Grid.Columns.size(); ++c) {
            const QModelIndex index = model->index(r, Grid.Columns.at(c).Column);
            const QString text = (Grid.CellText ? Grid.CellText(index) : index.data().toString()).trimmed();
            if (text.isEmpty())
                continue;
            double value = 0;
            QString format;
            lxw_error error;
            if (!Grid.Columns.at(c).Text && numberCell(text, value, format)) {
                lxw_format *&f = numberFormats[format];
                if (!f) {
                    f = xlsx.workbook_add_format(book.Book);
                    xlsx.format_set_font_size(f, fontSize);
                    xlsx.format_set_num_format(f, format.toLatin1().constData());
                }
                error = xlsx.worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), value, f);
            } else {
                error = xlsx.worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), text.toUtf8().constData(),
                                               textFormat);
            }
            if (error != LXW_NO_ERROR)
                return -1;
        }
        if ((r + 1) % 256 == 0) // the window repaints without slowing a long export
            ShowProgress(rows, r + 1, QString());
    }
    if (!book.Close())
        return -1;
    const QByteArray written = temp.contents();
    return !written.isEmpty() && WriteWholeFile(FileName, written, TWholeFile::Private) ? 0 : -1;
}

namespace {

QString exportRoad(const TExportGrid &Grid, const QString &FileName, const QString &AcctName, QWidget *Window,
                   QTableView *View)
{
    // Writing needs no spreadsheet program; the setting stays a guard.
    if (Settings && !Settings->ExcelAvailable()) {
        ShowErrorBox(QStringLiteral("系统没有安装Excel，导出记录功能不可用！"), QStringLiteral("E_00203"));
        return QString();
    }
    TFileChoice choice;
    choice.Save = true;
    choice.Filter = ExportQtFilter();
    choice.DefaultSuffix = QString::fromLatin1(ExportDefaultExt);
    // A file name in Folder is what the dialog proposes.
    choice.Folder = withXlsxSuffix(FileName.isEmpty() ? ProposedExportName(AcctName, QDate::currentDate()) : FileName);
    const QString chosen = ChooseFile(choice);
    if (chosen.isEmpty())
        return QString();
    int result;
    ClearWholeFileFailure();
    {
        TExportGuard guard(Window, View);
        result = WriteExcelFile(Grid, chosen);
    }
    if (result < 0) {
        ShowErrorBox(WithReason(QStringLiteral("导出失败！"), LastWholeFileFailure()), QStringLiteral("E_00204"));
        return QString();
    }
    return chosen;
}

} // namespace

QString ExportToExcel(const TExportGrid &Grid, const QString &FileName, const QString &AcctName,
                      QWidget *ParentWindow)
{
    return exportRoad(Grid, FileName, AcctName, ParentWindow, nullptr);
}

QString ExportToExcel(QTableView *Grid, const QString &FileName, const QString &AcctName)
{
    if (!Grid)
        return QString();
    return exportRoad(ExportGridOf(Grid), FileName, AcctName, Grid->window(), Grid);
}
