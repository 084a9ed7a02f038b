#pragma once
// The holdings table of an open-fund account ("持 仓"): one row per fund held with its units, cost,
// average cost, latest net value, market value, floating gain and the net value's rise, staged in
// the book's scratch table _FundAcctStat and read back sorted by name; below it the account's totals
// (market value, cash less the money of unfinished subscriptions, total, floating gain, realised
// gain, overall gain). The register page places it in its holdings tab and answers its requests
// (redeem, realised-profit history).
#include "HoldingsTab.h"

class QAction;
class QMenu;

namespace registers {

class TFundHoldingsTab : public THoldingsTab
{
    Q_OBJECT
public:
    explicit TFundHoldingsTab(QWidget *parent = nullptr);

    // Fills the scratch table for AcctID and shows it with the footer; the selected fund stays
    // selected.
    void Refresh(int AcctID);
    // Prints the table under Title + " - 基金持仓" with today's date.
    void Print(const QString &Title);

    QMenu *pmHoldFund = nullptr;
    QAction *miSell = nullptr, *miHistoryProfit = nullptr;

signals:
    void SellRequested(int ObjID);

protected:
    void UpdateActions() override;

private:
    void popupMenu();
    void sellClick();
};

} // namespace registers
