#include "ReminderPanel.h"

#include "ToolbarStrip.h"

#include <QHash>
#include <QStyleOptionToolButton>
#include <QStylePainter>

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
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.icon = glyph(m_image);
    if (m_colour.isValid())
        option.palette.setColor(QPalette::ButtonText, m_colour);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
