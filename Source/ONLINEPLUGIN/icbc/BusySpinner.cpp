#include "BusySpinner.h"

#include <QPainter>

namespace {
// One turn a second.
constexpr int StepMs = 1000 / TBusySpinner::Spokes;
} // namespace

TBusySpinner::TBusySpinner(QWidget *Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(StepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % Spokes;
        update();
    });
}

void TBusySpinner::Play()
{
    if (!m_timer.isActive())
        m_timer.start();
}

void TBusySpinner::Stop()
{
    m_timer.stop();
    m_frame = 0;
    update();
}

void TBusySpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const QColor color = palette().color(QPalette::Highlight);
    QPen pen(color, qMax<qreal>(1.5, side / 9.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < Spokes; ++i) {
        // The spoke of the frame is the brightest; those behind it fade. At rest all are pale.
        const int behind = (m_frame - i + Spokes) % Spokes;
        QColor c = color;
        c.setAlphaF(Playing() ? 1.0 - 0.8 * behind / Spokes : 0.35);
        pen.setColor(c);
        p.setPen(pen);
        p.save();
        p.rotate(360.0 * i / Spokes);
        p.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.44));
        p.restore();
    }
}
