/*
 * These tests check that a window shape can be cut out of a picture by one transparent colour, and
 * that numeric sizing codes turn into window edges and cursors. The region tests paint a small
 * frame in memory, hand it to RegionFromImage and compare the region with the pixels, so they need
 * no window. The sizing test walks a table of codes and then makes the start calls with a null
 * window.
 */
#include "SystemSizing.h"
#include "WindowRegion.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr QRgb Grey = 0xBCBCBC;

// A 40 x 20 frame whose four 3 x 3 corners hold Corner; the rest is Body.
QImage frameWithCorners(QRgb Body, QRgb Corner)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Body);
    QPainter p(&image);
    // Corners start at 40 - 3 = 37 and 20 - 3 = 17, so the squares end exactly at the frame's
    // edges.
    for (const QPoint at : {QPoint(0, 0), QPoint(37, 0), QPoint(0, 17), QPoint(37, 17)})
        p.fillRect(QRect(at, QSize(3, 3)), QColor::fromRgb(Corner));
    return image;
}

} // namespace

TEST(WindowRegion, PixelsOfTheTransparentColourAreCutAway)
{
    const QImage image = frameWithCorners(0x1E7F10, Grey);
    const QRegion region = RegionFromImage(image, Grey);
    // An RGB32 image reports its pixels with alpha 0xFF, while Grey has none, so the alpha is
    // added before comparing.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(region.contains(QPoint(x, y)), image.pixel(x, y) != (0xFF000000 | Grey)) << x << "," << y;
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, 40, 20));
}

TEST(WindowRegion, WhiteAsTheTransparentColourKeepsEverythingElse)
{
    // The frame of a theme whose transparent colour is white: grey is part of the window then.
    const QImage image = frameWithCorners(Grey, 0xFFFFFF);
    const QRegion region = RegionFromImage(image, 0xFFFFFF);
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(39, 19)));
    EXPECT_TRUE(region.contains(QPoint(3, 0)));
    EXPECT_TRUE(region.contains(QPoint(20, 10)));
    // Alpha plays no part: a half-transparent pixel of another colour stays in.
    QImage argb(2, 1, QImage::Format_ARGB32);
    // The low 24 bits decide: 0x80FFFFFF is white and goes, while 0x00123456 stays despite its
    // zero alpha.
    argb.setPixel(0, 0, 0x80FFFFFF);
    argb.setPixel(1, 0, 0x00123456);
    const QRegion r2 = RegionFromImage(argb, 0xFFFFFF);
    EXPECT_FALSE(r2.contains(QPoint(0, 0)));
    EXPECT_TRUE(r2.contains(QPoint(1, 0)));
    EXPECT_TRUE(RegionFromImage(QImage(), Grey).isEmpty());
}

TEST(SystemSizing, CodesMapToTheirEdgesAndCursors)
{
    struct Case { int code; Qt::Edges edges; Qt::CursorShape cursor; };
    // Codes 0 and 9 lie just outside 1 to 8 and must give no edge and the plain arrow.
    const Case cases[] = {
        {0, {}, Qt::ArrowCursor},
        {1, Qt::LeftEdge, Qt::SizeHorCursor},
        {2, Qt::RightEdge, Qt::SizeHorCursor},
        {3, Qt::TopEdge, Qt::SizeVerCursor},
        {4, Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
        {5, Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor},
        {6, Qt::BottomEdge, Qt::SizeVerCursor},
        {7, Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor},
        {8, Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor},
        {9, {}, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EdgesOfSizingCode(c.code), c.edges) << c.code;
        EXPECT_EQ(CursorOfSizingCode(c.code), c.cursor) << c.code;
    }
    EXPECT_FALSE(StartSystemResize(nullptr, 3));
    EXPECT_FALSE(StartSystemMove(nullptr));
}
