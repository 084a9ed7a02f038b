#include "WrapRowLayout.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <utility>

TWrapRowLayout::TWrapRowLayout(QWidget *parent) : QHBoxLayout(parent) {}

TWrapRowLayout *TWrapRowLayout::Install(QWidget *Owner)
{
    auto *old = qobject_cast<QBoxLayout *>(Owner->layout());
    if (!old)
        return new TWrapRowLayout(Owner);
    const QMargins margins = old->contentsMargins();
    QList<std::pair<QLayoutItem *, int>> items;
    while (old->count() > 0) {
        const int stretch = old->stretch(0);
        items.append({old->takeAt(0), stretch});
    }
    delete old;
    auto *row = new TWrapRowLayout(Owner);
    row->setContentsMargins(margins);
    for (const auto &[item, stretch] : items) {
        row->addItem(item);
        row->setStretch(row->count() - 1, stretch);
    }
    return row;
}

QList<TWrapRowLayout::Unit> TWrapRowLayout::units() const
{
    QList<Unit> out;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        QWidget *w = item->widget();
        if (!w && !item->spacerItem())
            continue;
        if (w && w->isHidden())
            continue;
        if (item->spacerItem()) {
            // A fixed gap belongs to the pair before it; a stretch only matters on one line.
            if (!out.isEmpty() && !(item->expandingDirections() & Qt::Horizontal))
                out.last().Width += item->sizeHint().width();
            continue;
        }
        const QSize hint = item->sizeHint();
        if (!out.isEmpty() && !out.last().Items.isEmpty() && !qobject_cast<QLabel *>(w)
            && qobject_cast<QLabel *>(out.last().Items.last()->widget())) {
            out.last().Items << item;
            out.last().Width += spacing() + hint.width();
            out.last().Height = std::max(out.last().Height, hint.height());
            continue;
        }
        out.append(Unit{{item}, hint.width(), hint.height()});
    }
    return out;
}

int TWrapRowLayout::oneLineWidth(const QList<Unit> &Units) const
{
    const QMargins m = contentsMargins();
    int width = m.left() + m.right();
    for (const Unit &u : Units)
        width += u.Width;
    return width + spacing() * std::max<qsizetype>(0, Units.size() - 1);
}

int TWrapRowLayout::wrap(const QList<Unit> &Units, int Width, QList<QPoint> *Places) const
{
    const QMargins m = contentsMargins();
    const int gap = std::max(spacing(), 6);
    int x = m.left(), y = m.top(), lineHeight = 0;
    for (const Unit &u : Units) {
        if (x > m.left() && x + u.Width > Width - m.right()) {
            x = m.left();
            y += lineHeight + 2;
            lineHeight = 0;
        }
        if (Places)
            *Places << QPoint(x, y);
        x += u.Width + gap;
        lineHeight = std::max(lineHeight, u.Height);
    }
    return y + lineHeight + m.bottom();
}

bool TWrapRowLayout::hasHeightForWidth() const { return true; }

int TWrapRowLayout::heightForWidth(int Width) const
{
    const QList<Unit> list = units();
    if (oneLineWidth(list) <= Width)
        return QHBoxLayout::sizeHint().height();
    return wrap(list, Width, nullptr);
}

QSize TWrapRowLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    int widest = 0;
    for (const Unit &u : units())
        widest = std::max(widest, u.Width);
    return {widest + m.left() + m.right(), QHBoxLayout::minimumSize().height()};
}

void TWrapRowLayout::setGeometry(const QRect &Rect)
{
    const QList<Unit> list = units();
    if (oneLineWidth(list) <= Rect.width()) {
        QHBoxLayout::setGeometry(Rect);
        return;
    }
    QLayout::setGeometry(Rect);
    QList<QPoint> places;
    wrap(list, Rect.width(), &places);
    for (int i = 0; i < list.size(); ++i) {
        int x = Rect.left() + places[i].x();
        const int y = Rect.top() + places[i].y();
        for (QLayoutItem *item : list[i].Items) {
            const QSize hint = item->sizeHint();
            item->setGeometry(QRect(x, y + (list[i].Height - hint.height()) / 2, hint.width(), hint.height()));
            x += hint.width() + spacing();
        }
    }
}
