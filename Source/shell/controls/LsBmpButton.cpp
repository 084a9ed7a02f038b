#include "LsBmpButton.h"

#include <QEnterEvent>
#include <QMouseEvent>

TLsBmpButton::TLsBmpButton(QWidget *parent) : TLsImage(parent)
{
    SetAutoSize(true);
}

void TLsBmpButton::SetHotPicture(const QPixmap &Picture)
{
    m_hot = Picture;
    PictureChanged();
}

void TLsBmpButton::SetDownPicture(const QPixmap &Picture)
{
    m_downPicture = Picture;
    PictureChanged();
}

QPixmap TLsBmpButton::ShownPicture() const
{
    switch (m_shown) {
    case Shown::Hot: return m_hot;
    case Shown::Down: return m_downPicture;
    default: return Picture();
    }
}

void TLsBmpButton::Show(Shown State)
{
    if (m_shown != State) {
        m_shown = State;
        PictureChanged();
    }
}

void TLsBmpButton::SetDown(bool Value)
{
    if (m_down == Value)
        return;
    m_down = Value;
    if (!m_allowDown)
        return;
    if (m_down && !m_downPicture.isNull())
        Show(Shown::Down);
    else if (!m_down)
        Show(Shown::Normal);
}

void TLsBmpButton::enterEvent(QEnterEvent *event)
{
    if (!m_down && !m_hot.isNull())
        Show(Shown::Hot);
    TLsImage::enterEvent(event);
    emit mouseEntered();
}

void TLsBmpButton::leaveEvent(QEvent *event)
{
    // A sticky button that is down stays down. A plain button that was pressed goes back to its
    // normal picture even without a hot picture, so that it never stays drawn pressed.
    if (!m_down || !m_allowDown) {
        if (!m_hot.isNull() || m_shown == Shown::Down) {
            m_down = false;
            m_pressed = false;
            Show(Shown::Normal);
        }
    }
    TLsImage::leaveEvent(event);
    emit mouseLeft();
}

void TLsBmpButton::mousePressEvent(QMouseEvent *event)
{
    if (!m_down && !m_downPicture.isNull()) {
        Show(Shown::Down);
        m_down = true;
        m_pressed = true;
    }
    event->accept();
}

void TLsBmpButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A plain button keeps its down picture until the pointer leaves it.
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
