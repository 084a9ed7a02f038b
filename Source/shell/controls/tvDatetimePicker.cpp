/*
 * Keeps a date in two forms, the text in the edit and the day count in m_date, and brings them
 * back together. Callers and the calendar go through SetDate, which writes both; typing changes
 * only the text until editing finishes and ReadTyped parses it. Date() looks at the text first, so
 * what a caller reads agrees with what the user sees.
 */
#include "tvDatetimePicker.h"

#include "DropdownDateTimeUnt.h"

#include <QAction>
#include <QKeyEvent>
#include <QPointer>
#include <QPainter>

#include <cmath>

namespace {

// A TColor holds red in its lowest byte, so 0x000000FF becomes QColor(255, 0, 0).
QColor datetimePickerToQColor(TColor c)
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
    // A one-pixel pen makes the outline one pixel larger than its size, x 1 to 12 and y 2 to 12,
    // so the bar across its top is filled 12 wide rather than 11.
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
    // The text is written even when the value is unchanged, which replaces an invalid entry left
    // in the edit. 45000.75 shows day 45000 while m_date keeps the .75.
    setText(Value == 0 ? QString() : jetdate::formatDate(std::floor(Value)));
    if (Value == m_date)
        return;
    m_date = Value;
    if (OnChange)
        OnChange(this);
}

TDateTime TLsDatetimePicker::Date() const
{
    const QString shown = text().trimmed();
    if (shown.isEmpty())
        return 0;
    if (m_date != 0 && shown == jetdate::formatDate(std::floor(m_date)))
        return m_date; // with its time of day
    TDateTime typed = 0;
    return jetdate::parseDate(shown, typed) ? typed : 0;
}

void TLsDatetimePicker::ReadTyped()
{
    // A text that is no date stays as typed (Date() is 0 meanwhile), so that the window refuses it
    // by name instead of saving the date the picker had before.
    TDateTime typed = 0;
    if (!jetdate::parseDate(text().trimmed(), typed))
        return;
    // With m_date at 45000.75, typing day 45000 again only tidies the text; SetDate(45000) would
    // drop the .75 and fire OnChange.
    if (std::floor(typed) == std::floor(m_date))
        setText(jetdate::formatDate(std::floor(m_date))); // the same day keeps its time of day
    else
        SetDate(typed);
}

void TLsDatetimePicker::DropDown()
{
    // Kept a while after it closes: see TPopupWindow::Retire.
    auto *popup = new TDropdowndate(this);
    popup->SetColors(datetimePickerToQColor(CalendarBackColor), datetimePickerToQColor(CalendarBkFontColor), datetimePickerToQColor(CalendarTitleColor),
                     datetimePickerToQColor(CalendarTlFontColor));
    if (!popup->SetCalendarDate(jetdate::toDate(m_date)))
        popup->GoToToday();
    // ShowBelow returns once the popup has closed, and the picker may be destroyed meanwhile. The
    // popup is its child and goes with it, so neither may be touched before self is checked.
    const QPointer<TLsDatetimePicker> self(this);
    const bool chosen = popup->ShowBelow(QRect(mapToGlobal(QPoint(0, 0)), size())) == TPopupWindow::mrOk;
    if (!self)
        return; // gone with the picker
    const TDateTime day = popup->ChosenDate();
    TPopupWindow::Retire(popup);
    if (chosen)
        SetDate(day);
}

void TLsDatetimePicker::keyPressEvent(QKeyEvent *event)
{
    // Both keys stop here, so the edit does not act on them as well.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        DropDown();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
