/*
 * Paints a picture through a prepared copy. Each setter stores its value and, when needed, calls
 * PictureChanged, which takes ShownPicture, cuts out the transparent colour, may resize the
 * control and asks for a repaint. paintEvent draws the finished copy, while DestRect works out the
 * placement anew from the control's current size.
 */
#include "LsImage.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>

TLsImage::TLsImage(QWidget *parent) : QWidget(parent)
{
    resize(105, 105);
}

void TLsImage::SetPicture(const QPixmap &Picture)
{
    m_picture = Picture;
    PictureChanged();
}

void TLsImage::SetCenter(bool Value)
{
    if (m_center != Value) {
        m_center = Value;
        PictureChanged();
    }
}

void TLsImage::SetStretch(bool Value)
{
    if (m_stretch != Value) {
        m_stretch = Value;
        PictureChanged();
    }
}

void TLsImage::SetProportional(bool Value)
{
    if (m_proportional != Value) {
        m_proportional = Value;
        PictureChanged();
    }
}

void TLsImage::SetTransparent(bool Value)
{
    if (m_transparent != Value) {
        m_transparent = Value;
        PictureChanged();
    }
}

void TLsImage::SetAutoSize(bool Value)
{
    if (m_autoSize != Value) {
        m_autoSize = Value;
        PictureChanged();
    }
}

void TLsImage::SetStretchIsTiled(bool Value)
{
    if (m_stretchIsTiled == Value)
        return;
    m_stretchIsTiled = Value;
    // Tiling only matters while the picture is stretched.
    if (m_stretch)
        PictureChanged();
}

void TLsImage::PictureChanged()
{
    const QPixmap shown = ShownPicture();
    m_drawn = shown;
    if (m_transparent && !shown.isNull()) {
        const QImage image = shown.toImage();
        // The key is read from the picture itself: in a 20 x 10 picture it is pixel (0, 9). The
        // null test above keeps the row from becoming -1.
        const QRgb key = image.pixel(0, image.height() - 1);
        m_drawn.setMask(QBitmap::fromImage(image.createMaskFromColor(key, Qt::MaskInColor)));
    }
    if (m_autoSize && !shown.isNull() && shown.width() > 0 && shown.height() > 0) {
        resize(shown.size());
        // Makes a surrounding layout ask sizeHint again.
        updateGeometry();
    }
    update();
}

QRect TLsImage::DestRect() const
{
    const QPixmap shown = ShownPicture();
    int w = shown.width();
    int h = shown.height();
    const int cw = width();
    const int ch = height();
    // Proportional alone only shrinks a picture that is too large; together with Stretch it also
    // enlarges a small one.
    if (m_stretch || (m_proportional && (w > cw || h > ch))) {
        if (m_proportional && w > 0 && h > 0) {
            const double aspect = double(w) / double(h);
            if (w > h) {
                w = cw;
                h = int(cw / aspect);
                // Fitting one side can overflow the other. A 300 x 200 picture in a 100 x 50
                // control first becomes 100 x 66, then 75 x 50.
                if (h > ch) {
                    h = ch;
                    w = int(ch * aspect);
                }
            } else {
                h = ch;
                w = int(ch * aspect);
                if (w > cw) {
                    w = cw;
                    h = int(cw / aspect);
                }
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    QRect r(0, 0, w, h);
    // The offset is negative for an unscaled picture larger than the control, which crops it
    // equally on both sides.
    if (m_center)
        r.translate((cw - w) / 2, (ch - h) / 2);
    return r;
}

QSize TLsImage::sizeHint() const
{
    const QPixmap shown = ShownPicture();
    if (m_autoSize && !shown.isNull())
        return shown.size();
    return size();
}

void TLsImage::paintEvent(QPaintEvent *)
{
    if (m_drawn.isNull() || m_drawn.width() == 0 || m_drawn.height() == 0)
        return;
    QPainter p(this);
    // Tiling fills the whole client area, so Center and Proportional have no effect here.
    if (m_stretch && m_stretchIsTiled) {
        // Rows from the top, each from the left; the last row and column are clipped.
        p.drawTiledPixmap(rect(), m_drawn);
        return;
    }
    p.drawPixmap(DestRect(), m_drawn);
}
