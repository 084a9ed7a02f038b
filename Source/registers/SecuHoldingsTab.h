#pragma once
// The holdings table of a securities account ("持 仓"): one row per security held with its
// quantity, cost, market value, floating and trading gain, average, latest and break-even price and
// yield, staged in the book's scratch table _SecuAcctStat and read back sorted by name; below it
// the account's totals (market value, cash less the money tied up in unfinished applications,
// total, floating gain, realised income, overall gain). The register page places it in its
// holdings tab and answers its requests (sell, price calculator, realised-profit history).
#include "HoldingsTab.h"

class QAction;
class QMenu;

namespace registers {

class TSecuHoldingsTab : public THoldingsTab
{
    Q_OBJECT
public:
    explicit TSecuHoldingsTab(QWidget *parent = nullptr);

    // Fills the scratch table for AcctID and shows it; the selected security stays selected.
    void Refresh(int AcctID);
    // Prints the table under the account's name + " - 证券持仓" with today's date.
    void Print();

    QMenu *pmHoldSecurity = nullptr;
    QAction *miSell = nullptr, *miCalcPrice = nullptr, *miHistoryProfit = nullptr;

signals:
    void SellRequested(int ObjID);
    void CalcPriceRequested(int ObjID, qint64 Amount, double Cost);

protected:
    void UpdateActions() override;

private:
    void popupMenu();
    void sellClick();
    void calcPriceClick();
};

} // namespace registers
