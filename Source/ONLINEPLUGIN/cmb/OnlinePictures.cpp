/*
 * Paints pictures from shapes and text, scaled to the size asked for, and animates one of them.
 * The drawing helpers work on a caller's painter, and BannerPicture and FlagFrame combine them
 * into a new pixmap. TFlagAnimation keeps a frame number and a timer: each tick hands the next
 * number to showFrame, which stores it and puts a freshly painted FlagFrame on the label. The
 * helpers leave their own pen and brush set on the painter, so whatever is drawn next must choose
 * its own.
 */
#include "OnlinePictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace {

const QColor BankRed(0xa3, 0x1f, 0x24);
const QColor DeepRed(0x6e, 0x10, 0x14);

// A closed lock centred at Centre, Height high.
void drawLock(QPainter &P, const QPointF &Centre, qreal Height, const QColor &Body, const QColor &Shackle)
{
    const qreal w = Height * 0.8, bodyH = Height * 0.55;
    const QRectF body(Centre.x() - w / 2, Centre.y() + Height / 2 - bodyH, w, bodyH);
    QPen pen(Shackle, std::max<qreal>(1.5, Height / 8));
    P.setPen(pen);
    P.setBrush(Qt::NoBrush);
    // The arc's box is 0.75 of Height, so its middle lies 0.125 of Height above Centre while the
    // body starts 0.05 above it; the two straight lines close that gap.
    const QRectF arc(Centre.x() - w * 0.32, Centre.y() - Height / 2, w * 0.64, Height * 0.75);
    // Qt counts angles in sixteenths of a degree, so this is the upper half of the ellipse.
    P.drawArc(arc, 0, 180 * 16);
    P.drawLine(QPointF(arc.left(), arc.center().y()), QPointF(arc.left(), body.top()));
    P.drawLine(QPointF(arc.right(), arc.center().y()), QPointF(arc.right(), body.top()));
    P.setPen(Qt::NoPen);
    P.setBrush(Body);
    P.drawRoundedRect(body, Height / 10, Height / 10);
    // The keyhole takes the shackle's colour and shows only where that differs from the body's.
    P.setBrush(Shackle);
    P.drawEllipse(QPointF(body.center().x(), body.center().y() - bodyH * 0.08), bodyH * 0.13, bodyH * 0.13);
    P.drawRect(QRectF(body.center().x() - bodyH * 0.05, body.center().y(), bodyH * 0.1, bodyH * 0.25));
}

void drawComputer(QPainter &P, const QRectF &Box)
{
    P.setPen(QPen(QColor(0x40, 0x40, 0x48), 1.2));
    P.setBrush(QColor(0xd8, 0xe8, 0xf8));
    const QRectF screen(Box.left(), Box.top(), Box.width(), Box.height() * 0.7);
    P.drawRoundedRect(screen, 2, 2);
    P.setBrush(QColor(0x40, 0x40, 0x48));
    P.drawRect(QRectF(Box.center().x() - Box.width() * 0.08, screen.bottom(), Box.width() * 0.16, Box.height() * 0.15));
    P.drawRect(QRectF(Box.left() + Box.width() * 0.2, Box.bottom() - Box.height() * 0.12, Box.width() * 0.6, Box.height() * 0.12));
}

void drawBank(QPainter &P, const QRectF &Box)
{
    P.setPen(Qt::NoPen);
    P.setBrush(BankRed);
    QPainterPath roof;
    roof.moveTo(Box.left(), Box.top() + Box.height() * 0.3);
    roof.lineTo(Box.center().x(), Box.top());
    roof.lineTo(Box.right(), Box.top() + Box.height() * 0.3);
    roof.closeSubpath();
    P.drawPath(roof);
    const qreal columnTop = Box.top() + Box.height() * 0.36, columnBottom = Box.bottom() - Box.height() * 0.14;
    const qreal step = Box.width() / 4;
    // Each column fills the middle 0.4 of its quarter: in a box 40 wide, the first runs from 3 to
    // 7.
    for (int i = 0; i < 4; ++i)
        P.drawRect(QRectF(Box.left() + step * i + step * 0.3, columnTop, step * 0.4, columnBottom - columnTop));
    P.drawRect(QRectF(Box.left(), Box.bottom() - Box.height() * 0.12, Box.width(), Box.height() * 0.12));
}

} // namespace

namespace cmb {

QPixmap BannerPicture(const QSize &Size)
{
    QPixmap pixmap(Size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(QPointF(0, 0), QSizeF(Size));
    QLinearGradient fill(all.topLeft(), all.topRight());
    fill.setColorAt(0, DeepRed);
    fill.setColorAt(0.55, BankRed);
    fill.setColorAt(1, QColor(0xc8, 0x3a, 0x3e));
    p.fillRect(all, fill);
    // Light stripes to the right, under the second title.
    p.setPen(QPen(QColor(255, 255, 255, 28), 6));
    // The stripes lean right by the banner's height, and their ends lie 2 pixels outside it so
    // that the line caps stay out of sight.
    for (qreal x = all.width() * 0.62; x < all.width() + all.height(); x += 16)
        p.drawLine(QPointF(x, all.bottom() + 2), QPointF(x + all.height(), all.top() - 2));
    // The emblem: a white disc with the lock.
    const qreal d = all.height() - 8;
    // The disc keeps 4 pixels free above and below and 8 at the left. At height 48, d is 40, the
    // centre is at x 28 and the title starts at 58.
    const QPointF centre(8 + d / 2, all.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, d / 2, d / 2);
    drawLock(p, centre, d * 0.62, BankRed, BankRed);
    // The titles.
    QFont title = p.font();
    title.setPixelSize(int(all.height() * 0.45));
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    const QRectF text(centre.x() + d / 2 + 10, 0, all.width() * 0.6, all.height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("招商银行 · 网上银行数据下载"));
    QFont small = p.font();
    small.setBold(false);
    small.setPixelSize(int(all.height() * 0.32));
    p.setFont(small);
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(all.adjusted(0, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("网银直联 · 文件导入"));
    return pixmap;
}

QPixmap FlagFrame(int Index, const QSize &Size)
{
    QPixmap pixmap(Size);
    // A new pixmap's content is undefined, and the drawing below does not cover all of it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = Size.height(), w = Size.width();
    const qreal iconH = h * 0.6, iconW = iconH * 1.1, baseY = h - iconH - 2;
    const QRectF computer(2, baseY, iconW, iconH), bank(w - iconW - 2, baseY, iconW, iconH);
    drawComputer(p, computer);
    drawBank(p, bank);
    // The line of dots between the two, one packet lit at a time.
    const qreal left = computer.right() + 5, right = bank.left() - 5, y = computer.center().y();
    const int dots = 7;
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again: -1 gives the last frame.
    const int frame = ((Index % FlagFrameCount) + FlagFrameCount) % FlagFrameCount;
    // Maps the first frame to dot 0 and the last to dot 6; the division needs FlagFrameCount to be
    // above 1.
    const qreal travelled = qreal(frame) / (FlagFrameCount - 1) * (dots - 1);
    for (int i = 0; i < dots; ++i) {
        const qreal x = left + (right - left) * i / (dots - 1);
        // Brightness fades to nothing one dot away. At travelled 2.5, dots 2 and 3 both get 0.5
        // and a radius of 2.25, so the light glides rather than jumps.
        const qreal near = std::max<qreal>(0, 1 - std::abs(travelled - i));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0.55 + 0.45 * near, 0.55 - 0.3 * near, 0.55 - 0.3 * near));
        const qreal r = 1.5 + 1.5 * near;
        p.drawEllipse(QPointF(x, y), r, r);
    }
    drawLock(p, QPointF((left + right) / 2, h * 0.22), h * 0.38, QColor(0xd0, 0x9a, 0x1e), QColor(0x80, 0x5a, 0x10));
    return pixmap;
}

} // namespace cmb

TFlagAnimation::TFlagAnimation(QWidget *Parent) : QLabel(Parent), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("amFlag"));
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] { showFrame((m_frame + 1) % cmb::FlagFrameCount); });
    showFrame(0);
}

void TFlagAnimation::Play() { m_timer->start(); }

void TFlagAnimation::Stop()
{
    // The timer stops before the first frame is put back, leaving the picture at rest where the
    // next Play begins.
    m_timer->stop();
    showFrame(0);
}

bool TFlagAnimation::Playing() const { return m_timer->isActive(); }

void TFlagAnimation::resizeEvent(QResizeEvent *Event)
{
    QLabel::resizeEvent(Event);
    // Repaints the current frame at the new size without advancing it.
    showFrame(m_frame);
}

void TFlagAnimation::showFrame(int Index)
{
    // Stored even when the label has no area to paint, so the count goes on and the next resize
    // shows the right frame.
    m_frame = Index;
    if (!size().isEmpty())
        setPixmap(cmb::FlagFrame(Index, size()));
}
