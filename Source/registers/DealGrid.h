#pragma once
// The transaction grid of a register page: the shell's list grid (colours, kept column layout,
// column chooser, printing) on the register's row set in place of the data set's own rows. Cells of
// the current row are typed into when the register allows it; Enter and leaving a row post it
// through the row set, whose events the register answers.
//
// The grid alone opens, commits and closes its cell editor, and it runs no box while an editor's
// text goes into the row: a text the row refuses is answered (OnRefused) once the commit has
// returned, and the editor then opens again on the refused cell. Keys and clicks given while a
// refusal or a selection box is on its way wait and follow in their order.
#include "DealRowModel.h"
#include "LsBrowseGrid.h"

#include <QPersistentModelIndex>
#include <QTimer>
#include <QPointer>

namespace registers {

class TDealGrid : public shell::TLsBrowseGrid
{
    Q_OBJECT
public:
    explicit TDealGrid(TDealRowSet *Rows, QWidget *parent = nullptr);

    TDealRowModel *RowModel() const { return m_rowModel; }
    using shell::TLsBrowseGrid::edit;
    TDealRowSet *Rows() const { return m_rowModel->Rows(); }

    // Whether cells take typing (the register's IsEditGrid).
    bool IsEditGrid() const { return m_rowModel->Editable; }
    void SetIsEditGrid(bool Value);
    // Whole-row selection, or single cells while the current row is edited in place.
    void SetCellMode(bool Cells);

    // The view to the row set's current row.
    void ShowCurrentRow();
    // The row that holds the data set's current record (a find moved it) becomes current, the
    // pending row posted first as when the user moves there.
    void ShowCurrentRecord() override;
    // Posts an open cell editor into the row and closes it; false when the row refused its text (or
    // an earlier refusal is still to be answered): the editor opens again once it is answered.
    bool CommitEditor();
    // Opens the editor of a cell now; true when it is open.
    bool OpenEditor(const QModelIndex &Cell);
    // Opens the editor of a cell once the event at hand is done, when the cell is still current and
    // nothing else (a box, a refusal) has the user's attention.
    void EditLater(const QModelIndex &Cell);
    // Whether a refused text is still to be answered.
    bool RefusalPending() const { return m_refusal.Cell.isValid() || m_refusing; }
    // Whether keys or clicks given are waiting for a box or a refusal.
    bool HoldsInput() const { return holdsInput(); }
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

    // The cell editor the delegate made, and whether it is still the grid's own (open on its cell).
    void NoteEditor(QWidget *Editor, const QModelIndex &Cell);
    bool OwnsEditor(QWidget *Editor) const;
    // The keys of an open editor that end its editing (Enter); true when the grid took the event.
    bool EditorEvent(QWidget *Editor, QEvent *Event);

    std::function<void(int Column)> OnHeaderClick;
    std::function<void()> OnDoubleClickRow;
    // Keys the register handles first (digits in the kind column); true when handled.
    std::function<bool(QKeyEvent *Event)> OnKey;
    // Says why a cell's text was refused (a box); runs after the commit that refused it.
    std::function<void(int Row, const QString &FieldName)> OnRefused;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    void enterKey();
    void refuse(int Row, const QString &FieldName);
    void answerRefusal();

    TDealRowModel *m_rowModel;
    bool m_moving = false;
    bool m_committing = false; // an editor's text is going into the row
    // A refused text not answered yet, and whether its answer (the box) runs.
    struct TRefusal
    {
        QPersistentModelIndex Cell;
        QString FieldName;
    } m_refusal;
    bool m_refusing = false;
    bool m_passingOn = false; // a key is being handed to the open editor
    // The cell's selection box: closed, asked for and not up yet, running (up, or closed and its
    // choice not in the row yet), or settling (its choice in the row, what it left to do still queued).
    // Keys and clicks given while it is asked for or closing wait (TEarlyInput) and take effect, in
    // the order given, once it is up or its choice is in the row.
    enum class TBoxStep { Closed, Pending, Running, Settling } m_box = TBoxStep::Closed;
    QString m_boxTyped; // what was typed for it meanwhile: its search
    bool m_watchingInput = false;
    bool m_replaying = false;
    bool holdsInput() const;
    // The box is asked for and not up, or its choice not settled.
    bool boxOnItsWay() const { return m_box == TBoxStep::Pending || m_box == TBoxStep::Settling; }
    bool tabInBox(QEvent *Event);
    void watchInput(bool On);
    // The one editor the grid has open, and its cell.
    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_editorCell;
    // A click on the current cell: its editor opens when no double click came meanwhile.
    QTimer *m_clickEdit = nullptr;
    QPersistentModelIndex m_clickedCell;
    EditTrigger m_lastTrigger = NoEditTriggers;
};

} // namespace registers
