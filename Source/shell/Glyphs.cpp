#include "Glyphs.h"

#include "ThemeUI.h"

QPixmap ButtonGlyph(const QString &Name)
{
    RegisterBuiltInPictures();
    return QPixmap(QStringLiteral(":/glyphs/") + Name);
}
