#include "tvDatetimePicker.h"

#include "DropdownDateTimeUnt.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace {

QColor toQColor(TColor c)
{
    const quint32 rgb = quint32(color::colorToRgb(c));
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

QIcon calendarGlyph()
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.drawRect(1, 2, 11, 10);
    painter.fillRect(1, 2, 12, 3, QColor(0x40, 0x40, 0x40));
    for (int y : {7, 10})
        for (int x : {3, 6, 9})
            painter.drawPoint(x, y);
    return QIcon(pixmap);
}

} // namespace

TLsDatetimePicker::TLsDatetimePicker(QWidget *parent) : QLineEdit(parent)
{
    m_dropButton = addAction(calendarGlyph(), QLineEdit::TrailingPosition);
    m_dropButton->setObjectName(QStringLiteral("DropButton"));
    connect(m_dropButton, &QAction::triggered, this, [this] { DropDown(); });
    connect(this, &QLineEdit::editingFinished, this, [this] { ReadTyped(); });
}

void TLsDatetimePicker::SetDate(TDateTime Value)
{
    setText(Value == 0 ? QString() : jetdate::formatDate(std::floor(Value)));
    if (Value == m_date)
        return;
    m_date = Value;
    if (OnChange)
        OnChange(this);
}

void TLsDatetimePicker::ReadTyped()
{
    TDateTime typed = 0;
    if (jetdate::parseDate(text().trimmed(), typed))
        SetDate(typed);
    else
        setText(m_date == 0 ? QString() : jetdate::formatDate(std::floor(m_date)));
}

void TLsDatetimePicker::DropDown()
{
    TDropdowndate popup(this);
    popup.SetColors(toQColor(CalendarBackColor), toQColor(CalendarBkFontColor), toQColor(CalendarTitleColor),
                    toQColor(CalendarTlFontColor));
    if (!popup.SetCalendarDate(jetdate::toDate(m_date)))
        popup.GoToToday();
    if (popup.ShowBelow(QRect(mapToGlobal(QPoint(0, 0)), size())) == TPopupWindow::mrOk)
        SetDate(popup.ChosenDate());
}

void TLsDatetimePicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        DropDown();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
