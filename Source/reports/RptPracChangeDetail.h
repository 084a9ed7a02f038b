#pragma once
// "物品变动明细": every change of a household-goods holding in a period (bought, sold, moved in or
// out), grouped on request by account and by goods, with the money side of each change in the
// goods' valuation currency.
#include "ReportForm.h"

#include "HoldingsKit.h"

class QCheckBox;
class QComboBox;
class TLsDatetimePicker;

namespace reports {

class TRptPracChangeDetailFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptPracChangeDetailFm(QWidget *parent = nullptr);

    void SetDefaultOptions() override;
    void BuildReport() override;
    void RefreshData() override;
    void OptionsChanged() override;

    void CbDateSectSelect(int Index);
    void ckAcctClick();
    void CkOBJClick();

    QComboBox *CbDateSect = nullptr;
    TLsDatetimePicker *edBeginDate = nullptr, *edEndDate = nullptr;
    QCheckBox *ckAcct = nullptr, *CkOBJ = nullptr;

private:
    void DateEdited();
    bool m_loading = false;
};

} // namespace reports
