/*
 * Checks how a picture control and the button built on it paint and react, by rendering them to an
 * image and comparing pixels. Small pixmaps serve as pictures, hover and mouse events are sent
 * straight to the widget, and renderOf supplies the image to examine. The button tests give each
 * state a colour of its own, so one pixel tells which picture is drawn: blue for normal, green for
 * hot, red for down. Opaque black is expected wherever the picture leaves the control uncovered.
 */
#include "LsBmpButton.h"
#include "LsImage.h"
#include "ShellFixture.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace ls_image_test {

using namespace shelltest;

namespace {

// QImage::pixel returns the alpha in the top byte and the comparisons take in all 32 bits, so the
// constants must be opaque.
constexpr QRgb Red = 0xFFFF0000, Blue = 0xFF0000FF, Green = 0xFF00FF00, White = 0xFFFFFFFF;

QPixmap solid(int W, int H, QRgb Colour)
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Colour);
    return QPixmap::fromImage(image);
}

// A 16 x 16 tile: red in its top-left pixel, blue elsewhere.
QPixmap markedTile()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Blue);
    image.setPixel(0, 0, Red);
    return QPixmap::fromImage(image);
}

// Adds one for each exact match; a pixel blended by scaling does not count.
int count(const QImage &Image, QRgb Colour)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += Image.pixel(x, y) == Colour;
    return n;
}

void enter(QWidget *W)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(W, &e);
}
void leave(QWidget *W)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(W, &e);
}
void press(QWidget *W, QEvent::Type Type)
{
    // While the left button goes down it counts as held; at the release no button is.
    QMouseEvent e(Type, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                  Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &e);
}

// One pixel is enough, as the button tests use pictures of a single colour.
QRgb shown(TLsImage *Image) { return renderOf(Image).pixel(1, 1); }

} // namespace

TEST(LsImage, AStretchedTiledPictureRepeatsFromTheTopLeft)
{
    TLsImage image;
    EXPECT_EQ(image.size(), QSize(105, 105));
    image.resize(100, 30);
    image.SetPicture(markedTile());
    image.SetStretch(true);
    image.SetStretchIsTiled(true);
    QImage drawn = renderOf(&image);
    // Seven columns (the last cut at 100) and two rows (the second cut at 30).
    EXPECT_EQ(count(drawn, Red), 14);
    // The marks must lie at x = 0, 16 ... 96 and y = 0, 16. With the total of 14 checked above, no
    // red can be anywhere else.
    for (int col = 0; col < 7; ++col)
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(drawn.pixel(col * 16, row * 16), Red) << col << "," << row;
    // In the last tile this is pixel (99 - 96, 29 - 16) = (3, 13), which is blue.
    EXPECT_EQ(drawn.pixel(99, 29), Blue);

    // Without tiling the one picture is stretched over the control.
    image.SetStretchIsTiled(false);
    // The one red pixel now grows to about 100/16 by 30/16, some 12 pixels, well under the bound
    // of 28 below.
    drawn = renderOf(&image);
    EXPECT_EQ(drawn.pixel(16, 16), Blue);
    EXPECT_EQ(drawn.pixel(0, 0), Red);
    EXPECT_EQ(drawn.pixel(99, 29), Blue);
    EXPECT_LT(count(drawn, Red), 14 * 2);
    EXPECT_EQ(image.DestRect(), QRect(0, 0, 100, 30));
}

TEST(LsImage, TilingCountsOnlyWhileStretched)
{
    TLsImage image;
    image.resize(100, 30);
    image.SetPicture(markedTile());
    image.SetStretchIsTiled(true);
    const QImage drawn = renderOf(&image);
    EXPECT_EQ(count(drawn, Red), 1); // drawn once, at its own size
    EXPECT_EQ(drawn.pixel(20, 20), 0xFF000000u);
}

TEST(LsImage, AProportionalPictureKeepsItsShapeAndCentres)
{
    TLsImage image;
    image.resize(100, 100);
    image.SetPicture(solid(200, 100, Green));
    image.SetProportional(true);
    // The smaller factor wins: min(100/200, 100/100) = 0.5 gives 100 x 50, at the top while
    // centring is off.
    EXPECT_EQ(image.DestRect(), QRect(0, 0, 100, 50));
    QImage drawn = renderOf(&image);
    EXPECT_EQ(drawn.pixel(50, 25), Green);
    EXPECT_EQ(drawn.pixel(50, 75), 0xFF000000u);
    EXPECT_EQ(count(drawn, Green), 100 * 50);

    image.SetCenter(true);
    // The spare height is halved: (100 - 50) / 2 = 25.
    EXPECT_EQ(image.DestRect(), QRect(0, 25, 100, 50));
    drawn = renderOf(&image);
    EXPECT_EQ(drawn.pixel(50, 10), 0xFF000000u);
    EXPECT_EQ(drawn.pixel(50, 50), Green);

    // A smaller picture is not blown up unless stretched.
    image.SetPicture(solid(40, 20, Green));
    // Its own size, centred: (100 - 40) / 2 = 30 and (100 - 20) / 2 = 40.
    EXPECT_EQ(image.DestRect(), QRect(30, 40, 40, 20));
    image.SetStretch(true);
    // Stretching allows enlargement, still in proportion: min(100/40, 100/20) = 2.5 gives 100 x
    // 50.
    EXPECT_EQ(image.DestRect(), QRect(0, 25, 100, 50));
}

TEST(LsImage, TransparentLeavesOutTheBottomLeftColour)
{
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(White);
    // The bottom-left pixel (0, 9) stays white, so white is the colour left out and the red dot
    // remains.
    picture.setPixel(5, 5, Red);
    TLsImage image;
    image.resize(10, 10);
    image.SetPicture(QPixmap::fromImage(picture));
    image.SetTransparent(true);
    const QImage drawn = renderOf(&image);
    EXPECT_EQ(drawn.pixel(5, 5), Red);
    EXPECT_EQ(drawn.pixel(1, 1), 0xFF000000u);
}

TEST(LsBmpButton, WithoutAHotPictureHoverChangesNothing)
{
    TLsBmpButton button;
    button.SetPicture(solid(12, 12, Blue));
    EXPECT_EQ(button.size(), QSize(12, 12)); // sized to its picture
    int entered = 0, left = 0;
    QObject::connect(&button, &TLsBmpButton::mouseEntered, [&] { ++entered; });
    QObject::connect(&button, &TLsBmpButton::mouseLeft, [&] { ++left; });
    enter(&button);
    EXPECT_EQ(shown(&button), Blue);
    leave(&button);
    EXPECT_EQ(shown(&button), Blue);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
}

TEST(LsBmpButton, AStickyButtonStaysDownUntilSetUp)
{
    TLsBmpButton button;
    button.SetPicture(solid(12, 12, Blue));
    button.SetHotPicture(solid(12, 12, Green));
    button.SetDownPicture(solid(12, 12, Red));
    button.SetAllowDown(true);
    int clicks = 0;
    QObject::connect(&button, &TLsBmpButton::clicked, [&] { ++clicks; });

    enter(&button);
    EXPECT_EQ(shown(&button), Green);
    press(&button, QEvent::MouseButtonPress);
    EXPECT_EQ(shown(&button), Red);
    press(&button, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks, 1);
    leave(&button);
    EXPECT_TRUE(button.Down());
    EXPECT_EQ(shown(&button), Red);
    enter(&button); // down: no hot picture
    EXPECT_EQ(shown(&button), Red);

    // The last event was an enter, yet coming up shows the normal picture, not the hot one.
    button.SetDown(false);
    EXPECT_FALSE(button.Down());
    EXPECT_EQ(shown(&button), Blue);
    button.SetDown(true);
    EXPECT_EQ(shown(&button), Red);
}

TEST(LsBmpButton, APlainButtonShowsDownUntilThePointerLeaves)
{
    TLsBmpButton button;
    button.SetPicture(solid(12, 12, Blue));
    button.SetHotPicture(solid(12, 12, Green));
    button.SetDownPicture(solid(12, 12, Red));
    enter(&button);
    press(&button, QEvent::MouseButtonPress);
    press(&button, QEvent::MouseButtonRelease);
    // The release alone does not bring the normal picture back; the leave event does.
    EXPECT_EQ(shown(&button), Red);
    leave(&button);
    EXPECT_EQ(shown(&button), Blue);
    EXPECT_FALSE(button.Down());
    // SetDown on a plain button keeps its picture.
    button.SetDown(true);
    EXPECT_EQ(shown(&button), Blue);
}

TEST(LsBmpButton, APressedButtonWithoutAHotPictureStillComesBackUp)
{
    TLsBmpButton button;
    button.SetPicture(solid(12, 12, Blue));
    button.SetDownPicture(solid(12, 12, Red));
    // No enter event comes first, so leaving has to undo the down picture without any hover before
    // it.
    press(&button, QEvent::MouseButtonPress);
    EXPECT_EQ(shown(&button), Red);
    leave(&button);
    EXPECT_EQ(shown(&button), Blue);
    press(&button, QEvent::MouseButtonPress); // and can be pressed again
    EXPECT_EQ(shown(&button), Red);
}
} // namespace ls_image_test
