/*
 * Builds the button strip of the goods dialogs and shows their refusal messages.
 */
#include "PracDlgKit.h"

#include "tvUtils.h"

#include <QPushButton>

namespace registers::pracdlg {

void AddButtons(QWidget *Dialog, QWidget *Panel, int Top, QPushButton *&SaveNew, QPushButton *&SaveExit,
                QPushButton *&Cancel, QPushButton *&Help)
{
    Q_UNUSED(Dialog);
    auto button = [Panel, Top](const char *Name, const QString &Text, int Index) {
        auto *b = new QPushButton(Text, Panel);
        b->setObjectName(QLatin1String(Name));
        // The step of 104 is a width of 96 plus a gap of 8, so the buttons start at 10, 114, 218
        // and 322, and the strip ends at 418.
        b->setGeometry(10 + Index * 104, Top, 96, 26);
        // The buttons keep their own captions.
        b->setProperty("Tag", 1);
        return b;
    };
    SaveNew = button("btnSaveNew", QStringLiteral("保存并新添"), 0);
    SaveExit = button("btnSaveExit", QStringLiteral("保存并退出"), 1);
    Cancel = button("btnCancel", QStringLiteral("取消并退出"), 2);
    Help = button("btnHelp", QStringLiteral("帮助"), 3);
}

// The fixed false lets a validating method show the message, move the focus and fail in a single
// return statement.
bool Refuse(const QString &Text, QWidget *Focus)
{
    ShowMsgBox(Text);
    if (Focus)
        Focus->setFocus();
    return false;
}

} // namespace registers::pracdlg
