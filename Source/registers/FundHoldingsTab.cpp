/*
 * Shows the funds held by one account in a grid with a totals footer, and offers redemption and
 * profit history from a context menu. Refresh looks up the account, has the scratch table filled,
 * then shows the rows, the cash account and the totals from the figures returned. The menu and a
 * double click share one handler, which emits the selected fund's ID and leaves the redemption
 * itself to the receiver.
 */
#include "FundHoldingsTab.h"

#include "FundAcctStat.h"

#include "AcctKinds.h"
#include "FillDropDown.h"
#include "LsBrowseGrid.h"
#include "StdAcct.h"

#include <QMenu>

namespace registers {

TFundHoldingsTab::TFundHoldingsTab(QWidget *parent) : THoldingsTab(QStringLiteral("FundHoldingsTab"), parent)
{
    // The second list holds one entry per column in the same order, so a column added or moved
    // needs the same change there.
    SetColumns({Column("ObjName", "基金名称", 160, false), Column("Amount", "持仓数量", 90), Column("Cost", "总成本", 95),
                Column("TheValue", "基金市值", 95), Column("PAL", "浮动盈亏", 90), Column("Price", "持仓均价", 80),
                Column("MarketPrice", "基金净值", 80), Column("ProfitRate", "涨幅%", 70)},
               {-1, -1, 2, 2, 2, 4, 4, 2});
    SetLayoutSection(QStringLiteral("TOpenFundsRegisterFm"));

    pmHoldFund = new QMenu(this);
    pmHoldFund->setObjectName(QStringLiteral("pmHoldFund"));
    miSell = pmHoldFund->addAction(QStringLiteral("基金赎回"));
    miSell->setObjectName(QStringLiteral("miSell"));
    pmHoldFund->setDefaultAction(miSell);
    miHistoryProfit = pmHoldFund->addAction(QStringLiteral("历史盈亏"));
    miHistoryProfit->setObjectName(QStringLiteral("miHistoryProfit"));
    connect(miSell, &QAction::triggered, this, &TFundHoldingsTab::sellClick);
    connect(miHistoryProfit, &QAction::triggered, this, &TFundHoldingsTab::historyProfitClick);
    connect(pmHoldFund, &QMenu::aboutToShow, this, &TFundHoldingsTab::popupMenu);
    BrowseGrid->PopupMenu = pmHoldFund;
    connect(BrowseGrid, &QAbstractItemView::doubleClicked, this, &TFundHoldingsTab::sellClick);
    UpdateActions();
}

void TFundHoldingsTab::Refresh(int AcctID)
{
    // The selection is carried over only when the same account is shown again; -1 stands for none.
    const int selected = AcctID == m_acctID ? SelectedObjID() : -1;
    m_acctID = AcctID;
    // An account that cannot be loaded still gets a refresh, with currency 1, no cash account and
    // an empty name.
    const std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(AcctID);
    m_acctName = acct ? acct->Name : QString();
    const int currType = acct ? acct->CurrType : 1;

    DetachRows();
    const TFundAcctStatTotals totals = FillFundAcctStat(AcctID, currType);
    const double realized = FundRealizedTotal(AcctID);
    ShowRows(QStringLiteral("_FundAcctStat"), selected);
    ShowDealtPrices(totals.DealtPriced);
    ShowCashAccount(currType, acct ? acct->CAcct : 0, m_acctName);

    // The money of unfinished subscriptions is no free cash, but it still counts in the total.
    const double cash = totals.Cash;
    // With cash 1000, 300 of it pending, and holdings worth 5000, the footer shows 700 as cash but
    // 6000 as the total.
    ShowTotals({totals.MarketTotal, cash - GetPendingOrderBuySum(AcctID), cash + totals.MarketTotal, totals.PALTotal,
                realized, totals.PALTotal + realized});
    FinishRefresh();
}

void TFundHoldingsTab::UpdateActions()
{
    THoldingsTab::UpdateActions();
    miHistoryProfit->setEnabled(CanPrint());
}

void TFundHoldingsTab::popupMenu()
{
    // The entries name a fund: they show only when the press that opened the menu hit one.
    const bool row = BrowseGrid->ClickedOnRow() && SelectedObjID() > 0;
    miSell->setVisible(row);
    miHistoryProfit->setVisible(row);
}

void TFundHoldingsTab::sellClick()
{
    // A selected row can outlive a click on empty space, so the click itself has to have hit a
    // row.
    if (!BrowseGrid->ClickedOnRow())
        return;
    if (const int id = SelectedObjID(); id > 0)
        emit SellRequested(id);
}

void TFundHoldingsTab::Print(const QString &Title) { PrintUnder(Title + QStringLiteral(" - 基金持仓")); }

} // namespace registers
