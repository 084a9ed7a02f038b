#pragma once
// What the household-goods catalogue dialogs share: their button strip and their refusals.
#include <QString>

class QPushButton;
class QWidget;

namespace registers::pracdlg {

constexpr int ButtonStripWidth = 4 * 96 + 3 * 8;

// "保存并新添", "保存并退出", "取消并退出" and "帮助" in one row at Top of Panel.
void AddButtons(QWidget *Dialog, QWidget *Panel, int Top, QPushButton *&SaveNew, QPushButton *&SaveExit,
                QPushButton *&Cancel, QPushButton *&Help);
// The warning box with Text, the focus on Focus; always false.
bool Refuse(const QString &Text, QWidget *Focus);

} // namespace registers::pracdlg
