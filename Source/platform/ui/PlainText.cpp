/*
 * Escapes text that looks like markup and returns other text unchanged.
 */
#include "PlainText.h"

#include <QTextDocument>

namespace ui {

QString PlainToolTip(const QString &Text)
{
    return Qt::mightBeRichText(Text) ? Qt::convertFromPlainText(Text, Qt::WhiteSpaceNoWrap) : Text;
}

} // namespace ui
