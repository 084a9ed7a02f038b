/*
 * Picks a report period by year, by two dates or by months, with one set of controls per mode kept
 * in step. A preset is turned into a begin and an end date, which SetRangeBegin and SetRangeEnd
 * write into the controls of all three modes; GetRangeBegin and GetRangeEnd read back only those
 * of the current mode. The flag m_attached tells changes made in code from the user's: while it is
 * set, a changed date or month control moves the preset to the custom entry. Callers can run
 * AcceptRange before using the period to refuse a reversed one.
 */
#include "UReportDateSelOptionFrame.h"

#include "PeriodPresets.h"

#include "ReportSet.h"
#include "tvUtils.h"
#include "tvDatetimePicker.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include <cmath>

namespace reports {

namespace {

QSpinBox *yearSpin(QWidget *Parent, const char *Name)
{
    auto *spin = new QSpinBox(Parent);
    spin->setObjectName(QLatin1String(Name));
    // The spin box clamps to these bounds, so a date outside them shows the nearest allowed year.
    spin->setRange(1900, 2100);
    spin->setValue(jetdate::toDate(ReportToday()).year());
    return spin;
}

// Entry index is the month less one, which the range methods rely on when they add or subtract 1.
// The number is padded to two places, so 1 and 12 take the same width.
QComboBox *monthCombo(QWidget *Parent, const char *Name)
{
    auto *combo = new QComboBox(Parent);
    combo->setObjectName(QLatin1String(Name));
    for (int m = 1; m <= 12; ++m)
        combo->addItem(QStringLiteral("%1月").arg(m, 2));
    return combo;
}

QLabel *label(QWidget *Parent, const char *Name, const QString &Caption)
{
    auto *l = new QLabel(Caption, Parent);
    l->setObjectName(QLatin1String(Name));
    return l;
}

// Restores the change handlers however a programmatic update ends.
struct Detached
{
    std::function<void(bool)> attach;
    explicit Detached(std::function<void(bool)> Attach) : attach(std::move(Attach)) { attach(false); }
    // Passes true whatever the state was before, so unlike the saved flag in SetRangeBegin this
    // guard does not nest.
    ~Detached() { attach(true); }
};

} // namespace

TReportDateSelOptionFrame::TReportDateSelOptionFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("TReportDateSelOptionFrame"));
    cbDateSectType = new QComboBox(this);
    cbDateSectType->setObjectName(QStringLiteral("cbDateSectType"));
    lblDateTypeBegin = label(this, "lblDateTypeBegin", QStringLiteral("开始日期"));
    edtDateTypeBegin = new TLsDatetimePicker(this);
    edtDateTypeBegin->setObjectName(QStringLiteral("edtDateTypeBegin"));
    lblDateTypeEnd = label(this, "lblDateTypeEnd", QStringLiteral("结束日期"));
    edtDateTypeEnd = new TLsDatetimePicker(this);
    edtDateTypeEnd->setObjectName(QStringLiteral("edtDateTypeEnd"));
    lblYearType = label(this, "lblYearType", QStringLiteral("统计年度"));
    edtYearTypeValue = yearSpin(this, "edtYearTypeValue");
    lblMonthTypeBegin = label(this, "lblMonthTypeBegin", QStringLiteral("开始月份"));
    edtMonthTypeBeginYear = yearSpin(this, "edtMonthTypeBeginYear");
    cbMonthTypeBeginMonth = monthCombo(this, "cbMonthTypeBeginMonth");
    lblMonthTypeEnd = label(this, "lblMonthTypeEnd", QStringLiteral("结束月份"));
    edtMonthTypeEndYear = yearSpin(this, "edtMonthTypeEndYear");
    cbMonthTypeEndMonth = monthCombo(this, "cbMonthTypeEndMonth");
    for (QWidget *w : {static_cast<QWidget *>(edtDateTypeBegin), static_cast<QWidget *>(edtDateTypeEnd)})
        w->setMinimumWidth(100);

    for (QSpinBox *spin : {edtYearTypeValue, edtMonthTypeBeginYear, edtMonthTypeEndYear})
        spin->setMinimumWidth(64);
    for (QComboBox *combo : {cbMonthTypeBeginMonth, cbMonthTypeEndMonth})
        combo->setMinimumWidth(64);
    cbDateSectType->setMinimumWidth(96);
    SetStacked(false);

    // The activated signal comes only from a user's choice, so setCurrentIndex calls in this class
    // never lead back into SelectPreset.
    connect(cbDateSectType, &QComboBox::activated, this, &TReportDateSelOptionFrame::cbDateSectTypeSelect);
    auto manual = [this](QObject *) { edtDateTypeControlChange(); };
    edtDateTypeBegin->OnChange = manual;
    edtDateTypeEnd->OnChange = manual;
    // The year spin of year mode is left unconnected: that mode hides the presets, and changing
    // the year leaves the chosen one alone.
    for (QSpinBox *spin : {edtMonthTypeBeginYear, edtMonthTypeEndYear})
        connect(spin, &QSpinBox::valueChanged, this, [this] { edtDateTypeControlChange(); });
    for (QComboBox *combo : {cbMonthTypeBeginMonth, cbMonthTypeEndMonth})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { edtDateTypeControlChange(); });
    // m_mode is still -1 here, so this call gets past the early return in SetMode and makes the
    // first choice of visible controls and presets.
    SetMode(DateMode);
}

void TReportDateSelOptionFrame::SetStacked(bool Stacked)
{
    // The old layout must go first because a widget refuses a second one. Deleting it leaves the
    // controls alive, as they are children of the frame; on the first call it is null, which
    // delete accepts.
    delete layout();
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    if (!Stacked) {
        // One row: the preset, then the controls of the mode (the others hidden).
        int column = 0;
        for (QWidget *w : std::initializer_list<QWidget *>{
                 cbDateSectType, lblDateTypeBegin, edtDateTypeBegin, lblDateTypeEnd, edtDateTypeEnd, lblYearType,
                 edtYearTypeValue, lblMonthTypeBegin, edtMonthTypeBeginYear, cbMonthTypeBeginMonth, lblMonthTypeEnd,
                 edtMonthTypeEndYear, cbMonthTypeEndMonth})
            grid->addWidget(w, 0, column++);
        // The 13 controls fill columns 0 to 12, so column 13 is empty and takes the spare width,
        // keeping them packed to the left.
        grid->setColumnStretch(column, 1);
        return;
    }
    // The preset above, the begin and the end below it, each on a row of its own.
    grid->addWidget(cbDateSectType, 0, 0, 1, 4);
    // Hidden controls take up no room in the grid, so the rows of the other modes collapse and
    // each mode can have fixed rows.
    grid->addWidget(lblYearType, 1, 0);
    grid->addWidget(edtYearTypeValue, 1, 1, 1, 2);
    grid->addWidget(lblDateTypeBegin, 2, 0);
    grid->addWidget(edtDateTypeBegin, 2, 1, 1, 2);
    grid->addWidget(lblDateTypeEnd, 3, 0);
    grid->addWidget(edtDateTypeEnd, 3, 1, 1, 2);
    grid->addWidget(lblMonthTypeBegin, 4, 0);
    grid->addWidget(edtMonthTypeBeginYear, 4, 1);
    grid->addWidget(cbMonthTypeBeginMonth, 4, 2);
    grid->addWidget(lblMonthTypeEnd, 5, 0);
    grid->addWidget(edtMonthTypeEndYear, 5, 1);
    grid->addWidget(cbMonthTypeEndMonth, 5, 2);
    grid->setColumnStretch(3, 1);
}

void TReportDateSelOptionFrame::SetMode(int Mode)
{
    if (Mode == m_mode)
        return;
    // The comparison above uses the unclamped value, so an out-of-range mode such as 5 runs
    // through here each time and ends as 2.
    m_mode = std::clamp(Mode, 0, 2);
    lblYearType->setVisible(m_mode == YearMode);
    edtYearTypeValue->setVisible(m_mode == YearMode);
    cbDateSectType->setVisible(m_mode != YearMode);
    for (QWidget *w : std::initializer_list<QWidget *>{lblDateTypeBegin, edtDateTypeBegin, lblDateTypeEnd, edtDateTypeEnd})
        w->setVisible(m_mode == DateMode);
    for (QWidget *w : std::initializer_list<QWidget *>{lblMonthTypeBegin, edtMonthTypeBeginYear, cbMonthTypeBeginMonth,
                                                       lblMonthTypeEnd, edtMonthTypeEndYear, cbMonthTypeEndMonth})
        w->setVisible(m_mode == MonthMode);
    FillPresets();
}

void TReportDateSelOptionFrame::FillPresets()
{
    // Read before clear() resets it to -1. On the first fill the combo is empty, so this is -1 and
    // the custom entry is chosen.
    const int before = cbDateSectType->currentIndex();
    const int count = m_mode == DateMode ? PeriodKinds : PeriodKinds - 1;
    cbDateSectType->clear();
    for (int kind = 0; kind < count; ++kind)
        cbDateSectType->addItem(DateSectNames.at(kind));
    // Only the entry is restored; the dates stay untouched. If the last kind, offered in date mode
    // alone, was chosen, its index equals count in month mode and the custom entry replaces it.
    cbDateSectType->setCurrentIndex(before >= 0 && before < count ? before : PeriodCustom);
}

void TReportDateSelOptionFrame::AttachChangeEvents(bool On) { m_attached = On; }

void TReportDateSelOptionFrame::SelectPreset(int Index)
{
    cbDateSectType->setCurrentIndex(Index >= 0 && Index < cbDateSectType->count() ? Index : -1);
    Detached detached([this](bool On) { AttachChangeEvents(On); });
    const int kind = cbDateSectType->currentIndex();
    // With no entry or the custom one, the dates already shown are kept.
    if (kind < 0 || kind == PeriodCustom)
        return;
    TDateTime begin = 0, end = 0;
    GetPeriodDates(kind, begin, end);
    // The begin goes first, so the year spin, which both calls write, ends with the year of the
    // end date: November 2023 to February 2024 leaves 2024.
    SetRangeBegin(begin);
    SetRangeEnd(end);
}

void TReportDateSelOptionFrame::SetRangeBegin(TDateTime Date)
{
    const QDate d = jetdate::toDate(Date);
    // The earlier state is saved and put back instead of setting true, so that the handlers stay
    // off between the two calls SelectPreset makes.
    const bool was = m_attached;
    m_attached = false; // the begin fields follow each other; only a user's change is custom
    edtYearTypeValue->setValue(d.year());
    // Rounding down drops the time of day, which is the fraction of the day number: 45292.75
    // becomes 45292.
    edtDateTypeBegin->SetDate(std::floor(Date));
    edtMonthTypeBeginYear->setValue(d.year());
    cbMonthTypeBeginMonth->setCurrentIndex(d.month() - 1);
    m_attached = was;
}

void TReportDateSelOptionFrame::SetRangeEnd(TDateTime Date)
{
    const QDate d = jetdate::toDate(Date);
    const bool was = m_attached;
    m_attached = false;
    edtYearTypeValue->setValue(d.year());
    edtDateTypeEnd->SetDate(std::floor(Date));
    edtMonthTypeEndYear->setValue(d.year());
    cbMonthTypeEndMonth->setCurrentIndex(d.month() - 1);
    m_attached = was;
}

int TReportDateSelOptionFrame::GetPresetIndex() const { return cbDateSectType->currentIndex(); }

TDateTime TReportDateSelOptionFrame::GetRangeBegin() const
{
    // SetMode keeps m_mode within 0 to 2 once the constructor has run, so today's date is only a
    // fallback.
    switch (m_mode) {
    case YearMode: return jetdate::encodeDate(edtYearTypeValue->value(), 1, 1);
    case DateMode: return edtDateTypeBegin->Date();
    case MonthMode:
        return jetdate::encodeDate(edtMonthTypeBeginYear->value(), cbMonthTypeBeginMonth->currentIndex() + 1, 1);
    default: return ReportToday();
    }
}

TDateTime TReportDateSelOptionFrame::GetRangeEnd() const
{
    switch (m_mode) {
    // The added 86399 of 86400 seconds put the end at 23:59:59, so entries made during 31 December
    // still fall within the year.
    case YearMode: return jetdate::encodeDate(edtYearTypeValue->value(), 12, 31) + 86399.0 / 86400.0;
    case DateMode: return edtDateTypeEnd->Date();
    case MonthMode: {
        // Going a month ahead and a day back finds the month's length, leap years included: 1
        // February 2024 becomes 1 March, then 29 February.
        const QDate first(edtMonthTypeEndYear->value(), cbMonthTypeEndMonth->currentIndex() + 1, 1);
        return jetdate::fromDate(first.addMonths(1).addDays(-1));
    }
    default: return ReportToday();
    }
}

bool TReportDateSelOptionFrame::RangeReversed() const
{
    // A single year cannot be reversed. The reports:: prefix is needed because this method hides
    // the free function of the same name.
    return (m_mode == DateMode || m_mode == MonthMode) && reports::RangeReversed(GetRangeBegin(), GetRangeEnd());
}

bool TReportDateSelOptionFrame::AcceptRange()
{
    if (!RangeReversed())
        return true;
    ShowMsgBox(ReversedRangeText(m_mode == MonthMode));
    // The focus must go to a control the current mode shows, since the begin field of the other
    // mode is hidden.
    if (m_mode == MonthMode)
        edtMonthTypeBeginYear->setFocus();
    else
        edtDateTypeBegin->setFocus();
    return false;
}

void TReportDateSelOptionFrame::SetFrameController(QWidget *Controller)
{
    if (!Controller)
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{cbDateSectType, edtDateTypeBegin, edtDateTypeEnd, edtYearTypeValue,
                                                       edtMonthTypeBeginYear, cbMonthTypeBeginMonth, edtMonthTypeEndYear,
                                                       cbMonthTypeEndMonth}) {
        w->setPalette(Controller->palette());
        // A control within the controller shows its font already: setting it again would lay out
        // every part of the control anew for the same font.
        if (w->font() != Controller->font())
            w->setFont(Controller->font());
    }
}

void TReportDateSelOptionFrame::edtDateTypeControlChange()
{
    // The spin boxes and combos signal changes made in code as well, so without this test filling
    // in a preset's dates would turn it into the custom entry at once.
    if (m_attached)
        cbDateSectType->setCurrentIndex(PeriodCustom);
}

void TReportDateSelOptionFrame::cbDateSectTypeSelect(int Index) { SelectPreset(Index); }

} // namespace reports
