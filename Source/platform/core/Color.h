#pragma once
// Colours as the settings and themes store them: a TColor is 0x00bbggrr; values with the top bit set
// name a system colour (0x80000000 | index).
#include <QString>
#include <QtGlobal>

using TColor = qint32;

namespace color {

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;

inline bool isSystemColor(TColor c) { return (static_cast<quint32>(c) & 0xFF000000u) == 0x80000000u; }
// The RGB value (0x00bbggrr) of a colour; a system colour takes the classic default of its index.
TColor colorToRgb(TColor c);
// "clRed" and the other standard and system colour identifiers; false when the name is not one.
bool identToColor(const QString &ident, TColor &out);

} // namespace color
