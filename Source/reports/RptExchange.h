#pragma once
// The foreign exchange overview: per exchange account and currency the quantity held at the
// period's start, bought, moved in, sold, moved out and held at its end, with the account's book
// gain; then the totals per currency and converted into the exchange-total currency and the base
// currency. The chart tab shows the currencies held as a pie.
#include "ReportForm.h"

#include "InvestSurvey.h"

class QComboBox;
class TLsChart;
class TLsDatetimePicker;

namespace reports {

class TRptExchangeFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptExchangeFm(QWidget *parent = nullptr);

    void SetDefaultOptions() override;
    // The page's panels and charts in the colour scheme's colours.
    void ApplyTheme() override;
    QString GetTitle() override { return QStringLiteral("外汇交易一览表"); }
    void BuildReport() override;
    void BuildChart() override;
    void OptionsChanged() override;

protected:
    // The strip shows the stored period from the start.
    void SettingsLoaded() override { OptionsChanged(); }

public:
    TLsChart *GetPieSeries() override { return Chart1; }
    void PrintChart() override;

    void CbDateSectSelect(int Index);

    // The currency the values and totals are counted in; 0 takes the settings' ExchangeCurrency.
    int ExchangeCurr = 0;
    int TotalCurrency() const;

    QWidget *Panel = nullptr;
    QComboBox *CbDateSect = nullptr;
    TLsDatetimePicker *edBeginDate = nullptr, *edEndDate = nullptr;
    TLsChart *Chart1 = nullptr;

    // The entries of the set's period with their values counted in Currency.
    void ReadItems(int Currency, std::vector<CurrencyRecord> &Items);

private:
    void DateEdited();
    bool m_loading = false;
};

} // namespace reports
