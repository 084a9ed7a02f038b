#pragma once
// The free-standing calendar of the pages' date buttons: PickDateAt shows it at a screen point,
// PickDateForRect under a screen rectangle; both return the modal result (1 when a day was chosen)
// and on 1 set Day to the chosen day without its time of day.
#include "CalendarPopup.h"

class TMonthDayFm : public TCalendarPopup
{
    Q_OBJECT
public:
    explicit TMonthDayFm(QWidget *parent = nullptr);

    // Where the popup goes for the point (X, Y) on a screen of that size: moved up by its height and
    // font size when it would reach below the screen; moved left when it would leave it on the right.
    static QPoint PlaceAt(int X, int Y, const QSize &Size, int FontPoints, const QSize &Screen);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void TodayPressed() override;
};

int PickDateAt(int X, int Y, TDateTime &Day);
int PickDateForRect(const QRect &Rect, TDateTime &Day);
