#pragma once
// "月资产变化走势图": the household's assets, debts and net worth at the end of every month of a
// range of months, as three lines with a crosshair that shows the figures of the month under the
// pointer in a side panel. Each account is valued at each month's last day from its lines up to
// then (holdings at the price of that day, currencies at today's rate); a positive account is an
// asset, a negative one a debt. A chart page only: its tab strip is hidden.
#include "AssetSums.h"
#include "ReportForm.h"

#include "JetDate.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

#include <optional>

class QGroupBox;
class QToolButton;
class TChartSidePanel;

namespace reports {

class TReportDateSelOptionFrame;

// The value of one account at the end of one month, in ten-thousandths of the base currency.
struct TSomeAcctTotalToMonth
{
    int AcctID = -1;
    QString Month; // "yyyyMM"
    qint64 Total = 0;
};

// The figures of one month, in ten-thousandths of the base currency (Debts positive).
struct TAssetGraphItem
{
    QString Month; // "yyyyMM"
    qint64 Assets = 0;
    qint64 Debts = 0;
    qint64 NetAssets = 0;
};

class TRptAssetTideFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptAssetTideFm(QWidget *parent = nullptr);
    ~TRptAssetTideFm() override;

    QString GetTitle() override { return QStringLiteral("月资产变化走势图"); }
    void RefreshData() override;
    void ApplyTheme() override;
    void SetDefaultOptions() override;
    void BuildChart() override;
    void OptionsChanged() override;
    // The frame's months are refused when they run backwards.
    bool PeriodAccepted() override;
    void PrintChart() override;

    // The months of the last build ("yyyy-MM") and their figures in currency units.
    const QStringList &Months() const { return m_months; }
    const QList<double> &Assets() const { return m_assets; }
    const QList<double> &Debts() const { return m_debts; }
    const QList<double> &NetAssets() const { return m_net; }

    TReportDateSelOptionFrame *ReportDateSelOption = nullptr;
    QGroupBox *pnlBar = nullptr;
    TLsChart *Bar = nullptr;
    TChartSidePanel *Panel4 = nullptr;
    QToolButton *btnChartLeft = nullptr, *btnChartRigth = nullptr, *btnChartUp = nullptr, *btnChartDown = nullptr;

    // The side panel for month Index (−1: cleared).
    void ShowMonth(int Index);
    void btnChartLeftClick();
    void btnChartRigthClick();
    void btnChartUpClick();
    void btnChartDownClick();

private:
    struct TPricePoint
    {
        TDateTime Date = 0;
        double Price = 0; // a unit's price, in MeasureCurrency for other objects
    };
    struct TPriceHistory
    {
        int MeasureCurrency = 0; // objects other than securities and funds
        QList<TPricePoint> Points; // by date
        bool DealsRead = false;
        QList<TDealtPrice> Deals; // a security's or fund's deals, read when a day has no price
    };
    void TakeFramePeriod();
    void LoadFrame();
    // The day of the book's first transaction; none on a book without transactions.
    static std::optional<QDate> FirstTransactionDay();
    // The price of a unit of Object (of type Type) on Day, in the currency Currency.
    double PriceAt(int Object, int Type, int Currency, TDateTime Day);
    double RateOf(int From, int To);

    bool m_frameLoaded = false;
    bool m_setStored = false; // the set as it stands is in the settings file
    QStringList m_months;
    QList<double> m_assets, m_debts, m_net;
    // Held for one build only.
    QHash<int, TPriceHistory> m_prices;
    QHash<qint64, double> m_rates;
    TRateBook m_rateBook;
};

} // namespace reports
