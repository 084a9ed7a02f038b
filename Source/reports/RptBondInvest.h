#pragma once
// The investment overviews: per holding what was bought and sold in a period, what it earned, what
// is held at the period's end with its cost, market value and floating gain, grouped by account
// (with the account's cash of the period) or by security kind, and the money put in and taken out.
// One class serves the three kinds: stocks ("股票投资一览表"), open funds ("基金一览表") and treasury
// bonds ("国债投资一览"); the chart tab shows the holdings' values as a pie of seven slices and
// "其它".
#include "ReportForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class TLsChart;
class TLsDatetimePicker;

namespace reports {

class TRptBondInvestFM : public TReportFormFm
{
    Q_OBJECT
public:
    // Kind: 3 stocks, 4 open funds, 5 treasury bonds.
    explicit TRptBondInvestFM(QWidget *parent = nullptr, int Kind = 3);

    int Kind() const { return m_kind; }
    void SetDefaultOptions() override;
    QString GetTitle() override;
    void BuildReport() override;
    void BuildChart() override;
    void RefreshData() override;
    void OptionsChanged() override;
    TLsChart *GetPieSeries() override { return ChartProperty; }
    void PrintChart() override;

    void CbDateSectChange(int Index);
    void AcctGroupCkClick();
    void PieCMtypeSelect(int Index);
    // Both filter drop-downs refilled (security-account kinds, or the currencies of the used objects).
    void FillFilters();

    QWidget *Panel = nullptr;
    QComboBox *CbDateSect = nullptr;
    TLsDatetimePicker *edBeginDate = nullptr, *edEndDate = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *AcctTypeCM = nullptr;
    QCheckBox *AcctGroupCk = nullptr;
    QWidget *PiePanel = nullptr;
    QLabel *LBtype = nullptr;
    QComboBox *PieCMtype = nullptr;
    TLsChart *ChartProperty = nullptr;

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override;

private:
    void ArrangePanels();
    void DateEdited();
    void ShowFilters();

    int m_kind;
    bool m_loading = false;
};

class TRptOpenFundFM : public TRptBondInvestFM
{
    Q_OBJECT
public:
    explicit TRptOpenFundFM(QWidget *parent = nullptr) : TRptBondInvestFM(parent, 4) {}
};

class TRPTNMarketBondFM : public TRptBondInvestFM
{
    Q_OBJECT
public:
    explicit TRPTNMarketBondFM(QWidget *parent = nullptr) : TRptBondInvestFM(parent, 5) {}
};

// The names of the securities-account kinds of the filters: 1 "A股", 2 "沪B股", 3 "深B股", 4 "H股",
// 5 "NASDAQ", anything else "其它".
QString SecuAcctKindName(int Kind);
// The currencies of the objects of ObjKind (4 funds, 5 bonds) that statement lines use, each once:
// (name, currency ID) in the order first met.
QList<QPair<QString, int>> UsedObjectCurrencies(int ObjKind);

} // namespace reports
