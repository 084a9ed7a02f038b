/*
 * Turns key presses and cell moves into continuous data entry over a data set. An in-place editor
 * commits its text and hands the movement keys to the grid, which picks the next cell or appends a
 * record. The resulting currentChanged posts a message to the grid, and event() opens the editor
 * on the new cell when it arrives. m_appending and the inherited Syncing() mark moves made by
 * code, for which currentChanged opens neither editor nor selection box. In entry mode the current
 * row is painted a second time, over what the browse grid drew.
 */
#include "LsEditGrid.h"

#include "WindowMessages.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <exception>

namespace shell {

namespace {

// Opens the in-place editor on the focused cell; the grid posts it to itself.
constexpr quint32 WM_OPENEDITOR = win::WM_USER + 1;

// The editor of a button column: a line edit with the column's button at its right end.
class TCellButtonEdit : public QLineEdit
{
public:
    TCellButtonEdit(QWidget *parent, std::function<void()> OnClick) : QLineEdit(parent)
    {
        m_button = new QToolButton(this);
        m_button->setObjectName(QStringLiteral("CellButton"));
        m_button->setText(QStringLiteral("…"));
        // A child widget would otherwise inherit the text cursor of the line edit.
        m_button->setCursor(Qt::ArrowCursor);
        // A click leaves the keyboard focus in the edit, so typing can go on after it.
        m_button->setFocusPolicy(Qt::NoFocus);
        // The lambda holds its own copy of the callback, so the button does not depend on the
        // grid's column list staying unchanged while the editor is open.
        QObject::connect(m_button, &QToolButton::clicked, this, [OnClick] {
            if (OnClick)
                OnClick();
        });
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLineEdit::resizeEvent(event);
        // The button is a square as high as the edit. At 120 by 20 pixels it sits at x = 100, and
        // the right text margin of 20 keeps the text from running under it.
        const int side = height();
        m_button->setGeometry(width() - side, 0, side, side);
        setTextMargins(0, 0, side, 0);
    }

private:
    QToolButton *m_button;
};

// Borderless in-place editors; the keys that move between cells close the editor (its text goes
// into the record) and are handled by the grid.
class TLsCellDelegate : public QStyledItemDelegate
{
public:
    explicit TLsCellDelegate(TLsEditGrid *Grid) : QStyledItemDelegate(Grid), m_grid(Grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const TLsGridColumn &column = m_grid->GridModel()->Column(index.column());
        QLineEdit *editor = column.OnButtonClick ? new TCellButtonEdit(parent, column.OnButtonClick) : new QLineEdit(parent);
        editor->setFrame(false);
        editor->setAlignment(column.Alignment);
        return editor;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Caught before the base filter, which has its own handling of Tab and Enter and would
            // move to a cell of its choosing.
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Up:
            case Qt::Key_Down: {
                // The commit must precede the close, or the typed text would be lost. NoHint keeps
                // the view from moving on by itself, as the grid decides where to go.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // The grid gets a new event once the editor is closed, so its key handling works
                // on a record that already has the text. sendEvent returns after the grid has
                // handled it, so the event can live on the stack.
                QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
                QCoreApplication::sendEvent(m_grid, &again);
                return true;
            }
            default: break;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TLsEditGrid *m_grid;
};

} // namespace

TLsEditGrid::TLsEditGrid(QWidget *parent) : TLsBrowseGrid(parent)
{
    setItemDelegate(new TLsCellDelegate(this));
    setTabKeyNavigation(true);
    // m_isEditGrid starts as false, so this call passes the equality test and applies all the
    // entry settings.
    SetIsEditGrid(true);
    // The application-wide signal is used because it gives both the widget losing the focus and
    // the one getting it, editors included.
    connect(qApp, &QApplication::focusChanged, this, &TLsEditGrid::focusChanged);
}

void TLsEditGrid::SetIsEditGrid(bool Value)
{
    if (Value == m_isEditGrid)
        return;
    m_isEditGrid = Value;
    m_model->Editable = Value;
    setSelectionBehavior(Value ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setEditTriggers(Value ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                          : QAbstractItemView::NoEditTriggers);
    if (currentIndex().isValid())
        setCurrentIndex(currentIndex()); // the selection takes the new behaviour
    // The entry line is drawn in paintEvent and depends on the mode, so the viewport has to be
    // redrawn.
    viewport()->update();
}

// Walks the header by position on screen, since moved columns make that order differ from the
// model's. The result is a model column, or -1 when none is shown.
int TLsEditGrid::firstShownColumn() const
{
    for (int v = 0; v < horizontalHeader()->count(); ++v) {
        const int logical = horizontalHeader()->logicalIndex(v);
        if (!isColumnHidden(logical))
            return logical;
    }
    return -1;
}

int TLsEditGrid::lastShownColumn() const
{
    for (int v = horizontalHeader()->count() - 1; v >= 0; --v) {
        const int logical = horizontalHeader()->logicalIndex(v);
        if (!isColumnHidden(logical))
            return logical;
    }
    return -1;
}

bool TLsEditGrid::onLastColumn() const
{
    const QModelIndex at = currentIndex();
    if (!at.isValid())
        return false;
    // With whole rows selected the row acts as a single cell, so the focus is at its end whatever
    // the column.
    if (selectionBehavior() == QAbstractItemView::SelectRows)
        return true;
    const QHeaderView *header = horizontalHeader();
    // Hidden columns do not count: with five columns of which the last on screen is hidden, the
    // fourth is the last one.
    for (int v = header->visualIndex(at.column()) + 1; v < header->count(); ++v)
        if (!isColumnHidden(header->logicalIndex(v)))
            return false;
    return true;
}

bool TLsEditGrid::onLastRecord() const
{
    const jet::DataSet *set = DataSet();
    if (!set || !set->Active())
        return false;
    // A record being appended is shown after all the held rows, and an empty data set has no row
    // to move on to, so both count as the end.
    if (set->State() == jet::DataSetState::Insert || set->RowsHeld() == 0)
        return true;
    // Being on the last held row is not enough while more can be fetched: on row 49 of 50 held
    // rows, Down must move on to fetched rows and not append.
    return set->AllFetched() && set->CurrentRow() == set->RowsHeld() - 1;
}

QModelIndex TLsEditGrid::nextCell(const QModelIndex &From, bool Forward) const
{
    if (!From.isValid())
        return {};
    const QHeaderView *header = horizontalHeader();
    const int step = Forward ? 1 : -1;
    int row = From.row();
    // The search starts one position past the current cell. From the last of three shown columns v
    // is 3, so the inner loop finds nothing and the search goes on at position 0 of the next row.
    int v = header->visualIndex(From.column()) + step;
    while (row >= 0 && row < m_model->rowCount()) {
        for (; v >= 0 && v < header->count(); v += step)
            if (!isColumnHidden(header->logicalIndex(v)))
                return m_model->index(row, header->logicalIndex(v));
        row += step;
        v = Forward ? 0 : header->count() - 1;
    }
    return {};
}

void TLsEditGrid::AppendRecord(int Column)
{
    jet::DataSet *set = DataSet();
    if (!set || !set->Active())
        return;
    PostEditor();
    const int column = Column >= 0 ? Column : firstShownColumn();
    try {
        set->Append(); // posts the record being edited first
    } catch (const std::exception &) {
        // Nothing has been marked as appending yet, so this return leaves no state to undo.
        ShowCurrentRecord(); // the pending record could not be posted: it stays current
        return;
    }
    // The new row and the first cell are taken at once, as one move: not a move into a button column.
    const int keep = currentIndex().column();
    // While this is set, currentChanged returns before posting its own message or opening a
    // selection box; the message posted below opens the editor once both moves are done.
    m_appending = true;
    ShowCurrentRecord();
    if (column >= 0 && column != keep && currentIndex().isValid())
        setCurrentIndex(m_model->index(currentIndex().row(), column));
    m_appending = false;
    win::PostMessageToWindow(this, WM_OPENEDITOR);
}

QString TLsEditGrid::EntryLineText(int Column, bool *IsCaption) const
{
    const QModelIndex cell = m_model->index(currentIndex().row(), Column);
    const QString text = cell.data(Qt::EditRole).toString();
    // A text of blanks counts as empty: two spaces in another column give the caption, but in the
    // focused column they are returned as they are.
    const bool caption = text.trimmed().isEmpty() && Column != currentIndex().column();
    if (IsCaption)
        *IsCaption = caption;
    return caption ? m_model->Column(Column).Caption : text;
}

bool TLsEditGrid::event(QEvent *event)
{
    // The type is tested first, as the cast is valid only for a window message event.
    if (event->type() == win::WindowMessageEvent::Type()
        && static_cast<win::WindowMessageEvent *>(event)->msg() == WM_OPENEDITOR) {
        // Checked on arrival and not when posting, since the focus may have moved on by then.
        // Several messages can be waiting; once the first has opened the editor, the rest do
        // nothing.
        if (isEnabled() && isVisible() && hasFocus() && currentIndex().isValid() && state() != EditingState)
            edit(currentIndex());
        return true;
    }
    return TLsBrowseGrid::event(event);
}

void TLsEditGrid::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Shift+Enter becomes Backtab, and so does a Tab that arrives with Shift instead of as
    // Backtab, so the code below has two keys to deal with.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || (key == Qt::Key_Tab && shift))
        key = shift ? Qt::Key_Backtab : Qt::Key_Tab; // Enter is Tab
    const jet::DataSet *set = DataSet();
    const bool open = set && set->Active();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        const bool forward = key == Qt::Key_Tab;
        // The key is used up even where there is no cell to go to, so that Enter does not travel
        // on to the parent window.
        event->accept();
        // Has to come before the ordinary moves, which would find no next cell here and stay put.
        // Backtab never appends.
        if (m_isEditGrid && open && forward && onLastColumn() && onLastRecord()) {
            AppendRecord();
            return;
        }
        if (selectionBehavior() == QAbstractItemView::SelectRows) {
            // Whole rows: on to the next row's first column (back to the previous row's last).
            const int row = currentIndex().row() + (forward ? 1 : -1);
            const int column = forward ? firstShownColumn() : lastShownColumn();
            if (currentIndex().isValid() && row >= 0 && row < m_model->rowCount() && column >= 0)
                setCurrentIndex(m_model->index(row, column));
            return;
        }
        const QModelIndex next = nextCell(currentIndex(), forward);
        if (next.isValid())
            setCurrentIndex(next);
        return;
    }
    // Down stays in its column on the new record, while Tab starts at the first shown one.
    // Ctrl+Down is left to the base grid.
    if (key == Qt::Key_Down && m_isEditGrid && open && onLastRecord() && !(event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        AppendRecord(currentIndex().isValid() ? currentIndex().column() : -1);
        return;
    }
    TLsBrowseGrid::keyPressEvent(event);
}

void TLsEditGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    TLsBrowseGrid::currentChanged(current, previous);
    // Leaving the record being appended posts it, or drops it when nothing was typed.
    const jet::DataSet *set = DataSet();
    // The model may still count the dropped record: 10 rows held against 11 in the model. SyncRows
    // then removes the extra row; after a successful post the counts agree and nothing is done.
    if (!Syncing() && set && set->Active() && set->State() != jet::DataSetState::Insert
        && m_model->rowCount() != set->RowsHeld())
        m_model->SyncRows();
    // Set before the early returns, so it describes the latest move even when code made it.
    m_sameRow = previous.isValid() && current.isValid() && current.row() == previous.row();
    if (!m_isEditGrid || Syncing() || m_appending || !current.isValid())
        return;
    // The editor stays open as the focus moves, to another cell or another record.
    win::PostMessageToWindow(this, WM_OPENEDITOR);
    // A selection box opens by itself only on a move along the row; arriving from another record
    // just opens the editor.
    if (!m_sameRow || current.column() == previous.column())
        return;
    bool canPopup = true;
    if (OnPopupCellSelBoxEvent)
        OnPopupCellSelBoxEvent(this, current.column(), canPopup);
    const TLsGridColumn &column = m_model->Column(current.column());
    // Restricted to a record being appended, so walking through existing records does not keep
    // opening boxes.
    if (canPopup && set && set->Active() && set->State() == jet::DataSetState::Insert && column.OnButtonClick)
        column.OnButtonClick();
}

void TLsEditGrid::focusChanged(QWidget *Old, QWidget *Now)
{
    // Only a move to another control of the window leaves the grid: not one into its own editor,
    // nor into a popup (another window), nor the window losing the focus (none).
    const bool wasHere = Old && (Old == this || isAncestorOf(Old));
    if (!CancelOnExit || !wasHere || !Now || Now == this || isAncestorOf(Now) || Now->window() != window())
        return;
    jet::DataSet *set = DataSet();
    // Modified() tells an untouched new record from one with input, which must not be thrown away
    // here.
    if (!set || !set->Active() || set->State() != jet::DataSetState::Insert || set->Modified())
        return;
    set->Cancel();
    ShowCurrentRecord();
}

void TLsEditGrid::paintEvent(QPaintEvent *event)
{
    // The base paints first, because the entry line is laid over its drawing of the current row.
    TLsBrowseGrid::paintEvent(event);
    const QModelIndex at = currentIndex();
    if (!m_isEditGrid || selectionBehavior() == QAbstractItemView::SelectRows || !at.isValid())
        return;
    QPainter painter(viewport());
    const QFont plain = font();
    QFont italic = plain;
    italic.setItalic(true);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        // One pixel is added above and below and two are left free at the right: a cell 100 by 20
        // at y = 40 becomes 98 by 22 at y = 39.
        const QRect cell = visualRect(m_model->index(at.row(), c)).adjusted(0, -1, -2, 1);
        if (!cell.isValid() || !cell.intersects(event->rect()))
            continue;
        // Covers the text and selection colour already painted there, which would otherwise show
        // through.
        painter.fillRect(cell, ColorSelectRow);
        bool caption = false;
        const QString text = EntryLineText(c, &caption);
        const QRect textRect = cell.adjusted(0, 2, 0, 0);
        if (caption) {
            painter.setFont(italic);
            painter.setPen(Qt::gray);
            painter.drawText(textRect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        } else {
            painter.setFont(plain);
            painter.setPen(Qt::black);
            // Only the horizontal part of the column's alignment is used, with left as the
            // fallback when it has none; the text is placed at the top in every case.
            const Qt::Alignment align = m_model->Column(c).Alignment & Qt::AlignHorizontal_Mask;
            const QRect room = align & Qt::AlignRight ? textRect.adjusted(0, 0, -3, 0) : textRect.adjusted(1, 0, 0, 0);
            painter.drawText(room, (align ? align : Qt::AlignLeft) | Qt::AlignTop, text);
        }
        painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), 1), Qt::black);
        // Two pixels thick, against one at the top: for a cell spanning y = 39 to 60 it fills 59
        // and 60.
        painter.fillRect(QRect(cell.left(), cell.bottom() - 1, cell.width(), 2), Qt::black);
    }
}

} // namespace shell
