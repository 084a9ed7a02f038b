#include "Color.h"

#include <iterator>

namespace color {
namespace {

struct Named { const char *name; TColor value; };

// System colours: index and the classic default scheme's value.
constexpr TColor SystemDefaults[] = {
    0xC8D0D4, /* scrollbar */ 0x984E3A, /* background */ 0x6A240A, /* active caption */
    0x808080, /* inactive caption */ 0xC8D0D4, /* menu */ 0xFFFFFF, /* window */
    0x000000, /* window frame */ 0x000000, /* menu text */ 0x000000, /* window text */
    0xFFFFFF, /* caption text */ 0xC8D0D4, /* active border */ 0xC8D0D4, /* inactive border */
    0x808080, /* app workspace */ 0x6A240A, /* highlight */ 0xFFFFFF, /* highlight text */
    0xC8D0D4, /* btn face */ 0x808080, /* btn shadow */ 0x808080, /* gray text */
    0x000000, /* btn text */ 0xC8D0D4, /* inactive caption text */ 0xFFFFFF, /* btn highlight */
    0x404040, /* 3d dk shadow */ 0xC8D0D4, /* 3d light */ 0x000000, /* info text */
    0xE1FFFF, /* info bk */
};

constexpr Named Names[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
    {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
    {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF}, {"clDefault", 0x20000000},
    {"clScrollBar", TColor(0x80000000)}, {"clBackground", TColor(0x80000001)},
    {"clActiveCaption", TColor(0x80000002)}, {"clInactiveCaption", TColor(0x80000003)},
    {"clMenu", TColor(0x80000004)}, {"clWindow", TColor(0x80000005)}, {"clWindowFrame", TColor(0x80000006)},
    {"clMenuText", TColor(0x80000007)}, {"clWindowText", TColor(0x80000008)},
    {"clCaptionText", TColor(0x80000009)}, {"clActiveBorder", TColor(0x8000000A)},
    {"clInactiveBorder", TColor(0x8000000B)}, {"clAppWorkSpace", TColor(0x8000000C)},
    {"clHighlight", TColor(0x8000000D)}, {"clHighlightText", TColor(0x8000000E)},
    {"clBtnFace", TColor(0x8000000F)}, {"clBtnShadow", TColor(0x80000010)}, {"clGrayText", TColor(0x80000011)},
    {"clBtnText", TColor(0x80000012)}, {"clInactiveCaptionText", TColor(0x80000013)},
    {"clBtnHighlight", TColor(0x80000014)}, {"cl3DDkShadow", TColor(0x80000015)},
    {"cl3DLight", TColor(0x80000016)}, {"clInfoText", TColor(0x80000017)}, {"clInfoBk", TColor(0x80000018)},
};

} // namespace

TColor colorToRgb(TColor c)
{
    if (!isSystemColor(c))
        return c;
    const auto index = static_cast<quint32>(c) & 0xFFu;
    return index < std::size(SystemDefaults) ? SystemDefaults[index] : 0;
}

bool identToColor(const QString &ident, TColor &out)
{
    for (const auto &n : Names) {
        if (ident.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            out = n.value;
            return true;
        }
    }
    return false;
}

} // namespace color
