#pragma once
// A panel that picks a report period in one of three modes: 0 a year ("统计年度"), 1 two dates with a
// preset combo (the mode after creation), 2 a range of months with the preset combo. The preset
// combo offers the period kinds 0 to 11, and "本日" (12) in mode 1 only. The three modes always show
// the same period: a preset or SetRangeBegin/SetRangeEnd fills all of them. A manual change of a
// date, a month-range year or a month turns the preset into "自定义日期"; a preset chosen in code or
// in the combo does not.
#include "JetDate.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QSpinBox;
class TLsDatetimePicker;

namespace reports {

class TReportDateSelOptionFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TReportDateSelOptionFrame(QWidget *parent = nullptr);

    static constexpr int YearMode = 0;
    static constexpr int DateMode = 1;
    static constexpr int MonthMode = 2;

    // Nothing when Mode is the current one; else the mode clamped to 0..2, its controls shown and
    // the presets refilled.
    void SetMode(int Mode);
    int Mode() const { return m_mode; }
    // The names of kinds 0 to 11, and 12 in mode 1. The preset chosen before stays when it is still
    // offered; otherwise "自定义日期".
    void FillPresets();
    // Selects entry Index (an index the combo lacks selects nothing) and shows its dates (none for
    // "自定义日期"), without turning the preset into a custom period.
    void SelectPreset(int Index);
    // The year spin, the begin picker, the begin year and month take Date (End: the end ones).
    void SetRangeBegin(TDateTime Date);
    void SetRangeEnd(TDateTime Date);
    int GetPresetIndex() const;
    // Mode 0: 1 January of the year; 1: the begin picker's date; 2: the first of the begin month.
    TDateTime GetRangeBegin() const;
    // Mode 0: the end of 31 December of the year; 1: the end picker's date; 2: the last day of the
    // end month.
    TDateTime GetRangeEnd() const;
    // The range shown begins after it ends (mode 1 or 2); such a range is refused with
    // ReversedRangeText (by months in mode 2).
    bool RangeReversed() const;
    // False, with the warning and the focus on the begin, when RangeReversed; true otherwise.
    bool AcceptRange();
    // The controls in one row (toolbars; the default) or stacked: the preset above, then a row each
    // for the begin and the end (dialogs).
    void SetStacked(bool Stacked);
    // The host's look for the edit controls (their palette and font).
    void SetFrameController(QWidget *Controller);

    QComboBox *cbDateSectType = nullptr;
    QLabel *lblDateTypeBegin = nullptr, *lblDateTypeEnd = nullptr;
    TLsDatetimePicker *edtDateTypeBegin = nullptr, *edtDateTypeEnd = nullptr;
    QLabel *lblYearType = nullptr;
    QSpinBox *edtYearTypeValue = nullptr;
    QLabel *lblMonthTypeBegin = nullptr, *lblMonthTypeEnd = nullptr;
    QSpinBox *edtMonthTypeBeginYear = nullptr, *edtMonthTypeEndYear = nullptr;
    QComboBox *cbMonthTypeBeginMonth = nullptr, *cbMonthTypeEndMonth = nullptr;

private:
    void edtDateTypeControlChange();
    void cbDateSectTypeSelect(int Index);
    // While set, the change handlers of the range controls do nothing.
    void AttachChangeEvents(bool On);

    int m_mode = -1;
    bool m_attached = true;
};

} // namespace reports
