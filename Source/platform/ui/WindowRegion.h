#pragma once
// Window regions cut from pictures: the skinned frames are drawn into a picture of the window's size
// and every pixel that is not the frame's transparent colour belongs to the window.
#include <QImage>
#include <QRegion>
#include <QRgb>

// The union of every maximal run, row by row, of pixels whose colour (alpha ignored) is not
// Transparent. An empty image gives an empty region.
QRegion RegionFromImage(const QImage &Image, QRgb Transparent);
