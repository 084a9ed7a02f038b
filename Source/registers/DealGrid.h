#pragma once
// The transaction grid of a register page: the shell's list grid (colours, kept column layout,
// column chooser, printing) on the register's row set in place of the data set's own rows. Cells of
// the current row are typed into when the register allows it; Enter and leaving a row post it
// through the row set, whose events the register answers.
#include "DealRowModel.h"
#include "LsBrowseGrid.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>

#include <deque>
#include <memory>

namespace registers {

class TDealGrid : public shell::TLsBrowseGrid
{
    Q_OBJECT
public:
    explicit TDealGrid(TDealRowSet *Rows, QWidget *parent = nullptr);

    TDealRowModel *RowModel() const { return m_rowModel; }
    TDealRowSet *Rows() const { return m_rowModel->Rows(); }

    // Whether cells take typing (the register's IsEditGrid).
    bool IsEditGrid() const { return m_rowModel->Editable; }
    void SetIsEditGrid(bool Value);
    // Whole-row selection, or single cells while the current row is edited in place.
    void SetCellMode(bool Cells);

    // The view to the row set's current row.
    void ShowCurrentRow();
    // Posts an open cell editor into the row.
    void CommitEditor() { PostEditor(); }
    // Closes an open cell editor without taking its text.
    void CancelEditor();
    // Column index of a field; -1 when no column shows it.
    int ColumnOf(const QString &FieldName) const;

    // Whether a cell has a selection box that opens now (a button column of the row being typed).
    bool HasBox(const QModelIndex &At) const;
    // Opens the current cell's selection box once the event at hand is done; Typed starts its search.
    void OpenBox(const QString &Typed = {});
    // The keys that open the current cell's box (Alt+Down, F4; typing where the value is chosen).
    bool OpenBoxByKey(QKeyEvent *Event);

    // The cell editors the delegate made, and whether one is still the grid's own (open on its cell).
    void NoteEditor(QWidget *Editor, const QModelIndex &Cell);
    bool OwnsEditor(QWidget *Editor) const;

    std::function<void(int Column)> OnHeaderClick;
    std::function<void()> OnDoubleClickRow;
    // Keys the register handles first (digits in the kind column); true when handled.
    std::function<bool(QKeyEvent *Event)> OnKey;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TDealRowModel *m_rowModel;
    bool m_moving = false;
    bool m_passingOn = false; // a key is being handed to the open editor
    bool m_boxPending = false; // a box is asked for and not up yet
    QString m_boxTyped;        // what was typed for it meanwhile
    bool m_boxRunning = false; // a box's call runs (the box up, or closed and its choice not applied yet)
    // Keys and clicks that came while a box was asked for or was closing, in the order given: they
    // take effect once the box is up or its choice is in the row.
    struct THeldInput
    {
        QPointer<QObject> Receiver;
        std::unique_ptr<QEvent> Event;
    };
    std::deque<THeldInput> m_held;
    bool m_watchingInput = false;
    bool m_replaying = false;
    bool m_dropRelease = false; // a held press was taken by the box it closed: so is its release
    bool holdsInput() const;
    void watchInput(bool On);
    void deliverHeld();
    struct TCellEditor
    {
        QPointer<QWidget> Editor;
        QPersistentModelIndex Cell;
    };
    QHash<QWidget *, TCellEditor> m_editors;
};

} // namespace registers
