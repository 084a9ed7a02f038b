#include "WindowRegion.h"

#include <QList>
#include <QRect>

QRegion RegionFromImage(const QImage &Image, QRgb Transparent)
{
    if (Image.isNull())
        return {};
    const QImage rgb = Image.convertToFormat(QImage::Format_RGB32);
    const QRgb clear = Transparent & 0x00FFFFFFu;
    QList<QRect> runs;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        int x = 0;
        while (x < rgb.width()) {
            while (x < rgb.width() && (line[x] & 0x00FFFFFFu) == clear)
                ++x;
            const int start = x;
            while (x < rgb.width() && (line[x] & 0x00FFFFFFu) != clear)
                ++x;
            if (x > start)
                runs.append(QRect(start, y, x - start, 1));
        }
    }
    // One-pixel rows in top-to-bottom, left-to-right order without overlap: setRects takes them as
    // they are, which keeps a large frame quick.
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}
