// The month calendar: the cell arithmetic of a month, moving between months, clicks on days of a
// neighbouring month, the note icon and how the cells look.
#include "CnCalendar.h"
#include "tvCalendar.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tvcalendar_test {
namespace {

class TvCalendarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cal.TodaySource = [this] { return today; };
        cal.resize(7 * 60 + 6, 7 * 40 + 6);
        cal.SetCalendarDate(QDate(2024, 3, 15));
    }
    QDate today{2024, 3, 15};
    TtvCalendar cal;
};

TEST_F(TvCalendarTest, OffsetRowsAndCellsOfAMonth)
{
    const struct
    {
        int y, m;
        int offset, rows;
        const char *firstCell, *lastCell;
    } months[] = {
        {2009, 2, 1, 6, "1", "+7"},    // day 1 a Sunday, 28 days: March 1-7 in the fifth day row
        {2024, 9, 1, 6, "1", "+5"},    // day 1 a Sunday, 30 days
        {2024, 6, -5, 7, "-26", "+6"}, // day 1 a Saturday, 30 days: six days of May, seven rows
        {2024, 3, -4, 7, "-25", "+6"}, // day 1 a Friday, 31 days: seven rows
        {2023, 4, -5, 7, "-26", "+6"}, // day 1 a Saturday
        {2024, 1, 0, 6, "-31", "+3"}, // day 1 a Monday
    };
    for (const auto &mo : months) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(mo.y).arg(mo.m).toStdString());
        cal.SetCalendarDate(QDate(mo.y, mo.m, 1));
        EXPECT_EQ(cal.MonthOffset(), mo.offset);
        EXPECT_EQ(cal.RowCount(), mo.rows);
        EXPECT_EQ(cal.Count(), 7 * (mo.rows - 1));
        EXPECT_EQ(cal.GetCellText(0, 1), QString::fromLatin1(mo.firstCell));
        EXPECT_EQ(cal.GetCellText(6, mo.rows - 1), QString::fromLatin1(mo.lastCell));
        // Every cell's date is the day after the one before it.
        for (int i = 1; i < cal.Count(); ++i)
            ASSERT_EQ(cal.DateOfIndex(i), cal.DateOfIndex(i - 1) + 1) << i;
        EXPECT_EQ(jetdate::toDate(cal.DateOfIndex(1 - mo.offset)), QDate(mo.y, mo.m, 1));
    }
    // February 2009: no day of January before it when day 1 is a Sunday and the week starts on one.
    cal.SetCalendarDate(QDate(2009, 2, 1));
    EXPECT_EQ(cal.RowCount(), 6);
    EXPECT_EQ(cal.GetCellText(0, 1), QStringLiteral("1"));
    EXPECT_EQ(cal.CellQDate(0, 5), QDate(2009, 3, 1));
    EXPECT_EQ(cal.CellQDate(6, 5), QDate(2009, 3, 7));
    EXPECT_EQ(cal.CellDate(3, 0), 0);
    // The same month starting on Monday.
    cal.SetStartOfWeek(1);
    EXPECT_EQ(cal.MonthOffset(), -5);
    EXPECT_EQ(cal.CellQDate(6, 1), QDate(2009, 2, 1));
}

TEST_F(TvCalendarTest, ASundayFirstShowsNoDayBeforeASaturdayFirstSix)
{
    cal.SetCalendarDate(QDate(2024, 9, 10)); // 2024-09-01 is a Sunday
    EXPECT_EQ(cal.MonthOffset(), 1);
    EXPECT_EQ(cal.CellQDate(0, 1), QDate(2024, 9, 1));
    cal.SetCalendarDate(QDate(2024, 6, 10)); // 2024-06-01 is a Saturday
    EXPECT_EQ(cal.MonthOffset(), -5);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(cal.CellQDate(c, 1).month(), 5) << c;
    EXPECT_EQ(cal.CellQDate(6, 1), QDate(2024, 6, 1));
}

TEST_F(TvCalendarTest, MovingBetweenMonths)
{
    QSignalSpy months(&cal, &TtvCalendar::OnMonthChange);
    cal.SetCalendarDate(QDate(2023, 1, 31));
    cal.NextMonth();
    EXPECT_EQ(cal.CalendarQDate(), QDate(2023, 2, 28));
    cal.SetCalendarDate(QDate(2024, 1, 31));
    cal.NextMonth();
    EXPECT_EQ(cal.CalendarQDate(), QDate(2024, 2, 29));
    cal.SetCalendarDate(QDate(2024, 12, 20));
    cal.NextMonth();
    EXPECT_EQ(cal.CalendarQDate(), QDate(2025, 1, 20));
    cal.PrevMonth();
    EXPECT_EQ(cal.CalendarQDate(), QDate(2024, 12, 20));
    cal.SetCalendarDate(QDate(2024, 3, 31));
    cal.PrevMonth();
    EXPECT_EQ(cal.CalendarQDate(), QDate(2024, 2, 29));
    EXPECT_EQ(months.count(), 9);
    cal.SetCalendarDate(QDate(2024, 2, 3)); // same month: no month change
    EXPECT_EQ(months.count(), 9);
    // Writers that are ignored.
    cal.SetMonth(13);
    cal.SetMonth(0);
    cal.SetDay(30);
    cal.SetYear(0);
    EXPECT_EQ(cal.CalendarQDate(), QDate(2024, 2, 3));
    cal.SetDay(29);
    EXPECT_EQ(cal.CalendarQDate(), QDate(2024, 2, 29));
}

TEST_F(TvCalendarTest, AClickOnADayOfTheNextMonthKeepsTheMonthShown)
{
    cal.SetCalendarDate(QDate(2009, 2, 10));
    QSignalSpy changes(&cal, &TtvCalendar::OnChange);
    const QRect r = cal.CellRect(2, 5); // March 3
    QTest::mouseClick(&cal, Qt::LeftButton, {}, r.center());
    EXPECT_EQ(cal.CalendarQDate(), QDate(2009, 3, 3));
    EXPECT_EQ(cal.Month(), 2);
    EXPECT_EQ(cal.Year(), 2009);
    EXPECT_GE(changes.count(), 1);
    // A right click selects the day too; a click on the weekday row selects nothing.
    QTest::mouseClick(&cal, Qt::RightButton, {}, cal.CellRect(4, 1).center());
    EXPECT_EQ(cal.CalendarQDate(), QDate(2009, 2, 5));
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.CellRect(4, 0).center());
    EXPECT_EQ(cal.CalendarQDate(), QDate(2009, 2, 5));
    // Keys move the chosen day.
    cal.setFocus();
    QTest::keyClick(&cal, Qt::Key_Right);
    EXPECT_EQ(cal.CalendarQDate(), QDate(2009, 2, 6));
    QTest::keyClick(&cal, Qt::Key_Down);
    EXPECT_EQ(cal.CalendarQDate(), QDate(2009, 2, 13));
    cal.ReadOnly = true;
    QTest::keyClick(&cal, Qt::Key_Down);
    EXPECT_EQ(cal.CalendarQDate(), QDate(2009, 2, 13));
}

TEST_F(TvCalendarTest, TheNoteIconOpensItsNoteAndCellContentKeepsTheNote)
{
    QPixmap icon(18, 18);
    icon.fill(Qt::yellow);
    cal.NoteGlyph = icon;
    cal.SetCalendarDate(QDate(2024, 3, 15));
    const int index = 15 - cal.MonthOffset(); // March 16
    cal.SetCellNote(index, 42);
    cal.AddCellLine(index, QStringLiteral("买菜"), 0);
    cal.SetCellLines(index, {QStringLiteral("还款"), QStringLiteral("交费")}, {255, -0x808080});
    const int col = index % 7, row = index / 7 + 1;
    QStringList lines;
    cal.GetCellLines(col, row, lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("还款"), QStringLiteral("交费")}));
    EXPECT_EQ(cal.GetCellNote(col, row), QStringLiteral("买菜"));
    // Indexes outside the day rows are ignored; ScheduleAt outside gives the first item.
    cal.AddCellLine(-1, QStringLiteral("x"), 0);
    cal.AddCellLine(cal.Count(), QStringLiteral("x"), 0);
    EXPECT_EQ(&cal.ScheduleAt(9, 9), &cal.ScheduleAt(0, 1));

    QSignalSpy notes(&cal, &TtvCalendar::OnShowNote);
    const QRect cell = cal.CellRect(col, row);
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cell.center() - QPoint(0, 10)); // not on the icon
    EXPECT_EQ(notes.count(), 0);
    const QRect iconArea = cal.IconRect(cell);
    QTest::mouseClick(&cal, Qt::LeftButton, {}, iconArea.center());
    ASSERT_EQ(notes.count(), 1);
    EXPECT_EQ(notes.at(0).at(0).toInt(), 42);
    auto moveTo = [this](const QPoint &Pos) {
        QMouseEvent move(QEvent::MouseMove, Pos, cal.mapToGlobal(Pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&cal, &move);
    };
    moveTo(iconArea.center());
    EXPECT_TRUE(cal.ShowIconHint());
    moveTo(cell.center() - QPoint(0, 10));
    EXPECT_FALSE(cal.ShowIconHint());
    // A new month clears the cells.
    cal.NextMonth();
    EXPECT_EQ(cal.ScheduleAt(col, row).NoteID, -1);
    EXPECT_TRUE(cal.ScheduleAt(col, row).Lines.isEmpty());
}

// Pixels of a cell: today's red frame only inside its own month, lunar text only in 1901-2050.
TEST_F(TvCalendarTest, TodayFrameAndLunarTextOnlyWhereTheyBelong)
{
    cal.show();
    QApplication::processEvents();
    auto redPixels = [this](const QDate &Day) {
        const QImage img = cal.grab().toImage();
        int count = 0;
        for (int r = 1; r < cal.RowCount(); ++r)
            for (int c = 0; c < 7; ++c)
                if (cal.CellQDate(c, r) == Day) {
                    const QRect rect = cal.CellRect(c, r);
                    for (int x = rect.left(); x <= rect.right(); ++x)
                        if (img.pixelColor(x, rect.top()) == QColor(Qt::red))
                            ++count;
                }
        return count;
    };
    today = QDate(2024, 3, 1);
    cal.SetCalendarDate(QDate(2024, 3, 10));
    EXPECT_GT(redPixels(today), 20);
    cal.SetCalendarDate(QDate(2024, 2, 10)); // March 1 shown as a day of the next month
    EXPECT_EQ(redPixels(today), 0);

    // A cell's top-left corner holds the lunar text: none for 1900 and 2051.
    auto inkAtLeft = [this](const QDate &Day) {
        const QImage img = cal.grab().toImage();
        for (int r = 1; r < cal.RowCount(); ++r)
            for (int c = 0; c < 7; ++c)
                if (cal.CellQDate(c, r) == Day) {
                    const QRect rect = cal.CellRect(c, r);
                    const QColor bg = img.pixelColor(rect.left() + 1, rect.bottom() - 6);
                    int ink = 0;
                    for (int x = rect.left() + 2; x < rect.left() + 28; ++x)
                        for (int y = rect.top() + 3; y < rect.top() + 15; ++y)
                            if (img.pixelColor(x, y) != bg)
                                ++ink;
                    return ink;
                }
        return -1;
    };
    cal.SetCalendarDate(QDate(1900, 12, 10));
    EXPECT_EQ(inkAtLeft(QDate(1900, 12, 12)), 0);
    cal.SetCalendarDate(QDate(2051, 1, 10));
    EXPECT_EQ(inkAtLeft(QDate(2051, 1, 12)), 0);
    cal.SetCalendarDate(QDate(2050, 12, 10));
    EXPECT_GT(inkAtLeft(QDate(2050, 12, 12)), 0);

    const QString dir = qEnvironmentVariable("LARKSPEND_SHOT_DIR");
    if (!dir.isEmpty()) {
        cal.SetCalendarDate(QDate(2024, 2, 10));
        cal.grab().save(QDir(dir).filePath(QStringLiteral("tvCalendar.png")));
    }
    cal.hide();
}

} // namespace
} // namespace tvcalendar_test
