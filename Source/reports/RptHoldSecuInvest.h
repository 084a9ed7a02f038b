#pragma once
// The securities held at a period's end in the stock accounts of one securities-account kind: per
// security the quantity, average cost, cost, end price, market value, the realised income of the
// period, the floating gain and the change against cost, grouped by security kind or by account,
// with a subtotal per group and a total in the book's base currency.
#include "ReportForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class TLsDatetimePicker;

namespace reports {

class TRptHoldSecuInvestFM : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptHoldSecuInvestFM(QWidget *parent = nullptr);

    void SetDefaultOptions() override;
    void BuildReport() override;
    void RefreshData() override;
    void OptionsChanged() override;

    void CbDateSectChange(int Index);
    void AcctGroupCkClick();
    // The securities-account kinds of the stock accounts, each once, in text order.
    void FillKinds();

    QWidget *Panel = nullptr;
    QComboBox *CbDateSect = nullptr;
    TLsDatetimePicker *edBeginDate = nullptr, *edEndDate = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *AcctTypeCM = nullptr;
    QCheckBox *AcctGroupCk = nullptr;

private:
    void DateEdited();

    bool m_loading = false;
};

} // namespace reports
