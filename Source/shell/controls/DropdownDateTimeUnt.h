#pragma once
// The calendar popup of the date picker: a day click chooses that day, "今天" the current date and
// time; the year runs from 1899 to 3000.
#include "CalendarPopup.h"

class TDropdowndate : public TCalendarPopup
{
    Q_OBJECT
public:
    explicit TDropdowndate(QWidget *parent = nullptr);

protected:
    void TodayPressed() override;
};
