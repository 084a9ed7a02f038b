#pragma once
// Moving and sizing a frameless window the way the system moves and sizes framed ones. The sizing
// codes are the system's: 1 left, 2 right, 3 top, 4 top-left, 5 top-right, 6 bottom, 7 bottom-left,
// 8 bottom-right; 0 is no edge.
#include <Qt>

class QWidget;

// The edges of a sizing code; none for 0 or an unknown code.
Qt::Edges EdgesOfSizingCode(int Code);
// The pointer shape that shows the sizing code (the arrow for 0).
Qt::CursorShape CursorOfSizingCode(int Code);
// Hands the window of Widget to the window system for a move, or for sizing on Code's edges. False
// when the window system does not take it (no window yet, or a platform that cannot).
bool StartSystemMove(QWidget *Widget);
bool StartSystemResize(QWidget *Widget, int Code);
