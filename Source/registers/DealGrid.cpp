#include "DealGrid.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include <iterator>
#include <utility>

#include "EarlyInput.h"
#include "PopupWindow.h"

namespace registers {

namespace {

// In-place editors without a frame; a button column's editor carries the column's button at its
// right end. A key column (an integer: person, counter account, kind) shows a name that is chosen
// in the box, never typed.
class TDealCellDelegate : public QStyledItemDelegate
{
public:
    explicit TDealCellDelegate(TDealGrid *Grid) : QStyledItemDelegate(Grid), m_grid(Grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const shell::TLsGridColumn &column = m_grid->RowModel()->Column(index.column());
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setAlignment(column.Alignment);
        if (column.OnButtonClick) {
            QAction *button = editor->addAction(editor->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
            button->setObjectName(QStringLiteral("CellButton"));
            const auto click = column.OnButtonClick;
            QObject::connect(button, &QAction::triggered, m_grid, [click] { click(); });
            editor->setReadOnly(m_grid->RowModel()->ChosenCell(index));
        }
        m_grid->NoteEditor(editor, index);
        return editor;
    }

    // Enter ends the editing through the grid, at once; the delegate's own answer would commit and
    // close the editor later from a queued call, when it may be gone or another one open.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && m_grid->EditorEvent(editor, event))
            return true;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TDealGrid *m_grid;
};

} // namespace

TDealGrid::TDealGrid(TDealRowSet *Rows, QWidget *parent) : shell::TLsBrowseGrid(parent), m_rowModel(new TDealRowModel(Rows, this))
{
    // The shell grid's own model reads the data set's rows; this one reads the register's.
    QAbstractItemModel *old = model();
    setModel(m_rowModel);
    m_model = m_rowModel;
    delete old;
    disconnect(horizontalHeader(), &QHeaderView::sectionClicked, this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int Column) {
        if (OnHeaderClick)
            OnHeaderClick(Column);
    });
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TDealCellDelegate(this));
    m_rowModel->OnBadText = [this](int Row, const QString &FieldName) { refuse(Row, FieldName); };
    TEarlyInput::Instance(); // the keys typed ahead of its boxes wait for them
    m_clickEdit = new QTimer(this);
    m_clickEdit->setSingleShot(true);
    connect(m_clickEdit, &QTimer::timeout, this, [this] {
        const QModelIndex at = std::exchange(m_clickedCell, {});
        if (at.isValid() && at == currentIndex() && isVisible() && !Editing() && !RefusalPending() && !holdsInput()
            && !TEarlyInput::OpenPopup())
            OpenEditor(at);
    });
}

void TDealGrid::NoteEditor(QWidget *Editor, const QModelIndex &Cell)
{
    m_editor = Editor;
    m_editorCell = QPersistentModelIndex(Cell);
}

bool TDealGrid::OwnsEditor(QWidget *Editor) const
{
    // Compared by address only: the editor asked about may be gone.
    return Editor && m_editor.data() == Editor && m_editorCell.isValid() && indexWidget(m_editorCell) == Editor;
}

void TDealGrid::commitData(QWidget *editor)
{
    // One commit at a time, of the grid's own editor only.
    if (!OwnsEditor(editor) || m_committing)
        return;
    m_committing = true;
    const auto done = qScopeGuard([this] { m_committing = false; });
    shell::TLsBrowseGrid::commitData(editor);
}

void TDealGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (!OwnsEditor(editor))
        return;
    // A refused text keeps the caret on its cell: Tab does not move on.
    if (RefusalPending() && (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem))
        hint = QAbstractItemDelegate::NoHint;
    m_editor.clear();
    m_editorCell = QPersistentModelIndex();
    shell::TLsBrowseGrid::closeEditor(editor, hint);
}

bool TDealGrid::CommitEditor()
{
    if (Editing()) {
        QWidget *editor = m_editor.data();
        if (!OwnsEditor(editor))
            editor = indexWidget(currentIndex());
        if (editor) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    return !RefusalPending();
}

void TDealGrid::CancelEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    QWidget *editor = m_editor.data();
    if (!OwnsEditor(editor))
        editor = indexWidget(currentIndex());
    if (editor)
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void TDealGrid::refuse(int Row, const QString &FieldName)
{
    if (RefusalPending())
        return; // the first refusal is answered; the editor opens again on its cell
    const int column = ColumnOf(FieldName);
    if (column < 0 || Row < 0 || Row >= m_rowModel->rowCount())
        return;
    m_refusal = {QPersistentModelIndex(m_rowModel->index(Row, column)), FieldName};
    // A text put in without an editor is answered at once; an editor's commit returns first.
    if (!m_committing) {
        answerRefusal();
        return;
    }
    // What the user gives meanwhile waits for the answer (and goes to its box once that is up).
    TEarlyInput::Begin(&m_refusal);
    QMetaObject::invokeMethod(this, &TDealGrid::answerRefusal, Qt::QueuedConnection);
}

void TDealGrid::answerRefusal()
{
    const TRefusal refusal = std::exchange(m_refusal, {});
    const QModelIndex cell = refusal.Cell;
    if (cell.isValid() && cell.row() == Rows()->CurrentRow() && isVisible()) {
        if (OnRefused) {
            m_refusing = true;
            const auto done = qScopeGuard([this] { m_refusing = false; });
            // Once the box is up, the keys given meanwhile go to it.
            OnRefused(cell.row(), refusal.FieldName);
            // What was typed before the refusal was answered was meant for after a post that did not
            // happen (the next row, typed ahead): none of it goes into the refused row, which would
            // then be posted with another row's figures, nor anywhere else. What is already on its
            // way goes too.
            TEarlyInput::DropTypedUntilNow();
        }
        // The refused cell's editor opens again for another try.
        if (cell.isValid() && cell.row() == Rows()->CurrentRow() && isVisible() && !Editing()) {
            m_moving = true;
            setCurrentIndex(cell);
            m_moving = false;
            if (m_rowModel->flags(cell) & Qt::ItemIsEditable)
                OpenEditor(cell);
        }
    }
    TEarlyInput::End(&m_refusal);
}

bool TDealGrid::OpenEditor(const QModelIndex &Cell)
{
    if (!Cell.isValid())
        return false;
    if (Editing())
        return OwnsEditor(m_editor.data()) && m_editorCell == Cell;
    if (!(m_rowModel->flags(Cell) & Qt::ItemIsEditable))
        return false;
    // Opened as a double click opens it: a click's delayed opening of the same cell gives way.
    return edit(Cell, (editTriggers() & QAbstractItemView::DoubleClicked) ? QAbstractItemView::DoubleClicked
                                                                         : QAbstractItemView::AllEditTriggers,
                nullptr);
}

void TDealGrid::EditLater(const QModelIndex &Cell)
{
    const QPersistentModelIndex at(Cell);
    QMetaObject::invokeMethod(
        this,
        [this, at] {
            if (!at.isValid() || at != currentIndex() || !isVisible() || Editing() || RefusalPending() || holdsInput()
                || TEarlyInput::OpenPopup())
                return;
            OpenEditor(at);
        },
        Qt::QueuedConnection);
}

bool TDealGrid::EditorEvent(QWidget *Editor, QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(Event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (OwnsEditor(Editor))
        enterKey();
    return true;
}

void TDealGrid::SetIsEditGrid(bool Value)
{
    m_rowModel->Editable = Value;
    SetCellMode(false);
}

void TDealGrid::SetCellMode(bool Cells)
{
    setSelectionBehavior(Cells ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setEditTriggers(Cells && IsEditGrid() ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                                | QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked
                                          : QAbstractItemView::NoEditTriggers);
}

bool TDealGrid::HasBox(const QModelIndex &At) const
{
    return At.isValid() && At.column() < m_rowModel->columnCount() && m_rowModel->Column(At.column()).OnButtonClick
           && IsEditGrid() && m_rowModel->RowTakesTyping && m_rowModel->RowTakesTyping(At.row());
}

void TDealGrid::OpenBox(const QString &Typed)
{
    const QModelIndex at = currentIndex();
    if (!HasBox(at))
        return;
    // Keys typed before the box is up (a quick typist, a slow list) belong to the one box asked
    // for: a second box opened inside the first would take Esc and Enter while the first stays open.
    if (m_box == TBoxStep::Pending) {
        m_boxTyped += Typed;
        return;
    }
    m_box = TBoxStep::Pending;
    m_boxTyped = Typed;
    // What is given until the box is up waits for it.
    TEarlyInput::Begin(&m_box);
    // After the key or click that asked for it is done: the box runs a loop of its own and the
    // cell's editor is closed under it.
    QMetaObject::invokeMethod(
        this,
        [this, at] {
            m_box = TBoxStep::Closed;
            const QString typed = std::exchange(m_boxTyped, QString());
            if (currentIndex() != at || !HasBox(at) || TEarlyInput::OpenPopup()) {
                TEarlyInput::End(&m_box);
                return;
            }
            // Once the box is up the typed keys start its search, ahead of what came after them.
            TEarlyInput::TypeIntoNextList(typed);
            const auto click = m_rowModel->Column(at.column()).OnButtonClick;
            {
                m_box = TBoxStep::Running;
                watchInput(true); // Tab in the box
                const auto done = qScopeGuard([this] {
                    watchInput(false);
                    TEarlyInput::TypeIntoNextList({});
                    if (m_box == TBoxStep::Running) // not asked for again meanwhile
                        m_box = TBoxStep::Settling;
                });
                click();
            }
            if (m_box != TBoxStep::Settling)
                return;
            // The keys and clicks given meanwhile, and those still coming, act on the row with the
            // box's choice in it, after what the box left to do (the move on to the next cell, queued
            // before this).
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_box == TBoxStep::Settling)
                        m_box = TBoxStep::Closed;
                },
                Qt::QueuedConnection);
            TEarlyInput::EndAfterQueuedWork(&m_box);
        },
        Qt::QueuedConnection);
}

bool TDealGrid::holdsInput() const
{
    // Also while some wait: what comes later waits behind them, even for an open box.
    if (boxOnItsWay() || TEarlyInput::HoldsInput() || RefusalPending())
        return true;
    return m_box == TBoxStep::Running && !TEarlyInput::OpenPopup();
}

void TDealGrid::watchInput(bool On)
{
    if (On == m_watchingInput)
        return;
    m_watchingInput = On;
    if (On)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TDealGrid::tabInBox(QEvent *Event)
{
    // Tab in a cell's box takes what its search found, as Enter does, and then moves on from the
    // cell as Tab does there: the box never stays open without the keyboard.
    auto *box = qobject_cast<TPopupWindow *>(TEarlyInput::OpenPopup());
    if (Event->type() != QEvent::KeyPress || m_box != TBoxStep::Running || !box)
        return false;
    const auto *key = static_cast<QKeyEvent *>(Event);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return false;
    // A search that found nothing leaves nothing to take: Enter there would move on by itself, and
    // the Tab then once more.
    const auto *list = box->findChild<QTreeWidget *>();
    if (!list || list->topLevelItemCount() > 0) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QWidget *target = box->focusWidget() ? box->focusWidget() : box;
        const bool was = std::exchange(m_replaying, true);
        QCoreApplication::sendEvent(target, &enter);
        m_replaying = was;
    }
    if (box->isVisible()) // nothing to take (an empty search): the box closes all the same
        box->CloseWith(TPopupWindow::mrCancel);
    // Given again once the box's choice is in the row, ahead of the keys given after it.
    TEarlyInput::PutFirst(this, *Event);
    return true;
}

bool TDealGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A Tab for the open box: given now (nothing earlier waits), or given earlier and delivered now.
    if (m_watchingInput && event->type() == QEvent::KeyPress && !m_replaying && watched->isWidgetType()
        && qobject_cast<const TPopupWindow *>(static_cast<QWidget *>(watched)->window())
        && (TEarlyInput::Delivered(event) || (event->spontaneous() && !TEarlyInput::HoldsInput())) && tabInBox(event))
        return true;
    return shell::TLsBrowseGrid::eventFilter(watched, event);
}

void TDealGrid::enterKey()
{
    // A refused text posts nothing: its cell opens again once the refusal is answered.
    if (!CommitEditor())
        return;
    if (Rows()->State() != TDealRowState::Edit && Rows()->State() != TDealRowState::Insert)
        return;
    // A row posted, new or stored: the grid offers its empty row again, the caret in its first cell
    // (the date) and the row in sight, so that rows are typed one after another with keys only.
    if (Rows()->Post() && Rows()->State() == TDealRowState::Browse) {
        Rows()->Append();
        m_moving = true;
        setCurrentIndex(m_rowModel->index(Rows()->CurrentRow(), 0));
        m_moving = false;
    }
    ShowCurrentRow();
}

bool TDealGrid::OpenBoxByKey(QKeyEvent *Event)
{
    const QModelIndex at = currentIndex();
    if (!HasBox(at))
        return false;
    const bool alt = Event->modifiers() & Qt::AltModifier;
    if ((Event->key() == Qt::Key_Down && alt) || (Event->key() == Qt::Key_F4 && !alt)) {
        OpenBox();
        return true;
    }
    if (!m_rowModel->ChosenCell(at) || (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QString text = Event->text();
    if (text.size() != 1 || text.at(0).unicode() < 32 || text.at(0).unicode() == 127)
        return false;
    OpenBox(text.trimmed());
    return true;
}

int TDealGrid::ColumnOf(const QString &FieldName) const
{
    for (int c = 0; c < m_rowModel->columnCount(); ++c)
        if (m_rowModel->Column(c).FieldName.compare(FieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TDealGrid::ShowCurrentRow()
{
    const int row = Rows()->CurrentRow();
    m_moving = true;
    if (row >= 0 && row < m_rowModel->rowCount() && m_rowModel->columnCount() > 0) {
        int column = currentIndex().isValid() ? currentIndex().column() : 0;
        while (column < m_rowModel->columnCount() - 1 && isColumnHidden(column))
            ++column;
        setCurrentIndex(m_rowModel->index(row, column));
        scrollTo(currentIndex());
    } else {
        setCurrentIndex({});
    }
    m_moving = false;
}

void TDealGrid::ShowCurrentRecord()
{
    m_rowModel->SyncRows();
    const jet::DataSet *set = DataSet();
    const int row = set && set->Active() ? Rows()->RowOfSource(set->CurrentRow()) : -1;
    if (row >= 0 && row != Rows()->CurrentRow() && !RefusalPending())
        Rows()->MoveTo(row);
    ShowCurrentRow();
}

void TDealGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_moving || Rows()->Changing() || !current.isValid() || current.row() == Rows()->CurrentRow())
        return;
    if (Rows()->State() == TDealRowState::Insert && current.row() >= Rows()->StoredCount())
        return;
    // The row whose text was refused stays current until the refusal is answered.
    if (RefusalPending() || !Rows()->MoveTo(current.row())) {
        // The pending row could not be posted: it stays current.
        QMetaObject::invokeMethod(this, &TDealGrid::ShowCurrentRow, Qt::QueuedConnection);
        return;
    }
    if (Rows()->CurrentRow() != current.row())
        QMetaObject::invokeMethod(this, &TDealGrid::ShowCurrentRow, Qt::QueuedConnection);
}

void TDealGrid::keyPressEvent(QKeyEvent *event)
{
    // A key that comes to the grid while the current cell's editor is open but has not got the focus
    // (the focus moves into an opened editor only while its window is active) belongs to the editor:
    // taken here it would be lost. The editor passes on what it leaves alone, as it does when it has
    // the focus.
    if (!m_passingOn && Editing()) {
        QWidget *editor = indexWidget(currentIndex());
        if (editor && !editor->hasFocus() && editor->isVisible() && editor->isEnabled()) {
            QKeyEvent again(event->type(), event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                            event->nativeModifiers(), event->text(), event->isAutoRepeat(), event->count());
            m_passingOn = true;
            editor->setFocus(Qt::OtherFocusReason);
            QCoreApplication::sendEvent(editor, &again);
            m_passingOn = false;
            event->accept();
            return;
        }
    }
    if (OnKey && OnKey(event))
        return;
    // Also the keys a cell's editor left alone (a chosen value's editor takes no typing).
    if (OpenBoxByKey(event)) {
        if (!Editing() && m_rowModel->ChosenCell(currentIndex()))
            OpenEditor(currentIndex());
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && IsEditGrid()) {
        enterKey();
        return;
    }
    if (event->key() == Qt::Key_Escape && (Rows()->State() == TDealRowState::Edit || Rows()->State() == TDealRowState::Insert)) {
        if (!Editing()) {
            Rows()->Cancel();
            ShowCurrentRow();
            return;
        }
    }
    // Inserting and deleting rows go through the register's commands, never the keyboard.
    if (event->key() == Qt::Key_Insert || (event->key() == Qt::Key_Delete && event->modifiers() & Qt::ControlModifier))
        return;
    QTableView::keyPressEvent(event);
}

void TDealGrid::inputMethodEvent(QInputMethodEvent *event)
{
    // Text an input method commits for the current cell goes into its editor, opened for it when
    // needed: the view's own answer opens the editor and leaves the text out. A chosen value's cell
    // searches its box for it.
    const QModelIndex at = currentIndex();
    if (!at.isValid() || (event->commitString().isEmpty() && event->preeditString().isEmpty())) {
        event->ignore();
        return;
    }
    if (m_rowModel->ChosenCell(at)) {
        if (!event->commitString().isEmpty() && HasBox(at))
            OpenBox(event->commitString().trimmed());
        event->accept();
        return;
    }
    if (!Editing() && (m_rowModel->flags(at) & Qt::ItemIsEditable))
        OpenEditor(at);
    QWidget *editor = Editing() ? indexWidget(at) : nullptr;
    if (editor && editor->isVisible() && editor->isEnabled()) {
        editor->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(editor, event);
        return;
    }
    shell::TLsBrowseGrid::inputMethodEvent(event);
}

void TDealGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && OnDoubleClickRow && !(m_rowModel->flags(at) & Qt::ItemIsEditable)) {
        OnDoubleClickRow();
        return;
    }
    if (at.isValid() && at == currentIndex() && m_rowModel->ChosenCell(at)) {
        // A chosen value is picked from its box, not typed.
        if (!Editing())
            OpenEditor(at);
        OpenBox();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

bool TDealGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const EditTrigger last = std::exchange(m_lastTrigger, trigger);
    if (trigger == QAbstractItemView::DoubleClicked || trigger == QAbstractItemView::CurrentChanged)
        m_clickEdit->stop();
    if (trigger != QAbstractItemView::SelectedClicked || !(editTriggers() & QAbstractItemView::SelectedClicked))
        return shell::TLsBrowseGrid::edit(index, trigger, event);
    // A click on the current cell opens its editor once no double click follows (the release of a
    // double click is such a click too). The view's own delayed opening would open whatever cell
    // is current by then: another one after a key, none after the rows were read again. This one
    // opens the clicked cell, if it is still current.
    if (!index.isValid() || !(m_rowModel->flags(index) & Qt::ItemIsEditable) || Editing() || m_clickEdit->isActive()
        || last == QAbstractItemView::DoubleClicked)
        return false;
    m_clickedCell = QPersistentModelIndex(index);
    m_clickEdit->start(QApplication::doubleClickInterval());
    return true;
}

void TDealGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    shell::TLsBrowseGrid::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !at.isValid() || currentIndex() != at || !HasBox(at))
        return;
    // The right end of a button cell is its button, drawn or not.
    const QRect cell = visualRect(at);
    if (event->position().toPoint().x() < cell.right() - cell.height())
        return;
    if (!Editing() && (m_rowModel->flags(at) & Qt::ItemIsEditable))
        OpenEditor(at);
    OpenBox();
}

} // namespace registers
