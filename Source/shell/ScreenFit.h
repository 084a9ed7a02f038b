#pragma once
// Windows kept in the settings on another screen: placed back on this one.
#include <QRect>

// Window cut to Area's size where it is larger, then moved as little as needed to lie within Area.
QRect ClampToArea(const QRect &Window, const QRect &Area);
