#pragma once
// The period strip of a report page: the preset list and the two date pickers. A preset chosen
// fills the pickers and the page's set; dates typed into the pickers make the period the user's own
// ("自定义日期"), so that the next opening keeps it. Loading is the page's guard against the strip's
// own changes running these again. The set is saved to its ini file when it has one.
class QComboBox;
class TLsDatetimePicker;
class TReportSet;

namespace reports {

void ChoosePeriodPreset(TReportSet &Set, int Index, TLsDatetimePicker *Begin, TLsDatetimePicker *End,
                        bool &Loading);
void TakeTypedPeriod(TReportSet &Set, QComboBox *Sect, TLsDatetimePicker *Begin, TLsDatetimePicker *End,
                     bool &Loading);
// Shows the set's period in the strip (the caller holds its Loading guard meanwhile).
void ShowPeriod(const TReportSet &Set, QComboBox *Sect, TLsDatetimePicker *Begin, TLsDatetimePicker *End);

} // namespace reports
