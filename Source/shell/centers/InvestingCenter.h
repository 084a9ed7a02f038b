#pragma once
// The investing center "投资中心": the investment accounts grouped by kind with their balances and
// the grand total, this month's investment income and losses ("投资损益", a fixed 3 x 3 grid of
// figures with three totals) and the portfolio composition pie ("投资组合图"). The start section
// is never shown.
//
// Sections (PanelFlags, "CenterSettings"/"TInvestingCenterFm"): 0 mpDesc, 1 MpSY, 2 mpAccounts,
// 3 mpProperty, 4 unused (written back as read).
#include "CenterForm.h"

#include <functional>

class TLsChart;

class TInvestingCenterFm : public TCenterFm
{
    Q_OBJECT
public:
    explicit TInvestingCenterFm(QWidget *parent = nullptr);
    ~TInvestingCenterFm() override;

    QString GetTitle() override { return QStringLiteral("投资中心"); }
    void RefreshData() override;
    void ApplyTheme() override;
    QString FormatText(const QString &Text, const QStringList &) override { return Text; }
    void InitPanels() override;
    void LoadPanelSettings() override;
    void SavePanelSettings() override;
    void ArrangePanels() override;
    void RefreshAccounts() override;
    void RefreshContent() override;
    int GetDefaultQuickFuncs() override { return 312; }
    void SetHelpHint() override;

    void RefreshIncomePanel();
    void RefreshPortfolioPanel();
    // Value with "%.2n", red when below zero.
    static void ShowSignedAmount(QLabel *Label, double Value);
    // The right-click menu's toggles: 0 mpDesc, 1 MpSY, 2 mpAccounts, 3 mpProperty.
    void ToggleSection(int Index);

    // The month's eight summary lines; the finance model's statistics unless a test sets it.
    static std::function<void(QStringList &Lines)> &SummarySource();

    // The summary figures L0..L7 last taken (base currency, four decimals) and the three totals.
    double L[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    double Realised = 0, Floating = 0, Total = 0;
    // The grand total of the account section in the base currency.
    double GrandTotal = 0;

    QLabel *_lbl;
    THeaderPanel *MpSY;
    QTreeWidget *dxTreeListSY;
    QWidget *PnlSYlFooter;
    QLabel *LbActu, *LbPAL, *LbProfit;
    THeaderPanel *mpProperty;
    TLsChart *ChartProperty;
    QMenu *pmChart;
    QAction *miDesc, *miAcct, *miSY, *miProperty;

private:
    // The month's income section inside its width (captions wrapped where it is narrow).
    void ArrangeIncomeSection();
    void closeSection(THeaderPanel *Section);
    bool pieHasValues() const;
};

// Registers the investing center under "TInvestingCenterFm".
void RegisterInvestingCenter();
