/*
 * Keeps a table view, its TLsGridModel and a jet data set in step. Moves run both ways:
 * ShowCurrentRecord carries the set's record to the view, currentChanged carries the user's row to
 * the set, and m_syncing stops the first from setting off the second. A heading click goes through
 * SortByColumn, which either sorts the held rows or has ApplySort reopen the set with a wrapped
 * select, then finds the old record again by key. The column layout is laid over the header once
 * columns exist and the grid is visible, and is written back on destruction only after such a
 * restore was tried.
 */
#include "LsBrowseGrid.h"

#include "DBAccess.h"
#include "GridLayoutStore.h"
#include "GridPopup.h"

#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <exception>

namespace shell {

TLsBrowseGrid::TLsBrowseGrid(QWidget *parent) : QTableView(parent), m_model(new TLsGridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false); // the heading click re-runs the select instead
    setShowGrid(false);       // white strips between the columns are painted instead
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TLsBrowseGrid::SortByColumn);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this, &TLsBrowseGrid::headerMenuRequested);
    // Columns made while the grid is shown take the kept layout once the form has set them up.
    connect(horizontalHeader(), &QHeaderView::sectionCountChanged, this,
            [this] { QMetaObject::invokeMethod(this, &TLsBrowseGrid::ColumnsReady, Qt::QueuedConnection); });
}

// The model and the header are children that the base destructors delete, so both can still be
// read here.
TLsBrowseGrid::~TLsBrowseGrid()
{
    if (m_layoutRestored)
        SaveLayout();
}

QString TLsBrowseGrid::layoutKey() const
{
    // Unnamed grids share one key, so two of them need different ini sections to keep separate
    // layouts.
    return objectName().isEmpty() ? QStringLiteral("Layout") : objectName();
}

bool TLsBrowseGrid::RestoreLayout()
{
    // Set whether or not a kept layout is found: a first run with nothing in the file must still
    // save on destruction.
    m_layoutRestored = true;
    return TGridLayoutStore{IniFileName, IniSectionName}.Restore(horizontalHeader(), layoutKey());
}

bool TLsBrowseGrid::SaveLayout()
{
    // With no columns there is nothing to keep, and returning here leaves a layout saved earlier
    // untouched.
    if (m_model->columnCount() == 0)
        return false;
    return TGridLayoutStore{IniFileName, IniSectionName}.Save(horizontalHeader(), layoutKey());
}

void TLsBrowseGrid::PostEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        // The commit has to come before the close, which discards the editor together with its
        // text.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TLsBrowseGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    ColumnsReady();
}

void TLsBrowseGrid::ColumnsReady()
{
    // A grid shown before its columns are made waits for them: a layout laid over no columns is
    // refused, and the default layout would then be kept over the user's one when the grid goes.
    if (!m_layoutRestored && isVisible() && m_model->columnCount() > 0)
        RestoreLayout();
}

void TLsBrowseGrid::headerMenuRequested(const QPoint &At)
{
    // The point arrives in the header's coordinates, so the header maps it, not the grid.
    if (ShowColumnListPopup && horizontalHeader()->isVisible())
        ShowColumnChooser(this, horizontalHeader()->mapToGlobal(At));
}

void TLsBrowseGrid::SetDataSet(jet::DataSet *DataSet)
{
    // The next sort then takes its base select from the new set and not from the one shown before.
    m_baseQueryText.clear();
    clearSortMark();
    m_model->SetDataSet(DataSet);
    ShowCurrentRecord();
}

void TLsBrowseGrid::SetDataSet(TBaseQuery *Query) { SetDataSet(Query ? Query->GetADOQuery() : nullptr); }

void TLsBrowseGrid::SetColumns(const QList<TLsGridColumn> &Columns)
{
    m_model->SetColumns(Columns);
    // Widths are set within this call, while the ColumnsReady call queued by the header runs
    // later, so a kept layout goes over these defaults.
    for (int c = 0; c < Columns.size(); ++c)
        setColumnWidth(c, Columns.at(c).Width);
    ShowCurrentRecord();
}

void TLsBrowseGrid::AddColumn(const TLsGridColumn &Column)
{
    m_model->AddColumn(Column);
    setColumnWidth(m_model->columnCount() - 1, Column.Width);
}

void TLsBrowseGrid::Refresh()
{
    m_model->Reload();
    ShowCurrentRecord();
}

void TLsBrowseGrid::SetColorOdd(const QColor &Color)
{
    m_model->ColorOdd = Color;
    viewport()->update();
}

void TLsBrowseGrid::SetColoreven(const QColor &Color)
{
    m_model->Coloreven = Color;
    viewport()->update();
}

// Brings the rows and the current index in line with the data set. With no set, no current record
// or no columns the current index is cleared; otherwise the current column is kept, or column 0 is
// taken if there was none.
void TLsBrowseGrid::ShowCurrentRecord()
{
    jet::DataSet *set = DataSet();
    // While this is set, currentChanged does not send the index changes made below back to the set
    // as record moves.
    m_syncing = true;
    m_model->SyncRows();
    // The record being appended is the row after the last.
    const int row = !set ? -1 : set->State() == jet::DataSetState::Insert ? set->RowsHeld() : set->CurrentRow();
    if (row >= 0 && row < m_model->rowCount() && m_model->columnCount() > 0) {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        setCurrentIndex(m_model->index(row, column));
        scrollTo(currentIndex());
    } else {
        setCurrentIndex({});
    }
    m_syncing = false;
}

void TLsBrowseGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    jet::DataSet *set = DataSet();
    if (m_syncing || !current.isValid() || !set || !set->Active() || current.row() == set->CurrentRow())
        return;
    if (current.row() >= set->RowsHeld())
        return; // the new row being appended is current already
    try {
        // Record numbers start at 1 and view rows at 0, so row 0 asks for record 1.
        set->SetRecNo(current.row() + 1); // posts a pending change first
    } catch (const std::exception &) {
        // The change could not be posted: the record stays current and the view goes back to it.
        QMetaObject::invokeMethod(this, &TLsBrowseGrid::ShowCurrentRecord, Qt::QueuedConnection);
        return;
    }
    // Reached only when the view moved the set; the moves made by ShowCurrentRecord return
    // earlier.
    if (AfterScroll)
        AfterScroll(set);
}

void TLsBrowseGrid::clearSortMark()
{
    m_sortColumn = -1;
    m_sortMark = smNone;
    horizontalHeader()->setSortIndicatorShown(false);
}

// Accepts "[Trade Date] desc, Price" if both fields exist: brackets allow spaces in a name, and
// the direction may be left out. One bad item refuses the whole text. An empty text splits into
// one empty item and is refused too, which is why ApplySort tests for blank text itself.
bool TLsBrowseGrid::IsSafeSortText(const QString &SortStr, const QStringList &FieldNames)
{
    static const QRegularExpression item(QStringLiteral(R"(^(?:\[([^\[\]]+)\]|([^\s\[\],]+))(?:\s+(ASC|DESC))?$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QStringList parts = SortStr.split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QRegularExpressionMatch m = item.match(part.trimmed());
        if (!m.hasMatch())
            return false;
        const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        if (!FieldNames.contains(name, Qt::CaseInsensitive))
            return false;
    }
    return !parts.isEmpty();
}

void TLsBrowseGrid::SortByColumn(int Column)
{
    const auto showMark = [this] {
        QHeaderView *header = horizontalHeader();
        header->setSortIndicatorShown(m_sortMark != smNone);
        if (m_sortMark != smNone)
            header->setSortIndicator(m_sortColumn, m_sortMark == smUp ? Qt::AscendingOrder : Qt::DescendingOrder);
    };
    jet::DataSet *set = DataSet();
    jet::Field *field = m_model->FieldOf(Column);
    if (state() == QAbstractItemView::EditingState || !set || !set->Active()
        || set->State() != jet::DataSetState::Browse || !field || m_model->Column(Column).Calculated) {
        // QHeaderView moves its own indicator on a click, so the mark of the sort in force is put
        // back even though no sort runs.
        showMark();
        return;
    }
    const QString fieldName = field->FieldName();
    if (Column != m_sortColumn)
        m_sortMark = smNone;
    m_sortColumn = Column;
    const jet::Field *key = set->FindField(KeyField);
    // Read before sorting, because reopening the set loses its position. Without a key field or a
    // current record the value stays invalid and no search follows.
    const QVariant keyValue = key && set->CurrentRow() >= 0 ? key->Value() : QVariant();
    // A new column was reset to smNone above, so its first click gives smUp, the second smDown and
    // the third smUp again.
    m_sortMark = m_sortMark == smUp ? smDown : smUp;
    const QString sortStr = fieldName + (m_sortMark == smUp ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    try {
        if (LoadAllRecords) {
            set->SetSort(sortStr);
            m_model->Reload();
        } else {
            ApplySort(set, sortStr);
        }
    } catch (...) {
        // A sort that cannot run leaves the rows as they are.
    }
    try {
        // The set is checked again because a failed reopen can leave it closed or without the key
        // field.
        if (keyValue.isValid() && set->Active() && set->FindField(KeyField))
            set->Locate(KeyField, keyValue);
    } catch (...) {
    }
    // ApplySort may have cleared the mark, so the indicator is set from what is left of it; smNone
    // hides it.
    showMark();
    ShowCurrentRecord();
}

void TLsBrowseGrid::ApplySort(jet::DataSet *Query, QString SortStr)
{
    if (!Query)
        return;
    setUpdatesEnabled(false);
    Query->DisableControls();
    QStringList fields;
    // Names and SQL are collected while the set is still open, since they are needed after the
    // Close below.
    for (int f = 0; f < Query->FieldCount(); ++f)
        fields << Query->Fields(f)->FieldName();
    const QString current = Query->SQL().trimmed();
    Query->Close();
    if (m_baseQueryText.isEmpty())
        m_baseQueryText = current;
    int sortType = 1;
    // The handler gets both values by reference, so the text it leaves behind is what gets checked
    // and run.
    if (OnBeforeUserSort)
        OnBeforeUserSort(this, SortStr, sortType);
    // The sort text goes into the SQL: only field names of the set with a direction pass.
    const bool blank = SortStr.trimmed().isEmpty();
    const bool safe = blank || IsSafeSortText(SortStr, fields);
    try {
        if (sortType == 1) {
            // The page replaced its select since the last sort unless the open text is the base
            // itself or a sort of it (a longer select that merely contains the base is new).
            const QString sortedPrefix = QStringLiteral("select * from (") + m_baseQueryText + QStringLiteral(") order by ");
            // With base "select * from t", a sort by "ID DESC" opens "select * from (select * from
            // t) order by ID DESC". On the next click that text starts with the prefix, so the
            // base stays and the selects do not nest.
            if (current != m_baseQueryText && !current.startsWith(sortedPrefix))
                m_baseQueryText = current;
            Query->Open(blank || !safe ? m_baseQueryText
                                       : QStringLiteral("select * from (") + m_baseQueryText
                                             + QStringLiteral(") order by ") + SortStr);
        } else {
            // Reopens the text that was open before, then sorts the rows in the set without
            // touching the SQL.
            Query->Open(current);
            if (safe)
                Query->SetSort(blank ? QString() : SortStr);
        }
        // The rows are open unsorted here, so the heading must not go on showing a direction.
        if (!safe)
            clearSortMark();
    } catch (...) {
        try {
            // Falls back to the unsorted base so that a failed sort still leaves rows to show; if
            // this fails as well, the set may stay closed.
            Query->Close();
            Query->Open(m_baseQueryText);
        } catch (...) {
        }
        clearSortMark();
    }
    Query->EnableControls();
    // Reloaded before updates are turned on again, so the rows are not painted halfway through the
    // change.
    m_model->Reload();
    setUpdatesEnabled(true);
}

void TLsBrowseGrid::mousePressEvent(QMouseEvent *event)
{
    // Found before the base handler, which can change the current row and so run AfterScroll; a
    // handler asking ClickedOnRow then gets the answer for this press.
    m_clickedOnRow = indexAt(event->position().toPoint()).isValid();
    QTableView::mousePressEvent(event);
    // Opened after the base handler has dealt with the press, so the menu meets the row just
    // clicked as the current one.
    if (event->button() == Qt::RightButton && PopupMenu)
        PopupMenu->popup(event->globalPosition().toPoint());
}

void TLsBrowseGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    jet::DataSet *set = DataSet();
    if (!set || !set->Active() || m_model->rowCount() == 0)
        return;
    // White strips along the right edge of every column but the last, down to the last row shown.
    int lastRow = rowAt(viewport()->height() - 1);
    // rowAt gives -1 when the rows end above the bottom edge; the strips then stop at the last row
    // and not at the edge.
    if (lastRow < 0)
        lastRow = m_model->rowCount() - 1;
    const int bottom = rowViewportPosition(lastRow) + rowHeight(lastRow);
    int lastColumn = -1;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!isColumnHidden(c))
            lastColumn = c;
    // Item views draw on their viewport, and the base class has painted the cells by now, so these
    // fills lie on top of them.
    QPainter painter(viewport());
    // A line in the header's colour under every heading.
    const QColor headerColour = horizontalHeader()->palette().color(QPalette::Button);
    for (int c = 0; c <= lastColumn; ++c)
        if (!isColumnHidden(c))
            painter.fillRect(QRect(columnViewportPosition(c), 0, columnWidth(c), 1), headerColour);
    for (int c = 0; c < lastColumn; ++c) {
        if (isColumnHidden(c))
            continue;
        const int right = columnViewportPosition(c) + columnWidth(c);
        // A column at x 100 with width 80 has its right edge at 180 and gets a strip over pixels
        // 178 and 179, inside its own width.
        painter.fillRect(QRect(right - 2, 0, 2, bottom), Qt::white);
    }
}

} // namespace shell
