#include "DropdownDateTimeUnt.h"
#include "MonthDay.h"
#include "PopupDriver.h"
#include "tvDatetimePicker.h"

#include "JetDate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace date_picker_test {

using namespace shelltest;

namespace {

TDateTime day(int Y, int M, int D) { return jetdate::encodeDate(Y, M, D); }
QString shown(TCalendarPopup *Popup) { return Popup->CalendarDate().toString(QStringLiteral("yyyy-MM-dd")); }

class DatePicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(300, 80);
        picker = new TLsDatetimePicker(&window);
        picker->setObjectName(QStringLiteral("dtpDate"));
        picker->setGeometry(20, 20, 160, 22);
        picker->OnChange = [this](QObject *) { ++changes; };
    }
    QWidget window;
    TLsDatetimePicker *picker = nullptr;
    int changes = 0;
};

// ------------------------------------------------------------------------------------------------
// Month, year and the arrows, on both popups

struct CalendarCase
{
    const char *name;
    QString start;
    std::function<void(TCalendarPopup *)> act;
    QString after;
};

class CalendarSteps : public ::testing::TestWithParam<CalendarCase>
{
};

void chooseMonth(TCalendarPopup *Popup, int Month)
{
    for (QAction *action : Popup->MonthMenu()->actions())
        if (action->data().toInt() == Month)
            action->trigger();
}

void typeYear(TCalendarPopup *Popup, const QString &Year)
{
    QLabel *label = Popup->findChild<QLabel *>(QStringLiteral("Labelyear"));
    QTest::mouseClick(label, Qt::LeftButton);
    QSpinBox *edit = Popup->YearEdit();
    EXPECT_FALSE(edit->isHidden());
    EXPECT_EQ(edit->value(), Popup->CalendarDate().year());
    edit->selectAll();
    QTest::keyClicks(edit, Year);
}

TEST_P(CalendarSteps, MoveTheShownDate)
{
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        std::unique_ptr<TCalendarPopup> popup;
        if (kind == 0)
            popup = std::make_unique<TDropdowndate>();
        else
            popup = std::make_unique<TMonthDayFm>();
        ASSERT_TRUE(popup->SetCalendarDate(QDate::fromString(GetParam().start, Qt::ISODate)));
        GetParam().act(popup.get());
        EXPECT_EQ(shown(popup.get()), GetParam().after);
        EXPECT_EQ(popup->findChild<QLabel *>(QStringLiteral("Labelm"))->text(),
                  QString::number(popup->CalendarDate().month()));
        EXPECT_EQ(popup->findChild<QLabel *>(QStringLiteral("Labelyear"))->text(),
                  QString::number(popup->CalendarDate().year()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    DatePicker, CalendarSteps,
    ::testing::Values(
        CalendarCase{"MonthMenu", QStringLiteral("2005-11-15"), [](TCalendarPopup *p) { chooseMonth(p, 3); },
                     QStringLiteral("2005-03-15")},
        CalendarCase{"MonthMenuShortMonth", QStringLiteral("2005-01-31"), [](TCalendarPopup *p) { chooseMonth(p, 2); },
                     QStringLiteral("2005-02-28")},
        CalendarCase{"YearEdit", QStringLiteral("2005-11-15"), [](TCalendarPopup *p) { typeYear(p, QStringLiteral("2010")); },
                     QStringLiteral("2010-11-15")},
        CalendarCase{"LeapDayToCommonYear", QStringLiteral("2008-02-29"),
                     [](TCalendarPopup *p) { typeYear(p, QStringLiteral("2009")); }, QStringLiteral("2009-02-28")},
        CalendarCase{"GoToToday", QStringLiteral("2005-11-15"),
                     [](TCalendarPopup *p) { p->FormMenu()->actions().at(0)->trigger(); },
                     QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))},
        CalendarCase{"RightArrowClick", QStringLiteral("2005-12-15"),
                     [](TCalendarPopup *p) {
                         QWidget *right = p->findChild<QWidget *>(QStringLiteral("RzShapeButton1"));
                         if (!right)
                             right = p->findChild<QWidget *>(QStringLiteral("LsBmpButton2"));
                         QTest::mouseClick(right, Qt::LeftButton);
                     },
                     QStringLiteral("2006-01-15")},
        CalendarCase{"LeftArrowClick", QStringLiteral("2005-03-31"),
                     [](TCalendarPopup *p) {
                         QWidget *left = p->findChild<QWidget *>(QStringLiteral("RzShapeButton2"));
                         if (!left)
                             left = p->findChild<QWidget *>(QStringLiteral("LsBmpButton1"));
                         QTest::mouseClick(left, Qt::LeftButton);
                     },
                     QStringLiteral("2005-02-28")}),
    [](const ::testing::TestParamInfo<CalendarCase> &info) { return std::string(info.param.name); });

TEST(CalendarPopups, YearLimits)
{
    TDropdowndate picker;
    EXPECT_EQ(picker.YearEdit()->minimum(), 1899);
    EXPECT_EQ(picker.YearEdit()->maximum(), 3000);
    EXPECT_FALSE(picker.SetCalendarDate(QDate(1898, 12, 31)));
    EXPECT_FALSE(picker.SetCalendarDate(QDate(3001, 1, 1)));
    ASSERT_TRUE(picker.SetCalendarDate(QDate(3000, 12, 15)));
    EXPECT_FALSE(picker.StepMonths(1)) << "past the last year";
    EXPECT_EQ(picker.CalendarDate(), QDate(3000, 12, 15));

    TMonthDayFm pages;
    EXPECT_EQ(pages.YearEdit()->minimum(), 1);
    EXPECT_EQ(pages.YearEdit()->maximum(), 9999);
    EXPECT_TRUE(pages.SetCalendarDate(QDate(1, 1, 1)));
    EXPECT_TRUE(pages.SetYear(9999));
    EXPECT_EQ(pages.CalendarDate(), QDate(9999, 1, 1));
}

TEST(CalendarPopups, AHeldArrowRepeatsAfter400ThenEvery100Ms)
{
    TDropdowndate popup;
    popup.SetCalendarDate(QDate(2005, 1, 10));
    QWidget *right = popup.findChild<QWidget *>(QStringLiteral("RzShapeButton1"));
    ASSERT_NE(right, nullptr);
    TArrowRepeat *repeat = popup.Repeat();
    QTest::mousePress(right, Qt::LeftButton);
    EXPECT_TRUE(repeat->Active());
    EXPECT_EQ(repeat->Interval(), 400);
    EXPECT_EQ(popup.CalendarDate(), QDate(2005, 1, 10)) << "nothing before the first tick";
    repeat->Tick(); // 400 ms
    EXPECT_EQ(popup.CalendarDate(), QDate(2005, 2, 10));
    EXPECT_EQ(repeat->Interval(), 100);
    for (int i = 0; i < 6; ++i) // 500 .. 1000 ms
        repeat->Tick();
    EXPECT_EQ(popup.CalendarDate(), QDate(2005, 8, 10));
    QTest::mouseRelease(right, Qt::LeftButton);
    EXPECT_FALSE(repeat->Active());
    EXPECT_EQ(popup.CalendarDate(), QDate(2005, 9, 10)) << "and the click on release";
    repeat->Tick();
    EXPECT_EQ(popup.CalendarDate(), QDate(2005, 9, 10)) << "stopped";

    // The left arrow of the pages' calendar steps back; a repeat that leaves the range stops.
    TMonthDayFm pages;
    pages.SetCalendarDate(QDate(1, 2, 1));
    QWidget *left = pages.findChild<QWidget *>(QStringLiteral("LsBmpButton1"));
    QTest::mousePress(left, Qt::LeftButton);
    pages.Repeat()->Tick();
    EXPECT_EQ(pages.CalendarDate(), QDate(1, 1, 1));
    pages.Repeat()->Tick();
    EXPECT_FALSE(pages.Repeat()->Active());
    EXPECT_EQ(pages.CalendarDate(), QDate(1, 1, 1));
}

// ------------------------------------------------------------------------------------------------
// The picker

TEST_F(DatePicker, ADayClickSetsTheDateAndEscLeavesIt)
{
    picker->SetDate(day(2005, 11, 15));
    changes = 0;
    QString start;
    whenPopup<TDropdowndate>([&](TDropdowndate *popup) {
        ASSERT_NE(popup, nullptr);
        start = shown(popup);
        shot(popup, QStringLiteral("Dropdowndate"));
        emit popup->Calendar()->clicked(QDate(2005, 11, 20));
    });
    picker->DropButton()->trigger();
    EXPECT_EQ(start, QStringLiteral("2005-11-15"));
    EXPECT_EQ(picker->Date(), day(2005, 11, 20));
    EXPECT_EQ(picker->text(), QStringLiteral("2005-11-20"));
    EXPECT_EQ(changes, 1);

    whenPopup<TDropdowndate>([&](TDropdowndate *popup) {
        ASSERT_NE(popup, nullptr);
        popup->StepMonths(2);
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    picker->DropDown();
    EXPECT_EQ(picker->Date(), day(2005, 11, 20));
    EXPECT_EQ(changes, 1);
}

TEST_F(DatePicker, TodayGivesNowWithItsTime)
{
    picker->SetDate(day(2005, 11, 15));
    const TDateTime before = jetdate::now();
    whenPopup<TDropdowndate>([&](TDropdowndate *popup) {
        ASSERT_NE(popup, nullptr);
        popup->findChild<QAbstractButton *>(QStringLiteral("SpeedButton1"))->click();
    });
    picker->DropDown();
    const TDateTime after = jetdate::now();
    EXPECT_GE(picker->Date(), before);
    EXPECT_LE(picker->Date(), after);
    EXPECT_EQ(picker->text(), jetdate::formatDate(jetdate::today()));
}

TEST_F(DatePicker, TheColoursReachThePopup)
{
    picker->CalendarTitleColor = color::clTeal;
    QColor title;
    whenPopup<TDropdowndate>([&](TDropdowndate *popup) {
        ASSERT_NE(popup, nullptr);
        title = popup->findChild<QWidget *>(QStringLiteral("RzPTop"))->palette().color(QPalette::Window);
        popup->CloseWith(TPopupWindow::mrCancel);
    });
    picker->DropDown();
    EXPECT_EQ(title, QColor(0, 128, 128));
}

TEST_F(DatePicker, TypedDatesAreRead)
{
    picker->setText(QStringLiteral("2007-1-5"));
    emit picker->editingFinished();
    EXPECT_EQ(picker->Date(), day(2007, 1, 5));
    // A text that is no date is kept for the window to refuse; it never turns into the old date.
    for (const char *bad : {"2007-02-30", "0000-00-00", "abc"}) {
        picker->setText(QString::fromLatin1(bad));
        emit picker->editingFinished();
        EXPECT_EQ(picker->Date(), 0) << bad;
        EXPECT_EQ(picker->text(), QString::fromLatin1(bad));
    }
    picker->setText(QStringLiteral("2007-1-6"));
    emit picker->editingFinished();
    EXPECT_EQ(picker->Date(), day(2007, 1, 6));
    EXPECT_EQ(picker->text(), QStringLiteral("2007-01-06"));
}

// ------------------------------------------------------------------------------------------------
// The pages' calendar

TEST(PickDate, TodayGivesTodayWithoutTime)
{
    TDateTime value = day(2005, 11, 15) + 0.5;
    whenPopup<TMonthDayFm>([&](TMonthDayFm *popup) {
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(shown(popup), QStringLiteral("2005-11-15"));
        shot(popup, QStringLiteral("MonthDayFm"));
        popup->findChild<QAbstractButton *>(QStringLiteral("SpeedButton1"))->click();
    });
    EXPECT_EQ(PickDateAt(100, 100, value), 1);
    EXPECT_EQ(value, jetdate::today());
}

TEST(PickDate, EnterTakesTheShownDayEscLeavesIt)
{
    TDateTime value = day(2005, 11, 15) + 0.25;
    whenPopup<TMonthDayFm>([&](TMonthDayFm *popup) {
        ASSERT_NE(popup, nullptr);
        popup->StepMonths(-1);
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    EXPECT_EQ(PickDateAt(100, 100, value), TPopupWindow::mrCancel);
    EXPECT_EQ(value, day(2005, 11, 15) + 0.25);

    whenPopup<TMonthDayFm>([&](TMonthDayFm *popup) {
        ASSERT_NE(popup, nullptr);
        popup->StepMonths(-1);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    EXPECT_EQ(PickDateAt(100, 100, value), 1);
    EXPECT_EQ(value, day(2005, 10, 15));
}

TEST(PickDate, PlacementAtAPointAndUnderARect)
{
    const QSize size(262, 164), screen(1024, 768);
    EXPECT_EQ(TMonthDayFm::PlaceAt(100, 100, size, 9, screen), QPoint(100, 100));
    EXPECT_EQ(TMonthDayFm::PlaceAt(100, 700, size, 9, screen), QPoint(100, 700 - 164 - 9));
    EXPECT_EQ(TMonthDayFm::PlaceAt(900, 100, size, 9, screen), QPoint(1024 - 282, 100));
    EXPECT_EQ(TMonthDayFm::PlaceAt(900, 100, size, 9, QSize(200, 768)), QPoint(5, 100));

    const QRect work = TPopupWindow::WorkAreaAt(QPoint(10, 10));
    const QRect field(work.x() + 200, work.y() + work.height() - 30, 120, 22);
    TDateTime value = day(2005, 11, 15);
    QRect placed;
    whenPopup<TMonthDayFm>([&](TMonthDayFm *popup) {
        ASSERT_NE(popup, nullptr);
        placed = popup->geometry();
        popup->CloseWith(TPopupWindow::mrCancel);
    });
    EXPECT_EQ(PickDateForRect(field, value), TPopupWindow::mrCancel);
    EXPECT_EQ(placed.bottom() + 1, field.top()) << "above the field";
    EXPECT_EQ(placed.right(), field.right());
}

} // namespace
} // namespace date_picker_test
