#pragma once
// The entry grid of the account registers: cells are edited in place, the current row is drawn as
// an entry line whose empty cells show their column's caption in grey italics, Enter moves on like
// Tab, and Tab past the last cell or Down on the last row appends a new record. Moving into a
// button column on a new record opens that column's selection box by itself.
#include "LsBrowseGrid.h"

namespace shell {

class TLsEditGrid : public TLsBrowseGrid
{
    Q_OBJECT
public:
    // Asked before a button column's selection box opens by itself; clearing CanPopup keeps it shut.
    using TOnPopupCellSelBoxEvent = std::function<void(TLsEditGrid *Sender, int Column, bool &CanPopup)>;

    explicit TLsEditGrid(QWidget *parent = nullptr);

    // Entry mode (the default): cells take edits and the current row is an entry line. Off: a
    // browse grid with whole-row selection.
    bool IsEditGrid() const { return m_isEditGrid; }
    void SetIsEditGrid(bool Value);

    QColor ColorSelectRow = Qt::white;
    // A new record nothing was typed into is dropped when the focus leaves the grid for another
    // control of the window (not for the grid's own editors and popups).
    bool CancelOnExit = true;
    TOnPopupCellSelBoxEvent OnPopupCellSelBoxEvent;

    // Appends a new record and makes it the current row, in Column (-1: the first shown column).
    void AppendRecord(int Column = -1);
    // What the entry line shows in a column: the cell's text, or the caption (then *IsCaption is
    // set) when the text is blank and the cell is not the focused one.
    QString EntryLineText(int Column, bool *IsCaption = nullptr) const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void focusChanged(QWidget *Old, QWidget *Now);
    bool onLastColumn() const;
    bool onLastRecord() const;
    int firstShownColumn() const;
    int lastShownColumn() const;
    // The next (Forward) or previous shown cell, across rows; invalid at either end.
    QModelIndex nextCell(const QModelIndex &From, bool Forward) const;

    bool m_isEditGrid = false;
    bool m_appending = false;
    bool m_sameRow = false; // the last change of the focused cell stayed on its row
};

} // namespace shell
