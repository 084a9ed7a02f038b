#pragma once
// The drawing of the centers' small figure tables: each cell's background filled, red text when it
// begins with "-", a grey line along each cell's bottom; texts either centred both ways or placed
// 2 pixels inside the cell on the side of their alignment.
#include <QStyledItemDelegate>

class TFigureCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class QTreeWidget;
class QWidget;
// A read-only, headerless, white table of Columns columns without scroll bars or selection.
QTreeWidget *MakeFigureTable(QWidget *Parent, const QString &Name, int Columns);
// The height of one row of Tree (its first row once laid out, else the font's).
int FigureRowHeight(QTreeWidget *Tree);
