/*
 * Translates numeric sizing codes into Qt edges and cursor shapes, and starts system moves or
 * resizes on the top-level window around a given widget. Both start functions report false when
 * there is nothing to act on.
 */
#include "SystemSizing.h"

#include <QWidget>
#include <QWindow>

Qt::Edges EdgesOfSizingCode(int Code)
{
    switch (Code) {
    case 1: return Qt::LeftEdge;
    case 2: return Qt::RightEdge;
    case 3: return Qt::TopEdge;
    case 4: return Qt::TopEdge | Qt::LeftEdge;
    case 5: return Qt::TopEdge | Qt::RightEdge;
    case 6: return Qt::BottomEdge;
    case 7: return Qt::BottomEdge | Qt::LeftEdge;
    case 8: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

Qt::CursorShape CursorOfSizingCode(int Code)
{
    switch (Code) {
    case 1:
    case 2: return Qt::SizeHorCursor;
    case 3:
    case 6: return Qt::SizeVerCursor;
    // Opposite corners share a diagonal, so 4 and 8 get one shape, 5 and 7 the other.
    case 4:
    case 8: return Qt::SizeFDiagCursor;
    case 5:
    case 7: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

namespace {

QWindow *windowOf(QWidget *Widget)
{
    if (!Widget)
        return nullptr;
    QWidget *top = Widget->window();
    // The handle is null until the top-level widget has its native window, so callers check it.
    return top ? top->windowHandle() : nullptr;
}

} // namespace

bool StartSystemMove(QWidget *Widget)
{
    QWindow *window = windowOf(Widget);
    return window && window->startSystemMove();
}

bool StartSystemResize(QWidget *Widget, int Code)
{
    const Qt::Edges edges = EdgesOfSizingCode(Code);
    QWindow *window = windowOf(Widget);
    // A code without edges, such as 0, stops here before any resize is requested.
    return edges && window && window->startSystemResize(edges);
}
