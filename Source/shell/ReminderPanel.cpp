#include "ReminderPanel.h"

#include "ToolbarStrip.h"

#include <QPainter>
#include <QStyleOptionToolButton>

namespace {

// The two pictures, drawn once.
const QIcon &glyph(int Image)
{
    static QHash<int, QIcon> drawn;
    auto it = drawn.find(Image);
    if (it == drawn.end())
        it = drawn.insert(Image, StatusGlyph(Image));
    return *it;
}

} // namespace

TReminderPanel::TReminderPanel(QWidget *Parent) : QToolButton(Parent)
{
    // The picture that sizes the panel; a blink draws the other one in its place.
    setIcon(glyph(m_image));
}

void TReminderPanel::SetLook(int Image, const QColor &Colour)
{
    if (Image == m_image && Colour == m_colour)
        return;
    m_image = Image;
    m_colour = Colour;
    update();
}

void TReminderPanel::paintEvent(QPaintEvent *)
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.icon = glyph(m_image);
    if (m_colour.isValid())
        option.palette.setColor(QPalette::ButtonText, m_colour);
    QPainter painter(this);
    const bool resting = !(option.state & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On | QStyle::State_HasFocus));
    if (!resting) {
        style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
        return;
    }
    // A blink copies the look it drew before: no caption is laid out and drawn again.
    const quint64 key = quint64(quint32(m_image)) << 32 | (m_colour.isValid() ? m_colour.rgba() : 0);
    QPixmap &look = m_looks[key];
    const qreal ratio = devicePixelRatioF();
    if (look.isNull() || look.devicePixelRatio() != ratio) {
        look = QPixmap(size() * ratio);
        look.setDevicePixelRatio(ratio);
        look.fill(Qt::transparent);
        QPainter onLook(&look);
        style()->drawComplexControl(QStyle::CC_ToolButton, &option, &onLook, this);
    }
    painter.drawPixmap(0, 0, look);
}

void TReminderPanel::changeEvent(QEvent *Event)
{
    // What the looks were drawn with changed: they are drawn again when next shown.
    switch (Event->type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::LanguageChange:
    case QEvent::LayoutDirectionChange:
        m_looks.clear();
        break;
    default:
        break;
    }
    QToolButton::changeEvent(Event);
}

void TReminderPanel::resizeEvent(QResizeEvent *Event)
{
    m_looks.clear();
    QToolButton::resizeEvent(Event);
}
