/*
 * Builds small figure tables and draws their cells without the style's own item drawing.
 * MakeFigureTable gives each new tree a delegate that the tree owns, so rows added later are
 * painted by it; text, font and alignment come from the item, the fill from the tree's palette.
 * FigureRowHeight gives callers the row pitch, for placing other widgets beside the rows.
 */
#include "FigureDelegate.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>

void TFigureCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    painter->fillRect(opt.rect, opt.widget ? opt.widget->palette().color(QPalette::Base) : QColor(Qt::white));
    const QString text = opt.text;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(text.startsWith(QLatin1Char('-')) ? QColor(Qt::red) : opt.palette.color(QPalette::WindowText));
    const Qt::Alignment align = opt.displayAlignment;
    QRect r = opt.rect.adjusted(2, 0, -2, 0);
    // With a font 14 pixels high, a left-aligned caption wraps from a row height of 28 on and
    // stays on one line at 27.
    if (align & Qt::AlignHCenter)
        painter->drawText(opt.rect, Qt::AlignCenter, text);
    else if (align & Qt::AlignRight)
        painter->drawText(r, Qt::AlignRight | Qt::AlignVCenter, text);
    else // a row made tall enough for two lines wraps its caption
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter
                                 | (r.height() >= 2 * QFontMetrics(opt.font).height() ? Qt::TextWordWrap : 0),
                          text);
    painter->setPen(QColor(0xC6, 0xC3, 0xC6));
    painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    painter->restore();
}

QTreeWidget *MakeFigureTable(QWidget *Parent, const QString &Name, int Columns)
{
    auto *t = new QTreeWidget(Parent);
    t->setObjectName(Name);
    t->setColumnCount(Columns);
    t->setHeaderHidden(true);
    t->setRootIsDecorated(false);
    t->setIndentation(0);
    t->setFrameShape(QFrame::NoFrame);
    t->setFocusPolicy(Qt::NoFocus);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // FigureRowHeight measures the first row and takes it for the rest, which holds because the
    // rows are uniform.
    t->setUniformRowHeights(true);
    t->setItemDelegate(new TFigureCellDelegate(t));
    QPalette pal = t->palette();
    // paint fills the cells from this Base colour.
    pal.setColor(QPalette::Base, Qt::white);
    t->setPalette(pal);
    return t;
}

int FigureRowHeight(QTreeWidget *Tree)
{
    if (Tree->topLevelItemCount() > 0) {
        const int h = Tree->visualItemRect(Tree->topLevelItem(0)).height();
        if (h > 0)
            return h;
    }
    // A font 14 pixels high gives 20.
    return QFontMetrics(Tree->font()).height() + 6;
}
