#include "tvScrollBox.h"

#include <QEvent>
#include <QScrollBar>

TtvScrollBox::TtvScrollBox(QWidget *parent) : QScrollArea(parent) { setFrameShape(QFrame::NoFrame); }

bool TtvScrollBox::focusNextPrevChild(bool next)
{
    // QScrollArea scrolls the new focus widget into view here; keep the position as it was.
    const int v = verticalScrollBar()->value();
    const int h = horizontalScrollBar()->value();
    const bool moved = QWidget::focusNextPrevChild(next);
    verticalScrollBar()->setValue(v);
    horizontalScrollBar()->setValue(h);
    return moved;
}

bool TtvScrollBox::eventFilter(QObject *watched, QEvent *event)
{
    return QScrollArea::eventFilter(watched, event);
}
