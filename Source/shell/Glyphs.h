#pragma once
// The glyphs of the dialogs' standard buttons, compiled into the program (data/pictures): a name
// here without its picture does not build.
#include <QPixmap>
#include <QString>

inline const QString IMG_HELP = QStringLiteral("IMG_HELP");
inline const QString IMG_OK = QStringLiteral("IMG_OK");
inline const QString IMG_CANCEL = QStringLiteral("IMG_CANCEL");
inline const QString IMG_SAVE = QStringLiteral("IMG_SAVE");
inline const QString IMG_SAVENEW = QStringLiteral("IMG_SAVENEW");
// The exit question's picture (48 x 48).
inline const QString IMG_BACKUP = QStringLiteral("IMG_BACKUP");

// The glyph of that name; a null picture for a name the program does not carry.
QPixmap ButtonGlyph(const QString &Name);
