#pragma once
// What the two calendar popups share: one month with a title strip (arrows that step a month and
// repeat while held, the year that opens a spin edit, the month that opens a menu of months), the
// weekday strip, the month's days and a bottom strip with "今天" and today's date.
#include "PopupWindow.h"

#include "JetDate.h"

#include <QDate>
#include <QTimer>

class QCalendarWidget;
class QLabel;
class QMenu;
class QSpinBox;
class QAbstractButton;

// The auto-repeat of a held arrow: the first tick after 400 ms, then one every 100 ms, until
// stopped. Tick is what the timer calls; tests call it themselves instead of waiting.
class TArrowRepeat : public QObject
{
    Q_OBJECT
public:
    static constexpr int FirstDelay = 400;
    static constexpr int RepeatDelay = 100;

    explicit TArrowRepeat(QObject *parent = nullptr);
    // Starts from the first delay; Tag 0 steps forward, 1 backward.
    void Start(int Tag);
    void Stop();
    bool Active() const { return m_timer.isActive(); }
    int Interval() const { return m_timer.interval(); }
    int Tag() const { return m_tag; }
    void Tick();

signals:
    void Step(int Tag);

private:
    QTimer m_timer;
    int m_tag = 0;
};

class TCalendarPopup : public TPopupWindow
{
    Q_OBJECT
public:
    // Which of the two popups: they differ in sizes, colours, the arrows and the year range.
    struct TLook
    {
        int Width, Height;
        int TitleHeight;
        int TitleFontPixels;
        QColor TitleColor, TitleFontColor;
        int MinYear, MaxYear;
        bool PictureArrows; // picture buttons (LsBmpButton1, LsBmpButton2) instead of shape buttons
    };

    TCalendarPopup(const TLook &Look, QWidget *parent = nullptr);

    // The shown date (its day in the calendar); a date outside the year range is refused (false).
    QDate CalendarDate() const;
    bool SetCalendarDate(const QDate &Date);
    // Month and year steps as the calendar does them: a day that the new month lacks becomes its
    // last day. False (nothing moves) when the result leaves the year range.
    bool StepMonths(int Months);
    bool SetMonth(int Month);
    bool SetYear(int Year);
    void GoToToday();

    // The result once it closed with OK.
    TDateTime ChosenDate() const { return m_chosen; }

    TArrowRepeat *Repeat() const { return m_repeat; }
    QMenu *MonthMenu() const { return m_monthMenu; }
    QMenu *FormMenu() const { return m_formMenu; }
    QSpinBox *YearEdit() const { return m_yearEdit; }
    QCalendarWidget *Calendar() const { return m_calendar; }
    // Shows the spin edit over the year with the shown year, focused.
    void ShowYearEdit();
    void HideYearEdit();

    void SetColors(const QColor &Back, const QColor &BackFont, const QColor &Title, const QColor &TitleFont);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // A day was clicked, or "今天" pressed.
    virtual void DayChosen(const QDate &Day);
    virtual void TodayPressed() = 0;
    void Choose(TDateTime Date);

    QWidget *m_title;
    QWidget *m_weekdays;
    QWidget *m_bottom;
    QLabel *m_now;
    QAbstractButton *m_today;

private:
    void ShowMonth();
    void StepByArrow(int Tag, bool Repeating);

    TLook m_look;
    TDateTime m_chosen = 0;
    QCalendarWidget *m_calendar;
    QLabel *m_year;
    QLabel *m_yearSuffix;
    QLabel *m_month;
    QLabel *m_monthSuffix;
    QWidget *m_left;
    QWidget *m_right;
    QSpinBox *m_yearEdit;
    QMenu *m_monthMenu;
    QMenu *m_formMenu;
    TArrowRepeat *m_repeat;
};
