/*
 * Shows what a securities account holds in a grid with a footer of totals, and turns clicks on a
 * row into requests for its owner. Refresh drives it: it loads the account, has the scratch table
 * _SecuAcctStat filled, shows those rows and builds the footer from the returned totals. The menu
 * and double-click handlers take the security from the selected row and emit signals, so the
 * selling and price calculation happen outside this class.
 */
#include "SecuHoldingsTab.h"

#include "SecuAcctStat.h"

#include "AcctKinds.h"
#include "FillDropDown.h"
#include "JetDataSet.h"
#include "LsBrowseGrid.h"

#include <QMenu>

#include <cmath>

namespace registers {

TSecuHoldingsTab::TSecuHoldingsTab(QWidget *parent) : THoldingsTab(QStringLiteral("SecuHoldingsTab"), parent)
{
    SetColumns({Column("ObjName", "证券代码名称", 130, false), Column("Amount", "持仓数量", 80),
                Column("Cost", "持仓成本", 95), Column("TheValue", "市值", 95), Column("PAL", "浮动盈亏", 90),
                Column("PALWithFee", "交易盈亏", 90), Column("Price", "均价", 80), Column("MarketPrice", "收盘价", 80),
                Column("LowPrice", "保本价", 80), Column("ProfitRate", "浮动收益率%", 90)},
               {-1, -1, 2, 2, 2, 2, 4, 4, 4, 2});
    SetLayoutSection(QStringLiteral("TSecurityRegisterFm"));

    pmHoldSecurity = new QMenu(this);
    pmHoldSecurity->setObjectName(QStringLiteral("pmHoldSecurity"));
    miSell = pmHoldSecurity->addAction(QStringLiteral("卖出证券"));
    miSell->setObjectName(QStringLiteral("miSell"));
    pmHoldSecurity->setDefaultAction(miSell);
    miCalcPrice = pmHoldSecurity->addAction(QStringLiteral("计算收益与价格"));
    miCalcPrice->setObjectName(QStringLiteral("miCalcPrice"));
    miHistoryProfit = pmHoldSecurity->addAction(QStringLiteral("历史盈亏"));
    miHistoryProfit->setObjectName(QStringLiteral("miHistoryProfit"));
    connect(miSell, &QAction::triggered, this, &TSecuHoldingsTab::sellClick);
    connect(miCalcPrice, &QAction::triggered, this, &TSecuHoldingsTab::calcPriceClick);
    connect(miHistoryProfit, &QAction::triggered, this, &TSecuHoldingsTab::historyProfitClick);
    connect(pmHoldSecurity, &QMenu::aboutToShow, this, &TSecuHoldingsTab::popupMenu);
    BrowseGrid->PopupMenu = pmHoldSecurity;
    connect(BrowseGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (BrowseGrid->ClickedOnRow())
            sellClick();
    });
    // Comes last because the override uses miHistoryProfit, which has to exist by then.
    UpdateActions();
}

void TSecuHoldingsTab::Refresh(int AcctID)
{
    // The selection is kept only when the same account is shown again. It has to be read before
    // m_acctID changes and the old rows are detached.
    const int selected = AcctID == m_acctID ? SelectedObjID() : -1;
    m_acctID = AcctID;
    TSecurityAcct acct;
    const bool loaded = acct.Load(AcctID);
    m_acctName = loaded ? acct.Name : QString();
    const int currType = loaded ? acct.CurrType : 1;
    const double income = loaded ? std::round(acct.GetIncomeSum().toDouble() * 10000) / 10000 : 0;

    // Keep this order: the old rows are let go, the scratch table is refilled, and then ShowRows
    // displays it.
    DetachRows();
    const TSecuAcctStatTotals totals = FillSecuAcctStat(AcctID, currType, TSecuStatKind::Securities);
    ShowRows(QStringLiteral("_SecuAcctStat"), selected);
    ShowDealtPrices(totals.DealtPriced);
    ShowCashAccount(currType, loaded ? acct.CAcct : 0, m_acctName);

    const double cash = totals.Cash;
    // Pending buy orders reduce the cash shown but not the account total: with a market value of
    // 50 000, cash of 20 000 and 5 000 pending, the second figure is 15 000 and the third 70 000.
    ShowTotals({totals.MarketTotal, cash - GetPendingOrderBuySum(AcctID), totals.MarketTotal + cash, totals.PALTotal,
                income, totals.PALTotal + income});
    FinishRefresh();
}

void TSecuHoldingsTab::UpdateActions()
{
    THoldingsTab::UpdateActions();
    miHistoryProfit->setEnabled(CanPrint());
}

void TSecuHoldingsTab::popupMenu()
{
    const bool row = SelectedObjID() > 0;
    for (QAction *a : {miSell, miCalcPrice, miHistoryProfit})
        a->setVisible(row);
}

void TSecuHoldingsTab::sellClick()
{
    if (const int id = SelectedObjID(); id > 0)
        emit SellRequested(id);
}

void TSecuHoldingsTab::calcPriceClick()
{
    const int id = SelectedObjID();
    if (id <= 0)
        return;
    // The cast drops a fraction of a unit, so 100.5 is passed on as 100; the cost keeps its
    // fraction.
    const qint64 amount = qint64(m_query->FieldByName(u"Amount")->AsFloat());
    emit CalcPriceRequested(id, amount, m_query->FieldByName(u"Cost")->AsFloat());
}

void TSecuHoldingsTab::Print() { PrintUnder(m_acctName + QStringLiteral(" - 证券持仓")); }

} // namespace registers
