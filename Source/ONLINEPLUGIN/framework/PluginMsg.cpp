#include "PluginMsg.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>

#include <utility>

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
    for (const auto &[button, caption] : {std::pair{QMessageBox::Ok, u"确定"}, {QMessageBox::Cancel, u"取消"},
                                          {QMessageBox::Yes, u"是"}, {QMessageBox::No, u"否"},
                                          {QMessageBox::Retry, u"重试"}, {QMessageBox::Abort, u"退出"}})
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromUtf16(caption));
    // A window manager cuts a title wider than its window ("Tovrin L... Brellan版"): the box takes the
    // width of the whole caption in a title bar's larger, bold face, beside its icon and buttons.
    QFont title = box.font();
    title.setBold(true);
    if (title.pointSizeF() > 0)
        title.setPointSizeF(title.pointSizeF() * 1.25);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(QFontMetrics(title).horizontalAdvance(Caption) + 160, 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return QMessageBox::StandardButton(box.exec());
}

} // namespace plugmsg
