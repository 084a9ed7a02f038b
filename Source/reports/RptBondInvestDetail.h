#pragma once
// The dealings of a period, one row per transaction and account: stocks ("股票交易明细表"), open funds
// ("基金交易明细") and treasury bonds ("国债交易明细"), one class for the three kinds. Rows are
// grouped by account or by holding; each group closes with "小计" and the report with "总计": money
// moved in and out, dividends or interest, turnover, commission, fees and realised profit. Every sum
// is worked out before the rows are laid out, so building the report again gives the same sums.
#include "ReportForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class TLsDatetimePicker;

namespace reports {

// The sums of one group or of the whole report.
struct TDealSums
{
    double MoneyIn = 0;    // "划入资金"
    double MoneyOut = 0;   // "划出资金" (stocks)
    double Income = 0;     // "分红、派息收入" or "利息收入"
    double Turnover = 0;   // "成交额" or "成交量"
    double Commission = 0; // "佣金" (stocks)
    double Fees = 0;       // "费用"
    double Profit = 0;     // "实现盈亏" (stocks)
};

class TRptBondInvestDetailFm : public TReportFormFm
{
    Q_OBJECT
public:
    // Kind: 3 stocks, 4 open funds, 5 treasury bonds.
    explicit TRptBondInvestDetailFm(QWidget *parent = nullptr, int Kind = 3);

    int Kind() const { return m_kind; }
    void SetDefaultOptions() override;
    QString GetTitle() override;
    void BuildReport() override;
    void RefreshData() override;
    void OptionsChanged() override;

    void CbDateSectChange(int Index);
    void AcctGroupCkClick();
    // The filter drop-down refilled: the securities-account kinds of the stock accounts, or the
    // currencies of the used funds or bonds.
    void FillFilter();

    // The sums of the last build.
    TDealSums Totals;

    QComboBox *CbDateSect = nullptr;
    TLsDatetimePicker *edBeginDate = nullptr, *edEndDate = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *AcctTypeCM = nullptr;
    QCheckBox *AcctGroupCk = nullptr;

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override;

private:
    void DateEdited();
    void ShowFilter();

    int m_kind;
    bool m_loading = false;
};

class TRptOpenFundDetailFm : public TRptBondInvestDetailFm
{
    Q_OBJECT
public:
    explicit TRptOpenFundDetailFm(QWidget *parent = nullptr) : TRptBondInvestDetailFm(parent, 4) {}
};

class TRPTNMarketBondDetailFm : public TRptBondInvestDetailFm
{
    Q_OBJECT
public:
    explicit TRPTNMarketBondDetailFm(QWidget *parent = nullptr) : TRptBondInvestDetailFm(parent, 5) {}
};

} // namespace reports
