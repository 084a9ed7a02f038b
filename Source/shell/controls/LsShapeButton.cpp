/*
 * Draws a button as an unscaled picture and swaps that picture as the mouse enters and leaves.
 * enterEvent saves the current picture before showing the hot one, and leaveEvent puts it back;
 * both leave a down button alone.
 */
#include "LsShapeButton.h"

#include <QPainter>

TLsShapeButton::TLsShapeButton(QWidget *Parent) : QAbstractButton(Parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TLsShapeButton::SetBitmap(const QPixmap &Picture)
{
    m_bitmap = Picture;
    update();
}

QSize TLsShapeButton::sizeHint() const { return m_bitmap.isNull() ? QSize(20, 60) : m_bitmap.size(); }

void TLsShapeButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_bitmap.isNull())
        p.drawPixmap(0, 0, m_bitmap);
}

void TLsShapeButton::enterEvent(QEnterEvent *Event)
{
    if (!Down) {
        SavedPicture = m_bitmap;
        if (!m_hot.isNull())
            SetBitmap(m_hot);
    }
    QAbstractButton::enterEvent(Event);
    if (OnMouseEnter)
        OnMouseEnter();
}

void TLsShapeButton::leaveEvent(QEvent *Event)
{
    if (!Down && !SavedPicture.isNull())
        SetBitmap(SavedPicture);
    QAbstractButton::leaveEvent(Event);
    if (OnMouseLeave)
        OnMouseLeave();
}

bool TLsShapeButton::hitButton(const QPoint &Pos) const
{
    if (m_bitmap.isNull() || !m_bitmap.hasAlphaChannel())
        return rect().contains(Pos);
    const QImage image = m_bitmap.toImage();
    // The button can be larger than its picture, so the position is checked before the pixel is
    // read. An alpha of 1 already takes the click.
    return image.valid(Pos) && qAlpha(image.pixel(Pos)) > 0;
}
