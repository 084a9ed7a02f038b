/*
 * Keeps a report page's period list, its two date pickers and its TReportSet in step: a choice or
 * a typed date goes from the strip into the set and then to its ini file, while ShowPeriod goes
 * the other way and saves nothing.
 */
#include "PeriodStrip.h"

#include "PeriodPresets.h"

#include "IniUnt.h"
#include "ReportSet.h"
#include "tvDatetimePicker.h"

#include <QComboBox>

#include <algorithm>

namespace reports {

namespace {

void save(TReportSet &Set)
{
    if (!Set.GetIniFile()->FileName.isEmpty())
        Set.SaveToIni();
}

} // namespace

void ChoosePeriodPreset(TReportSet &Set, int Index, TLsDatetimePicker *Begin, TLsDatetimePicker *End,
                        bool &Loading)
{
    if (Loading)
        return;
    Loading = true;
    SetPeriodPickers(Index, Begin, End);
    Loading = false;
    Set.DateSectIndex = Index;
    // For PeriodCustom the pickers were left as they are, so the dates already shown are stored.
    Set.SetBeginDate(Begin->Date());
    Set.SetEndDate(End->Date());
    save(Set);
}

void TakeTypedPeriod(TReportSet &Set, QComboBox *Sect, TLsDatetimePicker *Begin, TLsDatetimePicker *End,
                     bool &Loading)
{
    if (Loading || Begin->Date() == 0 || End->Date() == 0)
        return;
    Set.SetBeginDate(Begin->Date());
    Set.SetEndDate(End->Date());
    Set.DateSectIndex = PeriodCustom;
    // Changing the list may signal the page; the raised flag makes ChoosePeriodPreset return at
    // once.
    Loading = true;
    Sect->setCurrentIndex(PeriodCustom);
    Loading = false;
    save(Set);
}

void ShowPeriod(const TReportSet &Set, QComboBox *Sect, TLsDatetimePicker *Begin, TLsDatetimePicker *End)
{
    Begin->SetDate(Set.GetBeginDate());
    End->SetDate(Set.GetEndDate());
    Sect->setCurrentIndex(std::clamp(Set.DateSectIndex, 0, int(DateSectNames.size()) - 1));
}

} // namespace reports
