#pragma once
// The month calendar: a row of weekday names above five or six rows of day cells, each showing the
// day, its lunar day or solar term, coloured schedule lines and a note. Painted by itself; the cell
// arithmetic (offset, rows, cell <-> date) works without painting.
#include "JetDate.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

// The content of one day cell. A line's colour is a blue-green-red value (0 black, 255 red); a negative value draws
// the line struck out in the colour of its absolute value. With a note (NoteID >= 1) line 0 is the
// note's text and no schedule line.
struct TScheduleItem
{
    QStringList Lines;
    QList<int> Colors;
    int NoteID = -1;
    void Clear()
    {
        Lines.clear();
        Colors.clear();
        NoteID = -1;
    }
};

class TtvCalendar : public QWidget
{
    Q_OBJECT
public:
    explicit TtvCalendar(QWidget *parent = nullptr);

    // The date last chosen, and the month shown (its day the chosen day within it).
    TDateTime CalendarDate() const { return jetdate::fromDate(FCalendarDate); }
    QDate CalendarQDate() const { return FCalendarDate; }
    QDate DisplayDate() const { return FDisplayDate; }
    void SetCalendarDate(TDateTime Value);
    void SetCalendarDate(const QDate &Value);
    int Day() const { return FDisplayDate.day(); }
    int Month() const { return FDisplayDate.month(); }
    int Year() const { return FDisplayDate.year(); }
    void SetDay(int Value);
    void SetMonth(int Value);
    void SetYear(int Value);
    bool UseCurrentDate() const { return FUseCurrentDate; }
    void SetUseCurrentDate(bool Value);
    int StartOfWeek() const { return FStartOfWeek; }
    void SetStartOfWeek(int Value);
    bool ReadOnly = false;
    bool ShowIconHint() const { return FShowIconHint; }

    // Grid geometry: row 0 holds the weekday names.
    int RowCount() const { return FRowCount; }
    int Count() const { return 7 * (FRowCount - 1); }
    int MonthOffset() const { return FMonthOffset; }
    int DefaultColWidth() const { return FColWidth; }
    int DefaultRowHeight() const { return FRowHeight; }
    int GridLineWidth() const { return 1; }
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    QRect CellRect(int ACol, int ARow) const;

    virtual int DaysPerMonth(int AYear, int AMonth) const;
    int DaysThisMonth() const { return DaysPerMonth(Year(), Month()); }
    virtual void UpdateCalendar();
    void PrevMonth() { ChangeMonth(-1); }
    void NextMonth() { ChangeMonth(+1); }

    QString GetCellText(int ACol, int ARow) const;
    TDateTime CellDate(int ACol, int ARow) const;
    QDate CellQDate(int ACol, int ARow) const;
    TDateTime DateOfIndex(int Index) const { return CellDate(Index % 7, Index / 7 + 1); }
    // False (and -1, -1) outside the grid.
    bool MouseToCell(int X, int Y, int &ACol, int &ARow) const;
    // Moves the current cell as a click or a key does (refused on row 0, while read-only or while
    // the mouse is held), then runs Click.
    bool SelectCell(int ACol, int ARow);

    void ClearSchedules();
    void AddCellLine(int Index, const QString &Text, int Color);
    void SetCellLines(int Index, const QStringList &Lines, const QList<int> &Colors);
    void SetCellNote(int Index, int NoteID);
    void GetCellLines(int ACol, int ARow, QStringList &Lines) const;
    QString GetCellNote(int ACol, int ARow) const;
    const TScheduleItem &ScheduleAt(int ACol, int ARow) const;

    QPixmap NoteGlyph;
    QColor HeaderColor{0x9C, 0x92, 0x7B};
    QColor CellColor{0xFF, 0xFB, 0xF7};
    QColor CellColor2{0xF7, 0xEB, 0xD6};
    QColor HighlightColor{Qt::white};
    QColor TodayColor{0xDE, 0xEB, 0xEF};
    QColor LineColor{0xAD, 0x96, 0x63};
    // Where today is; the tests set it.
    std::function<QDate()> TodaySource;

    // The icon's area within a cell, and whether it fits at all.
    bool IconFits() const;
    QRect IconRect(const QRect &Cell) const;

signals:
    void OnChange();
    void OnMonthChange();
    void OnShowNote(int NoteID);
    void OnClick();
    void OnDblClick(const QPoint &Pos);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    virtual void Click();
    virtual void Change() { emit OnChange(); }
    virtual void MonthChange();

private:
    void ChangeMonth(int Delta);
    bool validIndex(int Index) const;
    QDate today() const;
    void drawDayCell(QPainter &p, int ACol, int ARow, const QRect &r);
    void drawHeaderCell(QPainter &p, int ACol, const QRect &r);
    void drawFocus(QPainter &p, const QRect &r);

    QDate FCalendarDate;
    QDate FDisplayDate;
    int FMonthOffset = 1;
    int FRowCount = 7;
    int FColWidth = 64;
    int FRowHeight = 24;
    int FCol = 0;
    int FRow = 1;
    int FStartOfWeek = 0;
    bool FUseCurrentDate = true;
    bool FUpdating = false;
    bool FMouseHeld = false;
    bool FShowIconHint = false;
    QPoint FLastPress{-1, -1};
    std::array<TScheduleItem, 42> FItems;
};
