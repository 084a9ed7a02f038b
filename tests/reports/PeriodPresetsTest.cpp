// The period kinds turned into dates relative to a fixed today, through the three routes a page has:
// GetPeriodDates, SetPeriodPickers and the date-range frame's presets; and what counts as a manual
// (custom) period in the frame.
#include "ReportFixture.h"

#include "UReportDateSelOptionFrame.h"

#include "tvDatetimePicker.h"

#include <QComboBox>
#include <QSpinBox>

#include <memory>

namespace reporttest {
namespace {

// Checks how a period kind, a number that also serves as an index in the frame's preset list,
// becomes a begin and an end date. The main test sets a fixed today for each row of a table and
// sends the kind through a plain function, a pair of pickers and the frame, expecting the same
// dates from all three. The other tests cover what the table cannot: a range read from the book,
// kinds that set no pickers, the month and year modes, the styling taken from a controller, and
// edits that turn a preset into a custom period. Today has to be set before a route is called,
// since the dates are worked out from it.
struct PeriodCase
{
    TDateTime today;
    int kind;
    TDateTime begin, end;
};

class PeriodPresets : public ReportTest
{
};

TEST_F(PeriodPresets, EveryRouteGivesTheKindsDates)
{
    // Kind 10 starts on the same day a year earlier, cut back where that day does not exist: 29
    // February 2024 gives 28 February 2023. Kind 11 is missing because the pickers ignore it, as a
    // later test checks.
    const std::vector<PeriodCase> cases{
        {day(2024, 1, 15), 8, day(2023, 10, 1), day(2023, 12, 31)},  // 上季度 in January
        {day(2024, 4, 1), 8, day(2024, 1, 1), day(2024, 3, 31)},     // 上季度 on the first of a quarter
        {day(2024, 6, 30), 8, day(2024, 1, 1), day(2024, 3, 31)},
        {day(2024, 2, 29), 10, day(2023, 2, 28), day(2024, 2, 29)},  // 之前12月 on 29 February
        {day(2024, 3, 31), 10, day(2023, 3, 31), day(2024, 3, 31)},
        {day(2024, 5, 20), 5, day(2024, 4, 1), day(2024, 5, 20)},    // 本季度至今
        {day(2024, 5, 20), 1, day(2024, 5, 1), day(2024, 5, 31)},
        {day(2024, 2, 10), 1, day(2024, 2, 1), day(2024, 2, 29)},
        {day(2024, 11, 5), 2, day(2024, 10, 1), day(2024, 12, 31)},
        {day(2024, 5, 20), 3, day(2024, 1, 1), day(2024, 12, 31)},
        {day(2024, 5, 20), 4, day(2024, 5, 1), day(2024, 5, 20)},
        {day(2024, 5, 20), 6, day(2024, 1, 1), day(2024, 5, 20)},
        {day(2024, 1, 10), 7, day(2023, 12, 1), day(2023, 12, 31)},  // 上月 across the year
        {day(2024, 3, 10), 7, day(2024, 2, 1), day(2024, 2, 29)},
        {day(2024, 5, 20), 9, day(2023, 1, 1), day(2023, 12, 31)},
        {day(2024, 5, 20), 12, day(2024, 5, 20), day(2024, 5, 20)},
    };
    reports::TReportDateSelOptionFrame frame;
    TLsDatetimePicker begin, end;
    int changes = 0;
    // Both pickers share one counter that is not reset between cases, so a single stray call also
    // fails the cases after it.
    begin.OnChange = end.OnChange = [&](QObject *) { ++changes; };
    for (const PeriodCase &c : cases) {
        // Must come before the three calls below, which take no date of their own.
        today = c.today;
        const QString label = QStringLiteral("%1 kind %2").arg(dayText(c.today)).arg(c.kind);
        TDateTime b = 0, e = 0;
        GetPeriodDates(c.kind, b, e);
        EXPECT_EQ(dayText(b), dayText(c.begin)) << label;
        EXPECT_EQ(dayText(e), dayText(c.end)) << label;

        // The pickers still hold the previous case's dates here, so both ends have to be
        // overwritten to match.
        SetPeriodPickers(c.kind, &begin, &end);
        EXPECT_EQ(dayText(begin.Date()), dayText(c.begin)) << label;
        EXPECT_EQ(dayText(end.Date()), dayText(c.end)) << label;
        EXPECT_EQ(changes, 0) << label; // the pickers' handlers were detached
        // Without a handler in place the zero count would prove nothing for the following cases,
        // so the test stops here if it is gone.
        ASSERT_TRUE(bool(begin.OnChange)) << label; // and are back

        frame.SelectPreset(c.kind);
        EXPECT_EQ(frame.GetPresetIndex(), c.kind) << label;
        EXPECT_EQ(dayText(frame.GetRangeBegin()), dayText(c.begin)) << label;
        EXPECT_EQ(dayText(frame.GetRangeEnd()), dayText(c.end)) << label;
    }
}

TEST_F(PeriodPresets, AllRunsFromTheFirstToTheLastTransaction)
{
    TDateTime b = 0, e = 0;
    GetPeriodDates(reports::PeriodAll, b, e); // the template book has no transaction
    EXPECT_EQ(dayText(b), QStringLiteral("1900-01-01"));
    EXPECT_EQ(dayText(e), dayText(jetdate::today()));

    // Two different dates are needed to tell the ends apart; with one transaction begin and end
    // would be equal.
    exec(QStringLiteral("insert into TBTransaction (TransType, TDate) values (1, #2021-03-04#)"));
    exec(QStringLiteral("insert into TBTransaction (TransType, TDate) values (1, #2022-07-08#)"));
    // The same call now has to give other dates, so the empty book's answer may not be kept from
    // the first call.
    GetPeriodDates(reports::PeriodAll, b, e);
    EXPECT_EQ(dayText(b), QStringLiteral("2021-03-04"));
    EXPECT_EQ(dayText(e), QStringLiteral("2022-07-08"));
}

TEST_F(PeriodPresets, CustomAndUnknownKindsLeaveThePickersAlone)
{
    TLsDatetimePicker begin, end;
    begin.SetDate(day(2020, 2, 3));
    end.SetDate(day(2020, 4, 5));
    // The frame lists 13 kinds, 0 to 12, so 13 is one past the last and -1 is Qt's index for no
    // selection.
    for (int kind : {11, 13, -1}) {
        SetPeriodPickers(kind, &begin, &end);
        EXPECT_EQ(dayText(begin.Date()), QStringLiteral("2020-02-03")) << kind;
        EXPECT_EQ(dayText(end.Date()), QStringLiteral("2020-04-05")) << kind;
        // Declared inside the loop so that dates left by the previous kind cannot satisfy the
        // checks.
        TDateTime b = 0, e = 0;
        GetPeriodDates(kind, b, e); // this month instead
        EXPECT_EQ(dayText(b), QStringLiteral("2024-05-01")) << kind;
        EXPECT_EQ(dayText(e), QStringLiteral("2024-05-31")) << kind;
    }
}

TEST_F(PeriodPresets, MonthModeOffersNoTodayAndEndsOnTheMonthsLastDay)
{
    reports::TReportDateSelOptionFrame frame;
    EXPECT_EQ(frame.cbDateSectType->count(), 13);
    EXPECT_EQ(frame.cbDateSectType->currentText(), QStringLiteral("自定义日期"));
    frame.SetMode(reports::TReportDateSelOptionFrame::MonthMode);
    ASSERT_EQ(frame.cbDateSectType->count(), 12);
    EXPECT_EQ(frame.cbDateSectType->findText(QStringLiteral("本日")), -1);
    frame.SelectPreset(reports::PeriodToday); // not offered: nothing selected, nothing set
    EXPECT_EQ(frame.GetPresetIndex(), -1);

    frame.SelectPreset(6); // 本年至今 on 20 May
    // Dropping an entry must not shift the others: 6 is still index 6 in the shorter list.
    EXPECT_EQ(frame.GetPresetIndex(), 6);
    EXPECT_EQ(frame.cbMonthTypeBeginMonth->currentIndex(), 0);
    // Combo indexes count from 0, so 4 is May.
    EXPECT_EQ(frame.cbMonthTypeEndMonth->currentIndex(), 4);
    EXPECT_EQ(dayText(frame.GetRangeBegin()), QStringLiteral("2024-01-01"));
    // The table gives kind 6 an end of today, 20 May, but month mode works in whole months, so the
    // end read back is 31 May.
    EXPECT_EQ(dayText(frame.GetRangeEnd()), QStringLiteral("2024-05-31"));

    frame.SetMode(reports::TReportDateSelOptionFrame::YearMode);
    frame.SetRangeBegin(day(2019, 3, 1));
    frame.SetRangeEnd(day(2021, 6, 30)); // the end's year wins in year mode
    EXPECT_EQ(frame.edtYearTypeValue->value(), 2021);
    EXPECT_EQ(dayText(frame.GetRangeBegin()), QStringLiteral("2021-01-01"));
    EXPECT_EQ(dayText(frame.GetRangeEnd()), QStringLiteral("2021-12-31"));
    // The frame is never shown in this test, so isVisible would be false for both controls;
    // isVisibleTo asks whether they would appear if it were.
    EXPECT_TRUE(frame.edtYearTypeValue->isVisibleTo(&frame));
    EXPECT_FALSE(frame.cbDateSectType->isVisibleTo(&frame));
}

// The frame's controls take their controller's font and colours, whether the frame lies within the
// controller (a page's strip) or not (a controller apart, with a font of its own).
TEST_F(PeriodPresets, TheFramesControlsTakeTheControllersFontAndColours)
{
    for (const bool within : {true, false}) {
        SCOPED_TRACE(within ? "within" : "apart");
        QWidget controller;
        QFont font = controller.font();
        font.setPixelSize(17);
        font.setBold(true);
        controller.setFont(font);
        QPalette palette = controller.palette();
        palette.setColor(QPalette::Base, QColor(0x12, 0x34, 0x56));
        palette.setColor(QPalette::Window, QColor(0x65, 0x43, 0x21));
        controller.setPalette(palette);
        auto *strip = new QWidget(&controller);
        QPalette stripPalette = strip->palette();
        // A yellow strip lies between controller and frame, so a control that merely inherited its
        // parent's palette would show yellow instead of the controller's window colour.
        stripPalette.setColor(QPalette::Window, Qt::yellow);
        strip->setPalette(stripPalette);
        auto *frame = new reports::TReportDateSelOptionFrame(within ? strip : nullptr);
        // Within the strip, Qt's parent deletes the frame and this pointer stays null, which
        // avoids a double delete. Apart, the frame has no parent and is deleted here, before the
        // controller declared above it.
        std::unique_ptr<reports::TReportDateSelOptionFrame> apart(within ? nullptr : frame);
        frame->SetFrameController(&controller);
        for (QWidget *w : std::initializer_list<QWidget *>{frame->cbDateSectType, frame->edtYearTypeValue,
                                                           frame->edtMonthTypeBeginYear, frame->cbMonthTypeBeginMonth,
                                                           frame->edtMonthTypeEndYear, frame->cbMonthTypeEndMonth}) {
            EXPECT_EQ(w->font(), font) << w->objectName().toStdString();
            EXPECT_EQ(w->palette().color(QPalette::Base), QColor(0x12, 0x34, 0x56)) << w->objectName().toStdString();
            EXPECT_EQ(w->palette().color(QPalette::Window), QColor(0x65, 0x43, 0x21)) << w->objectName().toStdString();
        }
    }
}

TEST_F(PeriodPresets, TypingADateMakesTheperiodCustomAPresetDoesNot)
{
    reports::TReportDateSelOptionFrame frame;
    frame.show();
    frame.SelectPreset(1);
    ASSERT_EQ(frame.GetPresetIndex(), 1);
    frame.edtDateTypeBegin->setText(QStringLiteral("2024-05-03"));
    // QLineEdit's setText does not emit editingFinished, so the signal is sent by hand.
    emit frame.edtDateTypeBegin->editingFinished(); // as when the user leaves the typed field
    EXPECT_EQ(frame.GetPresetIndex(), reports::PeriodCustom);
    EXPECT_EQ(dayText(frame.GetRangeBegin()), QStringLiteral("2024-05-03"));

    frame.SelectPreset(7);
    EXPECT_EQ(frame.GetPresetIndex(), 7);
    frame.SetMode(reports::TReportDateSelOptionFrame::MonthMode);
    EXPECT_EQ(frame.GetPresetIndex(), 7); // still offered: kept
    // Index 8 is September, while last month seen from May is April (index 3). The value has to
    // differ, because Qt signals no change when the same index is set again.
    frame.cbMonthTypeEndMonth->setCurrentIndex(8);
    EXPECT_EQ(frame.GetPresetIndex(), reports::PeriodCustom);
    // Goes back to a preset so that the year edit is tested on its own; otherwise the period would
    // already be custom from the month edit.
    frame.SelectPreset(7);
    frame.edtMonthTypeBeginYear->setValue(2020);
    EXPECT_EQ(frame.GetPresetIndex(), reports::PeriodCustom);
}

} // namespace
} // namespace reporttest
