#include "PluginMsg.h"

namespace plugmsg {
namespace {
Hook g_hook;
}

void SetHook(Hook H) { g_hook = std::move(H); }

QMessageBox::StandardButton Show(QWidget *Parent, const QString &Text, const QString &Caption, QMessageBox::Icon Icon,
                                 QMessageBox::StandardButtons Buttons)
{
    if (g_hook)
        return g_hook(Parent, Text, Caption, Icon, Buttons);
    QMessageBox box(Icon, Caption, Text, Buttons, Parent);
    // Texts of the bank's pages and the names it gives are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace plugmsg
