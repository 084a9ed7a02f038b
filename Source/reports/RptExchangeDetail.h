#pragma once
// The foreign exchange dealings: every transaction of a period that touches a foreign-exchange
// account, one row per account and transaction with the currency and amount that came in, the
// currency and amount that went out and the price, grouped by account.
#include "ReportForm.h"

class QComboBox;
class TLsDatetimePicker;

namespace reports {

class TRptExchangeDetailFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptExchangeDetailFm(QWidget *parent = nullptr);

    void SetDefaultOptions() override;
    QString GetTitle() override { return QStringLiteral("外汇交易明细表"); }
    void BuildReport() override;
    void OptionsChanged() override;

protected:
    // The strip shows the stored period from the start.
    void SettingsLoaded() override { OptionsChanged(); }

public:

    void CbDateSectChange(int Index);

    QWidget *Panel = nullptr;
    QComboBox *CbDateSect = nullptr;
    TLsDatetimePicker *edBeginDate = nullptr, *edEndDate = nullptr;

private:
    void DateEdited();
    bool m_loading = false;
};

} // namespace reports
