#pragma once
// The calculator that the menu, the toolbar and the tools side bar open: the desktop's calculator
// program where one is installed, else a window of the program's own pocket calculator, so that
// every way to the calculator opens one and none of them is a dead end.
#include <QString>

class QWidget;

// Starts Program (empty: none installed); when there is none, or it does not start, shows the
// program's own calculator window over Owner and brings it to the front.
void OpenCalculator(const QString &Program, QWidget *Owner);
// The program's own calculator window while it exists (null before it was first shown).
QWidget *OwnCalculatorWindow();
