/*
 * Runs a calendar popup modally and hands back the chosen day. PickDateAt and PickDateForRect
 * differ only in placement: each creates a popup, passes it to run(), then retires it. A day can
 * be chosen by activating it in the calendar, by key or with the today button.
 */
#include "MonthDay.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <cmath>

namespace {

TCalendarPopup::TLook monthDayLook()
{
    TCalendarPopup::TLook look;
    look.Width = 262;
    look.Height = 164;
    look.TitleHeight = 24;
    look.TitleFontPixels = 12;
    look.TitleColor = QColor(0xEA, 0xEA, 0xEA);
    look.TitleFontColor = Qt::black;
    look.MinYear = 1;
    look.MaxYear = 9999;
    look.PictureArrows = true;
    return look;
}

// PlaceAt is given the primary screen's full size, whereas PickDateForRect uses the work area
// around its rectangle.
QSize screenSize()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

// Shows the popup on Day and gives back the chosen day without its time.
int run(TMonthDayFm &Popup, const QPoint &At, TDateTime &Day)
{
    // A date the calendar does not accept falls back to today.
    if (!Popup.SetCalendarDate(jetdate::toDate(Day)))
        Popup.GoToToday();
    const int result = Popup.ExecAt(At);
    // Any other result leaves the caller's Day untouched. The floor drops the time: 45000.75
    // becomes 45000.
    if (result == TPopupWindow::mrOk)
        Day = std::floor(Popup.ChosenDate());
    return result;
}

} // namespace

TMonthDayFm::TMonthDayFm(QWidget *parent) : TCalendarPopup(monthDayLook(), parent)
{
    setObjectName(QStringLiteral("MonthDayFm"));
    setWindowTitle(QStringLiteral("日历"));
    connect(Calendar(), &QCalendarWidget::activated, this, [this](const QDate &Day) { DayChosen(Day); });
}

QPoint TMonthDayFm::PlaceAt(int X, int Y, const QSize &Size, int FontPoints, const QSize &Screen)
{
    // On a 1024 x 768 screen, a 262 x 164 popup with a 9 point font asked for at (900, 700) goes
    // to (742, 527).
    if (Screen.height() < Y + Size.height())
        Y -= Size.height() + FontPoints;
    if (X + Size.width() > Screen.width()) {
        X = Screen.width() - (Size.width() + 20);
        if (X < 0)
            X = 5;
    }
    return {X, Y};
}

void TMonthDayFm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // Handled before the base class sees the key, so these keys choose the day currently
        // selected.
        DayChosen(CalendarDate());
        return;
    }
    TCalendarPopup::keyPressEvent(event);
}

void TMonthDayFm::TodayPressed()
{
    GoToToday();
    Choose(jetdate::today());
}

// The popups are kept a while after they close: see TPopupWindow::Retire.
int PickDateAt(int X, int Y, TDateTime &Day)
{
    auto *popup = new TMonthDayFm;
    const int result = run(*popup, TMonthDayFm::PlaceAt(X, Y, popup->size(), popup->font().pointSize(), screenSize()), Day);
    // Comes after run(), which still reads the chosen date from the popup.
    TPopupWindow::Retire(popup);
    return result;
}

int PickDateForRect(const QRect &Rect, TDateTime &Day)
{
    auto *popup = new TMonthDayFm;
    const int result = run(*popup, TPopupWindow::PlaceBelow(popup->size(), Rect, TPopupWindow::WorkAreaAt(Rect.center())), Day);
    TPopupWindow::Retire(popup);
    return result;
}
