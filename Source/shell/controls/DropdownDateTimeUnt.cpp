/*
 * Supplies the fixed look that the TCalendarPopup constructor takes, with shape arrows instead of
 * pictures, and fills in the pure virtual TodayPressed by passing the current moment to Choose.
 */
#include "DropdownDateTimeUnt.h"

namespace {
TCalendarPopup::TLook dropdownLook()
{
    TCalendarPopup::TLook look;
    look.Width = 262;
    look.Height = 178;
    look.TitleHeight = 24;
    look.TitleFontPixels = 15;
    look.TitleColor = QColor(129, 176, 129);
    look.TitleFontColor = Qt::white;
    look.MinYear = 1899;
    look.MaxYear = 3000;
    look.PictureArrows = false;
    return look;
}
} // namespace

TDropdowndate::TDropdowndate(QWidget *parent) : TCalendarPopup(dropdownLook(), parent)
{
    setObjectName(QStringLiteral("Dropdowndate"));
}

void TDropdowndate::TodayPressed() { Choose(jetdate::now()); }
