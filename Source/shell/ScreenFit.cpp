/*
 * Cuts a rectangle to an area's size, then shifts it inside.
 */
#include "ScreenFit.h"

#include <algorithm>

QRect ClampToArea(const QRect &Window, const QRect &Area)
{
    // Cutting first keeps std::clamp's lower limit from exceeding its upper one.
    QRect r(Window.topLeft(), Window.size().boundedTo(Area.size()));
    r.moveLeft(std::clamp(r.left(), Area.left(), Area.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), Area.top(), Area.bottom() - r.height() + 1));
    return r;
}
